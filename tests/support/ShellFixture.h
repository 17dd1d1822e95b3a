// A headless shell in manual time: window, timers and a windowed display set
// up as WinMain does it, without the instance lock or the main loop.
#pragma once
#include <gtest/gtest.h>

#include "engine/Display.h"
#include "engine/Shell.h"
#include "engine/Timers.h"
#include "platform/Window.h"

class HeadlessShell : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Windowed (1) or full screen (2), as the display set-up leaves it.
    void StartDisplay(int32_t flags = VIDEO_WINDOWED);
    // Calls PumpMessages until the queue is empty.
    static void Drain();
    static void Post(platform::MsgKind kind, uint32_t param = 0, int32_t x = 0, int32_t y = 0) {
        platform::PostMessage({kind, x, y, param});
    }
};
