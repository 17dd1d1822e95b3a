// Headless play of the demo game for end-to-end tests: a fixture that starts
// the shell in the built demo directory (skipping when it is not built) with
// the cursor drawn as the program draws it, and the scripted mouse.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Screen.h"
#include "engine/Display.h"
#include "engine/Shell.h"
#include "platform/Window.h"
#include "scene/Cursor.h"
#include "scene/HotSpots.h"
#include "script/Compiler.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"

namespace demoplay {

inline void Post(platform::MsgKind kind, int32_t x = 0, int32_t y = 0) {
    platform::WindowMessage m;
    m.kind = kind;
    m.x = x;
    m.y = y;
    platform::PostMessage(m);
}

// A button message where the pointer is.
inline void Button(platform::MsgKind kind) {
    Post(kind, int32_t(mouseClientX.load()), int32_t(mouseClientY.load()));
}

// The hot point of the cursor in use sits at a fixed offset from the mouse;
// the mouse goes where that offset puts the hot point on (x, y) of the scene.
struct Aim {
    int32_t dx = 0, dy = 0;
    void Learn() {
        dx = hotPointX - mouseX.load();
        dy = hotPointY - mouseY.load();
    }
    void MoveTo(int32_t x, int32_t y) const { Post(platform::MsgKind::MouseMove, x - dx - viewX.load(), y - dy); }
};

inline int16_t MacroIndex(const char* name) {
    for (int16_t i = 0; i < macroCount; ++i)
        if (std::strcmp(macros[i].name, name) == 0) return i;
    return -1;
}

class DemoSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        demo_ = std::string(NOLT_BINARY_DIR) + "/demo/";
        if (!std::ifstream(demo_ + "RESOURCE/RESOURCE.PAK").good()) GTEST_SKIP() << "the demo data set is not built";
        ASSERT_NO_FATAL_FAILURE(session::StartHeadlessShell(demo_));
        hideSystemCursor.store(1);
        afterPresentHook = DrawCursor;  // as the program binds it
    }
    void TearDown() override {
        if (IsSkipped()) return;
        afterPresentHook = NoAfterPresent;
        session::StopHeadlessShell();
    }
    void Play(std::vector<session::Step> steps, uint64_t pollLimit) {
        EXPECT_EQ(session::PlaySession(std::move(steps), pollLimit), "");
    }

    IoRecorder io_;
    std::string demo_;
};

}  // namespace demoplay
