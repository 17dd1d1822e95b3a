/*
 * SetUp selects the headless backend in manual time, resets platform and engine state, then
 * creates the main window and starts the timers around PumpMessages. TearDown stops the timers
 * before resetting the same state. StartDisplay must run after SetUp, because it needs the window
 * and the message pump.
 */
#include "support/ShellFixture.h"

#include "engine/Screen.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"

void HeadlessShell::SetUp() {
    platform::SelectBackend(platform::Backend::Headless);
    platform::SetManualTime(true);
    platform::ResetWindow();
    platform::ResetHeadlessDisplay();
    platform::SetMessageBoxProvider(nullptr);
    ResetShell();
    ResetTimers();
    ResetDisplay();
    // A failed ASSERT in SetUp ends it early, and gtest then skips the test body.
    ASSERT_TRUE(platform::CreateMainWindow("Nolt Belvari", 300, 300, MainWndProc));
    ASSERT_EQ(InitTimers(PumpMessages), 0);
}

void HeadlessShell::TearDown() {
    ShutdownTimers();
    ResetDisplay();
    ResetTimers();
    ResetShell();
    platform::ResetWindow();
    platform::ResetHeadlessDisplay();
    platform::SetMessageBoxProvider(nullptr);
    platform::SetManualTime(false);
}

void HeadlessShell::StartDisplay(int32_t flags) {
    platform::ShowMainWindow();
    Drain();
    // The display is set up only after the shown window's messages have made the application
    // active.
    ASSERT_EQ(appActive.load(), 1u);
    ASSERT_EQ(EnumerateDisplayDevices(OnSurfacesRestored), 0);
    ASSERT_EQ(SetVideoMode(flags, 640, 480, 16, 1024, 480, 0), 0);
    Drain();
}

void HeadlessShell::Drain() {
    // Capped at 100 pumps, so messages posted while pumping cannot loop forever.
    for (int i = 0; i < 100 && platform::PeekMessage(); ++i) PumpMessages();
}
