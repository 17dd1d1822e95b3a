#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/Display.h"
#include "platform/Platform.h"
#include "platform/Window.h"

namespace {

int64_t Proc(const platform::WindowMessage& m) { return platform::DefWindowProc(m); }

// The real backend's window, shown.
void OpenSdlWindow() {
    platform::SelectBackend(platform::Backend::Sdl);
    // The software renderer loads no GL driver, whose unloading leaves
    // allocations the leak checker cannot name.
    setenv("SDL_RENDER_DRIVER", "software", 0);
    ASSERT_TRUE(platform::CreateMainWindow("Nolt Belvari \x92", 640, 480, Proc));
    platform::ShowMainWindow();
}

// The real backend: a window on the X display shows a test pattern and the
// picture read back from the renderer is the pattern.
TEST(SdlDisplay, PresentsAPatternThatReadsBack) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    ASSERT_NO_FATAL_FAILURE(OpenSdlWindow());
    ASSERT_TRUE(platform::OpenDisplay(false, 640, 480, false));
    std::vector<uint16_t> pattern(1024 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 1024; ++x)
            pattern[y * 1024 + x] = static_cast<uint16_t>(((x / 8) & 0x1F) << 11 | ((y / 8) & 0x3F) << 5 | (x + y) % 32);
    platform::SetPresentCapture(true);
    const int left = 100;
    ASSERT_EQ(platform::PresentPixels(pattern.data() + left, 1024, 640, 480), platform::PresentResult::Ok);
    platform::SetPresentCapture(false);
    const uint16_t* v = platform::LastPresentedView();
    ASSERT_NE(v, nullptr);
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) wrong += v[y * 640 + x] != pattern[y * 1024 + left + x];
    EXPECT_EQ(wrong, 0);
    while (platform::PeekMessage()) {
        platform::WindowMessage m;
        platform::GetMessage(m);
    }
    // The window stays until the process ends, as in the game: shutting SDL
    // down unloads the libraries it opened, and the leak checker could no
    // longer tell their allocations from ours.
}

// A full-screen display given up: the window leaves full screen.
TEST(SdlDisplay, RestoreDesktopLeavesFullScreen) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    ASSERT_NO_FATAL_FAILURE(OpenSdlWindow());
    ASSERT_TRUE(platform::OpenDisplay(true, 640, 480, false));
    EXPECT_TRUE(platform::DisplayIsFullScreen());
    platform::CloseDisplay();
    EXPECT_TRUE(platform::DisplayIsFullScreen()) << "closing alone keeps the window over the screen";
    platform::RestoreDesktop();
    EXPECT_FALSE(platform::DisplayIsFullScreen());
}

}  // namespace
