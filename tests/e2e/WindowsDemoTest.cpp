// The demo's windows as the player meets them, with the program's own
// bindings and input as the window delivers it: the F4 menu, both option
// panels, the about box and the verb popup take a click where the drawn
// arrow's tip points.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Gui.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "game/GameFlow.h"
#include "game/Menus.h"
#include "game/ProgramBindings.h"
#include "scene/HotSpots.h"
#include "support/DemoPlay.h"
#include "support/DemoPlayer.h"
#include "support/SessionDriver.h"

namespace {

using namespace session;
using namespace demoplay;

class WindowsDemoTest : public DemoSessionTest {
protected:
    void SetUp() override {
        DemoSessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        shellHooks.guiInit(PumpMessages);  // as WinMain starts the toolkit
    }
    void TearDown() override {
        if (!IsSkipped()) ResetGui();
        config.BulletOnOff = 0;
        DemoSessionTest::TearDown();
    }
    void AtTheStart() {
        p.Add(Frames(10));
        p.Add(MoveTo(320, 240));
        p.Add(Frames(3));
        p.WaitReady();
    }
    Player p;
};

// Each click below lands on the item only where the arrow's tip points: the
// mouse position itself lies 9 pixels right of and 12 below it.
TEST_F(WindowsDemoTest, TheMenuItsPanelsAndTheAboutBoxTakeTheClickAtTheArrowTip) {
    const uint16_t talkBefore = config.TalkOnOff, speedBefore = config.WalkSpeed, effectsBefore = config.SFXVol;
    AtTheStart();
    p.Add(Tap(SCAN_F4));
    p.Add([] { return GuiItemShown("Resume"); });

    // Just above-left of a button, with the mouse on it, nothing happens.
    p.ClickGuiItemByTheArrowTip("Resume", JustAboveLeft);
    p.Add(Polls(20));
    p.Check([] {
        EXPECT_TRUE(GuiItemShown("Resume")) << "the menu stays open";
        EXPECT_EQ(guiWindowCount, 1);
    });

    // The game panel: its button by the lower-right corner, a toggle, the
    // walk-speed knob dragged by the tip, and back.
    p.ClickGuiItemByTheArrowTip("GameCtrl", LowerRightCorner);
    p.Add([] { return GuiItemShown("WalkSpeed"); });
    p.ClickGuiItemByTheArrowTip("TalkOnOff", LowerRightCorner);
    p.Add([talkBefore] { return config.TalkOnOff != talkBefore; });
    p.DragKnobByTheArrowTip("WalkSpeed", 60);
    p.Add([speedBefore] { return config.WalkSpeed != speedBefore; });
    p.ClickGuiItemByTheArrowTip("MainMenu", LowerRightCorner);
    p.Add([] { return !GuiItemShown("WalkSpeed") && GuiItemShown("Resume"); });

    // The audio panel's effects knob.
    p.ClickGuiItemByTheArrowTip("AudioCtrl", LowerRightCorner);
    p.Add([] { return GuiItemShown("SFXVol"); });
    p.DragKnobByTheArrowTip("SFXVol", 40);
    p.Add([effectsBefore] { return config.SFXVol != effectsBefore; });
    p.ClickGuiItemByTheArrowTip("MainMenu", LowerRightCorner);
    p.Add([] { return !GuiItemShown("SFXVol") && GuiItemShown("Resume"); });

    // The about box and its Ok.
    p.ClickGuiItemByTheArrowTip("About", LowerRightCorner);
    p.Add([] { return menuPointerOn == 1; });
    p.ClickGuiItemByTheArrowTip("AboutOk", LowerRightCorner);
    p.Add([] { return menuPointerOn == 0; });

    p.ClickGuiItemByTheArrowTip("Resume", LowerRightCorner);
    p.Add([] { return guiWindowCount == 0; });
    p.WaitReady();
    Play(std::move(p.steps), 300000);
    config.TalkOnOff = talkBefore;
    config.WalkSpeed = speedBefore;
    config.SFXVol = effectsBefore;
}

TEST_F(WindowsDemoTest, TheVerbPopupTakesTheClickAtTheArrowTip) {
    config.BulletOnOff = 0;  // the right button opens the popup
    AtTheStart();
    p.Add(Click(Button::Right));
    p.Add([] { return GuiItemShown("BtnD"); });
    p.ClickGuiItemByTheArrowTip("BtnD", LowerRightCorner);  // the look verb, the list's last
    p.Add([] { return guiWindowCount == 0; });
    p.Check([] { EXPECT_EQ(currentAction, MODE_LOOK); });
    Play(std::move(p.steps), 100000);
}

}  // namespace
