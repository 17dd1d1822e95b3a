/*
 * Script commands that change a scene's state: scroll limits and direction, element sprites'
 * positions, visibility and brightness, areas, and the shadows of the hero and persons. Each
 * handler checks its element, area, person or anima word against the table sizes and ignores
 * unresolved -1 words. It then writes module globals or moves sprites under DisplayLockGuard. The
 * operand words a0 to a6 mean different things per opcode, and some take a variable's value when a
 * flag word is 1. RegisterSceneStateCommands binds each handler to its opcode and hands the
 * scene-area test to the executor.
 */
#include "game/SceneStateCommands.h"

#include <algorithm>
#include <cstring>

#include "engine/Pixels.h"
#include "engine/Screen.h"
#include "engine/Sprites.h"
#include "game/HeroPass.h"
#include "game/Passes.h"
#include "scene/Actors.h"
#include "scene/Areas.h"
#include "scene/Elements.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/HotSpots.h"
#include "scene/Scene.h"
#include "scene/Talk.h"
#include "script/Executor.h"
#include "script/Variables.h"
#include "sound/Music.h"

namespace {

constexpr int16_t OP_CHWINDOW = 1;
constexpr int16_t OP_SHADOWBY = 18;
constexpr int16_t OP_SETSHADOW = 19;
constexpr int16_t OP_HIDEE = 41;
constexpr int16_t OP_SHOWE = 42;
constexpr int16_t OP_SETSHIFTX = 43;
constexpr int16_t OP_SETPOSITIONE = 44;
constexpr int16_t OP_SCROLLLEFT = 47;
constexpr int16_t OP_SCROLLRIGHT = 48;
constexpr int16_t OP_SETSCROLLX1 = 49;
constexpr int16_t OP_SETSCROLLX2 = 50;
constexpr int16_t OP_BRIGHTNESS = 54;
constexpr int16_t OP_MOVEE = 64;
constexpr int16_t OP_BRIGHTNESSE = 65;
constexpr int16_t OP_MOVEEP = 76;
constexpr int16_t OP_SETAREA = 85;
constexpr int16_t OP_SCROLLMARGINL = 87;
constexpr int16_t OP_SCROLLMARGINR = 88;
constexpr int16_t OP_SETPOSITIONEV = 112;
constexpr int16_t OP_SETSPECAREA = 118;
constexpr int16_t OP_MIXING = 128;
constexpr int16_t OP_MINSHADOW = 139;
constexpr int16_t OP_MAXSHADOW = 140;
constexpr int16_t OP_PUTSHADOW = 141;
constexpr int16_t OP_ANIMASHADOW = 142;
constexpr int16_t OP_SHIFTSHADOWP = 143;
constexpr int16_t OP_SETPOSSCROLL = 150;
constexpr int16_t OP_SETSCROLL = 153;
constexpr int16_t OP_SETSPECSHADOW = 154;
constexpr int16_t OP_SHOWSHADOW = 155;
constexpr int16_t OP_SHADOWSTATUS = 156;
constexpr int16_t OP_HIDESHADOW = 157;
constexpr int16_t OP_SHADOWONE = 158;
constexpr int16_t OP_IGNOREAREA = 160;
constexpr int16_t OP_SETPOSITIONEMIX = 164;

// The caption of the talk that the element placed at (160, 120) covers in the
// scenes with this music track.
constexpr int16_t CAPTION_COVER_TRACK = 38;

// Unresolved names compile to -1; such commands are ignored.
bool ValidElement(int16_t e) { return e >= 0 && e < MAX_ELEMENTS; }
bool ValidArea(int16_t a) { return a >= 0 && a < MAX_AREAS; }
bool ValidPerson(int16_t p) { return p >= 0 && p < MAX_PERSONS; }
bool ValidAnima(int16_t a) { return a >= 0 && a < MAX_ANIMAS; }
bool IsHero(int16_t p) { return p == HERO_PERSON; }
// The person word "EXTRA" of SHOWSHADOW and HIDESHADOW: the free shadow slot.
constexpr int16_t FREE_SHADOW_OWNER = -1;

// Clears both fade directions, so the shadow keeps whatever state the caller sets next.
void StopFade(ShadowFade& f) { f.shrinking = f.growing = 0; }

// The fade of MINSHADOW / MAXSHADOW: a hero slot (slot 0 for a2 = 0) or a
// person's; null for a person the scene lacks.
ShadowFade* FadeOf(int16_t person, int16_t slotWord) {
    if (IsHero(person)) return &heroShadowFade[slotWord == 0 ? 0 : 1];
    if (ValidPerson(person)) return &personShadowFade[person];
    return nullptr;
}

// The sprite's picture when the sprite shows a palette picture.
const PbmPicture* PaletteSpritePicture(uint16_t id) {
    // Returns null when the sprite is missing or shows a 16-bit picture, so callers never read a
    // palette that is not there.
    const int16_t i = FindSprite(id);
    if (i < 0 || sprites[i].kind != SPRITE_KIND_PBM) return nullptr;
    return static_cast<const PbmPicture*>(sprites[i].picture);
}

// SETPOSITIONEMIX: the mixed copy that the target element's sprite shows
// until the next mix (room for a picture of the widest background).
alignas(4) uint16_t mixPictureWords[2 + size_t{SCENE_WIDE_WIDTH} * SCENE_HEIGHT];

// Callers check the element index before this lookup.
uint16_t ElementSprite(int16_t e) { return static_cast<uint16_t>(elementSpriteIdCopy[e]); }

// The element's sprite moved to its stored position with the picture and
// scale it shows now.
void MoveElementSprite(int16_t e) {
    DisplayLockGuard lock;
    const int16_t i = FindSprite(ElementSprite(e));
    if (i < 0) return;
    MoveSprite(ElementSprite(e), elementX[e], elementY[e], sprites[i].picture, sprites[i].scale);
}

// A flag word of 1 reads the operand as a variable index. For example, (5, 1) gives the value of
// variable 5, while (5, 0) gives 5.
int16_t OperandValue(int16_t value, int16_t fromVariable) { return fromVariable == 1 ? GetVariable(value) : value; }

}  // namespace

// ---- Scrolling ----

int16_t ClampScrollStart(int16_t x) {
    // Negative starts become 0, and starts past SCENE_MAX_SCROLL become SCENE_MAX_SCROLL. Others
    // are rounded down to a multiple of 4, so 647 gives 644.
    if (x < 0) return 0;
    if (x > SCENE_MAX_SCROLL) return SCENE_MAX_SCROLL;
    return static_cast<int16_t>(x & ~3);
}

// Only the lower bound is checked: -5 gives 0, and 13 gives 12.
int16_t ClampScrollMin(int16_t x) { return x < 0 ? int16_t{0} : static_cast<int16_t>(x & ~3); }

// For example, -7 gives -4 (where & ~3 would give -8), and 647 gives 644.
int16_t ClampScrollMax(int16_t x) {
    if (x > SCENE_MAX_SCROLL) return SCENE_MAX_SCROLL;
    return static_cast<int16_t>(x / 4 * 4);  // toward zero, also below 0
}

void CmdSetShiftX(int16_t, ScriptCommand& c) {
    const int16_t x = ClampScrollStart(c.a0);
    // The start scroll, the current scroll and the view all take the same clamped value.
    sceneStartScrollX.store(static_cast<uint16_t>(x));
    sceneScrollX.store(static_cast<uint16_t>(x));
    viewX.store(x);
}

void CmdScrollLeft(int16_t, ScriptCommand&) { scrollDirection.store(-1); }
void CmdScrollRight(int16_t, ScriptCommand&) { scrollDirection.store(1); }
void CmdSetScrollX1(int16_t, ScriptCommand& c) { minScrollX.store(ClampScrollMin(c.a0)); }
void CmdSetScrollX2(int16_t, ScriptCommand& c) { maxScrollX.store(ClampScrollMax(c.a0)); }
void CmdScrollMarginL(int16_t, ScriptCommand& c) { heroScrollMarginLeft = c.a0; }
void CmdScrollMarginR(int16_t, ScriptCommand& c) { heroScrollMarginRight = c.a0; }

void CmdSetPosScroll(int16_t, ScriptCommand& c) {
    // There are two walk points: an a2 of 0 sets the first, and any other a2 sets the second.
    scrollWalkPoints[c.a2 == 0 ? 0 : 1] = ScrollWalkPoint{c.a0, c.a1};
}
// Only a nonzero a0 marks the background as wide; ScrollHomeAndWait reads this flag.
void CmdSetScroll(int16_t, ScriptCommand& c) { wideBackground.store(c.a0 != 0 ? 1 : 0); }

// ---- Elements and the screen ----

void CmdChWindow(int16_t, ScriptCommand& c) { SetSpriteWindowByName(c.name1, c.a0, c.a1, c.a2, c.a3); }

void CmdHideE(int16_t, ScriptCommand& c) {
    if (ValidElement(c.a0)) HideSprite(ElementSprite(c.a0));
}

void CmdShowE(int16_t, ScriptCommand& c) {
    if (ValidElement(c.a0)) ShowSprite(ElementSprite(c.a0));
}

// a2 is the element and a0/a1 the position; a3 and a4 say whether each coordinate is a variable
// index.
void CmdSetPositionE(int16_t, ScriptCommand& c) {
    if (!ValidElement(c.a2)) return;
    const int16_t x = OperandValue(c.a0, c.a3), y = OperandValue(c.a1, c.a4);
    elementX[c.a2] = x;
    elementY[c.a2] = y;
    // (0, 500) parks an element below the scene even when the refresh does not draw it.
    if (elementNotDrawn[c.a2] && !(x == 0 && y == 500)) return;
    if (x == 160 && y == 120 && musicTrackNumber == CAPTION_COVER_TRACK && talkActive)
        HideTalkCaption();
    MoveElementSprite(c.a2);
}

// Writes the sprite's coordinates directly under the lock, keeping its picture and scale. It
// ignores elementNotDrawn and takes no variable operands.
void CmdSetPositionEV(int16_t, ScriptCommand& c) {
    if (!ValidElement(c.a2)) return;
    elementX[c.a2] = c.a0;
    elementY[c.a2] = c.a1;
    DisplayLockGuard lock;
    const int16_t i = FindSprite(ElementSprite(c.a2));
    if (i < 0) return;
    sprites[i].x = c.a0;
    sprites[i].y = c.a1;
}

// a2 is the element whose sprite supplies the picture, and a6 is the element that shows the
// result. The position is stored on a2 even when a6 is invalid and nothing is mixed.
void CmdSetPositionEMix(int16_t, ScriptCommand& c) {
    if (!ValidElement(c.a2)) return;
    const int16_t x = OperandValue(c.a0, c.a3), y = OperandValue(c.a1, c.a4);
    elementX[c.a2] = x;
    elementY[c.a2] = y;
    if (!ValidElement(c.a6)) return;
    DisplayLockGuard lock;
    const int16_t i = FindSprite(ElementSprite(c.a2));
    // The mix works on 16-bit pictures only.
    if (i < 0 || sprites[i].kind != SPRITE_KIND_PICTURE || !sprites[i].picture) return;
    const auto* source = static_cast<const Picture*>(sprites[i].picture);
    const size_t bytes = PictureBytes(source->width, source->height);
    // A picture larger than the buffer is not mixed, but the stored position stays changed.
    if (bytes > sizeof mixPictureWords) return;
    auto* mix = reinterpret_cast<Picture*>(mixPictureWords);
    // The source may be the mix picture itself (an element mixed onto itself).
    if (static_cast<const void*>(source) != mix) std::memcpy(mix, source, bytes);
    DrawPictureAt(c.a5, mix, x, y);
    MoveSprite(ElementSprite(c.a6), x, y, mix, 16.0f);
}

// Adds the offset with 16-bit wraparound and moves the sprite only for a drawn element.
void CmdMoveE(int16_t, ScriptCommand& c) {
    if (!ValidElement(c.a2)) return;
    elementX[c.a2] = static_cast<int16_t>(elementX[c.a2] + c.a0);
    elementY[c.a2] = static_cast<int16_t>(elementY[c.a2] + c.a1);
    if (!elementNotDrawn[c.a2]) MoveElementSprite(c.a2);
}

// Only the stored position changes; the sprite is not moved.
void CmdMoveEP(int16_t, ScriptCommand& c) {
    if (!ValidElement(c.a2)) return;
    elementX[c.a2] = static_cast<int16_t>(elementX[c.a2] + c.a0);
    elementY[c.a2] = static_cast<int16_t>(elementY[c.a2] + c.a1);
}

// Scales each RGB565 word's three channels by factor, keeping each channel between 1 and its
// maximum; zero words are left as 0. With 1.5, 0x8410 (16, 32, 16) becomes (24, 48, 24), which is
// 0xC618. With 0, a non-zero colour becomes (1, 1, 1), never 0.
void ScalePaletteBrightness(uint16_t* palette, int count, float factor) {
    auto scale = [factor](int field, int max) {
        const float v = static_cast<float>(field) * factor;
        if (!(v >= 1.0f)) return 1;  // also NaN
        if (v >= static_cast<float>(max)) return max;
        return static_cast<int>(v);
    };
    for (int i = 0; i < count; ++i) {
        const uint16_t c = palette[i];
        if (c == 0) continue;
        const int r = scale(c >> 11, 31), g = scale((c >> 5) & 63, 63), b = scale(c & 31, 31);
        palette[i] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
    }
}

void CmdBrightnessE(int16_t, ScriptCommand& c) {
    if (!ValidElement(c.a0)) return;
    DisplayLockGuard lock;
    const int16_t i = FindSprite(ElementSprite(c.a0));
    // Only a palette picture has the palette words; a 16-bit picture has pixels there.
    if (i < 0 || sprites[i].kind != SPRITE_KIND_PBM || !sprites[i].picture) return;
    auto* pbm = static_cast<PbmPicture*>(const_cast<void*>(sprites[i].picture));
    // The palette is changed in place, so repeated commands compound: two factors of 1.5 scale a
    // channel by about 2.25.
    ScalePaletteBrightness(pbm->palette, PBM_PALETTE_SIZE, c.value);
}

void CmdBrightness(int16_t, ScriptCommand& c) { lightFactor = brightnessBase = c.value; }

// An a0 below 1 marks the mix to fade out at the end, while a positive a0 starts a fade with that
// step. In both cases the level restarts at 0.
void CmdMixing(int16_t, ScriptCommand& c) {
    filmMixStep = c.a0;
    if (c.a0 < 1)
        filmMixOutAtEnd = 1;
    else
        filmMixFading = 1;
    filmMixLevel = 0;
}

// ---- Areas ----

void CmdSetArea(int16_t, ScriptCommand& c) {
    // a1 is stored as a byte, and area words outside the table are ignored.
    if (ValidArea(c.a0)) sceneAreaOpen[c.a0] = static_cast<uint8_t>(c.a1);
}

void CmdSetSpecArea(int16_t, ScriptCommand& c) {
    if (ValidArea(c.a0)) sceneAreaEnabled[c.a0] = static_cast<uint8_t>(c.a1);
}

void CmdIgnoreArea(int16_t, ScriptCommand& c) {
    if (ValidArea(c.a0)) sceneAreaIgnored[c.a0] = 1;
}

// ---- Shadows ----

void CmdSetShadow(int16_t, ScriptCommand& c) {
    // For the hero, every shadow slot gets the same shown flag and has its fade stopped. An a0 of
    // 0 hides the slots, but only while heroShadowsOn. Any other a0 also becomes the level, so
    // turning the shadow off keeps the last level.
    if (IsHero(c.a1)) {
        for (int s = 0; s < HERO_SHADOW_SLOTS; ++s) {
            StopFade(heroShadowFade[s]);
            heroShadowShown[s] = c.a0 != 0 ? 1 : 0;
        }
        if (c.a0 == 0) {
            if (heroShadowsOn)
                for (int s = 0; s < HERO_SHADOW_SLOTS; ++s) HideHeroShadow(static_cast<uint8_t>(s));
        } else {
            heroShadowLevel = static_cast<int8_t>(c.a0);
        }
        return;
    }
    // A person works the same way with one slot. Off clears personShadowOn and hides the shadow
    // while heroShadowsOn; on sets the flag with a0 as the level.
    if (!ValidPerson(c.a1)) return;
    StopFade(personShadowFade[c.a1]);
    if (c.a0 == 0) {
        personShadowOn[c.a1] = 0;
        if (heroShadowsOn) HidePersonShadow(c.a1);
    } else {
        personShadowOn[c.a1] = 1;
        personShadowLevel[c.a1] = static_cast<int8_t>(c.a0);
    }
}

void CmdShadowBy(int16_t, ScriptCommand& c) {
    const void* picture = nullptr;
    int16_t x = 0, y = 0;
    GetElementPicture(c.name1, picture, x, y);
    // An element the scene lacks leaves nothing to draw.
    if (!picture) return;
    // a0 and a1 offset the element's own position, and a2 is passed on to the drawing call.
    DrawElementShadow(picture, static_cast<int16_t>(x + c.a0), static_cast<int16_t>(y + c.a1), c.a2);
}

void CmdMinShadow(int16_t, ScriptCommand& c) {
    if (ShadowFade* f = FadeOf(c.a1, c.a2)) StartShadowShrink(*f, c.a0);
}

void CmdMaxShadow(int16_t, ScriptCommand& c) {
    if (ShadowFade* f = FadeOf(c.a1, c.a2)) StartShadowGrow(*f, c.a0);
}

void CmdPutShadow(int16_t, ScriptCommand& c) { PutHeroShadow(c.a0, c.a1, c.value); }

namespace {

// Person words other than the hero or a valid person change nothing.
void SetScriptedShadow(int16_t person, uint8_t on) {
    if (IsHero(person))
        heroSpecialShadow = on;
    else if (ValidPerson(person))
        personSpecialShadow[person] = on;
}

}  // namespace

void CmdAnimaShadow(int16_t, ScriptCommand& c) {
    if (!ValidAnima(c.a0)) return;
    // A negative a2 detaches the anima and clears the scripted shadow; SetScriptedShadow is the
    // only check on the person word here.
    if (c.a2 < 0) {  // "NULL"
        animaDrivesShadow[c.a0] = 0;
        SetScriptedShadow(c.a1, 0);
        return;
    }
    if (!IsHero(c.a1) && !ValidPerson(c.a1)) return;
    // Otherwise the anima drives the person's shadow with set a2 and value a3, and its counter
    // restarts at 0.
    animaDrivesShadow[c.a0] = 1;
    animaShadowPerson[c.a0] = c.a1;
    animaShadowSet[c.a0] = c.a2;
    animaShadowValue[c.a0] = c.a3;
    animaShadowCounter[c.a0] = 0;
    SetScriptedShadow(c.a1, 1);
}

void CmdShiftShadowP(int16_t, ScriptCommand& c) {
    if (!ValidPerson(c.a0)) return;
    personFeetOffsetX[c.a0] = c.a1;
    personFeetOffsetY[c.a0] = c.a2;
}

void CmdSetSpecShadow(int16_t, ScriptCommand& c) {
    if (!ValidPerson(c.a0) || !ValidElement(c.a1)) return;
    DisplayLockGuard lock;
    // A shadow is cut from a palette picture; other pictures keep the plain shadow.
    if (const PbmPicture* picture = PaletteSpritePicture(ElementSprite(c.a1))) personOwnShadow[c.a0] = picture;
}

void CmdShowShadow(int16_t, ScriptCommand& c) {
    // EXTRA puts free slot 0 at (a1, a2) with c.value. A valid person also gets its
    // scripted-shadow flag set.
    if (c.a0 == FREE_SHADOW_OWNER) {
        ShowShadowSlot(0, c.a1, c.a2, c.value);
    } else if (ValidPerson(c.a0)) {
        personSpecialShadow[c.a0] = 1;
        ShowPersonShadow(c.a0, c.a1, c.a2, c.value);
    }
}

void CmdShadowStatus(int16_t, ScriptCommand& c) {
    // Only 0 and 1 change the flag; other a1 values are ignored.
    if (c.a1 == 0 || c.a1 == 1) SetScriptedShadow(c.a0, static_cast<uint8_t>(c.a1));
}

void CmdHideShadow(int16_t, ScriptCommand& c) {
    if (c.a0 == FREE_SHADOW_OWNER) {
        // Hiding parks the shadow at (0, 500) with 1.0, the same off-scene spot used for parked
        // elements.
        ShowShadowSlot(0, 0, 500, 1.0f);
    } else if (ValidPerson(c.a0)) {
        personSpecialShadow[c.a0] = 0;
        ShowPersonShadow(c.a0, 0, 500, 1.0f);
    }
}

// The element word is stored only after the range check; a bad word leaves the previous element in
// place.
void CmdShadowOne(int16_t, ScriptCommand& c) {
    if (!ValidElement(c.a0)) return;
    shadowBehindElement = 1;
    shadowElement = c.a0;
}

void RegisterSceneStateCommands() {
    const struct {
        int16_t opcode;
        CommandHandler handler;
    } table[] = {
        {OP_CHWINDOW, CmdChWindow},           {OP_SHADOWBY, CmdShadowBy},
        {OP_SETSHADOW, CmdSetShadow},         {OP_HIDEE, CmdHideE},
        {OP_SHOWE, CmdShowE},                 {OP_SETSHIFTX, CmdSetShiftX},
        {OP_SETPOSITIONE, CmdSetPositionE},   {OP_SCROLLLEFT, CmdScrollLeft},
        {OP_SCROLLRIGHT, CmdScrollRight},     {OP_SETSCROLLX1, CmdSetScrollX1},
        {OP_SETSCROLLX2, CmdSetScrollX2},     {OP_BRIGHTNESS, CmdBrightness},
        {OP_MOVEE, CmdMoveE},                 {OP_BRIGHTNESSE, CmdBrightnessE},
        {OP_MOVEEP, CmdMoveEP},               {OP_SETAREA, CmdSetArea},
        {OP_SCROLLMARGINL, CmdScrollMarginL}, {OP_SCROLLMARGINR, CmdScrollMarginR},
        {OP_SETPOSITIONEV, CmdSetPositionEV}, {OP_SETSPECAREA, CmdSetSpecArea},
        {OP_MIXING, CmdMixing},               {OP_MINSHADOW, CmdMinShadow},
        {OP_MAXSHADOW, CmdMaxShadow},         {OP_PUTSHADOW, CmdPutShadow},
        {OP_ANIMASHADOW, CmdAnimaShadow},     {OP_SHIFTSHADOWP, CmdShiftShadowP},
        {OP_SETPOSSCROLL, CmdSetPosScroll},   {OP_SETSCROLL, CmdSetScroll},
        {OP_SETSPECSHADOW, CmdSetSpecShadow}, {OP_SHOWSHADOW, CmdShowShadow},
        {OP_SHADOWSTATUS, CmdShadowStatus},   {OP_HIDESHADOW, CmdHideShadow},
        {OP_SHADOWONE, CmdShadowOne},         {OP_IGNOREAREA, CmdIgnoreArea},
        {OP_SETPOSITIONEMIX, CmdSetPositionEMix},
    };
    // Each opcode gets its handler here, and the scene-area test is handed to the executor as a
    // service.
    for (const auto& entry : table) RegisterCommandHandler(entry.opcode, entry.handler);
    executorServices.isPointInSceneArea = IsPointInSceneArea;
}
