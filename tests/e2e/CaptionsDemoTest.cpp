// The hero's own captions in the demo against the keys that bring up other
// texts, with mouse and keyboard reaching the game as window messages and
// keyboard events: a quick save during the hero's words saves without its
// caption and leaves his words shown; with no caption up it shows its own;
// the in-game menu opened during his words takes them off the screen, and
// the talk still ends after the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Gui.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "game/GameFlow.h"
#include "game/Interface.h"
#include "game/ProgramBindings.h"
#include "game/Texts.h"
#include "scene/DialogChoice.h"
#include "scene/Talk.h"
#include "script/Runtime.h"
#include "support/DemoPlay.h"
#include "support/DemoPlayer.h"
#include "support/SessionDriver.h"

namespace {

using namespace session;
using namespace demoplay;
namespace fs = std::filesystem;

// A shown sprite at the talk captions' depth.
bool TalkCaptionDrawn() {
    DisplayLockGuard lock;
    for (int16_t i = 0; i < spriteCount; ++i)
        if (sprites[i].visible && sprites[i].depth == CAPTION_DEPTH) return true;
    return false;
}

class CaptionsDemoTest : public DemoSessionTest {
protected:
    void SetUp() override {
        DemoSessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        config.BulletOnOff = 1;  // the revolver-cylinder panel chooses the actions
        config.DialogOnOff = 1;
    }
    void TearDown() override {
        config.BulletOnOff = 0;
        if (!IsSkipped()) ResetGui();
        DemoSessionTest::TearDown();
    }
    int QuickSaves() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(demo_ + "SAVEGAME"))
            if (e.path().filename().string().rfind(quickSavePrefix, 0) == 0) ++n;
        return n;
    }
    // The look at the barrel: the hero's words above him.
    void HeroSpeaksOfTheBarrel() {
        p.Add(Frames(10));
        p.Add(MoveTo(320, 300));
        p.Add(Frames(3));
        p.Check([] { ASSERT_STREQ(sceneScriptName, "SC001.CCG"); });
        ChooseOnPanel(p.steps, PANEL_LOOK);
        p.ClickSprite([] { return ElementSprite("BECZKA.BM"); }, "the barrel");
        p.Add([] { return Saying(120); });
        p.Check([] {
            EXPECT_TRUE(TalkCaptionDrawn());
            EXPECT_EQ(captionStripUp, 0);
        });
    }

    Player p;
};

TEST_F(CaptionsDemoTest, AQuickSaveDuringTheHerosWordsShowsNoCaptionOverThem) {
    HeroSpeaksOfTheBarrel();
    p.Check([this] { ASSERT_EQ(QuickSaves(), 0); });
    p.Add(Tap(SCAN_F5));
    p.Check([this] {
        EXPECT_EQ(QuickSaves(), 1) << "the press saved";
        EXPECT_EQ(quickCaptionShown, 0u);
        EXPECT_EQ(captionStripUp, 0) << "no quick-save caption while the hero speaks";
        EXPECT_TRUE(Saying(120)) << "his words stay";
    });
    // With no caption up, the next press shows its own.
    p.WaitReady();
    p.Add(Tap(SCAN_F5));
    p.Check([] {
        EXPECT_EQ(quickCaptionShown, 1u);
        EXPECT_EQ(captionStripUp, 1);
        EXPECT_EQ(captionStripY, 460);
    });
    p.Add([] { return quickCaptionShown == 0; });
    Play(std::move(p.steps), 100000);
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

TEST_F(CaptionsDemoTest, TheMenuOpenedDuringTheHerosWordsTakesThemOffTheScreen) {
    HeroSpeaksOfTheBarrel();
    p.Add(HoldKey(SCAN_F4));
    p.Add([] {
        int32_t x, y;
        return GuiItemCentre("Resume", x, y);
    });
    p.Add(LetGoKey(SCAN_F4));
    p.Add(Polls(20));
    p.Check([] {
        EXPECT_EQ(captionPicture, nullptr);
        EXPECT_FALSE(TalkCaptionDrawn()) << "the hero's words over the menu";
    });
    p.ClickGuiItem("Resume");
    p.Add([] { return menuCursorMode == 0; });
    // The talk goes on to its end, and the look's macro with it.
    p.Add([] {
        const int16_t look = MacroIndex("PATRZENIE-BECZKA.BM");
        return look >= 0 && !macros[look].active && !faceTalking.load();
    });
    p.WaitReady();
    p.Check([] { EXPECT_FALSE(TalkCaptionDrawn()); });
    Play(std::move(p.steps), 100000);
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

}  // namespace
