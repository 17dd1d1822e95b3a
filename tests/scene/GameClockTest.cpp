// The game clock and the scroll tick, called by hand (no timer threads).
#include <gtest/gtest.h>

#include "engine/Compositor.h"
#include "engine/Display.h"
#include "engine/Screen.h"
#include "engine/Shell.h"
#include "platform/Pointer.h"
#include "platform/Window.h"
#include "scene/GameClock.h"
#include "scene/Scene.h"
#include "script/Runtime.h"
#include "script/Variables.h"

namespace {

// Resets the clock, variables, scene description, shell and window both before and after each
// test, so every test starts with the pointer inside the window and the periodic countdown at its
// start value.
class GameClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameClock();
        ResetVariables();
        ResetSceneDescription();
        ResetShell();
        platform::ResetWindow();
        platform::SetPointerInsideClientArea(true);
        periodicHookCountdown.store(PERIODIC_COUNTDOWN_START);
        sceneBackdropReady.store(0);
        viewX.store(0);
    }
    void TearDown() override {
        ResetGameClock();
        ResetVariables();
        ResetSceneDescription();
        ResetShell();
        platform::ResetWindow();
        platform::SetPointerInsideClientArea(true);
        sceneBackdropReady.store(0);
        viewX.store(0);
    }
    static void Ticks(int n) {
        // Calls the tick directly, so the counts below depend only on the number of calls.
        for (int i = 0; i < n; ++i) GameClockTick();
    }
};

TEST_F(GameClockTest, ThirtyThreeTicksGiveElevenStepsAndTwelvePasses) {
    Ticks(33);
    // The credits gate drops once per tick, the cursor countdown 11 times in 33 ticks, and the
    // step and periodic countdowns once per pass, 12 times.
    EXPECT_EQ(creditsGate.load(), -33);
    EXPECT_EQ(cursorCountdown.load(), -11);
    EXPECT_EQ(heroStepCountdown.load(), -12);
    EXPECT_EQ(periodicHookCountdown.load(), PERIODIC_COUNTDOWN_START - 12);
}

TEST_F(GameClockTest, AutoIncrementWrapsFromAboveItsMaximumToItsMinimum) {
    SetVariable(0, 5);
    SetAutoIncRange(0, 3, 6);
    for (int i = 0; i < 64; ++i) GameClockPass();
    // Variable 0 starts at 5 with range 3 to 6. The first 64 passes take it to 6; the next 64
    // would take it past 6, so it wraps to 3.
    EXPECT_EQ(GetVariable(0), 6);
    for (int i = 0; i < 64; ++i) GameClockPass();
    EXPECT_EQ(GetVariable(0), 3);
}

TEST_F(GameClockTest, FrozenWorldStopsThePassesButNotTheCursorOrCreditsCounters) {
    clockAnimaCount.store(2);
    animaCountdown[0].store(10);
    animaCountdown[2].store(10);  // beyond the scene's animations
    talkTimer.store(4);
    personInsertionCountdown[3].store(1);
    faceTalking.store(1);
    worldFrozen.store(1);
    Ticks(30);
    // While frozen, no pass runs: the periodic, talk and animation counters hold, and only the
    // cursor and credits counters move.
    EXPECT_EQ(periodicHookCountdown.load(), PERIODIC_COUNTDOWN_START);
    EXPECT_EQ(talkTimer.load(), 4);
    EXPECT_EQ(animaCountdown[0].load(), 10);
    EXPECT_EQ(talkTicks.load(), 0);
    EXPECT_EQ(cursorCountdown.load(), -10);
    EXPECT_EQ(creditsGate.load(), -30);

    worldFrozen.store(0);
    Ticks(33);  // 12 passes
    EXPECT_EQ(talkTimer.load(), 0);                  // stops at 0
    EXPECT_EQ(personInsertionCountdown[3].load(), 0);  // stops at 0
    // Animation countdowns are not clamped, 10 - 12 = -2, and slot 2 lies beyond clockAnimaCount
    // 2, so it is skipped.
    EXPECT_EQ(animaCountdown[0].load(), -2);
    EXPECT_EQ(animaCountdown[2].load(), 10);
    EXPECT_EQ(talkTicks.load(), 12);
}

struct ScrollCase {
    const char* what;
    bool wide;
    int16_t direction;
    uint16_t start;
    int16_t min, max;
    uint16_t expectScroll;
};

class EdgeScrollTest : public GameClockTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(EdgeScrollTest, MovesTheViewAndThePointerByFourUpToTheBound) {
    const ScrollCase& c = GetParam();
    wideBackground.store(c.wide ? 1 : 0);
    scrollDirection.store(c.direction);
    sceneScrollX.store(c.start);
    viewX.store(c.start);
    minScrollX.store(c.min);
    maxScrollX.store(c.max);
    mouseX.store(c.start + 300);
    // Each tick moves 4 pixels, so three ticks cover 12. From 372 the view reaches the 376 bound
    // in one tick, and 100 going left ends at 88, or at 96 when that is the minimum.
    for (int i = 0; i < 3; ++i) GameScrollTick();
    EXPECT_EQ(sceneScrollX.load(), c.expectScroll) << c.what;
    EXPECT_EQ(viewX.load(), c.expectScroll) << c.what;
    // The pointer moves with the view, keeping its 300-pixel offset.
    EXPECT_EQ(mouseX.load(), c.expectScroll + 300) << c.what;
    EXPECT_EQ(scrollTickCount.load(), 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, EdgeScrollTest,
                         ::testing::Values(ScrollCase{"right to the bound", true, 1, 372, 0, 376, 376},
                                           ScrollCase{"left", true, -1, 100, 0, 376, 88},
                                           ScrollCase{"left to a raised bound", true, -1, 100, 96, 376, 96},
                                           ScrollCase{"not wide", false, 1, 0, 0, 376, 0},
                                           ScrollCase{"no direction", true, 0, 40, 0, 376, 40}));

TEST_F(GameClockTest, EdgeScrollingFlagTellsWhetherTheLastTickMovedTheView) {
    wideBackground.store(1);
    maxScrollX.store(8);
    scrollDirection.store(1);
    GameScrollTick();
    EXPECT_EQ(edgeScrolling.load(), 1);
    GameScrollTick();
    GameScrollTick();
    // Two ticks reach the bound of 8, so the third moves nothing and the flag drops to 0.
    EXPECT_EQ(edgeScrolling.load(), 0);
}

TEST_F(GameClockTest, PointerOutsideTheWindowReleasesTheButtonsOnEveryThirdTick) {
    clockVideoFlags.store(VIDEO_WINDOWED);
    GameScrollTick();  // test 0: inside
    EXPECT_EQ(hideSystemCursor.load(), 1u);
    platform::SetPointerInsideClientArea(false);
    mouseButtons.store(3);
    mouseLeft.store(1);
    mouseRight.store(2);
    GameScrollTick();
    GameScrollTick();
    EXPECT_EQ(mouseButtons.load(), 3u);  // ticks 1 and 2 test nothing
    GameScrollTick();
    // The pointer is tested on ticks 0 and 3; the fourth call is tick 3 and releases every button.
    EXPECT_EQ(mouseButtons.load(), 0u);
    EXPECT_EQ(mouseLeft.load(), 0u);
    EXPECT_EQ(mouseRight.load(), 0u);
    EXPECT_EQ(hideSystemCursor.load(), 0u);
    // Each test asks the window to apply the cursor again.
    int setCursor = 0;
    platform::WindowMessage m;
    while (platform::PeekMessage() && platform::GetMessage(m))
        if (m.kind == platform::MsgKind::SetCursor) ++setCursor;
    // One cursor message for each of the two tested ticks.
    EXPECT_EQ(setCursor, 2);
}

TEST_F(GameClockTest, FullScreenAlwaysHidesTheSystemCursor) {
    clockVideoFlags.store(VIDEO_FULL_SCREEN);
    platform::SetPointerInsideClientArea(false);
    mouseButtons.store(1);
    GameScrollTick();
    EXPECT_EQ(hideSystemCursor.load(), 1u);
    // In full screen the outside pointer releases nothing.
    EXPECT_EQ(mouseButtons.load(), 1u);
}

TEST_F(GameClockTest, BusyCursorShowsTheDiscFramesWhileTheBackdropIsUp) {
    for (int i = 0; i < DISC_CURSOR_FRAMES; ++i) discCursorFrames[i].bytes[0] = uint8_t(i);
    GameScrollTick();
    EXPECT_EQ(cursorImage.load(), nullptr);  // no backdrop: no disc
    sceneBackdropReady.store(1);
    GameScrollTick();
    // The disc appears only once the backdrop is ready; it advances to frame 1 and the countdown
    // restarts at CURSOR_FRAME_DELAY.
    EXPECT_EQ(cursorImage.load(), discCursorFrames[1].picture());
    EXPECT_EQ(cursorCountdown.load(), CURSOR_FRAME_DELAY);
    // Only the first ten frames turn.
    cursorFrame.store(9);
    cursorCountdown.store(0);
    GameScrollTick();
    // From frame 9 the next frame is 0, so the disc cycles through the first ten frames.
    EXPECT_EQ(cursorImage.load(), discCursorFrames[0].picture());
}

}  // namespace
