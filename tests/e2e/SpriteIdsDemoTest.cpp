// Sprite ids are unsigned 16-bit numbers that keep counting over a long
// session. With every sprite of the demo's first scene at an id of 0x8000 or
// more, its element animation still plays and a click on an element still
// starts the element's macro; the demo runs headless with scripted mouse
// messages.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/Sprites.h"
#include "scene/Elements.h"
#include "scene/HeroSprites.h"
#include "scene/HotSpots.h"
#include "script/Runtime.h"
#include "support/DemoPlay.h"
#include "support/DemoPlayer.h"
#include "support/SessionDriver.h"

namespace {

using namespace session;
using namespace demoplay;

constexpr int16_t OPCODE_TALK = 11;

class SpriteIdsDemoTest : public DemoSessionTest {};

TEST_F(SpriteIdsDemoTest, ElementsWithHighIdsAnimateAndAnswerClicks) {
    config.BulletOnOff = 1;
    // The ids a long session has reached.
    nextSpriteId = 0x8000;
    auto flames = std::make_shared<std::set<const void*>>();
    auto polls = std::make_shared<int>(0);
    int16_t lookMacro = -1;
    int32_t x = -1, y = -1;
    std::vector<Step> steps = {
        Frames(10),
        Do([] {
            EXPECT_GE(heroSprite, 0x8000);
            EXPECT_GE(ElementSprite("PLOMIEN.BM"), 0x8000);
            EXPECT_GE(ElementSprite("BECZKA.BM"), 0x8000);
        }),
        // The flame shows more than one of its frames.
        [flames, polls] {
            if (const Sprite* s = SpriteById(ElementSprite("PLOMIEN.BM"))) flames->insert(s->picture);
            return flames->size() >= 2 || ++*polls > 2000;
        },
        Do([flames] { EXPECT_GE(flames->size(), 2u) << "the flame's animation draws its frames"; }),
    };
    ChooseOnPanel(steps, PANEL_LOOK);
    steps.insert(steps.end(), {
        Do([&] {
            ASSERT_EQ(currentAction, MODE_LOOK);
            ASSERT_TRUE(OpaquePointOf(ElementSprite("BECZKA.BM"), x, y));
            lookMacro = MacroIndex("PATRZENIE-BECZKA.BM");
            ASSERT_GE(lookMacro, 0);
            EXPECT_NE(macroLastOpcode[lookMacro], OPCODE_TALK);
        }),
        AimAt(&x, &y),
        Frames(3),
        Click(Button::Left, 6, 0),
        Do([&] { EXPECT_EQ(macroLastOpcode[lookMacro], OPCODE_TALK) << "the barrel's look macro started"; }),
    });
    Play(std::move(steps), 100000);
    config.BulletOnOff = 0;
}

}  // namespace
