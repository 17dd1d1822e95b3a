/*
 * Keeps each person's walking, perspective, frame and shadow state in parallel arrays indexed by
 * person, plus the hero's shadow slots and one free shadow. Every shadow is drawn the same way: a
 * packed shadow picture is unpacked into one shared scratch buffer, the scene behind its rectangle
 * is rendered into the owner's picture and darkened through the scaled mask, and the owner's
 * sprite is moved there, or the result is stamped into the scene background. Fades scale a shadow
 * down or up over successive draws through a per-owner counter and step. ResetActorsForScene sets
 * defaults, AddActorSprites creates the sprites the draws reuse, DropActorSprites releases them.
 */
#include "scene/Actors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Compositor.h"
#include "engine/Drawing.h"
#include "engine/Geometry.h"
#include "engine/Sprites.h"
#include "scene/Elements.h"
#include "scene/FilmPlayer.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/Scene.h"
#include "scene/WalkArea.h"

float personScale[MAX_PERSONS];
int16_t personTargetX[MAX_PERSONS];
int16_t personTargetY[MAX_PERSONS];
uint8_t personWalking[MAX_PERSONS];
int16_t personMirror[MAX_PERSONS];
int16_t personPrevMirror[MAX_PERSONS];
int16_t personDirection[MAX_PERSONS];
// Points at the personFrameInfo row of the person's current direction; WalkPersonTo and the scene
// reset repoint it.
const int16_t (*personFrameInfoRow[MAX_PERSONS])[3];
uint16_t personSpeed[MAX_PERSONS];
float personStepX[MAX_PERSONS];
float personStepY[MAX_PERSONS];
// Set to 10000 whenever a walk starts and at scene entry.
int16_t personPrevDistX[MAX_PERSONS];
int16_t personPrevDistY[MAX_PERSONS];
uint8_t personKeepsDistance[MAX_PERSONS];
int16_t personFeetOffsetX[MAX_PERSONS];
int16_t personFeetOffsetY[MAX_PERSONS];
float personPerspectiveK[MAX_PERSONS];
int16_t personRefY[MAX_PERSONS];
uint8_t personFixedPerspective[MAX_PERSONS];
uint8_t personFullScale[MAX_PERSONS];
int32_t personStepDelay[MAX_PERSONS];
int16_t personFixedFrame[MAX_PERSONS];
uint8_t personShowsFixedFrame[MAX_PERSONS];
uint8_t personCheckPriority[MAX_PERSONS];
int16_t personWalkDirection[MAX_PERSONS];
int16_t personWalkOwner[MAX_PERSONS];
PersonFrameCue personFrameCues[MAX_PERSONS][MAX_PERSON_FRAMES];
uint8_t personInsertionRunning[MAX_PERSONS];
int16_t personInsertionMirror[MAX_PERSONS];
int16_t personInsertionOwner[MAX_PERSONS];
uint8_t personInsertionFirstOnly[MAX_PERSONS];
uint8_t personInsertionStop[MAX_PERSONS];
int16_t personFrameIndex[MAX_PERSONS];
uint8_t personPlaysBackward[MAX_PERSONS];
uint8_t personForcedRedraw[MAX_PERSONS];
float personLightFactor[MAX_PERSONS];
uint16_t personSprite[MAX_PERSONS];
uint16_t personShadowSprite[MAX_PERSONS];

// Master switch: when off, AddActorSprites makes no shadow sprites and DrawPersonShadow draws
// nothing.
uint8_t heroShadowsOn = 1;
uint8_t heroShadowShown[HERO_SHADOW_SLOTS];
ShadowFade heroShadowFade[HERO_SHADOW_SLOTS];
int16_t heroShadowLastX[HERO_SHADOW_SLOTS];
int16_t heroShadowLastY[HERO_SHADOW_SLOTS];
// NO_SPRITE until AddActorSprites makes the slot's sprite, and again after DropActorSprites.
uint16_t heroShadowSprite[HERO_SHADOW_SLOTS] = {NO_SPRITE, NO_SPRITE};
int8_t heroShadowLevel = DEFAULT_SHADOW_LEVEL;
float heroShadowFactor = 1.0f;
uint8_t heroSpecialShadow = 0;
ShadowFade personShadowFade[MAX_PERSONS];
int8_t personShadowLevel[MAX_PERSONS];
int16_t personShadowLastX[MAX_PERSONS];
int16_t personShadowLastY[MAX_PERSONS];
uint8_t personSpecialShadow[MAX_PERSONS];
// When set, used as the person's shadow picture as it is instead of the plain shadow file.
const PbmPicture* personOwnShadow[MAX_PERSONS];
// The sprite ShowShadowSlot draws into; made on first use.
uint16_t freeShadowSprite = NO_SPRITE;
// Together they name the element whose sprite bounds shadow depth and stays in front of shadow
// sprites; off and -1 at scene entry.
uint8_t shadowBehindElement = 0;
int16_t shadowElement = -1;
int16_t animaShadowPerson[MAX_ANIMAS];
int16_t animaShadowSet[MAX_ANIMAS];
int16_t animaShadowValue[MAX_ANIMAS];
int16_t animaShadowCounter[MAX_ANIMAS];
ShadowPictureFile plainShadowFile;
ShadowPictureFile walkShadowFiles[SHADOW_WALK_FACINGS][SHADOW_WALK_FRAMES];
ShadowPictureFile rotationShadowFiles[ROTATION_SHADOWS];
const int16_t shadowOffsetX[17] = {48, 60, 60, 40, 50, 60, 60, 45, 48, 55, 60, 42, 50, 65, 60, 55, 55};
const int16_t shadowOffsetY[17] = {20, 15, 15, 25, 19, 23, 15, 21, 25, 20, 15, 22, 30, 23, 15, 20, 14};
// When set, a standing hero outside an insertion takes its shadow from the walk shadow of the
// given frame.
uint8_t shadowFromStandingPose = 0;

// ---------------------------------------------------------------- helpers

namespace {

constexpr int16_t PLAIN_SHADOW_OFFSET = 16;
// Scales are capped just under 1.
constexpr float MAX_SHADOW_SCALE = 0.99f;
constexpr uint32_t HERO_SHADOW_BYTES = 160000;
constexpr size_t SHADOW_UNPACK_BYTES = 262144;

// Each slot's Picture lives in its own byte store: a 4-byte header and then 2 bytes per pixel,
// which RenderShadow's capacity test assumes.
alignas(4) uint8_t heroShadowStore[HERO_SHADOW_SLOTS][HERO_SHADOW_BYTES];
alignas(4) uint8_t freeShadowStore[FREE_SHADOW_BYTES];
// Shared by every UnpackShadow call, so each unpack overwrites the previous result.
alignas(4) uint8_t shadowUnpackStore[SHADOW_UNPACK_BYTES];
// Sized for 1016x480, the widest and tallest picture RenderShadow produces, and used as
// DrawElementShadow's work area.
alignas(4) uint8_t stampStore[PictureBytes(1016, 480)];

Picture* HeroShadowPicture(int slot) { return reinterpret_cast<Picture*>(heroShadowStore[slot]); }

// A person is valid only below both the live count and the array size.
bool ValidPerson(int16_t p) { return p >= 0 && p < personCount && p < MAX_PERSONS; }

// The stored (packed) shadow picture unpacked into the shared scratch; null
// when it is missing or does not unpack.
const PbmPicture* UnpackShadow(const ShadowPictureFile& f) {
    // A file shorter than 4 bytes is rejected before unpacking.
    if (!f.data || f.bytes < 4) return nullptr;
    const int32_t n = UnpackRlePbm(static_cast<const uint8_t*>(f.data), f.bytes, shadowUnpackStore,
                                   sizeof shadowUnpackStore);
    // A result shorter than the header, including a negative error count, yields null.
    if (n < int32_t(PBM_HEADER_BYTES)) return nullptr;
    return reinterpret_cast<const PbmPicture*>(shadowUnpackStore);
}

// An unpacked palette picture of the scene kept as it is; a packed own
// shadow would not be told apart, so the element's unpacked picture is used.
const PbmPicture* PersonShadowPicture(int16_t p) {
    // Without an own shadow the plain file is unpacked, so the result lives in the shared scratch.
    if (personOwnShadow[p]) return personOwnShadow[p];
    return UnpackShadow(plainShadowFile);
}

float CapScale(float s) { return s > MAX_SHADOW_SCALE ? MAX_SHADOW_SCALE : s; }

int16_t ShadowDepthLimit() {
    // Returns the element sprite's depth for RenderShadow, or -1 when no element is chosen or its
    // sprite is not found.
    if (!shadowBehindElement || shadowElement < 0 || shadowElement >= MAX_ELEMENTS) return -1;
    const int16_t i = FindSprite(uint16_t(elementSpriteIds[shadowElement]));
    return i >= 0 ? sprites[i].depth : -1;
}

// The shadow sprite brought forward until it stands just below the element's.
void MoveBelowShadowElement(uint16_t id) {
    if (!shadowBehindElement || shadowElement < 0 || shadowElement >= MAX_ELEMENTS) return;
    const uint16_t elementId = uint16_t(elementSpriteIds[shadowElement]);
    // Bounded by MAX_SPRITES steps; stops when either sprite is missing, when the shadow already
    // sits right before the element or later (s + 1 >= e), or when a step leaves it in place.
    for (int guard = 0; guard < MAX_SPRITES; ++guard) {
        const int16_t s = FindSprite(id), e = FindSprite(elementId);
        if (s < 0 || e < 0 || s + 1 >= e) break;
        SpriteForward(id);
        if (FindSprite(id) == s) break;  // it cannot move further
    }
}

}  // namespace

// The common shadow drawing: the scene behind (left, top, w, h) rendered into
// the owner's picture, darkened under the scaled shadow picture, the owner's
// sprite moved there. The rendering clips against the backdrop on every side;
// a picture too large for the owner's buffer loses its lower rows.
static void RenderShadow(const PbmPicture* pic, float s, int16_t level, int16_t mirror, Picture* buffer,
                  uint32_t capacity, uint16_t sprite, int16_t left, int16_t top, int16_t depthLimit,
                  bool belowElement) {
    // The buffer must hold at least its 4-byte header.
    if (!pic || !buffer || capacity < 4) return;
    // Scaled size truncated: a 120x40 picture at s = 0.5 gives 60x20; a zero or negative scale
    // gives nothing to draw.
    int32_t w = TruncToI32(double(pic->width) * s);
    int32_t h = TruncToI32(double(pic->height) * s);
    if (w < 0 || s <= 0) w = 0;
    if (h < 0 || s <= 0) h = 0;
    if (w > 1016) w = 1016;
    // Height is cut to what fits: capacity 1604 and w 20 leave 1600 / 40 = 40 rows.
    if (w > 0 && 4 + 2 * size_t(w) * size_t(h) > capacity) h = int32_t((capacity - 4) / (2 * size_t(w)));
    if (h > 480) h = 480;
    // If either side is zero both become zero, so an empty picture is stored.
    if (w == 0 || h == 0) w = h = 0;
    buffer->width = uint16_t(w);
    buffer->height = uint16_t(h);
    if (w > 0) {
        DisplayLockGuard lock;
        // The scene under depthLimit is rendered behind the rectangle, leaving out the owner's own
        // sprite (-1 when it has none).
        RedrawSpritesInRectAlt(left, top, int16_t(w), int16_t(h), depthLimit, 0, 0, uint16_t(w), buffer->pixels,
                               sprite == NO_SPRITE ? -1 : int32_t(sprite));
        // The source step per target pixel in units of 65535: s = 0.5 gives 131070, whole 2 and
        // fraction 0; s = 0.99 gives 66196, whole 1 and fraction 661.
        const uint32_t step = s > 0 ? uint32_t(TruncToI32(65535.0 / double(s))) : 65535u;
        const uint16_t fraction = uint16_t(step % 65535u);
        // A negative mirror negates the whole step so the mask is read right to left.
        const int16_t whole = int16_t(int32_t(step / 65535u) * (mirror < 0 ? -1 : 1));
        // The shade level is clamped into 0..SHADE_LEVELS-1.
        int16_t lv = level < 0 ? 0 : (level >= SHADE_LEVELS ? SHADE_LEVELS - 1 : level);
        DrawPbmScaledShadow(int16_t(w), int16_t(h), fraction, whole, lv, pic, buffer->pixels);
    }
    // Without a sprite only the buffer is filled, as PutHeroShadow needs.
    if (sprite == NO_SPRITE) return;
    // Reordered before the move so the element stays in front of the shadow.
    if (belowElement) MoveBelowShadowElement(sprite);
    MoveSprite(sprite, left, top, buffer, 16.0f);
}

// ---------------------------------------------------------------- fades

void StartShadowShrink(ShadowFade& fade, int16_t steps) {
    // Draws scale by shrinkCount * shrinkStep and count down: 4 steps give 0.75, 0.5 and 0.25,
    // after which the shadow is marked hidden; steps below 1 count as 1.
    if (steps < 1) steps = 1;
    fade.shrinking = 1;
    fade.shrinkCount = int16_t(steps - 1);
    fade.shrinkStep = 1.0f / float(steps);
}

void StartShadowGrow(ShadowFade& fade, int16_t steps) {
    // Draws scale by growCount * growStep and count up: 4 steps give 0, 0.25 and 0.5 (the first is
    // an empty picture), after which the shadow is marked shown.
    if (steps < 1) steps = 1;
    fade.growing = 1;
    fade.growCount = 0;
    fade.growTarget = int16_t(steps - 1);
    fade.growStep = 1.0f / float(steps);
}

// ---------------------------------------------------------------- lookups

void GetElementPicture(const char* name, const void*& picture, int16_t& x, int16_t& y) {
    // When no element has that name the outputs are left as they were.
    const int16_t e = FindElementByName(name);
    if (e < 0 || e >= MAX_ELEMENTS) return;
    DisplayLockGuard lock;
    const int16_t i = FindSprite(uint16_t(elementSpriteIds[e]));
    // The sprite's current picture wins over the element's stored one.
    picture = i >= 0 ? sprites[i].picture : elementPictures[e];
    x = elementX[e];
    y = elementY[e];
}

void SetSpriteWindowByName(const char* name, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    DisplayLockGuard lock;
    // The name NOLT selects the hero's sprite and, with shadows on, its shadow slots.
    if (std::strcmp(name, "NOLT") == 0) {
        SetSpriteWindow(heroSprite, x1, y1, x2, y2);
        if (heroShadowsOn)
            for (uint16_t id : heroShadowSprite) SetSpriteWindow(id, x1, y1, x2, y2);
        return;
    }
    const int16_t e = FindElementByName(name);
    // Element names are matched before person names.
    if (e >= 0 && e < MAX_ELEMENTS) {
        SetSpriteWindow(uint16_t(elementSpriteIds[e]), x1, y1, x2, y2);
        return;
    }
    for (int16_t p = 0; p < personCount && p < MAX_PERSONS; ++p) {
        if (std::strcmp(personNames[p], name) != 0) continue;
        SetSpriteWindow(personSprite[p], x1, y1, x2, y2);
        if (heroShadowsOn) SetSpriteWindow(personShadowSprite[p], x1, y1, x2, y2);
        return;
    }
}

// ---------------------------------------------------------------- walking

namespace {

// Directions tried when a person has no frames for the wanted one; a
// negative entry is that direction mirrored. 99 ends a row.
constexpr int8_t FALLBACKS[8][5] = {
    {1, 7, 99, 99, 99},    {-7, 0, 2, -6, 99}, {-6, 1, 3, -5, -7}, {-5, 2, 4, -6, 99},
    {3, 5, 99, 99, 99},    {-3, 4, 6, -2, 99}, {-2, 5, 7, -1, -3}, {-1, 0, 6, -2, 99},
};

// A direction has frames when its first frame exists.
bool HasFrames(int16_t p, int d) { return d >= 0 && d < PERSON_DIRECTIONS && personFrames[p][d][0] != nullptr; }

}  // namespace

int16_t PersonDirectionForAngle(int32_t a) {
    // The ranges share their limits and the first test wins: 67 gives 7, 112 gives 0.
    if (a >= 22 && a <= 67) return 7;
    if (a >= 67 && a <= 112) return 0;
    if (a >= 112 && a <= 157) return 1;
    if (a >= 157 && a <= 202) return 2;
    if (a >= 202 && a <= 248) return 3;
    if (a >= 248 && a <= 292) return 4;
    if (a >= 292 && a <= 338) return 5;
    return 6;  // 338 and above, and below 22
}

void WalkPersonTo(int16_t p, int16_t x, int16_t y) {
    if (!ValidPerson(p)) return;
    personTargetX[p] = x;
    personTargetY[p] = y;
    personWalking[p] = 1;
    personPrevMirror[p] = personMirror[p];
    // Mirroring is reset; only a mirrored fallback sets it to -1 below.
    personMirror[p] = 1;

    // Vertical distance is divided by 0.3 before the angle is taken and multiplied back into the
    // vertical step: a target 100 right and 30 down gives 45 degrees, direction 7, and with speed
    // 12 steps of 8.49 and 2.55.
    const double dy = (double(y) - double(personY[p])) / 0.3;
    const double dx = double(x) - double(personX[p]);
    // A walk to the person's own point keeps the direction and does not move.
    const bool still = dx == 0.0 && dy == 0.0;
    double a = still ? 0.0 : std::atan(dy / dx);
    // atan covers only the right half; a target to the left adds pi, so one straight left (atan of
    // -0) gives 180 degrees and direction 2.
    if (double(x) < double(personX[p])) a += 3.141592;
    int32_t degrees = TruncToI32(a * 180.0 / 3.141592);
    // Wraps the angle into 0..359.
    degrees %= 360;
    if (degrees < 0) degrees += 360;

    int16_t want = PersonDirectionForAngle(degrees);
    // WALKTODIR's code is used as a direction only when it is one.
    if (forcedWalkDirection && forcedWalkDirectionCode >= 0 && forcedWalkDirectionCode < 8)
        want = forcedWalkDirectionCode;
    // A walk that does not move keeps the person's current direction.
    if (!still) {
        if (HasFrames(p, want)) {
            personDirection[p] = want;
        } else {
            // The first fallback with frames wins; if none has frames the old direction stays.
            for (int8_t f : FALLBACKS[want]) {
                if (f == 99) break;
                const int d = f < 0 ? -f : f;
                if (!HasFrames(p, d)) continue;
                personDirection[p] = int16_t(d);
                if (f < 0) personMirror[p] = -1;
                break;
            }
        }
    }
    int16_t dir = personDirection[p];
    // An out-of-range direction is reset to 0 before it indexes the frame info.
    if (dir < 0 || dir >= PERSON_DIRECTIONS) dir = personDirection[p] = 0;
    personFrameInfoRow[p] = personFrameInfo[p][dir];
    personStepX[p] = still ? 0.0f : float(personSpeed[p] * std::cos(a));
    personStepY[p] = still ? 0.0f : float(personSpeed[p] * std::sin(a) * 0.3);
    personPrevDistX[p] = personPrevDistY[p] = 10000;
}

float PersonPerspectiveScale(int16_t p) {
    if (!ValidPerson(p)) return 1.0f;
    // A fixed perspective returns the stored scale, ahead of full scale and the computed one.
    if (personFixedPerspective[p]) return personScale[p];
    if (personFullScale[p]) return 1.0f;
    const float span = float(personRefY[p] - personHorizonY[p]);
    // Linear in depth: horizon 100, reference 400, K 1 and y 250 give 150 / 300 = 0.5; equal
    // reference and horizon give 1.
    float s = span != 0.0f ? (personY[p] - float(personHorizonY[p])) * personPerspectiveK[p] / span : 1.0f;
    // Also catches NaN, which fails every comparison, and makes it 0.01.
    if (!(s >= 0.01f)) s = 0.01f;
    if (s > 1.0f) s = 1.0f;
    return s;
}

// ---------------------------------------------------------------- shadows

namespace {

const ShadowPictureFile& WalkShadow(int16_t facing, int32_t frame) {
    // Out-of-range facings or frames fall back to the first facing's frame 3.
    if (facing < 0 || facing >= SHADOW_WALK_FACINGS || frame < 0 || frame >= SHADOW_WALK_FRAMES)
        return walkShadowFiles[0][3];
    return walkShadowFiles[facing][frame];
}

// SHROT numbers of the rotation animations 13..20, frame by frame.
constexpr int8_t ROTATION_RING[8][4] = {{16, 15, 14, 13}, {12, 11, 10, 9}, {8, 7, 6, 5},     {4, 3, 2, 1},
                                        {2, 3, 4, 5},     {6, 7, 8, 9},    {10, 11, 12, 13}, {14, 15, 16, 17}};

const ShadowPictureFile& RotationShadow(int16_t anim, int16_t frame) {
    // Only animations 13..20 with frames 0..3 index the ring, stored 1-based: animation 14, frame
    // 2 gives 10, file 9; anything else takes the ring's first entry.
    if (anim < 13 || anim > 20 || frame < 0 || frame > 3) return rotationShadowFiles[ROTATION_RING[0][0] - 1];
    return rotationShadowFiles[ROTATION_RING[anim - 13][frame] - 1];
}

}  // namespace

void DrawHeroShadow(int16_t facing, int16_t mirror, int16_t x, int16_t y, uint8_t slot, int16_t shadowFrame,
                    int16_t anim, int16_t animFrame) {
    if (slot >= HERO_SHADOW_SLOTS) return;
    // Facing 16 stands for the plain shadow and is kept as code 16.
    const int16_t code = facing == 16 ? 16 : int16_t(DirectionCode(facing, mirror));
    // The last position is recorded even when nothing is drawn.
    heroShadowLastX[slot] = x;
    heroShadowLastY[slot] = y;
    ShadowFade& fade = heroShadowFade[slot];
    // A slot that is neither shown nor growing draws nothing.
    if (!heroShadowShown[slot] && !fade.growing) return;
    const int16_t depth = ShadowDepthLimit();

    if (heroShadowShown[slot] && !fade.growing) {
        const ShadowPictureFile* file;
        bool plain = false;
        // A rotation animation wins, then the plain code, then the walk frame from heroFacing (not
        // the facing passed in), then a standing pose, else the plain file.
        if (anim != -1) {
            file = &RotationShadow(anim, animFrame);
        } else if (code == 16) {
            file = &plainShadowFile;
            plain = true;
        } else if (shadowFrame == -1) {
            file = &WalkShadow(heroFacing, heroSpriteSet);
        } else if (shadowFromStandingPose && !heroInsertionRunning) {
            file = &WalkShadow(heroFacing, shadowFrame);
        } else {
            file = &plainShadowFile;
            plain = true;
        }
        float s = heroScale * heroShadowFactor;
        // While shrinking the fade factor replaces the 0.7 reduction of the plain shadow outside
        // insertions.
        if (fade.shrinking)
            s *= float(fade.shrinkCount) * fade.shrinkStep;
        else if (plain && !heroInsertionRunning)
            s *= 0.7f;
        s = CapScale(s);
        int16_t off;
        // Walking picks offset index code (0..7), standing 8 + code; the plain picture or a code
        // above 7 picks 16.
        if (shadowFrame == -1)
            off = code > 7 ? PLAIN_SHADOW_OFFSET : code;
        else
            off = (plain || code > 7) ? PLAIN_SHADOW_OFFSET : int16_t(8 + code);
        // Anchored at the feet minus the scaled offset: index 16 at s = 0.5 from (300, 400) places
        // the shadow at (272, 393).
        RenderShadow(UnpackShadow(*file), s, heroShadowLevel, mirror, HeroShadowPicture(slot), HERO_SHADOW_BYTES,
                     heroShadowSprite[slot], TruncToI16(x - shadowOffsetX[off] * s),
                     TruncToI16(y - shadowOffsetY[off] * s), depth, true);
        // The count moves only after the draw, so the last factor drawn is one step.
        if (fade.shrinking) {
            --fade.shrinkCount;
            if (fade.shrinkCount < 1) heroShadowShown[slot] = fade.shrinking = 0;
        }
        return;
    }

    // Growing.
    const ShadowPictureFile* file = code == 16 ? &plainShadowFile
                                    : shadowFrame == -1 ? &WalkShadow(facing, heroSpriteSet)
                                                        : &WalkShadow(facing, shadowFrame);
    // The growing branch takes the walk frame from the facing passed in; the first grow step draws
    // at scale 0.
    const float s = CapScale(heroScale * heroShadowFactor * float(fade.growCount) * fade.growStep);
    // Growing uses the walking offset for codes 0..7 even for a standing frame.
    const int16_t off = code > 7 ? PLAIN_SHADOW_OFFSET : code;
    RenderShadow(UnpackShadow(*file), s, heroShadowLevel, mirror, HeroShadowPicture(slot), HERO_SHADOW_BYTES,
                 heroShadowSprite[slot], TruncToI16(x - shadowOffsetX[off] * s),
                 TruncToI16(y - shadowOffsetY[off] * s), depth, true);
    ++fade.growCount;
    if (fade.growCount >= fade.growTarget) {
        heroShadowShown[slot] = 1;
        fade.growing = 0;
    }
}

void DrawPersonShadow(int16_t p, int16_t x, int16_t y) {
    if (!ValidPerson(p)) return;
    // The last position is kept even while shadows are off.
    personShadowLastX[p] = x;
    personShadowLastY[p] = y;
    if (!heroShadowsOn) return;
    ShadowFade& fade = personShadowFade[p];
    if (!personShadowOn[p] && !fade.growing) return;
    const bool growing = fade.growing != 0;
    // The grow factor takes precedence over the shrink factor.
    float s = personScale[p] * personScaleFactor[p];
    if (growing)
        s *= float(fade.growCount) * fade.growStep;
    else if (fade.shrinking)
        s *= float(fade.shrinkCount) * fade.shrinkStep;
    s = CapScale(s);
    // Person shadows are never mirrored and use the plain shadow's offset.
    RenderShadow(PersonShadowPicture(p), s, personShadowLevel[p], 1, static_cast<Picture*>(personShadowBuffer[p]),
                 personShadowBufferBytes[p], personShadowSprite[p],
                 TruncToI16(x - shadowOffsetX[PLAIN_SHADOW_OFFSET] * s),
                 TruncToI16(y - shadowOffsetY[PLAIN_SHADOW_OFFSET] * s), ShadowDepthLimit(), true);
    if (growing) {
        ++fade.growCount;
        if (fade.growCount >= fade.growTarget) {
            personShadowOn[p] = 1;
            fade.growing = 0;
        }
    } else if (fade.shrinking) {
        --fade.shrinkCount;
        // A shrink that reaches zero turns the shadow off and ends the fade.
        if (fade.shrinkCount < 1) personShadowOn[p] = fade.shrinking = 0;
    }
}

// Draws at the given scale regardless of the person's shadow switch and fade.
void ShowPersonShadow(int16_t p, int16_t x, int16_t y, float scale) {
    if (!ValidPerson(p)) return;
    personShadowLastX[p] = x;
    personShadowLastY[p] = y;
    RenderShadow(PersonShadowPicture(p), scale, personShadowLevel[p], 1,
                 static_cast<Picture*>(personShadowBuffer[p]), personShadowBufferBytes[p], personShadowSprite[p],
                 TruncToI16(x - 60 * scale), TruncToI16(y - 15 * scale), ShadowDepthLimit(), true);
}

void ShowShadowSlot(int16_t slot, int16_t x, int16_t y, float scale) {
    if (slot != 0) return;  // the table has the one slot
    // Makes the free shadow sprite on first use.
    if (freeShadowSprite == NO_SPRITE) AddFreeShadowSprite();
    // Depth limit 0 and no reordering below the element, unlike the actor shadows.
    RenderShadow(UnpackShadow(plainShadowFile), scale, heroShadowLevel, 1,
                 reinterpret_cast<Picture*>(freeShadowStore), FREE_SHADOW_BYTES, freeShadowSprite,
                 TruncToI16(x - 60 * scale), TruncToI16(y - 15 * scale), 0, false);
}

namespace {

// Copies a w x h picture into the scene background at (left, top), clipped,
// and recomposes the place so that the stamp shows at once.
void StampIntoBackground(const Picture* pic, int16_t left, int16_t top) {
    Picture* bg = sceneBackground;
    if (!bg || !pic || pic->width == 0 || pic->height == 0) return;
    // Clipped to the background: a 100-wide picture at left -30 copies its columns 30..99 to
    // background columns 0..69.
    const int x0 = std::max<int>(left, 0), y0 = std::max<int>(top, 0);
    const int x1 = std::min<int>(left + pic->width, bg->width), y1 = std::min<int>(top + pic->height, bg->height);
    if (x0 >= x1 || y0 >= y1) return;
    DisplayLockGuard lock;
    CopyRect(int16_t(x0 - left), int16_t(y0 - top), int16_t(x1 - x0), int16_t(y1 - y0), pic->width, pic->pixels,
             int16_t(x0), int16_t(y0), bg->width, bg->pixels);
    // Recomposes only while screen updates are on; otherwise the background changes unseen.
    if (screenUpdateEnabled.load()) ComposeRect(int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1), 0);
}

}  // namespace

void PutHeroShadow(int16_t x, int16_t y, float s) {
    const int16_t left = TruncToI16(x - 55 * s), top = TruncToI16(y - 14 * s);
    // Slot 0's shadow buffer serves as the work area, so its previous contents are overwritten.
    Picture* buffer = HeroShadowPicture(0);
    // NO_SPRITE keeps RenderShadow from moving any sprite; the result is only stamped.
    RenderShadow(UnpackShadow(plainShadowFile), s, heroShadowLevel, 1, buffer, HERO_SHADOW_BYTES, NO_SPRITE, left,
                 top, 0, false);
    StampIntoBackground(buffer, left, top);
}

namespace {

// A picture that a sprite or an element holds as a 16-bit picture is no
// palette picture: read as one it would be misread past its end.
bool KnownAsPicture(const void* picture) {
    // Any sprite or element holding the pointer with a kind other than the palette kind makes it a
    // 16-bit picture.
    for (int i = 0; i < spriteCount; ++i)
        if (sprites[i].picture == picture && sprites[i].kind != SPRITE_KIND_PBM) return true;
    for (int e = 0; e < elementCount && e < MAX_ELEMENTS; ++e)
        if (elementPictures[e] == picture && elementType[e] != ELEMENT_KIND_PBM) return true;
    return false;
}

}  // namespace

void DrawElementShadow(const void* picture, int16_t x, int16_t y, int16_t level) {
    {
        DisplayLockGuard lock;
        // The lock covers only the scan; the shading below runs without it.
        if (KnownAsPicture(picture)) return;
    }
    const auto* pbm = static_cast<const PbmPicture*>(picture);
    // The composed screen is preferred as backdrop when there is one.
    const Picture* backdrop = screenPicture ? screenPicture : sceneBackground;
    if (!pbm || !backdrop || pbm->width == 0 || pbm->height == 0) return;
    const int x0 = std::max<int>(x, 0), y0 = std::max<int>(y, 0);
    const int x1 = std::min<int>(x + pbm->width, backdrop->width), y1 = std::min<int>(y + pbm->height, backdrop->height);
    if (x0 >= x1 || y0 >= y1) return;
    auto* work = reinterpret_cast<Picture*>(stampStore);
    const int w = x1 - x0, h = y1 - y0;
    // The mask writes as many rows as the picture has.
    if (PictureBytes(uint32_t(w), pbm->height) > sizeof stampStore) return;
    work->width = uint16_t(w);
    work->height = uint16_t(h);
    // The visible part of the backdrop is copied into the work area before shading.
    CopyRect(int16_t(x0), int16_t(y0), int16_t(w), int16_t(h), backdrop->width, backdrop->pixels, 0, 0,
             uint16_t(w), work->pixels);
    const int16_t lv = level < 0 ? 0 : (level >= SHADE_LEVELS ? SHADE_LEVELS - 1 : level);
    // The mask offset is negative when clipped on the left or top, so the mask stays aligned with
    // the backdrop.
    ShadeByPbmMask(pbm, lv, int16_t(x - x0), int16_t(y - y0), uint16_t(w), work->pixels);
    StampIntoBackground(work, int16_t(x0), int16_t(y0));
}

void HideHeroShadow(uint8_t slot) {
    // Hiding is skipped for bad slots, with shadows off, or before the slot has a sprite.
    if (slot < HERO_SHADOW_SLOTS && heroShadowsOn && heroShadowSprite[slot] != NO_SPRITE)
        HideSprite(heroShadowSprite[slot]);
}

void HidePersonShadow(int16_t p) {
    if (ValidPerson(p) && heroShadowsOn && personShadowSprite[p] != NO_SPRITE) HideSprite(personShadowSprite[p]);
}

// ---------------------------------------------------------------- scene entry

void ResetActorsForScene() {
    for (int p = 0; p < MAX_PERSONS; ++p) {
        // Every array entry is reset, not only those below personCount.
        personX[p] = personY[p] = 0;
        personScale[p] = 1.0f;
        personTargetX[p] = personTargetY[p] = 0;
        personWalking[p] = 0;
        personMirror[p] = personPrevMirror[p] = 1;
        personDirection[p] = 0;
        personFrameInfoRow[p] = personFrameInfo[p][0];
        personSpeed[p] = 12;
        personStepX[p] = personStepY[p] = 0;
        personPrevDistX[p] = personPrevDistY[p] = 10000;
        personKeepsDistance[p] = 0;
        personFeetOffsetX[p] = personFeetOffsetY[p] = 0;
        // Perspective defaults come from the scene's globals.
        personPerspectiveK[p] = perspectiveK;
        personRefY[p] = perspectiveRefY;
        personFixedPerspective[p] = personFullScale[p] = 0;
        personStepDelay[p] = 4;
        personFixedFrame[p] = 0;
        personShowsFixedFrame[p] = 0;
        personCheckPriority[p] = 1;
        personWalkDirection[p] = 0;
        personWalkOwner[p] = -1;
        for (auto& c : personFrameCues[p]) c = PersonFrameCue{-1, 0, 0};
        personInsertionRunning[p] = 0;
        personInsertionMirror[p] = 1;
        personInsertionOwner[p] = -1;
        personInsertionFirstOnly[p] = personInsertionStop[p] = 0;
        personFrameIndex[p] = 0;
        personPlaysBackward[p] = personForcedRedraw[p] = 0;
        personLightFactor[p] = 1.0f;
        personShadowFade[p] = ShadowFade{};
        // Person shadows start at the hero's shadow level.
        personShadowLevel[p] = heroShadowLevel;
        personShadowLastX[p] = 0;
        personShadowLastY[p] = 500;
        personSpecialShadow[p] = 0;
        personOwnShadow[p] = nullptr;
    }
    for (int s = 0; s < HERO_SHADOW_SLOTS; ++s) {
        heroShadowShown[s] = 0;
        heroShadowFade[s] = ShadowFade{};
    }
    heroSpecialShadow = 0;
    shadowBehindElement = 0;
    shadowElement = -1;
    for (int a = 0; a < MAX_ANIMAS; ++a) {
        animaShadowPerson[a] = -1;
        animaShadowSet[a] = -1;
        animaShadowValue[a] = animaShadowCounter[a] = 0;
    }
    shadowFromStandingPose = 0;
}

void AddActorSprites() {
    DisplayLockGuard lock;
    // personCount is clamped into 0..MAX_PERSONS.
    const int n = personCount < 0 ? 0 : (personCount > MAX_PERSONS ? MAX_PERSONS : personCount);
    if (heroShadowsOn) {
        for (int s = 0; s < HERO_SHADOW_SLOTS; ++s) {
            // An empty picture, so a new shadow sprite shows nothing until the first draw.
            HeroShadowPicture(s)->width = HeroShadowPicture(s)->height = 0;
            heroShadowSprite[s] = AddSprite(HeroShadowPicture(s), 0, 16.0f, sceneViewLeft, sceneViewTop,
                                            sceneViewRight, sceneViewBottom, 1);
        }
        for (int p = 0; p < n; ++p) {
            auto* buffer = static_cast<Picture*>(personShadowBuffer[p]);
            // The header is cleared only when the buffer has room for it.
            if (buffer && personShadowBufferBytes[p] >= 4) buffer->width = buffer->height = 0;
            // A person without a shadow buffer gets NO_SPRITE.
            personShadowSprite[p] = buffer ? AddSprite(buffer, 0, 16.0f, sceneViewLeft, sceneViewTop, sceneViewRight,
                                                       sceneViewBottom, 1)
                                           : NO_SPRITE;
        }
    }
    for (int p = 0; p < n; ++p) {
        // Persons drawn scaled get a sprite scale of 16, others 1.
        const float scale = personScaledDraw[p] ? 16.0f : 1.0f;
        personSprite[p] = AddSprite(personScaledBuffer[p], 2, scale, sceneViewLeft, sceneViewTop, sceneViewRight,
                                    sceneViewBottom, 0);
    }
}

void DropActorSprites() {
    DisplayLockGuard lock;
    // Each id is set to NO_SPRITE, so a second call drops nothing; the free shadow sprite is left
    // for RemoveFreeShadowSprite.
    for (uint16_t& id : personSprite) {
        if (id != NO_SPRITE) DropSprite(id);
        id = NO_SPRITE;
    }
    for (uint16_t& id : personShadowSprite) {
        if (id != NO_SPRITE) DropSprite(id);
        id = NO_SPRITE;
    }
    for (uint16_t& id : heroShadowSprite) {
        if (id != NO_SPRITE) DropSprite(id);
        id = NO_SPRITE;
    }
}

void AddFreeShadowSprite() {
    // Only one free shadow sprite exists at a time.
    if (freeShadowSprite != NO_SPRITE) return;
    auto* pic = reinterpret_cast<Picture*>(freeShadowStore);
    pic->width = pic->height = 0;
    freeShadowSprite = AddSprite(pic, 0, 16.0f, sceneViewLeft, sceneViewTop, sceneViewRight, sceneViewBottom, 1);
}

void RemoveFreeShadowSprite() {
    if (freeShadowSprite != NO_SPRITE) RemoveSprite(freeShadowSprite);
    freeShadowSprite = NO_SPRITE;
}

void ResetActors() {
    ResetActorsForScene();
    // Ids are only forgotten here; no sprite is dropped or removed.
    for (uint16_t& id : personSprite) id = NO_SPRITE;
    for (uint16_t& id : personShadowSprite) id = NO_SPRITE;
    for (uint16_t& id : heroShadowSprite) id = NO_SPRITE;
    freeShadowSprite = NO_SPRITE;
    heroShadowsOn = 1;
    heroShadowLevel = DEFAULT_SHADOW_LEVEL;
    heroShadowFactor = 1.0f;
    // Clearing the shadow files makes every unpack return null until they are set again.
    plainShadowFile = ShadowPictureFile{};
    for (auto& row : walkShadowFiles)
        for (auto& f : row) f = ShadowPictureFile{};
    for (auto& f : rotationShadowFiles) f = ShadowPictureFile{};
}
