// The play screen's interface steps of the frame: the exit-area cursors, the
// right button (action popup or the revolver-cylinder action panel), the
// panel's icon clicks, the held-item frame, the in-game menu wrapper, and the
// full-screen inventory screen with its own loop (look, pick, put, combine).
#pragma once
#include <cstdint>

#include "scene/Areas.h"

// ---- Action panel ----
extern uint8_t actionPanelOpen;
extern int16_t actionPanelX;  // scene coordinates of the panel's top-left
extern int16_t actionPanelY;

enum PanelIcon { PANEL_POINTER, PANEL_LOOK, PANEL_TAKE, PANEL_HIT, PANEL_SHOOT, PANEL_ICONS };
struct PanelIconInfo {
    int16_t x, y, w, h;  // offset from the panel's top-left and hot size
    int16_t action;
};
extern const PanelIconInfo panelIcons[PANEL_ICONS];
extern uint8_t panelIconPressed[PANEL_ICONS];
extern uint8_t panelIconWasPressed[PANEL_ICONS];

// Sprites created once per game: the panel (depth 950) and the five pressed
// icons (951..955). NO_SPRITE while they do not exist.
extern uint16_t actionPanelSprite;
extern uint16_t panelIconSprites[PANEL_ICONS];

// The right button was up since the panel or popup opened.
extern uint8_t rightClickArmed;
// The pointer is drawn for a menu (the cursor hook reads it).
extern uint8_t menuCursorMode;

extern char areaUnderPointer[AREA_NAME_SIZE];

// Popup size by language and GUN.
int16_t ActionPopupWidth();
int16_t ActionPopupHeight();
// Where the popup opens for the mouse at (mx, my) in scene coordinates:
// centred near the pointer, kept inside the view.
void ActionPopupPosition(int32_t mx, int32_t my, int32_t scroll, int16_t& x, int16_t& y);
// The panel's top-left (scene coordinates) for a panel of w x h.
void ActionPanelPosition(int32_t mx, int32_t my, int32_t scroll, int32_t w, int32_t h, int16_t& x, int16_t& y);

void CreateInterfaceSprites();
void RemoveInterfaceSprites();
// The held-item frame to (0, 500), the panel to (0, -200).
void ParkInterfaceSprites();
// Step 14 of the frame: exit cursors, Esc, the right button, panel clicks.
void InterfacePanelStep();
// Step 5 of the frame: the held-item frame follows the pointer.
void MoveHeldItemFrame();
// Steps of InterfacePanelStep, exposed for tests.
void ExitCursorStep();
void RightButtonStep();
void ActionPanelStep();

// The in-game menu with its follow-ups (load, new game, first quit).
void RunInGameMenu();

// ---- Inventory screen ----
constexpr int INV_COLUMNS = 3;
constexpr int INV_ROWS = 5;
constexpr int INV_LAST_FIRST_ROW = 16;
constexpr int INV_SECOND_HALF_ROW = 22;
extern int32_t inventoryFirstRow;
extern uint8_t inventoryScreenOpen;
extern int16_t inventoryCellSlot[INV_COLUMNS * INV_ROWS];  // -1: empty cell
// Icon (depth 100) and silhouette (depth 10) sprites per slot.
extern uint16_t inventoryIconSprites[84];
extern uint16_t inventoryShadowSprites[84];

// The pointer's cell, or -1 when outside the grid.
int InventoryCellAt(int32_t mouseX, int32_t mouseY);
// The opening conditions apart from the trigger (panel closed, no portrait,
// MENU nonzero, pointer active, not scrolling, no caption, no macro took an
// item).
bool InventoryScreenAllowed();
// A request for the screen that the frame loop takes once (none pending
// unless something set inventoryScreenRequest).
extern uint8_t inventoryScreenRequest;
bool InventoryScreenRequested();
// Opens the screen when allowed and runs its loop until it closes.
void RunInventoryScreen();

// The game's inventory and interface state bound to the hot spots, the
// cursor and the script engine (game start).
void BindInterfaceToGame();

// Tests: every flag above to its start value.
void ResetInterface();
