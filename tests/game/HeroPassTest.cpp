/*
 * Drives the hero's per-frame pass and its helpers through the engine's global state. Each test
 * places the hero and sets up a walk, turn, idle or blink condition. It then calls HeroPass,
 * IdleStep or BlinkPass repeatedly, forcing the step countdown to zero so every call is a due
 * step. Before each test the fixture resets every subsystem, sets a flat perspective and marks
 * three macros active; TearDown clears the macro count and the random source so later tests are
 * unaffected. The checks cover positions, pass counts, scrolling, macro release and the order of
 * the portrait blink frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "engine/Shell.h"
#include "game/GameFlow.h"
#include "game/HeroPass.h"
#include "game/Passes.h"
#include "scene/Actors.h"
#include "scene/FilmPlayer.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/HotSpots.h"
#include "scene/Insertions.h"
#include "scene/Path.h"
#include "scene/Persons.h"
#include "scene/Portraits.h"
#include "scene/Scene.h"
#include "scene/Talk.h"
#include "scene/WalkArea.h"
#include "script/Compiler.h"
#include "script/Random.h"
#include "script/Runtime.h"
#include "tools/lib/Picture.h"

namespace {

// Takes facing and mirror from heroDirectionPoses for the given direction, so the pose always
// matches the direction that DirectionOfPose is later checked against.
void PlaceHero(float x, float y, int16_t direction) {
    heroX = x;
    heroY = y;
    heroFacing = heroDirectionPoses[direction].facing;
    heroMirror = heroDirectionPoses[direction].mirror;
}

// Writes the points into the global path table and sets its count; callers must not pass more
// points than pathPoints holds.
void SetPath(std::vector<PathPoint> points) {
    pathPointCount = int16_t(points.size());
    for (size_t i = 0; i < points.size(); ++i) pathPoints[i] = points[i];
}

// Runs the hero pass as if every frame's countdown had run out, until the
// hero stands or the frames are used up; the number of passes.
int RunUntilIdle(int limit = 500) {
    int n = 0;
    // The limit keeps a walk or turn that never ends from hanging the test; in that case the
    // returned count equals the limit.
    while ((heroWalking || heroTurning) && n < limit) {
        // A zero countdown makes the next HeroPass treat the step as due; with a non-zero
        // countdown the pass only counts down and nothing moves.
        heroStepCountdown.store(0);
        HeroPass();
        ++n;
    }
    return n;
}

class HeroPassTest : public ::testing::Test {
protected:
    // Macros 0 to 2 are made active so the indexes the tests use to check walk and turn release
    // refer to live macros.
    void SetUp() override {
        ResetHero();
        ResetHeroPass();
        ResetHeroDrawing();
        ResetWalkArea();
        ResetPath();
        ResetActors();
        ResetSceneFilmPlayer();
        ResetRuntime();
        ResetGameClock();
        ResetTalk();
        heroShadowsOn = 0;
        personCount = 0;
        elementCount = 0;
        // A flat scene: the hero at full size everywhere.
        horizonY = 0;
        perspectiveRefY = 100;
        perspectiveK = 1.0f;
        // Speed 0 leaves the step delay unchanged, as the first StepCountdown case shows.
        config.WalkSpeed = 0;
        macroCount = 3;
        for (int i = 0; i < 3; ++i) macros[i].active = 1;
        inputLockedByMacro = 0;
        // Cleared input, freeze and lock flags let IdleStep count idle frames from zero.
        worldFrozen.store(0);
        sceneScrollX.store(0);
        scrollDirection.store(0);
        idleFrames = 0;
        noControlScene = 0;
        mouseX.store(0);
        mouseY.store(0);
        mouseLeft.store(0);
    }
    void TearDown() override {
        macroCount = 0;
        // The idle test installs a lambda here; clearing it keeps later tests from drawing on it.
        randomSource = nullptr;
    }
};

// With horizon 100 and reference 400 the expected scale is (y - 100) / 300, so 250 gives 0.5 and
// 175 gives 0.25. At 110 that formula gives about 0.03, but the result is held at 0.1, as it is
// for 50 above the horizon; 600 below the reference stays at 1.0.
TEST_F(HeroPassTest, PerspectiveScale) {
    horizonY = 100;
    perspectiveRefY = 400;
    perspectiveK = 1.0f;
    const struct {
        float y, scale;
    } cases[] = {{400, 1.0f}, {250, 0.5f}, {175, 0.25f}, {110, 0.1f}, {50, 0.1f}, {600, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(HeroPerspectiveScale(c.y), c.scale) << c.y;
    // A reference on the horizon would make the divisor zero; the function must return 1.0
    // instead.
    perspectiveRefY = 100;  // reference on the horizon
    EXPECT_FLOAT_EQ(HeroPerspectiveScale(300), 1.0f);
}

TEST_F(HeroPassTest, StraightWalkEndsOnTheTargetAndReleasesItsMacroOnce) {
    PlaceHero(100, 300, DIR_R);
    // Macro 1 owns the walk and has one pending action but is not running; it must start only when
    // the hero stands on the target.
    walkOwnerMacro = 1;
    macroPendingActions[1] = 1;
    macroRunning[1] = 0;
    WalkHeroTo(301, 305);
    walkOwnedByMacro = 1;
    ASSERT_EQ(heroWalking, 1);
    ASSERT_EQ(heroTurning, 0);
    float lastX = heroX;
    int passes = 0;
    while (heroWalking && passes < 100) {
        heroStepCountdown.store(0);
        HeroPass();
        ++passes;
        EXPECT_GE(heroX, lastX) << "no step goes back";
        lastX = heroX;
        if (heroWalking) {
            EXPECT_EQ(macroRunning[1], 0) << "released before the end";
        }
    }
    EXPECT_EQ(heroWalking, 0);
    EXPECT_EQ(heroX, 301.0f);
    EXPECT_EQ(heroY, 305.0f);
    // 201 pixels at 12 per step is about 201 / 12 + 1 = 17 passes; the slack of 3 allows for the
    // short last step and the leg end.
    EXPECT_NEAR(passes, 201 / 12 + 1, 3);
    EXPECT_EQ(macroPendingActions[1], 0);
    EXPECT_EQ(macroRunning[1], 1);
    // The end of the walk resets the previous distance to NO_PREV_DISTANCE, the same unknown state
    // a fresh walk starts from.
    EXPECT_EQ(walkPrevDistX, NO_PREV_DISTANCE);
    // More passes release nothing more.
    for (int i = 0; i < 5; ++i) {
        heroStepCountdown.store(0);
        HeroPass();
    }
    EXPECT_EQ(macroPendingActions[1], 0);
}

TEST_F(HeroPassTest, PlayersWalkReleasesNoMacro) {
    PlaceHero(100, 300, DIR_R);
    // walkOwnerMacro still names macro 1, but with walkOwnedByMacro 0 the finished walk must leave
    // that macro's pending action and running state alone.
    walkOwnerMacro = 1;  // left from an earlier scripted walk
    macroPendingActions[1] = 1;
    macroRunning[1] = 0;
    WalkHeroTo(200, 300);
    walkOwnedByMacro = 0;
    RunUntilIdle();
    EXPECT_EQ(heroWalking, 0);
    EXPECT_EQ(macroPendingActions[1], 1);
    EXPECT_EQ(macroRunning[1], 0);
}

TEST_F(HeroPassTest, MultiLegWalkVisitsEveryPointAndReleasesOnce) {
    // Runs the whole path twice, with saved rotate flags 0 and 1. Rotation is forced on during the
    // walk, and the saved value must be back when the walk ends.
    for (uint8_t rotate : {0, 1}) {
        ResetHero();
        ResetRuntime();
        macroCount = 3;
        for (int i = 0; i < 3; ++i) macros[i].active = 1;
        PlaceHero(100, 200, DIR_R);
        SetPath({{100, 200}, {250, 200}, {250, 290}, {400, 290}});
        savedRotateAtPathPoints = rotate;
        rotateAtPathPoints = 1;
        // Leg 1 runs from point 0 to point 1 and is started by WalkHeroTo; the pass itself starts
        // each later leg.
        pathLegIndex = 1;
        WalkHeroTo(250, 200);
        walkOwnerMacro = 2;
        walkOwnedByMacro = 1;
        macroPendingActions[2] = 1;
        macroRunning[2] = 0;
        int16_t highestLeg = pathLegIndex;
        int passes = 0;
        while ((heroWalking || heroTurning) && passes < 1000) {
            heroStepCountdown.store(0);
            HeroPass();
            ++passes;
            if (pathLegIndex > highestLeg) {
                // A leg ends when the look-ahead of four steps passes its point.
                const PathPoint p = pathPoints[pathLegIndex - 1];
                // Four steps of 12 pixels plus 1 for rounding: the hero is at most 49 pixels from
                // the point when its leg ends.
                EXPECT_LE(std::hypot(heroX - float(p.x), heroY - float(p.y)), 4.0f * 12.0f + 1.0f) << int(rotate);
                highestLeg = pathLegIndex;
            }
            if (heroWalking || heroTurning) {
                EXPECT_EQ(macroPendingActions[2], 1) << "released before the end";
            }
        }
        // Four points make three legs, and each must be reached.
        EXPECT_EQ(highestLeg, 3);
        EXPECT_EQ(heroX, 400.0f);
        EXPECT_EQ(heroY, 290.0f);
        EXPECT_EQ(macroPendingActions[2], 0);
        EXPECT_EQ(macroRunning[2], 1);
        EXPECT_EQ(rotateAtPathPoints, rotate) << "POINTROTATE restored";
    }
}

// From 100 toward 120 the first step lands on 112. The four-step look-ahead already passes 120,
// but with no previous distance the leg cannot end yet. The second pass ends it, snaps the hero
// onto 120 and draws him standing.
TEST_F(HeroPassTest, TargetBehindTheLookAheadEndsTheLegAtOnce) {
    PlaceHero(100, 300, DIR_R);
    WalkHeroTo(120, 300);
    heroStepCountdown.store(0);
    HeroPass();  // one step: the look-ahead already overshoots but the start distance is unknown
    EXPECT_EQ(heroWalking, 1);
    EXPECT_FLOAT_EQ(heroX, 112.0f);
    heroStepCountdown.store(0);
    HeroPass();
    EXPECT_EQ(heroWalking, 0);
    EXPECT_EQ(heroX, 120.0f);
    EXPECT_EQ(heroStandingDrawn, 1);
}

// Each case is delay, walk speed, fixed tempo, stepping aside and expected countdown. Delay 5
// minus speed 2 gives 3, speed 9 is held at 1, and fixed tempo ignores the speed and keeps 5. Both
// stepping-aside cases expect 2 whatever the delay and speed.
TEST_F(HeroPassTest, StepCountdown) {
    const struct {
        int32_t delay;
        uint16_t walkSpeed;
        uint8_t tempoFixed, aside;
        int32_t countdown;
    } cases[] = {{5, 0, 0, 0, 5}, {5, 2, 0, 0, 3}, {5, 9, 0, 0, 1}, {5, 2, 1, 0, 5}, {5, 2, 0, 1, 2}, {9, 0, 1, 1, 2}};
    for (const auto& c : cases) {
        ResetHero();
        PlaceHero(100, 300, DIR_R);
        WalkHeroTo(400, 300);
        heroStepDelay = c.delay;
        config.WalkSpeed = c.walkSpeed;
        heroTempoFixed = c.tempoFixed;
        steppingAside = c.aside;
        heroStepCountdown.store(0);
        HeroPass();
        EXPECT_EQ(heroStepCountdown.load(), c.countdown)
            << c.delay << " " << c.walkSpeed << " " << int(c.tempoFixed) << " " << int(c.aside);
        // Not due yet: nothing moves.
        const float x = heroX;
        // The countdown set by the previous pass is above zero, so this call only counts down.
        HeroPass();
        EXPECT_EQ(heroX, x);
    }
    // A turn waits 1.3 times as long.
    ResetHero();
    heroStepDelay = 10;
    config.WalkSpeed = 2;
    heroTempoFixed = 0;
    // A one-entry turn queue. With delay 10 and speed 2 its countdown must come out at 11.
    const TurnEntry e{13, 0, 1};
    SetTurnSequence(1, &e);
    heroStepCountdown.store(0);
    HeroPass();
    EXPECT_EQ(heroStepCountdown.load(), 11);
    // No step while the hero's insertion plays.
    heroStepCountdown.store(0);
    // While the hero's insertion runs, a due pass must leave the animation frame at 1.
    heroInsertionRunning = 1;
    HeroPass();
    EXPECT_EQ(heroAnimFrame, 1);
}

// Covers walking-turn animations 0 to 10 at half scale, both unmirrored and mirrored. Each one's
// end must move the hero by its walkTurnEnds offset times the scale, with x negated when mirrored,
// and switch to the table's walk frame. For example, animation 8 has x offset 85, so unmirrored
// the hero ends at 500 + 42.5.
TEST_F(HeroPassTest, WalkingTurnEndsMoveTheHero) {
    // Keeps heroScale at the 0.5 set in the loop while the turn ends move the hero.
    freezeHeroScale = 1;
    for (int16_t anim = 0; anim <= 10; ++anim)
        for (int16_t mirror : {1, -1}) {
            ResetHero();
            heroScale = 0.5f;
            PlaceHero(500, 300, DIR_D);
            const TurnEntry e{anim, 0, mirror};
            SetTurnSequence(1, &e);
            const int passes = RunUntilIdle();
            // One pass per frame of the animation.
            EXPECT_EQ(passes, heroAnimLengths[anim]) << anim;
            const WalkTurnEnd& end = walkTurnEnds[anim];
            EXPECT_FLOAT_EQ(heroX, 500.0f + float(end.x) * 0.5f * float(mirror)) << anim << " " << mirror;
            EXPECT_FLOAT_EQ(heroY, 300.0f + float(end.y) * 0.5f) << anim << " " << mirror;
            EXPECT_EQ(heroSpriteSet, mirror < 0 ? end.walkFrameMirrored : end.walkFrame) << anim << " " << mirror;
        }
    // The table as given: 1 and 5 show frame 3 when mirrored, else 9.
    EXPECT_EQ(walkTurnEnds[1].walkFrame, 9);
    EXPECT_EQ(walkTurnEnds[1].walkFrameMirrored, 3);
    EXPECT_EQ(walkTurnEnds[8].x, 85);
    // Standing rotations do not move the hero.
    ResetHero();
    PlaceHero(500, 300, DIR_D);
    const TurnEntry r[2] = {{17, 0, 1}, {18, 0, 1}};
    SetTurnSequence(2, r);
    // Animations 17 and 18 take four passes each, and the queue index ends past both entries.
    EXPECT_EQ(RunUntilIdle(), 8);
    EXPECT_EQ(heroX, 500.0f);
    EXPECT_EQ(turnQueueIndex, 2);
}

TEST_F(HeroPassTest, StayReleasesItsMacroAtTheEndOfTheQueue) {
    // TurnHeroByName for macro 1 marks that macro pending. The macro must stay stopped through
    // every turn frame and be released only once the queue is done.
    heroPlaced = 1;
    PlaceHero(300, 300, DIR_D);
    TurnHeroByName("L", 1);
    ASSERT_EQ(macroPendingActions[1], 1);
    int passes = 0;
    while (heroTurning && passes < 50) {
        EXPECT_EQ(macroRunning[1], 0);
        heroStepCountdown.store(0);
        HeroPass();
        ++passes;
    }
    EXPECT_EQ(passes, 8);  // 17+ and 18+, four frames each
    EXPECT_EQ(macroPendingActions[1], 0);
    EXPECT_EQ(macroRunning[1], 1);
    EXPECT_EQ(turnOwnedByMacro, 0);
    // The footstep of the turn was taken.
    EXPECT_EQ(turnFootstepDue, 0);
}

TEST_F(HeroPassTest, TurnBeforeAWalkThenTheWalk) {
    PlaceHero(300, 300, DIR_D);
    // Facing down, a target to the left first queues a standing turn of eight passes; only after
    // it does the walk begin, with a step of -12 in x.
    WalkHeroTo(100, 300);  // a standing turn to the left first
    ASSERT_EQ(heroTurning, 1);
    for (int i = 0; i < 8; ++i) {
        heroStepCountdown.store(0);
        HeroPass();
        EXPECT_EQ(heroX, 300.0f) << "no step while turning";
    }
    EXPECT_EQ(heroTurning, 0);
    EXPECT_EQ(heroWalking, 1);
    EXPECT_NEAR(heroStepX, -12.0f, 1e-4);
    heroStepCountdown.store(0);
    HeroPass();
    EXPECT_FLOAT_EQ(heroX, 288.0f);

    // A walk whose target was reached during the turn is released by the
    // final leg start.
    ResetHero();
    PlaceHero(300, 300, DIR_D);
    WalkHeroTo(100, 300);
    walkOwnerMacro = 0;
    walkOwnedByMacro = 1;
    macroPendingActions[0] = 1;
    macroRunning[0] = 0;
    // One pixel from the target before the first leg begins, so starting that leg must itself end
    // the walk, snap the hero to 100 and release macro 0.
    heroX = 101;  // as if a walking turn's offset had brought the hero there
    RunUntilIdle();
    EXPECT_EQ(macroPendingActions[0], 0);
    EXPECT_EQ(macroRunning[0], 1);
    EXPECT_EQ(heroWalking, 0);
    EXPECT_EQ(heroX, 100.0f);
}

// Each case is hero x, target x, scroll and expected direction, with 120 pixels kept at each edge
// of the 640-wide view. At 530 the hero is past 520, so the view scrolls right only while the
// target is past it too. With scroll 300 the left bound is 420, so 400 heading to 100 scrolls
// left. With scroll 200 the hero at 300 is left of 320 but walks right, so nothing scrolls.
TEST_F(HeroPassTest, WalkingNearTheViewsEdgeScrolls) {
    const struct {
        float x;
        int16_t target;
        uint16_t scroll;
        int16_t direction;
    } cases[] = {
        {530, 900, 0, 1},   // beyond 640 - 120, target beyond too
        {530, 600, 0, 1},   // the target is still beyond the bound
        {530, 515, 0, 0},   // target short of the bound
        {400, 900, 0, 0},   // inside the view
        {400, 100, 300, -1},  // left of scroll + 120
        {300, 600, 200, 0},
    };
    for (const auto& c : cases) {
        ResetHero();
        scrollDirection.store(0);
        sceneScrollX.store(c.scroll);
        // Facing the target means no turn is queued, so the single pass takes a step.
        PlaceHero(c.x, 300, c.target > c.x ? DIR_R : DIR_L);
        WalkHeroTo(c.target, 300);
        heroStepCountdown.store(0);
        HeroPass();
        EXPECT_EQ(scrollDirection.load(), c.direction) << c.x << " -> " << c.target;
    }
}

TEST_F(HeroPassTest, IdleAnimations) {
    // Mouse motion, buttons and a locking macro keep the hero awake.
    idleFrames = 10;
    // Mouse x differs from the 0 the fixture left, so this step sees motion and resets the count;
    // the next one, with no change, counts 1.
    mouseX.store(5);
    IdleStep();
    EXPECT_EQ(idleFrames, 0u);
    IdleStep();
    EXPECT_EQ(idleFrames, 1u);
    inputLockedByMacro = 1;
    IdleStep();
    EXPECT_EQ(idleFrames, 0u);
    inputLockedByMacro = 0;
    worldFrozen.store(1);
    IdleStep();
    EXPECT_EQ(idleFrames, 0u);
    worldFrozen.store(0);

    // Every facing of the normal set has its idle insertion; the W set has
    // one for the diagonal front only and first turns to the nearer one.
    // (GLOBAL.ICS is absent here: the insertion has no lines, so the pass
    // ends it at once.)
    randomSource = [] { return int32_t(1); };  // odd: KLFR and 34PKL
    const struct {
        uint8_t w;
        int16_t direction;
        int16_t turnTo;         // -1: no turn
        const char* insertion;  // "" for none
    } cases[] = {
        {0, DIR_D, -1, "KLFR"},   {0, DIR_LD, -1, "34PKL"}, {0, DIR_L, -1, "KLPRO"}, {0, DIR_LU, -1, "34TKL"},
        {0, DIR_U, -1, "KLTYL"},  {0, DIR_RU, -1, "34TKL"}, {0, DIR_R, -1, "KLPRO"}, {0, DIR_RD, -1, "34PKL"},
        {1, DIR_D, DIR_LD, ""},   {1, DIR_LD, -1, "MOW34"}, {1, DIR_L, DIR_LD, ""},  {1, DIR_LU, DIR_LD, ""},
        {1, DIR_U, DIR_LD, ""},   {1, DIR_RU, DIR_RD, ""},  {1, DIR_R, DIR_RD, ""},  {1, DIR_RD, -1, "MOW34"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "W " << int(c.w) << " direction " << c.direction);
        ResetHero();
        ResetSceneFilmPlayer();
        // Names the next section "-" so the check below can see that IdleStep wrote a new name
        // over it.
        std::snprintf(insertionSections[insertionSectionCount].name, sizeof insertionSections[0].name, "-");
        heroSpritesW = c.w;
        heroPlaced = 1;
        PlaceHero(300, 300, c.direction);
        // One past the limit, so this step is due to start an idle animation.
        idleFrames = IDLE_FRAMES_LIMIT + 1;
        IdleStep();
        if (c.turnTo >= 0) {
            EXPECT_EQ(heroTurning, 1);
            EXPECT_EQ(DirectionOfPose(heroFacing, heroMirror), c.turnTo);
            EXPECT_EQ(idleAnimationRunning, 0);
            EXPECT_EQ(turnOwnedByMacro, 0) << "nobody waits for an idle turn";
            continue;
        }
        EXPECT_EQ(heroTurning, 0);
        EXPECT_EQ(idleAnimationRunning, 1);
        EXPECT_EQ(idleFrames, IDLE_FRAMES_AFTER_START);
        EXPECT_EQ(heroInsertionRunning, 1);
        EXPECT_STREQ(insertionSections[insertionSectionCount].name, c.insertion);
        heroStepCountdown.store(0);
        // The insertion has no lines, so this pass ends it; the next IdleStep then sees it
        // finished and clears the running flag.
        HeroInsertionPass();
        IdleStep();
        EXPECT_EQ(idleAnimationRunning, 0);
    }
    heroSpritesW = 0;

    // Never while turning or in a scene without control.
    ResetHero();
    PlaceHero(300, 300, DIR_L);
    // In a scene without control, an overdue idle count starts nothing, and the hero keeps facing
    // left.
    noControlScene = 1;
    idleFrames = IDLE_FRAMES_LIMIT + 1;
    IdleStep();
    EXPECT_EQ(DirectionOfPose(heroFacing, heroMirror), DIR_L);
    EXPECT_EQ(idleAnimationRunning, 0);
}

TEST_F(HeroPassTest, PortraitsBlinkOnTheirOwnRhythm) {
    // A 132 x 132 panel and eye pictures of one colour each.
    std::vector<uint16_t> panel(2 + 132 * 132, 0);
    Picture* pic = reinterpret_cast<Picture*>(panel.data());
    pic->width = pic->height = 132;
    leftPanelPicture = pic;
    leftPanelKeepsOrientation = 1;
    leftPanelEyeX = 10;
    leftPanelEyeY = 20;
    std::vector<std::vector<uint8_t>> eyes;
    const uint16_t colours[3] = {0x1111, 0x2222, 0x3333};
    for (int i = 0; i < 3; ++i) {
        nbtools::PbmImage img;
        img.width = 4;
        img.height = 2;
        img.palette[1] = colours[i];
        img.indices.assign(8, 1);
        // The encoded buffers live in eyes, and the portrait tables point into them, so eyes must
        // outlive every BlinkPass call below.
        eyes.push_back(nbtools::EncodePbm(img, true));
        portraitEyes[0][i] = eyes.back().data();
        portraitEyeBytes[0][i] = uint32_t(eyes.back().size());
    }
    leftPortraitPerson = 0;
    rightPortraitPerson = -1;

    std::vector<uint16_t> shown;
    int blinkFrames = 0;
    for (int frame = 1; frame <= 200; ++frame) {
        BlinkPass();
        // Counts the frames of the blink, including the one where the frame counter reaches
        // BLINK_FRAMES, and samples the panel pixel at the eye position (10, 20), index 20 * 132 +
        // 10.
        if (portraitBlinking[BLINK_LEFT] || portraitBlinkFrame[BLINK_LEFT] == BLINK_FRAMES) {
            if (frame >= 150 && frame < 150 + BLINK_FRAMES) {
                ++blinkFrames;
                shown.push_back(pic->pixels[20 * 132 + 10]);
            }
        }
        if (frame < 150) {
            EXPECT_EQ(portraitBlinking[BLINK_LEFT], 0) << frame;
        }
    }
    EXPECT_EQ(blinkFrames, BLINK_FRAMES);
    EXPECT_EQ(portraitBlinking[BLINK_LEFT], 0);
    ASSERT_EQ(shown.size(), size_t(BLINK_FRAMES));
    // Open, half, closed, half, open: five frames each.
    for (int i = 0; i < BLINK_FRAMES; ++i) {
        // Frame i shows eye picture i / 5 of the sequence open, half, closed, half, open.
        const int eye = (int[]){0, 1, 2, 1, 0}[i / 5];
        EXPECT_EQ(shown[size_t(i)], colours[eye]) << i;
    }
    EXPECT_EQ(portraitBlinking[BLINK_RIGHT], 0) << "no right portrait";

    // The right panel blinks every 160 frames; a talking face is left to the talk.
    ResetHeroPass();
    rightPortraitPerson = 0;
    rightPanelPicture = nullptr;
    // After 160 passes the right portrait must have just begun its blink at frame 1.
    for (int frame = 1; frame <= 160; ++frame) BlinkPass();
    EXPECT_EQ(portraitBlinking[BLINK_RIGHT], 1);
    EXPECT_EQ(portraitBlinkFrame[BLINK_RIGHT], 1);
    faceTalking.store(1);
    rightPanelTalking = 1;
    // While the right face talks, the pass leaves its blink frame where it was.
    BlinkPass();
    EXPECT_EQ(portraitBlinkFrame[BLINK_RIGHT], 1);
    faceTalking.store(0);
    // Clears the global pointers into this test's local buffers before those buffers are freed.
    for (int i = 0; i < 3; ++i) portraitEyes[0][i] = nullptr;
    leftPanelPicture = nullptr;
    leftPortraitPerson = rightPortraitPerson = -1;
}

}  // namespace
