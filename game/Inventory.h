// The hero's inventory: 84 item slots with a name and a small 16-bit icon
// each, drawn into the inventory bar picture with a soft silhouette; the
// reset of the current action; the action popup and the game-over menu.
// The action panel's picture sets, the bar's background and the resource
// reads live in game/Resources.h (UseNormalActionSet, UseGunActionSet,
// DrawInventoryBar, ReadResourceFile, MakeNumberedName).
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/Pixels.h"
#include "game/Resources.h"

constexpr int INVENTORY_SLOTS = 84;
constexpr int INVENTORY_SPLIT = 66;  // 0..65 while MARZECZY is nonzero, 66..83 while it is 0
constexpr int INVENTORY_NAME_SIZE = 14;
constexpr size_t INVENTORY_ICON_BYTES = 3540;
constexpr uint32_t INVENTORY_ICON_PIXELS = 1768;  // w x h of an icon at most

// One slot's icon: u16 width, u16 height, then width x height RGB565 pixels
// (0 transparent), as the save games store it.
struct InventoryIcon {
    alignas(4) uint8_t bytes[INVENTORY_ICON_BYTES];
    Picture* picture() { return reinterpret_cast<Picture*>(bytes); }
    const Picture* picture() const { return reinterpret_cast<const Picture*>(bytes); }
};

extern uint8_t inventoryUsed[INVENTORY_SLOTS];
extern char inventoryNames[INVENTORY_SLOTS][INVENTORY_NAME_SIZE];
extern InventoryIcon inventoryIcons[INVENTORY_SLOTS];
extern int16_t inventorySlot;  // the slot chosen by the latest add (an add into a full half keeps it)

// The picture of the item being added or held on the cursor: the element's
// sprite picture after a take (TAKE sets it), or an inventory icon picked
// up on the inventory screen (a copy of it, so the slot may be reused).
extern const Picture* heldItemPicture;
extern InventoryIcon heldItemIcon;

// 1 while the action popup is open (the cursor hook reads it).
extern uint8_t popupOpen;

// Slot geometry on the bar: slot s is centred at (44 s + 26, 24).
constexpr int16_t InventorySlotCentreX(int slot) { return int16_t(44 * slot + 26); }
constexpr int16_t INVENTORY_SLOT_CENTRE_Y = 24;

// The empty bar, every slot free.
void ClearInventory();
// 1 when a used slot holds exactly this name (case-sensitive).
bool HasInventoryItem(const char* name);
// Scene element `element` into the inventory (HAVETOOL); -1 does nothing.
void AddElementToInventory(int16_t element);
// The item held on the cursor into the inventory, then ResetAction.
void AddCursorItemToInventory();
// The silhouette of icon drawn at (x, y) of the bar: out gets the icon's
// size; a pixel is 0 where the icon's is 0, else the bar pixel under it at
// 75 % brightness. Bar pixels outside the bar count as transparent.
void ShadeInventoryIcon(const Picture* bar, int16_t x, int16_t y, const Picture* icon, Picture* out);
// The action back to walking: no item, verb "POKAZANIE".
void ResetAction();
// The action panel's six sprites to (0, -200); the panel is closed.
void HideInterfaceSprites();
// The action popup at (x, y); the chosen entry sets currentAction.
void ActionMenu(int16_t x, int16_t y);
// The game-over menu: 1 continue, 2..5 episode 1..4, 0 exit/Esc/quit;
// "EXIT PROGRAM" ends the program.
int GameOverMenu();

// NOHAVETOOL for an item not held: the first used slot with this name is
// emptied (its place on the bar shows the background again). False when no
// slot holds it.
bool RemoveInventoryItem(const char* name);
// The first used slot holding this name, -1 when none.
int16_t FindInventoryItem(const char* name);

// ---- Save games ----
// A save stores, per used slot in increasing order: the slot number, the 14
// name bytes and the 3540 icon bytes (inventoryNames[s], inventoryIcons[s]).
// A load validates every record (IsValidInventoryRecord), then calls
// ClearInventory, RestoreInventorySlot for each, and RebuildInventoryBar.
int InventoryUsedCount();
// The slot is 0..83, the name holds a terminating zero within its 14 bytes
// and the icon's w x h is at most 1768.
bool IsValidInventoryRecord(int32_t slot, const char* name14, const uint8_t* icon3540);
// Puts a validated record into its slot (nothing drawn); false when invalid.
bool RestoreInventorySlot(int16_t slot, const char* name14, const uint8_t* icon3540);
// The bar drawn again from the used slots, in increasing order.
void RebuildInventoryBar();

// Puts an icon with a name into exactly this slot, draws it on the bar and
// marks it used (the inventory screen's put); false when the slot is out of
// range or used.
bool PutInventoryItem(int16_t slot, const char* name, const Picture* icon);
// Frees a slot without touching its icon bytes (the inventory screen's pick).
void FreeInventorySlot(int16_t slot);

// Everything above to its start value (tests).
void ResetInventory();
