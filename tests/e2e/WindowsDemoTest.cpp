// The demo's windows as the player meets them, with the program's own
// bindings and input as the window delivers it: the F4 menu, both option
// panels, the about box and the verb popup take a click where the drawn
// arrow's tip points, and a held key types its character once, in the save
// chooser's name field as in the wait for a key.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/FileDialog.h"
#include "engine/Gui.h"
#include "engine/Input.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "game/GameFlow.h"
#include "game/Menus.h"
#include "game/ProgramBindings.h"
#include "platform/Window.h"
#include "scene/HotSpots.h"
#include "script/Compiler.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "support/DemoPlay.h"
#include "support/DemoPlayer.h"
#include "support/SessionDriver.h"
#include "tools/lib/MacroDump.h"
#include "tools/lib/Pak.h"

namespace {

using namespace session;
using namespace demoplay;
namespace fs = std::filesystem;

constexpr uint8_t SCAN_G = 0x22;
constexpr uint8_t SCAN_ENTER = 0x1C;

// A key pressed with its text, then `repeats` auto-repeats of it, each with
// the text that the window sends again, about 30 a second; then released.
std::vector<Step> HoldKeyTyping(uint8_t scan, const char* utf8, int repeats) {
    std::string text = utf8;
    std::vector<Step> s{Do([scan, text] { PressKeyTyping(scan, text.c_str()); }), Polls(100)};
    for (int i = 0; i < repeats; ++i) {
        s.push_back(Do([scan, text] {
            platform::PostHeadlessKey({BackendKey(scan), true, true});
            platform::PostHeadlessText(text.c_str());
        }));
        s.push_back(Polls(7));
    }
    s.push_back(Do([scan] { ReleaseKey(scan); }));
    s.push_back(Polls(20));
    return s;
}

class WindowsDemoTest : public DemoSessionTest {
protected:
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
    void Then(std::vector<Step> steps) {
        for (Step& s : steps) p.Add(std::move(s));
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

// The name field of the save chooser: a held key types its letter once, and
// a composed letter (text with no key of its own) still types.
TEST_F(WindowsDemoTest, AHeldKeyTypesItsLetterOnceInTheSaveChooser) {
    const fs::path saves = fs::path(demo_) / "SAVEGAME";
    AtTheStart();
    p.Add(Tap(SCAN_F2));
    p.Add([] { return fileDialogWindow.load() != 0; });
    p.Add(Polls(20));
    Then(HoldKeyTyping(SCAN_G, "g", 8));
    p.Add(Do([] { platform::PostHeadlessText("\xC3\xA9"); }));  // e acute, composed
    p.Add(Polls(20));
    p.Add(Tap(SCAN_ENTER));
    p.Add([] { return fileDialogWindow.load() == 0; });
    p.Add(Frames(3));
    Play(std::move(p.steps), 100000);
    // What the player named (the game keeps files of its own there too).
    std::vector<std::string> named;
    for (const auto& e : fs::directory_iterator(saves))
        if (e.path().filename().string().rfind("g", 0) == 0) named.push_back(e.path().filename().string());
    EXPECT_EQ(named, std::vector<std::string>{"g\xC3\xA9.SAV"});
}

// The report of an unknown command waits for a new key press: the repeats of
// a key held since before it do not end the wait.
TEST_F(WindowsDemoTest, AHeldKeyDoesNotEndTheWaitForAKey) {
    AtTheStart();
    p.Add(Do([] { PressKeyTyping(SCAN_G, "g"); }));
    p.Add(Polls(20));
    p.Add(Do([] {
        ASSERT_TRUE(LoadMacroSource(nbtools::BytesOf(std::string("[T]\nINCLUDE OTHER.MCC\nLET OCHR 1\n")), "SC001.MCC",
                                    false));
        CompileLoadedMacros();
        SetVariableByName("OCHR", 0);
        StartMacroByName("T");
    }));
    p.Add(Polls(20));
    for (int i = 0; i < 10; ++i) {
        p.Add(Do([] {
            platform::PostHeadlessKey({BackendKey(SCAN_G), true, true});
            platform::PostHeadlessText("g");
        }));
        p.Add(Polls(7));
    }
    p.Check([] { EXPECT_EQ(GetVariableByName("OCHR"), 0) << "still waiting for a key"; });
    p.Add(Do([] { ReleaseKey(SCAN_G); }));
    p.Add(Polls(20));
    p.Add(Tap(SCAN_ENTER));
    p.Add([] { return GetVariableByName("OCHR") == 1; });
    Play(std::move(p.steps), 100000);
}

}  // namespace
