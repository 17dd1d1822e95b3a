/*
 * Runs one window's blocking poll and builds the message box, confirmation box and button-list
 * menus on top of it. GuiPoll shows any hidden sprites of the window again, then loops: a forced
 * item, a hot key, Enter (item 1) or a left click found by GuiHitTest picks an item. The item goes
 * to PressButton, FlipToggle or DragSlider, which return its name, or null to keep polling. The
 * dialogs open a window, add buttons, repeat GuiPoll until a name they know comes back, then close
 * it. guiBusy, guiActive and guiForcedItem are shared with other code, and two static buffers hold
 * the returned texts.
 */
#include "engine/GuiPoll.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Input.h"
#include "engine/Sprites.h"

// Called by DragSlider after each knob move that is kept, with the slider's name and its new
// value.
void (*guiSliderMoved)(const char* name, uint16_t value) = nullptr;

namespace {

constexpr uint8_t CHAR_ENTER = 13;
constexpr uint8_t CHAR_ESC = 27;
constexpr uint8_t SCAN_ESC = 1;
// Returned for a window that is not open, for a held Esc and for a quit request; it never starts
// with 'K', which is how GuiConfirmBox tells it from a hot-key token.
constexpr const char* ABORT_RESULT = "/0";
constexpr size_t MAX_LINES = 25;
constexpr size_t MAX_LINE_CHARS = 79;

// "KEY", the character and a terminator fill all 5 bytes; the next hot key overwrites the text a
// caller still holds.
char hotKeyToken[5];
// GuiRunButtonList returns this buffer, so each call replaces the label from the previous one.
char chosenLabel[GUI_TEXT_SIZE];

// No callback means nothing can ever end a wait: treat it as a quit request.
bool Idle() { return guiIdleCallback ? guiIdleCallback() != 0 : true; }

bool LeftDown() { return mouseLeft.load() != 0; }

// Null for numbers outside 1 to 10 or a free slot; GuiPoll and GuiHitTest check this before
// indexing items.
GuiWindow* Open(uint16_t window) {
    if (window < 1 || window > GUI_MAX_WINDOWS || guiWindows[window].index == 0) return nullptr;
    return &guiWindows[window];
}

// A sprite that FindSprite does not know counts as not hidden, so GuiPoll places only existing
// sprites that are hidden.
bool SpriteHidden(uint16_t id) {
    const int16_t i = FindSprite(id);
    return i >= 0 && !sprites[i].visible;
}

void PlaceItemSprite(const GuiWindow& win, const GuiItem& it) {
    if (it.layer != NO_SPRITE) UpdateSprite(it.layer, int16_t(win.x + it.x), int16_t(win.y + it.y));
}

// Draws an item in a look and re-presents its sprite.
void RedrawItem(uint16_t window, GuiItem& it, uint16_t state) {
    // Screen updates stay off and guiBusy stays set while the item is drawn and placed, so no
    // frame shows it half-drawn and drawing timer callbacks keep out.
    screenUpdateEnabled = 0;
    guiBusy = 1;
    // For buttons and toggles, param holds the centring flag.
    GuiDrawItem(window, it.index, state, it.param);
    PlaceItemSprite(guiWindows[window], it);
    guiBusy = 0;
    screenUpdateEnabled = 1;
}

// Waits while the left button stays down on the item.
void WaitWhileHeld(uint16_t window, uint16_t item) {
    // The wait ends when the button is released, the pointer leaves the item, an item is forced or
    // the idle callback asks to quit.
    while (LeftDown() && GuiHitTest(window) == item) {
        if (guiForcedItem.load() || Idle()) break;
    }
}

// The push button's press; its name when activated, else null.
const char* PressButton(uint16_t window, GuiItem& it, bool byEnter) {
    RedrawItem(window, it, 1);
    WaitWhileHeld(window, it.index);
    if (byEnter) {
        // Takes up the Enter characters that arrive while Enter is held, so the same press cannot
        // activate the button again on the next poll.
        while (GetLastChar() == CHAR_ENTER) {
            TakeLastChar();
            if (guiForcedItem.load() || Idle()) break;
        }
    }
    RedrawItem(window, it, 0);
    // The button fires when the mouse is released over it (or it was pressed by Enter), or when it
    // was forced; released elsewhere it gives null and the poll goes on.
    if (((GuiHitTest(window) == it.index || byEnter) && !LeftDown()) || guiForcedItem.load()) {
        guiForcedItem = 0;
        return it.name;
    }
    return nullptr;
}

const char* FlipToggle(uint16_t window, GuiItem& it) {
    // Draws the look opposite to the current state; the toggle returns its name even when the
    // mouse is released off it.
    RedrawItem(window, it, it.state == 0 ? 1 : 0);
    WaitWhileHeld(window, it.index);
    guiForcedItem = 0;
    return it.name;
}

const char* DragSlider(uint16_t window, GuiItem& it) {
    GuiWindow& win = guiWindows[window];
    guiForcedItem = 0;
    int lastX = mouseX.load();
    for (;;) {
        const int mx = mouseX.load();
        if (mx != lastX) {
            // The knob follows the relative mouse movement in x. A move that would take it below
            // the smallest knob x (state) or more than one pixel past the largest (param) is not
            // applied.
            const int knob = int(it.x) + (mx - lastX);
            if (knob >= int(it.state) && knob <= int(it.param) + 1) {
                it.x = uint16_t(knob);
                // Example: with smallest x 23, largest 193 and largest value 100, a knob at 108
                // gives (85 / 170) x 100 = 50.
                const int value = int(double(knob - int(it.state)) / double(GUI_SLIDER_RANGE) * double(it.h));
                // One pixel past the end is allowed; the value stays the largest.
                it.w = uint16_t(std::clamp(value, 0, int(it.h)));
                guiBusy = 1;
                PlaceItemSprite(win, it);
                guiBusy = 0;
                if (guiSliderMoved) guiSliderMoved(it.name, it.w);
            }
            lastX = mx;
        }
        // Keeps frames presented during the drag; the condition below calls Idle again to learn of
        // a quit.
        Idle();
        int32_t px = 0, py = 0;
        GuiPointerPoint(px, py);
        // The drag continues only while the pointer stays inside the track band. That band runs
        // from the smallest knob x to the largest plus the knob's width, and is 31 pixels tall
        // from the knob's y.
        const int left = win.x + it.state, right = win.x + it.param + GUI_KNOB_W;
        const int top = win.y + int16_t(it.y), bottom = top + 30;
        if (!(LeftDown() && px >= left && px <= right && py >= top && py <= bottom && !Idle())) break;
    }
    return it.name;
}

// "Yes|No" gives two lines. A null or empty text gives one empty line, and a final "|" adds an
// empty line. Lines after maxLines are dropped, and each line keeps at most 79 characters.
std::vector<std::string> SplitLines(const char* text, size_t maxLines) {
    std::vector<std::string> lines;
    std::string cur;
    for (const char* p = text ? text : ""; ; ++p) {
        if (*p == '|' || *p == 0) {
            if (lines.size() < maxLines) lines.push_back(cur.substr(0, MAX_LINE_CHARS));
            cur.clear();
            if (*p == 0) break;
        } else {
            cur += *p;
        }
    }
    return lines;
}

// The line with the most characters (the first of equal ones).
const std::string& LongestLine(const std::vector<std::string>& lines) {
    size_t best = 0;
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i].size() > lines[best].size()) best = i;
    return lines[best];
}

// Rounds odd widths up, 135 to 136, since a window's width is kept even.
uint16_t Even(int v) { return uint16_t(v & 1 ? v + 1 : v); }

// The box of the message and confirmation boxes: window and text placed.
struct BoxLayout {
    uint16_t w, h, buttonH;
};
// The width is the widest line plus 40, at least minWidth, made even. The height has 86 (large
// font) or 70 as its base, plus one line height per line, so two small lines give 98. The box is
// centred on 640 x 480 and gives 0 when no window is free.
uint16_t OpenTextBox(const std::vector<std::string>& lines, int font, uint16_t centre, int minWidth,
                     uint16_t colourA, uint16_t colourB, BoxLayout& box) {
    const bool large = font == FONT_LARGE;
    const int lineHeight = large ? 22 : 14;
    const int widest = TextWidth(font, LongestLine(lines).c_str());
    box.w = Even(std::max(widest + 40, minWidth));
    box.h = uint16_t((large ? 86 : 70) + lineHeight * int(lines.size()));
    box.buttonH = large ? 32 : 24;
    const uint16_t window = GuiOpenWindow(GuiCentre(640, box.w), GuiCentre(480, box.h), box.w, box.h, 0);
    if (!window) return 0;
    for (size_t i = 0; i < lines.size(); ++i)
        GuiPrint(window, centre, 20, int16_t(13 + int(i) * lineHeight), colourA, colourB, font, "%s",
                 lines[i].c_str());
    return window;
}

uint16_t OpenList(int16_t x, int16_t y, const char* list, uint16_t centre, const char* title, bool withExit) {
    constexpr int SMALL = 1;
    // Capped at 49 entries, so that with Exit the 50 item slots are enough.
    const std::vector<std::string> entries = SplitLines(list, GUI_MAX_ITEMS - 1);
    const int widest = TextWidth(SMALL, LongestLine(entries).c_str());
    // With "Exit" the window is at least wide enough for its 100-pixel button.
    const uint16_t w = Even(withExit ? std::max(widest + 60, 120) : widest + 80);
    const uint16_t buttonW = uint16_t(widest + 40);
    const int n = int(entries.size());
    // Each entry takes 27 pixels; three entries with Exit give 81 + 86 = 167, with Exit at y 128
    // and the entries at 38, 65 and 92.
    const uint16_t h = uint16_t(27 * n + (withExit ? 86 : 50));
    const uint16_t window = GuiOpenWindow(uint16_t(x), uint16_t(y), w, h, centre ? 1 : 0);
    if (!window) return 0;
    GuiPrint(window, 1, 0, 13, 6, 0xFFE0, SMALL, "%s", title ? title : "");
    // The max keeps x at 0 when the centred position minus one would be negative.
    if (withExit) GuiAddButton(window, uint16_t(std::max(GuiCentre(w, 100) - 1, 0)), uint16_t(h - 39), 100, 24, 1, SMALL, "Exit", "Exit");
    for (int i = 0; i < n; ++i) {
        char name[GUI_NAME_SIZE];
        // Entries are named BtnA, BtnB and so on, and GuiRunButtonList looks them up by that name.
        std::snprintf(name, sizeof name, "Btn%c", char('A' + i));
        GuiAddButton(window, uint16_t(std::max(GuiCentre(w, buttonW) - 1, 0)), uint16_t(38 + 27 * i), buttonW, 24, 1, SMALL,
                     entries[size_t(i)].c_str(), name);
    }
    return window;
}

}  // namespace

uint16_t GuiHitTest(uint16_t window) {
    DisplayLockGuard lock;
    const GuiWindow* win = Open(window);
    const bool systemPointer = guiSystemPointer.load() != 0;
    // With no sprite under the pointer there is nothing to hit, unless the system arrow is shown,
    // in which case every item with a sprite counts as under it.
    if (!win || (pointerHitCount <= 0 && !systemPointer)) return 0;
    int32_t mx = 0, my = 0;
    GuiPointerPoint(mx, my);
    // Items are tested in order, so where rectangles overlap the lowest-numbered item wins.
    for (int n = 1; n <= win->itemCount; ++n) {
        const GuiItem& it = win->items[n];
        if (it.layer == NO_SPRITE) continue;
        bool under = systemPointer;
        for (int k = 0; k < pointerHitCount && !under; ++k) under = pointerHits[k] == int16_t(it.layer);
        if (!under) continue;
        // The whole rectangle, not only its top-left corner: the pointer's
        // composed rectangle also touches items left of and above the point
        // it shows.
        const int w = it.type == GUI_SLIDER ? GUI_KNOB_W : it.w, h = it.type == GUI_SLIDER ? GUI_KNOB_H : it.h;
        const int left = int16_t(win->x + it.x), top = int16_t(win->y + it.y);
        if (mx >= left && my >= top && mx < left + w && my < top + h) return uint16_t(n);
    }
    return 0;
}

const char* GuiPoll(uint16_t window) {
    guiActive = 1;
    GuiWindow* win = Open(window);
    if (!win) {
        guiActive = 0;
        return ABORT_RESULT;
    }
    // Under the display lock and with guiBusy set, sprites hidden since the last poll are placed
    // again at the window's and items' places.
    guiBusy = 1;
    {
        DisplayLockGuard lock;
        if (win->layer != NO_SPRITE && SpriteHidden(win->layer))
            UpdateSprite(win->layer, int16_t(win->x), int16_t(win->y));
        for (int n = 1; n <= win->itemCount; ++n) {
            const GuiItem& it = win->items[n];
            if (it.layer != NO_SPRITE && SpriteHidden(it.layer)) PlaceItemSprite(*win, it);
        }
    }
    guiBusy = 0;
    for (;;) {
        const uint8_t c = TakeLastChar();
        uint16_t item = 0;
        bool byEnter = false;
        // A forced item bypasses keys and the mouse; a number past the last item is cleared
        // instead.
        if (const uint16_t forced = guiForcedItem.load()) {
            if (forced <= win->itemCount) item = forced;
            else guiForcedItem = 0;  // no such item: nothing to force
        } else {
            // The c != 0 test matters because unused hot-key slots are zero and would otherwise
            // match "no character".
            if (c != 0 && std::memchr(win->hotKeys, c, GUI_HOT_KEYS)) {
                std::memcpy(hotKeyToken, "KEY", 3);
                hotKeyToken[3] = char(c);
                hotKeyToken[4] = 0;
                return hotKeyToken;
            }
            if (c == CHAR_ENTER) {
                // Enter always picks the first item added: Exit in a list with Exit, BtOk in the
                // boxes.
                item = 1;
                byEnter = true;
            } else if (LeftDown()) {
                item = GuiHitTest(window);
            }
        }
        if (item >= 1 && item <= win->itemCount) {
            GuiItem& it = win->items[item];
            const char* result = nullptr;
            switch (it.type) {
                case GUI_BUTTON: result = PressButton(window, it, byEnter); break;
                case GUI_TOGGLE: result = FlipToggle(window, it); break;
                case GUI_SLIDER: result = DragSlider(window, it); break;
                default: break;
            }
            if (result) return result;
        }
        // Esc is read as a held key by scan code, apart from the Esc character that may be a hot
        // key.
        if (IsKeyDown(SCAN_ESC) || Idle()) {
            guiActive = 0;
            return ABORT_RESULT;
        }
    }
}

void GuiMessageBox(const char* text, int font, uint16_t centre, const char* buttonLabel, uint16_t colourA,
                   uint16_t colourB) {
    const std::vector<std::string> lines = SplitLines(text, MAX_LINES);
    const char* label = buttonLabel ? buttonLabel : "";
    const int labelW = TextWidth(font, label);
    BoxLayout box{};
    const uint16_t window = OpenTextBox(lines, font, centre, labelW + 60, colourA, colourB, box);
    if (!window) return;
    const uint16_t buttonW = Even(labelW + 20);
    GuiAddButton(window, uint16_t(GuiCentre(box.w, buttonW) - 1), uint16_t(box.h - 13 - box.buttonH), buttonW,
                 box.buttonH, 1, uint16_t(font), label, "BtOk");
    for (;;) {
        const char* r = GuiPoll(window);
        // A held Esc returns "/0", which is not BtOk, so the message box polls again; only its
        // button or a quit ends it.
        if (GuiNameIs(window, "BtOk", r) || Idle()) break;
    }
    // The abort path of GuiPoll leaves guiActive at 0; it is set back to 1 before the window
    // closes.
    guiActive = 1;
    GuiCloseWindow(window);
}

int GuiConfirmBox(const char* text, int font, uint16_t centre, const char* okLabel, const char* cancelLabel,
                  uint16_t colourA, uint16_t colourB) {
    const std::vector<std::string> lines = SplitLines(text, MAX_LINES);
    const char* ok = okLabel ? okLabel : "";
    const char* cancel = cancelLabel ? cancelLabel : "";
    const uint16_t buttonW = Even(std::max(TextWidth(font, ok), TextWidth(font, cancel)) + 20);
    BoxLayout box{};
    // The box is wide enough for both buttons. OK ends 14 pixels left of the middle, and Cancel
    // starts 15 pixels right of it.
    const uint16_t window = OpenTextBox(lines, font, centre, 70 + 2 * buttonW, colourA, colourB, box);
    if (!window) return 0;
    const int mid = GuiCentre(box.w, 2);
    const uint16_t y = uint16_t(box.h - 13 - box.buttonH);
    GuiAddButton(window, uint16_t(mid - 14 - buttonW), y, buttonW, box.buttonH, 1, uint16_t(font), ok, "BtOk");
    GuiAddButton(window, uint16_t(mid + 15), y, buttonW, box.buttonH, 1, uint16_t(font), cancel, "BtCl");
    // Only Esc is set; the other nine slots are zero and match nothing.
    const uint8_t keys[GUI_HOT_KEYS] = {CHAR_ESC};
    GuiSetHotKeys(window, keys);
    int chosen = 0;
    for (;;) {
        const char* r = GuiPoll(window);
        chosen = GuiNameIs(window, "BtOk", r);
        if (Idle() || chosen) break;
        // Cancel and "/0" end the box; the Esc token polls again, so only a
        // held Esc cancels.
        if (GuiNameIs(window, "BtCl", r) || r[0] != 'K') break;
    }
    GuiCloseWindow(window);
    guiActive = 1;
    return chosen;
}

uint16_t GuiOpenButtonList(int16_t x, int16_t y, const char* list, uint16_t centre, const char* title) {
    return OpenList(x, y, list, centre, title, true);
}

uint16_t GuiOpenButtonListNoExit(int16_t x, int16_t y, const char* list, uint16_t centre, const char* title) {
    return OpenList(x, y, list, centre, title, false);
}

const char* GuiRunButtonList(uint16_t window) {
    const char* r = GuiPoll(window);
    chosenLabel[0] = 0;
    // A guiActive of 0 means "/0" came back. A name that no item has, such as a hot-key token,
    // leaves the label empty.
    if (std::strcmp(r, "Exit") != 0 && guiActive.load() == 1) {
        if (const uint16_t item = GuiFindItem(window, r))
            std::snprintf(chosenLabel, sizeof chosenLabel, "%s", guiWindows[window].items[item].text);
        return chosenLabel;
    }
    // Puts back the 1 that the abort path of GuiPoll cleared.
    guiActive = 1;
    return chosenLabel;
}
