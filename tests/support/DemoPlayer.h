// The demo played as a player plays it, step by step: every place the player
// points at is read from the scene as the game loaded it from the demo's
// files (sprites, areas, walk triangles, dialogue options, GUI items), and
// every press reaches the game as a window message or a keyboard event
// (support/DemoPlay.h).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Gui.h"
#include "engine/Screen.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "game/GameFlow.h"
#include "game/HeroPass.h"
#include "game/Interface.h"
#include "game/Inventory.h"
#include "scene/Actors.h"
#include "scene/Areas.h"
#include "scene/Cursor.h"
#include "scene/DialogChoice.h"
#include "scene/Dialogue.h"
#include "scene/Elements.h"
#include "scene/FilmPlayer.h"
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
#include "support/SessionDriver.h"

namespace demoplay {

using Point = std::shared_ptr<std::pair<int32_t, int32_t>>;
inline Point NewPoint() { return std::make_shared<std::pair<int32_t, int32_t>>(-1, -1); }

inline const char* LineText(int32_t id) {
    for (int16_t i = 0; i < dialogLineCount; ++i)
        if (dialogLines[i].id == id) return dialogLines[i].text;
    return "\x01no such line";
}
// The caption shows the line's text.
inline bool Saying(int32_t id) { return captionPicture && std::strcmp(talkText, LineText(id)) == 0; }

inline bool InScene(const char* script) { return std::strcmp(sceneScriptName, script) == 0 && !sceneChangePending; }

// The player may act: no macro holds the interface, nobody talks or walks.
inline bool Ready() {
    return pointerActive && !inputLockedByMacro && !talkActive && !dialogActive && !heroWalking && !heroTurning &&
           !sceneChangePending && !cursorZooming && !inventoryScreenOpen;
}

inline const Sprite* SpriteById(uint16_t id) {
    const int16_t i = FindSprite(id);
    return i >= 0 ? &sprites[i] : nullptr;
}
inline uint16_t ElementSprite(const char* name) {
    const int16_t e = FindElementByName(name);
    return e >= 0 ? uint16_t(elementSpriteIds[e]) : NO_SPRITE;
}
// Shown in the scene: not hidden and not parked below it.
inline bool ElementShown(const char* name) {
    const Sprite* s = SpriteById(ElementSprite(name));
    return s && s->visible && s->y < SCENE_HEIGHT;
}
inline uint16_t PersonSprite(const char* name) {
    for (int16_t p = 0; p < personCount; ++p)
        if (std::strcmp(personNames[p], name) == 0) return personSprite[p];
    return NO_SPRITE;
}
inline int16_t AreaIndex(const char* name) {
    for (int16_t a = 0; a <= sceneAreaLastIndex && a < MAX_AREAS; ++a)
        if (std::strcmp(sceneAreaNames[a], name) == 0) return a;
    return -1;
}

// The middle of an area's first triangle.
inline bool AreaPoint(const char* name, int32_t& x, int32_t& y) {
    const int16_t a = AreaIndex(name);
    if (a < 0 || sceneAreaTriangleCount[a] < 1) return false;
    const WalkTriangle& t = sceneAreaTriangles[a][0];
    x = (t.points[0].x + t.points[1].x + t.points[2].x) / 3;
    y = (t.points[0].y + t.points[1].y + t.points[2].y) / 3;
    return true;
}

// A walkable point of the floor at height y, the first from the view's left
// (or right) edge inward past a margin.
inline bool FloorPoint(bool fromLeft, int32_t margin, int32_t y, int32_t& x) {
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

inline int CellOf(int16_t slot) {
    for (int c = 0; c < INV_COLUMNS * INV_ROWS; ++c)
        if (inventoryCellSlot[c] == slot) return c;
    return -1;
}

// The back-buffer middle of the GUI item named name in any open window.
inline bool GuiItemCentre(const char* name, int32_t& x, int32_t& y) {
    for (uint16_t w = 1; w <= GUI_MAX_WINDOWS; ++w) {
        if (guiWindows[w].index == 0) continue;
        const uint16_t i = GuiFindItem(w, name);
        if (i == 0) continue;
        const GuiItem& it = guiWindows[w].items[i];
        const int iw = it.type == GUI_SLIDER ? GUI_KNOB_W : it.w, ih = it.type == GUI_SLIDER ? GUI_KNOB_H : it.h;
        x = int16_t(guiWindows[w].x + it.x) + iw / 2;
        y = int16_t(guiWindows[w].y + it.y) + ih / 2;
        return true;
    }
    return false;
}

// The back-buffer rectangle of the GUI item named name in any open window
// (a slider's is its knob's).
struct ItemRect {
    int32_t x, y, w, h;
};
// The open window that holds the item of that name, and the item's number;
// null when none does.
inline const GuiWindow* GuiWindowWithItem(const char* name, uint16_t& item) {
    for (uint16_t w = 1; w <= GUI_MAX_WINDOWS; ++w) {
        if (guiWindows[w].index == 0) continue;
        item = GuiFindItem(w, name);
        if (item != 0) return &guiWindows[w];
    }
    return nullptr;
}
inline bool GuiItemRect(const char* name, ItemRect& r) {
    uint16_t i = 0;
    const GuiWindow* w = GuiWindowWithItem(name, i);
    if (!w) return false;
    const GuiItem& it = w->items[i];
    r = {int16_t(w->x + it.x), int16_t(w->y + it.y), it.type == GUI_SLIDER ? GUI_KNOB_W : it.w,
         it.type == GUI_SLIDER ? GUI_KNOB_H : it.h};
    return true;
}
inline bool GuiItemShown(const char* name) {
    ItemRect r{};
    return GuiItemRect(name, r);
}
// Places in an item's rectangle for the arrow's tip.
using ItemSpot = std::function<std::pair<int32_t, int32_t>(const ItemRect&)>;
inline std::pair<int32_t, int32_t> LowerRightCorner(const ItemRect& r) { return {r.x + r.w - 3, r.y + r.h - 3}; }
inline std::pair<int32_t, int32_t> JustAboveLeft(const ItemRect& r) { return {r.x - 3, r.y - 3}; }
inline std::pair<int32_t, int32_t> Middle(const ItemRect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// The demo's walk arrows point from (1, 0) of every frame (tools/demo).
constexpr int32_t ARROW_TIP_X = 1, ARROW_TIP_Y = 0;

// The back-buffer point that the drawn pointer shows: the cursor sprite's
// place plus the arrow's tip in its picture; false while the pointer is not
// drawn as one of the walk arrow's frames.
inline bool DrawnArrowTip(int32_t& x, int32_t& y) {
    DisplayLockGuard lock;
    const Sprite* s = SpriteById(cursorLayer);
    if (!s || !s->visible) return false;
    bool arrow = false;
    for (const Picture* f : cursorFrames.walk) arrow = arrow || (f && s->picture == f);
    if (!arrow) return false;
    x = s->x + ARROW_TIP_X;
    y = s->y + ARROW_TIP_Y;
    return true;
}

// Moves the mouse until the drawn arrow's tip is on (p) and holds it there
// while the pointer stays drawn there.
inline session::Step AimTheArrowTipAt(Point p) {
    auto polls = std::make_shared<int>(0);
    auto still = std::make_shared<int>(0);
    return [p, polls, still] {
        int32_t tx = 0, ty = 0;
        const bool drawn = DrawnArrowTip(tx, ty);
        if (drawn && tx == p->first && ty == p->second) return ++*still > 10;
        *still = 0;
        if ((*polls)++ % 10 == 0 && drawn) MoveMouse(Mouse::x + p->first - tx, Mouse::y + p->second - ty);
        return false;
    };
}

struct Box {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};
// The back-buffer box of the hero sprite's opaque pixels.
inline Box HeroBox() {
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

// The box shown against the one that the standing pose covers where the
// hero stands, drawn as the game draws it (which leaves him drawn so).
inline void ExpectStandingPose(const Box& shown, const char* when) {
    DrawHeroStanding(heroFacing);
    const Box standing = HeroBox();
    ASSERT_LE(standing.left, standing.right);
    EXPECT_NEAR(shown.left, standing.left, 3) << when;
    EXPECT_NEAR(shown.right, standing.right, 3) << when;
    EXPECT_NEAR(shown.top, standing.top, 3) << when;
    EXPECT_NEAR(shown.bottom, standing.bottom, 3) << when;
}

// The player's steps, built in the order they are played.
struct Player {
    std::vector<session::Step> steps;

    void Add(session::Step step) { steps.push_back(std::move(step)); }
    void Check(std::function<void()> f) { steps.push_back(session::Do(std::move(f))); }
    void WaitReady() {
        Add([] { return Ready(); });
        Add(session::Frames(3));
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
    // Through an exit area: the pointer on it until the exit cursor shows,
    // then a click.
    void LeaveBy(const char* area, const char* nextScene) {
        Point p = NewPoint();
        std::string a = area, next = nextScene;
        Check([p, a] { ASSERT_TRUE(AreaPoint(a.c_str(), p->first, p->second)) << a; });
        Add(AimAt(p));
        Add([] { return currentAction >= MODE_EXIT_LEFT && currentAction <= MODE_EXIT_OUT && !cursorZooming; });
        Add(AimAt(p));
        Add(Click());
        Add([next] { return InScene(next.c_str()); });
        Add(session::Frames(5));
        WaitReady();
    }
    // A click with the walk cursor on the floor; the hero walks there.
    void WalkTo(std::function<bool(int32_t&, int32_t&)> find, const char* what) {
        ClickAt(std::move(find), what);
        Add([] { return heroWalking != 0; });
        WaitReady();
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
            Add(session::Frames(20));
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
        Add(session::Polls(20));
        Check([name] {
            const int c = CellOf(FindInventoryItem(name.c_str()));
            ASSERT_GE(c, 0) << name << " is on the screen";
            MoveMouse(110 + 48 * (c % INV_COLUMNS), 200 + 52 * (c / INV_COLUMNS));
        });
        Add(session::Polls(20));
        Add(Click(Button::Left, 8, 8));
        Check([name] {
            EXPECT_EQ(itemInUse, 1);
            EXPECT_STREQ(itemInUseName, name.c_str());
            MoveMouse(400, 300);
        });
        Add(session::Polls(10));
        Add(Click(Button::Left, 8, 0));
        Add([] { return inventoryScreenOpen == 0; });
        Add(session::Frames(3));
        Check([] { EXPECT_EQ(currentAction, MODE_ITEM); });
    }
    // A GUI button of an open box or menu: the pointer on it, a click.
    void ClickGuiItem(const char* name) {
        Point p = NewPoint();
        std::string n = name;
        Add([p, n] { return GuiItemCentre(n.c_str(), p->first, p->second); });
        Add(session::Do([p] { MoveMouse(p->first - viewX.load(), p->second - viewY.load()); }));
        Add(session::Polls(40));
        Add(Click(Button::Left, 20, 20));
    }

    // The drawn arrow's tip on a spot of an open window's item, and a click.
    void ClickGuiItemByTheArrowTip(const char* name, ItemSpot spot) {
        Point p = NewPoint();
        std::string n = name;
        Add([p, n, spot] {
            ItemRect r{};
            if (!GuiItemRect(n.c_str(), r)) return false;
            *p = spot(r);
            return true;
        });
        Add(AimTheArrowTipAt(p));
        Add(Click(Button::Left, 20, 20));
    }
    // A slider's knob taken by the arrow's tip in its lower-right corner and
    // dragged `distance` pixels towards the middle of its track, a few at a
    // time as a hand moves; whileHeld runs before the release.
    void DragKnobByTheArrowTip(const char* name, int32_t distance, std::function<void()> whileHeld = {}) {
        Point p = NewPoint();
        auto step = std::make_shared<int32_t>(5);
        std::string n = name;
        Add([p, step, n] {
            ItemRect r{};
            if (!GuiItemRect(n.c_str(), r)) return false;
            *p = LowerRightCorner(r);
            for (uint16_t w = 1; w <= GUI_MAX_WINDOWS; ++w)
                if (const uint16_t i = guiWindows[w].index ? GuiFindItem(w, n.c_str()) : 0) {
                    const GuiItem& it = guiWindows[w].items[i];
                    if (2 * it.x > it.state + it.param) *step = -5;  // state, param: the knob's ends
                }
            return true;
        });
        Add(AimTheArrowTipAt(p));
        Add(session::Do([] { PressButton(Button::Left); }));
        Add(session::Polls(20));
        for (int32_t moved = 0; moved < distance; moved += 5) {
            Add(session::Do([step] { MoveMouse(Mouse::x + *step, Mouse::y); }));
            Add(session::Polls(6));
        }
        if (whileHeld) Check(std::move(whileHeld));
        Add(session::Do([] { ReleaseButton(Button::Left); }));
        Add(session::Polls(20));
    }

    // The courtyard's story up to the open door: the key taken from the
    // cobbles with the hand and used on the door.
    void OpenTheCourtyardDoor() {
        Check([] { ASSERT_NE(SpriteById(ElementSprite("KLUCZ.BM")), nullptr); });
        ScrollToShow(660, 740);
        ChooseOnPanel(steps, PANEL_TAKE);
        TakeTheKeyFromTheCobbles();
        UseTheKeyOnTheDoor();
    }
    // The take cursor's click on the key, which the view shows.
    void TakeTheKeyFromTheCobbles() {
        ClickSprite([] { return ElementSprite("KLUCZ.BM"); }, "the key");
        Add([] { return HasInventoryItem("KLUCZ.BM"); });
        WaitReady();
        Check([] { EXPECT_FALSE(ElementShown("KLUCZ.BM")); });
    }
    // The take cursor's click on the key in view: the hero walks over, bends
    // for it with the pick-up's own gesture, and then stands.
    void TakeTheKeyWithItsGesture(const char* when) {
        auto bent = std::make_shared<bool>(false);
        ClickSprite([] { return ElementSprite("KLUCZ.BM"); }, "the key");
        Add([bent] {
            *bent = *bent || (heroInsertionRunning && !heroWalking && !idleAnimationRunning);
            return HasInventoryItem("KLUCZ.BM");
        });
        WaitReady();
        Check([bent, when] {
            EXPECT_TRUE(*bent) << when << ": no gesture played";
            EXPECT_FALSE(ElementShown("KLUCZ.BM"));
            ExpectStandingPose(HeroBox(), when);
        });
    }
    // The key from the inventory on the door, with the walk cursor back.
    void UseTheKeyOnTheDoor() {
        ChooseOnPanel(steps, PANEL_POINTER);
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
    }
};

}  // namespace demoplay
