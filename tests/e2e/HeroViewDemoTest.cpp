// The hero and the view of the demo as a player meets them, with mouse and
// keyboard reaching the game as window messages and keyboard events: the
// scroll cursors at both edges of the wide courtyard take the hero into the
// part of the scene the view moves to; after a pick-up and an idle gesture
// the hero stands as his standing pose shows him; a close-up film starts only
// once the hero stands; a load during a pick-up and a new game leave the next
// pick-up able to end. Every place the player points at is read from the
// scene as the game loaded it from the demo's files.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "game/Texts.h"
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
#include "support/SessionDriver.h"

extern int16_t currentFilmFrame;  // scene/Films.h: the film player's next frame

namespace {

using namespace session;
using namespace demoplay;

using Point = std::shared_ptr<std::pair<int32_t, int32_t>>;
Point NewPoint() { return std::make_shared<std::pair<int32_t, int32_t>>(-1, -1); }

bool InScene(const char* script) { return std::strcmp(sceneScriptName, script) == 0 && !sceneChangePending; }

// The player may act: no macro holds the interface, nobody talks or moves.
bool Ready() {
    return pointerActive && !inputLockedByMacro && !talkActive && !dialogActive && !heroWalking && !heroTurning &&
           !heroInsertionRunning && !sceneChangePending && !cursorZooming && !inventoryScreenOpen;
}

uint16_t ElementSprite(const char* name) {
    const int16_t e = FindElementByName(name);
    return e >= 0 ? uint16_t(elementSpriteIds[e]) : NO_SPRITE;
}

// A walkable point at height y, the first from one edge of the view inward
// past a margin.
bool EdgeOfFloor(bool left, int32_t margin, int32_t y, int32_t& x) {
    for (int32_t i = margin; i < VIEW_WIDTH - margin; ++i) {
        const int32_t px = viewX.load() + (left ? i : VIEW_WIDTH - 1 - i);
        if (FindWalkTriangle(px, y, 0) != 0) {
            x = px;
            return true;
        }
    }
    return false;
}

// The hero's feet lie inside the view, clear of its edges.
bool HeroInView() {
    const float x = heroX - float(viewX.load());
    return x > 20 && x < VIEW_WIDTH - 20;
}

struct Box {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};
// The back-buffer box of the hero sprite's opaque pixels.
Box HeroBox() {
    DisplayLockGuard lock;
    Box b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    const int16_t i = FindSprite(heroSprite);
    if (i < 0 || !sprites[i].visible) return Box{};
    const Sprite& s = sprites[i];
    for (int32_t dy = 0; dy < s.h; ++dy)
        for (int32_t dx = 0; dx < s.w; ++dx)
            if (SpritePixel(s, dx, dy) != 0) {
                b.left = std::min(b.left, s.x + dx);
                b.right = std::max(b.right, s.x + dx);
                b.top = std::min(b.top, s.y + dy);
                b.bottom = std::max(b.bottom, s.y + dy);
            }
    return b.right < b.left ? Box{} : b;
}

// The GUI item named name in an open window, at its middle.
bool GuiItemCentre(const char* name, int32_t& x, int32_t& y) {
    for (uint16_t w = 1; w <= GUI_MAX_WINDOWS; ++w) {
        if (guiWindows[w].index == 0) continue;
        const uint16_t i = GuiFindItem(w, name);
        if (i == 0) continue;
        const GuiItem& it = guiWindows[w].items[i];
        x = int16_t(guiWindows[w].x + it.x) + it.w / 2;
        y = int16_t(guiWindows[w].y + it.y) + it.h / 2;
        return true;
    }
    return false;
}

class HeroViewDemoTest : public DemoSessionTest {
protected:
    void SetUp() override {
        DemoSessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        BindProgram();
        shellHooks.guiInit(PumpMessages);  // the in-game menu, as WinMain starts it
        config.BulletOnOff = 1;  // the revolver-cylinder panel chooses the actions
    }
    void TearDown() override {
        config.BulletOnOff = 0;
        // The quick saves of this play go; the demo directory is shared.
        if (!IsSkipped())
            for (const auto& e : std::filesystem::directory_iterator(demo_ + "SAVEGAME"))
                if (e.path().filename().string().rfind(quickSavePrefix, 0) == 0) std::filesystem::remove(e.path());
        DemoSessionTest::TearDown();
    }

    std::vector<Step> s;

    void Add(Step step) { s.push_back(std::move(step)); }
    void Check(std::function<void()> f) { s.push_back(Do(std::move(f))); }
    void WaitReady() {
        Add([] { return Ready(); });
        Add(Frames(3));
        Add([] { return Ready(); });
    }
    void Start() {
        Add(Frames(10));
        Add(MoveTo(320, 300));
        Add(Frames(3));
        Check([] { ASSERT_STREQ(sceneScriptName, "SC001.CCG"); });
    }
    // Points the hot point at a point found when the step runs, and clicks.
    void ClickAt(std::function<bool(int32_t&, int32_t&)> find, const char* what) {
        Point p = NewPoint();
        std::string name = what;
        Check([p, find, name] { ASSERT_TRUE(find(p->first, p->second)) << name << " is not to be found"; });
        Add(AimAt(p));
        Add(Click());
    }
    void ClickElement(const char* element) {
        std::string e = element;
        ClickAt([e](int32_t& x, int32_t& y) { return OpaquePointOf(ElementSprite(e.c_str()), x, y); }, element);
    }
    void ClickArea(const char* area) {
        std::string a = area;
        ClickAt(
            [a](int32_t& x, int32_t& y) {
                for (int16_t i = 0; i <= sceneAreaLastIndex && i < MAX_AREAS; ++i)
                    if (std::strcmp(sceneAreaNames[i], a.c_str()) == 0 && sceneAreaTriangleCount[i] > 0) {
                        const WalkTriangle& t = sceneAreaTriangles[i][0];
                        x = (t.points[0].x + t.points[1].x + t.points[2].x) / 3;
                        y = (t.points[0].y + t.points[1].y + t.points[2].y) / 3;
                        return true;
                    }
                return false;
            },
            area);
    }
    // The hero walks to the floor by one edge of the view (the view follows
    // a walk toward a side it does not show yet).
    void WalkToEdge(bool left) {
        ClickAt([left](int32_t& x, int32_t& y) { return EdgeOfFloor(left, 40, y = 455, x); }, "the floor");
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
    // The box shown against the one that the standing pose covers where the
    // hero stands, drawn as the game draws it.
    static void ExpectStandingPose(const Box& shown, const char* when) {
        DrawHeroStanding(heroFacing);
        const Box standing = HeroBox();
        ASSERT_LE(standing.left, standing.right);
        EXPECT_NEAR(shown.left, standing.left, 3) << when;
        EXPECT_NEAR(shown.right, standing.right, 3) << when;
        EXPECT_NEAR(shown.top, standing.top, 3) << when;
        EXPECT_NEAR(shown.bottom, standing.bottom, 3) << when;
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

TEST_F(HeroViewDemoTest, CloseUpsStartOnceTheHeroStands) {
    Start();
    // The look at the locked door walks the hero there and shows the notice.
    ChooseOnPanel(s, PANEL_LOOK);
    LookStartsFilm([this] { ClickArea("TO_IN"); }, "the notice");
    // Through the door to the clock of the parlour.
    ChooseOnPanel(s, PANEL_POINTER);
    TakeTheKey();
    Add([] { return HasInventoryItem("KLUCZ.BM"); });
    WaitReady();
    ChooseOnPanel(s, PANEL_POINTER);
    WalkToEdge(true);
    WalkToEdge(true);
    Add(Click(Button::Middle, 8, 0));
    Add([] { return inventoryScreenOpen != 0; });
    Add(Polls(20));
    Check([] {
        const int16_t slot = FindInventoryItem("KLUCZ.BM");
        int cell = -1;
        for (int c = 0; c < INV_COLUMNS * INV_ROWS; ++c)
            if (inventoryCellSlot[c] == slot) cell = c;
        ASSERT_GE(cell, 0);
        MoveMouse(110 + 48 * (cell % INV_COLUMNS), 200 + 52 * (cell / INV_COLUMNS));
    });
    Add(Polls(20));
    Add(Click(Button::Left, 8, 8));
    Add(MoveTo(400, 300));
    Add(Polls(10));
    Add(Click(Button::Left, 8, 0));
    Add([] { return inventoryScreenOpen == 0 && currentAction == MODE_ITEM; });
    Add(Frames(3));
    ClickArea("TO_IN");
    Add([] { return GetVariableByName("DRZWI") == 1; });
    WaitReady();
    ClickArea("TO_IN");
    Add([] { return InScene("SC003.CCG"); });
    Add(Frames(5));
    WaitReady();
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
    {
        Point p = NewPoint();
        Check([p] {
            ASSERT_TRUE(GuiItemCentre("NewGame", p->first, p->second));
            MoveMouse(p->first - viewX.load(), p->second - viewY.load());
        });
        Add(Polls(40));
        Add(Click(Button::Left, 20, 20));
    }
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
