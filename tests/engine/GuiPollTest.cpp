/*
 * Drives GuiPoll and the box and list helpers with a scripted GuiUser, which feeds mouse and key
 * input while the poll loops. Each test then checks the returned item name, the window and item
 * sprites, and guiActive. GuiPoll returns an activated item's name, "KEY" plus a hot key, or "/0"
 * once the script is empty and the idle callback asks to quit. Enter activates item 1, and
 * guiForcedItem activates an item without input and is then cleared. Sliders map 170 pixels of
 * knob travel onto 0 to their largest value and report moves through guiSliderMoved.
 */
#include "engine/GuiPoll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Fonts.h"
#include "engine/Input.h"
#include "engine/Sprites.h"
#include "support/DisplayFixture.h"
#include "support/GuiUser.h"

using testsupport::GuiUser;
using testsupport::OwnedPicture;

namespace {

// A window at 100,100 with items numbered from 1 in the order added: buttons One and Two, then
// toggle TgMusic starting at 0.
struct PollFixture : ::testing::Test {
    GuiUser user;
    uint16_t window = 0;
    void SetUp() override {
        window = GuiOpenWindow(100, 100, 400, 260, 0);
        GuiAddButton(window, 20, 20, 120, 32, 1, 0, "One", "BtOne");
        GuiAddButton(window, 20, 70, 120, 32, 1, 0, "Two", "BtTwo");
        GuiAddToggle(window, 20, 120, 120, 32, 0, 1, 1, "Off", "On", "TgMusic");
    }
    void Centre(uint16_t item, int& x, int& y) { GuiUser::ItemCentre(window, item, x, y); }
};

// Press, a two-frame hold and release over item 2 activate it. Polling also shows the window
// sprite and places each item's sprite at the window position plus the item offset: 100 + 20 and
// 100 + 70.
TEST_F(PollFixture, ClickActivatesAndShowsTheWindow) {
    int x, y;
    Centre(2, x, y);
    user.Press(x, y).Wait(2).Release();
    EXPECT_STREQ(GuiPoll(window), "BtTwo");
    EXPECT_EQ(guiActive.load(), 1);
    const int16_t i = FindSprite(guiWindows[window].layer);
    ASSERT_GE(i, 0);
    EXPECT_EQ(sprites[i].visible, 1);
    EXPECT_EQ(sprites[i].x, 100);
    const int16_t j = FindSprite(guiWindows[window].items[2].layer);
    EXPECT_EQ(sprites[j].x, 120);
    EXPECT_EQ(sprites[j].y, 170);
    EXPECT_EQ(guiWindows[window].items[2].state, 0);  // drawn normal again
}

// The probe right after the press sees item 1 drawn pressed. Moving off before release cancels it,
// so the poll only ends, with "/0", after the script's held Esc, every step consumed and guiActive
// at 0.
TEST_F(PollFixture, SlidingOffBeforeReleaseDoesNotActivate) {
    int x, y;
    Centre(1, x, y);
    bool pressedSeen = false;
    user.Press(x, y).Probe([&] { pressedSeen = guiWindows[window].items[1].state == 1; });
    user.MoveTo(5, 5).Release().Wait(3).HoldEsc(true);
    EXPECT_STREQ(GuiPoll(window), "/0");
    EXPECT_TRUE(pressedSeen);
    EXPECT_EQ(guiActive.load(), 0);
    EXPECT_EQ(user.Pending(), 0u);
}

TEST_F(PollFixture, PointerRightOfOrBelowAnItemDoesNotHitIt) {
    EXPECT_STREQ(GuiPoll(window), "/0");  // shows the window; the script is empty
    int x, y;
    Centre(1, x, y);
    const GuiItem& it = guiWindows[window].items[1];
    // The hit rectangle is half-open in screen coordinates: x + w or y + h misses, and one pixel
    // less hits.
    const int right = 100 + it.x + it.w, bottom = 100 + it.y + it.h;
    struct {
        int px, py;
        uint16_t want;
    } cases[] = {{x, y, 1}, {right - 1, y, 1}, {right, y, 0}, {x, bottom, 0}, {x, bottom - 1, 1}};
    for (const auto& c : cases) {
        mouseX = c.px;
        mouseY = c.py;
        user.Apply();  // moves the pointer sprite
        EXPECT_EQ(GuiHitTest(window), c.want) << c.px << "," << c.py;
    }
}

// Character 13 activates item 1 even with the pointer far outside the window, and the poll clears
// lastChar.
TEST_F(PollFixture, EnterActivatesItemOneWhereverThePointerIs) {
    user.MoveTo(600, 400).Wait();
    user.Apply();
    lastChar = 13;
    EXPECT_STREQ(GuiPoll(window), "BtOne");
    EXPECT_EQ(lastChar.load(), 0);  // consumed
}

// A listed hot key returns "KEY", the character and a terminator, and the key is consumed.
TEST_F(PollFixture, HotKeysForcedItemsAndQuit) {
    const uint8_t keys[GUI_HOT_KEYS] = {'x', 27};
    GuiSetHotKeys(window, keys);
    lastChar = 'x';
    const char* r = GuiPoll(window);
    EXPECT_EQ(std::string(r, 4), std::string("KEY") + 'x');
    EXPECT_EQ(r[4], 0);
    // The character was taken: it does not repeat its token.
    EXPECT_STREQ(GuiPoll(window), "/0");  // empty script: the idle callback asks to quit

    // A forced item is activated without input and cleared. A number past the item count is
    // cleared too, and nothing is activated.
    guiForcedItem = 2;
    EXPECT_STREQ(GuiPoll(window), "BtTwo");
    EXPECT_EQ(guiForcedItem.load(), 0);
    guiForcedItem = 40;  // no such item
    EXPECT_STREQ(GuiPoll(window), "/0");
    EXPECT_EQ(guiForcedItem.load(), 0);
}

// Each activation flips the toggle between 0 and 1 and returns its name.
TEST_F(PollFixture, ToggleFlipsAndKeepsItsState) {
    int x, y;
    Centre(3, x, y);
    user.Press(x, y).Release();
    EXPECT_STREQ(GuiPoll(window), "TgMusic");
    EXPECT_EQ(GuiGetValue(window, "TgMusic"), 1);
    user.Press(x, y).Release();
    EXPECT_STREQ(GuiPoll(window), "TgMusic");
    EXPECT_EQ(GuiGetValue(window, "TgMusic"), 0);
}

// A slider at 100,60 with largest value 64, starting at 0. The callback lambda captures nothing,
// so the static feed pointer hands it the vector; TearDown clears both so later tests see no stale
// callback.
struct SliderFixture : ::testing::Test {
    GuiUser user;
    OwnedPicture track{230, 14, 0x001F}, knob{14, 29, 0xFFE0};
    uint16_t window = 0;
    std::vector<uint16_t> fed;
    void SetUp() override {
        guiSliderTrack = track.pic();
        guiSliderKnob = knob.pic();
        window = GuiOpenWindow(0, 0, 400, 200, 0);
        GuiAddSlider(window, 100, 60, 64, 0, "SFXVol");
        feed = &fed;
        guiSliderMoved = [](const char* name, uint16_t v) {
            if (std::string(name) == "SFXVol") feed->push_back(v);
        };
    }
    void TearDown() override {
        guiSliderMoved = nullptr;
        feed = nullptr;
    }
    // Drags the knob by steps of dx, the pointer kept on the knob's row.
    void Drag(int steps, int dx) {
        int x, y;
        GuiUser::ItemCentre(window, 1, x, y);
        user.Press(x, y);
        // Each step moves dx further from the press point and waits a frame, so the poll sees
        // every position in between.
        for (int i = 1; i <= steps; ++i) user.MoveTo(x + i * dx, y).Wait();
        user.Release().Wait(2);
    }
    inline static std::vector<uint16_t>* feed = nullptr;
};

TEST_F(SliderFixture, DraggedToTheEndGivesTheLargestValue) {
    // The knob sits at x 123 for value 0 (slider x + 23) and travels 170 pixels. The value is
    // travel × 64 / 170, truncated, so the first 10-pixel step gives 3 and the end gives 64.
    Drag(17, 10);  // 170 pixels: the right end
    EXPECT_STREQ(GuiPoll(window), "SFXVol");
    const GuiItem& it = guiWindows[window].items[1];
    EXPECT_EQ(it.x, 123 + 170);
    EXPECT_EQ(GuiGetValue(window, "SFXVol"), 64);
    ASSERT_FALSE(fed.empty());
    EXPECT_EQ(fed.back(), 64);
    EXPECT_EQ(fed.front(), 3);  // 10 / 170 x 64, truncated
    const int16_t s = FindSprite(it.layer);
    EXPECT_EQ(sprites[s].x, 123 + 170);
    EXPECT_EQ(sprites[s].y, 52);

    // One pixel past the end is allowed and still 64; more is not.
    fed.clear();
    Drag(1, 1);
    EXPECT_STREQ(GuiPoll(window), "SFXVol");
    EXPECT_EQ(it.x, 123 + 171);
    EXPECT_EQ(GuiGetValue(window, "SFXVol"), 64);
    Drag(1, 1);
    EXPECT_STREQ(GuiPoll(window), "SFXVol");
    EXPECT_EQ(it.x, 123 + 171);
}

TEST_F(SliderFixture, LargeRangesNeverExceedTheLargestValue) {
    // With start equal to largest (1000), the knob begins at the right end, and a one-pixel drag
    // keeps the value at 1000.
    GuiAddSlider(window, 100, 150, 1000, 1000, "Big");
    const GuiItem& it = guiWindows[window].items[2];
    EXPECT_EQ(it.x, 123 + 170);
    int x, y;
    GuiUser::ItemCentre(window, 2, x, y);
    user.Press(x, y).MoveTo(x + 1, y).Wait().Release().Wait();
    EXPECT_STREQ(GuiPoll(window), "Big");
    EXPECT_EQ(GuiGetValue(window, "Big"), 1000);
}

// ---- Boxes and lists ----

TEST(GuiBoxes, MessageBoxSizeAndItsOnlyWayOut) {
    GuiUser user;
    const char* text = "WWW|iiiiiiiiiii";  // the shorter line is the wider one
    const int font = 1;
    uint16_t w = 0, h = 0;
    std::string firstItem;
    // The probe reads the box while it is open, as the window at guiWindowCount; the box is closed
    // again before GuiMessageBox returns.
    user.Probe([&] {
        const GuiWindow& win = guiWindows[guiWindowCount];
        w = win.w;
        h = win.h;
        firstItem = win.items[1].name;
    });
    user.HoldEsc(true).Wait(2).HoldEsc(false).Type(13).Wait(2);
    GuiMessageBox(text, font, 1, "Ok", 1, 0xFFE0);
    const int labelW = TextWidth(font, "Ok");
    // Width is the larger of widest line + 40 and label + 60, rounded up to even by adding want &
    // 1, so 141 becomes 142. Height is 70 plus 14 for each of the two lines.
    const int want = std::max(TextWidth(font, "iiiiiiiiiii") + 40, labelW + 60);
    EXPECT_EQ(w, uint16_t(want + (want & 1)));
    EXPECT_EQ(h, 70 + 2 * 14);
    EXPECT_EQ(firstItem, "BtOk");
    EXPECT_EQ(guiWindowCount, 0);
    EXPECT_EQ(guiActive.load(), 1);
    EXPECT_GT(user.Pending(), 0u);  // Esc did not close it; Enter did, before the script ran out
}

TEST(GuiBoxes, ConfirmBoxAnswers) {
    // Enter is OK; a quick Esc is ignored and Cancel then gives 0; a held Esc
    // gives 0; a quit request gives 0.
    {
        GuiUser user;
        user.Type(13).Wait();
        EXPECT_EQ(GuiConfirmBox("Quit?", 0, 1, " Yes ", " No ", 1, 2), 1);
        EXPECT_EQ(guiWindowCount, 0);
        EXPECT_EQ(guiActive.load(), 1);
    }
    {
        GuiUser user;
        int x = 0, y = 0;
        // The Esc tap is ignored. The probes find Cancel, item 2 of the open box, and press it so
        // the scripted release activates it.
        user.Type(27).Wait().Probe([&] { GuiUser::ItemCentre(guiWindowCount, 2, x, y); });
        user.Then({}).Probe([&] {
            mouseX = x;
            mouseY = y;
            mouseLeft = 1;
        });
        user.Wait().Release().Wait();
        EXPECT_EQ(GuiConfirmBox("Quit?|Really?", 0, 1, " Yes ", " No ", 1, 2), 0);
        EXPECT_EQ(user.Pending(), 0u);
    }
    {
        GuiUser user;
        // Held Esc closes the box with 0 before the script is used up.
        user.HoldEsc(true).Wait(3);
        EXPECT_EQ(GuiConfirmBox("Quit?", 1, 1, "Yes", "No", 1, 2), 0);
        EXPECT_GT(user.Pending(), 0u);
    }
    {
        GuiUser user;
        // With no script at all, the idle quit request answers 0 and leaves guiActive at 1.
        EXPECT_EQ(GuiConfirmBox("Quit?", 1, 1, "Yes", "No", 1, 2), 0);
        EXPECT_EQ(guiActive.load(), 1);
    }
}

TEST(GuiBoxes, ConfirmBoxButtonsSitEitherSideOfTheMiddle) {
    GuiUser user;
    uint16_t okX = 0, clX = 0, bw = 0, boxW = 0;
    // Both buttons take the wider label + 20, rounded up to even. OK ends 14 pixels left of the
    // box's centre and Cancel starts 15 pixels right of it.
    user.Probe([&] {
        const GuiWindow& win = guiWindows[guiWindowCount];
        okX = win.items[1].x;
        clX = win.items[2].x;
        bw = win.items[1].w;
        boxW = win.w;
    });
    GuiConfirmBox("?", 0, 1, "A", "Longer", 1, 2);
    const int want = TextWidth(0, "Longer") + 20;
    EXPECT_EQ(bw, uint16_t(want + (want & 1)));
    EXPECT_EQ(boxW, uint16_t(std::max(TextWidth(0, "?") + 40, 70 + 2 * bw) + 1) & ~1);
    EXPECT_EQ(okX, GuiCentre(boxW, 2) - 14 - bw);
    EXPECT_EQ(clX, GuiCentre(boxW, 2) + 15);
}

TEST(GuiLists, ButtonListLayoutAndChoice) {
    GuiUser user;
    // Entries split on '|'. Item 1 is Exit, 100 wide and 39 above the bottom, and the entries
    // become BtnA, BtnB and BtnC, 27 apart from y 38. GuiRunButtonList returns the chosen entry's
    // text, and an empty string for Exit or for the "/0" quit.
    const uint16_t w = GuiOpenButtonList(5, 5, "Look|Take|Talk", 0, "Actions");
    ASSERT_NE(w, 0);
    const GuiWindow& win = guiWindows[w];
    EXPECT_EQ(win.h, 167);
    EXPECT_EQ(win.x, 5);
    ASSERT_EQ(win.itemCount, 4);
    EXPECT_STREQ(win.items[1].name, "Exit");
    EXPECT_EQ(win.items[1].w, 100);
    EXPECT_EQ(win.w, 120);  // short entries: still room for the Exit button
    EXPECT_EQ(win.items[1].y, 167 - 39);
    const char* names[] = {"BtnA", "BtnB", "BtnC"};
    const char* labels[] = {"Look", "Take", "Talk"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(win.items[2 + i].name, names[i]);
        EXPECT_STREQ(win.items[2 + i].text, labels[i]);
        EXPECT_EQ(win.items[2 + i].y, 38 + 27 * i);
    }
    int x, y;
    GuiUser::ItemCentre(w, 3, x, y);
    user.Click(x, y);
    EXPECT_STREQ(GuiRunButtonList(w), "Take");
    GuiUser::ItemCentre(w, 1, x, y);
    user.Click(x, y);
    EXPECT_STREQ(GuiRunButtonList(w), "");
    EXPECT_EQ(guiActive.load(), 1);
    EXPECT_STREQ(GuiRunButtonList(w), "");  // quit: "/0"
    EXPECT_EQ(guiActive.load(), 1);
    GuiCloseWindow(w);

    // Without Exit, the height is 27 per entry + 50 and only the entries are items. The width is
    // the widest label + 80, rounded up to even.
    const uint16_t n = GuiOpenButtonListNoExit(0, 0, "A|B", 1, "T");
    EXPECT_EQ(guiWindows[n].h, 27 * 2 + 50);
    EXPECT_EQ(guiWindows[n].itemCount, 2);
    EXPECT_STREQ(guiWindows[n].items[1].name, "BtnA");
    EXPECT_EQ(guiWindows[n].w, uint16_t((TextWidth(1, "A") + 80 + 1) & ~1));
}

}  // namespace
