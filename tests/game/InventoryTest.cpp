// The inventory: slot choice by halves, drawing on the bar with the
// silhouette, names, removal, the save-game records and the rebuilt bar, the
// action reset, the action popup and the game-over menu.
#include "game/Inventory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/Gui.h"
#include "engine/GuiPoll.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "game/Interface.h"
#include "game/Resources.h"
#include "game/Texts.h"
#include "game/WorkPool.h"
#include "scene/Elements.h"
#include "scene/GameClock.h"
#include "scene/HotSpots.h"
#include "scene/Scene.h"
#include "script/Variables.h"
#include "support/DisplayFixture.h"

using testsupport::MemorySurface;
using testsupport::OwnedPicture;

namespace {

// The one colour SetUp fills the whole belt picture with, so any bar pixel that still reads BELT
// was left untouched by a draw.
constexpr uint16_t BELT = 0x4208;  // the bar background
// Full red in RGB565, the solid colour of the test icons, so icon pixels on the bar are easy to
// tell from the belt.
constexpr uint16_t ITEM = 0xF800;

// Scales each RGB565 channel to three quarters with integer division, the darkening the tests
// expect under an icon's silhouette: for white 0xFFFF, red 31*3/4 = 23, green 63*3/4 = 47, blue
// 23.
uint16_t Shaded(uint16_t c) {
    const int r = (c >> 11) * 3 / 4, g = ((c >> 5) & 63) * 3 / 4, b = (c & 31) * 3 / 4;
    return uint16_t(r << 11 | g << 5 | b);
}

// Every test starts from a fresh variable table, a set-up work pool and an emptied inventory whose
// bar is built from a 792 x 48 one-colour belt.
class InventoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetVariables();
        // GUN becomes variable 0, the index gunVarIndex points at; MARZECZY starts at 0 and
        // chooses which half of the slots the tests fill.
        const char* names[] = {"GUN", "MARZECZY", "MENU"};
        for (int i = 0; i < 3; ++i) std::snprintf(gameVariableNames[i], VARIABLE_NAME_SIZE, "%s", names[i]);
        gameVariableCount = 3;
        gunVarIndex = 0;
        SetVariableByName("MARZECZY", 0);
        SetUpWorkPool();
        // BELKA.BM: 792 x 48 of one colour.
        Picture* belt = beltPicture.picture();
        belt->width = 792;
        belt->height = 48;
        for (size_t i = 0; i < size_t(792) * 48; ++i) belt->pixels[i] = BELT;
        // The size is the full byte count of a 792 x 48 picture, so the belt reads as complete.
        beltPicture.size = uint32_t(PictureBytes(792, 48));
        // The reset and clear come after the belt is filled; the first test expects a bar three
        // belts wide and of the belt's colour.
        ResetInventory();
        ResetHotSpots();
        ClearInventory();
    }

    // Reads one bar pixel by its row-major index y * width + x with no bounds check, so callers
    // keep x below 2376 and y below 48.
    uint16_t Bar(int x, int y) { return inventoryBar->pixels[size_t(y) * inventoryBar->width + x]; }

    MemorySurface surface_;
};

TEST_F(InventoryTest, TheBarIsThreeBeltsAndStartsEmpty) {
    EXPECT_EQ(inventoryBar->width, 3 * 792);
    EXPECT_EQ(inventoryBar->height, 48);
    EXPECT_EQ(Bar(0, 0), BELT);
    EXPECT_EQ(Bar(2375, 47), BELT);
    EXPECT_EQ(InventoryUsedCount(), 0);
}

// With MARZECZY 0 the items go to slots 66 to 83 (18 slots); with 1 they go to slots 0 to 65 (66
// slots). Once the half is full, one more item is not stored.
TEST_F(InventoryTest, TheHalfFollowsMarzeczyAndAFullHalfTakesNothing) {
    OwnedPicture icon(10, 10, ITEM);
    heldItemPicture = icon.pic();
    struct Case {
        uint16_t marzeczy;
        int16_t first, capacity;
    };
    for (const Case& c : {Case{0, 66, 18}, Case{1, 0, 66}}) {
        ResetInventory();
        ClearInventory();
        SetVariableByName("MARZECZY", c.marzeczy);
        for (int i = 0; i < c.capacity; ++i) {
            std::snprintf(itemInUseName, ITEM_NAME_SIZE, "I%d", i);
            AddCursorItemToInventory();
            heldItemPicture = icon.pic();
            // Slots fill in order from the half's first, and inventorySlot names the one just
            // filled.
            EXPECT_EQ(inventorySlot, c.first + i);
        }
        EXPECT_EQ(InventoryUsedCount(), c.capacity);
        std::snprintf(itemInUseName, ITEM_NAME_SIZE, "EXTRA");
        AddCursorItemToInventory();
        EXPECT_EQ(InventoryUsedCount(), c.capacity) << c.marzeczy;
        EXPECT_FALSE(HasInventoryItem("EXTRA"));
    }
}

// The 40 x 30 icon goes to slot 2, centred on its slot, so it covers x 94 to 133 and y 9 to 38.
TEST_F(InventoryTest, AnItemIsDrawnAtItsSlotWithItsSilhouette) {
    SetVariableByName("MARZECZY", 1);
    OwnedPicture icon(40, 30, ITEM);
    icon.at(0, 0) = 0;  // a transparent corner keeps the bar
    heldItemPicture = icon.pic();
    // Marking slots 0 and 1 used by hand is enough for the search to skip them.
    inventoryUsed[0] = inventoryUsed[1] = 1;  // slot 2 is the first free one
    std::snprintf(itemInUseName, ITEM_NAME_SIZE, "KLUCZ.BM");
    AddCursorItemToInventory();
    ASSERT_EQ(inventorySlot, 2);
    // 44 x 2 + 26 - 20 = 94, 24 - 15 = 9.
    EXPECT_EQ(Bar(94, 9), BELT);  // the transparent corner
    EXPECT_EQ(Bar(95, 9), ITEM);
    // The opposite corner of the icon, 94 + 39 and 9 + 29.
    EXPECT_EQ(Bar(133, 38), ITEM);
    // Just left of the icon, on the icon's middle row, the bar is untouched.
    EXPECT_EQ(Bar(93, 20), BELT);
    // The silhouette 3 right and 3 down, under the icon.
    EXPECT_EQ(Bar(134, 39), Shaded(BELT));
    // The shade spans x 97 to 136 and y 12 to 41, the icon's box moved by 3 in each direction.
    EXPECT_EQ(Bar(136, 41), Shaded(BELT));
    EXPECT_EQ(Bar(137, 41), BELT);
    // Along the bottom row the shade starts at 94 + 3; one pixel further left is plain belt.
    EXPECT_EQ(Bar(97, 41), Shaded(BELT));
    EXPECT_EQ(Bar(96, 41), BELT);
    // The slot keeps the name and a copy of the icon.
    EXPECT_STREQ(inventoryNames[2], "KLUCZ.BM");
    EXPECT_EQ(inventoryIcons[2].picture()->width, 40);
    EXPECT_EQ(inventoryIcons[2].picture()->height, 30);
    // Pixel 1 is checked because the copy keeps the icon's transparent corner at pixel 0.
    EXPECT_EQ(inventoryIcons[2].picture()->pixels[1], ITEM);
}

// ShadeInventoryIcon fills an icon-sized picture. Each opaque icon pixel gets the shaded bar pixel
// under it at the given offset. It gets 0 where the icon is transparent or the bar pixel lies
// outside the bar.
TEST_F(InventoryTest, SilhouettePixels) {
    OwnedPicture bar(4, 2, 0xFFFF);
    bar.at(1, 0) = 0x0000;
    OwnedPicture icon(3, 2, ITEM);
    icon.at(2, 0) = 0;
    std::vector<uint32_t> out(64);
    // 64 words give a 256-byte buffer, room for the header and the 3 x 2 pixels.
    Picture* o = reinterpret_cast<Picture*>(out.data());
    ShadeInventoryIcon(bar.pic(), 0, 0, icon.pic(), o);
    ASSERT_EQ(o->width, 3);
    ASSERT_EQ(o->height, 2);
    EXPECT_EQ(o->pixels[0], uint16_t(23 << 11 | 47 << 5 | 23));  // white at 75 %
    EXPECT_EQ(o->pixels[1], 0);                                 // black stays black
    EXPECT_EQ(o->pixels[2], 0);                                 // transparent icon pixel
    // Bar pixels outside the bar give nothing.
    ShadeInventoryIcon(bar.pic(), 2, 1, icon.pic(), o);
    EXPECT_NE(o->pixels[0], 0);
    EXPECT_EQ(o->pixels[3], 0);  // row 1 falls below the 2-row bar
    // At x -5 the first icon column reads left of the bar, so it is 0.
    ShadeInventoryIcon(bar.pic(), -5, 0, icon.pic(), o);
    EXPECT_EQ(o->pixels[0], 0);
}

// In the MARZECZY 0 half, slots 66 to 82 are taken by hand, so the next item lands in 83, the
// half's last slot.
TEST_F(InventoryTest, SlotsBeyondTheBarKeepTheirItemAndDrawNothingOutside) {
    SetVariableByName("MARZECZY", 0);
    for (int s = 66; s < 83; ++s) inventoryUsed[s] = 1;
    // The whole pool region of the bar is copied byte by byte, so a write past the bar's last
    // column would show as a difference.
    const std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(inventoryBar),
                                      reinterpret_cast<uint8_t*>(inventoryBar) + POOL_INVENTORY_BAR.bytes);
    OwnedPicture icon(40, 40, ITEM);
    heldItemPicture = icon.pic();
    std::snprintf(itemInUseName, ITEM_NAME_SIZE, "FAR");
    AddCursorItemToInventory();  // slot 83 lies at x 3678, the bar ends at 2376
    EXPECT_EQ(inventorySlot, 83);
    EXPECT_TRUE(HasInventoryItem("FAR"));
    const std::vector<uint8_t> after(reinterpret_cast<uint8_t*>(inventoryBar),
                                     reinterpret_cast<uint8_t*>(inventoryBar) + POOL_INVENTORY_BAR.bytes);
    EXPECT_EQ(before, after);
}

// Icons hold at most 1768 pixels (1768 x 1 passes the record check, 1769 x 1 fails), so a 100 x 20
// picture keeps its width and loses rows.
TEST_F(InventoryTest, APictureLargerThanAnIconIsCroppedNotLost) {
    OwnedPicture big(100, 20, ITEM);
    heldItemPicture = big.pic();
    std::snprintf(itemInUseName, ITEM_NAME_SIZE, "BIG");
    AddCursorItemToInventory();
    ASSERT_TRUE(HasInventoryItem("BIG"));
    // 1768 / 100 leaves 17 whole rows, 1700 pixels.
    const Picture* p = inventoryIcons[inventorySlot].picture();
    EXPECT_EQ(p->width, 100);
    EXPECT_EQ(p->height, 17);  // 1768 / 100
}

// Names match only byte for byte: case, a missing or extra suffix, and the empty name all fail.
TEST_F(InventoryTest, NamesAreExactAndRemovalClearsTheBar) {
    SetVariableByName("MARZECZY", 1);
    OwnedPicture icon(10, 10, ITEM);
    heldItemPicture = icon.pic();
    std::snprintf(itemInUseName, ITEM_NAME_SIZE, "KLUCZ.BM");
    AddCursorItemToInventory();
    struct Case {
        const char* name;
        bool present;
    };
    for (const Case& c : {Case{"KLUCZ.BM", true}, Case{"klucz.bm", false}, Case{"KLUCZ", false},
                          Case{"KLUCZ.BMX", false}, Case{"", false}})
        EXPECT_EQ(HasInventoryItem(c.name), c.present) << c.name;
    // A 10 x 10 icon in slot 0 covers x 21 to 30 and y 19 to 28, centred on (26, 24). Its shade
    // covers x 24 to 33 and y 22 to 31.
    EXPECT_EQ(Bar(26, 24), ITEM);
    EXPECT_TRUE(RemoveInventoryItem("KLUCZ.BM"));
    EXPECT_FALSE(HasInventoryItem("KLUCZ.BM"));
    EXPECT_EQ(Bar(26, 24), BELT);
    // (32, 30) lies in the shade and outside the icon.
    EXPECT_EQ(Bar(32, 30), BELT);  // the silhouette went too
    // A second removal of the same name finds nothing and returns false.
    EXPECT_FALSE(RemoveInventoryItem("KLUCZ.BM"));
}

// A, B and C fill slots 0 to 2. Removing B leaves a gap that B2 fills, so the bar drawn step by
// step must equal one rebuilt from the saved records.
TEST_F(InventoryTest, ARestoredInventoryRebuildsTheSameBar) {
    SetVariableByName("MARZECZY", 1);
    OwnedPicture a(12, 8, ITEM), b(30, 40, 0x07E0), c(5, 5, 0x001F);
    const Picture* pictures[] = {a.pic(), b.pic(), c.pic()};
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        heldItemPicture = pictures[i];
        std::snprintf(itemInUseName, ITEM_NAME_SIZE, "%s", names[i]);
        AddCursorItemToInventory();
    }
    RemoveInventoryItem("B");  // a gap at slot 1
    heldItemPicture = b.pic();
    std::snprintf(itemInUseName, ITEM_NAME_SIZE, "B2");
    AddCursorItemToInventory();
    const size_t barBytes = PictureBytes(inventoryBar->width, inventoryBar->height);
    const std::vector<uint8_t> incremental(reinterpret_cast<uint8_t*>(inventoryBar),
                                           reinterpret_cast<uint8_t*>(inventoryBar) + barBytes);
    // What a save holds, as bytes, little-endian.
    struct Record {
        int16_t slot;
        char name[INVENTORY_NAME_SIZE];
        uint8_t icon[INVENTORY_ICON_BYTES];
    };
    std::vector<Record> saved;
    for (int s = 0; s < INVENTORY_SLOTS; ++s) {
        if (!inventoryUsed[s]) continue;
        // The record starts zeroed, so the icon bytes past the last pixel are 0.
        Record r{};
        r.slot = int16_t(s);
        std::memcpy(r.name, inventoryNames[s], INVENTORY_NAME_SIZE);
        const Picture* p = inventoryIcons[s].picture();
        // Four header bytes, width then height, each low byte first, with the pixels from byte 4
        // at two bytes each.
        r.icon[0] = uint8_t(p->width), r.icon[1] = uint8_t(p->width >> 8);
        r.icon[2] = uint8_t(p->height), r.icon[3] = uint8_t(p->height >> 8);
        for (size_t k = 0; k < size_t(p->width) * p->height; ++k) {
            r.icon[4 + 2 * k] = uint8_t(p->pixels[k]);
            r.icon[5 + 2 * k] = uint8_t(p->pixels[k] >> 8);
        }
        saved.push_back(r);
    }
    ASSERT_EQ(saved.size(), 3u);
    // The inventory is emptied before the restore, so the rebuilt bar comes from the records
    // alone.
    ResetInventory();
    ClearInventory();
    for (const Record& r : saved) {
        ASSERT_TRUE(IsValidInventoryRecord(r.slot, r.name, r.icon));
        ASSERT_TRUE(RestoreInventorySlot(r.slot, r.name, r.icon));
    }
    RebuildInventoryBar();
    const std::vector<uint8_t> rebuilt(reinterpret_cast<uint8_t*>(inventoryBar),
                                       reinterpret_cast<uint8_t*>(inventoryBar) + barBytes);
    EXPECT_EQ(incremental, rebuilt);
    // B2 took B's slot, the first free one.
    EXPECT_STREQ(inventoryNames[1], "B2");
}

// Slots 0 to 83 and icons of at most 1768 pixels pass: 40 x 44 is 1760, 60 x 30 is 1800 and fails.
// A name with no terminator inside INVENTORY_NAME_SIZE fails too.
TEST_F(InventoryTest, SaveRecordsAreValidatedBeforeUse) {
    uint8_t icon[INVENTORY_ICON_BYTES] = {};
    char name[INVENTORY_NAME_SIZE] = "KLUCZ.BM";
    auto size = [&](int w, int h) {
        icon[0] = uint8_t(w), icon[1] = uint8_t(w >> 8), icon[2] = uint8_t(h), icon[3] = uint8_t(h >> 8);
    };
    struct Case {
        int32_t slot;
        int w, h;
        bool terminated;
        bool valid;
    };
    for (const Case& c : {Case{0, 40, 44, true, true}, Case{83, 1768, 1, true, true}, Case{-1, 4, 4, true, false},
                          Case{84, 4, 4, true, false}, Case{5, 1769, 1, true, false}, Case{5, 60, 30, true, false},
                          Case{5, 65535, 65535, true, false}, Case{5, 4, 4, false, false}}) {
        size(c.w, c.h);
        char n[INVENTORY_NAME_SIZE];
        std::memcpy(n, name, sizeof n);
        // Filling the whole name buffer with 'X' leaves it with no terminator.
        if (!c.terminated) std::memset(n, 'X', sizeof n);
        EXPECT_EQ(IsValidInventoryRecord(c.slot, n, icon), c.valid) << c.slot << " " << c.w << "x" << c.h;
        // The slot is narrowed to int16_t for the restore; every case the check accepts must also
        // restore.
        EXPECT_EQ(RestoreInventorySlot(int16_t(c.slot), n, icon), c.valid && c.slot >= 0);
    }
}

// Out-of-range element indexes are ignored. A valid one becomes the held picture and is stored
// under the element's name.
TEST_F(InventoryTest, AnElementGoesInWithItsSpritePicture) {
    SetVariableByName("MARZECZY", 1);
    OwnedPicture key(20, 10, ITEM);
    ResetElements();
    elementCount = 1;
    std::snprintf(elementNames[0], ELEMENT_NAME_SIZE, "KLUCZ.BM");
    // The sprite id is kept in elementSpriteIds, where AddElementToInventory looks up the picture.
    elementSpriteIds[0] = int16_t(AddSprite(key.pic(), 5, 16.0f, 0, 0, 1016, 480, 0));
    AddElementToInventory(-1);
    AddElementToInventory(5);  // no such element
    EXPECT_EQ(InventoryUsedCount(), 0);
    AddElementToInventory(0);
    EXPECT_EQ(heldItemPicture, key.pic());
    EXPECT_TRUE(HasInventoryItem("KLUCZ.BM"));
    EXPECT_EQ(inventoryIcons[inventorySlot].picture()->width, 20);
}

// Once the held item is stored, the hand is empty. Both actions return to 0 and the verb to
// POKAZANIE.
TEST_F(InventoryTest, PuttingTheCursorItemBackResetsTheAction) {
    OwnedPicture icon(10, 10, ITEM);
    heldItemPicture = icon.pic();
    itemInUse = 1;
    currentAction = savedAction = MODE_ITEM;
    actionVerb = "BRANIE";
    std::snprintf(itemInUseName, ITEM_NAME_SIZE, "BUTELKA.BM");
    AddCursorItemToInventory();
    EXPECT_TRUE(HasInventoryItem("BUTELKA.BM"));
    EXPECT_EQ(itemInUse, 0);
    EXPECT_EQ(itemInUseName[0], 0);
    EXPECT_EQ(currentAction, 0);
    EXPECT_EQ(savedAction, 0);
    EXPECT_STREQ(actionVerb, "POKAZANIE");
}

// PutInventoryItem fills only the slot it is given. A used slot or one outside 0 to 83 refuses,
// and FreeInventorySlot empties it again.
TEST_F(InventoryTest, PutIntoAGivenSlotOnly) {
    OwnedPicture icon(10, 10, ITEM);
    EXPECT_TRUE(PutInventoryItem(70, "A", icon.pic()));
    EXPECT_FALSE(PutInventoryItem(70, "B", icon.pic()));  // used
    EXPECT_FALSE(PutInventoryItem(84, "B", icon.pic()));
    EXPECT_FALSE(PutInventoryItem(-1, "B", icon.pic()));
    EXPECT_EQ(FindInventoryItem("A"), 70);
    FreeInventorySlot(70);
    EXPECT_FALSE(HasInventoryItem("A"));
}

// ---- Popups ----

class PopupTest : public InventoryTest {
protected:
    // The backdrop and the screen share one picture. The pump returning 1 asks to quit, so each
    // popup step runs once without waiting.
    void SetUp() override {
        InventoryTest::SetUp();
        backdropPicture = screenPicture = backdrop_.pic();
        ResetGui();
        // A pump that asks to quit: each popup step runs once, without waits.
        GuiInit([]() -> int32_t { return 1; });
        FillLanguageTexts('E');
    }
    void TearDown() override {
        // The forced choice is cleared so that no later test inherits it.
        guiForcedItem = 0;
        ResetGui();
    }
    OwnedPicture backdrop_{1024, 480, 0x7BEF};
};

// Whichever entry is chosen, the popup closes and puts edgeScrolling and scrollDirection back as
// they were before it opened.
TEST_F(PopupTest, TheActionPopupSetsTheChosenAction) {
    struct Case {
        uint16_t gun;
        uint16_t item;  // 1-based entry
        int16_t action;
    };
    // Entries: walk, take, hit, look, and the gun only while GUN is 1. An
    // entry that is not there (or none) leaves the action as it was (2).
    for (const Case& c : {Case{0, 1, MODE_WALK}, Case{0, 2, MODE_TAKE}, Case{0, 3, MODE_HIT}, Case{0, 4, MODE_LOOK},
                          Case{0, 5, MODE_HIT}, Case{1, 5, MODE_SHOOT}, Case{1, 6, MODE_HIT}}) {
        SetVariable(gunVarIndex, int16_t(c.gun));
        currentAction = MODE_HIT;
        savedAction = 0;
        edgeScrolling.store(1);
        scrollDirection.store(-1);
        guiForcedItem = c.item;
        ActionMenu(50, 40);
        EXPECT_EQ(currentAction, c.action) << c.gun << " " << c.item;
        EXPECT_EQ(savedAction, c.action);
        EXPECT_EQ(popupOpen, 0);
        EXPECT_EQ(edgeScrolling.load(), 1);
        EXPECT_EQ(scrollDirection.load(), -1);
    }
    SetVariable(gunVarIndex, 1);
    guiForcedItem = 5;
    ActionMenu(50, 40);
    // The gun entry also sets the verb.
    EXPECT_STREQ(actionVerb, "STRZELANIE");
}

// Item 1 gives 0. Item k gives k - 1 up to 6 → 5, and no choice (0) gives 0.
TEST_F(PopupTest, TheGameOverMenuAnswers) {
    struct Case {
        uint16_t item;  // 1 is Exit, then the entries
        int result;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{6, 5}, Case{0, 0}}) {
        guiForcedItem = c.item;
        EXPECT_EQ(GameOverMenu(), c.result) << c.item;
    }
}

// Entry 7 ends the process with code 1, which EXPECT_EXIT checks in a child process.
TEST_F(PopupTest, ExitProgramInTheGameOverMenuEndsTheProgram) {
    EXPECT_EXIT(
        {
            guiForcedItem = 7;
            GameOverMenu();
        },
        ::testing::ExitedWithCode(1), "");
}

}  // namespace
