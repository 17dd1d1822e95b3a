// The game's start and its scene entries on the small test data set, run
// headless with the program's own bindings and keys and mouse messages as the
// window delivers them: the engine's by-name writes reach the first variable
// of a name that VARIABLE.ALL holds twice (at the start and at a new game
// from the in-game menu), a cursor left parked by the last game is shown
// again, and an animation still running at the next scene's entry waits its
// start countdown there.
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

const Sprite* PointerSprite() {
    const int16_t i = FindSprite(cursorLayer);
    return i >= 0 ? &sprites[i] : nullptr;
}

// The pointer sprite is drawn centred on the mouse.
bool PointerOnTheMouse() {
    const Sprite* p = PointerSprite();
    const Picture* shown = cursorImage.load();
    return p && shown && p->visible && p->x == mouseX.load() - shown->width / 2 &&
           p->y == mouseY.load() - shown->height / 2;
}

class SessionStartAndEntryTest : public ::testing::Test {
protected:
    SessionStartAndEntryTest() : dir_("session-start-entry") {}
    void SetUp() override {
        root_ = dir_.path() + "/";
        ASSERT_NO_FATAL_FAILURE(StartHeadlessShell(root_));
        hideSystemCursor.store(1);
        Mouse::x = Mouse::y = 0;
    }
    void TearDown() override {
        easyVersion = 0;
        cursorParked = 0;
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

// The about panel parks the cursor while it runs; a game that ended with it
// parked must not leave the next game without a pointer in its menu.
TEST_F(SessionStartAndEntryTest, ACursorLeftParkedIsShownAgainInTheNextGame) {
    ASSERT_TRUE(testsupport::WriteGameData(root_, testsupport::TestScenes()));
    cursorParked = 1;
    Player p;
    p.Add(Frames(10));
    p.Add(HoldKey(SCAN_F4));
    p.Add([] {
        int32_t x, y;
        return GuiItemCentre("Resume", x, y);
    });
    p.Add(LetGoKey(SCAN_F4));
    p.Add(MoveTo(320, 200));
    p.Add(Polls(40));
    p.Check([] {
        EXPECT_EQ(cursorParked, 0);
        EXPECT_TRUE(PointerOnTheMouse()) << "the menu's pointer follows the mouse";
    });
    p.ClickGuiItem("Resume");
    p.Add(Frames(3));
    Play(std::move(p.steps));
}

// An animation started in one scene is still marked running under its number
// in the next; there it first waits its start countdown instead of stepping
// at the scene's first frame.
TEST_F(SessionStartAndEntryTest, AnAnimationRunningIntoTheNextSceneWaitsItsStartCountdown) {
    std::vector<testsupport::SceneFiles> scenes = testsupport::TestScenes();
    auto animate = [](testsupport::SceneFiles& s, const std::string& element, uint16_t colour) {
        const std::string stem = element.substr(0, element.find('.'));
        nbtools::AnimaSection a;
        a.element = element;
        for (int f = 1; f <= 2; ++f) {
            nbtools::AnimaItem item;
            item.frame = stem + std::to_string(f) + ".BM";
            a.items.push_back(item);
            s.members.push_back({item.frame, nbtools::SolidPicture(20, 20, uint16_t(colour + f))});
        }
        s.members.push_back(nbtools::SceneTextMember(s.name + ".ACI", nbtools::AciText({a})));
    };
    animate(scenes[0], "KLUCZ.BM", 0x0100);
    animate(scenes[1], "DRZWI.BM", 0x0200);
    // The first scene starts its animation, looping, 200 clock steps a frame.
    testsupport::SetMacros(scenes[0], "[PRE]\n  LET PREVAR 7\n"
                                      "[INIT]\n  ANIMA KLUCZ.BM 0 200 2 +\n  ACTIVEMACRO WATCH\n"
                                      "[WATCH]\n  IF GOFLAG 1\n    LET GOFLAG 0\n"
                                      "    GOTOSCENE SC002\n  ENDIF\n  DONOTHING 1\n"
                                      "  ACTIVEMACRO WATCH\n");
    ASSERT_TRUE(testsupport::WriteGameData(root_, scenes));
    Play({
        Frames(10),
        Do([] {
            ASSERT_EQ(animaRunning[0], 1);
            EXPECT_EQ(animaDelay[0], 200);
            SetVariableByName("GOFLAG", 1);
        }),
        [] { return std::strcmp(sceneScriptName, "SC002.CCG") == 0 && !sceneChangePending; },
        Frames(3),
        Do([] {
            EXPECT_EQ(animaRunning[0], 1);
            EXPECT_GT(animaCountdown[0].load(), 100);
            EXPECT_EQ(animaFrame[0], 0) << "no step before the start countdown ran out";
        }),
    });
}

}  // namespace
