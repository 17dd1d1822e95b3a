/*
 * Exercises the hero's direction, turning, walking, path, step-aside and scroll-walk routines
 * through the globals they share. SetUp resets the hero, drawing, walk area, path, actors, runtime
 * and clock state. It also freezes the path tick source at 500 and points the interface flags at
 * the fixture's own click, talk and dialog bytes. Each test then lays out a floor with AddRect or
 * AddTriangle, sets a pose with PlaceHero, calls one routine and reads the results back from the
 * same globals. It reads directions through DirectionOfPose, renders turn queues as strings such
 * as "17+ 18+", and reads the state of macros waiting on a turn or a walk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "scene/Actors.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/HotSpots.h"
#include "scene/Path.h"
#include "scene/Persons.h"
#include "scene/Scene.h"
#include "scene/WalkArea.h"
#include "script/Compiler.h"
#include "script/Runtime.h"

namespace {

void AddTriangle(int x1, int y1, int x2, int y2, int x3, int y3) {
    // An ASSERT here only leaves the helper, so a full table stops the triangle being added, not
    // the test.
    ASSERT_LT(walkTriangleCount, MAX_WALK_TRIANGLES);
    walkTriangles[walkTriangleCount++] = WalkTriangle{{MakePoint(x1, y1), MakePoint(x2, y2), MakePoint(x3, y3)}};
    // Rebuilt after each triangle so the y ranges cover every triangle added so far.
    ComputeWalkTriangleYRanges();
}

// A rectangle as two triangles, points in ascending x.
void AddRect(int x0, int y0, int x1, int y1) {
    // The two triangles share the diagonal from (x0, y1) to (x1, y0).
    AddTriangle(x0, y0, x0, y1, x1, y0);
    AddTriangle(x0, y1, x1, y0, x1, y1);
}

// A fixed tick keeps path timing the same on every run.
int32_t frozenTicks() { return 500; }

// Renders each queued turn as its animation number and the sign of its mirror. Animation 17
// unmirrored followed by animation 18 unmirrored reads "17+ 18+".
std::string Queue() {
    std::string s;
    for (int i = 0; i < turnQueueCount; ++i) {
        if (i) s += ' ';
        s += std::to_string(turnQueue[i].animation) + (turnQueue[i].mirror < 0 ? "-" : "+");
    }
    return s;
}

// Renders the same way a sequence that TurnSequenceFor computes without queueing it.
std::string Sequence(int16_t from, int16_t to, bool walking) {
    TurnEntry e[TURN_QUEUE_SIZE];
    const int n = TurnSequenceFor(from, to, walking, e);
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += std::to_string(e[i].animation) + (e[i].mirror < 0 ? "-" : "+");
    }
    return s;
}

void PlaceHero(float x, float y, int16_t direction) {
    heroX = x;
    heroY = y;
    // Takes the pose from the direction table; HeroDirection below maps it back.
    heroFacing = heroDirectionPoses[direction].facing;
    heroMirror = heroDirectionPoses[direction].mirror;
}

int16_t HeroDirection() { return DirectionOfPose(heroFacing, heroMirror); }

class HeroTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetHero();
        ResetHeroDrawing();
        ResetWalkArea();
        ResetPath();
        ResetActors();
        ResetRuntime();
        ResetGameClock();
        elementCount = 0;
        personCount = 0;
        pathTickSource = frozenTicks;
        // The hero alone: the interface flags the game binds are the test's
        // own, so that each case sets them.
        interfaceFlags = InterfaceFlags{};
        interfaceFlags.clickArmed = &clickArmed_;
        interfaceFlags.talkActive = &talk_;
        interfaceFlags.dialogActive = &dialog_;
        macroCount = 3;
        // Three active macros, so releases of macros 0 to 2 take effect.
        for (int i = 0; i < 3; ++i) macros[i].active = 1;
        sceneScrollX.store(0);
        scrollDirection.store(0);
    }
    void TearDown() override {
        pathTickSource = nullptr;
        interfaceFlags = InterfaceFlags{};
        macroCount = 0;
    }
    // A click is armed and no talk or dialog is open until a test changes these bytes.
    uint8_t clickArmed_ = 1, talk_ = 0, dialog_ = 0;
};

TEST_F(HeroTest, DirectionByAngleAtTheLimits) {
    const struct {
        int32_t degrees;
        int16_t direction;
    } cases[] = {
        {0, DIR_R},    {21, DIR_R},   {22, DIR_RD},  {67, DIR_RD},  {68, DIR_D},   {111, DIR_D},
        {112, DIR_LD}, {157, DIR_LD}, {158, DIR_L},  {202, DIR_L},  {203, DIR_LU}, {248, DIR_LU},
        {249, DIR_U},  {292, DIR_U},  {293, DIR_RU}, {338, DIR_RU}, {339, DIR_R},  {360, DIR_R},
    };
    // Degrees run clockwise from the right with y pointing down, so 90 is toward the viewer. The
    // sectors change at 22, 68, 112, 158, 203, 249, 293 and 339, and both 0 and 360 read as right.
    for (const auto& c : cases) EXPECT_EQ(DirectionFromAngle(c.degrees), c.direction) << c.degrees;
}

TEST_F(HeroTest, AngleAndFacingTowardPoints) {
    PlaceHero(300, 300, DIR_D);
    const struct {
        int16_t x, y;
        uint8_t atFeet;
        int16_t direction;
    } cases[] = {
        {300, 400, 1, DIR_D},  // dx = 0 below: toward the viewer
        {300, 200, 1, DIR_U},  // dx = 0 above
        {500, 300, 1, DIR_R},  {100, 300, 1, DIR_L},  {500, 400, 1, DIR_RD}, {100, 400, 1, DIR_LD},
        {100, 200, 1, DIR_LU}, {500, 200, 1, DIR_RU},
        // Without atFeet the reference is the upper body, 150 above the feet.
        {300, 200, 0, DIR_D},
    };
    // For the last case the reference is y 300 - 150 = 150, so (300, 200) lies below it and reads
    // as down.
    for (const auto& c : cases) {
        // Starts from a pose no case expects, so each call must set both the facing and the
        // mirror.
        heroFacing = 2;
        heroMirror = -1;
        FaceHeroToPoint(c.x, c.y, c.atFeet);
        EXPECT_EQ(HeroDirection(), c.direction) << c.x << "," << c.y << " atFeet " << int(c.atFeet);
        EXPECT_EQ(heroMirror, heroDirectionPoses[c.direction].mirror);
        // Turning also switches the hot spots to the new facing's walk table.
        EXPECT_EQ(heroHotSpots, heroWalkHotSpots[heroFacing]);
    }
    // Straight below the hero is 90 degrees, above is 270 and to the left is 180.
    EXPECT_EQ(HeroAngleToPoint(300, 400, 300, nullptr), 90);
    EXPECT_EQ(HeroAngleToPoint(300, 200, 300, nullptr), 270);
    EXPECT_EQ(HeroAngleToPoint(100, 300, 300, nullptr), 180);
    // The reference point itself has no direction; it reads as 0 degrees.
    EXPECT_EQ(HeroAngleToPoint(300, 300, 300, nullptr), 0);
}

TEST_F(HeroTest, DirectionsOfPosesAndWalkCodes) {
    for (int16_t d = 0; d < HERO_DIRECTIONS; ++d)
        EXPECT_EQ(DirectionOfPose(heroDirectionPoses[d].facing, heroDirectionPoses[d].mirror), d);
    EXPECT_EQ(DirectionOfPose(0, -1), DIR_D);  // front and back ignore the mirror
    // Facing 7 has no direction and yields -1.
    EXPECT_EQ(DirectionOfPose(7, 1), -1);
    const struct {
        int16_t code, direction;
    } codes[] = {{-3, DIR_RD}, {0, DIR_D}, {3, DIR_LD}, {1, DIR_L}, {-4, DIR_LU},
                 {2, DIR_U},   {4, DIR_RU}, {-1, DIR_R}, {99, DIR_R}};
    // A code outside the table, such as 99, falls back to right.
    for (const auto& c : codes) EXPECT_EQ(DirectionFromWalkCode(c.code), c.direction) << c.code;
}

TEST_F(HeroTest, TurnTables) {
    const struct {
        int16_t from, to;
        bool walking;
        const char* sequence;
    } cases[] = {
        {DIR_D, DIR_L, false, "17+ 18+"},        {DIR_D, DIR_U, false, "17+ 18+ 19+ 20+"},
        {DIR_LD, DIR_RU, false, "16+ 17- 18- 19-"}, {DIR_RD, DIR_U, false, "18- 19- 20-"},
        {DIR_D, DIR_U, true, "10+"},             {DIR_U, DIR_D, true, "9+"},
        {DIR_L, DIR_R, true, "8-"},              {DIR_RU, DIR_RD, true, "7- 0-"},
        {DIR_D, DIR_D, false, ""},               {DIR_L, DIR_L, true, ""},
        {-1, DIR_L, false, ""},
    };
    // In these cases a standing turn takes one rotation animation per 45 degrees: two from D to L,
    // three from RD to U, four from D to U. A walking turn uses one or two animations numbered up
    // to 10, and the same direction or an invalid start gives an empty sequence.
    for (const auto& c : cases)
        EXPECT_EQ(Sequence(c.from, c.to, c.walking), c.sequence) << c.from << "->" << c.to << " " << c.walking;

    // Both tables are mirror images: left and right swap and every sign flips
    // (the turns between front and back keep their side, and a standing turn
    // from profile to profile goes round the front one way, the back the other).
    const int16_t mirrored[HERO_DIRECTIONS] = {DIR_D, DIR_RD, DIR_R, DIR_RU, DIR_U, DIR_LU, DIR_L, DIR_LD};
    for (bool walking : {false, true})
        for (int16_t f = 0; f < HERO_DIRECTIONS; ++f)
            for (int16_t t = 0; t < HERO_DIRECTIONS; ++t) {
                // Turns among D and U map onto themselves under mirroring, so there is nothing to
                // compare.
                const bool selfMirrored = (f == DIR_D || f == DIR_U) && (t == DIR_D || t == DIR_U);
                if (selfMirrored || (!walking && mirrored[f] == t && f != t)) continue;
                TurnEntry a[TURN_QUEUE_SIZE], b[TURN_QUEUE_SIZE];
                const int n = TurnSequenceFor(f, t, walking, a);
                ASSERT_EQ(TurnSequenceFor(mirrored[f], mirrored[t], walking, b), n) << f << "->" << t;
                // Only a turn to the same direction is empty.
                EXPECT_EQ(n == 0, f == t);
                for (int i = 0; i < n; ++i) {
                    EXPECT_EQ(a[i].animation, b[i].animation) << f << "->" << t;
                    // The mirrored sequence uses the same animations with every mirror sign
                    // flipped.
                    EXPECT_EQ(a[i].mirror, -b[i].mirror) << f << "->" << t;
                    EXPECT_TRUE(a[i].animation <= 10 || (a[i].animation >= 13 && a[i].animation <= 20));
                }
                if (!walking) {
                    for (int i = 0; i < n; ++i) EXPECT_GE(a[i].animation, 13) << "standing turns only rotate";
                }
            }
}

TEST_F(HeroTest, SetTurnSequenceTakesTheFirstEntry) {
    // The first entry becomes the current animation at frame 0, with its mirror.
    const TurnEntry e[4] = {{13, 0, 1}, {14, 1, -1}, {15, 0, 1}, {16, 0, -1}};
    SetTurnSequence(204, e);
    EXPECT_EQ(turnQueueCount, 4);
    EXPECT_EQ(turnQueueIndex, 0);
    EXPECT_EQ(heroTurning, 1);
    EXPECT_EQ(turnFootstepDue, 1);
    EXPECT_EQ(heroAnim, 13);
    EXPECT_EQ(heroAnimFrame, 0);
    EXPECT_EQ(heroAnimMirror, 1);
    EXPECT_EQ(Queue(), "13+ 14- 15+ 16-");
    // A count past the queue keeps four; none queues nothing.
    SetTurnSequence(9, e);
    EXPECT_EQ(turnQueueCount, 4);
    heroTurning = 0;
    // With a count of 0 nothing is queued, and heroTurning stays as it was.
    SetTurnSequence(0, e);
    EXPECT_EQ(heroTurning, 0);
}

TEST_F(HeroTest, TurnHeroQueuesOnlyARealTurn) {
    heroWalking = 1;
    // A turn to the pose the hero already holds queues nothing and leaves the walk running.
    TurnHero(0, 1, 0, 1, 0);
    EXPECT_EQ(heroTurning, 0);
    EXPECT_EQ(heroWalking, 1);
    TurnHero(1, 1, 0, 1, 0);  // D to L standing
    // A real turn stops the walk.
    EXPECT_EQ(heroWalking, 0);
    EXPECT_EQ(Queue(), "17+ 18+");
    TurnHero(1, -1, 1, 1, 1);  // L to R walking
    // While walking, L to R is the single animation 8, mirrored.
    EXPECT_EQ(Queue(), "8-");
}

TEST_F(HeroTest, ATurnThatReplacesAnOwnedTurnReleasesItsMacro) {
    heroPlaced = 1;
    PlaceHero(300, 300, DIR_D);
    // Macro 1 now waits on the turn: one pending action, not running.
    TurnHeroByName("L", 1);
    ASSERT_EQ(macroPendingActions[1], 1);
    ASSERT_EQ(macroRunning[1], 0);
    // Replacing the owned turn releases macro 1 and leaves the turn with no owner.
    TurnHeroByName("R", NO_OWNER_MACRO);
    EXPECT_EQ(macroPendingActions[1], 0);
    EXPECT_EQ(macroRunning[1], 1);
    EXPECT_EQ(turnOwnedByMacro, 0);
}

TEST_F(HeroTest, WalkHeroToTolerance) {
    const struct {
        float scale;
        int16_t dx, dy;
        bool walks;
    } cases[] = {
        {1.0f, 0, 0, false},  {1.0f, 10, 5, false}, {1.0f, 10, 6, true},   {1.0f, 14, -5, false},
        {1.0f, 15, 0, true},  {1.0f, -14, 5, false}, {0.5f, 10, 0, true},  {0.5f, 7, 2, false},
    };
    // At scale 1 the cases bracket the no-walk tolerance: 14 across or 5 down snaps, while 15
    // across or 6 down walks. At scale 0.5 a 10-pixel offset already walks, while (7, 2) snaps.
    for (const auto& c : cases) {
        ResetHero();
        heroScale = c.scale;
        PlaceHero(300, 300, DIR_LU);
        // Three path points with leg 1 current, so a snapped leg can ask for the next one.
        pathPointCount = 3;
        pathLegIndex = 1;
        WalkHeroTo(int16_t(300 + c.dx), int16_t(300 + c.dy));
        const std::string what = std::to_string(c.dx) + "," + std::to_string(c.dy) + " at " + std::to_string(c.scale);
        EXPECT_EQ(walkLegActive, c.walks ? 1 : 0) << what;
        EXPECT_EQ(heroWalking, c.walks ? 1 : 0) << what;
        if (c.walks) {
            EXPECT_EQ(walkPrevDistX, NO_PREV_DISTANCE) << what;
            // The call that starts a leg does not move the hero.
            EXPECT_EQ(heroX, 300.0f) << what;
        } else {
            // Snapped onto the point, facing kept, nothing queued, the next leg asked for.
            EXPECT_EQ(heroX, float(300 + c.dx)) << what;
            EXPECT_EQ(heroY, float(300 + c.dy)) << what;
            EXPECT_EQ(HeroDirection(), DIR_LU) << what;
            EXPECT_EQ(heroTurning, 0) << what;
            EXPECT_EQ(walkPrevDistX, 0) << what;
            EXPECT_EQ(nextLegPending, 1) << what;
        }
    }
}

TEST_F(HeroTest, WalkHeroToStartsALeg) {
    PlaceHero(300, 300, DIR_D);
    WalkHeroTo(100, 300);
    EXPECT_EQ(HeroDirection(), DIR_L);
    // -12 is a full step straight to the left.
    EXPECT_NEAR(heroStepX, -12.0f, 1e-4);
    EXPECT_NEAR(heroStepY, 0.0f, 1e-4);
    EXPECT_EQ(heroTargetX, 100);
    EXPECT_EQ(heroInWalkPose, 1);
    EXPECT_EQ(Queue(), "17+ 18+") << "a standing hero turns with the rotations";

    // Which table: walking turns while walking, unless POINTROTATE or the W set.
    const struct {
        uint8_t walking, rotate, spritesW;
        const char* queue;
    } cases[] = {{1, 0, 0, "2- 3-"}, {1, 1, 0, "17+ 18+"}, {1, 0, 1, "17+ 18+"}, {0, 0, 0, "17+ 18+"}};
    for (const auto& c : cases) {
        PlaceHero(300, 300, DIR_D);
        heroWalking = c.walking;
        heroInWalkPose = c.walking;
        rotateAtPathPoints = c.rotate;
        heroSpritesW = c.spritesW;
        heroTurning = 0;
        WalkHeroTo(100, 300);
        EXPECT_EQ(Queue(), c.queue) << int(c.walking) << int(c.rotate) << int(c.spritesW);
    }
    // Put back before the checks below, which expect the rotation table and the normal set.
    heroSpritesW = 0;
    rotateAtPathPoints = 0;

    // The vertical step is foreshortened.
    PlaceHero(300, 300, DIR_D);
    heroTurning = 0;
    WalkHeroTo(300, 400);
    EXPECT_NEAR(heroStepX, 0.0f, 1e-4);
    // Downward, the 12-pixel step is foreshortened by 0.3 to 3.6.
    EXPECT_NEAR(heroStepY, 12.0f * 0.3f, 1e-4);
    EXPECT_EQ(heroTurning, 0) << "already facing the viewer";

    // WALKTODIR forces the direction whatever the angle.
    PlaceHero(300, 300, DIR_D);
    forcedWalkDirection = 1;
    // Walk code 2 means up, as the walk-code test shows; the pose changes, but the step still
    // heads for the target.
    forcedWalkDirectionCode = 2;
    WalkHeroTo(100, 300);
    EXPECT_EQ(HeroDirection(), DIR_U);
    EXPECT_NEAR(heroStepX, -12.0f, 1e-4);
}

TEST_F(HeroTest, FacingByName) {
    const struct {
        const char* name;
        int16_t direction;
    } cases[] = {{"L", DIR_L},   {"R", DIR_R},   {"U", DIR_U},   {"D", DIR_D}, {"LU", DIR_LU},
                 {"RU", DIR_RU}, {"LD", DIR_LD}, {"RD", DIR_RD}, {"X", DIR_D}, {"l", DIR_D}, {"", DIR_D}};
    for (const auto& c : cases) {
        PlaceHero(300, 300, DIR_RU);
        heroWalking = heroInWalkPose = 1;
        heroPlaced = 0;
        heroShownInScene = 0;
        heroScale = 0.5f;
        SetHeroFacingByName(c.name, 1);
        EXPECT_EQ(HeroDirection(), c.direction) << c.name;
        EXPECT_EQ(heroPlaced, 1);
        EXPECT_EQ(heroShownInScene, 1);
        EXPECT_EQ(heroWalking, 0);
        EXPECT_EQ(heroInWalkPose, 0);
        // Setting the facing leaves the scale alone.
        EXPECT_EQ(heroScale, 0.5f);
    }
}

TEST_F(HeroTest, StayTurnsAtOnceOrQueuesAndWaits) {
    // "L*": at once, no animation.
    heroPlaced = 1;
    PlaceHero(300, 300, DIR_D);
    // The star makes the turn happen at once without an animation, so no macro waits.
    TurnHeroByName("L*", 0);
    EXPECT_EQ(HeroDirection(), DIR_L);
    EXPECT_EQ(heroTurning, 0);
    EXPECT_EQ(macroPendingActions[0], 0);

    // Not placed yet: the pose is set, no turn.
    heroPlaced = 0;
    PlaceHero(300, 300, DIR_D);
    TurnHeroByName("R", 0);
    EXPECT_EQ(HeroDirection(), DIR_R);
    EXPECT_EQ(heroTurning, 0);

    // Placed: the standing turn is queued and the macro waits for it.
    PlaceHero(300, 300, DIR_D);
    // The queued turn must clear this pending step count.
    heroStepCountdown.store(7);
    TurnHeroByName("L", 2);
    EXPECT_EQ(Queue(), "17+ 18+");
    EXPECT_EQ(heroTurning, 1);
    EXPECT_EQ(heroStepCountdown.load(), 0);
    EXPECT_EQ(macroRunning[2], 0);
    EXPECT_EQ(macroPendingActions[2], 1);
    EXPECT_EQ(turnOwnerMacro, 2);
    EXPECT_EQ(turnOwnedByMacro, 1);

    // 9999: nobody waits.
    ResetRuntime();
    macroCount = 3;
    heroTurning = 0;
    turnOwnedByMacro = 0;
    PlaceHero(300, 300, DIR_D);
    TurnHeroByName("U", NO_OWNER_MACRO);
    EXPECT_EQ(heroTurning, 1);
    EXPECT_EQ(turnOwnedByMacro, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(macroPendingActions[i], 0);
}

TEST_F(HeroTest, PathWalkAlongACorridor) {
    // The two overlapping rectangles make an L-shaped floor: a band across at y 0..40 and a column
    // down at x 150..200. Reaching (180, 180) from (20, 20) has to go round the corner, hence at
    // least three points.
    AddRect(0, 0, 170, 40);
    AddRect(150, 20, 200, 200);
    PlaceHero(20, 20, DIR_D);
    clickArmed_ = 1;
    walkOwnedByMacro = 1;
    savedRotateAtPathPoints = 0;
    rotateAtPathPoints = 0;
    WalkHeroWithPath(180, 180);
    // Starting the walk disarms the click.
    EXPECT_EQ(clickArmed_, 0);
    ASSERT_GE(pathPointCount, 3);
    EXPECT_EQ(pathLegIndex, 1);
    EXPECT_EQ(rotateAtPathPoints, 1) << "more than two points force the rotations";
    // The saved value keeps the setting from before the walk, and the interrupt below puts it
    // back.
    EXPECT_EQ(savedRotateAtPathPoints, 0);
    EXPECT_EQ(heroWalking, 1);
    EXPECT_EQ(heroTargetX, pathPoints[1].x);
    EXPECT_EQ(heroTargetY, pathPoints[1].y);
    EXPECT_EQ(walkOwnedByMacro, 0);
    EXPECT_EQ(pathFromNearestPoint, 0);
    // Interrupting the macros puts POINTROTATE back.
    InterruptMacros(-1);
    EXPECT_EQ(rotateAtPathPoints, 0);
}

TEST_F(HeroTest, PathWalkFromOffTheFloor) {
    AddRect(100, 100, 400, 300);
    PlaceHero(50, 200, DIR_D);  // beside the floor
    WalkHeroWithPath(300, 200);
    // The hero stands 50 pixels left of the floor, so the path is flagged as starting from the
    // nearest floor point.
    EXPECT_EQ(pathFromNearestPoint, 1);
    ASSERT_GE(pathPointCount, 2);
    // The walk begins by leaving toward the floor from where the hero stands.
    EXPECT_EQ(pathPoints[0].x, 50);
    EXPECT_EQ(pathPoints[0].y, 200);
    EXPECT_EQ(heroWalking, 1);

    // No floor at all: a straight walk.
    ResetWalkArea();
    ResetPath();
    ResetHero();
    PlaceHero(50, 200, DIR_D);
    WalkHeroWithPath(300, 200);
    EXPECT_EQ(heroWalking, 1);
    EXPECT_EQ(heroTargetX, 300);
    // Without triangles no path is built, and the hero heads straight for the target.
    EXPECT_EQ(pathPointCount, 0);
}

TEST_F(HeroTest, PathWalkWhoseFirstLegIsAlreadyReached) {
    AddRect(100, 100, 400, 300);
    // A few pixels beside the floor: the path starts at the hero, its first
    // point is the nearest walkable one, within the no-walk tolerance, so
    // the hero is put there and the second leg starts at once.
    PlaceHero(97, 200, DIR_D);
    WalkHeroWithPath(300, 200);
    EXPECT_EQ(pathFromNearestPoint, 1);
    ASSERT_EQ(pathPointCount, 3);
    EXPECT_EQ(pathPoints[0].x, 97);
    // These bounds match the no-walk tolerance shown in WalkHeroToTolerance: under 15 across and
    // under 6 down.
    EXPECT_LT(std::abs(pathPoints[1].x - 97), 15);
    EXPECT_LT(std::abs(pathPoints[1].y - 200), 6);
    // The first leg counts as reached, so leg 2 runs at once and nothing waits on nextLegPending.
    EXPECT_EQ(pathLegIndex, 2);
    EXPECT_EQ(nextLegPending, 0);
    EXPECT_EQ(heroX, float(pathPoints[1].x));
    EXPECT_EQ(heroY, float(pathPoints[1].y));
    EXPECT_EQ(heroTargetX, 300);
    EXPECT_EQ(heroTargetY, 200);
    EXPECT_EQ(heroWalking, 1);
}

TEST_F(HeroTest, SortEscapePointsLargestFirstAndStable) {
    escapeCandidates[0] = {1, 0, 5};
    escapeCandidates[1] = {2, 0, 9};
    escapeCandidates[2] = {3, 0, 5};
    escapeCandidates[3] = {4, 0, 12};
    SortEscapePoints();
    // Largest distance first; the two entries at distance 5 keep their input order, x 1 before x
    // 3.
    const int16_t order[4] = {4, 2, 1, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(escapeCandidates[i].x, order[i]) << i;
}

TEST_F(HeroTest, StepAsideFromAWalkingPerson) {
    // A floor 640 wide spanning y 100..400, leaving room to step in any direction.
    AddRect(0, 100, 640, 400);
    PlaceHero(300, 250, DIR_D);
    personCount = 1;
    personScale[0] = 1.0f;
    personKeepsDistance[0] = 1;
    // A person walking straight at the hero from the left.
    personStepX[0] = 10.0f;
    personStepY[0] = 0.0f;
    StepAsideFromPerson(200, 250, 0);
    EXPECT_EQ(steppingAside, 1);
    EXPECT_EQ(heroWalking, 1);
    // The candidates were sorted by their distance from the person.
    for (int i = 0; i < 3; ++i) EXPECT_GE(escapeCandidates[i].dist, escapeCandidates[i + 1].dist);

    // Already stepping aside, or the person far away: nothing new.
    const int16_t target = heroTargetX;
    StepAsideFromPerson(200, 250, 0);
    EXPECT_EQ(heroTargetX, target);
    steppingAside = 0;
    heroWalking = 0;
    // At x -300 the person is 600 pixels away, and no step starts.
    StepAsideFromPerson(-300, 250, 0);
    EXPECT_EQ(heroWalking, 0);

    // Moving away from the hero: no step.
    personStepX[0] = -10.0f;
    // Moving left, away from the hero.
    StepAsideFromPerson(200, 250, 0);
    EXPECT_EQ(heroWalking, 0);
    EXPECT_EQ(steppingAside, 0);
}

TEST_F(HeroTest, StepAsideSkipsCandidatesOffTheFloor) {
    // A corridor just wide enough for the hero: the side steps leave the
    // floor, the farther sideways points do not.
    AddRect(0, 240, 640, 262);
    PlaceHero(300, 250, DIR_D);
    personCount = 1;
    personScale[0] = 1.0f;
    personStepX[0] = 0.0f;
    // Moving up from (300, 300) toward the hero at (300, 250).
    personStepY[0] = -10.0f;  // coming up from below
    StepAsideFromPerson(300, 300, 0);
    EXPECT_EQ(steppingAside, 1);
    EXPECT_TRUE(pathPointCount > 0);
    EXPECT_EQ(pathPoints[pathPointCount - 1].y, 250) << "a sideways point on the floor";

    // No candidate on the floor: nothing happens.
    ResetWalkArea();
    ResetHero();
    PlaceHero(300, 250, DIR_D);
    StepAsideFromPerson(300, 300, 0);
    EXPECT_EQ(steppingAside, 0);
    EXPECT_EQ(heroWalking, 0);
}

TEST_F(HeroTest, PersonNearTheHero) {
    PlaceHero(300, 300, DIR_D);
    heroScale = 0.5f;  // reach 100
    personCount = 2;
    personX[0] = 350;
    // Person 0 is 50 pixels from the hero and person 1 is 300; only persons with
    // personKeepsDistance set are counted.
    personY[0] = 300;
    personScale[0] = 1.0f;
    personX[1] = 600;
    personY[1] = 300;
    personScale[1] = 1.0f;
    EXPECT_FALSE(IsPersonNearHero()) << "no person keeps its distance";
    personKeepsDistance[1] = 1;
    EXPECT_FALSE(IsPersonNearHero());
    personKeepsDistance[0] = 1;
    EXPECT_TRUE(IsPersonNearHero());
    // The feet offset moves the tested point.
    personFeetOffsetX[0] = 200;
    EXPECT_FALSE(IsPersonNearHero());
}

TEST_F(HeroTest, ScrollCursorWalks) {
    int hidden = 0;
    // Static, so the captureless hook lambda can reach the local counter.
    static int* hiddenCount = nullptr;
    hiddenCount = &hidden;
    heroFlowHooks.hideInterfaceSprites = [] { ++*hiddenCount; };
    uint8_t panel = 1;
    interfaceFlags.actionPanelOpen = &panel;

    // Both points unset: the view scrolls, the hero stays.
    PlaceHero(300, 300, DIR_D);
    // The open action panel is hidden once.
    WalkToRightExit();
    EXPECT_EQ(scrollDirection.load(), 1);
    EXPECT_EQ(heroWalking, 0);
    EXPECT_EQ(hidden, 1);
    // The panel stays closed for the rest of the test.
    panel = 0;

    // Scrolling right walks to point 1 from left of point 0, scrolling left
    // to point 0 from right of point 1.
    scrollWalkPoints[0] = {50, 300};
    scrollWalkPoints[1] = {900, 300};
    PlaceHero(30, 300, DIR_D);
    WalkToRightExit();
    EXPECT_EQ(heroWalking, 1);
    EXPECT_EQ(heroTargetX, 900);
    ResetHero();
    scrollWalkPoints[0] = {50, 300};
    scrollWalkPoints[1] = {900, 300};
    PlaceHero(950, 300, DIR_D);
    WalkToLeftExit();
    EXPECT_EQ(scrollDirection.load(), -1);
    EXPECT_EQ(heroTargetX, 50);

    // Between the points neither side walks.
    ResetHero();
    scrollWalkPoints[0] = {50, 300};
    scrollWalkPoints[1] = {900, 300};
    PlaceHero(400, 300, DIR_D);
    WalkToRightExit();
    WalkToLeftExit();
    // At x 400 the hero is right of point 0 and left of point 1.
    EXPECT_EQ(heroWalking, 0);

    // A talk blocks both the walk and the scroll.
    scrollDirection.store(0);
    talk_ = 1;
    PlaceHero(300, 300, DIR_D);
    WalkToRightExit();
    EXPECT_EQ(scrollDirection.load(), 0);
    EXPECT_EQ(heroWalking, 0);
    // hidden goes out of scope when the test ends, so the pointer to it is cleared.
    hiddenCount = nullptr;
}

TEST_F(HeroTest, ReleaseOnlyTouchesActiveMacros) {
    // Two pending actions: each release takes one, and the macro runs only when none is left.
    macroPendingActions[1] = 2;
    macroRunning[1] = 0;
    ReleaseWaitingMacro(1);
    EXPECT_EQ(macroPendingActions[1], 1);
    EXPECT_EQ(macroRunning[1], 0);
    ReleaseWaitingMacro(1);
    EXPECT_EQ(macroRunning[1], 1);
    // An inactive macro keeps its pending count.
    macros[2].active = 0;
    macroPendingActions[2] = 1;
    macroRunning[2] = 0;
    ReleaseWaitingMacro(2);
    EXPECT_EQ(macroPendingActions[2], 1);
    // Owners -1 and NO_OWNER_MACRO have nothing to release; these calls only need to return.
    ReleaseWaitingMacro(-1);
    ReleaseWaitingMacro(NO_OWNER_MACRO);
}

TEST_F(HeroTest, SceneEntryValues) {
    walkSpeed = 3;
    facingAngleLimits[0] = 0;
    // Every flag is set, so the reset has to clear each one.
    heroPlaced = heroWalking = heroTurning = nextLegPending = steppingAside = rotateAtPathPoints = 1;
    forcedWalkDirection = 1;
    scrollWalkPoints[1] = {5, 5};
    heroCheckPriority = 0;  // SETCHKPRIOR NOLT 0 in the scene before
    ResetHeroForScene();
    // Scene entry sets the walk speed to 12 and the first and last angle limits to 22 and 338.
    EXPECT_EQ(walkSpeed, 12);
    EXPECT_EQ(facingAngleLimits[0], 22);
    EXPECT_EQ(facingAngleLimits[7], 338);
    EXPECT_EQ(heroPlaced + heroWalking + heroTurning + nextLegPending + steppingAside + rotateAtPathPoints, 0);
    EXPECT_EQ(forcedWalkDirection, 0);
    EXPECT_EQ(scrollWalkPoints[1].x, UNSET_SCROLL_POINT);
    EXPECT_EQ(walkPrevDistX, NO_PREV_DISTANCE);
    // The check priority goes back to 1 even after a scene set it to 0.
    EXPECT_EQ(heroCheckPriority, 1);
}

}  // namespace
