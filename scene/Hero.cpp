/*
 * Keeps the hero's position, pose, turn queue and walk state as globals and turns movement orders
 * into that state. Directions are indices 0..7, each mapped to a facing and mirror. The angle
 * toward a target picks the direction, and the turn tables give up to four animation entries
 * between two directions, which SetTurnSequence loads into turnQueue. WalkHeroTo starts one
 * straight leg, while StartPathWalk searches a path over the walk areas and starts its first leg.
 * A macro waiting for a turn is recorded as its owner and released through ReleaseWaitingMacro
 * when a new turn or walk replaces that turn.
 */
#include "scene/Hero.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/Geometry.h"
#include "scene/Actors.h"
#include "scene/GameClock.h"
#include "scene/HeroSprites.h"
#include "scene/HotSpots.h"
#include "scene/Path.h"
#include "scene/Persons.h"
#include "scene/Scene.h"
#include "script/Compiler.h"
#include "script/Runtime.h"

float heroX = 320.0f;
float heroY = 240.0f;
int16_t heroFacing = 0;
int16_t heroMirror = 1;
float heroScale = 1.0f;
const HeroHotSpot* heroHotSpots = nullptr;
int16_t heroPrevMirror = 1;
int16_t heroTargetX = 0;
int16_t heroTargetY = 0;
float heroStepX = 0;
float heroStepY = 0;
uint16_t walkSpeed = DEFAULT_WALK_SPEED;
// Upper bounds in degrees of the direction sectors that DirectionFromAngle tests;
// ResetHeroForScene restores these same values at each scene entry.
int16_t facingAngleLimits[HERO_DIRECTIONS] = {22, 67, 112, 157, 202, 248, 292, 338};
TurnEntry turnQueue[TURN_QUEUE_SIZE] = {};
uint8_t turnQueueCount = 0;
int16_t turnQueueIndex = 0;
int16_t heroAnim = 0;
int16_t heroAnimFrame = 0;
int16_t heroAnimMirror = 1;
uint8_t heroTurning = 0;
uint8_t turnFootstepDue = 0;
uint8_t heroWalking = 0;
uint8_t heroInWalkPose = 0;
uint8_t walkLegActive = 0;
int16_t walkPrevDistX = NO_PREV_DISTANCE;
int16_t walkPrevDistY = NO_PREV_DISTANCE;
int16_t pathLegIndex = 0;
uint8_t nextLegPending = 0;
uint8_t rotateAtPathPoints = 0;
uint8_t savedRotateAtPathPoints = 0;
uint8_t pathFromNearestPoint = 0;
uint8_t forcedWalkDirection = 0;
int16_t forcedWalkDirectionCode = 0;
int16_t heroPlaced = 0;
int16_t turnOwnerMacro = -1;
uint8_t turnOwnedByMacro = 0;
int16_t walkOwnerMacro = -1;
uint8_t walkOwnedByMacro = 0;
uint8_t steppingAside = 0;
uint8_t walkAllowed = 1;
ScrollWalkPoint scrollWalkPoints[2] = {{UNSET_SCROLL_POINT, UNSET_SCROLL_POINT}, {UNSET_SCROLL_POINT, UNSET_SCROLL_POINT}};
EscapeCandidate escapeCandidates[4] = {};
int32_t heroStepDelay = INITIAL_HERO_STEP_DELAY;
uint8_t heroCheckPriority = 1;
HeroFlowHooks heroFlowHooks{};

// Indexed by HeroDirection; DirectionOfPose is its inverse, e.g. DIR_LU is facing 4 with mirror
// -1, and DirectionOfPose(4, -1) gives DIR_LU back.
const HeroPose heroDirectionPoses[HERO_DIRECTIONS] = {{0, 1}, {3, 1}, {1, 1}, {4, -1}, {2, 1}, {4, 1}, {1, -1}, {3, -1}};
const char* const heroDirectionNames[HERO_DIRECTIONS] = {"D", "LD", "L", "LU", "U", "RU", "R", "RD"};

namespace {

constexpr double PI = 3.141592;
// Vertical steps are flattened to 0.3 of the horizontal; HeroAngleToPoint divides dy by 0.3 first,
// so angles are measured on the unflattened floor and the step is flattened again.
constexpr float STEP_Y_FACTOR = 0.3f;

// Turn tables: row the direction turned from, column the one turned to, in
// the order D, LD, L, LU, U, RU, R, RD; "17+" is animation 17 with mirror +1.
const char* const standingTurns[HERO_DIRECTIONS][HERO_DIRECTIONS] = {
    {"", "17+", "17+ 18+", "17+ 18+ 19+", "17+ 18+ 19+ 20+", "17- 18- 19-", "17- 18-", "17-"},
    {"16+", "", "18+", "18+ 19+", "18+ 19+ 20+", "16+ 17- 18- 19-", "16+ 17- 18-", "16+ 17-"},
    {"15+ 16+", "15+", "", "19+", "19+ 20+", "19+ 20+ 13-", "15+ 16+ 17- 18-", "15+ 16+ 17-"},
    {"14+ 15+ 16+", "14+ 15+", "14+", "", "20+", "20+ 13-", "20+ 13- 14-", "20+ 13- 14- 15-"},
    {"13+ 14+ 15+ 16+", "13+ 14+ 15+", "13+ 14+", "13+", "", "13-", "13- 14-", "13- 14- 15-"},
    {"14- 15- 16-", "20- 13+ 14+ 15+", "20- 13+ 14+", "20- 13+", "20-", "", "14-", "14- 15-"},
    {"15- 16-", "15- 16- 17+", "19- 20- 13+ 14+", "19- 20- 13+", "19- 20-", "19-", "", "15-"},
    {"16-", "16- 17+", "16- 17+ 18+", "16- 17+ 18+ 19+", "18- 19- 20-", "18- 19-", "18-", ""},
};
// Used while the hero already walks: several entries name lower animation numbers (D to U is the
// single entry 10+), while other pairs repeat the standing table's rotations.
const char* const walkingTurns[HERO_DIRECTIONS][HERO_DIRECTIONS] = {
    {"", "2-", "2- 3-", "17+ 18+ 19+", "10+", "17- 18- 19-", "2+ 3+", "2+"},
    {"1+", "", "3-", "3- 4-", "18+ 19+ 20+", "16+ 17- 18- 19-", "16+ 17- 18-", "1+ 2+"},
    {"0+ 1+", "0+", "", "4-", "4- 5-", "19+ 20+ 13-", "8-", "15+ 16+ 17-"},
    {"14+ 15+ 16+", "7+ 0+", "7+", "", "5-", "5- 6-", "20+ 13- 14-", "20+ 13- 14- 15-"},
    {"9+", "13+ 14+ 15+", "6+ 7+", "6+", "", "6-", "6- 7-", "13- 14- 15-"},
    {"14- 15- 16-", "20- 13+ 14+ 15+", "20- 13+ 14+", "5+ 6+", "5+", "", "7-", "7- 0-"},
    {"0- 1-", "15- 16- 17+", "8+", "19- 20- 13+", "4+ 5+", "4+", "", "0-"},
    {"1-", "1- 2-", "16- 17+ 18+", "16- 17+ 18+ 19+", "18- 19- 20-", "3+ 4+", "3+", ""},
};

// A facing outside 0..HERO_FACINGS-1 leaves no hot-spot table (null).
void SetHotSpotsForFacing() {
    heroHotSpots = heroFacing >= 0 && heroFacing < HERO_FACINGS ? heroWalkHotSpots[heroFacing] : nullptr;
}

// No range check here: every caller passes a direction from DirectionFromAngle,
// DirectionFromWalkCode, a loop over 0..7 or DIR_D.
void SetDirection(int16_t direction) {
    heroFacing = heroDirectionPoses[direction].facing;
    heroMirror = heroDirectionPoses[direction].mirror;
    SetHotSpotsForFacing();
}

bool IsActiveMacro(int16_t macro) { return macro >= 0 && macro < MAX_MACROS && macros[macro].active; }

// Queues the table's entries from one direction to another; false when the
// pair has none.
bool QueueTurn(int16_t from, int16_t to, bool walking) {
    TurnEntry entries[TURN_QUEUE_SIZE];
    const int n = TurnSequenceFor(from, to, walking, entries);
    // Zero entries means the two directions are the same or one of them is -1 from
    // DirectionOfPose; the queue and heroTurning are then left as they were.
    if (n == 0) return false;
    SetTurnSequence(n, entries);
    return true;
}

// A new turn or walk replaces the turn a macro may wait for: that macro is
// released rather than left waiting for an end that never comes.
void DropTurnOwner() {
    if (turnOwnedByMacro) ReleaseWaitingMacro(turnOwnerMacro);
    turnOwnedByMacro = 0;
}

// A search that reports success but leaves no points counts as a failure.
bool PathSearchSucceeded(PathPoint from, PathPoint to) { return FindPath(from, to) && pathPointCount > 0; }

void SetClickArmed(uint8_t v) {
    if (interfaceFlags.clickArmed) *interfaceFlags.clickArmed = v;
}
bool FlagSet(const uint8_t* f) { return f && *f; }

}  // namespace

// Sectors are tested in order, each with its own inclusive ends, so 67 is RD and 112 is LD.
// Example: 90 degrees is above 67 and below 112, giving D; 0 and 350 fall through to R.
int16_t DirectionFromAngle(int32_t d) {
    const int16_t* l = facingAngleLimits;
    if (d >= l[0] && d <= l[1]) return DIR_RD;
    if (d > l[1] && d < l[2]) return DIR_D;
    if (d >= l[2] && d <= l[3]) return DIR_LD;
    if (d > l[3] && d <= l[4]) return DIR_L;
    if (d > l[4] && d <= l[5]) return DIR_LU;
    if (d > l[5] && d <= l[6]) return DIR_U;
    if (d > l[6] && d <= l[7]) return DIR_RU;
    return DIR_R;
}

int32_t HeroAngleToPoint(float x, float y, float refY, float* radians) {
    const double dx = double(x) - double(heroX);
    // Example: a target 100 to the right of and 30 below the reference gives dy = 100, atan(1) =
    // pi/4 and 45 degrees, which is RD.
    const double dy = (double(y) - double(refY)) / 0.3;
    double a = 0.0;
    // Both differences zero have no direction: angle 0 rather than 0 / 0.
    if (dx != 0.0 || dy != 0.0) a = std::atan(dy / dx);
    // atan covers only -90..90 degrees, so targets to the left get pi added; the unwrapped radians
    // range from -pi/2 to 3pi/2, and dx = 0 gives +-pi/2 from the infinite ratio.
    if (x < heroX) a += PI;
    if (radians) *radians = float(a);
    int32_t d = int32_t(a * 180.0 / PI);
    if (d > 360) d -= 360;
    // A point straight above gives -90; adding 360 makes it 270, which is U.
    if (d < 0) d += 360;
    return d;
}

int16_t DirectionOfPose(int16_t facing, int16_t mirror) {
    switch (facing) {
    case FACING_FRONT: return DIR_D;
    case FACING_BACK: return DIR_U;
    case FACING_PROFILE: return mirror < 0 ? DIR_R : DIR_L;
    case FACING_DIAG_FRONT: return mirror < 0 ? DIR_RD : DIR_LD;
    case FACING_DIAG_BACK: return mirror < 0 ? DIR_LU : DIR_RU;
    // TurnSequenceFor rejects -1, so an unknown facing queues no turn.
    default: return -1;
    }
}

int16_t DirectionFromWalkCode(int16_t code) {
    switch (code) {
    case -3: return DIR_RD;
    case 0: return DIR_D;
    case 3: return DIR_LD;
    case 1: return DIR_L;
    case -4: return DIR_LU;
    case 2: return DIR_U;
    case 4: return DIR_RU;
    default: return DIR_R;
    }
}

// Parses space-separated number-sign pairs: "17+ 18-" gives {17, 0, +1} and {18, 0, -1}. Start
// frames are always 0, any sign other than '-' means +1, and entries beyond TURN_QUEUE_SIZE are
// dropped.
int TurnSequenceFor(int16_t from, int16_t to, bool walking, TurnEntry out[TURN_QUEUE_SIZE]) {
    if (from < 0 || from >= HERO_DIRECTIONS || to < 0 || to >= HERO_DIRECTIONS) return 0;
    const char* p = (walking ? walkingTurns : standingTurns)[from][to];
    int n = 0;
    while (*p && n < TURN_QUEUE_SIZE) {
        int16_t anim = 0;
        while (*p >= '0' && *p <= '9') anim = int16_t(anim * 10 + (*p++ - '0'));
        const int16_t mirror = *p == '-' ? -1 : 1;
        if (*p) ++p;
        while (*p == ' ') ++p;
        out[n++] = {anim, 0, mirror};
    }
    return n;
}

void FaceHeroToPoint(int16_t x, int16_t y, uint8_t atFeet) {
    heroMirror = 1;
    // When not at the feet, the reference point is 150 px of hero height above them, scaled: at
    // heroScale 0.5 the angle is measured from 75 px above the feet.
    const float ref = atFeet ? heroY : heroY - 150.0f * heroScale;
    SetDirection(DirectionFromAngle(HeroAngleToPoint(x, y, ref, nullptr)));
}

void SetTurnSequence(int count, const TurnEntry* entries) {
    // A count of 203 stands for 3. Counts below 1 or a null list change nothing, and more than
    // four entries are cut to four.
    if (count > 200) count -= 200;
    if (count < 1 || !entries) return;
    if (count > TURN_QUEUE_SIZE) count = TURN_QUEUE_SIZE;
    heroTurning = 1;
    turnFootstepDue = 1;
    turnQueueCount = uint8_t(count);
    turnQueueIndex = 0;
    for (int i = 0; i < count; ++i) turnQueue[i] = entries[i];
    // The first entry starts playing at once; the rest follow from turnQueueIndex.
    heroAnim = turnQueue[0].animation;
    heroAnimFrame = turnQueue[0].startFrame;
    heroAnimMirror = turnQueue[0].mirror;
}

void TurnHero(int16_t toFacing, int16_t toMirror, int16_t fromFacing, int16_t fromMirror, uint8_t walkingTurn) {
    // The previous owner is released even when no turn is needed.
    DropTurnOwner();
    if (toFacing == fromFacing && toMirror == fromMirror) return;
    heroWalking = 0;
    QueueTurn(DirectionOfPose(fromFacing, fromMirror), DirectionOfPose(toFacing, toMirror), walkingTurn != 0);
}

void WalkHeroTo(int16_t x, int16_t y) {
    const int16_t oldFacing = heroFacing;
    heroPrevMirror = heroMirror;
    // Decided before the pose changes: the walking turn table applies only when the hero already
    // walks or shows a walk pose, rotateAtPathPoints is off and heroSpritesW is zero.
    const bool walkingTurn = (heroWalking || heroInWalkPose) && !rotateAtPathPoints && !heroSpritesW;
    heroTargetX = x;
    heroTargetY = y;
    heroMirror = 1;
    float a = 0.0f;
    const int32_t degrees = HeroAngleToPoint(x, y, heroY, &a);
    SetDirection(forcedWalkDirection ? DirectionFromWalkCode(forcedWalkDirectionCode) : DirectionFromAngle(degrees));
    // Step per frame from the unwrapped angle: with walkSpeed 12, 0 degrees gives (12, 0) and 90
    // degrees gives about (0, 3.6) after the 0.3 flattening.
    heroStepX = float(walkSpeed) * std::cos(a);
    heroStepY = float(walkSpeed) * std::sin(a) * STEP_Y_FACTOR;

    // Arrival test on truncated distances: within 15 x and 6 y pixels at scale 1 (7.5 and 3 at
    // scale 0.5), the hero snaps to the target, keeps its old pose and starts no leg.
    if (std::fabs(float(int32_t(float(x) - heroX))) < 15.0f * heroScale &&
        std::fabs(float(int32_t(float(y) - heroY))) < 6.0f * heroScale) {
        walkPrevDistX = walkPrevDistY = 0;
        walkLegActive = 0;
        // Flags that more path points follow, so the caller can start the next leg at once.
        if (pathLegIndex < pathPointCount - 1) nextLegPending = 1;
        heroX = x;
        heroY = y;
        heroFacing = oldFacing;
        heroMirror = heroPrevMirror;
        SetHotSpotsForFacing();
        return;
    }
    // Set to the NO_PREV_DISTANCE sentinel for a real leg; the arrival branch above stores 0
    // instead.
    walkPrevDistX = walkPrevDistY = NO_PREV_DISTANCE;
    DropTurnOwner();
    walkLegActive = heroWalking = heroInWalkPose = 1;
    QueueTurn(DirectionOfPose(oldFacing, heroPrevMirror), DirectionOfPose(heroFacing, heroMirror), walkingTurn);
}

void SetHeroFacingByName(const char* name, uint8_t draw) {
    heroShownInScene = 1;
    int16_t direction = DIR_D;
    // Names are compared exactly; a null or unknown name leaves DIR_D.
    for (int16_t d = 0; d < HERO_DIRECTIONS && name; ++d)
        if (std::strcmp(name, heroDirectionNames[d]) == 0) direction = d;
    SetDirection(direction);
    heroPlaced = 1;
    if (draw) {
        // heroScale is put back after drawing, so the standing draw leaves the scale as it was.
        const float kept = heroScale;
        DrawHeroStanding(heroFacing);
        heroScale = kept;
    }
    heroWalking = 0;
    heroInWalkPose = 0;
}

void TurnHeroByName(const char* name, int16_t macro) {
    if (!name) name = "";
    const size_t len = std::strlen(name);
    // A trailing '*' sets the pose without drawing or a turn animation; the name without the '*'
    // is cut to 15 characters.
    if (len > 0 && name[len - 1] == '*') {
        char bare[16];
        const size_t n = len - 1 < sizeof bare - 1 ? len - 1 : sizeof bare - 1;
        std::memcpy(bare, name, n);
        bare[n] = '\0';
        SetHeroFacingByName(bare, 0);
    } else if (heroPlaced == 0) {
        // A hero not yet placed in this scene is snapped to the pose and drawn, with no turn.
        SetHeroFacingByName(name, 1);
    } else {
        const int16_t oldFacing = heroFacing, oldMirror = heroMirror;
        const uint8_t wasInWalkPose = heroInWalkPose;
        // The new pose is set first so that TurnHero can compare it with the saved old one.
        SetHeroFacingByName(name, 0);
        TurnHero(heroFacing, heroMirror, oldFacing, oldMirror, 0);
        if (!heroTurning) {
            // No turn was queued, so a hero left in a walk pose is redrawn standing.
            if (wasInWalkPose) SetHeroFacingByName(name, 1);
        } else {
            heroStepCountdown.store(0);
            // CountMacroAction(macro, '-') is called and the macro is recorded as the turn's
            // owner; TurnHero above has already released any earlier owner.
            if (macro != NO_OWNER_MACRO && macro >= 0 && macro < MAX_MACROS) {
                CountMacroAction(macro, '-');
                turnOwnerMacro = macro;
                turnOwnedByMacro = 1;
            }
        }
    }
    // Shadow 1 is hidden after every branch.
    if (heroShadowShown[1]) {
        HideHeroShadow(1);
        heroShadowShown[1] = 0;
    }
}

void WalkHeroWithPath(int16_t x, int16_t y) {
    SetClickArmed(0);
    InterruptMacros(-1);
    StartPathWalk(x, y);
}

void StartPathWalk(int16_t x, int16_t y, int32_t planMode) {
    // Point 0 of the path is the start, so the first leg targets point 1.
    PathPoint start = MakePoint(int32_t(heroX), int32_t(heroY));
    const PathPoint target = MakePoint(x, y);
    pathFromNearestPoint = 0;
    bool found = PathSearchSucceeded(start, target);
    if (!found) {
        int16_t nx = 0, ny = 0;
        // Without a walkable point nearby the second search would repeat the first.
        if (FindNearestWalkablePoint(start.x, start.y, nx, ny)) {
            start = MakePoint(nx, ny);
            pathFromNearestPoint = 1;
            found = PathSearchSucceeded(start, target);
        }
    }
    if (!found) {
        // With no path found, the hero walks straight at the target.
        WalkHeroTo(x, y);
    } else {
        PlanPath(planMode);
        if (pathPointCount > 0) {
            // When the path starts at the nearest walkable point, the hero's own position is
            // passed as the single detour point to InsertDetourPoints(-1).
            if (pathFromNearestPoint) {
                detourPoints[0] = MakePoint(int32_t(heroX), int32_t(heroY));
                detourPointCount = 1;
                InsertDetourPoints(-1);
            }
            pathLegIndex = 1;
            // Paths of three or more points force standing rotations at each leg start; the
            // earlier value is kept in savedRotateAtPathPoints.
            if (pathPointCount > 2) {
                savedRotateAtPathPoints = rotateAtPathPoints;
                rotateAtPathPoints = 1;
            }
            // A path of one point is already at its end: nothing to walk.
            if (pathPointCount > 1) {
                nextLegPending = 0;
                WalkHeroTo(pathPoints[1].x, pathPoints[1].y);
                // If point 1 was already within arrival range, WalkHeroTo set nextLegPending,
                // which needs pathPointCount > 2; point 2 therefore exists, and that leg starts
                // now.
                if (nextLegPending) {
                    ++pathLegIndex;
                    WalkHeroTo(pathPoints[pathLegIndex].x, pathPoints[pathLegIndex].y);
                    nextLegPending = 0;
                }
            }
        }
    }
    // Cleared whatever the outcome of the search.
    walkOwnedByMacro = 0;
}

void StepAsideFromPerson(int16_t px, int16_t py, int16_t p) {
    if (p < 0 || p >= MAX_PERSONS) return;
    const float limit = 200.0f * heroScale;
    // The person's feet: its position plus the feet offset scaled by the person's scale.
    const int32_t fx = int32_t(float(px) + float(personFeetOffsetX[p]) * personScale[p]);
    const int32_t fy = int32_t(float(py) + float(personFeetOffsetY[p]) * personScale[p]);
    const int32_t hx = int32_t(heroX), hy = int32_t(heroY);
    // Acts only within 200 px of perspective distance at the hero's scale, and only while no
    // step-aside is already running.
    if (!(float(PerspectiveDistance(fx, fy, hx, hy)) < limit) || steppingAside) return;
    // If the person's next step takes its feet farther from the hero, the hero only stands.
    if (Distance(fx, fy, hx, hy) <
        Distance(int32_t(float(fx) + personStepX[p]), int32_t(float(fy) + personStepY[p]), hx, hy)) {
        DrawHeroStanding(heroFacing);
        return;
    }
    // v and w are the two perpendiculars of the person's step; zero components become 1, so len is
    // never 0. Example: a step of (10, 0) gives v = (1, 10), w = (1, -10) and len about 10.05.
    int32_t vx = int32_t(-personStepY[p]), vy = int32_t(personStepX[p]);
    if (vx == 0) vx = 1;
    if (vy == 0) vy = 1;
    int32_t wx = int32_t(personStepY[p]), wy = int32_t(-personStepX[p]);
    if (wx == 0) wx = 1;
    if (wy == 0) wy = 1;
    const float len = std::sqrt(float(vx * vx + vy * vy));
    auto side = [&](int32_t sx, int32_t sy) {
        EscapeCandidate c;
        c.x = int16_t(int32_t(heroX + float(sx) * limit / len));
        // Side points lie limit pixels out along a perpendicular, with the vertical part divided
        // by 3 more; at scale 1 and v = (1, 10) that is about 20 px right of and 66 px below the
        // hero.
        c.y = int16_t(int32_t(heroY + float(sy) * limit / (len * 3.0f)));
        c.dist = int16_t(Distance(c.x, c.y, fx, fy));
        return c;
    };
    const int16_t far = int16_t(int32_t(250.0f * heroScale));
    escapeCandidates[0] = side(vx, vy);
    escapeCandidates[1] = side(wx, wy);
    // Two fallback points 250 px left and right at the hero's height, each given the fixed dist
    // far.
    escapeCandidates[2] = {int16_t(int32_t(heroX - 250.0f * heroScale)), int16_t(hy), far};
    escapeCandidates[3] = {int16_t(int32_t(heroX + 250.0f * heroScale)), int16_t(hy), far};
    SortEscapePoints();
    for (const EscapeCandidate& c : escapeCandidates) {
        // Candidates are tried farthest from the person first, skipping any on an obstacle or
        // outside every walk triangle; if none is left, the hero does not step aside.
        if (FindObstacleAtPoint(c.x, c.y, nullptr) || FindWalkTriangle(c.x, c.y, 0) == 0) continue;
        WalkHeroWithPath(c.x, c.y);
        steppingAside = 1;
        return;
    }
}

void SortEscapePoints() {
    // Bubble passes with a strict comparison keep equal dists in their order; four passes over
    // three neighbour pairs fully sort four items.
    for (int pass = 0; pass < 4; ++pass)
        for (int i = 0; i < 3; ++i)
            if (escapeCandidates[i].dist < escapeCandidates[i + 1].dist)
                std::swap(escapeCandidates[i], escapeCandidates[i + 1]);
}

bool IsPersonNearHero() {
    const int32_t hx = int32_t(heroX), hy = int32_t(heroY);
    // Clamped so that a personCount above MAX_PERSONS cannot index past the arrays.
    const int16_t n = personCount < MAX_PERSONS ? personCount : int16_t(MAX_PERSONS);
    for (int16_t p = 0; p < n; ++p) {
        // Only persons flagged to keep their distance count.
        if (!personKeepsDistance[p]) continue;
        const int32_t fx = int32_t(personX[p] + float(personFeetOffsetX[p]) * personScale[p]);
        const int32_t fy = int32_t(personY[p] + float(personFeetOffsetY[p]) * personScale[p]);
        if (float(PerspectiveDistance(fx, fy, hx, hy)) < 200.0f * heroScale) return true;
    }
    return false;
}

namespace {

// The scroll cursors' walk: side 0 left, 1 right.
void WalkToScrollExit(int side) {
    // The action panel is closed even when a dialog or talk then stops the walk.
    if (FlagSet(interfaceFlags.actionPanelOpen) && heroFlowHooks.hideInterfaceSprites)
        heroFlowHooks.hideInterfaceSprites();
    // During a dialog or talk nothing more happens: no walk and no change to scrollDirection.
    if (FlagSet(interfaceFlags.dialogActive) || FlagSet(interfaceFlags.talkActive)) return;
    const ScrollWalkPoint& left = scrollWalkPoints[0];
    const ScrollWalkPoint& right = scrollWalkPoints[1];
    // Walks only when both SETPOSSCROLL points are set, no turn plays and the hero is on the far
    // side; when scrolling left, a hero right of the right point walks to the left point.
    if (!heroTurning && left.x > UNSET_SCROLL_POINT && right.x > UNSET_SCROLL_POINT) {
        if (side == 0 && heroX > float(right.x)) WalkHeroWithPath(left.x, left.y);
        if (side == 1 && heroX < float(left.x)) WalkHeroWithPath(right.x, right.y);
    }
    // EdgeScroll in the game clock reads this on each scroll tick: -1 scrolls left and 1 scrolls
    // right.
    scrollDirection.store(side == 0 ? -1 : 1);
}

}  // namespace

void WalkToLeftExit() { WalkToScrollExit(0); }
void WalkToRightExit() { WalkToScrollExit(1); }

void ReleaseWaitingMacro(int16_t macro) {
    // Out-of-range or inactive macros are ignored.
    if (IsActiveMacro(macro)) EndMacroAction(macro);
}

void ResetHeroForScene() {
    // Resets only the walk and turn settings; position, scale and pose carry over into the new
    // scene.
    walkSpeed = DEFAULT_WALK_SPEED;
    static constexpr int16_t limits[HERO_DIRECTIONS] = {22, 67, 112, 157, 202, 248, 292, 338};
    std::memcpy(facingAngleLimits, limits, sizeof limits);
    forcedWalkDirection = 0;
    heroPlaced = 0;
    heroWalking = heroInWalkPose = heroTurning = 0;
    nextLegPending = 0;
    steppingAside = 0;
    rotateAtPathPoints = 0;
    scrollWalkPoints[0] = scrollWalkPoints[1] = {UNSET_SCROLL_POINT, UNSET_SCROLL_POINT};
    walkPrevDistX = walkPrevDistY = NO_PREV_DISTANCE;
    heroCheckPriority = 1;
}

void ResetHero() {
    ResetHeroForScene();
    heroX = 320.0f;
    heroY = 240.0f;
    heroFacing = 0;
    heroMirror = 1;
    heroScale = 1.0f;
    heroHotSpots = nullptr;
    heroPrevMirror = 1;
    heroTargetX = heroTargetY = 0;
    heroStepX = heroStepY = 0;
    turnQueueCount = 0;
    turnQueueIndex = 0;
    heroAnim = heroAnimFrame = 0;
    heroAnimMirror = 1;
    turnFootstepDue = 0;
    walkLegActive = 0;
    pathLegIndex = 0;
    savedRotateAtPathPoints = 0;
    pathFromNearestPoint = 0;
    forcedWalkDirectionCode = 0;
    turnOwnerMacro = walkOwnerMacro = -1;
    turnOwnedByMacro = walkOwnedByMacro = 0;
    walkAllowed = 1;
    heroStepDelay = INITIAL_HERO_STEP_DELAY;
    // No hooks are bound afterwards, so the scroll walks skip closing the action panel.
    heroFlowHooks = HeroFlowHooks{};
}
