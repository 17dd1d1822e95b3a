// The hero's state, facing, turning and movement orders. The orders only set
// up state: the frame loop's hero pass (game/HeroPass) plays the turn
// animations queued here and steps the hero along the legs of a walk, and
// calls WalkHeroTo again at each leg start. Main thread only.
#pragma once
#include <cstdint>

// ---- The eight directions ----
// Index order of the direction tables: toward the viewer, then round by the left.
enum HeroDirection : int16_t {
    DIR_D = 0,   // toward the viewer
    DIR_LD = 1,
    DIR_L = 2,
    DIR_LU = 3,
    DIR_U = 4,  // away from the viewer
    DIR_RU = 5,
    DIR_R = 6,
    DIR_RD = 7,
};
constexpr int HERO_DIRECTIONS = 8;

// Facings: 0 front, 1 profile, 2 back, 3 diagonal front, 4 diagonal back.
constexpr int16_t FACING_FRONT = 0;
constexpr int16_t FACING_PROFILE = 1;
constexpr int16_t FACING_BACK = 2;
constexpr int16_t FACING_DIAG_FRONT = 3;
constexpr int16_t FACING_DIAG_BACK = 4;

struct HeroPose {
    int16_t facing;
    int16_t mirror;  // +1 or -1
};
// Facing and mirror of each direction, and its letter name ("D", "LD" ...).
extern const HeroPose heroDirectionPoses[HERO_DIRECTIONS];
extern const char* const heroDirectionNames[HERO_DIRECTIONS];

// ---- Turn animations ----
constexpr int TURN_QUEUE_SIZE = 4;
struct TurnEntry {
    int16_t animation;
    int16_t startFrame;
    int16_t mirror;
};

struct ScrollWalkPoint {
    int16_t x;
    int16_t y;
};

struct EscapeCandidate {
    int16_t x;
    int16_t y;
    int16_t dist;
};

// ---- Hero state ----
extern float heroX;  // feet point in scene coordinates
extern float heroY;
extern int16_t heroFacing;
extern int16_t heroMirror;
extern float heroScale;  // perspective scale, HERO_MIN_SCALE to HERO_MAX_SCALE
constexpr float HERO_MIN_SCALE = 0.1f;
constexpr float HERO_MAX_SCALE = 1.0f;
// The walk hot-spot table of the current facing (the hero sprites'
// heroWalkHotSpots row); follows every facing change.
struct HeroHotSpot;
extern const HeroHotSpot* heroHotSpots;
extern int16_t heroPrevMirror;  // heroMirror before the last WalkHeroTo
extern int16_t heroTargetX;     // target of the current walk leg
extern int16_t heroTargetY;
extern float heroStepX;  // unscaled step per frame of the current leg
extern float heroStepY;
constexpr uint16_t DEFAULT_WALK_SPEED = 12;
extern uint16_t walkSpeed;
extern int16_t facingAngleLimits[HERO_DIRECTIONS];  // degrees
extern TurnEntry turnQueue[TURN_QUEUE_SIZE];
extern uint8_t turnQueueCount;
extern int16_t turnQueueIndex;
extern int16_t heroAnim;  // animation, frame and mirror being played
extern int16_t heroAnimFrame;
extern int16_t heroAnimMirror;
extern uint8_t heroTurning;      // a turn animation from turnQueue plays
extern uint8_t turnFootstepDue;  // one footstep still due in this turn
extern uint8_t heroWalking;      // a walk order is in progress
extern uint8_t heroInWalkPose;   // the sprite shows a walk or turn frame
extern uint8_t walkLegActive;    // the last WalkHeroTo started a real leg
constexpr int16_t NO_PREV_DISTANCE = 10000;
extern int16_t walkPrevDistX;  // distances to the leg target at the last step
extern int16_t walkPrevDistY;
extern int16_t pathLegIndex;    // index in pathPoints of the current leg's target
extern uint8_t nextLegPending;  // the leg target was already reached, more points follow
// Turns at walk starts always use the standing rotations (POINTROTATE), and
// the value to restore after a multi-leg walk or an interruption.
extern uint8_t rotateAtPathPoints;
extern uint8_t savedRotateAtPathPoints;
extern uint8_t pathFromNearestPoint;  // the last search started from the nearest walkable point
extern uint8_t forcedWalkDirection;   // WALKTODIR around its WalkHeroTo
extern int16_t forcedWalkDirectionCode;
extern int16_t heroPlaced;  // the hero has a pose in this scene
extern int16_t turnOwnerMacro;
extern uint8_t turnOwnedByMacro;
extern int16_t walkOwnerMacro;
extern uint8_t walkOwnedByMacro;
extern uint8_t steppingAside;  // walking out of a person's way
// Clicks make the hero walk (LOCKWALK / UNLOCKWALK).
extern uint8_t walkAllowed;
// SETPOSSCROLL points: 0 for scrolling left, 1 for scrolling right; x of
// UNSET_SCROLL_POINT means unset.
constexpr int16_t UNSET_SCROLL_POINT = -1000;
extern ScrollWalkPoint scrollWalkPoints[2];
extern EscapeCandidate escapeCandidates[4];
// Base delay of the hero's animation frames in game-clock passes: 4 at the
// start, 5 after an interruption by a click.
extern int32_t heroStepDelay;
constexpr int32_t INITIAL_HERO_STEP_DELAY = 4;
// The hero's depth re-sort against the sprites it overlaps (SETCHKPRIOR NOLT);
// on at every scene entry.
extern uint8_t heroCheckPriority;

// ---- Services of the game layer (bound by the game; null does nothing) ----
struct HeroFlowHooks {
    // Closes the action panel (the scroll cursors' walks close it first).
    void (*hideInterfaceSprites)();
};
extern HeroFlowHooks heroFlowHooks;

// ---- Tables ----
// Direction of an angle in whole degrees by facingAngleLimits (tests in the
// order RD, D, LD, L, LU, U, RU; anything else is R).
int16_t DirectionFromAngle(int32_t degrees);
// Angle toward (x, y) from the hero with the reference height refY: whole
// degrees 0..360; radians gets the unwrapped angle when not null. A point on
// the reference point gives 0 degrees.
int32_t HeroAngleToPoint(float x, float y, float refY, float* radians);
// Direction of a facing and mirror; -1 for none.
int16_t DirectionOfPose(int16_t facing, int16_t mirror);
// Direction of a WALKTODIR code: -3 RD, 0 D, 3 LD, 1 L, -4 LU, 2 U, 4 RU, else R.
int16_t DirectionFromWalkCode(int16_t code);
// The entries of the standing (walking false) or walking turn table from one
// direction to another; returns their count (0 for none).
int TurnSequenceFor(int16_t from, int16_t to, bool walking, TurnEntry out[TURN_QUEUE_SIZE]);

// ---- Orders ----
void FaceHeroToPoint(int16_t x, int16_t y, uint8_t atFeet);
// count entries (count above 200 stands for count - 200), at most 4 are kept.
void SetTurnSequence(int count, const TurnEntry* entries);
void TurnHero(int16_t toFacing, int16_t toMirror, int16_t fromFacing, int16_t fromMirror, uint8_t walkingTurn);
void WalkHeroTo(int16_t x, int16_t y);
void SetHeroFacingByName(const char* name, uint8_t draw);
// STAY; macro 9999 (NO_OWNER_MACRO) for none.
void TurnHeroByName(const char* name, int16_t macro);
// The player's walk: clickArmed := 0, interrupt macros, then StartPathWalk
// with the click's planning (mode 1).
void WalkHeroWithPath(int16_t x, int16_t y);
// The walk over the walk areas without the interruption: path search from
// the hero (retried from the nearest walkable point), PlanPath(planMode),
// the first leg; a failed search walks straight. walkOwnedByMacro := 0.
void StartPathWalk(int16_t x, int16_t y, int32_t planMode = 1);
void StepAsideFromPerson(int16_t personX, int16_t personY, int16_t person);
// The four escape candidates by dist, largest first, equal ones kept in order.
void SortEscapePoints();
bool IsPersonNearHero();
void WalkToLeftExit();
void WalkToRightExit();
// The end of an action a macro waits for: while the macro is active its
// pending count goes down, and at 0 it runs again.
void ReleaseWaitingMacro(int16_t macro);

// The per-scene values of the walk and turn state (scene entry).
void ResetHeroForScene();
// Everything to its start value (tests).
void ResetHero();
