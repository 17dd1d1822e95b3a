// The GUI toolkit: the game's own windows (menus, panels, boxes). A window is
// a buffer of 16-bit pixels shown as one buffer sprite; each item (push
// button, toggle, slider) is drawn into that buffer and has a sprite of its
// own pointing into it, so redrawing one item re-presents only its rectangle.
// The background is a darkened copy of the scene behind the window, with
// bevelled edges made by darkening that copy at several shading levels.
// The poll that makes windows react is engine/GuiPoll.h.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/Fonts.h"
#include "engine/Pixels.h"
#include "engine/Shell.h"

constexpr int GUI_MAX_WINDOWS = 10;
constexpr int GUI_MAX_ITEMS = 50;
constexpr int GUI_HOT_KEYS = 10;

constexpr uint16_t GUI_BUTTON = 0;
constexpr uint16_t GUI_SLIDER = 2;
constexpr uint16_t GUI_TOGGLE = 3;

// Labels hold a whole message text: the German menu labels are longer than
// the 19 characters of the old fixed fields, which cut them off.
constexpr size_t GUI_TEXT_SIZE = 80;
constexpr size_t GUI_ALT_TEXT_SIZE = 80;  // a toggle's "on" label
constexpr size_t GUI_NAME_SIZE = 21;      // the name the poll returns

constexpr uint16_t GUI_WINDOW_DEPTH = 1000;  // window n lies at 1000 + 50 n
constexpr uint16_t GUI_SLIDER_RANGE = 170;   // knob travel in pixels
constexpr uint16_t GUI_SLIDER_OFFSET = 23;   // knob x of value 0 from the track's x
constexpr uint16_t GUI_KNOB_W = 14;
constexpr uint16_t GUI_KNOB_H = 29;

struct GuiItem {
    uint16_t index;  // number in its window, 0 = free
    uint16_t layer;  // sprite identifier
    uint16_t depth;  // 1000 + 50 x window + item
    uint16_t x, y, w, h;  // relative to the window (slider: knob x, y; value; largest value)
    uint16_t type;
    uint16_t param;  // buttons, toggles: centring flag; slider: largest knob x
    uint16_t state;  // toggle 0/1; button 1 while pressed; slider: smallest knob x
    uint16_t font;   // 0 large, 1 small
    char text[GUI_TEXT_SIZE];
    char altText[GUI_ALT_TEXT_SIZE];
    char name[GUI_NAME_SIZE];
    uint16_t* pixels;  // the item's top-left pixel in the window buffer
};

struct GuiWindow {
    uint16_t index;  // 1 to 10, 0 = free
    uint16_t layer;  // sprite identifier
    uint16_t x, y;   // back-buffer position
    uint16_t w, h;   // w always even
    uint16_t depth;
    uint16_t* pixels;  // w x h, pitch w; owned by the window
    uint16_t itemCount;
    uint8_t hotKeys[GUI_HOT_KEYS];
    uint8_t tintOn;
    uint16_t tintColour;
    uint16_t tintLevel;
    GuiItem items[GUI_MAX_ITEMS + 1];  // entry 0 unused
};

extern GuiWindow guiWindows[GUI_MAX_WINDOWS + 1];  // entry 0 stays empty
extern uint16_t guiWindowCount;
// [0], [1] a normal label's two colours; [2], [3] a pressed or switched-on one.
extern uint16_t guiColours[4];
extern PumpCallback guiIdleCallback;
// State of the poll (engine/GuiPoll.h). guiBusy is read by timer callbacks
// that draw, so it is atomic.
extern std::atomic<uint16_t> guiForcedItem;
extern std::atomic<uint16_t> guiActive;
extern std::atomic<uint16_t> guiBusy;
// 1 while the pointer is the system's arrow (the file chooser): the hit
// test goes by the items' rectangles alone, there being no pointer sprite
// whose composed rectangle lists the sprites under it.
extern std::atomic<uint8_t> guiSystemPointer;
// Moves a mouse position (back-buffer coordinates) to the point that the
// drawn pointer shows there: the game's cursor is drawn centred on the mouse,
// its hot point off the middle. Bound by the program; null: the pointer
// shows the mouse position itself.
extern void (*guiPointerHotPoint)(int32_t& x, int32_t& y);
// The slider's track ("RAMA.BM") and knob ("SUWAK.BM", 14 x 29), read by the
// game start; a slider added without them draws no track and has no knob.
extern const Picture* guiSliderTrack;
extern const Picture* guiSliderKnob;

void GuiInit(PumpCallback idleCallback);
// The point over the windows that the pointer shows, which is where they
// take a click: the mouse position through guiPointerHotPoint (the system's
// arrow, while it is the pointer, shows the mouse position itself).
void GuiPointerPoint(int32_t& x, int32_t& y);
uint16_t GuiCentre(uint16_t total, uint16_t size);
// Window number 1 to 10, or 0 when 10 windows are open.
uint16_t GuiOpenWindow(uint16_t x, uint16_t y, uint16_t w, uint16_t h, int16_t centre);
// Only the topmost window can be closed; any other number is ignored.
void GuiCloseWindow(uint16_t window);
void GuiSetHotKeys(uint16_t window, const uint8_t codes[GUI_HOT_KEYS]);
void GuiSetWindowTint(uint16_t window, uint16_t colour, uint16_t level);

void GuiPrintList(uint16_t window, uint16_t centre, int16_t x, int16_t y, uint16_t colourA, uint16_t colourB,
                  int font, const char* format, PrintArgList args);
template <class... A>
void GuiPrint(uint16_t window, uint16_t centre, int16_t x, int16_t y, uint16_t colourA, uint16_t colourB, int font,
              const char* format, const A&... args) {
    const auto a = fontsdetail::Pack(args...);
    GuiPrintList(window, centre, x, y, colourA, colourB, font, format, a);
}
void GuiDrawPicture(uint16_t window, int16_t x, int16_t y, const Picture* picture);

void GuiAddButton(uint16_t window, uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint16_t centre, uint16_t font,
                  const char* label, const char* name);
void GuiAddToggle(uint16_t window, uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint16_t state, uint16_t centre,
                  uint16_t font, const char* offLabel, const char* onLabel, const char* name);
void GuiAddSlider(uint16_t window, uint16_t x, uint16_t y, uint16_t largest, uint16_t value, const char* name);
void GuiDrawItem(uint16_t window, uint16_t item, uint16_t state, uint16_t centre);

// 1 when result begins with name (case-sensitive), else 0.
int GuiNameIs(uint16_t window, const char* name, const char* result);
uint16_t GuiGetValue(uint16_t window, const char* name);
uint16_t GuiFindItem(uint16_t window, const char* name);

// Bevels and frames drawn by darkening a buffer in place (top-left pixel of
// the rectangle at buffer, row pitch in pixels).
void GuiDrawRaisedBevel(uint16_t w, uint16_t h, uint16_t depth, uint16_t pitch, uint16_t* buffer);
void GuiDrawSunkenBevel(uint16_t w, uint16_t h, uint16_t depth, uint16_t pitch, uint16_t* buffer);
void GuiDrawWindowFrame(uint16_t w, uint16_t h, uint16_t depth, uint16_t pitch, uint16_t* buffer);
void GuiDrawFrame(uint16_t w, uint16_t h, uint16_t depth, uint16_t* buffer);

// Text straight into a window's pixels at (x, y), with the items' label
// shadow, cut to the window; nothing behind it is redrawn.
void GuiDrawTextAt(uint16_t window, int16_t x, int16_t y, int font, uint16_t colourA, uint16_t colourB,
                   const char* text);
// Shows (or re-presents) a window's sprite and every item's sprite at their
// places, after drawing into the window's pixels directly.
void GuiPresentWindow(uint16_t window);

// Tests: closes every window and restores the colours.
void ResetGui();
