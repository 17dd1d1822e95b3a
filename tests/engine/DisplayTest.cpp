/*
 * Exercises the engine's display layer on the headless platform: mode setting, with its set-up
 * presents and hooks, shut-down, presenting a viewport of the draw buffer, pacing presents by the
 * refresh period, recovery through the re-creation state, refresh-rate calibration, choosing a
 * mode from the desktop depth and device modes, and the debug text overlay. Most cases run under
 * the HeadlessShell fixture and start a display through its StartDisplay or ResetDisplay helpers.
 * The engine keeps its state in globals (videoState, the draw buffer, hooks, counters), so each
 * test resets the values it checks before reading them.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Display.h"
#include "engine/Screen.h"
#include "engine/Timers.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "support/ShellFixture.h"

namespace {

class DisplayTest : public HeadlessShell {
protected:
    // The desktop depth variable set by DesktopAndDeviceDecideTheMode is removed here as well, so
    // an assertion that ends that test early cannot carry its depth into later tests.
    void TearDown() override {
        unsetenv("NOLT_DESKTOP_BITS");
        HeadlessShell::TearDown();
    }
    // The value changes with both column and row and is truncated to 16 bits, so a view shifted by
    // any column or row shows as a mismatch; Pattern(384, 0) is 2688.
    static uint16_t Pattern(int x, int y) { return static_cast<uint16_t>(x * 7 + y * 1031); }
    // Fills 1024x480, the buffer the tests use after StartDisplay, stepping rows by drawPitch
    // rather than by width.
    static void Paint() {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 1024; ++x) drawPixels[y * drawPitch + x] = Pattern(x, y);
    }
};

// The counters sit at namespace scope so the captureless lambdas installed as hooks can reach
// them; each test zeroes the one it reads.
int restoredCalls = 0;
int afterCalls = 0;

TEST_F(DisplayTest, SetUpLeavesTheBufferLockedAndPresentsTwice) {
    platform::ShowMainWindow();
    Drain();
    ASSERT_EQ(EnumerateDisplayDevices([] { ++restoredCalls; }), 0);
    // The counters are zeroed after enumeration, so the single restored call expected below must
    // come from SetVideoMode.
    restoredCalls = afterCalls = 0;
    afterPresentHook = [] { ++afterCalls; };
    // Asks for a 640x480 view at 16 bits inside a 1024x480 draw buffer.
    ASSERT_EQ(SetVideoMode(VIDEO_WINDOWED, 640, 480, 16, 1024, 480, 0), 0);
    EXPECT_EQ(videoState.load(), VIDEO_RUNNING);
    EXPECT_EQ(videoFlags, VIDEO_WINDOWED);
    EXPECT_NE(drawPixels, nullptr);
    EXPECT_EQ(drawPitch, 1024);
    EXPECT_EQ(screenIs555, 0);
    EXPECT_EQ(restoredCalls, 1);
    EXPECT_EQ(afterCalls, 0) << "set-up presents skip the hook";
    EXPECT_EQ(platform::PresentedFrameCount(), 2u);
    ShutdownVideo();
    EXPECT_EQ(videoState.load(), VIDEO_NONE);
    // After shut-down a present does nothing but still reports success.
    EXPECT_EQ(PresentFrame(0), 0) << "nothing happens without a display";
}

// The window outlives the display (boxes are owned by it): after the shut-down
// it no longer covers the desktop.
TEST_F(DisplayTest, ShutdownLeavesFullScreen) {
    StartDisplay(VIDEO_FULL_SCREEN);
    ASSERT_TRUE(platform::DisplayIsFullScreen());
    ShutdownVideo();
    EXPECT_FALSE(platform::DisplayIsFullScreen());
    EXPECT_EQ(videoState.load(), VIDEO_NONE);
}

TEST_F(DisplayTest, PresentShowsTheViewAndKeepsTheLastValidRectangle) {
    StartDisplay();
    Paint();
    // 384 is the largest left edge at which a 640-wide view still fits the 1024-pixel buffer (384
    // + 640 = 1024).
    viewX.store(384);
    ASSERT_EQ(PresentFrame(0), 0);
    const uint16_t* v = platform::LastPresentedView();
    ASSERT_NE(v, nullptr);
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 3) ASSERT_EQ(v[y * 640 + x], Pattern(384 + x, y)) << x << "," << y;
    // 385 and 400 would run past the buffer's right edge and -1 lies before its left edge; each is
    // rejected and the previous rectangle is presented again, so the view still spans Pattern(384,
    // 0) to Pattern(1023, 479).
    for (int32_t bad : {385, 400, -1}) {
        viewX.store(bad);
        ASSERT_EQ(PresentFrame(0), 0);
        v = platform::LastPresentedView();
        EXPECT_EQ(v[0], Pattern(384, 0)) << bad;
        EXPECT_EQ(v[479 * 640 + 639], Pattern(1023, 479)) << bad;
        EXPECT_EQ(viewRect.left, 384);
    }
}

// However often the pump runs, a present happens at most once per period.
TEST_F(DisplayTest, PresentsArePacedByTheRefreshPeriod) {
    StartDisplay(VIDEO_FULL_SCREEN);
    EXPECT_EQ(refreshRate, 60);
    // With the clock counting 1'000'000'000 cycles per second, one 60 Hz frame is 16'666'666
    // cycles after integer division.
    EXPECT_EQ(cyclesPerFrame, 1'000'000'000 / 60);
    afterCalls = 0;
    afterPresentHook = [] { ++afterCalls; };
    uint64_t before = platform::PresentedFrameCount();
    uint64_t start = platform::MonotonicNs();
    int pumps = 0;
    // Runs for one second of the monotonic clock; since an idle pump rests at most 1 ms, more than
    // 200 pumps are expected, and allowing 58 to 60 presents leaves room for where the first
    // period falls.
    while (platform::MonotonicNs() - start < 1'000'000'000ull) {
        PumpMessages();  // rests at most 1 ms of manual time when idle
        ++pumps;
    }
    uint64_t frames = platform::PresentedFrameCount() - before;
    EXPECT_GT(pumps, 200);
    EXPECT_GE(frames, 58u);
    EXPECT_LE(frames, 60u);
    // Paced presents, unlike the set-up ones, each run the after-present hook.
    EXPECT_EQ(static_cast<uint64_t>(afterCalls), frames);
    before = platform::PresentedFrameCount();
    // With the clock not advanced between these calls, at most one present can become due.
    for (int i = 0; i < 1000; ++i) PresentIfDue();
    EXPECT_LE(platform::PresentedFrameCount() - before, 1u) << "no time passed";
}

TEST_F(DisplayTest, RecreationThroughState100) {
    StartDisplay();
    restoredCalls = 0;
    surfacesRestoredHook = [] { ++restoredCalls; };
    // With the headless failure flag set, the re-creation requested through VIDEO_RECREATE fails,
    // and the previous mode's flags and buffer width stay in place.
    platform::SetHeadlessDisplayFailure(true);
    videoState.store(VIDEO_RECREATE);
    EXPECT_NE(PresentIfDue(), 0);
    EXPECT_EQ(videoState.load(), VIDEO_RECREATE) << "a failed re-creation tries again later";
    EXPECT_EQ(videoFlags, VIDEO_WINDOWED);
    EXPECT_EQ(bufferWidth, 1024);
    platform::SetHeadlessDisplayFailure(false);
    // Once the flag is cleared the next call completes the re-creation, and the restored hook runs
    // only for this success.
    EXPECT_EQ(PresentIfDue(), 0);
    EXPECT_EQ(videoState.load(), VIDEO_RUNNING);
    EXPECT_EQ(restoredCalls, 1);
    EXPECT_EQ(drawPitch, 1024);
}

TEST(RefreshRate, FromMeasuredPeriods) {
    const uint64_t cps = 1'000'000'000;
    auto p = [&](uint64_t hz) { return cps / hz; };
    // In these cases an agreed rate is rounded down to a multiple of five (59 gives 55), and 120
    // is the result when the periods disagree, imply 450 Hz, exceed a fifth of a second or are
    // zero.
    struct Case {
        const char* what;
        std::vector<uint64_t> periods;
        int32_t rate;
    } cases[] = {
        {"59 three times", {p(59), p(59), p(59)}, 55},
        {"60", {p(60), p(60), p(60)}, 60},
        {"450 is implausible", {p(450), p(450), p(450)}, 120},
        {"disagreement, then agreement", {p(60), p(61), p(60), p(75), p(75), p(75)}, 75},
        {"no agreement", {p(60), p(61), p(62)}, 120},
        {"a period of over a fifth of a second", {cps / 4, cps / 4, cps / 4}, 120},
        {"zero periods", {0, 0, 0}, 120},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefreshRateFromPeriods(cps, c.periods.data(), static_cast<int32_t>(c.periods.size())), c.rate)
            << c.what;
}

TEST_F(DisplayTest, CalibrationMeasuresTheEmulatedBlanks) {
    StartDisplay();
    struct Case {
        int32_t hz, rate;
    } cases[] = {{60, 60}, {59, 55}, {75, 75}, {144, 140}, {450, 120}};
    for (const auto& c : cases) {
        platform::SetHeadlessRefreshRate(c.hz);
        CalibrateRefreshRate();
        EXPECT_EQ(refreshRate, c.rate) << c.hz;
        // cyclesPerFrame follows the chosen rate, not the emulated one: 144 Hz yields 140 and
        // 1'000'000'000 / 140 cycles.
        EXPECT_EQ(cyclesPerFrame, 1'000'000'000 / c.rate);
    }
}

TEST_F(DisplayTest, DesktopAndDeviceDecideTheMode) {
    platform::ShowMainWindow();
    Drain();
    struct Case {
        const char* bits;
        int32_t asked, flags, is555;
    } cases[] = {
        {"16", 1, VIDEO_WINDOWED, 0},     {"15", 1, VIDEO_WINDOWED, 1},    {"32", 1, VIDEO_FULL_SCREEN, 0},
        {"24", 1, VIDEO_FULL_SCREEN, 0},  {"16", 2, VIDEO_FULL_SCREEN, 0}, {"15", 2, VIDEO_FULL_SCREEN, 0},
    };
    for (const auto& c : cases) {
        ResetDisplay();
        setenv("NOLT_DESKTOP_BITS", c.bits, 1);
        ASSERT_EQ(EnumerateDisplayDevices(nullptr), 0);
        ASSERT_EQ(SetVideoMode(c.asked, 640, 480, 16, 1024, 480, 0), 0) << c.bits;
        EXPECT_EQ(videoFlags, c.flags) << c.bits << " asked " << c.asked;
        EXPECT_EQ(screenIs555, c.is555) << c.bits << " asked " << c.asked;
        EXPECT_EQ(platform::DisplayIsFullScreen(), c.flags == VIDEO_FULL_SCREEN);
    }
    unsetenv("NOLT_DESKTOP_BITS");

    // A device with only an RGB555 mode, and one without any 640x480x16 mode.
    ResetDisplay();
    ASSERT_EQ(EnumerateDisplayDevices(nullptr), 0);
    // Giving the first mode the red and green masks of RGB555 makes the full-screen mode RGB555.
    displayDevices[0].modes[0].redMask = 0x7C00;
    displayDevices[0].modes[0].greenMask = 0x03E0;
    EXPECT_EQ(SetVideoMode(VIDEO_FULL_SCREEN, 640, 480, 16, 1024, 480, 0), 0);
    EXPECT_EQ(screenIs555, 1);
    ResetDisplay();
    ASSERT_EQ(EnumerateDisplayDevices(nullptr), 0);
    // A height of 400 leaves no 640x480x16 mode, so every request, whether windowed, full screen,
    // 0 or 8 bits deep, returns -2 and no display starts.
    displayDevices[0].modes[0].height = 400;
    EXPECT_EQ(SetVideoMode(VIDEO_FULL_SCREEN, 640, 480, 16, 1024, 480, 0), -2);
    EXPECT_EQ(SetVideoMode(VIDEO_WINDOWED, 640, 480, 16, 1024, 480, 0), -2);
    EXPECT_EQ(SetVideoMode(0, 640, 480, 16, 1024, 480, 0), -2);
    EXPECT_EQ(SetVideoMode(VIDEO_WINDOWED, 640, 480, 8, 1024, 480, 0), -2);
    EXPECT_EQ(videoState.load(), VIDEO_NONE);
    platform::SetHeadlessDisplayFailure(true);
    displayDevices[0].modes[0].height = 480;
    // A usable mode on a failing platform display returns -1 instead, leaving the state at
    // VIDEO_NONE and the buffer width at 0.
    EXPECT_EQ(SetVideoMode(VIDEO_WINDOWED, 640, 480, 16, 1024, 480, 0), -1);
    EXPECT_EQ(videoState.load(), VIDEO_NONE);
    EXPECT_EQ(bufferWidth, 0);
}

TEST_F(DisplayTest, DebugTextBoxIsClipped) {
    StartDisplay();
    std::fill(drawPixels, drawPixels + 1024 * 480, 0xFFFF);
    // The box starts 24 columns and 10 rows from the buffer's corner, so it is cut at the corner
    // pixel (1023, 479), which it still darkens, while the row just above it stays white.
    DrawDebugText(1000, 470, "%s", "far too long for the space left");
    EXPECT_EQ(drawPixels[470 * 1024 + 1000], 0);
    EXPECT_EQ(drawPixels[479 * 1024 + 1023], 0);
    EXPECT_EQ(drawPixels[469 * 1024 + 1000], 0xFFFF);
    // An x of 10005 selects the large-font form, which draws no box, so the white pixel at column
    // 5 of row 0 stays white.
    DrawDebugText(10005, 0, "hidden");
    EXPECT_EQ(drawPixels[5], 0xFFFF);
}

TEST_F(DisplayTest, DebugTextIsWrittenInYellow) {
    StartDisplay();
    // Counts pixels equal to 0xFFE0, RGB565 yellow (full red and green, no blue), in the half-open
    // rectangle.
    auto yellowIn = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        int n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) n += drawPixels[y * 1024 + x] == 0xFFE0;
        return n;
    };
    // On a blue background, yellow must appear in the area of the box, while the column just left
    // of the text origin keeps the background.
    std::fill(drawPixels, drawPixels + 1024 * 480, 0x001F);
    DrawDebugText(10, 40, "%s ---> %s", "INIT", "WALKTO");
    EXPECT_GT(yellowIn(10, 40, 300, 60), 0);
    EXPECT_EQ(drawPixels[40 * 1024 + 9], 0x001F);
    // The large-font form draws its text without the box.
    std::fill(drawPixels, drawPixels + 1024 * 480, 0x001F);
    DrawDebugText(10005, 100, "M");
    EXPECT_GT(yellowIn(5, 100, 40, 125), 0);
}

}  // namespace
