/*
 * Keeps a stack of GUI windows, each with its own pixel buffer shown as a picture sprite, plus
 * buttons, toggles and sliders whose sprites point into that buffer. Window slots are 1-based:
 * opening takes the next slot and only the topmost window can be closed, so slots fill and empty
 * like a stack. Drawing into a window first recomposes the covered rectangle from the scene below
 * the windows, then shades, tints and draws text through a scratch copy, so writes stay inside the
 * window's buffer. The open, close, add and draw entry points hold DisplayLockGuard, and
 * GuiPresentWindow moves the sprites to the window's scene position.
 */
#include "engine/Gui.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Drawing.h"
#include "engine/Screen.h"
#include "engine/Sprites.h"

// Slot 0 is never used, so window numbers 1..GUI_MAX_WINDOWS index the array directly and 0 can
// mean no window.
GuiWindow guiWindows[GUI_MAX_WINDOWS + 1];
uint16_t guiWindowCount = 0;
// Entries 0 and 1 are the outline and fill of a raised item's label; entries 2 and 3 are those of
// a pressed one.
uint16_t guiColours[4] = {0x001F, 0xFFFF, 0x001F, 0xFFFF};
PumpCallback guiIdleCallback = nullptr;
std::atomic<uint16_t> guiForcedItem{0};
std::atomic<uint16_t> guiActive{0};
// Set to 1 only while GuiPresentWindow repositions sprites.
std::atomic<uint16_t> guiBusy{0};
// While nonzero, GuiPointerPoint skips guiPointerHotPoint and reports the raw mouse position.
std::atomic<uint8_t> guiSystemPointer{0};
void (*guiPointerHotPoint)(int32_t& x, int32_t& y) = nullptr;
const Picture* guiSliderTrack = nullptr;
const Picture* guiSliderKnob = nullptr;

namespace {

constexpr int16_t BACKGROUND_DEPTH = 1000;  // what lies below every window
constexpr int16_t TEXT_SHADE = 16;
// Shade levels of the one-pixel drop shadow drawn under labels.
constexpr int16_t SHADOW_OUTLINE_LEVEL = 10;
constexpr int16_t SHADOW_FILL_LEVEL = 6;

struct BevelLevels {
    int16_t light, corner, dark, fill;  // fill < 0: none
};
// Levels for each ring position of a raised button; a pressed button uses SUNKEN, the window
// border uses WINDOW_FRAME, and FRAME leaves the inside untouched.
constexpr BevelLevels RAISED{0, 6, 13, 6};
constexpr BevelLevels SUNKEN{3, 6, 13, 10};
constexpr BevelLevels WINDOW_FRAME{10, 16, 22, 16};
constexpr BevelLevels FRAME{6, 10, 13, -1};

GuiWindow* OpenWindowRecord(uint16_t window) {
    // A slot counts as open only while its index is nonzero; GuiCloseWindow and GuiInit clear it.
    if (window < 1 || window > GUI_MAX_WINDOWS || guiWindows[window].index == 0) return nullptr;
    return &guiWindows[window];
}

void ShadeInPlace(int x, int y, int w, int h, int16_t level, uint16_t pitch, uint16_t* buffer) {
    if (w <= 0 || h <= 0) return;
    // Source and destination are the same rectangle of buffer, so the rectangle is shaded in
    // place.
    CopyRectShaded(int16_t(x), int16_t(y), int16_t(w), int16_t(h), level, pitch, buffer, int16_t(x), int16_t(y),
                   pitch, buffer);
}

// Rings 0 to depth from the outside in: top-right and bottom-left corners at
// the corner level, top row and left column light, bottom row and right
// column dark; the inside at the fill level. Each pixel is darkened once,
// also where the rings meet in the middle of a thin rectangle.
void DrawBevel(int w, int h, int depth, uint16_t pitch, uint16_t* buffer, const BevelLevels& lv) {
    if (!buffer || w <= 0 || h <= 0) return;
    for (int y = 0; y < h; ++y) {
        uint16_t* row = buffer + size_t(y) * pitch;
        for (int x = 0; x < w; ++x) {
            // ring is the distance to the nearest edge. For w=10, h=6: (9,0) has ring 0 and is the
            // top-right corner, (4,1) lies on ring 1's top row and gets the light level, and (4,3)
            // lies on ring 2's bottom row and gets the dark level.
            const int ring = std::min({x, y, w - 1 - x, h - 1 - y});
            int16_t level;
            if (ring > depth) level = lv.fill;
            else if ((x == w - 1 - ring && y == ring) || (x == ring && y == h - 1 - ring)) level = lv.corner;
            else if (y == ring || x == ring) level = lv.light;
            else level = lv.dark;
            // A negative level, as in FRAME's fill, leaves the pixel unchanged.
            if (level >= 0) row[x] = ShadeColour(row[x], level);
        }
    }
}

void CopyLimited(char* dst, size_t size, const char* src) {
    // The whole field is zeroed first and at most size-1 bytes are copied, so it always ends in a
    // terminator; a null src gives an empty string.
    std::memset(dst, 0, size);
    if (src) std::memcpy(dst, src, strnlen(src, size - 1));
}

// The w x h rectangle at (x, y) of the window, cut to the window.
struct Box {
    int x, y, w, h;
};
// A 100x50 window with x=-10, y=40, w=30, h=20 gives {0, 40, 20, 10}; a rectangle wholly outside
// gets zero width or height.
Box ClipToWindow(const GuiWindow& win, int x, int y, int w, int h) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, int(win.w)), y1 = std::min(y + h, int(win.h));
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// Recomposes a rectangle of the window from the scene below the windows.
void RecomposeFromScene(const GuiWindow& win, const Box& b) {
    if (b.w <= 0 || b.h <= 0) return;
    // Box coordinates are window-relative; adding win.x and win.y turns them into scene
    // coordinates, while the result is written at the same box inside win.pixels.
    RedrawSpritesInRect(int16_t(win.x + b.x), int16_t(win.y + b.y), int16_t(b.w), int16_t(b.h), BACKGROUND_DEPTH,
                        int16_t(b.x), int16_t(b.y), win.w, win.pixels, -1);
}

void TintBox(const GuiWindow& win, const Box& b) {
    // Reapplies the window's tint only after GuiSetWindowTint has switched it on, so redrawn parts
    // match the rest.
    if (!win.tintOn || b.w <= 0 || b.h <= 0) return;
    TintRect(win.tintColour, int16_t(win.tintLevel), int16_t(b.w), int16_t(b.h), win.w,
             win.pixels + size_t(b.y) * win.w + b.x);
}

int GlyphRows(int font) {
    // The tallest glyph of each font, found once on first use by scanning all 256 entries.
    static const int rows[2] = {[] {
                                    int r = 0;
                                    for (int c = 0; c < 256; ++c) r = std::max(r, int(FontGlyph(0, uint8_t(c)).height));
                                    return r;
                                }(),
                                [] {
                                    int r = 0;
                                    for (int c = 0; c < 256; ++c) r = std::max(r, int(FontGlyph(1, uint8_t(c)).height));
                                    return r;
                                }()};
    return rows[font ? 1 : 0];
}

// Text drawn into the window through a scratch copy of its box, so that a
// label longer than its item never writes outside the window's pixels.
// shadow: darken under the glyphs; else draw them in the two colours.
void DrawTextInWindow(const GuiWindow& win, int x, int y, int font, const char* text, bool shadow, uint16_t colourA,
                      uint16_t colourB) {
    // The text's advance and the tallest glyph bound every glyph pixel, so drawing unclipped at
    // (0,0) stays inside the scratch.
    const int tw = TextWidth(font, text) + 2, th = GlyphRows(font) + 2;
    const Box b = ClipToWindow(win, x, y, tw, th);
    if (b.w <= 0 || b.h <= 0) return;
    // Reused between calls; assign resizes it and zeroes it each time.
    static std::vector<uint16_t> scratch;
    scratch.assign(size_t(tw) * th, 0);
    // ox and oy are how far the box was cut at the left and top, so scratch and window line up;
    // scratch parts outside the window stay zero and are never copied back.
    const int ox = b.x - x, oy = b.y - y;
    CopyRect(int16_t(b.x), int16_t(b.y), int16_t(b.w), int16_t(b.h), win.w, win.pixels, int16_t(ox), int16_t(oy),
             uint16_t(tw), scratch.data());
    if (shadow)
        DrawTextShaded(0, 0, SHADOW_OUTLINE_LEVEL, SHADOW_FILL_LEVEL, uint16_t(tw), font, text, scratch.data());
    else
        DrawText(0, 0, colourA, colourB, uint16_t(tw), font, text, scratch.data());
    // Only the part covered by the window returns, at the same offsets it was copied from.
    CopyRect(int16_t(ox), int16_t(oy), int16_t(b.w), int16_t(b.h), uint16_t(tw), scratch.data(), int16_t(b.x),
             int16_t(b.y), win.w, win.pixels);
}

// Common part of the three adders: the next free item, or null.
GuiItem* NewItem(GuiWindow& win, uint16_t number, uint16_t type) {
    // Items are 1-based like windows; when the window is full, null is returned and the caller
    // adds nothing.
    if (win.itemCount >= GUI_MAX_ITEMS) return nullptr;
    const uint16_t n = uint16_t(win.itemCount + 1);
    GuiItem& it = win.items[n];
    it = GuiItem{};
    it.index = n;
    it.type = type;
    // The window's depth plus the item index: item 3 of window 2 has GUI_WINDOW_DEPTH + 103, next
    // to the window's + 100.
    it.depth = uint16_t(GUI_WINDOW_DEPTH + 50 * number + n);
    // Stays NO_SPRITE until a sprite is added, so closing skips items that never got one.
    it.layer = NO_SPRITE;
    win.itemCount = n;
    return &it;
}

void AddLabelledItem(uint16_t window, uint16_t type, uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint16_t state,
                     uint16_t centre, uint16_t font, const char* text, const char* altText, const char* name) {
    GuiWindow* win = OpenWindowRecord(window);
    if (!win) return;
    // Widths are made even, so 75 becomes 76.
    if (w & 1) w = uint16_t(w + 1);
    // Kept inside the window: the item's sprite shows the window's pixels.
    const Box b = ClipToWindow(*win, x, y, w, h);
    if (b.x != x || b.y != y) return;
    GuiItem* it = NewItem(*win, window, type);
    if (!it) return;
    it->x = x;
    it->y = y;
    // Width and height are cut at the window's right and bottom edges.
    it->w = uint16_t(b.w);
    it->h = uint16_t(b.h);
    it->param = centre;
    it->font = font;
    CopyLimited(it->text, sizeof it->text, text);
    CopyLimited(it->altText, sizeof it->altText, altText);
    CopyLimited(it->name, sizeof it->name, name);
    // Points into the window's buffer at the item's corner; the sprite uses the window's width as
    // its pitch to show that part.
    it->pixels = win->pixels + size_t(y) * win->w + x;
    // Drawn before the sprite is made, so the sprite shows the finished item.
    GuiDrawItem(window, it->index, state, centre);
    if (it->w > 0 && it->h > 0)
        it->layer = AddPictureSprite(it->pixels, int16_t(it->depth), int16_t(it->w), int16_t(it->h), win->w);
}

}  // namespace

void GuiInit(PumpCallback idleCallback) {
    for (int n = 1; n <= GUI_MAX_WINDOWS; ++n) {
        GuiWindow& win = guiWindows[n];
        win.index = 0;
        win.itemCount = 0;
        win.tintOn = 0;
        std::memset(win.hotKeys, 0, sizeof win.hotKeys);
        // Only the index fields are cleared; pixel buffers are left as they are.
        for (GuiItem& it : win.items) it.index = 0;
    }
    guiWindowCount = 0;
    guiForcedItem = 0;
    guiIdleCallback = idleCallback;
}

void GuiPointerPoint(int32_t& x, int32_t& y) {
    x = mouseX.load();
    y = mouseY.load();
    // The hook may move the reported point before callers use it.
    if (guiPointerHotPoint && !guiSystemPointer.load()) guiPointerHotPoint(x, y);
}

// GuiCentre(100, 30) is 35; a size at least as large as total gives 0.
uint16_t GuiCentre(uint16_t total, uint16_t size) { return size < total ? uint16_t((total - size) / 2) : 0; }

uint16_t GuiOpenWindow(uint16_t x, uint16_t y, uint16_t w, uint16_t h, int16_t centre) {
    DisplayLockGuard lock;
    if (guiWindowCount >= GUI_MAX_WINDOWS) return 0;
    // Widths are made even, as they are for items.
    if (w & 1) w = uint16_t(w + 1);
    // No window is larger than the back buffer.
    w = std::min<uint16_t>(w, uint16_t(BACK_BUFFER_WIDTH));
    h = std::min<uint16_t>(h, uint16_t(BACK_BUFFER_HEIGHT));
    if (centre) {
        // Centring ignores the given x and y and uses the view's size.
        x = GuiCentre(uint16_t(VIEW_WIDTH), w);
        y = GuiCentre(uint16_t(VIEW_HEIGHT), h);
    }
    const uint16_t number = uint16_t(++guiWindowCount);
    GuiWindow& win = guiWindows[number];
    win = GuiWindow{};
    win.index = number;
    // Stored in scene coordinates by adding the view position, in 16-bit arithmetic.
    win.x = uint16_t(x + viewX.load());
    win.y = uint16_t(y + viewY.load());
    win.w = w;
    win.h = h;
    // Each window gets its own band of 50 depth steps, and its item depths fall inside that band.
    win.depth = uint16_t(GUI_WINDOW_DEPTH + 50 * number);
    win.itemCount = 0;
    // Each window owns its pixels, so every open window keeps its own.
    win.pixels = new uint16_t[std::max<size_t>(size_t(w) * h, 1)]();
    // The background comes first, then the frame shades it, then the sprite shows the result.
    RecomposeFromScene(win, {0, 0, w, h});
    GuiDrawWindowFrame(w, h, 4, w, win.pixels);
    win.layer = AddPictureSprite(win.pixels, int16_t(win.depth), int16_t(w), int16_t(h), w);
    return number;
}

void GuiCloseWindow(uint16_t window) {
    DisplayLockGuard lock;
    GuiWindow* win = OpenWindowRecord(window);
    // Only the topmost window can close, which keeps the slots a stack; any other number is
    // ignored.
    if (!win || window != guiWindowCount) return;
    // Item sprites are removed before the window's own sprite, and all of them before the buffer
    // they point into is freed.
    for (int n = win->itemCount; n >= 1; --n) {
        GuiItem& it = win->items[n];
        if (it.layer != NO_SPRITE) RemoveSprite(it.layer);
    }
    if (win->layer != NO_SPRITE) RemoveSprite(win->layer);
    delete[] win->pixels;
    win->pixels = nullptr;
    win->itemCount = 0;
    win->tintOn = 0;
    std::memset(win->hotKeys, 0, sizeof win->hotKeys);
    for (GuiItem& it : win->items) it.index = 0;
    win->index = 0;
    --guiWindowCount;
}

void GuiSetHotKeys(uint16_t window, const uint8_t codes[GUI_HOT_KEYS]) {
    // Copies exactly GUI_HOT_KEYS bytes into the slot; the slot range is the only check.
    if (window < 1 || window > GUI_MAX_WINDOWS || !codes) return;
    std::memcpy(guiWindows[window].hotKeys, codes, GUI_HOT_KEYS);
}

void GuiSetWindowTint(uint16_t window, uint16_t colour, uint16_t level) {
    GuiWindow* win = OpenWindowRecord(window);
    if (!win) return;
    // Tints a (w-4) x (h-4) area starting at the buffer's first pixel; the settings are kept so
    // TintBox can reapply them after redraws.
    if (win->w > 4 && win->h > 4)
        TintRect(colour, int16_t(level), int16_t(win->w - 4), int16_t(win->h - 4), win->w, win->pixels);
    win->tintOn = 1;
    win->tintColour = colour;
    win->tintLevel = level;
}

void GuiPrintList(uint16_t window, uint16_t centre, int16_t x, int16_t y, uint16_t colourA, uint16_t colourB,
                  int font, const char* format, PrintArgList args) {
    DisplayLockGuard lock;
    GuiWindow* win = OpenWindowRecord(window);
    if (!win) return;
    char text[PRINT_BUFFER_SIZE];
    FormatText(text, format, args);
    // Line heights of 22 for the large font and 14 for the small one bound the background that is
    // redrawn.
    const int lineHeight = font ? 14 : 22;
    const int width = TextWidth(font, text);
    // centre 1 replaces x; any other value keeps it.
    if (centre == 1) x = int16_t(GuiCentre(win->w, uint16_t(width)));
    const Box b = ClipToWindow(*win, x, y, width, lineHeight);
    // The order is background from the scene, shading, a shadow one pixel down and right, tint,
    // then the coloured glyphs, so the tint falls on background and shadow but not on the letters.
    RecomposeFromScene(*win, b);
    if (b.w > 0 && b.h > 0) ShadeInPlace(b.x, b.y, b.w, b.h, TEXT_SHADE, win->w, win->pixels);
    DrawTextInWindow(*win, x + 1, y + 1, font, text, true, 0, 0);
    TintBox(*win, b);
    DrawTextInWindow(*win, x, y, font, text, false, colourA, colourB);
}

void GuiDrawPicture(uint16_t window, int16_t x, int16_t y, const Picture* picture) {
    DisplayLockGuard lock;
    GuiWindow* win = OpenWindowRecord(window);
    if (!win || !picture) return;
    const Box b = ClipToWindow(*win, x, y, picture->width, picture->height);
    if (b.w <= 0 || b.h <= 0) return;
    RecomposeFromScene(*win, b);
    ShadeInPlace(b.x, b.y, b.w, b.h, TEXT_SHADE, win->w, win->pixels);
    TintBox(*win, b);
    // A picture cut at the left or top starts at the matching source offset: x=-5 starts at
    // picture column 5.
    CopyRectKeyed(int16_t(b.x - x), int16_t(b.y - y), int16_t(b.w), int16_t(b.h), picture->width, picture->pixels,
                  int16_t(b.x), int16_t(b.y), win->w, win->pixels);
}

void GuiAddButton(uint16_t window, uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint16_t centre, uint16_t font,
                  const char* label, const char* name) {
    DisplayLockGuard lock;
    // A button has an empty alternative label and starts raised, with state 0.
    AddLabelledItem(window, GUI_BUTTON, x, y, w, h, 0, centre, font, label, "", name);
}

void GuiAddToggle(uint16_t window, uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint16_t state, uint16_t centre,
                  uint16_t font, const char* offLabel, const char* onLabel, const char* name) {
    DisplayLockGuard lock;
    // Any nonzero state becomes 1, which selects the on label.
    AddLabelledItem(window, GUI_TOGGLE, x, y, w, h, state ? 1 : 0, centre, font, offLabel, onLabel, name);
}

void GuiAddSlider(uint16_t window, uint16_t x, uint16_t y, uint16_t largest, uint16_t value, const char* name) {
    DisplayLockGuard lock;
    GuiWindow* win = OpenWindowRecord(window);
    if (!win) return;
    GuiItem* it = NewItem(*win, window, GUI_SLIDER);
    if (!it) return;
    // value is clamped, so the knob never passes the right end of the track.
    value = std::min(value, largest);
    // The product is taken in 32 bits: value 5 of largest 10 puts the knob half of
    // GUI_SLIDER_RANGE from the left end, and largest 0 puts it at the left end.
    const uint16_t knobX = largest ? uint16_t(x + GUI_SLIDER_OFFSET + uint32_t(value) * GUI_SLIDER_RANGE / largest)
                                   : uint16_t(x + GUI_SLIDER_OFFSET);
    // A slider reuses the item fields: x is the knob, w the value, h the largest value, and state
    // and param the track's two ends.
    it->x = knobX;
    it->y = uint16_t(y - 8);
    it->w = value;
    it->h = largest;
    it->state = uint16_t(x + GUI_SLIDER_OFFSET);
    it->param = uint16_t(x + GUI_SLIDER_OFFSET + GUI_SLIDER_RANGE);
    CopyLimited(it->name, sizeof it->name, name);
    const Box b = ClipToWindow(*win, x, y, 1, 1);
    // Only pixels is cut to the window; an origin outside it falls back to the clipped corner.
    it->pixels = win->pixels + size_t(b.y) * win->w + b.x;
    // The track is drawn into the window, while the knob is its own sprite above it.
    if (guiSliderTrack) GuiDrawPicture(window, int16_t(x), int16_t(y), guiSliderTrack);
    if (guiSliderKnob && guiSliderKnob->width && guiSliderKnob->height)
        it->layer = AddPictureSprite(guiSliderKnob->pixels, int16_t(it->depth), int16_t(guiSliderKnob->width),
                                     int16_t(guiSliderKnob->height), guiSliderKnob->width);
}

void GuiDrawItem(uint16_t window, uint16_t item, uint16_t state, uint16_t centre) {
    DisplayLockGuard lock;
    GuiWindow* win = OpenWindowRecord(window);
    if (!win || item < 1 || item > win->itemCount) return;
    GuiItem& it = win->items[item];
    it.state = state;
    // The state is stored even for a slider, but its look is not redrawn here.
    if (it.type == GUI_SLIDER) return;  // a slider's look is its knob's place
    const Box b{it.x, it.y, it.w, it.h};
    if (b.w <= 0 || b.h <= 0) return;
    RecomposeFromScene(*win, b);
    // A toggle that is on shows altText; every other case shows text.
    const char* label = it.type == GUI_TOGGLE && state == 1 ? it.altText : it.text;
    // Centres a 24-row band (large font) or a 16-row band (small font) vertically, plus one row.
    const int y0 = GuiCentre(it.h, it.font ? 16 : 24) + 1;
    // centre 1 centres the label; otherwise the label starts 8 pixels from the left.
    const int x0 = centre == 1 ? GuiCentre(it.w, TextWidth(it.font, label)) : 8;
    if (state == 0) {
        // Raised look: depth-3 bevel, shadow, tint, then colours 0 and 1.
        GuiDrawRaisedBevel(it.w, it.h, 3, win->w, it.pixels);
        DrawTextInWindow(*win, it.x + x0 + 1, it.y + y0 + 1, it.font, label, true, 0, 0);
        TintBox(*win, b);
        DrawTextInWindow(*win, it.x + x0, it.y + y0, it.font, label, false, guiColours[0], guiColours[1]);
    } else {
        // Pressed look: depth-1 sunken bevel and no shadow; the label moves one pixel right and
        // down and uses colours 2 and 3.
        GuiDrawSunkenBevel(it.w, it.h, 1, win->w, it.pixels);
        TintBox(*win, b);
        DrawTextInWindow(*win, it.x + x0 + 1, it.y + y0 + 1, it.font, label, false, guiColours[2], guiColours[3]);
    }
}

int GuiNameIs(uint16_t, const char* name, const char* result) {
    if (!name || !result) return 0;
    // A prefix match, so name "vol" matches an item named "volume"; the window argument is unused.
    return std::strncmp(result, name, std::strlen(name)) == 0 ? 1 : 0;
}

uint16_t GuiGetValue(uint16_t window, const char* name) {
    GuiWindow* win = OpenWindowRecord(window);
    if (!win || !name) return 0;
    uint16_t value = 0;
    for (int n = 1; n <= win->itemCount; ++n) {
        const GuiItem& it = win->items[n];
        // The loop does not stop, so the last matching item wins; sliders give their value, others
        // their state, and no match gives 0.
        if (GuiNameIs(window, name, it.name)) value = it.type == GUI_SLIDER ? it.w : it.state;
    }
    return value;
}

uint16_t GuiFindItem(uint16_t window, const char* name) {
    GuiWindow* win = OpenWindowRecord(window);
    if (!win || !name) return 0;
    for (int n = 1; n <= win->itemCount; ++n)
        if (GuiNameIs(window, name, win->items[n].name)) return uint16_t(n);
    return 0;
}

void GuiDrawRaisedBevel(uint16_t w, uint16_t h, uint16_t depth, uint16_t pitch, uint16_t* buffer) {
    DrawBevel(w, h, depth, pitch, buffer, RAISED);
}
void GuiDrawSunkenBevel(uint16_t w, uint16_t h, uint16_t depth, uint16_t pitch, uint16_t* buffer) {
    DrawBevel(w, h, depth, pitch, buffer, SUNKEN);
}
void GuiDrawWindowFrame(uint16_t w, uint16_t h, uint16_t depth, uint16_t pitch, uint16_t* buffer) {
    DrawBevel(w, h, depth, pitch, buffer, WINDOW_FRAME);
}
// The buffer's pitch is its width.
void GuiDrawFrame(uint16_t w, uint16_t h, uint16_t depth, uint16_t* buffer) { DrawBevel(w, h, depth, w, buffer, FRAME); }

void GuiDrawTextAt(uint16_t window, int16_t x, int16_t y, int font, uint16_t colourA, uint16_t colourB,
                   const char* text) {
    DisplayLockGuard lock;
    GuiWindow* win = OpenWindowRecord(window);
    if (!win || !text) return;
    // Nothing is recomposed first, so the shadow darkens whatever is already there, and drawing
    // the same text twice darkens it further.
    DrawTextInWindow(*win, x + 1, y + 1, font, text, true, 0, 0);
    DrawTextInWindow(*win, x, y, font, text, false, colourA, colourB);
}

void GuiPresentWindow(uint16_t window) {
    DisplayLockGuard lock;
    GuiWindow* win = OpenWindowRecord(window);
    if (!win) return;
    // Sprite updates run with guiBusy set.
    guiBusy = 1;
    if (win->layer != NO_SPRITE) UpdateSprite(win->layer, int16_t(win->x), int16_t(win->y));
    for (int n = 1; n <= win->itemCount; ++n) {
        const GuiItem& it = win->items[n];
        // Item sprites are placed at the window's scene position plus their own offset.
        if (it.layer != NO_SPRITE) UpdateSprite(it.layer, int16_t(win->x + it.x), int16_t(win->y + it.y));
    }
    guiBusy = 0;
}

void ResetGui() {
    while (guiWindowCount > 0 && OpenWindowRecord(guiWindowCount)) GuiCloseWindow(guiWindowCount);
    for (GuiWindow& win : guiWindows) {
        // Frees any pixel buffer still held and resets every slot, including slot 0.
        delete[] win.pixels;
        win = GuiWindow{};
    }
    guiWindowCount = 0;
    guiColours[0] = 0x001F;
    guiColours[1] = 0xFFFF;
    guiColours[2] = 0x001F;
    guiColours[3] = 0xFFFF;
    guiIdleCallback = nullptr;
    guiForcedItem = 0;
    guiActive = 0;
    guiBusy = 0;
    guiSystemPointer = 0;
    guiPointerHotPoint = nullptr;
    guiSliderTrack = nullptr;
    guiSliderKnob = nullptr;
}
