/*
 * Runs the right-click action interface, the exit cursor over named areas, the in-game menu and
 * the full-screen inventory. InterfacePanelStep is the per-frame entry. It sets an exit action
 * from the area under the pointer, opens the action popup or the sprite panel on a fresh right
 * press, then tracks pressed icons until a release picks an action. RunInventoryScreen takes the
 * screen over: OpenScreen saves the view state and swaps in the inventory picture, ScreenPass
 * loops over picks, drops and row scrolling, and CloseScreen puts back what OpenScreen saved.
 * NO_SPRITE marks every empty sprite id.
 */
#include "game/Interface.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Compositor.h"
#include "engine/Drawing.h"
#include "engine/Files.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "engine/Timers.h"
#include "game/GameFlow.h"
#include "game/Inventory.h"
#include "game/Menus.h"
#include "game/Resources.h"
#include "game/WorkPool.h"
#include "scene/Actors.h"
#include "scene/Cursor.h"
#include "scene/DialogChoice.h"
#include "scene/GameClock.h"
#include "scene/HeroSprites.h"
#include "scene/HotSpots.h"
#include "scene/Refresh.h"
#include "scene/Scene.h"
#include "scene/Talk.h"
#include "script/Executor.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "sound/Effects.h"
#include "sound/Music.h"

// Nonzero while the panel sprite is shown and ActionPanelStep tracks its icons; a pick, the
// create/remove pair and ResetInterface clear it.
uint8_t actionPanelOpen = 0;
int16_t actionPanelX = 0;
int16_t actionPanelY = 0;
// Icon rectangles are relative to the panel's top-left corner: with the panel at (100, 50), the
// first icon {54, 70, 22, 38} is hit from (154, 120) to (176, 158).
const PanelIconInfo panelIcons[PANEL_ICONS] = {
    {54, 70, 22, 38, MODE_WALK}, {90, 111, 20, 26, MODE_LOOK}, {74, 49, 42, 34, MODE_TAKE},
    {121, 90, 32, 32, MODE_HIT}, {71, 80, 36, 23, MODE_SHOOT}};
// This frame's and last frame's pressed state per icon; sprites are moved only when the two
// differ.
uint8_t panelIconPressed[PANEL_ICONS];
uint8_t panelIconWasPressed[PANEL_ICONS];
uint16_t actionPanelSprite = NO_SPRITE;
uint16_t panelIconSprites[PANEL_ICONS] = {NO_SPRITE, NO_SPRITE, NO_SPRITE, NO_SPRITE, NO_SPRITE};
// Set while the right button is up, cleared by an opening, so one press opens at most once.
uint8_t rightClickArmed = 0;
uint8_t menuCursorMode = 0;
// Copied from the area under the pointer on each ExitCursorStep that gets past its first checks;
// cleared after a panel pick.
char areaUnderPointer[AREA_NAME_SIZE];
int32_t inventoryFirstRow = 0;
uint8_t inventoryScreenOpen = 0;
// The inventory slot shown in each visible grid cell, or -1 when the cell is empty.
int16_t inventoryCellSlot[INV_COLUMNS * INV_ROWS];
// Indexed by inventory slot, not by cell; NO_SPRITE when the slot has no sprite.
uint16_t inventoryIconSprites[84];
uint16_t inventoryShadowSprites[84];
// Read and cleared at once by InventoryScreenRequested.
uint8_t inventoryScreenRequest = 0;

namespace {

constexpr int16_t ACTION_PANEL_DEPTH = 950;
// Depths of the pressed icons: look, pointer, take, hit, shoot.
constexpr int16_t ICON_DEPTH[PANEL_ICONS] = {952, 951, 953, 954, 955};
// The y the panel sprite is moved to when it closes or is parked; ICON_AWAY_Y does the same for a
// released icon.
constexpr int16_t PARK_Y = -200;
constexpr int16_t ICON_AWAY_Y = -60;

// Set once the held-item frame has been moved to y 500, so MoveHeldItemFrame does not move it
// again every frame.
uint8_t heldFrameParked = 0;

// An unset keyboard callback reads as "not pressed".
bool KeyOnce(uint8_t scan) { return frameKeyboard.keyPressedOnce && frameKeyboard.keyPressedOnce(scan); }

// The shoot icon and the taller popup depend on this variable being exactly 1.
bool GunOn() { return GetVariable(gunVarIndex) == 1; }

const Picture* PanelPicture() { return actionPanelPictures[ACTION_PANEL].picture(); }

// PANEL_SHOOT, and any other index not listed, falls to the gun icon picture.
const Picture* IconPicture(int icon) {
    switch (icon) {
    case PANEL_POINTER: return actionPanelPictures[ACTION_WALK].picture();
    case PANEL_LOOK: return actionPanelPictures[ACTION_LOOK].picture();
    case PANEL_TAKE: return actionPanelPictures[ACTION_TAKE].picture();
    case PANEL_HIT: return actionPanelPictures[ACTION_HIT].picture();
    default: return gunIconPicture.picture();
    }
}

// The upper bound is applied first, so lo wins when lo > hi: Clamp(700, 10, 5) gives 5, then 10.
int16_t Clamp(int32_t v, int32_t lo, int32_t hi) {
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return int16_t(v);
}

struct ExitName {
    const char* name;
    int16_t action;
};
// Area names that turn the cursor into an exit cursor; each must match the whole name under the
// pointer.
constexpr ExitName EXIT_NAMES[] = {{"LEWO", MODE_EXIT_LEFT}, {"PRAWO", MODE_EXIT_RIGHT}, {"DOL", MODE_EXIT_DOWN},
                                   {"TO_IN", MODE_EXIT_IN},  {"UP", MODE_EXIT_UP},       {"TO_OUT", MODE_EXIT_OUT}};

}  // namespace

// 240 pixels wide for language code 'D', 145 for any other.
int16_t ActionPopupWidth() { return languageCode == 'D' ? 240 : 145; }
int16_t ActionPopupHeight() { return GunOn() ? 185 : 158; }

// The scroll is subtracted from x here. For mx 320, scroll 0 and width 145: 320-7-72 = 241, inside
// 10..485, so x = 241. For my 40: 40-63 = -23, clamped to y = 15.
void ActionPopupPosition(int32_t mx, int32_t my, int32_t scroll, int16_t& x, int16_t& y) {
    const int16_t w = ActionPopupWidth(), h = ActionPopupHeight();
    x = Clamp(mx - 7 - w / 2 - scroll, 10, 630 - w);
    y = Clamp(my - 63, 15, 470 - h);
}

// The scroll shifts the bounds instead of x. For mx 700, scroll 200 and width 300: 598 is above
// scroll+630-300 = 530, so x = 530.
void ActionPanelPosition(int32_t mx, int32_t my, int32_t scroll, int32_t w, int32_t h, int16_t& x, int16_t& y) {
    x = Clamp(mx - 102, scroll + 10, scroll + 630 - w);
    y = Clamp(my - 97, 15, 470 - h);
}

// Under the display lock. The panel sprite gets its picture now, while the icon sprites get none
// until an icon is pressed. All of them clip to 0,0 .. SCENE_WIDE_WIDTH,SCENE_HEIGHT.
void CreateInterfaceSprites() {
    DisplayLockGuard lock;
    actionPanelSprite = AddSprite(PanelPicture(), ACTION_PANEL_DEPTH, 16.0f, 0, 0, SCENE_WIDE_WIDTH, SCENE_HEIGHT, 0);
    for (int i = 0; i < PANEL_ICONS; ++i)
        panelIconSprites[i] = AddSprite(nullptr, ICON_DEPTH[i], 16.0f, 0, 0, SCENE_WIDE_WIDTH, SCENE_HEIGHT, 0);
    AddFreeShadowSprite();
    actionPanelOpen = 0;
}

// Each id is set to NO_SPRITE after removal, so a second call removes nothing.
void RemoveInterfaceSprites() {
    DisplayLockGuard lock;
    for (uint16_t& id : panelIconSprites) {
        if (id != NO_SPRITE) RemoveSprite(id);
        id = NO_SPRITE;
    }
    if (actionPanelSprite != NO_SPRITE) RemoveSprite(actionPanelSprite);
    actionPanelSprite = NO_SPRITE;
    RemoveFreeShadowSprite();
    actionPanelOpen = 0;
}

// Moves the held-item frame to y 500 and the panel to PARK_Y without removing either;
// actionPanelOpen is left as it is.
void ParkInterfaceSprites() {
    // A scene entry: a picture of an item no longer held may belong to the
    // scene that went away.
    if (!itemInUse) heldItemPicture = nullptr;
    DisplayLockGuard lock;
    if (heldItemLayer != NO_SPRITE) MoveSprite(heldItemLayer, 0, 500, heldItemFramePicture.bytes, 16.0f);
    heldFrameParked = 1;
    if (actionPanelSprite != NO_SPRITE) MoveSprite(actionPanelSprite, 0, PARK_Y, PanelPicture(), 16.0f);
}

// The frame follows the pointer at (-24, -20) only while an item action is on and nothing blocks
// it. Otherwise it is moved to y 500 once, and heldFrameParked stops the repeats.
void MoveHeldItemFrame() {
    const bool blocked = cursorInactive || dialogActive || talkActive || actionPanelOpen;
    // Any action value below MODE_WALK or above MODE_TAKE counts as an item action here.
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

// Does nothing while the panel is open, a saved action is set or a scroll mode is on. During item
// use or a dialog the area name is still copied, but the action stays. Otherwise the last matching
// exit name wins, and an area with no exit name sets the action to savedAction, which is 0 at this
// point.
void ExitCursorStep() {
    if (actionPanelOpen || savedAction != 0 || currentAction == MODE_SCROLL_LEFT ||
        currentAction == MODE_SCROLL_RIGHT)
        return;
    std::snprintf(areaUnderPointer, AREA_NAME_SIZE, "%s", AreaNameUnderMouse());
    if (currentAction == MODE_ITEM || dialogActive) return;
    int16_t action = savedAction;
    for (const ExitName& e : EXIT_NAMES)
        if (std::strcmp(areaUnderPointer, e.name) == 0) action = e.action;
    currentAction = action;
}

void RightButtonStep() {
    // Releasing the button arms the next press.
    if (!mouseRight.load()) {
        rightClickArmed = 1;
        return;
    }
    if (actionPanelOpen || itemInUse || currentAction == MODE_ITEM || !rightClickArmed || PortraitShown() ||
        noControlScene || !pointerActive)
        return;
    // One opening per press.
    rightClickArmed = 0;
    const int32_t scroll = sceneScrollX.load();
    // With BulletOnOff off, the action menu opens at the popup position, with the effect channels
    // toggled before it and again after it returns.
    if (!config.BulletOnOff) {
        currentAction = MODE_WALK;
        int16_t x = 0, y = 0;
        ActionPopupPosition(mouseX.load(), mouseY.load(), scroll, x, y);
        ToggleEffectChannelsPause();
        ActionMenu(x, y);
        ToggleEffectChannelsPause();
        return;
    }
    actionPanelOpen = 1;
    currentAction = MODE_WALK;
    ResetActionCursor();
    // The plain pointer replaces any action cursor while the panel is open.
    cursorImage.store(pointerPicture.picture());
    const Picture* panel = PanelPicture();
    // The panel picture's own size is used, so the panel stays within x scroll+10..scroll+630 and
    // y 15..470.
    ActionPanelPosition(mouseX.load(), mouseY.load(), scroll, panel->width, panel->height, actionPanelX, actionPanelY);
    for (int i = 0; i < PANEL_ICONS; ++i) panelIconPressed[i] = panelIconWasPressed[i] = 0;
    if (actionPanelSprite != NO_SPRITE) MoveSprite(actionPanelSprite, actionPanelX, actionPanelY, panel, 16.0f);
}

// An icon counts as pressed while the left button is down inside its rectangle, and the shoot icon
// only while the gun variable is 1. A release inside an icon (pressed last frame, not pressed now,
// pointer still inside) parks the panel, sets currentAction and savedAction to that icon's action
// and ends the scan.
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
            // A released shoot icon is hidden; the other icons are moved to ICON_AWAY_Y.
            if (i == PANEL_SHOOT)
                HideSprite(sprite);
            else
                MoveSprite(sprite, x, ICON_AWAY_Y, IconPicture(i), 16.0f);
        }
        // A release outside the icon only cancels the press, and the panel stays open.
        if (!inside) continue;
        if (actionPanelSprite != NO_SPRITE) MoveSprite(actionPanelSprite, 0, PARK_Y, PanelPicture(), 16.0f);
        actionPanelOpen = 0;
        currentAction = savedAction = c.action;
        SetActionVerb(c.action);
        areaUnderPointer[0] = 0;
        break;
    }
}

// Esc on an open panel calls HideInterfaceSprites before the right button and the icons are read
// in the same frame.
void InterfacePanelStep() {
    ExitCursorStep();
    if (actionPanelOpen && KeyOnce(SCAN_ESC)) HideInterfaceSprites();
    RightButtonStep();
    ActionPanelStep();
}

// Removes captions, hides the held-item frame, gives a held item to AddCursorItemToInventory and
// freezes the world before GameMenu. Afterwards it leaves the scene for a load, a new game or the
// closing scene, or else toggles the effect channels and puts the action back. If itemInUse is
// still set, the item cursor comes back.
void RunInGameMenu() {
    // No caption stays over the menu: the strip's, nor the words of a talk
    // (which goes on to its end after the menu, without them).
    if (captionStripUp) RemoveCaptionStrip();
    if (captionPicture) HideTalkCaption();
    if (heldItemLayer != NO_SPRITE) HideSprite(heldItemLayer);
    if (itemInUse) AddCursorItemToInventory();
    currentAction = MODE_WALK;
    ResetActionCursor();
    worldFrozen.store(1);
    cursorHidden = 0;
    screenUpdateEnabled.store(1);
    gameJustLoaded = 0;
    newGameRequested = 0;
    pointerActive = 1;
    menuCursorMode = 1;
    GameMenu();
    menuCursorMode = 0;
    filmRequested = 0;
    // The load or new game is tried first; the closing scene is taken only when that did not
    // change the scene.
    bool sceneChange = LeaveForLoadOrNewGame();
    if (!sceneChange && quitToClosingScene) {
        LeaveForClosingScene();
        sceneChange = true;
    }
    if (!sceneChange) ToggleEffectChannelsPause();
    worldFrozen.store(0);
    currentAction = savedAction;
    if (itemInUse) {
        currentAction = MODE_ITEM;
        cursorImage.store(heldItemPicture);
    }
}

// ---- Inventory screen ----

namespace {

// The grid bounds are the clip rectangle of every grid sprite. Cells are 48x52, with centres at x
// 110+48·column and y 200+52·row.
constexpr int16_t GRID_LEFT = 86, GRID_TOP = 174, GRID_RIGHT = 230, GRID_BOTTOM = 434;
constexpr int16_t CELL_W = 48, CELL_H = 52;
constexpr int16_t ICON_SPRITE_DEPTH = 100, SHADOW_SPRITE_DEPTH = 10, BUTTON_DEPTH = 10;
constexpr uint8_t SCAN_HOME = 199, SCAN_UP = 200, SCAN_PGUP = 201, SCAN_END = 207, SCAN_DOWN = 208, SCAN_PGDN = 209;
constexpr size_t BUTTON_BYTES = 32768;
// The screen picture may use the GUI area and the spare after it (nothing
// else draws there while the screen is open).
constexpr size_t INVENTORY_SCREEN_BYTES = POOL_BACKDROP.bytes;

// The hot rectangle is where presses count; parkY is where the pressed picture is moved on
// release.
struct Button {
    int16_t x, y;                        // where the picture goes
    int16_t hotLeft, hotTop, hotRight, hotBottom;  // inclusive
    int16_t parkY;
};
constexpr Button UP_BUTTON{33, 252, 34, 253, 72, 291, 552};
constexpr Button DOWN_BUTTON{33, 346, 34, 347, 72, 385, 500};
constexpr Button OPTIONS_BUTTON{99, 66, 100, 67, 250, 137, 500};

// Each slot first holds the released picture, which is copied into the screen picture, and is then
// overwritten by the pressed picture that the button sprite shows.
FixedSlot<BUTTON_BYTES> pressedPictures[3];
uint16_t buttonSprites[3] = {NO_SPRITE, NO_SPRITE, NO_SPRITE};
uint8_t buttonPressed[3];
InventoryIcon shadowPictures[INVENTORY_SLOTS];
InventoryIcon slideIcons[INVENTORY_SLOTS];
InventoryIcon slideShadows[INVENTORY_SLOTS];
Picture* screen = nullptr;  // the screen picture in the GUI buffer area
bool scrollEnabled = true;
// The cell whose name was last put up, or -1; scrolling resets it so the caption is looked up
// again.
int lastCell = -1;

bool Held(uint8_t scan) { return frameKeyboard.isKeyDown && frameKeyboard.isKeyDown(scan); }
bool AnyButton() { return mouseLeft.load() || mouseRight.load() || mouseMiddle.load(); }

// Waits until F1 and every mouse button are up. It stops early on quit or when PumpMessages
// returns true.
void WaitForRelease() {
    while ((Held(SCAN_F1) || AnyButton()) && !quitRequested.load())
        if (PumpMessages()) break;
}

// Inclusive on all four edges.
bool MouseIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t mx = mouseX.load(), my = mouseY.load();
    return mx >= x1 && mx <= x2 && my >= y1 && my <= y2;
}

// Reads a member of the global archive into a buffer; an empty picture when
// it is missing or larger than the buffer.
bool ReadGlobalPicture(const char* name, void* buffer, size_t capacity) {
    auto* p = static_cast<Picture*>(buffer);
    p->width = p->height = 0;
    const int32_t size = GetPakFileSize(globalPak, name);
    if (size < 4 || size_t(size) > capacity) return false;
    if (LoadPakFile(globalPak, name, buffer, uint32_t(size)) < 0) {
        p->width = p->height = 0;
        return false;
    }
    // The picture's own width and height, as read, must fit in the bytes read; a picture claiming
    // more is left 0x0.
    if (PictureBytes(p->width, p->height) > size_t(size)) {
        p->width = p->height = 0;
        return false;
    }
    return true;
}

// A picture copied into the screen picture at (x, y), clipped.
void CopyIntoScreen(const Picture* p, int32_t x, int32_t y) {
    // Clipped pixel by pixel, so negative or oversized positions are allowed; every source pixel
    // is copied, with no transparency.
    if (!screen || !p) return;
    for (int32_t j = 0; j < p->height; ++j) {
        const int32_t sy = y + j;
        if (sy < 0 || sy >= screen->height) continue;
        for (int32_t i = 0; i < p->width; ++i) {
            const int32_t sx = x + i;
            if (sx >= 0 && sx < screen->width)
                screen->pixels[size_t(sy) * screen->width + sx] = p->pixels[size_t(j) * p->width + i];
        }
    }
}

// The _M.BM or _C.BM suffix is chosen by heroSpritesW.
std::string SetName(const char* stem) {
    return std::string(stem) + (heroSpritesW ? "_M.BM" : "_C.BM");
}

int16_t CellCentreX(int cell) { return int16_t(110 + CELL_W * (cell % INV_COLUMNS)); }
int16_t CellCentreY(int cell) { return int16_t(200 + CELL_H * (cell / INV_COLUMNS)); }
// The first row is added to the cell's row: with inventoryFirstRow 2, cell 0 is slot
// 2·INV_COLUMNS.
int32_t SlotOfCell(int cell) { return cell % INV_COLUMNS + INV_COLUMNS * (cell / INV_COLUMNS + inventoryFirstRow); }

uint16_t AddGridSprite(const Picture* p, int16_t depth, int16_t x, int16_t y) {
    const uint16_t id = AddSprite(p, depth, 16.0f, GRID_LEFT, GRID_TOP, GRID_RIGHT, GRID_BOTTOM, 0);
    // A picture without pixels leaves the sprite where AddSprite put it.
    if (id != NO_SPRITE && p && p->width && p->height) MoveSprite(id, x, y, p, 16.0f);
    return id;
}

// The icon's silhouette from the screen picture, then its two sprites.
void AddSlotSprites(int16_t slot, int16_t cx, int16_t cy) {
    // The icon is centred on (cx, cy). Its shadow is offset by (+3, +3), built from the screen
    // picture under that spot, and given the lower depth.
    const Picture* icon = inventoryIcons[slot].picture();
    const int16_t x = int16_t(cx - icon->width / 2), y = int16_t(cy - icon->height / 2);
    Picture* shadow = shadowPictures[slot].picture();
    ShadeInventoryIcon(screen, int16_t(x + 3), int16_t(y + 3), icon, shadow);
    inventoryShadowSprites[slot] = AddGridSprite(shadow, SHADOW_SPRITE_DEPTH, int16_t(x + 3), int16_t(y + 3));
    inventoryIconSprites[slot] = AddGridSprite(icon, ICON_SPRITE_DEPTH, x, y);
}

void RemoveSlotSprites(int16_t slot) {
    // Slots outside the range are ignored; both ids become NO_SPRITE, so a repeated removal does
    // nothing.
    if (slot < 0 || slot >= INVENTORY_SLOTS) return;
    if (inventoryIconSprites[slot] != NO_SPRITE) RemoveSprite(inventoryIconSprites[slot]);
    if (inventoryShadowSprites[slot] != NO_SPRITE) RemoveSprite(inventoryShadowSprites[slot]);
    inventoryIconSprites[slot] = inventoryShadowSprites[slot] = NO_SPRITE;
}

// Every cell is reset to -1, then filled for used slots in range. Sprites are only added here, so
// RemoveGrid must run before a rebuild.
void BuildGrid() {
    for (int cell = 0; cell < INV_COLUMNS * INV_ROWS; ++cell) {
        const int32_t slot = SlotOfCell(cell);
        inventoryCellSlot[cell] = -1;
        if (slot < 0 || slot >= INVENTORY_SLOTS || !inventoryUsed[slot]) continue;
        AddSlotSprites(int16_t(slot), CellCentreX(cell), CellCentreY(cell));
        inventoryCellSlot[cell] = int16_t(slot);
    }
}

// Removes the sprites of every slot, not only the visible ones.
void RemoveGrid() {
    for (int s = 0; s < INVENTORY_SLOTS; ++s) RemoveSlotSprites(int16_t(s));
    for (int16_t& c : inventoryCellSlot) c = -1;
}

// ---- captions ----
void FadeCaptionOutCompletely() {
    // At most 200 fade steps about 1 ms apart; a strip still up after that is removed outright.
    for (int i = 0; i < 200 && captionStripUp && !quitRequested.load(); ++i) {
        FadeOutCaption();
        WaitMs(1);
    }
    if (captionStripUp) RemoveCaptionStrip();
}

void ShowSlotName(int16_t slot) {
    char name[ELEMENT_DISPLAY_NAME_SIZE];
    LookupElementName(inventoryNames[slot], name);
    ShowCaption(400, name);
}

// ---- scrolling ----

// A picture shrunk by factor (0..1] into out; false when nothing is left.
bool Shrunk(const Picture* p, float factor, Picture* out) {
    const int32_t w = int32_t(float(p->width) * factor), h = int32_t(float(p->height) * factor);
    // Zero sizes end here too: factor 0.01 on a 48-pixel icon gives width 0.
    if (w <= 0 || h <= 0 || factor <= 0.0f) return false;
    // The 16.16 source step per output pixel: factor 0.5 gives 131070, passed as a low part of
    // 65534 and a high part of 1.
    const uint32_t step = uint32_t(65535.0f / factor);
    ShrinkPicture(int16_t(w), int16_t(h), uint16_t(step & 0xFFFF), int16_t(step >> 16), p, out->pixels);
    out->width = uint16_t(w);
    out->height = uint16_t(h);
    return true;
}

// One row slides: down (dir +1) brings the next row in from below.
void SlideOneRow(int dir) {
    // The entering row lies just outside the visible rows (INV_ROWS below, -1 above); the leaving
    // row is at the opposite edge.
    const int enteringRow = dir > 0 ? INV_ROWS : -1;
    const int leavingRow = dir > 0 ? 0 : INV_ROWS - 1;
    int16_t entering[INV_COLUMNS];
    for (int c = 0; c < INV_COLUMNS; ++c) {
        const int32_t slot = c + INV_COLUMNS * (enteringRow + inventoryFirstRow);
        entering[c] = slot >= 0 && slot < INVENTORY_SLOTS && inventoryUsed[slot] ? int16_t(slot) : -1;
        if (entering[c] >= 0) {
            // Entering icons get empty sprites here; their pictures are set by the first place
            // call.
            inventoryIconSprites[entering[c]] = AddSprite(nullptr, ICON_SPRITE_DEPTH, 16.0f, GRID_LEFT, GRID_TOP,
                                                          GRID_RIGHT, GRID_BOTTOM, 0);
            inventoryShadowSprites[entering[c]] = AddSprite(nullptr, SHADOW_SPRITE_DEPTH, 16.0f, GRID_LEFT, GRID_TOP,
                                                            GRID_RIGHT, GRID_BOTTOM, 0);
        }
    }
    // Offsets 7, 14, ..., 49 make seven steps of 7 pixels, each followed by a 10 ms wait;
    // ScrollRows then rebuilds the grid at the new row.
    for (int offset = 7; offset < CELL_H; offset += 7) {
        const int16_t shift = int16_t(-dir * offset);
        // A full-size icon uses its own pictures; a smaller one uses the slot's slide buffers. If
        // either shrink leaves nothing, both sprites are hidden for this step.
        auto place = [&](int16_t slot, int row, int col, float factor) {
            const Picture* icon = inventoryIcons[slot].picture();
            Picture* small = slideIcons[slot].picture();
            Picture* shade = slideShadows[slot].picture();
            const uint16_t iconId = inventoryIconSprites[slot], shadeId = inventoryShadowSprites[slot];
            if (factor < 1.0f) {
                if (!Shrunk(icon, factor, small) || !Shrunk(shadowPictures[slot].picture(), factor, shade)) {
                    if (iconId != NO_SPRITE) HideSprite(iconId);
                    if (shadeId != NO_SPRITE) HideSprite(shadeId);
                    return;
                }
            } else {
                small = const_cast<Picture*>(icon);
                shade = shadowPictures[slot].picture();
            }
            const int16_t cy = int16_t(200 + CELL_H * row + shift);
            const int16_t x = int16_t(110 + CELL_W * col - small->width / 2), y = int16_t(cy - small->height / 2);
            if (shadeId != NO_SPRITE) MoveSprite(shadeId, int16_t(x + 3), int16_t(y + 3), shade, 16.0f);
            if (iconId != NO_SPRITE) MoveSprite(iconId, x, y, small, 16.0f);
        };
        for (int cell = 0; cell < INV_COLUMNS * INV_ROWS; ++cell) {
            const int16_t slot = inventoryCellSlot[cell];
            if (slot < 0) continue;
            const int row = cell / INV_COLUMNS;
            // The leaving row shrinks to 1-offset/51, which is about 0.04 at offset 49; entering
            // icons grow from 7/51, about 0.14, to 49/51, about 0.96.
            place(slot, row, cell % INV_COLUMNS, row == leavingRow ? 1.0f - float(offset) / 51.0f : 1.0f);
        }
        for (int c = 0; c < INV_COLUMNS; ++c)
            if (entering[c] >= 0) {
                // Its shadow picture comes from the screen at the cell it will take.
                const Picture* icon = inventoryIcons[entering[c]].picture();
                const int targetRow = dir > 0 ? INV_ROWS - 1 : 0;
                const int16_t tx = int16_t(110 + CELL_W * c - icon->width / 2);
                const int16_t ty = int16_t(200 + CELL_H * targetRow - icon->height / 2);
                // The entering shadow is built once, at the first step, from the screen under the
                // cell the icon will take.
                if (offset == 7)
                    ShadeInventoryIcon(screen, int16_t(tx + 3), int16_t(ty + 3), icon,
                                       shadowPictures[entering[c]].picture());
                // Placed from its row outside the grid plus the shift, so it moves in across the
                // clip edge: going down, cy = 200+52·INV_ROWS-offset.
                place(entering[c], enteringRow, c, float(offset) / 51.0f);
            }
        PumpMessages();
        WaitMs(10);
    }
}

// Moves the first row by rows (negative: up); toLimit for Home and End.
void ScrollRows(int rows, bool toLimit) {
    // Home and End jump and rebuild at once. Other moves stop at the row limits. Only a one-row
    // move slides; PgUp and PgDn rebuild row by row with 15 ms between rows.
    if (!scrollEnabled || rows == 0) return;
    const int dir = rows > 0 ? 1 : -1;
    if (toLimit) {
        const int32_t target = dir > 0 ? INV_LAST_FIRST_ROW : 0;
        if (inventoryFirstRow == target) return;
        RemoveGrid();
        inventoryFirstRow = target;
        BuildGrid();
        return;
    }
    const int count = rows > 0 ? rows : -rows;
    for (int k = 0; k < count; ++k) {
        const bool canMove = dir > 0 ? inventoryFirstRow < INV_LAST_FIRST_ROW : inventoryFirstRow > 0;
        if (!canMove) break;
        if (count == 1) SlideOneRow(dir);
        RemoveGrid();
        inventoryFirstRow += dir;
        BuildGrid();
        if (count > 1) WaitMs(15);
    }
    lastCell = -1;
}

// A screen button: shown pressed while the left button is down inside it;
// true on the release that follows a press inside (over it when overIt).
bool ButtonStep(int index, const Button& b, bool releaseInside) {
    const bool inside = MouseIn(b.hotLeft, b.hotTop, b.hotRight, b.hotBottom);
    const bool down = mouseLeft.load() && inside;
    const uint16_t id = buttonSprites[index];
    // The press shows the pressed picture at the button position.
    if (down && !buttonPressed[index]) {
        buttonPressed[index] = 1;
        if (id != NO_SPRITE) MoveSprite(id, b.x, b.y, pressedPictures[index].picture(), 16.0f);
        return false;
    }
    if (!down && buttonPressed[index]) {
        buttonPressed[index] = 0;
        // On release the pressed picture is moved to parkY, not hidden.
        if (id != NO_SPRITE) MoveSprite(id, b.x, b.parkY, pressedPictures[index].picture(), 16.0f);
        // The arrows fire on any release after a press; the options button only fires when the
        // pointer is still inside.
        return !releaseInside || inside;
    }
    return false;
}

// Remembered at opening.
struct Opened {
    // The state that OpenScreen changes and CloseScreen puts back.
    uint8_t frozen;
    int16_t action;
    uint16_t scroll;
    int32_t view;
    uint32_t soften;
    int32_t firstRow;
    bool rowForced;
    const Picture* screenPicture;
    const Picture* backdropPicture;
};

// Saves the state, turns updates off and freezes the world before reading the screen picture into
// guiBufferArea. The released button pictures are copied into it, and mouse x moves by the view
// offset. Under the lock the screen is drawn and becomes both screen and backdrop, and the scene
// sprites are parked. Then the button and grid sprites are built and updates come back on.
void OpenScreen(Opened& o) {
    o.frozen = worldFrozen.load();
    o.action = savedAction;
    o.scroll = sceneScrollX.load();
    o.view = viewX.load();
    o.soften = softenEdges.load();
    softenEdges.store(0);
    cursorInactive = 1;
    FadeCaptionOutCompletely();
    scrollDirection.store(0);
    screenUpdateEnabled.store(0);
    worldFrozen.store(1);
    ToggleEffectChannelsPause();

    screen = guiBufferArea;
    // A failed read leaves a 0x0 screen picture, so CopyIntoScreen copies nothing into it.
    if (!screen || !ReadGlobalPicture(SetName("INV").c_str(), screen, INVENTORY_SCREEN_BYTES)) {
        if (screen) screen->width = screen->height = 0;
    }
    static const char* const released[3] = {"A_UP1", "A_DN1", "OPT1"};
    static const char* const pressed[3] = {"A_UP2", "A_DN2", "OPT2"};
    const Button* buttons[3] = {&UP_BUTTON, &DOWN_BUTTON, &OPTIONS_BUTTON};
    for (int i = 0; i < 3; ++i) {
        if (ReadGlobalPicture(SetName(released[i]).c_str(), pressedPictures[i].bytes, BUTTON_BYTES))
            CopyIntoScreen(pressedPictures[i].picture(), buttons[i]->x, buttons[i]->y);
        ReadGlobalPicture(SetName(pressed[i]).c_str(), pressedPictures[i].bytes, BUTTON_BYTES);
    }

    // CloseScreen adds viewX back after restoring it, so the pair cancels out.
    mouseX.fetch_sub(viewX.load());
    sceneScrollX.store(0);
    viewX.store(0);
    {
        DisplayLockGuard lock;
        DrawPictureToScreen(0, 0, screen);
        o.screenPicture = screenPicture;
        o.backdropPicture = backdropPicture;
        screenPicture = screen;
        backdropPicture = screen;
        ParkSceneSprites();
    }
    // When this variable is 0, the first row is forced to INV_SECOND_HALF_ROW and scrolling is
    // off; CloseScreen restores the row only in that case.
    o.rowForced = GetVariableByName("MARZECZY") == 0;
    o.firstRow = inventoryFirstRow;
    if (o.rowForced) inventoryFirstRow = INV_SECOND_HALF_ROW;
    scrollEnabled = !o.rowForced;

    for (int i = 0; i < 3; ++i) {
        buttonSprites[i] = AddSprite(pressedPictures[i].picture(), BUTTON_DEPTH, 16.0f, 0, 0, SCENE_WIDE_WIDTH,
                                     SCENE_HEIGHT, 0);
        buttonPressed[i] = 0;
    }
    BuildGrid();

    screenUpdateEnabled.store(1);
    menuCursorMode = 1;
    pointerActive = 1;
    if (!itemInUse) currentAction = MODE_TAKE;
    clickArmed = 0;
    lastCell = -1;
    inventoryScreenOpen = 1;
    // ScreenPass closes on F1 or a held button, so the opening press must end first.
    WaitForRelease();
}

// Undoes OpenScreen: captions and sprites go first, then the pictures and scene sprites come back
// under the lock, and the scroll and view are restored before the redraw. With no item held the
// saved action returns, except MODE_TAKE, which becomes 0.
void CloseScreen(const Opened& o) {
    FadeCaptionOutCompletely();
    for (uint16_t& id : buttonSprites) {
        if (id != NO_SPRITE) RemoveSprite(id);
        id = NO_SPRITE;
    }
    RemoveGrid();
    pointerActive = 0;
    menuCursorMode = 0;
    inventoryScreenOpen = 0;
    if (o.rowForced) inventoryFirstRow = o.firstRow;
    {
        DisplayLockGuard lock;
        screenPicture = o.screenPicture;
        backdropPicture = o.backdropPicture;
        RestoreSceneSprites();
    }
    sceneScrollX.store(o.scroll);
    viewX.store(o.view);
    RedrawAllSprites(0);
    WaitForRelease();
    screenUpdateEnabled.store(1);
    if (!itemInUse) {
        currentAction = savedAction = o.action;
        SetActionVerb(o.action);
        if (currentAction == MODE_TAKE) {
            currentAction = savedAction = 0;
            SetActionVerb(0);
        }
    }
    mouseX.fetch_add(viewX.load());
    ToggleEffectChannelsPause();
    softenEdges.store(o.soften);
    worldFrozen.store(o.frozen);
}

// One pass of the screen loop; false when the screen closes.
bool ScreenPass() {
    // With an item held, a click on a filled cell starts the macro named "held-slot" and closes
    // the screen if one started. Without an item, a click lifts the slot's item onto the cursor. A
    // click on an empty cell drops a held item there. clickArmed requires the left button to be
    // released between clicks.
    MarkTime();
    const int cell = InventoryCellAt(mouseX.load(), mouseY.load());
    if (!itemInUse) currentAction = cell >= 0 ? MODE_TAKE : MODE_WALK;
    const int16_t slot = cell >= 0 ? inventoryCellSlot[cell] : int16_t(-1);
    const bool click = mouseLeft.load() && clickArmed;
    if (slot >= 0) {
        cursorInactive = 0;
        // Moving to another cell fades the old caption first; the new name goes up only once the
        // strip is gone.
        if (cell != lastCell && captionStripUp) {
            FadeOutCaption();
        } else if (!captionStripUp) {
            ShowSlotName(slot);
            lastCell = cell;
        }
        if (captionState == 1) FadeInCaption();
        if (click) {
            FadeCaptionOutCompletely();
            clickArmed = 0;
            if (itemInUse) {
                char name[ITEM_NAME_SIZE + INVENTORY_NAME_SIZE + 2];
                // Holding "A" over a slot named "B" starts the macro "A-B".
                std::snprintf(name, sizeof name, "%s-%s", itemInUseName, inventoryNames[slot]);
                StartMacroByName(name);
                // A negative currentMacro means no macro of that name started; the item stays held
                // and the screen stays open.
                if (currentMacro >= 0) {
                    currentAction = MODE_TAKE;
                    itemInUse = 0;
                    return false;
                }
            } else {
                // The icon bytes are copied to heldItemIcon before the slot is freed.
                std::memcpy(heldItemIcon.bytes, inventoryIcons[slot].bytes, INVENTORY_ICON_BYTES);
                heldItemPicture = heldItemIcon.picture();
                cursorImage.store(heldItemPicture);
                std::snprintf(itemInUseName, ITEM_NAME_SIZE, "%s", inventoryNames[slot]);
                itemInUse = 1;
                currentAction = MODE_ITEM;
                RemoveSlotSprites(slot);
                FreeInventorySlot(slot);
                inventoryCellSlot[cell] = -1;
            }
        }
    } else {
        cursorInactive = 1;
        if (captionStripUp) FadeOutCaption();
        lastCell = -1;
        // The drop needs a slot in range and PutInventoryItem's consent; the click is used up
        // whether or not it succeeds.
        if (click && cell >= 0 && itemInUse) {
            const int32_t target = SlotOfCell(cell);
            if (target >= 0 && target < INVENTORY_SLOTS &&
                PutInventoryItem(int16_t(target), itemInUseName, heldItemPicture)) {
                AddSlotSprites(int16_t(target), CellCentreX(cell), CellCentreY(cell));
                inventoryCellSlot[cell] = int16_t(target);
                currentAction = MODE_TAKE;
                itemInUse = 0;
                itemInUseName[0] = 0;
            }
            clickArmed = 0;
        }
    }
    if (!mouseLeft.load()) clickArmed = 1;
    AnimateCursor();

    auto once = [](uint8_t scan) { return frameKeyboard.keyPressedOnce && frameKeyboard.keyPressedOnce(scan); };
    if (once(SCAN_DOWN)) ScrollRows(1, false);
    if (once(SCAN_PGDN)) ScrollRows(4, false);
    if (once(SCAN_UP)) ScrollRows(-1, false);
    if (once(SCAN_PGUP)) ScrollRows(-4, false);
    if (once(SCAN_END)) ScrollRows(1, true);
    if (once(SCAN_HOME)) ScrollRows(-1, true);
    if (ButtonStep(0, UP_BUTTON, false)) ScrollRows(-1, false);
    if (ButtonStep(1, DOWN_BUTTON, false)) ScrollRows(1, false);
    // The options button closes the screen with menuAfterFilm set.
    if (ButtonStep(2, OPTIONS_BUTTON, true)) {
        menuAfterFilm = 1;
        return false;
    }

    if (PumpMessages() || quitRequested.load()) return false;
    WaitSinceMark(uint32_t(frameWaitMs));
    // Closes on F1, the middle or right button, Esc, or a left press at x 241 or more.
    return !(Held(SCAN_F1) || mouseMiddle.load() || mouseRight.load() || Held(SCAN_ESC) ||
             (mouseLeft.load() && mouseX.load() >= 241));
}

}  // namespace

int InventoryCellAt(int32_t mx, int32_t my) {
    // dx and dy must be at least 1, so the pixel on the grid's edge is outside. For (150, 240): dx
    // 64, dy 66, giving column 1, row 1 and cell 1+INV_COLUMNS.
    const int32_t dx = mx - 86, dy = my - 174;
    if (dx < 1 || dy < 1) return -1;
    const int32_t c = dx / 48, r = dy / 52;
    if (c >= INV_COLUMNS || r >= INV_ROWS) return -1;
    return int(c + INV_COLUMNS * r);
}

bool InventoryScreenAllowed() {
    // Every one of these must hold; any open panel, portrait, caption strip, edge scroll or macro
    // that took an item blocks the screen.
    return !actionPanelOpen && !PortraitShown() && GetVariable(menuVarIndex) != 0 && pointerActive &&
           !edgeScrolling.load() && !captionStripUp && !AnyMacroTookItem();
}

bool InventoryScreenRequested() {
    const bool asked = inventoryScreenRequest != 0;
    inventoryScreenRequest = 0;
    return asked;
}

void RunInventoryScreen() {
    if (!InventoryScreenAllowed()) return;
    Opened o{};
    OpenScreen(o);
    while (ScreenPass()) {
    }
    CloseScreen(o);
}

void BindInterfaceToGame() {
    interfaceFlags.actionPanelOpen = &actionPanelOpen;
    interfaceFlags.actionPopupOpen = &popupOpen;
    interfaceFlags.gameMenuOpen = &menuCursorMode;
    interfaceFlags.heldItemPicture = &heldItemPicture;
    // Gives -1 unless the inventory screen is open and the pointer is over a cell.
    inventorySlotUnderPointer = [] {
        if (!inventoryScreenOpen) return int16_t(-1);
        const int cell = InventoryCellAt(mouseX.load(), mouseY.load());
        return cell >= 0 ? inventoryCellSlot[cell] : int16_t(-1);
    };
    executorServices.hasInventoryItem = [](const char* name) { return HasInventoryItem(name); };
}

// Sprite ids are set to NO_SPRITE without removing any sprite.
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
