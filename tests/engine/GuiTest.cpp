#include "engine/Gui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Sprites.h"
#include "support/DisplayFixture.h"
#include "support/GuiUser.h"

using testsupport::GuiUser;
using testsupport::OwnedPicture;

namespace {

TEST(GuiBasics, CentreAndNamePrefix) {
    struct {
        uint16_t total, size, want;
    } centres[] = {{640, 700, 0}, {640, 101, 269}, {640, 640, 0}, {480, 100, 190}};
    for (const auto& c : centres) EXPECT_EQ(GuiCentre(c.total, c.size), c.want) << c.total << " " << c.size;

    struct {
        const char *name, *result;
        int want;
    } names[] = {{"Btn", "BtnC", 1}, {"BtnC", "Btn", 0}, {"BtOk", "BtOk", 1}, {"btok", "BtOk", 0},
                 {nullptr, "BtOk", 0}, {"BtOk", nullptr, 0}};
    for (const auto& n : names) EXPECT_EQ(GuiNameIs(1, n.name, n.result), n.want);
}

// Independent level maps of two small bevels, written out by hand.
TEST(GuiBasics, BevelLevelsPixelByPixel) {
    const uint16_t base = 0xAD55;
    struct Case {
        void (*draw)(uint16_t, uint16_t, uint16_t, uint16_t, uint16_t*);
        int w, h, depth;
        std::vector<int> levels;
    };
    const Case cases[] = {
        // Raised, depth 1, 6 x 5: light 0, corner 6, dark 13, fill 6.
        {GuiDrawRaisedBevel, 6, 5, 1,
         {0, 0, 0, 0, 0, 6,  //
          0, 0, 0, 0, 6, 13,  //
          0, 0, 6, 6, 13, 13,  //
          0, 6, 13, 13, 13, 13,  //
          6, 13, 13, 13, 13, 13}},
        // Sunken, depth 4, 5 x 3: the rings meet; each pixel darkened once.
        {GuiDrawSunkenBevel, 5, 3, 4,
         {3, 3, 3, 3, 6,  //
          3, 6, 3, 6, 13,  //
          6, 13, 13, 13, 13}},
        // Window frame, depth 0, 4 x 4: light 10, corner 16, dark 22, fill 16.
        {GuiDrawWindowFrame, 4, 4, 0,
         {10, 10, 10, 16,  //
          10, 16, 16, 22,  //
          10, 16, 16, 22,  //
          16, 22, 22, 22}},
    };
    for (const Case& c : cases) {
        const int pitch = c.w + 3;  // a wider pitch: columns past w stay untouched
        std::vector<uint16_t> buf(size_t(pitch) * c.h, base);
        c.draw(uint16_t(c.w), uint16_t(c.h), uint16_t(c.depth), uint16_t(pitch), buf.data());
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x)
                EXPECT_EQ(buf[size_t(y) * pitch + x], ShadeColour(base, c.levels[size_t(y * c.w + x)]))
                    << c.w << "x" << c.h << " at " << x << "," << y;
            for (int x = c.w; x < pitch; ++x) EXPECT_EQ(buf[size_t(y) * pitch + x], base);
        }
    }
    // The plain frame has no fill.
    std::vector<uint16_t> buf(36, base);
    GuiDrawFrame(6, 6, 0, buf.data());
    EXPECT_EQ(buf[7], base);
    EXPECT_EQ(buf[0], ShadeColour(base, 6));
    EXPECT_EQ(buf[5], ShadeColour(base, 10));
    EXPECT_EQ(buf[35], ShadeColour(base, 13));
}

TEST(GuiWindows, BackgroundIsTheSceneBelowDepth1000Darkened) {
    GuiUser user;
    OwnedPicture below(40, 40, 0x07E0), above(40, 40, 0xF800);
    const uint16_t low = AddSprite(below.pic(), 500, 16.0f, 0, 0, 1016, 480, 0);
    const uint16_t high = AddSprite(above.pic(), 1500, 16.0f, 0, 0, 1016, 480, 0);
    MoveSprite(low, 200, 100, nullptr, 16.0f);
    MoveSprite(high, 300, 100, nullptr, 16.0f);
    viewX = 100;
    const uint16_t w = GuiOpenWindow(90, 80, 301, 100, 0);
    ASSERT_EQ(w, 1);
    const GuiWindow& win = guiWindows[w];
    EXPECT_EQ(win.x, 190);
    EXPECT_EQ(win.y, 80);
    EXPECT_EQ(win.w, 302);
    EXPECT_EQ(win.depth, 1050);
    auto px = [&](int bx, int by) { return win.pixels[size_t(by - win.y) * win.w + (bx - win.x)]; };
    // Inside the frame: fill level 16 over what lies below 1000.
    EXPECT_EQ(px(195, 120), ShadeColour(0x7BEF, 16));
    EXPECT_EQ(px(210, 120), ShadeColour(0x07E0, 16));
    EXPECT_EQ(px(310, 120), ShadeColour(0x7BEF, 16));  // the depth-1500 sprite is not behind the window
    EXPECT_EQ(px(190, 80), ShadeColour(0x7BEF, 10));   // outer ring: light
    // The window's sprite waits hidden for the poll.
    const int16_t i = FindSprite(win.layer);
    ASSERT_GE(i, 0);
    EXPECT_EQ(sprites[i].visible, 0);
    EXPECT_EQ(sprites[i].kind, SPRITE_KIND_BUFFER);
    GuiCloseWindow(w);
    EXPECT_LT(FindSprite(win.layer), 0);
}

TEST(GuiWindows, StackOrderLimitsAndOwnPixels) {
    GuiUser user;
    const uint16_t a = GuiOpenWindow(0, 0, 100, 100, 0);
    const uint16_t b = GuiOpenWindow(0, 0, 100, 100, 0);
    ASSERT_EQ(a, 1);
    ASSERT_EQ(b, 2);
    EXPECT_NE(guiWindows[a].pixels, guiWindows[b].pixels);
    guiWindows[a].pixels[0] = 0x1234;
    EXPECT_NE(guiWindows[b].pixels[0], 0x1234);

    GuiCloseWindow(a);  // not on top: ignored
    EXPECT_EQ(guiWindowCount, 2);
    GuiCloseWindow(0);
    GuiCloseWindow(11);
    EXPECT_EQ(guiWindowCount, 2);
    GuiCloseWindow(b);
    GuiCloseWindow(b);  // already free
    GuiCloseWindow(a);
    EXPECT_EQ(guiWindowCount, 0);

    for (int n = 1; n <= 10; ++n) EXPECT_EQ(GuiOpenWindow(0, 0, 20, 20, 0), n);
    EXPECT_EQ(GuiOpenWindow(0, 0, 20, 20, 0), 0);
    EXPECT_EQ(guiWindowCount, 10);

    // Centred: the position asked for is ignored.
    ResetGui();
    GuiInit(nullptr);
    const uint16_t c = GuiOpenWindow(5, 5, 101, 81, 1);
    EXPECT_EQ(guiWindows[c].x, GuiCentre(640, 102));
    EXPECT_EQ(guiWindows[c].y, GuiCentre(480, 81));
}

TEST(GuiItems, AddingButtonsTogglesAndSliders) {
    GuiUser user;
    OwnedPicture track(230, 14, 0x001F), knob(14, 29, 0xFFE0);
    guiSliderTrack = track.pic();
    guiSliderKnob = knob.pic();
    const uint16_t w = GuiOpenWindow(0, 0, 500, 300, 0);
    GuiAddButton(w, 10, 10, 101, 30, 1, 0, "Start", "BtStart");
    GuiAddToggle(w, 10, 50, 120, 30, 1, 1, 1, "Off", "On", "TgSound");
    GuiAddSlider(w, 273, 120, 64, 32, "MusicVol");
    GuiAddSlider(w, 20, 200, 0, 5, "Zero");                          // largest 0: knob at value 0
    const GuiWindow& win = guiWindows[w];
    ASSERT_EQ(win.itemCount, 4);
    const GuiItem& button = win.items[1];
    EXPECT_EQ(button.w, 102);
    EXPECT_EQ(button.depth, 1050 + 1);
    EXPECT_EQ(button.type, GUI_BUTTON);
    EXPECT_STREQ(button.name, "BtStart");
    EXPECT_EQ(button.pixels, win.pixels + 10 * win.w + 10);
    EXPECT_EQ(GuiGetValue(w, "TgSound"), 1);
    EXPECT_STREQ(win.items[2].altText, "On");

    const GuiItem& slider = win.items[3];
    EXPECT_EQ(slider.x, 381);
    EXPECT_EQ(slider.y, 112);
    EXPECT_EQ(slider.state, 296);
    EXPECT_EQ(slider.param, 296 + 170);
    EXPECT_EQ(GuiGetValue(w, "MusicVol"), 32);
    EXPECT_EQ(win.items[4].x, 20 + 23);
    const int16_t ks = FindSprite(slider.layer);
    ASSERT_GE(ks, 0);
    EXPECT_EQ(sprites[ks].picture, knob.pic()->pixels);
    EXPECT_EQ(sprites[ks].w, 14);
    // The track is drawn into the window, the knob is not.
    EXPECT_EQ(win.pixels[size_t(125) * win.w + 280], 0x001F);

    // Prefix rules: the first item found, the last value read.
    EXPECT_EQ(GuiFindItem(w, "Bt"), 1);
    EXPECT_EQ(GuiFindItem(w, "Nothing"), 0);
    EXPECT_EQ(GuiGetValue(w, "Nothing"), 0);

    // Fifty items at most.
    for (int n = 0; n < 60; ++n) GuiAddButton(w, 0, 250, 10, 10, 0, 1, "", "More");
    EXPECT_EQ(guiWindows[w].itemCount, GUI_MAX_ITEMS);
}

// A pixel of colour c inside the item's rectangle.
bool ItemShows(const GuiWindow& win, const GuiItem& it, uint16_t c) {
    for (int y = 0; y < it.h; ++y)
        for (int x = 0; x < it.w; ++x)
            if (it.pixels[size_t(y) * win.w + x] == c) return true;
    return false;
}

TEST(GuiItems, LooksOfNormalAndPressedItems) {
    GuiUser user;
    guiColours[0] = 0x0011;
    guiColours[1] = 0x0022;
    guiColours[2] = 0x0033;
    guiColours[3] = 0x0044;
    const uint16_t w = GuiOpenWindow(0, 0, 300, 200, 0);
    GuiAddButton(w, 20, 20, 150, 32, 1, 0, "Start", "BtStart");
    const GuiWindow& win = guiWindows[w];
    const GuiItem& it = win.items[1];
    EXPECT_TRUE(ItemShows(win, it, 0x0022));
    EXPECT_FALSE(ItemShows(win, it, 0x0044));
    // The raised bevel's top-left pixel: light level 0 over the scene.
    EXPECT_EQ(it.pixels[0], ShadeColour(0x7BEF, 0));
    GuiDrawItem(w, 1, 1, 1);
    EXPECT_EQ(it.state, 1);
    EXPECT_TRUE(ItemShows(win, it, 0x0044));
    EXPECT_FALSE(ItemShows(win, it, 0x0022));
    EXPECT_EQ(it.pixels[0], ShadeColour(0x7BEF, 3));  // sunken: light level 3

    // A label far wider than its item and the window stays inside the window.
    GuiAddButton(w, 280, 180, 20, 20, 0, 0, "WWWWWWWWWWWWWWWWWWW", "Long");
    GuiPrint(w, 0, 250, 190, 1, 2, 0, "%s%s", "WWWWWWWWWWWWWWWWWWWW", "WWWWWWWWWWWWWWW");
    OwnedPicture big(50, 50, 9);
    GuiDrawPicture(w, 290, 190, big.pic());
    EXPECT_EQ(win.pixels[size_t(199) * win.w + 299], 9);
}

TEST(GuiItems, TintIsLaidOverTheInsideAndEveryLaterDrawing) {
    GuiUser user;
    const uint16_t w = GuiOpenWindow(0, 0, 100, 80, 0);
    const GuiWindow& win = guiWindows[w];
    std::vector<uint16_t> before(win.pixels, win.pixels + size_t(win.w) * win.h);
    GuiSetWindowTint(w, 0x001F, 8);
    EXPECT_EQ(win.tintOn, 1);
    EXPECT_NE(win.pixels[size_t(40) * win.w + 50], before[size_t(40) * win.w + 50]);
    EXPECT_EQ(win.pixels[size_t(79) * win.w + 99], before[size_t(79) * win.w + 99]);  // outside w-4 by h-4
    GuiAddButton(w, 10, 10, 60, 30, 1, 1, "", "B");
    // Without a label the item's middle is the raised fill, tinted.
    const uint16_t plain = ShadeColour(0x7BEF, 6);
    EXPECT_NE(win.pixels[size_t(25) * win.w + 40], plain);
}

}  // namespace
