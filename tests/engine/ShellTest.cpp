/*
 * Runs the shell on the headless platform backend. It covers WinMain's single-instance lock, how
 * the program ends with no menu bound and when the window is closed, and, under the HeadlessShell
 * fixture, the window procedure and the message pump. Tests that start WinMain point
 * NOLT_LOCK_FILE at a fresh directory, so they never meet another run's lock. Several tests drive
 * time by hand through SetHeadlessEventSource, whose callback runs at every message check and may
 * post messages or fire the tick timer. The callback must be cleared again so later tests do not
 * inherit it.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "engine/Display.h"
#include "engine/Screen.h"
#include "engine/Shell.h"
#include "engine/Timers.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "support/IoRecorder.h"
#include "support/ShellFixture.h"

using platform::MsgKind;

namespace {

TEST(Instance, SecondInstanceReturnsOneAtOnce) {
    TestDir dir("instance");
    std::string lock = dir / "game.lock";
    setenv("NOLT_LOCK_FILE", lock.c_str(), 1);
    int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Holding this exclusive lock makes WinMain find another instance already running.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);  // the running game
    platform::SelectBackend(platform::Backend::Headless);
    // WinMain returns 1 at once and creates no window.
    EXPECT_EQ(WinMain(), 1);
    EXPECT_FALSE(platform::HasMainWindow()) << "no window for a second instance";
    close(fd);
    unsetenv("NOLT_LOCK_FILE");
}

// The engine alone, no layer bound: the shell starts, finds no main menu,
// and ends as after Quit.
TEST(Instance, WithoutBoundLayersTheProgramEndsAsAfterQuit) {
    TestDir dir("unbound");
    std::string lock = dir / "game.lock";
    setenv("NOLT_LOCK_FILE", lock.c_str(), 1);
    platform::SelectBackend(platform::Backend::Headless);
    platform::SetManualTime(true);
    // Clears shell state left by earlier tests; manual time keeps the run independent of the wall
    // clock.
    ResetShell();
    EXPECT_EQ(WinMain(), 0);
    // With no menu bound, the choice ends as 1 and video is never started.
    EXPECT_EQ(mainMenuChoice, 1);
    EXPECT_EQ(videoState.load(), VIDEO_NONE);
    // Undoes the display, timer and window state the run left behind.
    ResetDisplay();
    ResetTimers();
    platform::ResetWindow();
    platform::SetManualTime(false);
    unsetenv("NOLT_LOCK_FILE");
}

TEST(ShellDeath, ClosingTheWindowSaysByeAndExitsOne) {
    // The threadsafe style re-executes the test binary to run this death test, instead of forking
    // the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestDir dir("close");
    std::string lock = dir / "game.lock";
    setenv("NOLT_LOCK_FILE", lock.c_str(), 1);
    // In the child, standard output goes to standard error, because EXPECT_EXIT matches its
    // pattern there. The fifth message check posts Close, and the menu hook pumps until the pump
    // returns nonzero. std::exit(7) runs only if WinMain returns, which makes the exit code differ
    // from the expected 1.
    EXPECT_EXIT(
        {
            dup2(2, 1);  // ExitProgram prints on standard output
            platform::SelectBackend(platform::Backend::Headless);
            platform::SetHeadlessEventSource([] {
                static int calls = 0;
                // Close goes out on the fifth message check.
                if (++calls == 5) platform::PostMessage({MsgKind::Close, 0, 0, 0});
            });
            // The engine alone: a menu that waits for the window to close.
            shellHooks.mainMenu = [](int32_t, PumpCallback pump) -> int32_t {
                // Loops on the pump until it reports nonzero.
                while (!pump()) {
                }
                return 1;
            };
            WinMain();
            std::exit(7);
        },
        ::testing::ExitedWithCode(1), "OK. Bye!\n");
    // Only the parent gets here.
    unsetenv("NOLT_LOCK_FILE");
}

class ShellTest : public HeadlessShell {};

// Stays -1 until a nested pump has run, so the test can tell the nested call happened.
int32_t innerPump = -1;
int64_t ReentrantProc(const platform::WindowMessage& m) {
    // Pumps again while the outer pump is still handling this message.
    if (m.kind == MsgKind::MouseMove) innerPump = PumpMessages();
    return MainWndProc(m);
}

TEST_F(ShellTest, PumpCalledFromAMessageReturnsAtOnce) {
    StartDisplay();
    platform::ResetWindow();
    ASSERT_TRUE(platform::CreateMainWindow("t", 640, 480, ReentrantProc));
    Post(MsgKind::Activate, platform::ACTIVATE_ACTIVE);
    Drain();
    Post(MsgKind::MouseMove, 0, 5, 6);
    Post(MsgKind::MouseMove, 0, 7, 8);
    // The outer pump handles the first MouseMove, whose handler pumps again. The nested call
    // returns 0 without taking a message, so the second MouseMove stays queued and mouseX is 5.
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_EQ(innerPump, 0);
    EXPECT_EQ(mouseX.load(), 5) << "one message per pass; the inner pump took none";
    EXPECT_TRUE(platform::PeekMessage());
    quitRequested.store(1);
    // With quitRequested set, the pump returns 1 before taking the queued message. The flag is
    // cleared afterwards so later pumping is not cut short.
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_TRUE(platform::PeekMessage()) << "a quit request returns before any message";
    quitRequested.store(0);
}

// The event source runs at every message check: it advances the tick, and
// takes the window away at call 3 and gives it back at call 20.
std::vector<uint32_t> ticksSeen;
// Each case of the deactivation test sets the message posted at call 3.
platform::WindowMessage awayMessage;
// Reset before each case.
int sourceCalls = 0;
void AwayAndBack() {
    ++sourceCalls;
    // Each call fires the tick slot once, so the tick only stands still while the timers are
    // paused.
    OnMultimediaTimer(TIMER_SLOT_TICK);
    ticksSeen.push_back(tickCount.load());
    if (sourceCalls == 3) platform::PostMessage(awayMessage);
    if (sourceCalls == 20) {
        // A restore followed by an activation brings the window back, and the test expects this
        // pair to resume the timers.
        platform::PostMessage({MsgKind::Size, 0, 0, platform::SIZE_RESTORED});
        platform::PostMessage({MsgKind::Activate, 0, 0, platform::ACTIVATE_ACTIVE});
    }
}

TEST_F(ShellTest, DeactivationStopsWaitsUntilReactivation) {
    StartDisplay();
    const platform::WindowMessage cases[] = {{MsgKind::Activate, 0, 0, platform::ACTIVATE_INACTIVE},
                                             {MsgKind::Size, 0, 0, platform::SIZE_MINIMIZED}};
    for (const auto& away : cases) {
        awayMessage = away;
        ticksSeen.clear();
        sourceCalls = 0;
        tickCount.store(0);
        platform::SetHeadlessEventSource(AwayAndBack);
        // The wait keeps checking messages until five ticks pass, so the frozen stretch makes it
        // take at least 22 source calls.
        WaitMs(25);  // 5 ticks
        platform::SetHeadlessEventSource(nullptr);
        ASSERT_GE(ticksSeen.size(), 22u);
        // While away the pump never returned and game time stood still.
        for (int call = 5; call < 20; ++call) EXPECT_EQ(ticksSeen[call], ticksSeen[4]) << int(away.kind) << call;
        EXPECT_GT(tickCount.load(), 5u);
        // The pump resumed the timers and cleared the pending resume.
        EXPECT_EQ(timersPaused.load(), 0u) << "resumed by the pump";
        EXPECT_EQ(resumeNeeded.load(), 0u);
        EXPECT_EQ(appActive.load(), 1u);
    }
}

TEST_F(ShellTest, MouseStateFollowsMessages) {
    StartDisplay();
    // viewX is added to the client x, so client 10 gives mouseX 394. y passes unchanged, and
    // mouseClientX keeps 10.
    viewX.store(384);
    struct Step {
        MsgKind kind;
        // buttons is a bit mask with left 1, right 2 and middle 4, and each per-button field holds
        // its own bit. Pressing all three gives 7; releasing left leaves 6, then right leaves 4.
        uint32_t buttons, left, right, middle;
    } steps[] = {
        {MsgKind::LButtonDown, 1, 1, 0, 0}, {MsgKind::RButtonDown, 3, 1, 2, 0}, {MsgKind::MButtonDown, 7, 1, 2, 4},
        {MsgKind::LButtonUp, 6, 0, 2, 4},   {MsgKind::RButtonUp, 4, 0, 0, 4},   {MsgKind::MButtonUp, 0, 0, 0, 0},
    };
    Post(MsgKind::MouseMove, 0, 10, 20);
    Drain();
    EXPECT_EQ(mouseX.load(), 394);
    EXPECT_EQ(mouseY.load(), 20);
    EXPECT_EQ(mouseClientX.load(), 10);
    for (const auto& s : steps) {
        Post(s.kind);
        Drain();
        EXPECT_EQ(mouseButtons.load(), s.buttons) << int(s.kind);
        EXPECT_EQ(mouseLeft.load(), s.left);
        EXPECT_EQ(mouseRight.load(), s.right);
        EXPECT_EQ(mouseMiddle.load(), s.middle);
    }
}

TEST_F(ShellTest, WindowProcedureAnswers) {
    StartDisplay();
    // SysKeyDown with KEY_F10 is answered 1, any other key 0, and a move command in a window 0.
    EXPECT_EQ(MainWndProc({MsgKind::SysKeyDown, 0, 0, platform::KEY_F10}), 1);
    EXPECT_EQ(MainWndProc({MsgKind::SysKeyDown, 0, 0, 0x41}), 0);
    EXPECT_EQ(MainWndProc({MsgKind::SysCommand, 0, 0, platform::SYSCOMMAND_MOVE}), 0) << "windowed";
    EXPECT_EQ(MainWndProc({MsgKind::Paint, 0, 0, 0}), 0);

    // The system pointer: shown over an inactive window or when the game
    // shows its own pointer nowhere.
    hideSystemCursor.store(1);
    MainWndProc({MsgKind::SetCursor, 0, 0, 0});
    EXPECT_FALSE(platform::SystemCursorVisible());
    hideSystemCursor.store(0);
    // SetCursor returns 1 when it shows the system pointer.
    EXPECT_EQ(MainWndProc({MsgKind::SetCursor, 0, 0, 0}), 1);
    EXPECT_TRUE(platform::SystemCursorVisible());

    EXPECT_EQ(MainWndProc({MsgKind::DisplayChange, 0, 0, 0}), 1);
    EXPECT_EQ(videoState.load(), VIDEO_RECREATE);
    int32_t restored = 0;
    // The hook lambda captures nothing, so it reaches the local count through this static pointer.
    static int32_t* counter;
    counter = &restored;
    surfacesRestoredHook = [] { ++*counter; };
    // Advancing the manual clock makes a present due. That present re-creates the surfaces and
    // calls the hook once.
    platform::AdvanceManualClock(50'000'000);
    PresentIfDue();
    EXPECT_EQ(videoState.load(), VIDEO_RUNNING) << "re-created at the next present";
    EXPECT_EQ(restored, 1);
}

TEST_F(ShellTest, FullScreenSwallowsWindowCommands) {
    StartDisplay(VIDEO_FULL_SCREEN);
    // In full screen each of these commands is swallowed with 1, unlike the windowed move earlier.
    for (uint32_t c : {platform::SYSCOMMAND_SIZE, platform::SYSCOMMAND_MOVE, platform::SYSCOMMAND_MINIMIZE,
                       platform::SYSCOMMAND_MAXIMIZE, platform::SYSCOMMAND_MONITORPOWER})
        EXPECT_EQ(MainWndProc({MsgKind::SysCommand, 0, 0, c}), 1) << c;
    hideSystemCursor.store(0);
    MainWndProc({MsgKind::SetCursor, 0, 0, 0});
    EXPECT_FALSE(platform::SystemCursorVisible()) << "never over a full-screen game";
}

TEST_F(ShellTest, CurtainBlackensTheViewRows) {
    StartDisplay();
    // Every pixel is set to 0xFFFF, so any pixel the curtain leaves alone still shows it.
    std::fill(drawPixels, drawPixels + 1024 * 480, 0xFFFF);
    CloseCurtainFast();
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) ASSERT_EQ(drawPixels[y * drawPitch + x], 0) << x << "," << y;
        // Only the 640 view columns are blackened; the pixel just past them in each row keeps
        // 0xFFFF.
        EXPECT_EQ(drawPixels[y * drawPitch + 640], 0xFFFF);
    }
    // The slow curtain waits 5 ms every fifth step: 48 waits and the last 50 ms.
    std::fill(drawPixels, drawPixels + 1024 * 480, 0xFFFF);
    // Each message check during the curtain's waits fires one tick, so the tick count shows the
    // waits were made; 48 * 2 + 11 is 107.
    platform::SetHeadlessEventSource([] { OnMultimediaTimer(TIMER_SLOT_TICK); });
    tickCount.store(0);
    CloseCurtain();
    platform::SetHeadlessEventSource(nullptr);
    EXPECT_EQ(drawPixels[479 * drawPitch + 639], 0);
    EXPECT_EQ(drawPixels[1 * drawPitch], 0);
    EXPECT_GE(tickCount.load(), 48u * 2 + 11);
}

}  // namespace
