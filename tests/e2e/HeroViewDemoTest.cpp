// The hero and the view of the demo as a player meets them, with mouse and
// keyboard reaching the game as window messages and keyboard events: the
// scroll cursors at both edges of the wide courtyard take the hero into the
// part of the scene the view moves to; after a pick-up and an idle gesture
// the hero stands as his standing pose shows him; a pick-up right after an
// idle gesture or a slap plays its own gesture; he stands facing the guard
// while they talk; a close-up film starts only
// once the hero stands; a load during a pick-up and a new game leave the next
// pick-up able to end. Every place the player points at is read from the
// scene as the game loaded it from the demo's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Gui.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "game/GameFlow.h"
#include "game/HeroPass.h"
#include "game/Interface.h"
#include "game/Inventory.h"
#include "game/ProgramBindings.h"
#include "scene/Areas.h"
#include "scene/Cursor.h"
#include "scene/Elements.h"
#include "scene/FilmPlayer.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/HotSpots.h"
#include "scene/Path.h"
#include "scene/Scene.h"
#include "scene/WalkArea.h"
#include "script/Variables.h"
#include "support/DemoPlay.h"
#include "support/DemoPlayer.h"
#include "support/SessionDriver.h"

extern int16_t currentFilmFrame;  // scene/Films.h: the film player's next frame

namespace {

using namespace session;
using namespace demoplay;

// The hero's feet lie inside the view, clear of its edges.
bool HeroInView() {
    const float x = heroX - float(viewX.load());
    return x > 20 && x < VIEW_WIDTH - 20;
}

class HeroViewDemoTest : public DemoSessionTest {
protected:
    void SetUp() override {
        DemoSessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        config.BulletOnOff = 1;  // the revolver-cylinder panel chooses the actions
    }
    void TearDown() override {
        config.BulletOnOff = 0;
        DemoSessionTest::TearDown();
    }

    Player p;
    std::vector<Step>& s = p.steps;

    void Add(Step step) { p.Add(std::move(step)); }
    void Check(std::function<void()> f) { p.Check(std::move(f)); }
    void WaitReady() { p.WaitReady(); }
    void Start() {
        Add(Frames(10));
        Add(MoveTo(320, 300));
        Add(Frames(3));
        Check([] { ASSERT_STREQ(sceneScriptName, "SC001.CCG"); });
    }
    void ClickElement(const char* element) {
        std::string e = element;
        p.ClickSprite([e] { return ElementSprite(e.c_str()); }, element);
    }
    // The hero walks to the floor by one edge of the view (the view follows
    // a walk toward a side it does not show yet).
    void WalkToEdge(bool left) {
        p.ClickAt([left](int32_t& x, int32_t& y) { return FloorPoint(left, 40, y = 455, x); }, "the floor");
        WaitReady();
        Add([] { return !edgeScrolling.load(); });
        Add(Frames(20));
        WaitReady();
    }
    // The take cursor on the key of the courtyard, which the view must show.
    void TakeTheKey() {
        WalkToEdge(false);
        ChooseOnPanel(s, PANEL_TAKE);
        ClickElement("KLUCZ.BM");
    }
    // A close-up film of a look macro starts: the hero stands still and is
    // drawn as his standing pose shows him (the film over, nothing moved him).
    void LookStartsFilm(std::function<void()> look, const char* film) {
        auto before = std::make_shared<int16_t>();
        auto shown = std::make_shared<Box>();
        Check([before] { *before = currentFilmFrame; });
        look();
        Add([before] { return currentFilmFrame != *before; });
        Check([shown, film] {
            EXPECT_FALSE(heroWalking) << film << " starts while the hero walks";
            EXPECT_FALSE(heroTurning) << film << " starts while the hero turns";
            *shown = HeroBox();
        });
        WaitReady();
        Check([shown, film] { ExpectStandingPose(*shown, film); });
    }
};

TEST_F(HeroViewDemoTest, AScrollCursorClickTakesTheHeroIntoTheNewView) {
    Start();
    Check([] {
        ASSERT_EQ(wideBackground.load(), 1) << "the courtyard scrolls";
        ASSERT_EQ(sceneScrollX.load(), minScrollX.load());
    });
    for (const bool right : {true, false}) {
        // The hero at the far side of the view, the pointer on the edge the
        // view can scroll toward: the scroll cursor shows there.
        WalkToEdge(right);
        Add(MoveTo(right ? VIEW_WIDTH - 8 : 8, 300));
        const int16_t mode = right ? MODE_SCROLL_RIGHT : MODE_SCROLL_LEFT;
        Add([mode] { return currentAction == mode && !cursorZooming; });
        Add(Frames(3));
        Check([right] {
            DisplayLockGuard lock;
            const int16_t i = FindSprite(cursorLayer);
            ASSERT_GE(i, 0);
            const Sprite& c = sprites[i];
            EXPECT_TRUE(c.visible);
            EXPECT_LT(c.x, viewX.load() + VIEW_WIDTH);
            EXPECT_GT(c.x + c.w, viewX.load());
            const Picture* const* set = cursorFrames.scroll[right ? 1 : 0];
            EXPECT_NE(std::find(set, set + CURSOR_EXIT_FRAMES, cursorImage.load()), set + CURSOR_EXIT_FRAMES)
                << "the cursor shows the scroll " << (right ? "right" : "left") << " picture";
        });
        // Its click scrolls the view to the end and brings the hero along.
        Add(Click());
        Add([right] {
            return sceneScrollX.load() == (right ? maxScrollX.load() : minScrollX.load()) && !edgeScrolling.load();
        });
        Add(MoveTo(320, 300));
        WaitReady();
        Check([] {
            EXPECT_EQ(viewX.load(), int32_t(sceneScrollX.load()));
            EXPECT_TRUE(HeroInView()) << "hero at " << heroX << ", view at " << viewX.load();
        });
    }
    Play(std::move(s), 200000);
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

TEST_F(HeroViewDemoTest, AfterAPickUpAndAnIdleGestureTheHeroStandsAgain) {
    auto standsAsStanding = [](const char* after) { return Do([after] { ExpectStandingPose(HeroBox(), after); }); };
    Start();
    TakeTheKey();
    Add([] { return heroInsertionRunning != 0; });
    Add([] { return HasInventoryItem("KLUCZ.BM"); });
    WaitReady();
    Add(standsAsStanding("the pick-up"));
    // Left alone, the hero plays an idle gesture of his facing.
    Add([] { return idleAnimationRunning != 0 && heroInsertionRunning != 0; });
    Add([] { return heroInsertionRunning == 0; });
    Add(Frames(2));
    Add(standsAsStanding("the idle gesture"));
    Play(std::move(s), 200000);
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

TEST_F(HeroViewDemoTest, AfterAnIdleGestureThePickUpPlaysItsOwnGesture) {
    Start();
    WalkToEdge(false);
    ChooseOnPanel(s, PANEL_TAKE);
    // Left alone, the hero plays an idle gesture to its end.
    Add([] { return idleAnimationRunning != 0 && heroInsertionRunning != 0; });
    Add([] { return heroInsertionRunning == 0; });
    Add(Frames(2));
    // The key right after it.
    p.TakeTheKeyWithItsGesture("the pick-up after an idle gesture");
    Play(std::move(s), 200000);
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

TEST_F(HeroViewDemoTest, AfterASlapThePickUpPlaysItsOwnGesture) {
    config.DialogOnOff = 1;  // the talk lines show their captions
    Start();
    // The hit on the barrel: the hero slaps it, and nothing waits for that.
    ChooseOnPanel(s, PANEL_HIT);
    ClickElement("BECZKA.BM");
    Add([] { return heroInsertionRunning != 0; });
    Add([] { return Saying(130); });
    WaitReady();
    Add([] { return heroInsertionRunning == 0; });
    ChooseOnPanel(s, PANEL_POINTER);
    WalkToEdge(false);
    ChooseOnPanel(s, PANEL_TAKE);
    p.TakeTheKeyWithItsGesture("the pick-up after a slap");
    Play(std::move(s), 200000);
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

TEST_F(HeroViewDemoTest, TheHeroStandsFacingTheGuardWhileTheyTalk) {
    config.DialogOnOff = 1;  // the talk lines show their captions
    Start();
    // From where the courtyard starts him and from its left end the walk to
    // the guard ends in other facings; the talk finds him standing each time.
    for (const bool fromLeft : {false, true}) {
        if (fromLeft) WalkToEdge(true);
        p.ClickSprite([] { return PersonSprite("STRAZNIK"); }, "the guard");
        Add([] { return Saying(101); });
        Check([] {
            EXPECT_FALSE(heroWalking);
            EXPECT_FALSE(heroTurning);
            EXPECT_EQ(heroFacing, FACING_DIAG_BACK);
            EXPECT_EQ(heroMirror, -1) << "up and to the left, toward the guard";
        });
        Check([] { ExpectStandingPose(HeroBox(), "the guard's greeting"); });
        // The rest of the talk: a question, his answer.
        Add([] { return dialogActive && dialogOptionCount > 0; });
        Add(Frames(2));
        p.ClickAt(
            [](int32_t& x, int32_t& y) {
                x = dialogOptions[dialogOptionCount - 1].x + 8;
                y = dialogOptions[dialogOptionCount - 1].y + 12;
                return true;
            },
            "the last question");
        WaitReady();
    }
    Play(std::move(s), 300000);
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

TEST_F(HeroViewDemoTest, CloseUpsStartOnceTheHeroStands) {
    Start();
    // The look at the locked door walks the hero there and shows the notice.
    ChooseOnPanel(s, PANEL_LOOK);
    LookStartsFilm([this] { p.ClickArea("TO_IN"); }, "the notice");
    // Through the door to the clock of the parlour.
    ChooseOnPanel(s, PANEL_POINTER);
    p.OpenTheCourtyardDoor();
    p.LeaveBy("TO_IN", "SC003.CCG");
    ChooseOnPanel(s, PANEL_LOOK);
    LookStartsFilm([this] { ClickElement("ZEGAR.BM"); }, "the clock");
    Play(std::move(s), 400000);
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

TEST_F(HeroViewDemoTest, APickUpEndsAfterALoadDuringAnotherAndANewGame) {
    Start();
    WalkToEdge(false);
    Add(Tap(SCAN_F5));
    Add(Frames(20));
    // A quick load while the hero bends for the key.
    TakeTheKey();
    Add([] { return heroInsertionRunning != 0; });
    Add(Tap(SCAN_F6));
    Add([] { return InScene("SC001.CCG"); });
    WaitReady();
    Check([] {
        EXPECT_EQ(GetVariableByName("KLUCZ"), 0);
        EXPECT_FALSE(HasInventoryItem("KLUCZ.BM"));
    });
    // "Start a new game" in the in-game menu.
    Add(HoldKey(SCAN_F4));
    Add([] {
        int32_t x, y;
        return GuiItemCentre("NewGame", x, y);
    });
    Add(LetGoKey(SCAN_F4));
    p.ClickGuiItem("NewGame");
    Add([] { return InScene("SC001.CCG"); });
    WaitReady();
    // The key taken in the new game reaches the satchel.
    TakeTheKey();
    Add([] { return HasInventoryItem("KLUCZ.BM"); });
    WaitReady();
    Check([] {
        EXPECT_EQ(GetVariableByName("KLUCZ"), 1);
        EXPECT_EQ(pointerActive, 1);
    });
    Play(std::move(s), 200000);
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

}  // namespace
