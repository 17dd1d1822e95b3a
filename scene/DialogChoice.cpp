/*
 * Offers dialogue lines as clickable option sprites and picks the one released over. It also shows
 * a fading caption strip over the scene and looks up element display names in the element list.
 * ShowDialogOptions builds one sprite for each unsaid line of a group, narrowest at the top.
 * ChooseDialogOption, polled every frame, tracks press and release and returns the chosen line's
 * offset in the group. SpeakChosenDialogueLine records that offset in dialogAnswers and starts the
 * talk. ShowCaption builds the strip; FadeInCaption and FadeOutCaption, called repeatedly, step
 * captionAlpha and captionState and remove the strip once it has faded out.
 */
#include "scene/DialogChoice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Drawing.h"
#include "engine/Fonts.h"
#include "engine/Pixels.h"
#include "engine/Screen.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "engine/Text.h"
#include "engine/Timers.h"
#include "scene/HotSpots.h"
#include "scene/Scene.h"
#include "scene/Talk.h"

int16_t dialogAnswers[MAX_DIALOG_GROUPS];

DialogOption dialogOptions[MAX_DIALOG_OPTIONS];
uint16_t dialogOptionCount = 0;
uint16_t pressedOption = NO_PRESSED_OPTION;
uint8_t dialogActive = 0;
int16_t currentDialog = 0;
char currentDialogSide[40];

uint8_t captionState = 0;
int16_t captionAlpha = 0;
uint16_t captionStripUp = 0;
uint8_t captionShowsName = 0;
int16_t captionStripX = 0;
int16_t captionStripY = 0;
int16_t captionStripWidth = 0;
uint16_t captionStripSprite = NO_SPRITE;
Picture* captionStripPicture = nullptr;
Picture* captionTextPicture = nullptr;
int16_t captionSlot = -1;
int16_t (*inventorySlotUnderPointer)() = nullptr;

const char* elementListText = nullptr;
int32_t elementListLength = 0;

namespace {

// Clip rectangle for the option and caption sprites; caption width is also capped at CLIP_RIGHT.
constexpr int16_t CLIP_RIGHT = 1016;
constexpr int16_t CLIP_BOTTOM = 480;
constexpr int16_t OPTION_STEP = 24;
constexpr uint32_t CHOICE_WAIT_MS = 200;

// Returns null when the sprite belongs to no live option.
DialogOption* OptionBySprite(uint16_t sprite) {
    for (uint16_t i = 0; i < dialogOptionCount && i < MAX_DIALOG_OPTIONS; ++i)
        if (dialogOptions[i].sprite == sprite) return &dialogOptions[i];
    return nullptr;
}

void MoveOption(const DialogOption& o) {
    if (o.picture) MoveSprite(o.sprite, o.x, o.y, o.picture, 16.0f);
}

// The strip's picture: the scene behind it, with the text blended over it.
void RedrawStrip() {
    if (!captionStripPicture || !captionTextPicture) return;
    DisplayLockGuard lock;
    const int16_t x = int16_t(captionStripX + viewX.load());
    // The strip's own sprite stays out of what lies behind it.
    RedrawSpritesInRect(x, captionStripY, captionStripWidth, CAPTION_STRIP_HEIGHT, CAPTION_STRIP_DEPTH, 0, 0,
                        uint16_t(captionStripWidth), captionStripPicture->pixels, captionStripSprite);
    // captionAlpha is the level at which the text is blended over the scene captured behind the
    // strip.
    DrawPictureTranslucent(captionAlpha, captionTextPicture, captionStripPicture->pixels);
    MoveSprite(captionStripSprite, x, captionStripY, captionStripPicture, 16.0f);
}

}  // namespace

// ---- Dialogue choices ----

void DrawDialogOption(uint16_t sprite, int16_t raised, int16_t x, int16_t y, uint16_t colour1, uint16_t colour2,
                      const char* text) {
    DialogOption* o = OptionBySprite(sprite);
    if (!o || !o->picture) return;
    Picture* pic = o->picture;
    // The picture is cleared first so that earlier text does not show through.
    std::fill(pic->pixels, pic->pixels + size_t(pic->width) * pic->height, uint16_t(0));
    DisplayLockGuard lock;
    // Screen updates are turned off while drawing and restored to their previous value, not simply
    // turned on.
    const uint8_t updates = screenUpdateEnabled.exchange(0);
    // The scene behind the option's rectangle is captured; the shaded text draws from it.
    std::vector<uint16_t> behind(size_t(pic->width) * pic->height, 0);
    RedrawSpritesInRect(x, y, int16_t(pic->width), int16_t(pic->height), DIALOG_OPTION_DEPTH, 0, 0, pic->width,
                        behind.data(), -1);
    // Raised (1) draws a shade at (1,1) and the text at (0,0). Pressed (0) draws no shade and
    // moves the text to (1,1), so the option looks pushed in.
    if (raised) DrawTextShadedInPicture(pic, behind.data(), raised, raised, 10, 6, 0, text);
    DrawTextInPicture(pic, int16_t(1 - raised), int16_t(1 - raised), colour1, colour2, 0, text);
    screenUpdateEnabled.store(updates);
}

void RemoveDialogOptions() {
    for (uint16_t i = 0; i < dialogOptionCount && i < MAX_DIALOG_OPTIONS; ++i) {
        DialogOption& o = dialogOptions[i];
        if (o.sprite != NO_SPRITE) RemoveSprite(o.sprite);
        std::free(o.picture);
        o = DialogOption{};
        o.sprite = NO_SPRITE;
        o.line = -1;
    }
    dialogOptionCount = 0;
}

void ShowDialogOptions(int16_t x, int16_t y, int16_t firstLine, int16_t count, uint16_t colour1, uint16_t colour2) {
    RemoveDialogOptions();
    struct Slot {
        int16_t line;
        int32_t width;
    } slots[MAX_DIALOG_OPTIONS];
    // Unused slots carry line -1 and width 10000, so they sort to the end and are skipped.
    for (auto& s : slots) s = {-1, 10000};
    // Only the first eight lines of a group can be offered.
    const int n = std::min<int>(count, MAX_DIALOG_OPTIONS);
    for (int i = 0; i < n; ++i) {
        const int line = firstLine + i;
        // Said and out-of-range lines are skipped; a kept slot stores its offset i from firstLine,
        // not the absolute line.
        if (line < 0 || line >= dialogLineCount || line >= MAX_DIALOG_LINES || dialogLines[line].said) continue;
        int32_t w = TextWidth(0, dialogLines[line].text) + 4;
        // Widths are rounded up to even: a text width of 37 plus 4 gives 41, which becomes 42.
        if (w & 1) ++w;
        slots[i] = {int16_t(i), w};
    }
    // A bubble sort by width; eight passes over eight slots fully order them, narrowest first.
    for (int pass = 0; pass < MAX_DIALOG_OPTIONS; ++pass)
        for (int k = 0; k + 1 < MAX_DIALOG_OPTIONS; ++k)
            if (slots[k].width > slots[k + 1].width) std::swap(slots[k], slots[k + 1]);
    for (const Slot& s : slots) {
        if (s.line < 0) continue;
        DialogOption& o = dialogOptions[dialogOptionCount];
        o.picture = NewPicture(s.width, DIALOG_OPTION_HEIGHT);
        // A failed allocation stops adding options; the options already made stay.
        if (!o.picture) break;
        o.sprite = AddSprite(o.picture, int16_t(DIALOG_OPTION_DEPTH + dialogOptionCount), 16.0f, 0, 0, CLIP_RIGHT,
                             CLIP_BOTTOM, 0);
        o.x = int16_t(x + viewX.load());
        // Each option sits OPTION_STEP pixels below the previous one, offset by the view position.
        o.y = int16_t(y + viewY.load() + OPTION_STEP * dialogOptionCount);
        o.line = s.line;
        std::snprintf(o.text, sizeof o.text, "%s", dialogLines[firstLine + s.line].text);
        ++dialogOptionCount;
        DrawDialogOption(o.sprite, 1, o.x, o.y, colour1, colour2, o.text);
    }
    // softenEdges is off while the options are moved, then restored.
    const uint32_t soften = softenEdges.exchange(0);
    for (uint16_t i = 0; i < dialogOptionCount; ++i) MoveOption(dialogOptions[i]);
    softenEdges.store(soften);
    pressedOption = NO_PRESSED_OPTION;
}

// Returns the 1-based index of the option under the hot point, or 0 for none.
uint16_t HitTestDialogOption(const DialogOption* options, uint16_t count) {
    if (!options) return 0;
    // The whole option must hold the hot point: with the top-left alone, the
    // option above would win over the one under the pointer.
    for (uint16_t i = 0; i < count && i < MAX_DIALOG_OPTIONS; ++i) {
        const DialogOption& o = options[i];
        if (!o.picture) continue;
        if (hotPointX >= o.x && hotPointY >= o.y && hotPointX < o.x + o.picture->width &&
            hotPointY < o.y + o.picture->height)
            return uint16_t(i + 1);
    }
    return 0;
}

int16_t ChooseDialogOption(uint16_t normal1, uint16_t normal2, uint16_t pressed1, uint16_t pressed2) {
    // One poll per call: the frame loop asks every frame, and the input only
    // changes between frames.
    const uint32_t soften = softenEdges.exchange(0);
    const uint16_t hit = HitTestDialogOption(dialogOptions, dialogOptionCount);
    const bool down = mouseLeft.load() != 0;
    bool chosen = false;
    // Pressing on an option draws it pressed and remembers it. Holding the button while off it
    // redraws it raised and forgets it. Releasing over it chooses it after a 200 ms pause.
    if (hit != 0 && pressedOption == NO_PRESSED_OPTION && down) {
        DialogOption& o = dialogOptions[hit - 1];
        pressedOption = uint16_t(hit - 1);
        DrawDialogOption(o.sprite, 0, o.x, o.y, pressed1, pressed2, o.text);
        MoveOption(o);
    }
    if (pressedOption != NO_PRESSED_OPTION && hit != pressedOption + 1 && down) {
        DialogOption& o = dialogOptions[pressedOption];
        DrawDialogOption(o.sprite, 1, o.x, o.y, normal1, normal2, o.text);
        MoveOption(o);
        pressedOption = NO_PRESSED_OPTION;
    }
    if (pressedOption != NO_PRESSED_OPTION && hit == pressedOption + 1 && !down) {
        WaitMs(CHOICE_WAIT_MS);
        chosen = true;
    }
    softenEdges.store(soften);
    if (!chosen) return -1;
    // This is the line's offset in its group, which SpeakChosenDialogueLine adds to the group's
    // first line.
    const int16_t line = dialogOptions[pressedOption].line;
    RemoveDialogOptions();
    pressedOption = NO_PRESSED_OPTION;
    return line;
}

void SpeakChosenDialogueLine() {
    const int16_t choice =
        ChooseDialogOption(OPTION_NORMAL_OUTLINE, OPTION_NORMAL_FILL, OPTION_PRESSED_OUTLINE, OPTION_PRESSED_FILL);
    if (choice < 0) return;
    if (currentDialog < 0 || currentDialog >= MAX_DIALOG_GROUPS) return;
    dialogAnswers[currentDialog] = choice;
    const int line = dialogGroupFirstLine[currentDialog] + choice;
    if (line < 0 || line >= MAX_DIALOG_LINES) return;
    const DialogLine& l = dialogLines[line];
    // Any side other than exactly "LEFT" is treated as the right side.
    const bool left = std::strcmp(currentDialogSide, "LEFT") == 0;
    PrepareTalk(l.text, l.speech, left ? 1 : 2, 64, 0.013f);
    const int32_t scroll = sceneScrollX.load();
    ShowTalkCaption(int16_t(left ? scroll : scroll + VIEW_WIDTH), 140, l.captionWidth, talkText);
    BeginTalk(left ? 'L' : 'R');
    dialogActive = 0;
    talkActive = 1;
    // The talk time is 3 units per character plus 200: a 40-character line gives 320.
    talkTimer.store(uint16_t(3 * std::strlen(talkText) + 200));
}

// ---- Caption strip ----

void RemoveCaptionStrip() {
    if (captionStripSprite != NO_SPRITE) RemoveSprite(captionStripSprite);
    captionStripSprite = NO_SPRITE;
    std::free(captionStripPicture);
    std::free(captionTextPicture);
    captionStripPicture = captionTextPicture = nullptr;
    captionSlot = -1;
    captionStripUp = 0;
    captionShowsName = 0;
    captionState = 0;
}

void ShowCaption(int16_t y, const char* text) {
    RemoveCaptionStrip();
    int32_t width = TextWidth(1, text);
    if (width & 1) ++width;
    if (width <= 0) return;
    // The strip is centred in the view when narrower than VIEW_WIDTH, and placed at 0 otherwise.
    captionStripWidth = int16_t(std::min<int32_t>(width, CLIP_RIGHT));
    captionStripY = y;
    captionStripPicture = NewPicture(captionStripWidth, CAPTION_STRIP_HEIGHT);
    captionTextPicture = NewPicture(captionStripWidth, CAPTION_STRIP_HEIGHT);
    // If either allocation fails, both pictures are released and no strip is shown.
    if (!captionStripPicture || !captionTextPicture) {
        RemoveCaptionStrip();
        return;
    }
    captionStripSprite =
        AddSprite(captionStripPicture, CAPTION_STRIP_DEPTH, 16.0f, 0, 0, CLIP_RIGHT, CLIP_BOTTOM, 0);
    captionStripX = captionStripWidth >= VIEW_WIDTH ? 0 : int16_t((VIEW_WIDTH - captionStripWidth) / 2);
    {
        DisplayLockGuard lock;
        RedrawSpritesInRect(int16_t(captionStripX + viewX.load()), y, captionStripWidth, CAPTION_STRIP_HEIGHT,
                            CAPTION_STRIP_DEPTH, 0, 0, uint16_t(captionStripWidth), captionStripPicture->pixels,
                            captionStripSprite);
    }
    // The shade is drawn from the captured scene pixels into the text picture, then the text
    // itself goes over it.
    DrawTextShadedInPicture(captionTextPicture, captionStripPicture->pixels, 1, 1, 10, 6, 1, text);
    DrawTextInPicture(captionTextPicture, 0, 0, 0x0001, 0xFFFF, 1, text);
    // The strip starts at alpha 1 in state 1 (fading in).
    captionAlpha = 1;
    captionState = 1;
    captionStripUp = 1;
    captionShowsName = 1;
    // The inventory slot under the pointer is recorded when the caption appears; it is -1 when no
    // slot callback is set.
    captionSlot = inventorySlotUnderPointer ? inventorySlotUnderPointer() : -1;
}

void FadeInCaption() {
    // The alpha rises by 2 per call, so it goes from 1 past 32 in 16 calls. The last call sets
    // state 2 without redrawing.
    captionAlpha = int16_t(captionAlpha + 2);
    if (captionAlpha <= 32) RedrawStrip();
    else captionState = 2;
}

void FadeOutCaption() {
    // The alpha falls by 1 per call; at 0 the strip is removed.
    captionAlpha = int16_t(captionAlpha - 1);
    if (captionAlpha >= 1) RedrawStrip();
    else RemoveCaptionStrip();
}

void ShowQuickCaption(const char* text, int16_t y) {
    ShowCaption(y, text);
    // The same as ShowCaption, except the strip is not marked as showing a name.
    captionShowsName = 0;
}

// ---- Element names ----

void LookupElementName(const char* identifier, char* name) {
    std::snprintf(name, ELEMENT_DISPLAY_NAME_SIZE, "???");
    if (!elementListText || elementListLength <= 0 || !identifier) return;
    // The shared tokenizer reads the list; whatever it held is put back after.
    const int32_t savedPos = textPos, savedLen = textLen;
    char savedName[sizeof textFileName];
    std::memcpy(savedName, textFileName, sizeof savedName);
    std::snprintf(textFileName, sizeof textFileName, "ELEM.LST");
    textPos = 0;
    textLen = elementListLength;
    char ignored[260], display[260], id[260];
    // Each entry is three words: an ignored word, the display name and the identifier. Reading
    // stops at the first incomplete triple.
    while (ReadWord(elementListText, ignored) > 0 && ReadWord(elementListText, display) > 0 &&
           ReadWord(elementListText, id) > 0) {
        if (std::strcmp(id, identifier) != 0) continue;
        // Underscores become spaces, and the name is cut to ELEMENT_DISPLAY_NAME_SIZE - 1
        // characters.
        ReplaceCharWithSpace(display, '_');
        display[ELEMENT_DISPLAY_NAME_SIZE - 1] = 0;
        std::memcpy(name, display, std::strlen(display) + 1);
        break;
    }
    textPos = savedPos;
    textLen = savedLen;
    std::memcpy(textFileName, savedName, sizeof savedName);
}

// A scene reset removes the caption strip but leaves the option sprites alone.
void ResetDialogChoiceForScene() {
    dialogActive = 0;
    RemoveCaptionStrip();
}

void DropDialogChoiceSprites() {
    RemoveDialogOptions();
    RemoveCaptionStrip();
}

void ResetDialogChoice() {
    RemoveDialogOptions();
    RemoveCaptionStrip();
    // RemoveDialogOptions resets only the live options, so all eight slots are marked empty here.
    for (auto& o : dialogOptions) {
        o.sprite = NO_SPRITE;
        o.line = -1;
    }
    pressedOption = NO_PRESSED_OPTION;
    dialogActive = 0;
    currentDialog = 0;
    currentDialogSide[0] = 0;
    captionAlpha = 0;
    // Only the full reset clears the recorded answers.
    std::memset(dialogAnswers, 0, sizeof dialogAnswers);
}
