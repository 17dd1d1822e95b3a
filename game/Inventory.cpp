/*
 * Keeps the player's items as parallel per-slot arrays (used flag, name, icon copy) and paints
 * them onto the inventory bar. Items come from a scene element's sprite or picture, or from the
 * item held on the cursor. Each goes into the lowest free slot of the half that the script
 * variable MARZECZY selects. Removing an item clears its flag and then redraws the empty bar and
 * every used slot. Save records restore slots after a size check. The file also runs the
 * right-button action popup and a button-list game-over menu, and resets the current action and
 * held item.
 */
#include "game/Inventory.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Geometry.h"
#include "engine/GuiPoll.h"
#include "engine/Input.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "game/Interface.h"
#include "game/Texts.h"
#include "game/WorkPool.h"
#include "scene/Elements.h"
#include "scene/GameClock.h"
#include "scene/Scene.h"
#include "scene/HotSpots.h"
#include "scene/LoaderSupport.h"
#include "script/Variables.h"

uint8_t inventoryUsed[INVENTORY_SLOTS];
char inventoryNames[INVENTORY_SLOTS][INVENTORY_NAME_SIZE];
InventoryIcon inventoryIcons[INVENTORY_SLOTS];
int16_t inventorySlot = 0;
const Picture* heldItemPicture = nullptr;
InventoryIcon heldItemIcon;
uint8_t popupOpen = 0;

namespace {

constexpr uint8_t SCAN_PAD_ENTER = 0x9C;
constexpr uint8_t SCAN_ESCAPE = 1;

// A picture that fits an icon: w x h within 1768 pixels.
bool FitsIcon(uint32_t w, uint32_t h) { return uint64_t(w) * h <= INVENTORY_ICON_PIXELS; }

// Copies a picture into an icon, cropped from the top-left when larger than
// an icon holds (an item is never lost for its picture's size).
void StoreIcon(InventoryIcon& icon, const Picture* p) {
    // Zeroing first leaves a 0x0 icon for a null or empty picture, which DrawSlotOnBar then skips.
    std::memset(icon.bytes, 0, sizeof icon.bytes);
    if (!p) return;
    uint32_t w = p->width, h = p->height;
    // A 100x30 picture has 3000 pixels, over 1768, so h becomes 1768 / 100 = 17 and only its top
    // 17 rows are kept. A width above 1768 is capped, leaving one row.
    if (w > INVENTORY_ICON_PIXELS) w = INVENTORY_ICON_PIXELS;
    if (w > 0 && !FitsIcon(w, h)) h = INVENTORY_ICON_PIXELS / w;
    if (w == 0 || h == 0) return;
    Picture* out = icon.picture();
    out->width = uint16_t(w);
    out->height = uint16_t(h);
    // Source rows advance by the original width, so a cropped picture keeps its left columns; each
    // pixel is 2 bytes.
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(out->pixels + size_t(y) * w, p->pixels + size_t(y) * p->width, size_t(w) * 2);
}

// Copies the non-zero pixels of a w x h block onto the bar at (x, y), clipped
// to the bar.
void BlitKeyedToBar(const uint16_t* src, int32_t w, int32_t h, int32_t x, int32_t y) {
    // Zero pixels count as transparent. Clipping is per pixel, so an icon near the bar's edge is
    // partly drawn.
    Picture* bar = inventoryBar;
    if (!bar || !src) return;
    const int32_t bw = bar->width, bh = bar->height;
    for (int32_t j = 0; j < h; ++j) {
        const int32_t by = y + j;
        if (by < 0 || by >= bh) continue;
        for (int32_t i = 0; i < w; ++i) {
            const int32_t bx = x + i;
            if (bx < 0 || bx >= bw) continue;
            const uint16_t c = src[size_t(j) * w + i];
            if (c) bar->pixels[size_t(by) * bw + bx] = c;
        }
    }
}

// Step 3 of adding: the silhouette 3 pixels right and down, then the icon.
void DrawSlotOnBar(int slot, const Picture* icon) {
    if (!inventoryBar || !icon || icon->width == 0 || icon->height == 0) return;
    const int32_t x = InventorySlotCentreX(slot) - icon->width / 2;
    const int32_t y = INVENTORY_SLOT_CENTRE_Y - icon->height / 2;
    // The silhouette is built in workPicture, so it is drawn only when the icon fits there.
    // Otherwise the icon is drawn alone. The shadow goes first so the icon covers it.
    if (PictureBytes(icon->width, icon->height) <= WORK_PICTURE_BYTES && workPicture) {
        ShadeInventoryIcon(inventoryBar, int16_t(x + 3), int16_t(y + 3), icon, workPicture);
        BlitKeyedToBar(workPicture->pixels, workPicture->width, workPicture->height, x + 3, y + 3);
    }
    BlitKeyedToBar(icon->pixels, icon->width, icon->height, x, y);
}

// A nonzero MARZECZY searches slots 0 to INVENTORY_SPLIT - 1, otherwise INVENTORY_SPLIT upward.
// The result is -1 when that half is full, even if the other half has room.
int16_t ChooseSlot() {
    const bool firstHalf = GetVariableByName("MARZECZY") != 0;
    const int from = firstHalf ? 0 : INVENTORY_SPLIT, to = firstHalf ? INVENTORY_SPLIT : INVENTORY_SLOTS;
    for (int s = from; s < to; ++s)
        if (!inventoryUsed[s]) return int16_t(s);
    return -1;
}

void AddItem(const Picture* picture, const char* name) {
    const int16_t slot = ChooseSlot();
    if (slot < 0) return;  // a full half takes nothing
    // inventorySlot records the slot most recently filled.
    inventorySlot = slot;
    StoreIcon(inventoryIcons[slot], picture);
    DrawSlotOnBar(slot, inventoryIcons[slot].picture());
    CopyCut(inventoryNames[slot], name ? name : "");  // element names fit; a longer name is cut
    inventoryUsed[slot] = 1;
}

}  // namespace

// Only the flags are cleared; stale names and icons stay but are ignored.
void ClearInventory() {
    DrawInventoryBar();
    std::memset(inventoryUsed, 0, sizeof inventoryUsed);
}

bool HasInventoryItem(const char* name) { return FindInventoryItem(name) >= 0; }

// Returns the lowest matching used slot. A name of INVENTORY_NAME_SIZE characters or more never
// matches, because the strlen test rejects it.
int16_t FindInventoryItem(const char* name) {
    if (!name) return -1;
    for (int s = 0; s < INVENTORY_SLOTS; ++s)
        if (inventoryUsed[s] && std::strncmp(inventoryNames[s], name, INVENTORY_NAME_SIZE) == 0 &&
            std::strlen(name) < size_t(INVENTORY_NAME_SIZE))
            return int16_t(s);
    return -1;
}

void AddElementToInventory(int16_t element) {
    // The index must be below both the array capacity and the current element count.
    if (element < 0 || element >= MAX_ELEMENTS || element >= elementCount) return;
    const Picture* picture = nullptr;
    {
        // The sprite table is read under the display lock.
        DisplayLockGuard lock;
        const int16_t i = FindSprite(uint16_t(elementSpriteIds[element]));
        // Only 16-bit pictures make icons.
        if (i >= 0 && sprites[i].kind == SPRITE_KIND_PICTURE) picture = static_cast<const Picture*>(sprites[i].picture);
    }
    // Falls back to the element's own picture only if its stored byte count covers the 4-byte
    // header and the size that header claims.
    if (!picture && elementType[element] == ELEMENT_KIND_PICTURE && elementPictures[element] &&
        elementPictureBytes[element] >= 4) {
        const Picture* p = static_cast<const Picture*>(elementPictures[element]);
        if (PictureBytes(p->width, p->height) <= elementPictureBytes[element]) picture = p;
    }
    // Set even when null, and even when AddItem then finds no free slot.
    heldItemPicture = picture;
    AddItem(picture, elementNames[element]);
}

void AddCursorItemToInventory() {
    // Must run before ResetAction, which clears both the held picture and itemInUseName.
    AddItem(heldItemPicture, itemInUseName);
    ResetAction();
}

// Each opaque icon pixel becomes the bar pixel under it, blended halfway toward 0. Transparent
// pixels and pixels off the bar become 0, which BlitKeyedToBar skips. out must hold w x h pixels.
void ShadeInventoryIcon(const Picture* bar, int16_t x, int16_t y, const Picture* icon, Picture* out) {
    if (!icon || !out) return;
    const uint32_t w = icon->width, h = icon->height;
    out->width = uint16_t(w);
    out->height = uint16_t(h);
    for (uint32_t j = 0; j < h; ++j)
        for (uint32_t i = 0; i < w; ++i) {
            const size_t k = size_t(j) * w + i;
            uint16_t v = 0;
            if (icon->pixels[k] != 0 && bar) {
                const int32_t bx = int32_t(x) + int32_t(i), by = int32_t(y) + int32_t(j);
                if (bx >= 0 && by >= 0 && bx < bar->width && by < bar->height)
                    v = BlendColor565(bar->pixels[size_t(by) * bar->width + bx], 0, 0.5f);
            }
            out->pixels[k] = v;
        }
}

// Returns to action 0 with the default verb and no item in use.
void ResetAction() {
    itemInUse = 0;
    itemInUseName[0] = 0;
    currentAction = 0;
    savedAction = 0;
    actionVerb = "POKAZANIE";
    SetActionVerb(0);
    // No item is held: its picture may belong to a scene that goes away.
    heldItemPicture = nullptr;
}

// Every existing panel and icon sprite is parked at (0, -200); NO_SPRITE entries are skipped.
void HideInterfaceSprites() {
    const void* panel = actionPanelPictures[ACTION_PANEL].bytes;
    DisplayLockGuard lock;
    if (actionPanelSprite != NO_SPRITE) MoveSprite(actionPanelSprite, 0, -200, panel, 16.0f);
    for (uint16_t id : panelIconSprites)
        if (id != NO_SPRITE) MoveSprite(id, 0, -200, panel, 16.0f);
    actionPanelOpen = 0;
}

// Edge scrolling is stopped while the modal list runs and restored afterwards; popupOpen is 1 only
// for that time. The shoot entry is offered only when the GUN variable is 1.
void ActionMenu(int16_t x, int16_t y) {
    const uint8_t scrolling = edgeScrolling.load();
    const int16_t direction = scrollDirection.load();
    edgeScrolling.store(0);
    scrollDirection.store(0);
    popupOpen = 1;
    const bool gun = GetVariable(gunVarIndex) == 1;
    std::string list = std::string(verbTexts[VERB_WALK]) + "|" + verbTexts[VERB_TAKE] + "|" + verbTexts[VERB_HIT] +
                       "|" + verbTexts[VERB_LOOK];
    if (gun) list += std::string("|") + verbTexts[VERB_GUN];
    const uint16_t window = GuiOpenButtonListNoExit(x, y, list.c_str(), 0, verbTexts[VERB_MENU_CAPTION]);
    std::string chosen;
    if (window) {
        const char* label = GuiRunButtonList(window);
        chosen = label ? label : "";
        GuiCloseWindow(window);
    }
    struct Entry {
        VerbText text;
        int16_t action;
    };
    static const Entry entries[] = {
        {VERB_WALK, MODE_WALK}, {VERB_TAKE, MODE_TAKE}, {VERB_HIT, MODE_HIT}, {VERB_LOOK, MODE_LOOK}, {VERB_GUN, MODE_SHOOT}};
    // The chosen label is matched back to an action through the verb texts. With no match, such as
    // a closed window, currentAction stays as it was, and savedAction copies it either way.
    for (const Entry& e : entries)
        if (!chosen.empty() && chosen == verbTexts[e.text] && (e.text != VERB_GUN || gun)) {
            currentAction = e.action;
            break;
        }
    savedAction = currentAction;
    SetActionVerb(currentAction);
    edgeScrolling.store(scrolling);
    scrollDirection.store(direction);
    popupOpen = 0;
}

namespace {

// Returns once the key is up, a quit is requested, or PumpMessages reports true.
void WaitWhileKeyHeld(uint8_t scan) {
    while (IsKeyDown(scan) && !quitRequested.load())
        if (PumpMessages()) break;
}

}  // namespace

// Returns 1 for CONTINUE, 2 to 5 for the episodes, and 0 for anything else; EXIT PROGRAM ends the
// program. Keypad Enter must be released before the choice is acted on, and Esc afterwards.
int GameOverMenu() {
    const uint16_t window = GuiOpenButtonList(
        5, 5, "CONTINUE|EPISODE 1|EPISODE 2|EPISODE 3|EPISODE 4|EXIT PROGRAM", 1, "-Temporary Menu-");
    std::string chosen;
    if (window) {
        const char* label = GuiRunButtonList(window);
        chosen = label ? label : "";
        GuiCloseWindow(window);
    }
    WaitWhileKeyHeld(SCAN_PAD_ENTER);
    static const char* const results[] = {"CONTINUE", "EPISODE 1", "EPISODE 2", "EPISODE 3", "EPISODE 4"};
    int result = 0;
    for (int i = 0; i < 5; ++i)
        if (chosen == results[i]) result = i + 1;
    if (chosen == "EXIT PROGRAM") ExitProgram("\n");
    WaitWhileKeyHeld(SCAN_ESCAPE);
    return result;
}

// Frees only the first matching slot, then repaints the whole bar.
bool RemoveInventoryItem(const char* name) {
    const int16_t s = FindInventoryItem(name);
    if (s < 0) return false;
    inventoryUsed[s] = 0;
    RebuildInventoryBar();
    return true;
}

int InventoryUsedCount() {
    int n = 0;
    for (uint8_t u : inventoryUsed) n += u ? 1 : 0;
    return n;
}

// The name must hold a NUL within INVENTORY_NAME_SIZE bytes. Width and height are little-endian
// and must fit 1768 pixels: 40x44 = 1760 passes, 40x45 = 1800 fails.
bool IsValidInventoryRecord(int32_t slot, const char* name14, const uint8_t* icon3540) {
    if (slot < 0 || slot >= INVENTORY_SLOTS || !name14 || !icon3540) return false;
    if (std::memchr(name14, 0, INVENTORY_NAME_SIZE) == nullptr) return false;
    const uint32_t w = uint32_t(icon3540[0] | icon3540[1] << 8), h = uint32_t(icon3540[2] | icon3540[3] << 8);
    return FitsIcon(w, h);
}

// Pixels follow the 4-byte header, 2 little-endian bytes each. Nothing is drawn and inventorySlot
// is unchanged, so the caller must rebuild the bar afterwards.
bool RestoreInventorySlot(int16_t slot, const char* name14, const uint8_t* icon3540) {
    if (!IsValidInventoryRecord(slot, name14, icon3540)) return false;
    std::memcpy(inventoryNames[slot], name14, INVENTORY_NAME_SIZE);
    // Field by field: width and height little-endian, then the pixels.
    Picture* p = inventoryIcons[slot].picture();
    std::memset(inventoryIcons[slot].bytes, 0, INVENTORY_ICON_BYTES);
    p->width = uint16_t(icon3540[0] | icon3540[1] << 8);
    p->height = uint16_t(icon3540[2] | icon3540[3] << 8);
    const size_t n = size_t(p->width) * p->height;
    for (size_t k = 0; k < n; ++k) p->pixels[k] = uint16_t(icon3540[4 + 2 * k] | icon3540[5 + 2 * k] << 8);
    inventoryUsed[slot] = 1;
    return true;
}

void RebuildInventoryBar() {
    DrawInventoryBar();
    for (int s = 0; s < INVENTORY_SLOTS; ++s)
        if (inventoryUsed[s]) DrawSlotOnBar(s, inventoryIcons[s].picture());
}

// Unlike AddItem, fills exactly the given slot, whichever half it is in, and fails if that slot is
// already used.
bool PutInventoryItem(int16_t slot, const char* name, const Picture* icon) {
    if (slot < 0 || slot >= INVENTORY_SLOTS || inventoryUsed[slot]) return false;
    StoreIcon(inventoryIcons[slot], icon);
    DrawSlotOnBar(slot, inventoryIcons[slot].picture());
    CopyCut(inventoryNames[slot], name ? name : "");  // element names fit; a longer name is cut
    inventoryUsed[slot] = 1;
    inventorySlot = slot;
    return true;
}

// Only the flag is cleared; the bar keeps showing the icon until it is rebuilt.
void FreeInventorySlot(int16_t slot) {
    if (slot < 0 || slot >= INVENTORY_SLOTS) return;
    inventoryUsed[slot] = 0;
}

// Clears all inventory state without drawing the bar.
void ResetInventory() {
    std::memset(inventoryUsed, 0, sizeof inventoryUsed);
    std::memset(inventoryNames, 0, sizeof inventoryNames);
    std::memset(inventoryIcons, 0, sizeof inventoryIcons);
    std::memset(heldItemIcon.bytes, 0, sizeof heldItemIcon.bytes);
    inventorySlot = 0;
    heldItemPicture = nullptr;
    popupOpen = 0;
}
