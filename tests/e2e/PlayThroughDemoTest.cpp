// The demo's story played from a new game by a player whose mouse and
// keyboard reach the game as window messages and keyboard events: the
// guard's greeting and one answer, the key from the cobbles, the key used on
// the door, the parlour, the bottle taken and used on the hero, a quick save,
// leaving and re-entering the scenes (the open door, the taken key and bottle
// stay so).
// Every place the player points at is read from the scene as the game loaded
// it from the demo's files: sprites, areas and walk triangles.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "game/GameFlow.h"
#include "game/Interface.h"
#include "game/Inventory.h"
#include "game/Texts.h"
#include "scene/Actors.h"
#include "scene/Areas.h"
#include "scene/Cursor.h"
#include "scene/DialogChoice.h"
#include "scene/Dialogue.h"
#include "scene/Elements.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/HotSpots.h"
#include "scene/Path.h"
#include "scene/Persons.h"
#include "scene/Scene.h"
#include "scene/Talk.h"
#include "scene/WalkArea.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "support/DemoPlay.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"

namespace {

using namespace session;
using namespace demoplay;

using Point = std::shared_ptr<std::pair<int32_t, int32_t>>;
Point NewPoint() { return std::make_shared<std::pair<int32_t, int32_t>>(-1, -1); }

const char* LineText(int32_t id) {
    for (int16_t i = 0; i < dialogLineCount; ++i)
        if (dialogLines[i].id == id) return dialogLines[i].text;
    return "\x01no such line";
}
bool Saying(int32_t id) { return captionPicture && std::strcmp(talkText, LineText(id)) == 0; }

bool InScene(const char* script) { return std::strcmp(sceneScriptName, script) == 0 && !sceneChangePending; }

// The player may act: no macro holds the interface, nobody talks or walks.
bool Ready() {
    return pointerActive && !inputLockedByMacro && !talkActive && !dialogActive && !heroWalking && !heroTurning &&
           !sceneChangePending && !cursorZooming && !inventoryScreenOpen;
}

const Sprite* SpriteById(uint16_t id) {
    const int16_t i = FindSprite(id);
    return i >= 0 ? &sprites[i] : nullptr;
}
uint16_t ElementSprite(const char* name) {
    const int16_t e = FindElementByName(name);
    return e >= 0 ? uint16_t(elementSpriteIds[e]) : NO_SPRITE;
}
// Shown in the scene: not hidden and not parked below it.
bool ElementShown(const char* name) {
    const Sprite* s = SpriteById(ElementSprite(name));
    return s && s->visible && s->y < SCENE_HEIGHT;
}
uint16_t PersonSprite(const char* name) {
    for (int16_t p = 0; p < personCount; ++p)
        if (std::strcmp(personNames[p], name) == 0) return personSprite[p];
    return NO_SPRITE;
}
int16_t AreaIndex(const char* name) {
    for (int16_t a = 0; a <= sceneAreaLastIndex && a < MAX_AREAS; ++a)
        if (std::strcmp(sceneAreaNames[a], name) == 0) return a;
    return -1;
}

// The middle of an area's first triangle.
bool AreaPoint(const char* name, int32_t& x, int32_t& y) {
    const int16_t a = AreaIndex(name);
    if (a < 0 || sceneAreaTriangleCount[a] < 1) return false;
    const WalkTriangle& t = sceneAreaTriangles[a][0];
    x = (t.points[0].x + t.points[1].x + t.points[2].x) / 3;
    y = (t.points[0].y + t.points[1].y + t.points[2].y) / 3;
    return true;
}

// A walkable point of the floor at height y, the first from the view's left
// (or right) edge inward past a margin.
bool FloorPoint(bool fromLeft, int32_t margin, int32_t y, int32_t& x) {
    const int32_t left = viewX.load() + margin, right = viewX.load() + VIEW_WIDTH - 1 - margin;
    for (int32_t i = 0; i <= right - left; ++i) {
        const int32_t px = fromLeft ? left + i : right - i;
        if (FindWalkTriangle(px, y, 0) != 0) {
            x = px;
            return true;
        }
    }
    return false;
}

int CellOf(int16_t slot) {
    for (int c = 0; c < INV_COLUMNS * INV_ROWS; ++c)
        if (inventoryCellSlot[c] == slot) return c;
    return -1;
}

class PlayThroughDemoTest : public DemoSessionTest {
protected:
    void SetUp() override {
        DemoSessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        config.BulletOnOff = 1;  // the revolver-cylinder panel chooses the actions
        config.DialogOnOff = 1;
        config.TalkOnOff = 1;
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
    // Points the hot point at a point found when the step runs, and clicks.
    void ClickAt(std::function<bool(int32_t&, int32_t&)> find, const char* what, Button b = Button::Left) {
        Point p = NewPoint();
        std::string name = what;
        Check([p, find, name] { ASSERT_TRUE(find(p->first, p->second)) << name << " is not to be found"; });
        Add(AimAt(p));
        Add(Click(b));
    }
    void ClickSprite(std::function<uint16_t()> id, const char* what) {
        ClickAt([id](int32_t& x, int32_t& y) { return OpaquePointOf(id(), x, y); }, what);
    }
    void ClickArea(const char* area) {
        std::string a = area;
        ClickAt([a](int32_t& x, int32_t& y) { return AreaPoint(a.c_str(), x, y); }, area);
    }
    // Walks the hero along the floor until the view shows x (scene x).
    void ScrollToShow(int32_t sceneXLeft, int32_t sceneXRight) {
        auto target = NewPoint();
        for (int i = 0; i < 4; ++i) {
            Check([=] {
                if (viewX.load() <= sceneXLeft && viewX.load() + VIEW_WIDTH > sceneXRight) {
                    target->first = -1;
                    return;
                }
                const bool left = viewX.load() > sceneXLeft;
                ASSERT_TRUE(FloorPoint(left, 50, 450, target->first));
                target->second = 450;
            });
            Point t = target;
            Add([t, aim = AimAt(t)]() mutable { return t->first < 0 || aim(); });
            Add([t, click = Click()]() mutable { return t->first < 0 || click(); });
            WaitReady();
            Add(Frames(20));
        }
        Check([=] {
            EXPECT_LE(viewX.load(), sceneXLeft);
            EXPECT_GT(viewX.load() + VIEW_WIDTH, sceneXRight);
        });
    }
    // The inventory screen (middle button): the item's cell is clicked, which
    // puts the item in hand, and a click right of the satchel closes it.
    void TakeFromInventory(const char* item) {
        std::string name = item;
        Add(Click(Button::Middle, 8, 0));
        Add([] { return inventoryScreenOpen != 0; });
        Add(Polls(20));
        Check([name] {
            const int c = CellOf(FindInventoryItem(name.c_str()));
            ASSERT_GE(c, 0) << name << " is on the screen";
            MoveMouse(110 + 48 * (c % INV_COLUMNS), 200 + 52 * (c / INV_COLUMNS));
        });
        Add(Polls(20));
        Add(Click(Button::Left, 8, 8));
        Check([name] {
            EXPECT_EQ(itemInUse, 1);
            EXPECT_STREQ(itemInUseName, name.c_str());
            MoveMouse(400, 300);
        });
        Add(Polls(10));
        Add(Click(Button::Left, 8, 0));
        Add([] { return inventoryScreenOpen == 0; });
        Add(Frames(3));
        Check([] { EXPECT_EQ(currentAction, MODE_ITEM); });
    }
};

TEST_F(PlayThroughDemoTest, FromANewGameThroughBothScenesAndBack) {
    Add(Frames(10));
    Add(MoveTo(320, 240));
    Add(Frames(3));
    Check([] {
        ASSERT_STREQ(sceneScriptName, "SC001.CCG");
        EXPECT_TRUE(ElementShown("DRZWI.BM")) << "the door is closed";
        EXPECT_TRUE(ElementShown("KLUCZ.BM")) << "the key lies on the cobbles";
    });

    // The guard: a click with the walk cursor, his greeting, the question
    // about the key and his answer.
    ClickSprite([] { return PersonSprite("STRAZNIK"); }, "the guard");
    Add([] { return Saying(101); });
    Add([] { return dialogActive && dialogOptionCount == 3; });
    Add(Frames(2));
    {
        Point p = NewPoint();
        Check([p] {
            for (uint16_t k = 0; k < dialogOptionCount; ++k)
                if (dialogOptions[k].line == 1) {
                    p->first = dialogOptions[k].x + 8;
                    p->second = dialogOptions[k].y + 12;
                }
            ASSERT_GE(p->first, 0);
        });
        Add(AimAt(p));
        Add(Click());
    }
    Add([] { return Saying(201); });
    Add([] { return Saying(211); });
    WaitReady();
    Check([] { EXPECT_EQ(GetVariableByName("PODPOWIEDZ"), 1); });

    // The key: the hero walks right until it is in view, the hand takes it.
    Check([] { ASSERT_NE(SpriteById(ElementSprite("KLUCZ.BM")), nullptr); });
    ScrollToShow(660, 740);
    ChooseOnPanel(s, PANEL_TAKE);
    ClickSprite([] { return ElementSprite("KLUCZ.BM"); }, "the key");
    Add([] { return HasInventoryItem("KLUCZ.BM"); });
    WaitReady();
    Check([] {
        EXPECT_EQ(GetVariableByName("KLUCZ"), 1);
        EXPECT_FALSE(ElementShown("KLUCZ.BM"));
    });

    // The key on the door.
    ChooseOnPanel(s, PANEL_POINTER);
    ScrollToShow(100, 220);
    TakeFromInventory("KLUCZ.BM");
    ClickArea("TO_IN");
    Add([] { return GetVariableByName("DRZWI") == 1; });
    WaitReady();
    Check([] {
        EXPECT_FALSE(HasInventoryItem("KLUCZ.BM"));
        EXPECT_EQ(itemInUse, 0);
        EXPECT_FALSE(ElementShown("DRZWI.BM")) << "the door is open";
    });

    // Through the door with the exit cursor.
    {
        Point p = NewPoint();
        Check([p] { ASSERT_TRUE(AreaPoint("TO_IN", p->first, p->second)); });
        Add(AimAt(p));
        Add([] { return currentAction == 14 && !cursorZooming; });
        Add(AimAt(p));
        Add(Click());
    }
    Add([] { return InScene("SC003.CCG"); });
    Add(Frames(5));
    WaitReady();

    // The parlour: the bottle taken from the table.
    Check([] { EXPECT_TRUE(ElementShown("BUTELKA.BM")); });
    ChooseOnPanel(s, PANEL_TAKE);
    ClickSprite([] { return ElementSprite("BUTELKA.BM"); }, "the bottle");
    Add([] { return HasInventoryItem("BUTELKA.BM"); });
    WaitReady();
    Check([] { EXPECT_FALSE(ElementShown("BUTELKA.BM")); });

    // A click on the hero with no item opens the inventory screen.
    ChooseOnPanel(s, PANEL_POINTER);
    ClickSprite([] { return heroSprite; }, "the hero");
    Add([] { return inventoryScreenOpen != 0; });
    Add(Polls(20));
    Add(Click(Button::Right, 8, 0));
    Add([] { return inventoryScreenOpen == 0; });
    WaitReady();

    // The bottle used on the hero: he drinks it.
    TakeFromInventory("BUTELKA.BM");
    ClickSprite([] { return heroSprite; }, "the hero");
    Add([] { return Saying(226); });
    WaitReady();
    Check([] {
        EXPECT_FALSE(HasInventoryItem("BUTELKA.BM"));
        EXPECT_EQ(itemInUse, 0);
    });

    // A quick save here, then out into the courtyard and back.
    Add(Tap(SCAN_F5));
    Add(Frames(5));
    ClickArea("DOL");
    Add([] { return InScene("SC001.CCG"); });
    Add(Frames(5));
    WaitReady();
    Check([] {
        EXPECT_FALSE(ElementShown("DRZWI.BM")) << "the door stays open";
        EXPECT_FALSE(ElementShown("KLUCZ.BM")) << "the key stays taken";
    });
    ClickArea("TO_IN");
    Add([] { return InScene("SC003.CCG"); });
    Add(Frames(5));
    WaitReady();
    Check([] { EXPECT_FALSE(ElementShown("BUTELKA.BM")) << "the bottle stays taken"; });

    Play(std::move(s), 400000);
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

}  // namespace
