// The play screen's interface steps: the inventory screen's cell mapping, the
// popup and panel placement, the action panel's icons, the exit-area cursors
// and the held-item frame.
#include "game/Interface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "engine/Input.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "game/GameFlow.h"
#include "game/Inventory.h"
#include "game/ProgramBindings.h"
#include "game/Resources.h"
#include "scene/Areas.h"
#include "scene/GameClock.h"
#include "scene/HotSpots.h"
#include "scene/Path.h"
#include "scene/Scene.h"
#include "script/Variables.h"
#include "support/DisplayFixture.h"

using testsupport::MemorySurface;

namespace {

// The cases mark the grid's edges. Columns start at x 87, 134 and 182, and x 230 is outside. Rows
// start at y 175, and y 434 is outside. Cells are numbered row by row, three to a row, so (183,
// 226) is row 1, column 2, giving cell 5, and (200, 420) is cell 14.
TEST(InterfaceCells, ThePointersCell) {
    struct Case {
        int32_t x, y;
        int cell;
    };
    for (const Case& c : {Case{86, 200, -1}, Case{87, 175, 0}, Case{87, 174, -1}, Case{133, 175, 0},
                          Case{134, 175, 1}, Case{182, 225, 2}, Case{183, 226, 5}, Case{229, 200, 2},
                          Case{230, 200, -1}, Case{87, 433, 12}, Case{87, 434, -1}, Case{200, 420, 14},
                          Case{10, 10, -1}})
        EXPECT_EQ(InventoryCellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
}

// Rebuilds the variable table with GUN at index 0 and MENU at index 1, then sets GUN, which
// decides whether the popup and panel offer shooting.
void SetGun(int16_t on) {
    ResetVariables();
    std::snprintf(gameVariableNames[0], VARIABLE_NAME_SIZE, "GUN");
    std::snprintf(gameVariableNames[1], VARIABLE_NAME_SIZE, "MENU");
    gameVariableCount = 2;
    gunVarIndex = 0;
    SetVariable(0, on);
}

TEST(InterfacePlacement, ThePopupStaysInsideTheView) {
    SetGun(0);
    // Popup width depends on the language code: 240 for 'D', 145 otherwise.
    const int16_t w = languageCode == 'D' ? 240 : 145;
    EXPECT_EQ(ActionPopupWidth(), w);
    EXPECT_EQ(ActionPopupHeight(), 158);
    struct Case {
        int32_t mx, my, scroll;
        int16_t x, y;
    };
    // Positions are in view coordinates, centred at mouse x minus 7 minus half the width with y
    // 177, and clamped to x from 10 to 630 minus the width and y from 15 to 470 minus the height.
    // With scroll 376, mouse x 696 places the popup exactly as mouse x 320 does without scroll.
    for (const Case& c : {Case{320, 240, 0, int16_t(320 - 7 - w / 2), 177}, Case{0, 0, 0, 10, 15},
                          Case{639, 479, 0, int16_t(630 - w), 470 - 158},
                          Case{376 + 320, 240, 376, int16_t(320 - 7 - w / 2), 177}})
    {
        int16_t x = 0, y = 0;
        ActionPopupPosition(c.mx, c.my, c.scroll, x, y);
        EXPECT_EQ(x, c.x) << c.mx;
        EXPECT_EQ(y, c.y) << c.my;
    }
    SetGun(1);
    // With the gun on, the popup grows from 158 to 185, so the bottom clamp moves up to 470 - 185.
    EXPECT_EQ(ActionPopupHeight(), 185);
    int16_t x = 0, y = 0;
    ActionPopupPosition(639, 479, 0, x, y);
    EXPECT_EQ(y, 470 - 185);
}

TEST(InterfacePlacement, ThePanelStaysInsideTheViewOfAWideScene) {
    struct Case {
        int32_t mx, my, scroll;
        int16_t x, y;
    };
    // The panel is 204 x 194, centred on the pointer and clamped to the view in scene coordinates.
    // Pointer (300, 200) gives (198, 103). With scroll 376, pointer x 400 would give 298 but is
    // raised to 376 + 10 = 386, and pointer x 1000 is lowered to 376 + 630 - 204 = 802. Pointer y
    // 470 is lowered to 470 - 194 = 276.
    for (const Case& c : {Case{300, 200, 0, 198, 103}, Case{20, 20, 0, 10, 15}, Case{1000, 470, 376, 802, 276},
                          Case{400, 240, 376, 386, 143}}) {
        int16_t x = 0, y = 0;
        ActionPanelPosition(c.mx, c.my, c.scroll, 204, 194, x, y);
        EXPECT_EQ(x, c.x) << c.mx;
        EXPECT_EQ(y, c.y) << c.my;
    }
}

// A panel picture and four icons of their table's sizes, and the gun icon.
void FillActionPictures() {
    // Sets each picture's size and fills every pixel with one colour, then records the byte size
    // PictureBytes gives for those dimensions.
    auto fill = [](auto& slot, uint16_t w, uint16_t h, uint16_t c) {
        Picture* p = slot.picture();
        p->width = w;
        p->height = h;
        for (size_t i = 0; i < size_t(w) * h; ++i) p->pixels[i] = c;
        slot.size = uint32_t(PictureBytes(w, h));
    };
    fill(actionPanelPictures[ACTION_PANEL], 204, 194, 0x8410);
    fill(actionPanelPictures[ACTION_WALK], 22, 38, 0xFFFF);
    fill(actionPanelPictures[ACTION_LOOK], 20, 26, 0xFFFF);
    fill(actionPanelPictures[ACTION_TAKE], 42, 34, 0xFFFF);
    fill(actionPanelPictures[ACTION_HIT], 32, 32, 0xFFFF);
    fill(gunIconPicture, 36, 23, 0xFFFF);
    fill(heldItemFramePicture, 48, 48, 0xFFE0);
}

class InterfaceTest : public ::testing::Test {
protected:
    // Builds the interface sprites from the filled pictures and adds a held-item layer sprite, so
    // SpriteOf can find each one by id.
    void SetUp() override {
        SetGun(0);
        ResetHotSpots();
        ResetInterface();
        ResetInventory();
        FillActionPictures();
        CreateInterfaceSprites();
        heldItemLayer = AddSprite(heldItemFramePicture.bytes, 1999, 16.0f, 0, 0, 1016, 480, 0);
        config.BulletOnOff = 1;
        pointerActive = 1;
        noControlScene = 0;
        sceneScrollX.store(0);
        mouseLeft = mouseRight = mouseMiddle = 0;
    }
    void TearDown() override {
        mouseLeft = mouseRight = mouseMiddle = 0;
        // Drops the held-item id so no later test looks up a sprite from this one.
        heldItemLayer = NO_SPRITE;
        ResetInterface();
    }

    // A right click at (x, y) opens the panel.
    void OpenPanelAt(int32_t x, int32_t y) {
        mouseX = x;
        mouseY = y;
        mouseRight = 0;
        // The panel opens only on a press that follows a step with the button up, so this step
        // arms it first.
        RightButtonStep();  // button up: armed
        mouseRight = 2;
        RightButtonStep();
    }
    // The hot point over the middle of an icon, or well outside it.
    void PointAtIcon(int icon, bool inside) {
        const PanelIconInfo& c = panelIcons[icon];
        // Centre of the icon, or 30 pixels left of its left edge when outside, in the panel's
        // position as last placed.
        hotPointX = int16_t(actionPanelX + c.x + (inside ? c.w / 2 : -30));
        hotPointY = int16_t(actionPanelY + c.y + c.h / 2);
    }
    const Sprite& SpriteOf(uint16_t id) { return sprites[FindSprite(id)]; }

    MemorySurface surface_;
};

TEST_F(InterfaceTest, ARightClickOpensThePanelOnceAndNotWithAnItemInHand) {
    OpenPanelAt(300, 200);
    ASSERT_EQ(actionPanelOpen, 1);
    EXPECT_EQ(actionPanelX, 198);
    EXPECT_EQ(actionPanelY, 103);
    EXPECT_EQ(SpriteOf(actionPanelSprite).x, 198);
    EXPECT_EQ(SpriteOf(actionPanelSprite).y, 103);
    // An open panel switches the cursor to the pointer picture.
    EXPECT_EQ(cursorImage.load(), pointerPicture.picture());
    HideInterfaceSprites();
    EXPECT_EQ(actionPanelOpen, 0);
    // Hiding moves the panel sprite to y -200, off the view.
    EXPECT_EQ(SpriteOf(actionPanelSprite).y, -200);

    // Still held from the click that opened it: nothing more opens.
    mouseRight = 2;
    RightButtonStep();
    EXPECT_EQ(actionPanelOpen, 0);
    // An item in hand blocks it (the inventory screen takes that click).
    mouseRight = 0;
    RightButtonStep();
    // With an item in use and MODE_ITEM chosen, even an armed press does not open the panel.
    itemInUse = 1;
    currentAction = MODE_ITEM;
    mouseRight = 2;
    RightButtonStep();
    EXPECT_EQ(actionPanelOpen, 0);
    itemInUse = 0;
    currentAction = MODE_WALK;
    mouseRight = 0;
    RightButtonStep();
    mouseRight = 2;
    // With the pointer inactive, an armed press also leaves the panel closed.
    pointerActive = 0;
    RightButtonStep();
    EXPECT_EQ(actionPanelOpen, 0);
}

TEST_F(InterfaceTest, AnIconChoosesItsActionWhenReleasedOverIt) {
    struct Case {
        int icon;
        int16_t gun;
        bool releaseInside;
        int16_t action;  // -1: the panel stays open, the action stays 0
    };
    // Each case is icon, gun, whether the button is released over the icon, and expected action;
    // -1 means the panel stays open and the action stays 0. PANEL_SHOOT works only with the gun
    // on, and a release away from PANEL_HIT chooses nothing.
    for (const Case& c : {Case{PANEL_POINTER, 0, true, MODE_WALK}, Case{PANEL_LOOK, 0, true, MODE_LOOK},
                          Case{PANEL_TAKE, 0, true, MODE_TAKE}, Case{PANEL_HIT, 0, true, MODE_HIT},
                          Case{PANEL_HIT, 0, false, -1}, Case{PANEL_SHOOT, 0, true, -1},
                          Case{PANEL_SHOOT, 1, true, MODE_SHOOT}}) {
        SetVariable(gunVarIndex, c.gun);
        currentAction = savedAction = 0;
        OpenPanelAt(300, 200);
        ASSERT_EQ(actionPanelOpen, 1);
        PointAtIcon(c.icon, true);
        mouseLeft = 1;
        ActionPanelStep();
        const Sprite& icon = SpriteOf(panelIconSprites[c.icon]);
        // Pressing on an icon shows its sprite at the icon's table place inside the panel. The
        // check is skipped for the shoot icon when the gun is off.
        if (c.action != -1 || c.releaseInside == false) {
            EXPECT_EQ(icon.x, actionPanelX + panelIcons[c.icon].x) << c.icon;
            EXPECT_EQ(icon.y, actionPanelY + panelIcons[c.icon].y);
            EXPECT_TRUE(icon.visible);
        }
        if (!c.releaseInside) PointAtIcon(c.icon, false);
        mouseLeft = 0;
        ActionPanelStep();
        if (c.action == -1) {
            EXPECT_EQ(actionPanelOpen, 1) << c.icon << " gun " << c.gun;
            EXPECT_EQ(currentAction, 0);
            HideInterfaceSprites();
            continue;
        }
        EXPECT_EQ(actionPanelOpen, 0) << c.icon;
        EXPECT_EQ(currentAction, c.action);
        EXPECT_EQ(savedAction, c.action);
        EXPECT_EQ(SpriteOf(actionPanelSprite).y, -200);
        // Afterwards the shoot icon is made invisible, while the other icons are parked at y -60.
        if (c.icon == PANEL_SHOOT)
            EXPECT_FALSE(SpriteOf(panelIconSprites[c.icon]).visible);
        else
            EXPECT_EQ(SpriteOf(panelIconSprites[c.icon]).y, -60);
    }
}

TEST_F(InterfaceTest, ExitAreasPickTheExitCursors) {
    // One area covering the view; its name decides.
    sceneAreaLastIndex = 0;
    // Two triangles spanning x 0 to about 1000 and y 0 to 479 make one area covering the hot point
    // (300, 200).
    sceneAreaTriangleCount[0] = 2;
    sceneAreaTriangles[0][0] = WalkTriangle{{MakePoint(0, 479), MakePoint(1, 0), MakePoint(1000, 0)}};
    sceneAreaTriangles[0][1] = WalkTriangle{{MakePoint(0, 479), MakePoint(1000, 0), MakePoint(1002, 479)}};
    exitAreas[0] = 0;
    exitAreaCount = 1;
    hotPointX = 300;
    hotPointY = 200;
    struct Case {
        const char* area;
        int16_t action;
    };
    // Each listed area name must select its exit mode; any other name, such as the last one, falls
    // back to MODE_WALK. The name under the pointer is recorded either way.
    for (const Case& c : {Case{"LEWO", MODE_EXIT_LEFT}, Case{"PRAWO", MODE_EXIT_RIGHT}, Case{"DOL", MODE_EXIT_DOWN},
                          Case{"TO_IN", MODE_EXIT_IN}, Case{"UP", MODE_EXIT_UP}, Case{"TO_OUT", MODE_EXIT_OUT},
                          Case{"KRZAK", MODE_WALK}}) {
        std::snprintf(sceneAreaNames[0], AREA_NAME_SIZE, "%s", c.area);
        currentAction = savedAction = 0;
        ExitCursorStep();
        EXPECT_EQ(currentAction, c.action) << c.area;
        EXPECT_STREQ(areaUnderPointer, c.area);
    }
    // Back to the saved action away from the exit; nothing with an item in
    // hand, with another action chosen or with the panel open.
    std::snprintf(sceneAreaNames[0], AREA_NAME_SIZE, "TO_IN");
    // With an item in hand the exit cursor does not replace MODE_ITEM.
    currentAction = MODE_ITEM;
    ExitCursorStep();
    EXPECT_EQ(currentAction, MODE_ITEM);
    // A chosen action other than walking stays when the pointer is over an exit.
    currentAction = savedAction = MODE_LOOK;
    ExitCursorStep();
    EXPECT_EQ(currentAction, MODE_LOOK);
    currentAction = savedAction = 0;
    // With the panel open the step leaves the action untouched.
    actionPanelOpen = 1;
    ExitCursorStep();
    EXPECT_EQ(currentAction, 0);
    actionPanelOpen = 0;
    exitAreaCount = 0;
    sceneAreaLastIndex = -1;
}

TEST_F(InterfaceTest, TheHeldItemFrameFollowsThePointerOnlyWithAnItem) {
    mouseX = 300;
    mouseY = 200;
    currentAction = MODE_ITEM;
    cursorInactive = 0;
    MoveHeldItemFrame();
    // The 48-pixel frame sits 24 left and 20 above the pointer: (300, 200) gives (276, 180).
    EXPECT_EQ(SpriteOf(heldItemLayer).x, 276);
    EXPECT_EQ(SpriteOf(heldItemLayer).y, 180);
    currentAction = MODE_TAKE;
    MoveHeldItemFrame();
    // With no item in hand, or with the panel open, the frame is parked at y 500, below the view.
    EXPECT_EQ(SpriteOf(heldItemLayer).y, 500);
    currentAction = MODE_ITEM;
    actionPanelOpen = 1;
    MoveHeldItemFrame();
    EXPECT_EQ(SpriteOf(heldItemLayer).y, 500);
}

TEST_F(InterfaceTest, EscClosesThePanel) {
    OpenPanelAt(300, 200);
    ASSERT_EQ(actionPanelOpen, 1);
    // Esc as the keyboard poll records a press, read through the program's
    // own keyboard binding.
    BindProgram();
    // Records Esc the way the keyboard poll would, as a held key with a press edge, then clears
    // both the frame's key copy and the input state so no later test sees it.
    keyState[SCAN_ESC].store(0x80);
    keyEdge[SCAN_ESC].store(EDGE_PRESSED);
    InterfacePanelStep();
    frameKeyboard = FrameKeyboard{};
    ResetInput();
    EXPECT_EQ(actionPanelOpen, 0);
    EXPECT_EQ(SpriteOf(actionPanelSprite).y, -200);
}

}  // namespace
