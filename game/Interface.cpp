#include "game/Interface.h"

#include <cstring>

#include "engine/Sprites.h"
#include "game/Inventory.h"

uint8_t actionPanelOpen = 0;
int16_t actionPanelX = 0;
int16_t actionPanelY = 0;
const PanelIconInfo panelIcons[PANEL_ICONS] = {
    {54, 70, 22, 38, 0}, {90, 111, 20, 26, 1}, {74, 49, 42, 34, 4}, {121, 90, 32, 32, 2}, {71, 80, 36, 23, 3}};
uint8_t panelIconPressed[PANEL_ICONS];
uint8_t panelIconWasPressed[PANEL_ICONS];
uint16_t actionPanelSprite = NO_SPRITE;
uint16_t panelIconSprites[PANEL_ICONS] = {NO_SPRITE, NO_SPRITE, NO_SPRITE, NO_SPRITE, NO_SPRITE};
uint8_t rightClickArmed = 0;
uint8_t menuCursorMode = 0;
char areaUnderPointer[AREA_NAME_SIZE];
int32_t inventoryFirstRow = 0;
uint8_t inventoryScreenOpen = 0;
int16_t inventoryCellSlot[INV_COLUMNS * INV_ROWS];
uint16_t inventoryIconSprites[84];
uint16_t inventoryShadowSprites[84];
uint8_t inventoryScreenRequest = 0;

int16_t ActionPopupWidth() { return 145; }
int16_t ActionPopupHeight() { return 158; }
void CreateInterfaceSprites() {}
void RemoveInterfaceSprites() {}
void ParkInterfaceSprites() {}
void InterfacePanelStep() {}
void MoveHeldItemFrame() {}
void ExitCursorStep() {}
void RightButtonStep() {}
void ActionPanelStep() {}
void RunInGameMenu() {}
int InventoryCellAt(int32_t, int32_t) { return -1; }
bool InventoryScreenAllowed() { return false; }
bool InventoryScreenRequested() { return false; }
void RunInventoryScreen() {}
void BindInterfaceToGame() {}
void ResetInterface() {}
