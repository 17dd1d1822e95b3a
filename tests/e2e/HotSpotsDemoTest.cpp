// The demo game runs headless in this process with scripted mouse messages:
// the pointer sprite follows the mouse, the panel chooses the look cursor,
// and its click on an element starts the element's look macro. Time is manual: every message
// poll of the pump is one 5 ms tick, and the game's timer slots are called
// from it as the scheduler would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Display.h"
#include "engine/Files.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "engine/Text.h"
#include "engine/Timers.h"
#include "game/GameFlow.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "scene/Cursor.h"
#include "scene/Elements.h"
#include "scene/GameClock.h"
#include "scene/HotSpots.h"
#include "scene/Refresh.h"
#include "scene/Scene.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "support/DemoPlay.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"

namespace {

using namespace session;
using namespace demoplay;

constexpr int16_t OPCODE_TALK = 11;

const Sprite* PointerSprite() {
    const int16_t i = FindSprite(cursorLayer);
    return i >= 0 ? &sprites[i] : nullptr;
}

class HotSpotsDemoTest : public DemoSessionTest {
protected:
    void Play(std::vector<Step> steps) { DemoSessionTest::Play(std::move(steps), 100000); }
};

TEST_F(HotSpotsDemoTest, PointerFollowsTheMouseAndALookClickStartsTheElementsMacro) {
    int32_t targetX = -1, targetY = -1;
    int16_t lookMacro = -1;
    config.BulletOnOff = 1;
    std::vector<Step> steps = {
        Frames(10),
        MoveTo(320, 100),
        Frames(3),
        Do([] {
            // The walk arrow, centred on the mouse.
            const Sprite* p = PointerSprite();
            ASSERT_NE(p, nullptr);
            const Picture* shown = cursorImage.load();
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(p->visible);
            EXPECT_EQ(p->x, mouseX.load() - shown->width / 2);
            EXPECT_EQ(p->y, mouseY.load() - shown->height / 2);
            EXPECT_EQ(hotPointX, mouseX.load() - 9);
            EXPECT_EQ(GetVariableByName("MOUSEX"), hotPointX);
        }),
    };
    ChooseOnPanel(steps, PANEL_LOOK);
    steps.insert(steps.end(), {
        Do([&] {
            ASSERT_EQ(currentAction, MODE_LOOK);
            // An opaque pixel of the barrel, away from its edges.
            const int16_t e = FindElementByName("BECZKA.BM");
            ASSERT_GE(e, 0);
            ASSERT_TRUE(OpaquePointOf(uint16_t(elementSpriteIds[e]), targetX, targetY));
            lookMacro = MacroIndex("PATRZENIE-BECZKA.BM");
            ASSERT_GE(lookMacro, 0);
            EXPECT_NE(macroLastOpcode[lookMacro], OPCODE_TALK);
        }),
        AimAt(&targetX, &targetY),
        Frames(3),
        Do([&] {
            const Sprite* p = PointerSprite();
            const Picture* shown = cursorImage.load();
            ASSERT_NE(p, nullptr);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(p->x, mouseX.load() - shown->width / 2);
            EXPECT_EQ(hotPointX, mouseX.load() - 4);
            EXPECT_EQ(cursorInactive, 0) << "the barrel answers the look cursor";
        }),
        Click(Button::Left, 6, 0),
        Do([&] {
            // The look macro ran its first command, the hero's line.
            EXPECT_EQ(macroLastOpcode[lookMacro], OPCODE_TALK);
            EXPECT_EQ(walkRequested, 0);
        }),
        // The hero's line holds the macro, which hides the pointer while it runs.
        [&] { return !macros[lookMacro].active; },
        Frames(3),
        // The pointer goes on following the mouse.
        MoveTo(200, 50),
        Frames(3),
        Do([] {
            const Sprite* p = PointerSprite();
            const Picture* shown = cursorImage.load();
            ASSERT_NE(p, nullptr);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(mouseX.load(), 200 + viewX.load());
            EXPECT_EQ(p->x, mouseX.load() - shown->width / 2);
            EXPECT_EQ(p->y, 50 - shown->height / 2);
            EXPECT_EQ(hotPointX, mouseX.load() - 4);
        }),
    });
    Play(std::move(steps));
    config.BulletOnOff = 0;
}

}  // namespace
