// The game's start and its scene entries on the small test data set, run
// headless with the program's own bindings and keys and mouse messages as the
// window delivers them: the engine's by-name writes reach the first variable
// of a name that VARIABLE.ALL holds twice (at the start and at a new game
// from the in-game menu).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "game/GameFlow.h"
#include "game/Passes.h"
#include "game/ProgramBindings.h"
#include "scene/Cursor.h"
#include "scene/GameClock.h"
#include "script/AnimaState.h"
#include "script/Variables.h"
#include "support/DemoPlay.h"
#include "support/DemoPlayer.h"
#include "support/GameData.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"
#include "tools/lib/SceneFiles.h"

namespace {

using namespace session;
using namespace demoplay;

// GUN and LAST twice: the first of each at 0 and 1, the last at 15 and 14.
const char* const TWICE =
    "GUN 0 LAST 0 RAND 0 MENU 1 SHOOT 0 SLAP 0 MARZECZY 1 NOLTISWOJ 0 NOLTISMENU 0 PREVAR 0 INITVAR 0 GOFLAG 0 "
    "CO10COUNT 0 VISITS 0 LAST 5 GUN 0\n";
constexpr int16_t FIRST_GUN = 0, FIRST_LAST = 1, SECOND_LAST = 14, SECOND_GUN = 15;

class SessionStartAndEntryTest : public ::testing::Test {
protected:
    SessionStartAndEntryTest() : dir_("session-start-entry") {}
    void SetUp() override {
        root_ = dir_.path() + "/";
        ASSERT_NO_FATAL_FAILURE(StartHeadlessShell(root_));
        shellHooks.guiInit(PumpMessages);  // as WinMain starts the toolkit
        hideSystemCursor.store(1);
        afterPresentHook = shellHooks.drawCursor;  // as WinMain sets it after the main menu
        Mouse::x = Mouse::y = 0;
    }
    void TearDown() override {
        easyVersion = 0;
        cursorParked = 0;
        afterPresentHook = NoAfterPresent;
        ResetGui();
        StopHeadlessShell();
    }
    void Play(std::vector<Step> steps) { EXPECT_EQ(PlaySession(std::move(steps), 20000), ""); }

    // "Start a new game" of the in-game menu, chosen with the mouse.
    static void NewGameFromTheMenu(Player& p) {
        p.Add(HoldKey(SCAN_F4));
        p.Add([] {
            int32_t x, y;
            return GuiItemCentre("NewGame", x, y);
        });
        p.Add(LetGoKey(SCAN_F4));
        p.ClickGuiItem("NewGame");
        p.Add([] { return InScene("SC001.CCG"); });
        p.Add(Frames(5));
    }

    IoRecorder io_;
    TestDir dir_;
    std::string root_;
};

TEST_F(SessionStartAndEntryTest, EasyEditionWritesLastAndGunByNameIntoTheFirstOfTwo) {
    ASSERT_TRUE(testsupport::WriteGameData(root_, testsupport::TestScenes(), TWICE));
    easyVersion = 1;
    Player p;
    p.Add(Frames(10));
    p.Check([] {
        ASSERT_EQ(lastVarIndex, SECOND_LAST);
        ASSERT_EQ(gunVarIndex, SECOND_GUN);
        EXPECT_EQ(GetVariable(FIRST_LAST), 33);
        EXPECT_EQ(GetVariable(SECOND_LAST), 5) << "VARIABLE.ALL's value";
        EXPECT_EQ(GetVariable(FIRST_GUN), 1);
        EXPECT_EQ(GetVariable(SECOND_GUN), 1) << "the gun pictures' own variable";
        SetVariable(FIRST_GUN, 0);
    });
    NewGameFromTheMenu(p);
    p.Check([] {
        EXPECT_EQ(GetVariable(FIRST_GUN), 1);
        EXPECT_EQ(GetVariable(SECOND_GUN), 1);
    });
    Play(std::move(p.steps));
}

}  // namespace
