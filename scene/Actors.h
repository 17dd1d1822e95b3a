// The scene's persons as they walk and are drawn, the lookups of named
// objects that the scripts need beyond the loaders' own, and every shadow:
// the hero's two shadow slots, the persons' shadows, the free slot and the
// shadows stamped into the scene background. A shadow is drawn by rendering
// the scene behind its rectangle into the owner's own 16-bit picture,
// darkening that picture under the scaled shadow picture and moving the
// owner's shadow sprite there.
#pragma once
#include <cstdint>

#include "engine/Pixels.h"
#include "scene/Animas.h"
#include "scene/Persons.h"

// ---- Person state (one entry per person of the .PCS file) ----
extern float personScale[MAX_PERSONS];
extern int16_t personTargetX[MAX_PERSONS];
extern int16_t personTargetY[MAX_PERSONS];
extern uint8_t personWalking[MAX_PERSONS];  // the person pass clears it on arrival
extern int16_t personMirror[MAX_PERSONS];      // +1 or -1
extern int16_t personPrevMirror[MAX_PERSONS];  // the mirror before the last walk order
extern int16_t personDirection[MAX_PERSONS];   // 0 D, 1 LD, 2 L, 3 LU, 4 U, 5 RU, 6 R, 7 RD
// The personFrameInfo row of the current direction.
extern const int16_t (*personFrameInfoRow[MAX_PERSONS])[3];
extern uint16_t personSpeed[MAX_PERSONS];  // walking speed (SETPERSONDATA)
extern float personStepX[MAX_PERSONS];     // unscaled step per frame
extern float personStepY[MAX_PERSONS];
extern int16_t personPrevDistX[MAX_PERSONS];  // 10000 at a walk start
extern int16_t personPrevDistY[MAX_PERSONS];
extern uint8_t personKeepsDistance[MAX_PERSONS];  // CHKDISTANCE
extern int16_t personFeetOffsetX[MAX_PERSONS];    // SHIFTSHADOWP, times personScale
extern int16_t personFeetOffsetY[MAX_PERSONS];

// Perspective of each person (SETPERSONDATA, SETPERSPY): scale :=
// (y - personHorizonY) x personPerspectiveK / (personRefY - personHorizonY).
extern float personPerspectiveK[MAX_PERSONS];
extern int16_t personRefY[MAX_PERSONS];
extern uint8_t personFixedPerspective[MAX_PERSONS];  // the scale is not recomputed
extern uint8_t personFullScale[MAX_PERSONS];         // drawn at scale 1.0
extern int32_t personStepDelay[MAX_PERSONS];         // clock passes per frame
extern int16_t personFixedFrame[MAX_PERSONS];        // SETFRAME, SHOWFRAME
extern uint8_t personShowsFixedFrame[MAX_PERSONS];
extern uint8_t personCheckPriority[MAX_PERSONS];  // depth re-sort against other sprites (1 at scene entry)
extern int16_t personWalkDirection[MAX_PERSONS];  // SETDIRWALK
extern int16_t personWalkOwner[MAX_PERSONS];      // the macro waiting for the walk, -1 none
// The sound a frame of the walk cycle plays (WALKEFFECT); sound -1: none.
struct PersonFrameCue {
    int16_t sound;
    int16_t volume;
    int16_t value;
};
extern PersonFrameCue personFrameCues[MAX_PERSONS][MAX_PERSON_FRAMES];

// Person insertions (the range is personInsertionLine/End of Insertions.h;
// the countdown is personInsertionCountdown of GameClock.h).
extern uint8_t personInsertionRunning[MAX_PERSONS];
extern int16_t personInsertionMirror[MAX_PERSONS];
extern int16_t personInsertionOwner[MAX_PERSONS];
extern uint8_t personInsertionFirstOnly[MAX_PERSONS];  // INITFIRST: show the first frame, then stop
extern uint8_t personInsertionStop[MAX_PERSONS];       // a macro asked the insertion to end

// Walk-cycle playing.
extern int16_t personFrameIndex[MAX_PERSONS];
extern uint8_t personPlaysBackward[MAX_PERSONS];
extern uint8_t personForcedRedraw[MAX_PERSONS];  // drawn once more without a step
extern float personLightFactor[MAX_PERSONS];

// Sprites of the scene's persons and of their shadows (NO_SPRITE when none).
extern uint16_t personSprite[MAX_PERSONS];
extern uint16_t personShadowSprite[MAX_PERSONS];

// ---- Shadows ----
// Shadows are drawn at all (the scene entry sets up their sprites then).
extern uint8_t heroShadowsOn;

// MINSHADOW n fades a shadow out over its next draws, MAXSHADOW n in.
struct ShadowFade {
    uint8_t shrinking;
    int16_t shrinkCount;
    float shrinkStep;
    uint8_t growing;
    int16_t growCount;
    int16_t growTarget;
    float growStep;
};
// MINSHADOW / MAXSHADOW of n steps (n below 1 counts as 1).
void StartShadowShrink(ShadowFade& fade, int16_t steps);
void StartShadowGrow(ShadowFade& fade, int16_t steps);

// Level of a shadow no script has set: dark enough to be seen.
constexpr int8_t DEFAULT_SHADOW_LEVEL = 12;

constexpr int HERO_SHADOW_SLOTS = 2;
extern uint8_t heroShadowShown[HERO_SHADOW_SLOTS];
extern ShadowFade heroShadowFade[HERO_SHADOW_SLOTS];
extern int16_t heroShadowLastX[HERO_SHADOW_SLOTS];
extern int16_t heroShadowLastY[HERO_SHADOW_SLOTS];
extern uint16_t heroShadowSprite[HERO_SHADOW_SLOTS];
extern int8_t heroShadowLevel;  // SETSHADOW of the hero: the darkening level (0 none .. 32 black)
extern float heroShadowFactor;   // RELATIVEMULP of the hero
extern uint8_t heroSpecialShadow;  // the hero's shadow is placed by a script or an animation

// Persons: personShadowOn (Persons.h) is the shown flag.
extern ShadowFade personShadowFade[MAX_PERSONS];
extern int8_t personShadowLevel[MAX_PERSONS];  // SETSHADOW of the person
extern int16_t personShadowLastX[MAX_PERSONS];
extern int16_t personShadowLastY[MAX_PERSONS];
// SHOWSHADOW: the shadow is placed by the script, not by the person pass.
extern uint8_t personSpecialShadow[MAX_PERSONS];
// SETSPECSHADOW: the person's own shadow picture (an element's palette
// picture, valid for the scene), null for the plain shadow.
extern const PbmPicture* personOwnShadow[MAX_PERSONS];

// The free shadow slot: sprite and buffer of 14000 bytes.
constexpr uint32_t FREE_SHADOW_BYTES = 14000;
extern uint16_t freeShadowSprite;

// SHADOWONE: hero and person shadows take the scene behind them up to this
// element's depth and stand just below its sprite.
extern uint8_t shadowBehindElement;
extern int16_t shadowElement;

// ANIMASHADOW: the person (or 102) whose shadow an animation drives, with its
// shadow set, value and counter.
extern int16_t animaShadowPerson[MAX_ANIMAS];
extern int16_t animaShadowSet[MAX_ANIMAS];
extern int16_t animaShadowValue[MAX_ANIMAS];
extern int16_t animaShadowCounter[MAX_ANIMAS];

// Shadow pictures, as stored (run-length packed palette pictures), bound by
// the game start: the plain shadow, the hero's walk shadows by facing and
// walk frame, and the rotation shadows SHROT01..SHROT17 (index 0 = SHROT01).
constexpr int SHADOW_WALK_FACINGS = 5;
constexpr int SHADOW_WALK_FRAMES = 12;
constexpr int ROTATION_SHADOWS = 17;
struct ShadowPictureFile {
    const void* data;
    uint32_t bytes;
};
extern ShadowPictureFile plainShadowFile;
extern ShadowPictureFile walkShadowFiles[SHADOW_WALK_FACINGS][SHADOW_WALK_FRAMES];
extern ShadowPictureFile rotationShadowFiles[ROTATION_SHADOWS];

// Shadow offsets from the feet point (times the shadow scale): 0..7 walking,
// 8..15 standing by direction, 16 the plain shadow.
extern const int16_t shadowOffsetX[17];
extern const int16_t shadowOffsetY[17];

// Set by the hero's standing-pose drawing while it draws the standing shadow
// (its shadowFrame then picks a walk shadow unless an insertion runs).
extern uint8_t shadowFromStandingPose;

// ---- Lookups (FindPersonByName, FindAnimaByName, FindShadowSetByName,
// FindElementByName and FindElementById are with their tables) ----
// The picture of the named element's sprite and the element's position;
// nothing is written when there is no such element.
void GetElementPicture(const char* name, const void*& picture, int16_t& x, int16_t& y);
// CHWINDOW: the clip window of "NOLT" (hero sprite and, with shadows on,
// both hero shadow sprites), else of the first element of that name, else of
// the first person of that name (and its shadow sprite with shadows on).
void SetSpriteWindowByName(const char* name, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// ---- Person walking ----
// Starts a walk of person p to (x, y): direction, mirror and step vector.
// The hero's forced walk direction (0..7) is taken when it is set.
void WalkPersonTo(int16_t person, int16_t x, int16_t y);
// The direction of an angle in degrees (0..359).
int16_t PersonDirectionForAngle(int32_t degrees);
// The person's perspective scale of its y (clamped to 0.01 .. 1.0; 1.0 when
// full scale; unchanged when fixed).
float PersonPerspectiveScale(int16_t person);

// ---- Shadows ----
// facing 16: the plain shadow; shadowFrame -1: the walk frame shown; anim -1:
// no rotation animation.
void DrawHeroShadow(int16_t facing, int16_t mirror, int16_t x, int16_t y, uint8_t slot, int16_t shadowFrame,
                    int16_t anim, int16_t animFrame);
void DrawPersonShadow(int16_t person, int16_t x, int16_t y);
// SHOWSHADOW; HIDESHADOW draws at (0, 500) with scale 1.0.
void ShowPersonShadow(int16_t person, int16_t x, int16_t y, float scale);
void ShowShadowSlot(int16_t slot, int16_t x, int16_t y, float scale);
// PUTSHADOW: the plain shadow stamped into the scene background.
void PutHeroShadow(int16_t x, int16_t y, float scale);
// SHADOWBY: a palette picture (as stored, or unpacked) darkens the
// background at (x, y) with the level.
void DrawElementShadow(const void* picture, int16_t x, int16_t y, int16_t level);
// Hides the shadow sprite of a hero slot or of a person (with shadows on).
void HideHeroShadow(uint8_t slot);
void HidePersonShadow(int16_t person);

// ---- Scene entry and exit ----
// Per-scene person and shadow values (the scene entry, before the sprites).
void ResetActorsForScene();
// The person sprites (depth 2), and with shadows on the two hero shadow
// sprites and one shadow sprite per person (depth 0). The hero's own sprite
// is the hero module's.
void AddActorSprites();
// The same sprites dropped without a redraw.
void DropActorSprites();
// The free shadow slot's sprite (once per game; depth 0, shadow flag).
void AddFreeShadowSprite();
void RemoveFreeShadowSprite();

// Everything above to its start value (tests).
void ResetActors();
