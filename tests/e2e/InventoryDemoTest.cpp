// The demo game runs headless with scripted mouse messages: the action panel
// chooses the hand, a click takes the key from the courtyard's cobbles into
// the inventory, the inventory screen hands it to the cursor, and the key used
// on the door starts the door's item macro. A second game puts, picks and
// combines items on the inventory screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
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
#include "platform/Window.h"
#include "scene/Cursor.h"
#include "scene/DialogChoice.h"
#include "scene/Elements.h"
#include "scene/Hero.h"
#include "scene/HotSpots.h"
#include "scene/Path.h"
#include "scene/Scene.h"
#include "scene/Talk.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "support/DemoPlay.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"

namespace {

using namespace session;
using namespace demoplay;

// The centre of the screen cell that shows slot, or -1 when none does.
int CellOf(int16_t slot) {
    for (int c = 0; c < INV_COLUMNS * INV_ROWS; ++c)
        if (inventoryCellSlot[c] == slot) return c;
    return -1;
}
int32_t CellX(int cell) { return 110 + 48 * (cell % INV_COLUMNS); }
int32_t CellY(int cell) { return 200 + 52 * (cell / INV_COLUMNS); }

class InventoryDemoTest : public DemoSessionTest {
protected:
    void SetUp() override {
        DemoSessionTest::SetUp();
        config.BulletOnOff = 1;  // the revolver-cylinder panel
    }
    void TearDown() override {
        config.BulletOnOff = 0;
        DemoSessionTest::TearDown();
    }
    void Play(std::vector<Step> steps) { DemoSessionTest::Play(std::move(steps), 120000); }
};

TEST_F(InventoryDemoTest, TheKeyIsTakenHandedOutOfTheInventoryAndUsedOnTheDoor) {
    int32_t walkX = 0, walkY = 450, iconX = 0, iconY = 0;
    int32_t keyX = -1, keyY = -1, doorX = 0, doorY = 280;
    int16_t doorMacro = -1;
    std::vector<Step> steps = {
        Frames(10),
        MoveTo(300, 300),
        Frames(3),
        // The hero walks right, twice, so that the key comes into view.
        Do([&] { ASSERT_STREQ(sceneScriptName, "SC001.CCG"); }),
    };
    for (int i = 0; i < 2; ++i) {
        steps.push_back(Do([&] { walkX = viewX.load() + 590; }));
        steps.push_back(AimAt(&walkX, &walkY));
        steps.push_back(Click());
        steps.push_back([] { return !heroWalking && !heroTurning; });
        steps.push_back(Frames(20));
    }
    steps.insert(steps.end(), {
        // A right click opens the panel; the hand is pressed and released.
        Do([] { PressButton(Button::Right); }),
        Frames(2),
        Do([&] {
            ReleaseButton(Button::Right);
            ASSERT_EQ(actionPanelOpen, 1);
            const Sprite& panel = sprites[FindSprite(actionPanelSprite)];
            EXPECT_TRUE(panel.visible);
            EXPECT_EQ(panel.x, actionPanelX);
            const PanelIconInfo& hand = panelIcons[PANEL_TAKE];
            iconX = actionPanelX + hand.x + hand.w / 2;
            iconY = actionPanelY + hand.y + hand.h / 2;
        }),
        AimAt(&iconX, &iconY),
        Do([] { PressButton(Button::Left); }),
        Frames(2),
        Do([] { EXPECT_TRUE(sprites[FindSprite(panelIconSprites[PANEL_TAKE])].visible); }),
        Do([] { ReleaseButton(Button::Left); }),
        Frames(3),
        Do([] {
            ASSERT_EQ(actionPanelOpen, 0);
            MoveMouse(Mouse::x + 1, Mouse::y);
        }),
        // The hand cursor's zoom ends before its hot point counts.
        [] { return !cursorZooming; },
        Frames(3),
        Do([&] {
            ASSERT_EQ(currentAction, MODE_TAKE);
            EXPECT_STREQ(actionVerb, "BRANIE");
            // An opaque pixel of the key, inside the view.
            const int16_t e = FindElementByName("KLUCZ.BM");
            ASSERT_GE(e, 0);
            const int16_t i = FindSprite(uint16_t(elementSpriteIds[e]));
            ASSERT_GE(i, 0);
            const Sprite& s = sprites[i];
            ASSERT_EQ(s.kind, SPRITE_KIND_PICTURE);
            const Picture* pic = static_cast<const Picture*>(s.picture);
            for (int y = 1; y < pic->height - 1 && keyX < 0; ++y)
                for (int x = 1; x < pic->width - 1; ++x)
                    if (pic->pixels[size_t(y) * pic->width + x] != 0 && s.x + x >= int32_t(sceneScrollX.load()) + 5 &&
                        s.x + x < int32_t(sceneScrollX.load()) + 600) {
                        keyX = s.x + x;
                        keyY = s.y + y;
                        break;
                    }
            ASSERT_GE(keyX, 0) << "the key is in view";
        }),
        AimAt(&keyX, &keyY),
        Do([&] {
            PressButton(Button::Left);
        }),
        Frames(2),
        Do([] { ReleaseButton(Button::Left); }),
        // The take macro walks there, picks the key up and puts it away.
        [] { return HasInventoryItem("KLUCZ.BM"); },
        Do([] {
            EXPECT_EQ(FindInventoryItem("KLUCZ.BM"), 0) << "MARZECZY is 1: the first half";
        }),
        [] { return !inputLockedByMacro && pointerActive && !talkActive; },
        Do([] {
            EXPECT_EQ(GetVariableByName("KLUCZ"), 1);
            EXPECT_FALSE(sprites[FindSprite(uint16_t(elementSpriteIds[FindElementByName("KLUCZ.BM")]))].visible);
            // The view goes back to the door for the second half.
            scrollDirection.store(-1);
        }),
        [] { return sceneScrollX.load() == 0; },
        Frames(5),
        // The middle button opens the inventory screen.
        Do([] { PressButton(Button::Middle); }),
        [] { return inventoryScreenOpen != 0; },
        Do([] {
            ReleaseButton(Button::Middle);
            EXPECT_EQ(viewX.load(), 0);
            EXPECT_EQ(inventoryFirstRow, 0);
            ASSERT_EQ(inventoryCellSlot[0], 0);
            const Sprite& icon = sprites[FindSprite(inventoryIconSprites[0])];
            const Picture* p = inventoryIcons[0].picture();
            EXPECT_EQ(icon.x, 110 - p->width / 2);
            EXPECT_EQ(icon.y, 200 - p->height / 2);
            EXPECT_NE(FindSprite(inventoryShadowSprites[0]), -1);
            MoveMouse(CellX(0), CellY(0));
        }),
        Polls(40),
        Do([] {
            EXPECT_EQ(currentAction, MODE_TAKE);
            EXPECT_TRUE(captionStripUp) << "the item's name is shown";
            PressButton(Button::Left);
        }),
        Polls(10),
        Do([] {
            // Picked up: in hand, out of the inventory.
            EXPECT_EQ(itemInUse, 1);
            EXPECT_EQ(currentAction, MODE_ITEM);
            EXPECT_STREQ(itemInUseName, "KLUCZ.BM");
            EXPECT_FALSE(HasInventoryItem("KLUCZ.BM"));
            EXPECT_EQ(inventoryCellSlot[0], -1);
            EXPECT_EQ(cursorImage.load(), heldItemPicture);
            ReleaseButton(Button::Left);
        }),
        Polls(10),
        // A left click right of the satchel closes the screen.
        Do([] { MoveMouse(400, 300); }),
        Polls(5),
        Do([] { PressButton(Button::Left); }),
        [] { return inventoryScreenOpen == 0; },
        Do([] { ReleaseButton(Button::Left); }),
        Frames(5),
        Do([&] {
            EXPECT_EQ(itemInUse, 1);
            EXPECT_EQ(currentAction, MODE_ITEM);
            // The door area spans x 119..202, y 200..335.
            MoveMouse(Mouse::x + 1, Mouse::y);
        }),
        [] { return !cursorZooming; },
        Frames(3),
        Do([&] {
            doorX = std::max<int32_t>(130, int32_t(sceneScrollX.load()) + 10);
            ASSERT_LT(doorX, 200) << "the door is in view";
        }),
        AimAt(&doorX, &doorY),
        Do([] { PressButton(Button::Left); }),
        Frames(2),
        Do([&] {
            ReleaseButton(Button::Left);
            doorMacro = MacroIndex("KLUCZ.BM-TO_IN");
            ASSERT_GE(doorMacro, 0);
            EXPECT_TRUE(macros[doorMacro].active) << "the item macro started";
        }),
        // The macro takes the key away and opens the door.
        [] { return GetVariableByName("DRZWI") == 1; },
        Do([] {
            EXPECT_EQ(itemInUse, 0);
            EXPECT_FALSE(HasInventoryItem("KLUCZ.BM"));
        }),
    });
    Play(std::move(steps));
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

TEST_F(InventoryDemoTest, TheScreenPutsIntoTheCellAndCombinesOnlyWithAMacro) {
    // Two items of the key's picture: a barrel (no macro "KLUCZ.BM-BECZKA.BM")
    // and the guard ("KLUCZ.BM-STRAZNIK" exists in the courtyard).
    Play({
        Frames(10),
        Do([] {
            const int16_t e = FindElementByName("KLUCZ.BM");
            ASSERT_GE(e, 0);
            const Picture* key = static_cast<const Picture*>(elementPictures[e]);
            ASSERT_TRUE(PutInventoryItem(0, "KLUCZ.BM", key));
            ASSERT_TRUE(PutInventoryItem(1, "BECZKA.BM", key));
            ASSERT_TRUE(PutInventoryItem(2, "STRAZNIK", key));
            MoveMouse(300, 300);
            scrollDirection.store(1);  // the screen opens over a scrolled view
        }),
        [] { return sceneScrollX.load() == SCENE_MAX_SCROLL; },
        Frames(3),
        Do([] { PressButton(Button::Middle); }),
        [] { return inventoryScreenOpen != 0; },
        Do([] {
            ReleaseButton(Button::Middle);
            EXPECT_EQ(viewX.load(), 0);
            EXPECT_EQ(CellOf(0), 0);
            EXPECT_EQ(CellOf(1), 1);
            EXPECT_EQ(CellOf(2), 2);
            MoveMouse(CellX(0), CellY(0));
        }),
        Polls(10),
        Do([] { PressButton(Button::Left); }),
        Polls(10),
        Do([] {
            ASSERT_EQ(itemInUse, 1);
            ReleaseButton(Button::Left);
        }),
        Polls(5),
        // Put down on an empty cell: exactly that slot, not the first free one.
        Do([] { MoveMouse(CellX(7), CellY(7)); }),
        Polls(5),
        Do([] { PressButton(Button::Left); }),
        Polls(10),
        Do([] {
            EXPECT_EQ(itemInUse, 0);
            EXPECT_EQ(FindInventoryItem("KLUCZ.BM"), 7);
            EXPECT_EQ(inventoryCellSlot[7], 7);
            EXPECT_EQ(currentAction, MODE_TAKE);
            ReleaseButton(Button::Left);
        }),
        Polls(5),
        // Picked again and combined with the barrel: no macro, still in hand.
        Do([] { PressButton(Button::Left); }),
        Polls(10),
        Do([] {
            ASSERT_EQ(itemInUse, 1);
            ReleaseButton(Button::Left);
            MoveMouse(CellX(1), CellY(1));
        }),
        Polls(10),
        Do([] { PressButton(Button::Left); }),
        Polls(10),
        Do([] {
            EXPECT_EQ(itemInUse, 1);
            EXPECT_EQ(inventoryScreenOpen, 1);
            EXPECT_TRUE(HasInventoryItem("BECZKA.BM"));
            ReleaseButton(Button::Left);
            MoveMouse(CellX(2), CellY(2));
        }),
        Polls(10),
        // With the guard the macro starts and the screen closes.
        Do([] { PressButton(Button::Left); }),
        [] { return inventoryScreenOpen == 0; },
        Do([] {
            ReleaseButton(Button::Left);
            const int16_t m = MacroIndex("KLUCZ.BM-STRAZNIK");
            ASSERT_GE(m, 0);
            EXPECT_TRUE(macros[m].active);
            EXPECT_EQ(itemInUse, 0);
            EXPECT_FALSE(HasInventoryItem("KLUCZ.BM")) << "the macro did not give it back";
        }),
        Frames(3),
        Do([] {
            EXPECT_EQ(currentAction, 0) << "the action from before the screen";
            EXPECT_EQ(viewX.load(), SCENE_MAX_SCROLL) << "the scene's scroll came back";
            EXPECT_EQ(sceneScrollX.load(), SCENE_MAX_SCROLL);
        }),
    });
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

TEST_F(InventoryDemoTest, TheScreensRowsScrollInTheFirstHalfOnly) {
    constexpr uint8_t HOME = 199, END = 207, DOWN = 208, PGDN = 209, F1 = 59;
    auto open = [](std::vector<Step>& s) {
        s.push_back(Tap(F1));
        s.push_back([] { return inventoryScreenOpen != 0; });
        s.push_back(Polls(5));
    };
    auto close = [](std::vector<Step>& s) {
        s.push_back(Do([] { PressButton(Button::Right); }));
        s.push_back([] { return inventoryScreenOpen == 0; });
        s.push_back(Do([] { ReleaseButton(Button::Right); }));
        s.push_back(Frames(3));
    };
    auto key = [](std::vector<Step>& s, uint8_t k) {
        s.push_back(Tap(k));
        s.push_back(Polls(40));  // a slide takes 7 steps of 10 ms
    };
    std::vector<Step> steps = {
        Frames(10),
        Do([] {
            const int16_t e = FindElementByName("KLUCZ.BM");
            ASSERT_GE(e, 0);
            const Picture* key = static_cast<const Picture*>(elementPictures[e]);
            ASSERT_TRUE(PutInventoryItem(66, "KLUCZ.BM", key));  // second half
            ASSERT_TRUE(PutInventoryItem(15, "BECZKA.BM", key));  // first half, row 5
            SetVariableByName("MARZECZY", 0);
            MoveMouse(300, 300);
        }),
        Frames(3),
    };
    // MARZECZY 0: the second half from its first row, which does not scroll.
    open(steps);
    steps.push_back(Do([] {
        EXPECT_EQ(inventoryFirstRow, INV_SECOND_HALF_ROW);
        EXPECT_EQ(CellOf(66), 0);
        EXPECT_EQ(CellOf(15), -1);
    }));
    key(steps, DOWN);
    steps.push_back(Do([] { EXPECT_EQ(inventoryFirstRow, INV_SECOND_HALF_ROW); }));
    close(steps);
    steps.push_back(Do([] {
        EXPECT_EQ(inventoryFirstRow, 0) << "the forced row is given back";
        SetVariableByName("MARZECZY", 1);
    }));
    // MARZECZY 1: rows 0 to 16.
    open(steps);
    steps.push_back(Do([] { EXPECT_EQ(CellOf(15), -1); }));
    key(steps, DOWN);
    steps.push_back(Do([] {
        EXPECT_EQ(inventoryFirstRow, 1);
        EXPECT_EQ(CellOf(15), 12) << "row 5 is the last row shown";
        const Sprite& icon = sprites[FindSprite(inventoryIconSprites[15])];
        EXPECT_EQ(icon.y, 200 + 52 * 4 - inventoryIcons[15].picture()->height / 2);
    }));
    key(steps, PGDN);
    steps.push_back(Do([] { EXPECT_EQ(inventoryFirstRow, 5); }));
    key(steps, END);
    steps.push_back(Do([] { EXPECT_EQ(inventoryFirstRow, INV_LAST_FIRST_ROW); }));
    key(steps, DOWN);
    steps.push_back(Do([] { EXPECT_EQ(inventoryFirstRow, INV_LAST_FIRST_ROW) << "the last row"; }));
    key(steps, HOME);
    steps.push_back(Do([] {
        EXPECT_EQ(inventoryFirstRow, 0);
        // The down arrow scrolls when released.
        MoveMouse(52, 366);
    }));
    steps.push_back(Polls(5));
    steps.push_back(Do([] { PressButton(Button::Left); }));
    steps.push_back(Polls(5));
    steps.push_back(Do([] { ReleaseButton(Button::Left); }));
    steps.push_back(Polls(40));
    steps.push_back(Do([] {
        EXPECT_EQ(inventoryFirstRow, 1);
        // The options button asks for the in-game menu and closes the screen.
        MoveMouse(150, 100);
    }));
    steps.push_back(Polls(5));
    steps.push_back(Do([] { PressButton(Button::Left); }));
    steps.push_back(Polls(5));
    steps.push_back(Do([] { ReleaseButton(Button::Left); }));
    steps.push_back([] { return inventoryScreenOpen == 0; });
    steps.push_back(Do([] { EXPECT_EQ(inventoryFirstRow, 1) << "kept for the next opening"; }));
    steps.push_back([] { return menuAfterFilm == 0; });  // the next frame took it
    Play(std::move(steps));
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

}  // namespace
