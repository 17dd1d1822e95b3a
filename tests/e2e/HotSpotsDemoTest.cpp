// The demo game runs headless in this process with scripted mouse messages:
// the pointer sprite follows the mouse, and a click with the look cursor on
// an element starts the element's look macro. Time is manual: every message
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

// Moves the mouse so that the look cursor's hot point lands on (x, y).
void PointLookCursorAt(int32_t x, int32_t y) { Post(platform::MsgKind::MouseMove, x + 4 - viewX.load(), y + 4); }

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
    Play({
        Frames(10),
        Do([] { Post(platform::MsgKind::MouseMove, 320, 100); }),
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
        Do([&] {
            // An opaque pixel of the barrel, away from its edges.
            const int16_t e = FindElementByName("BECZKA.BM");
            ASSERT_GE(e, 0);
            const int16_t i = FindSprite(uint16_t(elementSpriteIds[e]));
            ASSERT_GE(i, 0);
            const Sprite& s = sprites[i];
            ASSERT_EQ(s.kind, SPRITE_KIND_PICTURE);
            const Picture* pic = static_cast<const Picture*>(s.picture);
            for (int y = pic->height / 4; y < pic->height * 3 / 4 && targetX < 0; ++y)
                for (int x = pic->width / 4; x < pic->width * 3 / 4; ++x)
                    if (pic->pixels[y * pic->width + x] != 0) {
                        targetX = s.x + x;
                        targetY = s.y + y;
                        break;
                    }
            ASSERT_GE(targetX, 0) << "the barrel has no opaque middle";
            lookMacro = MacroIndex("PATRZENIE-BECZKA.BM");
            ASSERT_GE(lookMacro, 0);
            EXPECT_NE(macroLastOpcode[lookMacro], OPCODE_TALK);
            // As the action popup chooses it: the saved action too, or the
            // exit-cursor step turns the cursor back.
            currentAction = savedAction = MODE_LOOK;
            SetActionVerb(MODE_LOOK);
            PointLookCursorAt(targetX, targetY);
        }),
        // The change of mode zooms the cursor first.
        [] { return cursorZooming != 0; },
        [] { return cursorZooming == 0; },
        Frames(3),
        Do([&] {
            EXPECT_EQ(hotPointX, targetX);
            EXPECT_EQ(hotPointY, targetY);
            const Sprite* p = PointerSprite();
            const Picture* shown = cursorImage.load();
            ASSERT_NE(p, nullptr);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(p->x, mouseX.load() - shown->width / 2);
            EXPECT_EQ(cursorInactive, 0) << "the barrel answers the look cursor";
            Post(platform::MsgKind::LButtonDown, int32_t(mouseClientX.load()), int32_t(mouseClientY.load()));
        }),
        Frames(3),
        Do([&] {
            Post(platform::MsgKind::LButtonUp, int32_t(mouseClientX.load()), int32_t(mouseClientY.load()));
            // The look macro ran its first command, the hero's line.
            EXPECT_EQ(macroLastOpcode[lookMacro], OPCODE_TALK);
            EXPECT_EQ(walkRequested, 0);
        }),
        // The hero's line holds the macro, which hides the pointer while it runs.
        [&] { return !macros[lookMacro].active; },
        Frames(3),
        // The pointer goes on following the mouse.
        Do([] { Post(platform::MsgKind::MouseMove, 200, 50); }),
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
}

}  // namespace
