/*
 * Turns pointer clicks and hovers in a scene into named script macros. Scene areas are scanned
 * from the last index down with triangle tests. Sprites under the pointer are tested in two
 * passes, pixel-exact first and then by overlap. A hit names a target, which is joined with the
 * current verb or held item as "<verb or item>-<target>". With an item in use, a fallback name
 * with a fixed prefix is tried too. A started macro disarms the click and interrupts the other
 * macros; an item click that starts none leaves a default remark pending for SayDefaultRemark.
 * Interface state is reached only through the optional interfaceFlags pointers, and a static
 * object resets the area flags at program start.
 */
#include "scene/HotSpots.h"

#include <cstdio>
#include <cstring>

#include "engine/Compositor.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "scene/Areas.h"
#include "scene/Cursor.h"
#include "scene/Elements.h"
#include "scene/GameClock.h"
#include "scene/Path.h"
#include "scene/Scene.h"
#include "script/Runtime.h"

// Compared with MODE_WALK and MODE_LOOK, and with the exit-cursor range 10 to 19.
int16_t currentAction = 0;
int16_t savedAction = 0;
// The left half of macro names while no item is in use.
const char* actionVerb = "POKAZANIE";
uint8_t itemInUse = 0;
// Replaces actionVerb in macro names while itemInUse is set.
char itemInUseName[ITEM_NAME_SIZE] = {};
// Set only by a click on the area named "WALKAREA".
uint8_t walkRequested = 0;
// Raised when an item click started no macro; SayDefaultRemark clears it.
uint8_t defaultRemarkPending = 0;
uint8_t itemMacroStarted = 0;
// The point that pixel tests, AreaNameUnderMouse and IsMouseInRect use.
int16_t hotPointX = 0;
int16_t hotPointY = 0;
uint8_t hoverHit = 0;
uint8_t cursorInactive = 0;
// Consumed and cleared by TakeInventoryRequest.
int32_t openInventoryRequest = 0;
int16_t remarkIndex = 0;
uint8_t heroMenuFlag = 0;

// A disabled area never matches. A closed area does not match in walk mode and never counts as an
// exit. Ignored areas are skipped only by walk-mode hovering.
uint8_t sceneAreaEnabled[MAX_AREAS];
uint8_t sceneAreaOpen[MAX_AREAS];
uint8_t sceneAreaIgnored[MAX_AREAS];

// Sprite id per person slot; SpriteTargetName maps a match back to personNames.
uint16_t namedPersonSprites[MAX_PERSONS];
uint16_t namedHeroSprite = NO_SPRITE;

const char* remarkText = nullptr;
// 'L' or 'R', chosen by SayDefaultRemark.
char remarkSide = 'R';
const char* remarkSpeech = nullptr;

// Every member is optional and is checked for null before use.
InterfaceFlags interfaceFlags{};

namespace {

// Longer macro names are cut at 95 characters by snprintf.
constexpr int NAME_SIZE = 96;
constexpr const char* ITEM_FALLBACK = "PIERDOLA";
// Indexed by remarkIndex together with the remark text.
constexpr const char* REMARK_SPEECH[DEFAULT_REMARK_COUNT] = {"N010.SND", "N020.SND", "N030.SND"};
// Returned when no open exit is under the pointer.
constexpr const char* NO_AREA_NAME = "            ";  // twelve blanks

// A missing flag reads as false.
bool Flag(const uint8_t* f) { return f && *f; }

// "<verb or item>-<target>".
void MacroName(char* out, const char* target) {
    // With item "KEY" in use and target "WALKAREA", the name is "KEY-WALKAREA"; with no item it is
    // the verb followed by "-WALKAREA".
    std::snprintf(out, NAME_SIZE, "%s-%s", itemInUse ? itemInUseName : actionVerb, target);
}
void FallbackName(char* out, const char* target) { std::snprintf(out, NAME_SIZE, "%s-%s", ITEM_FALLBACK, target); }

// The first area from the top under (x, y) that the scan does not skip; -1
// when none.
int16_t ScanAreas(int16_t x, int16_t y, bool hover) {
    // Higher indices are tested first, so a later area covers an earlier one. Indices at or above
    // MAX_AREAS are skipped.
    for (int16_t a = sceneAreaLastIndex; a >= 0; --a) {
        if (a >= MAX_AREAS || !IsPointInSceneArea(a, x, y)) continue;
        if (IsExitCursor(currentAction) && !IsOpenExitArea(a)) continue;
        if (hover && currentAction == MODE_WALK && sceneAreaIgnored[a]) continue;
        return a;
    }
    return -1;
}

// The name a sprite answers to: the hero, a person (the last that matches)
// or the element that owns it; null when none.
const char* SpriteTargetName(uint16_t id) {
    // The hero wins over persons and elements. Persons are searched from the last slot, with
    // personCount clamped to MAX_PERSONS.
    if (id == namedHeroSprite) return "NOLT";
    for (int16_t p = int16_t(personCount < MAX_PERSONS ? personCount : MAX_PERSONS) - 1; p >= 0; --p)
        if (namedPersonSprites[p] == id) return personNames[p];
    const int16_t e = FindElementById(id);
    return e >= 0 && e < MAX_ELEMENTS ? elementNames[e] : nullptr;
}

// Pass 1: the hot point lies strictly inside the sprite and its pixel there
// is not transparent.
bool PixelHit(const Sprite& s) {
    // Strict bounds, so the sprite's first row and column never hit.
    const int32_t dx = int32_t(hotPointX) - s.x, dy = int32_t(hotPointY) - s.y;
    if (!(0 < dx && dx < s.w && 0 < dy && dy < s.h) || !s.picture) return false;
    if (s.kind == SPRITE_KIND_PICTURE) {
        const Picture* p = static_cast<const Picture*>(s.picture);
        // Guards against a sprite rectangle larger than its picture.
        if (dx >= p->width || dy >= p->height) return false;
        return p->pixels[size_t(dy) * p->width + size_t(dx)] != 0;
    }
    if (s.kind == SPRITE_KIND_PBM) {
        // One pixel of the scaled picture, sampled where the sprite shows it.
        uint16_t px = 0;
        // A negative whole step means the sprite is drawn mirrored, so the column is counted from
        // the right edge: w 40 and dx 5 sample column 34.
        const int32_t skipX = s.stepWhole < 0 ? s.w - 1 - dx : dx;
        // Draws the single keyed, scaled pixel at that spot into px; a nonzero result means an
        // opaque pixel.
        DrawPbmScaledKeyed(1, 1, s.stepFraction, s.stepWhole, int16_t(skipX), int16_t(dy),
                           static_cast<const PbmPicture*>(s.picture), 1, 0, 0, &px);
        return px != 0;
    }
    return false;
}

// The item carried on the pointer is never a click or hover target.
bool IsHeldItemSprite(uint16_t id) {
    return interfaceFlags.heldItemSprite && *interfaceFlags.heldItemSprite != NO_SPRITE &&
           id == *interfaceFlags.heldItemSprite;
}

// The candidates of a pass, topmost first; calls visit(id) for each hit
// until it returns true. Returns whether it did.
template <typename Visit>
bool RunPass(int pass, Visit visit) {
    // The display stays locked for the whole pass. At most 100 list entries are used, walked from
    // the end so that the topmost sprite is tried first.
    DisplayLockGuard lock;
    const int16_t count = pointerHitCount < 100 ? pointerHitCount : 100;
    for (int16_t k = int16_t(count - 1); k >= 0; --k) {
        // Ids are unsigned: the list keeps their 16 bits.
        const uint16_t id = uint16_t(pointerHits[k]);
        if (IsHeldItemSprite(id)) continue;
        bool hit;
        if (pass == 1) {
            const int16_t i = FindSprite(id);
            hit = i >= 0 && PixelHit(sprites[i]);
        } else {
            hit = pointerHitOverlap[k] != 0;
        }
        if (hit && visit(id)) return true;
    }
    return false;
}

void DisarmClick() {
    if (interfaceFlags.clickArmed) *interfaceFlags.clickArmed = 0;
}

// Steps 2, 4 and 5 of a click: the verb's macro, the item fallback, the
// interruption of the others. Returns whether a macro started.
bool StartClickMacro(const char* target) {
    // macroRunning is marked only when the macro started; itemMacroStarted needs both an item and
    // a start.
    char name[NAME_SIZE];
    MacroName(name, target);
    bool started = ActivateMacroByName(name);
    if (started) macroRunning[currentMacro] = 1;
    itemMacroStarted = itemInUse && started ? 1 : 0;
    return started;
}

bool StartFallbackAndInterrupt(const char* target, bool started) {
    // The fallback is tried only with an item whose own macro did not start.
    if (itemInUse && !started) {
        char name[NAME_SIZE];
        FallbackName(name, target);
        if (ActivateMacroByName(name)) {
            macroRunning[currentMacro] = 1;
            itemMacroStarted = 1;
            started = true;
        }
    }
    // Whichever macro started, the click is disarmed and InterruptMacros is called with
    // currentMacro.
    if (started) {
        DisarmClick();
        InterruptMacros(currentMacro);
    }
    return started;
}

}  // namespace

void SetActionVerb(int16_t action) {
    // Any action not listed, including walking, maps to the default verb.
    switch (action) {
    case MODE_LOOK: actionVerb = "PATRZENIE"; break;
    case MODE_HIT: actionVerb = "UDERZENIE"; break;
    case MODE_SHOOT: actionVerb = "STRZELANIE"; break;
    case MODE_TAKE: actionVerb = "BRANIE"; break;
    default: actionVerb = "POKAZANIE"; break;
    }
}

bool IsExitCursor(int16_t action) { return action >= 10 && action <= 19; }

bool IsOpenExitArea(int16_t area) {
    // An area must be open and also appear in the exitAreas list, whose count is clamped to
    // MAX_AREAS.
    if (area < 0 || area >= MAX_AREAS || !sceneAreaOpen[area]) return false;
    const int16_t n = exitAreaCount < MAX_AREAS ? exitAreaCount : MAX_AREAS;
    for (int16_t i = 0; i < n; ++i)
        if (exitAreas[i] == area) return true;
    return false;
}

bool IsPointInSceneArea(int16_t area, int16_t x, int16_t y) {
    if (area < 0 || area >= MAX_AREAS || !sceneAreaEnabled[area]) return false;
    if (!sceneAreaOpen[area] && currentAction == MODE_WALK) return false;
    const int16_t n = sceneAreaTriangleCount[area] < MAX_AREA_TRIANGLES ? sceneAreaTriangleCount[area]
                                                                        : int16_t(MAX_AREA_TRIANGLES);
    for (int16_t t = 0; t < n; ++t) {
        const WalkTriangle& tri = sceneAreaTriangles[area][t];
        const int32_t x0 = tri.points[0].x, y0 = tri.points[0].y, x1 = tri.points[1].x, y1 = tri.points[1].y, x2 = tri.points[2].x,
                      y2 = tri.points[2].y;
        const bool below02 = IsOnOrBelowLine(x, y, x0, y0, x2, y2);
        const bool below01 = IsOnOrBelowLine(x, y, x0, y0, x1, y1);
        const bool below12 = IsOnOrBelowLine(x, y, x1, y1, x2, y2);
        bool inside;
        // The side of edge 0–2 that holds point 1 decides which side of each edge counts as
        // inside, so a triangle matches whichever way its points run.
        if (!IsOnOrBelowLine(x1, y1, x0, y0, x2, y2))
            inside = !below02 && below01 && below12;
        else
            inside = below02 && !below01 && !below12;
        if (inside) return true;
    }
    return false;
}

bool ClickArea(int16_t x, int16_t y) {
    // Both flags are cleared on every click, including clicks that hit no area.
    walkRequested = 0;
    itemMacroStarted = 0;
    const int16_t a = ScanAreas(x, y, false);
    if (a < 0) return false;
    const char* name = sceneAreaNames[a];
    bool started = StartClickMacro(name);
    // The verb macro has already been tried here, but this branch skips the fallback, the
    // disarming and the default remark.
    if (std::strcmp(name, "WALKAREA") == 0) {
        // The click belongs to the area's macro, if any: no sprite test and
        // no walk follow.
        walkRequested = 1;
        return false;
    }
    started = StartFallbackAndInterrupt(name, started);
    if (itemInUse && !started) defaultRemarkPending = 1;
    return started;
}

bool ClickSprite() {
    uint16_t hitId = NO_SPRITE;
    auto first = [&](uint16_t id) {
        hitId = id;
        return true;
    };
    // Pass 2 runs only when pass 1 found nothing and the mode is neither walk nor look. The first
    // hit of either pass wins.
    if (!RunPass(1, first) && currentAction != MODE_WALK && currentAction != MODE_LOOK) RunPass(2, first);
    if (hitId == NO_SPRITE) return false;
    const char* target = SpriteTargetName(hitId);
    bool started = false;
    if (target) {
        started = StartClickMacro(target);
        started = StartFallbackAndInterrupt(target, started);
    }
    if (itemInUse && !started) defaultRemarkPending = 1;
    if (!itemInUse && hitId == namedHeroSprite && heroMenuFlag) openInventoryRequest = 1;
    // Returns true for any sprite hit, even one with no target name or macro.
    return true;
}

bool TakeInventoryRequest() {
    // Reading clears the request, so each request is reported once.
    const bool asked = openInventoryRequest != 0;
    openInventoryRequest = 0;
    return asked;
}

bool HoverArea(int16_t x, int16_t y) {
    const int16_t a = ScanAreas(x, y, true);
    if (a < 0) return false;
    // Set as soon as any area is under the pointer, even one without a macro.
    hoverHit = 1;
    char name[NAME_SIZE];
    MacroName(name, sceneAreaNames[a]);
    // Areas have no item fallback while hovering, unlike sprites.
    return MacroExists(name);
}

bool HoverSprite() {
    // Returning false moves on to the next sprite below, so a sprite without a macro does not hide
    // one that has one.
    auto answers = [&](uint16_t id) {
        hoverHit = 1;
        const char* target = SpriteTargetName(id);
        if (!target) return false;
        char name[NAME_SIZE];
        MacroName(name, target);
        if (MacroExists(name)) return true;
        if (!itemInUse) return false;
        FallbackName(name, target);
        return MacroExists(name);
    };
    if (RunPass(1, answers)) return true;
    // Hovering skips pass 2 only in look mode, while clicking also skips it in walk mode.
    return currentAction != MODE_LOOK && RunPass(2, answers);
}

const char* AreaNameUnderMouse() {
    for (int16_t a = sceneAreaLastIndex; a >= 0; --a)
        if (a < MAX_AREAS && IsPointInSceneArea(a, hotPointX, hotPointY) && IsOpenExitArea(a))
            return sceneAreaNames[a];
    return NO_AREA_NAME;
}

void SayDefaultRemark() {
    // Nothing is said unless a click is armed and neither the remark face nor the inventory strip
    // is up.
    if (!Flag(interfaceFlags.clickArmed) || Flag(interfaceFlags.remarkFaceUp) ||
        Flag(interfaceFlags.inventoryStripOpen))
        return;
    DisarmClick();
    // The face goes to the half of the view the pointer is not in.
    remarkSide = hotPointX > int32_t(sceneScrollX.load()) + 320 ? 'L' : 'R';
    // Cycles before use, so after a reset the remarks run 1, 2, 0.
    remarkIndex = int16_t((remarkIndex + 1) % DEFAULT_REMARK_COUNT);
    const char* text = interfaceFlags.remark ? interfaceFlags.remark(remarkIndex) : nullptr;
    remarkText = text ? text : "";
    remarkSpeech = REMARK_SPEECH[remarkIndex];
    // 3 ticks per character plus 200: a 20-character remark gives 260.
    talkTimer.store(uint16_t(3 * std::strlen(remarkText) + 200));
    const int16_t width = interfaceFlags.remarkWidth ? interfaceFlags.remarkWidth(remarkIndex) : 0;
    if (interfaceFlags.sayRemark) interfaceFlags.sayRemark(remarkText, width, remarkSide, remarkSpeech);
    // Marks the click as handled, the same way a started item macro does.
    itemMacroStarted = 1;
    defaultRemarkPending = 0;
}

bool IsMouseInRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // Strict on all four sides: a point on the border is outside.
    return x1 < hotPointX && hotPointX < x2 && y1 < hotPointY && hotPointY < y2;
}

void ResetActionCursor() {
    // The saved action, cursor and verb are reset only in walk mode; the pointer is reactivated in
    // every mode.
    if (currentAction == MODE_WALK) {
        savedAction = 0;
        cursorImage.store(cursorFrames.walk[0]);
        SetActionVerb(0);
        cursorInactive = 0;
    }
    if (interfaceFlags.pointerActive) *interfaceFlags.pointerActive = 1;
}

void ResetSceneAreaFlags() {
    for (int a = 0; a < MAX_AREAS; ++a) {
        sceneAreaOpen[a] = 1;
        sceneAreaEnabled[a] = 1;
        sceneAreaIgnored[a] = 0;
    }
}

// Per-scene state only; the action, the item and the remark text survive.
void ResetHotSpotsForScene() {
    ResetSceneAreaFlags();
    defaultRemarkPending = 0;
    walkRequested = 0;
    remarkIndex = 0;
    cursorLean = 4;
    lastMouseX = mouseX.load();
    namedHeroSprite = NO_SPRITE;
    for (auto& s : namedPersonSprites) s = NO_SPRITE;
}

// Full reset: clears the state kept between scenes, then the per-scene state.
void ResetHotSpots() {
    currentAction = savedAction = 0;
    actionVerb = "POKAZANIE";
    itemInUse = 0;
    itemInUseName[0] = 0;
    itemMacroStarted = 0;
    hotPointX = hotPointY = 0;
    hoverHit = cursorInactive = 0;
    openInventoryRequest = 0;
    heroMenuFlag = 0;
    remarkText = remarkSpeech = nullptr;
    remarkSide = 'R';
    ResetHotSpotsForScene();
}

namespace {
// Areas start enabled and open.
struct InitAreas {
    // Runs at static initialisation, so areas start enabled and open before any scene resets them.
    InitAreas() { ResetHotSpotsForScene(); }
} initAreas;
}  // namespace
