#include "game/Interface.h"

#include <cstdio>
#include <cstring>

#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "game/GameFlow.h"
#include "game/Inventory.h"
#include "game/Pending.h"
#include "game/Resources.h"
#include "scene/Cursor.h"
#include "scene/GameClock.h"
#include "scene/HotSpots.h"
#include "scene/Scene.h"
#include "script/Executor.h"
#include "script/Variables.h"
#include "sound/Effects.h"

uint8_t actionPanelOpen = 0;
int16_t actionPanelX = 0;
int16_t actionPanelY = 0;
const PanelIconInfo panelIcons[PANEL_ICONS] = {
    {54, 70, 22, 38, MODE_WALK}, {90, 111, 20, 26, MODE_LOOK}, {74, 49, 42, 34, MODE_TAKE},
    {121, 90, 32, 32, MODE_HIT}, {71, 80, 36, 23, MODE_SHOOT}};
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

namespace {

constexpr int16_t PANEL_DEPTH = 950;
// Depths of the pressed icons: look, pointer, take, hit, shoot.
constexpr int16_t ICON_DEPTH[PANEL_ICONS] = {952, 951, 953, 954, 955};
constexpr int16_t PARK_Y = -200;
constexpr int16_t ICON_AWAY_Y = -60;

uint8_t heldFrameParked = 0;

bool KeyOnce(uint8_t scan) { return frameKeyboard.keyPressedOnce && frameKeyboard.keyPressedOnce(scan); }

bool GunOn() { return GetVariable(gunVarIndex) == 1; }

const Picture* PanelPicture() { return actionPanelPictures[ACTION_PANEL].picture(); }

const Picture* IconPicture(int icon) {
    switch (icon) {
    case PANEL_POINTER: return actionPanelPictures[ACTION_WALK].picture();
    case PANEL_LOOK: return actionPanelPictures[ACTION_LOOK].picture();
    case PANEL_TAKE: return actionPanelPictures[ACTION_TAKE].picture();
    case PANEL_HIT: return actionPanelPictures[ACTION_HIT].picture();
    default: return gunIconPicture.picture();
    }
}

int16_t Clamp(int32_t v, int32_t lo, int32_t hi) {
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return int16_t(v);
}

struct ExitName {
    const char* name;
    int16_t action;
};
constexpr ExitName EXIT_NAMES[] = {{"LEWO", MODE_EXIT_LEFT}, {"PRAWO", MODE_EXIT_RIGHT}, {"DOL", MODE_EXIT_DOWN},
                                   {"TO_IN", MODE_EXIT_IN},  {"UP", MODE_EXIT_UP},       {"TO_OUT", MODE_EXIT_OUT}};

}  // namespace

int16_t ActionPopupWidth() { return languageCode == 'D' ? 240 : 145; }
int16_t ActionPopupHeight() { return GunOn() ? 185 : 158; }

void CreateInterfaceSprites() {
    DisplayLockGuard lock;
    actionPanelSprite = AddSprite(PanelPicture(), PANEL_DEPTH, 16.0f, 0, 0, SCENE_WIDE_WIDTH, SCENE_HEIGHT, 0);
    for (int i = 0; i < PANEL_ICONS; ++i)
        panelIconSprites[i] = AddSprite(nullptr, ICON_DEPTH[i], 16.0f, 0, 0, SCENE_WIDE_WIDTH, SCENE_HEIGHT, 0);
    actionPanelOpen = 0;
}

void RemoveInterfaceSprites() {
    DisplayLockGuard lock;
    for (uint16_t& id : panelIconSprites) {
        if (id != NO_SPRITE) RemoveSprite(id);
        id = NO_SPRITE;
    }
    if (actionPanelSprite != NO_SPRITE) RemoveSprite(actionPanelSprite);
    actionPanelSprite = NO_SPRITE;
    actionPanelOpen = 0;
}

void ParkInterfaceSprites() {
    DisplayLockGuard lock;
    if (heldItemLayer != NO_SPRITE) MoveSprite(heldItemLayer, 0, 500, heldItemFramePicture.bytes, 16.0f);
    heldFrameParked = 1;
    if (actionPanelSprite != NO_SPRITE) MoveSprite(actionPanelSprite, 0, PARK_Y, PanelPicture(), 16.0f);
}

void MoveHeldItemFrame() {
    const bool blocked = cursorInactive || pending::dialogActive || pending::talkActive || actionPanelOpen;
    const bool item = currentAction < MODE_WALK || currentAction > MODE_TAKE;
    if (heldItemLayer == NO_SPRITE) return;
    if (!blocked && item) {
        MoveSprite(heldItemLayer, int16_t(mouseX.load() - 24), int16_t(mouseY.load() - 20), heldItemFramePicture.bytes,
                   16.0f);
        heldFrameParked = 0;
    } else if (!heldFrameParked) {
        MoveSprite(heldItemLayer, 0, 500, heldItemFramePicture.bytes, 16.0f);
        heldFrameParked = 1;
    }
}

void ExitCursorStep() {
    if (actionPanelOpen || savedAction != 0 || currentAction == MODE_SCROLL_LEFT ||
        currentAction == MODE_SCROLL_RIGHT)
        return;
    std::snprintf(areaUnderPointer, AREA_NAME_SIZE, "%s", AreaNameUnderMouse());
    if (currentAction == MODE_ITEM || pending::dialogActive) return;
    int16_t action = savedAction;
    for (const ExitName& e : EXIT_NAMES)
        if (std::strcmp(areaUnderPointer, e.name) == 0) action = e.action;
    currentAction = action;
}

void RightButtonStep() {
    if (!mouseRight.load()) {
        rightClickArmed = 1;
        return;
    }
    if (actionPanelOpen || itemInUse || currentAction == MODE_ITEM || !rightClickArmed || pending::portraitShown ||
        noControlScene || !pointerActive)
        return;
    // One opening per press.
    rightClickArmed = 0;
    const int32_t scroll = sceneScrollX.load();
    if (!config.BulletOnOff) {
        currentAction = MODE_WALK;
        const int16_t w = ActionPopupWidth(), h = ActionPopupHeight();
        const int16_t x = Clamp(mouseX.load() - 7 - w / 2 - scroll, 10, 630 - w);
        const int16_t y = Clamp(mouseY.load() - 63, 15, 470 - h);
        ToggleEffectChannelsPause();
        ActionMenu(x, y);
        ToggleEffectChannelsPause();
        return;
    }
    actionPanelOpen = 1;
    currentAction = MODE_WALK;
    ResetActionCursor();
    cursorImage.store(pointerPicture.picture());
    const Picture* panel = PanelPicture();
    actionPanelX = Clamp(mouseX.load() - 102, scroll + 10, scroll + 630 - panel->width);
    actionPanelY = Clamp(mouseY.load() - 97, 15, 470 - panel->height);
    for (int i = 0; i < PANEL_ICONS; ++i) panelIconPressed[i] = panelIconWasPressed[i] = 0;
    if (actionPanelSprite != NO_SPRITE) MoveSprite(actionPanelSprite, actionPanelX, actionPanelY, panel, 16.0f);
}

void ActionPanelStep() {
    if (!actionPanelOpen) return;
    const bool gun = GunOn();
    for (int i = 0; i < PANEL_ICONS; ++i) {
        const PanelIconInfo& c = panelIcons[i];
        const int16_t x = int16_t(actionPanelX + c.x), y = int16_t(actionPanelY + c.y);
        const bool live = i != PANEL_SHOOT || gun;
        const bool inside = live && IsMouseInRect(x, y, int16_t(x + c.w), int16_t(y + c.h));
        panelIconPressed[i] = mouseLeft.load() && inside ? 1 : 0;
        if (panelIconPressed[i] == panelIconWasPressed[i]) continue;
        panelIconWasPressed[i] = panelIconPressed[i];
        const uint16_t sprite = panelIconSprites[i];
        if (panelIconPressed[i]) {
            if (sprite != NO_SPRITE) MoveSprite(sprite, x, y, IconPicture(i), 16.0f);
            continue;
        }
        if (sprite != NO_SPRITE) {
            if (i == PANEL_SHOOT)
                HideSprite(sprite);
            else
                MoveSprite(sprite, x, ICON_AWAY_Y, IconPicture(i), 16.0f);
        }
        if (!inside) continue;
        if (actionPanelSprite != NO_SPRITE) MoveSprite(actionPanelSprite, 0, PARK_Y, PanelPicture(), 16.0f);
        actionPanelOpen = 0;
        currentAction = savedAction = c.action;
        SetActionVerb(c.action);
        areaUnderPointer[0] = 0;
        break;
    }
}

void InterfacePanelStep() {
    ExitCursorStep();
    if (actionPanelOpen && KeyOnce(SCAN_ESC)) HideInterfaceSprites();
    RightButtonStep();
    ActionPanelStep();
}

void RunInGameMenu() {}

int InventoryCellAt(int32_t mx, int32_t my) {
    const int32_t dx = mx - 86, dy = my - 174;
    if (dx < 1 || dy < 1) return -1;
    const int32_t c = dx / 48, r = dy / 52;
    if (c >= INV_COLUMNS || r >= INV_ROWS) return -1;
    return int(c + INV_COLUMNS * r);
}

bool InventoryScreenAllowed() { return false; }

bool InventoryScreenRequested() {
    const bool asked = inventoryScreenRequest != 0;
    inventoryScreenRequest = 0;
    return asked;
}

void RunInventoryScreen() {}

void BindInterfaceToGame() {
    interfaceFlags.actionPanelOpen = &actionPanelOpen;
    interfaceFlags.actionPopupOpen = &popupOpen;
    interfaceFlags.gameMenuOpen = &menuCursorMode;
    interfaceFlags.heldItemPicture = &heldItemPicture;
    executorServices.hasInventoryItem = [](const char* name) { return HasInventoryItem(name); };
}

void ResetInterface() {
    actionPanelOpen = 0;
    actionPanelX = actionPanelY = 0;
    for (int i = 0; i < PANEL_ICONS; ++i) {
        panelIconPressed[i] = panelIconWasPressed[i] = 0;
        panelIconSprites[i] = NO_SPRITE;
    }
    actionPanelSprite = NO_SPRITE;
    rightClickArmed = 0;
    menuCursorMode = 0;
    areaUnderPointer[0] = 0;
    inventoryFirstRow = 0;
    inventoryScreenOpen = 0;
    inventoryScreenRequest = 0;
    for (int16_t& s : inventoryCellSlot) s = -1;
    for (int s = 0; s < 84; ++s) inventoryIconSprites[s] = inventoryShadowSprites[s] = NO_SPRITE;
    heldFrameParked = 0;
}
