/*
 * Runs spoken lines through two portrait panels, left and right. Each panel is a sprite whose
 * picture is redrawn from the scene behind it, a frame, and a portrait's face, mouth and eye
 * pictures. PrepareTalk copies the text, starts any speech and builds a sequence of mouth shapes;
 * BeginTalk picks the side; TalkingFacePass then steps the talk whenever talkTicks reaches the
 * next mouth tick. A step draws that step's mouth and a blink every 100 steps; the talk ends when
 * the steps run out, the panel loses its portrait or a click skips it, and ending hides the
 * caption, frees speech channels and resumes any waiting macro. Captions are wrapped into
 * captionLines and drawn as one sprite; SayRemark runs the whole sequence.
 */
#include "scene/Talk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Fonts.h"
#include "engine/Gui.h"
#include "engine/Pixels.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "scene/HeroSprites.h"
#include "scene/HotSpots.h"
#include "scene/Scene.h"
#include "script/Runtime.h"
#include "sound/Device.h"
#include "sound/Effects.h"
#include "sound/Music.h"

// Portrait index shown in each panel, -1 when empty; a talk whose side reads -1 ends at its next
// step.
int16_t leftPortraitPerson = -1;
int16_t rightPortraitPerson = -1;
// Set only by ShowFace for the left side; while set, the left panel is drawn unmirrored.
uint8_t leftPanelKeepsOrientation = 0;
uint8_t leftPanelIdle = 0;
uint8_t rightPanelIdle = 0;
uint16_t leftPanelSprite = NO_SPRITE;
uint16_t rightPanelSprite = NO_SPRITE;
Picture* leftPanelPicture = nullptr;
Picture* rightPanelPicture = nullptr;
// Each panel's first eye picture rectangle inside the panel, filled by ShowFace; all zero when the
// portrait has no eye picture.
int16_t leftPanelEyeX, leftPanelEyeY, leftPanelEyeW, leftPanelEyeH;
int16_t rightPanelEyeX, rightPanelEyeY, rightPanelEyeW, rightPanelEyeH;

char talkingSide = 'L';
uint8_t leftPanelTalking = 0;
uint8_t rightPanelTalking = 0;
uint8_t talkWithoutFace = 0;
char talkText[TALK_TEXT_SIZE];
uint8_t talkActive = 0;
// Index into lipSyncSequence of the current step; TALK_STEP_SKIPPED after a click skip.
int16_t talkStep = 0;
// talkTicks per step; at zero, nextMouthTick stays 0 and every pass takes a step.
float mouthStepTicks = 0;
float nextMouthTick = 0;
uint8_t lipSyncSequence[LIP_SYNC_CAPACITY];
uint16_t lipSyncLength = 0;
uint8_t talkBlinking = 0;
int8_t talkBlinkStep = 0;
// Macro resumed when the talk ends, -1 for none; it is not resumed while talkNoWait is set.
int16_t talkOwnerMacro = -1;
uint8_t talkNoWait = 0;
uint8_t leftCaption = 0;
uint8_t rightCaption = 0;
uint8_t leftHeroFace = 0;
uint8_t rightHeroFace = 0;
// Set by SayRemark so that the remark's hero face is hidden once the talk ends.
uint8_t remarkFaceUp = 0;
uint8_t hideFaceAfterTalk = 0;
char hideFaceSide = 'L';
int16_t talkCaptionX = 0;
int16_t talkCaptionY = 0;
Picture* captionPicture = nullptr;
uint16_t captionSprite = NO_SPRITE;
// Read by portrait index from 2 upward; every other index takes entry 0, which is also used when a
// hero face is captioned on its own side.
uint16_t speakerColours[SPEAKER_COLOURS] = {0xFFFF, 0xFFFF, 0xAE1C, 0xFC88, 0x9F71, 0xFC88, 0xAE1C, 0x9F71, 0xFC88,
                                           0xAE1C, 0x9F71, 0xFC88, 0xAE1C, 0x9F71, 0xFC88, 0xAE1C, 0x9F71};
char captionLines[CAPTION_MAX_LINES][CAPTION_LINE_SIZE];

namespace {

constexpr int16_t SCENE_CLIP_RIGHT = 1016;
constexpr int16_t SCENE_CLIP_BOTTOM = 480;
// The face picture's bottom-right corner is placed here, and mirrored parts are measured back from
// it.
constexpr int16_t FACE_CORNER = 130;  // the face's bottom-right corner in the panel
constexpr int16_t PORTRAIT_MAX_SIDE = 1024;
constexpr int16_t CAPTION_LINE_STEP = 24;
// Mouth shape cycle for talks timed by text length only, repeated every 10 characters.
const uint8_t LENGTH_PATTERN[10] = {0, 2, 4, 3, 1, 2, 4, 3, 1, 3};
// Eye picture for each of the five blink steps, going out to picture 2 and back.
const uint8_t BLINK_EYES[5] = {0, 1, 2, 1, 0};

struct LipShape {
    uint8_t shape, count;
};

// Mouth shape and repeat count per character code.
struct LipTable {
    // Indexed by the character's byte value.
    LipShape e[256];
    LipTable() {
        // Every byte not listed below takes shape 0 for one step.
        for (auto& s : e) s = {0, 1};
        auto set = [&](const char* chars, uint8_t shape, uint8_t count) {
            for (const char* c = chars; *c; ++c) e[uint8_t(*c)] = {shape, count};
        };
        auto setBytes = [&](std::initializer_list<uint8_t> codes, uint8_t shape, uint8_t count) {
            for (uint8_t c : codes) e[c] = {shape, count};
        };
        set("AEOaeo", 4, 2);
        set("Uu", 3, 2);
        set("IYiy", 2, 2);
        set("DLdl", 2, 1);
        set("cfghjknqrstxzCFGHJKNQRSTXZ", 1, 1);
        set("BMPVWbmpvw", 0, 1);
        set(" ,.=", 0, 2);
        // The accented letters of the font's code page take their base letter's shape.
        setBytes({0x86, 0x8F, 0x91, 0x90, 0xA2, 0xA3, 0x84, 0x8E, 0x94, 0x99}, 4, 2);  // a e o
        setBytes({0x81, 0x9A}, 3, 2);                                                  // u
        setBytes({0x92, 0x9C}, 2, 1);                                                  // l
        setBytes({0x8D, 0x95, 0xA4, 0xA5, 0x9E, 0x98, 0xA6, 0xA0, 0xA7, 0xA1, 0xE1}, 1, 1);
    }
};
// Built once at static initialisation and only read afterwards.
const LipTable lipTable;

// Pointers to one side's globals, so the same code serves both panels.
struct Panel {
    int16_t* person;
    uint16_t* sprite;
    Picture** picture;
    uint8_t* idle;
    uint8_t* talking;
    int16_t *eyeX, *eyeY, *eyeW, *eyeH;
    // Screen x of the panel; adding sceneScrollX gives its scene x.
    int16_t x;  // plus sceneScrollX
};

Panel PanelOf(char side) {
    if (side == 'R')
        return {&rightPortraitPerson, &rightPanelSprite, &rightPanelPicture, &rightPanelIdle, &rightPanelTalking,
                &rightPanelEyeX,      &rightPanelEyeY,   &rightPanelEyeW,    &rightPanelEyeH, RIGHT_PANEL_X};
    return {&leftPortraitPerson, &leftPanelSprite, &leftPanelPicture, &leftPanelIdle, &leftPanelTalking,
            &leftPanelEyeX,      &leftPanelEyeY,   &leftPanelEyeW,    &leftPanelEyeH, LEFT_PANEL_X};
}

// Only the left panel is mirrored, and not while ShowFace asked it to keep its orientation.
bool Mirrored(char side) { return side != 'R' && !leftPanelKeepsOrientation; }

// A stored (packed) portrait picture unpacked into buf; null when absent or
// not a sane picture.
const PbmPicture* UnpackPortrait(const void* data, uint32_t bytes, std::vector<uint8_t>& buf) {
    if (!data || bytes < PBM_HEADER_BYTES) return nullptr;
    const auto* b = static_cast<const uint8_t*>(data);
    // Width and height are the first four bytes, little-endian.
    const uint16_t w = uint16_t(b[0] | (b[1] << 8)), h = uint16_t(b[2] | (b[3] << 8));
    // Each side is capped at 1024, so a bad header cannot ask for a huge buffer.
    if (w == 0 || h == 0 || w > PORTRAIT_MAX_SIDE || h > PORTRAIT_MAX_SIDE) return nullptr;
    // The buffer is replaced on each call, so a picture returned earlier from the same buffer is
    // gone once another part is unpacked.
    buf.assign(PbmPictureBytes(w, h), 0);
    // A stream that ends early leaves the rest cleared: the picture is drawn as far as it goes.
    UnpackRlePbm(b, bytes, buf.data(), buf.size());
    return reinterpret_cast<const PbmPicture*>(buf.data());
}

// A face part on the panel at (x, y), keyed (palette colour 0 transparent),
// mirrored on a mirrored panel; what lies beyond the panel is cut off.
void DrawPart(const PbmPicture* p, int x, int y, bool mirror, Picture* panel) {
    // A part 20 wide at x = -5 gives c0 = 5 and c1 = 20, so 15 columns land from panel column 0.
    const int c0 = std::max(0, -x), c1 = std::min<int>(p->width, panel->width - x);
    const int r0 = std::max(0, -y), r1 = std::min<int>(p->height, panel->height - y);
    if (c0 >= c1 || r0 >= r1) return;
    // Mirrored, the columns cut off on the right are the picture's first ones.
    const int skipX = mirror ? p->width - c1 : c0;
    DrawPbmScaledKeyed(int16_t(c1 - c0), int16_t(r1 - r0), 0, mirror ? -1 : 1, int16_t(skipX), int16_t(r0), p,
                       panel->width, int16_t(x + c0), int16_t(y + r0), panel->pixels);
}

// NO_SPRITE is never looked up in the list.
bool SpriteExists(uint16_t id) { return id != NO_SPRITE && FindSprite(id) >= 0; }

void EnsurePanel(const Panel& panel) {
    // The picture is made once and kept; the sprite is added again whenever FindSprite no longer
    // finds it.
    if (!*panel.picture) *panel.picture = NewPicture(PANEL_SIZE, PANEL_SIZE);
    if (!SpriteExists(*panel.sprite))
        *panel.sprite = AddSprite(*panel.picture, PORTRAIT_PANEL_DEPTH, 16.0f, 0, 0, SCENE_CLIP_RIGHT, SCENE_CLIP_BOTTOM, 0);
}

// Portraits 0 and 1 stay valid even while portraitCount is below 2.
bool ValidPortrait(int16_t p) { return p >= 0 && p < MAX_PORTRAITS && p < std::max<int16_t>(portraitCount, 2); }

// Where a part picture of width w stands in the panel at the portrait's offset.
int16_t PartX(char side, int16_t offsetX, int16_t w) {
    // For w = 20 and offset 30: unmirrored x = 32, mirrored x = 130 - 20 - 30 = 80.
    return Mirrored(side) ? int16_t(FACE_CORNER - w - offsetX) : int16_t(offsetX + 2);
}

// The panel's picture: the scene behind it, the frame, the face; then the
// mouth and eye pictures when given (-1 none).
void DrawPanel(char side, int16_t maxDepth, int32_t excludeId, int mouth, int eye) {
    const Panel panel = PanelOf(side);
    Picture* pic = *panel.picture;
    const int16_t p = *panel.person;
    if (!pic || !ValidPortrait(p)) return;
    // The panel's scene x follows the scroll, so it stays at the same place on screen.
    const int16_t x = int16_t(sceneScrollX.load() + panel.x);
    // Only sprites up to maxDepth are painted into the panel, and excludeId is left out.
    RedrawSpritesInRect(x, PANEL_Y, PANEL_SIZE, PANEL_SIZE, maxDepth, 0, 0, PANEL_SIZE, pic->pixels, excludeId);
    GuiDrawWindowFrame(PANEL_SIZE, PANEL_SIZE, 1, PANEL_SIZE, pic->pixels);
    const bool mirror = Mirrored(side);
    // One buffer serves face, mouth and eye; each part is drawn before the next unpack replaces
    // it.
    std::vector<uint8_t> buf;
    if (const PbmPicture* face = UnpackPortrait(portraitFace[p], portraitFaceBytes[p], buf))
        DrawPart(face, FACE_CORNER - face->width, FACE_CORNER - face->height, mirror, pic);
    if (mouth >= 0) {
        if (const PbmPicture* m = UnpackPortrait(portraitMouths[p][mouth], portraitMouthBytes[p][mouth], buf))
            DrawPart(m, PartX(side, portraitMouthX[p], int16_t(m->width)), portraitMouthY[p] + 2, mirror, pic);
    }
    if (eye >= 0) {
        if (const PbmPicture* e = UnpackPortrait(portraitEyes[p][eye], portraitEyeBytes[p][eye], buf))
            DrawPart(e, PartX(side, portraitEyeX[p], int16_t(e->width)), portraitEyeY[p] + 2, mirror, pic);
    }
}

void RemoveCaptionSprite() {
    // The sprite leaves the list before its picture is freed.
    if (captionSprite != NO_SPRITE) RemoveSprite(captionSprite);
    captionSprite = NO_SPRITE;
    std::free(captionPicture);
    captionPicture = nullptr;
}

// Ends the current talk: caption hidden, both panels no longer talking, music restored and speech
// channels released.
void EndTalk() {
    HideTalkCaption();
    faceTalking.store(0);
    leftPanelTalking = rightPanelTalking = 0;
    RestoreMusicAfterSpeech(1);
    // Channels 1 to 4 that carried speech are freed through their stereo mapping.
    for (int c = 1; c <= 4; ++c) {
        if (!channelSpeech[c]) continue;
        FreeChannel(MapStereoChannel(c));
        channelSpeech[c] = 0;
    }
    // Only a macro that waited for the talk is resumed.
    if (!talkNoWait && talkOwnerMacro >= 0) ResumeMacro(talkOwnerMacro);
    talkOwnerMacro = -1;
}

uint16_t SpeakerColour(int16_t portrait) {
    // For example, portrait 3 gets 0xFC88, and portrait 1 or 40 gets entry 0.
    return portrait >= 2 && portrait < SPEAKER_COLOURS ? speakerColours[portrait] : speakerColours[0];
}

// Keeps a caption centred at x inside the view; left is set only when it had to be pushed in from
// the left edge. With scroll 0, width 200 and x = 50: 50 - 100 < 0, so left is set and 101 is
// returned.
int16_t ClampCaptionX(int16_t x, int16_t width, bool& left) {
    const int32_t scroll = sceneScrollX.load();
    left = x - width / 2 < scroll;
    if (left) return int16_t(scroll + 1 + width / 2);
    if (x + width / 2 > scroll + VIEW_WIDTH) return int16_t(scroll - width / 2 + 639);
    return x;
}

}  // namespace

// ---- Lip sync ----

void BuildLipSyncFromLength(const char* text) {
    // Each character is a tenth of talkDuration and one step: 25 characters give 2.5 and 25 steps.
    const size_t n = std::min<size_t>(text ? std::strlen(text) : 0, TALK_TEXT_SIZE - 1);
    talkDuration = float(n) / 10.0f;
    lipSyncLength = uint16_t(n);
    for (size_t i = 0; i < n; ++i) lipSyncSequence[i] = LENGTH_PATTERN[i % 10];
    // The last step always closes the mouth.
    if (n > 0) lipSyncSequence[n - 1] = 0;
}

// Two closed steps, each character's shape repeated its count, then ten closed steps: "Ma" gives 0
// 0 | 0 | 4 4 | ten 0s, 15 steps. talkDuration is left as it is.
void BuildLipSyncFromText(const char* text) {
    size_t k = 0;
    lipSyncSequence[k++] = 0;
    lipSyncSequence[k++] = 0;
    const size_t n = std::min<size_t>(text ? std::strlen(text) : 0, TALK_TEXT_SIZE - 1);
    for (size_t i = 0; i < n; ++i) {
        const LipShape s = lipTable.e[uint8_t(text[i])];
        for (int c = 0; c < s.count; ++c) lipSyncSequence[k++] = s.shape;
    }
    for (int c = 0; c < 10; ++c) lipSyncSequence[k++] = 0;
    lipSyncLength = uint16_t(k);
}

// ---- Panels ----

void CreatePortraitSprites() {
    EnsurePanel(PanelOf('R'));
    EnsurePanel(PanelOf('L'));
}

void RemovePortraitSprites() {
    // The stored id is cleared even when the sprite was already gone.
    for (char side : {'R', 'L'}) {
        const Panel panel = PanelOf(side);
        if (SpriteExists(*panel.sprite)) RemoveSprite(*panel.sprite);
        *panel.sprite = NO_SPRITE;
    }
}

void ShowFace(int16_t portrait, char side, uint8_t keepOrientation) {
    // Any side other than 'R' means the left panel.
    if (side != 'R') side = 'L';
    const Panel panel = PanelOf(side);
    if (side == 'L') leftPanelKeepsOrientation = keepOrientation;
    *panel.person = portrait;
    *panel.idle = 0;
    EnsurePanel(panel);
    // Nothing is drawn when the panel picture could not be made.
    if (!*panel.picture) return;
    // The idle blink draws the first eye picture where the talk draws it.
    *panel.eyeX = *panel.eyeY = *panel.eyeW = *panel.eyeH = 0;
    if (ValidPortrait(portrait)) {
        std::vector<uint8_t> buf;
        if (const PbmPicture* e = UnpackPortrait(portraitEyes[portrait][0], portraitEyeBytes[portrait][0], buf)) {
            *panel.eyeW = int16_t(e->width);
            *panel.eyeH = int16_t(e->height);
            *panel.eyeX = PartX(side, portraitEyeX[portrait], int16_t(e->width));
            *panel.eyeY = int16_t(portraitEyeY[portrait] + 2);
        }
    }
    // The pointer sprite is hidden before the panel is repainted.
    HideSprite(cursorLayer);
    DisplayLockGuard lock;
    // Scene sprites up to depth 10 are painted behind the face, without mouth or eye.
    DrawPanel(side, 10, -1, -1, -1);
    MoveSprite(*panel.sprite, int16_t(sceneScrollX.load() + panel.x), PANEL_Y, *panel.picture, 16.0f);
}

void BeginTalk(char side) {
    // talkTicks restarts at 0 while nextMouthTick keeps the value PrepareTalk gave it, so the
    // first step comes one step interval later.
    talkingSide = side;
    faceTalking.store(1);
    talkStep = 0;
    talkBlinking = 0;
    talkBlinkStep = 0;
    talkWithoutFace = 0;
    talkTicks.store(0);
    if (side == 'R') rightPanelTalking = 1;
    else leftPanelTalking = 1;
}

void HideFace(char side) {
    // A side other than 'L' or 'R' changes nothing.
    const Panel panel = PanelOf(side == 'R' ? 'R' : 'L');
    if (side == 'R' || side == 'L') {
        if (SpriteExists(*panel.sprite)) HideSprite(*panel.sprite);
        *panel.person = -1;
        *panel.idle = 0;
    }
}

// One step of the current talk: draws the mouth and blink, advances or skips, ends the talk when
// it is over, then runs the hide-face requests.
void UpdateTalkingFace() {
    bool ended = false;
    if (!talkWithoutFace) {
        const char side = talkingSide == 'R' ? 'R' : 'L';
        const Panel panel = PanelOf(side);
        if (*panel.person == -1) {
            ended = true;
        } else {
            // A blink starts at step 0 and at every hundredth step after.
            if (talkStep % 100 == 0) {
                talkBlinking = 1;
                talkBlinkStep = 0;
            }
            // Steps outside the sequence, such as after a skip, draw the closed mouth; % 5 keeps
            // shapes within 0 to 4.
            const int mouth = talkStep >= 0 && talkStep < lipSyncLength ? lipSyncSequence[talkStep] % 5 : 0;
            const int eye = talkBlinking ? BLINK_EYES[std::clamp<int>(talkBlinkStep, 0, 4)] : -1;
            {
                DisplayLockGuard lock;
                // Screen updates are paused while the panel is repainted and then set back to what
                // they were.
                const uint8_t updates = screenUpdateEnabled.exchange(0);
                // The panel's own sprite stays out of what lies behind it.
                DrawPanel(side, PORTRAIT_PANEL_DEPTH - 1, cursorLayer, mouth, eye);
                screenUpdateEnabled.store(updates);
                // The sprite is added again if it left the list, before it is moved to the new
                // picture.
                EnsurePanel(panel);
                MoveSprite(*panel.sprite, int16_t(sceneScrollX.load() + panel.x), PANEL_Y, *panel.picture, 16.0f);
            }
            // A blink lasts five steps.
            if (talkBlinking && ++talkBlinkStep >= 5) talkBlinking = 0;
        }
    }
    // A talk without a face only counts steps.
    if (!ended) {
        ++talkStep;
        const uint8_t* armed = interfaceFlags.clickArmed;
        // A click skips only when the armed-click flag exists and is set and TalkOnOff is on;
        // clearing the flag uses up the click.
        if (mouseLeft.load() && armed && *armed && config.TalkOnOff) {
            talkStep = TALK_STEP_SKIPPED;
            *interfaceFlags.clickArmed = 0;
        }
        ended = talkStep >= lipSyncLength;
    }
    // EndTalk clears faceTalking, so it runs once per talk.
    if (ended && faceTalking.load()) EndTalk();
    // These requests are handled on any pass made while no talk runs.
    if (!faceTalking.load()) {
        if (remarkFaceUp) {
            remarkFaceUp = 0;
            defaultRemarkPending = 0;
            // The remark's face is on the side marked by leftHeroFace.
            HideFace(leftHeroFace ? 'L' : 'R');
        }
        if (hideFaceAfterTalk) {
            hideFaceAfterTalk = 0;
            if (hideFaceSide == 'L') {
                HideFace('L');
                leftHeroFace = 0;
            } else {
                HideFace('R');
                rightHeroFace = 0;
            }
        }
    }
}

void TalkingFacePass() {
    if (!faceTalking.load()) return;
    // At most one step per pass; when passes fall behind, each later pass steps until
    // nextMouthTick catches up.
    if (float(talkTicks.load()) >= nextMouthTick) {
        UpdateTalkingFace();
        nextMouthTick += mouthStepTicks;
    }
}

// ---- Captions ----

int16_t WrapCaptionText(int16_t width, const char* text, int16_t font) {
    // Greedy wrap: each line takes words while they fit, and the number of lines filled is
    // returned.
    for (auto& l : captionLines) l[0] = 0;
    // Words with their trailing blanks.
    std::vector<std::string> words;
    // A null text wraps as an empty one, which yields one empty line.
    for (const char* p = text ? text : ""; *p;) {
        const char* s = p;
        while (*p && *p != ' ') ++p;
        while (*p == ' ') ++p;
        // Each word keeps its trailing blanks, so joining words needs no separator.
        words.emplace_back(s, size_t(p - s));
    }
    int lines = 0;
    std::string cur;
    auto close = [&](std::string line) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::snprintf(captionLines[lines], CAPTION_LINE_SIZE, "%s", line.c_str());
        ++lines;
    };
    for (size_t k = 0; k < words.size() && lines < CAPTION_MAX_LINES; ++k) {
        const std::string with = cur + words[k];
        // The line must be narrower than width and shorter than a line row.
        const bool fits = TextWidth(font, with.c_str()) < width && with.size() < CAPTION_LINE_SIZE;
        // An empty line always takes the word, so a word wider than width still gets a line of its
        // own.
        if (cur.empty() || fits) {
            cur = with;
            continue;
        }
        close(cur);
        cur = words[k];
    }
    // Words left over once every line is full are dropped.
    if (lines < CAPTION_MAX_LINES) close(cur);
    return int16_t(lines);
}

void RenderCaption(int16_t x, int16_t y, int16_t width, uint16_t colour1, uint16_t colour2, const char* text,
                   int16_t font) {
    const int lines = WrapCaptionText(width, text, font);
    // Line height is 25 for font 0 and 17 for the others; lines are drawn H - 1 apart.
    const int H = font == 0 ? 25 : 17;
    RemoveCaptionSprite();
    // A width of zero or less removes the old caption and shows nothing.
    if (width <= 0) return;
    const int h = lines * H;
    captionPicture = NewPicture(width, h);
    if (!captionPicture) return;
    captionSprite = AddSprite(captionPicture, CAPTION_DEPTH, 16.0f, 0, 0, SCENE_CLIP_RIGHT, SCENE_CLIP_BOTTOM, 0);
    const int16_t top = int16_t(y + viewY.load());
    // The scene behind the caption, up to depth 1500, which the shaded text pass uses.
    std::vector<uint16_t> behind(size_t(width) * h, 0);
    DisplayLockGuard lock;
    RedrawSpritesInRect(x, top, width, int16_t(h), 1500, 0, 0, uint16_t(width), behind.data(), -1);
    for (int i = 0; i < lines; ++i) {
        const char* line = captionLines[i];
        const int dx = (width - TextWidth(font, line)) / 2;
        // A shaded copy 2 pixels right and down is drawn first, then the text over it.
        DrawTextShadedInPicture(captionPicture, behind.data(), int16_t(dx + 2), int16_t(i * (H - 1) + 2), 10, 6,
                                font, line);
        DrawTextInPicture(captionPicture, int16_t(dx), int16_t(i * (H - 1)), colour1, colour2, font, line);
    }
    // softenEdges is off for this move only.
    const uint32_t soften = softenEdges.exchange(0);
    MoveSprite(captionSprite, x, top, captionPicture, 16.0f);
    softenEdges.store(soften);
}

void ShowTalkCaption(int16_t x, int16_t y, int16_t width, const char* text) {
    // Music is ducked even when captions are switched off.
    DuckMusicForSpeech(1);
    if (!config.DialogOnOff) return;
    const int lines = WrapCaptionText(width, text, 0);
    bool left;
    x = ClampCaptionX(x, width, left);
    uint16_t colour = left ? SpeakerColour(leftPortraitPerson) : SpeakerColour(rightPortraitPerson);
    // Keeps the block on screen: with 2 lines (48) and y = 450, 498 > 479, so y becomes 431.
    if (y < 0) y = 1;
    else if (y + lines * CAPTION_LINE_STEP > 479) y = int16_t(479 - lines * CAPTION_LINE_STEP);
    if ((leftCaption && leftHeroFace) || (rightCaption && rightHeroFace)) colour = speakerColours[0];
    // x is the centre, so the caption's left edge is x - width / 2.
    RenderCaption(int16_t(x - width / 2), y, width, captionColourSet[4], colour, text, 0);
}

void ShowTalkCaptionAt(int16_t x, int16_t y, int16_t width, const char* text) {
    if (!config.DialogOnOff) return;
    const int lines = WrapCaptionText(width, text, 0);
    bool left;
    x = ClampCaptionX(x, width, left);
    // Here y is the bottom of the caption: 3 lines at y = 60 give top -12, which becomes 1.
    int top = y - lines * CAPTION_LINE_STEP;
    if (top < 0) top = 1;
    if (y > 479) top = 479 - lines * CAPTION_LINE_STEP;
    RenderCaption(int16_t(x - width / 2), int16_t(top), width, captionColourSet[4], captionColourSet[5], text, 0);
}

void HideTalkCaption() {
    // talkActive is cleared even when no caption is shown.
    if (captionPicture) RemoveCaptionSprite();
    talkActive = 0;
}

// ---- Starting talks ----

void ReleaseCutOffTalk() {
    // The macro that waited for the talk would otherwise wait for ever.
    if (!faceTalking.load() || talkNoWait || talkOwnerMacro < 0) return;
    // The owner is cleared so that EndTalk cannot resume the macro a second time.
    ResumeMacro(talkOwnerMacro);
    talkOwnerMacro = -1;
}

// Sets up a talk and reports whether speech started.
bool PrepareTalk(const char* text, const char* speech, uint8_t channel, uint16_t level, float stepFactor) {
    // Called before the old talk is cut off, while faceTalking still shows whether it was running.
    ReleaseCutOffTalk();
    if (talkActive) {
        HideTalkCaption();
        faceTalking.store(0);
    }
    talkActive = 1;
    std::snprintf(talkText, TALK_TEXT_SIZE, "%s", text ? text : "");
    // 3 per character plus 200: 20 characters give 260.
    talkTimer.store(uint16_t(3 * std::strlen(talkText) + 200));
    leftCaption = rightCaption = 0;
    bool played = false;
    if (speech && *speech) {
        char name[64];  // PlaySpeech writes the extension in place
        std::snprintf(name, sizeof name, "%s", speech);
        uint8_t ch = channel;
        played = PlaySpeech(ch, name, level, 0) != 0;
    }
    // The shapes follow the letters only when speech plays; otherwise the text length times the
    // talk and sets talkDuration.
    if (played) BuildLipSyncFromText(talkText);
    else BuildLipSyncFromLength(talkText);
    // An empty sequence or a silent sample ends at the first step instead of never.
    const float d = float(lipSyncLength) * stepFactor;
    // Ticks per step are talkDuration over steps times factor: 2.5 over 15 × 0.013 gives about
    // 12.8.
    mouthStepTicks = d > 0.0f && talkDuration > 0.0f ? talkDuration / d : 0.0f;
    nextMouthTick = mouthStepTicks;
    return played;
}

void SayRemark(const char* text, int16_t width, char side, const char* speech) {
    leftHeroFace = rightHeroFace = 0;
    const int16_t face = heroSpritesW ? 1 : 0;
    // Any side other than 'L' uses the right panel.
    ShowFace(face, side == 'L' ? 'L' : 'R', 0);
    uint8_t channel;
    if (side == 'L') {
        leftHeroFace = 1;
        channel = 1;
    } else {
        rightHeroFace = 1;
        channel = 2;
    }
    // Level 164 and a step factor of 0.013 for every remark.
    PrepareTalk(text, speech, channel, 164, 0.013f);
    const int32_t scroll = sceneScrollX.load();
    if (side == 'L') {
        leftCaption = 1;
        // Anchored at the view's left edge, which ClampCaptionX pushes in and marks as left; the
        // right side anchors at the right edge.
        ShowTalkCaption(int16_t(scroll), 140, width, talkText);
        BeginTalk('L');
    } else {
        rightCaption = 1;
        ShowTalkCaption(int16_t(scroll + VIEW_WIDTH), 140, width, talkText);
        BeginTalk('R');
    }
    // No macro waits for a remark; remarkFaceUp lets the step that ends it hide the face.
    talkOwnerMacro = -1;
    talkNoWait = 1;
    remarkFaceUp = 1;
}

// ---- Scene entry and exit ----

bool PortraitShown() { return leftPortraitPerson != -1 || rightPortraitPerson != -1; }

// Clears the talk state for a new scene and leaves sprites and pictures untouched.
void ResetTalkForScene() {
    talkActive = 0;
    faceTalking.store(0);
    talkTimer.store(0);
    talkTicks.store(0);
    nextMouthTick = 0;
    leftPortraitPerson = rightPortraitPerson = -1;
    leftPanelIdle = rightPanelIdle = 0;
    leftPanelTalking = rightPanelTalking = 0;
    leftCaption = rightCaption = 0;
    leftHeroFace = rightHeroFace = 0;
    remarkFaceUp = 0;
    hideFaceAfterTalk = 0;
    talkBlinking = 0;
    talkOwnerMacro = -1;
}

void DropTalkSprites() {
    if (captionPicture) HideTalkCaption();
    for (char side : {'L', 'R'}) {
        const Panel panel = PanelOf(side);
        // The sprites are only hidden and stay in the list.
        if (*panel.person != -1 && SpriteExists(*panel.sprite)) HideSprite(*panel.sprite);
        *panel.person = -1;
        *panel.idle = 0;
    }
    talkBlinking = 0;
}

// Sprites are removed, but the panel pictures stay and EnsurePanel reuses them.
void ResetTalk() {
    RemoveCaptionSprite();
    RemovePortraitSprites();
    ResetTalkForScene();
    leftPanelKeepsOrientation = 0;
    talkingSide = 'L';
    talkWithoutFace = 0;
    talkText[0] = 0;
    talkStep = 0;
    mouthStepTicks = 0;
    lipSyncLength = 0;
    talkBlinkStep = 0;
    talkNoWait = 0;
    hideFaceSide = 'L';
    talkCaptionX = talkCaptionY = 0;
}
