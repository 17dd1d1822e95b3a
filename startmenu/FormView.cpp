/*
 * Paints the start menu's form into a 5-6-5 canvas and turns mouse and key input into clicks on
 * its controls. PaintForm clears the canvas, copies the picture and paints each control through
 * ForEachControl. The file-level pressed pointer links input and drawing: FormMouseDown sets it,
 * painting draws that control sunken, and FormMouseUp clears it and clicks only when the release
 * lands on the same control. Each input handler sets form.changed so the next frame repaints.
 */
#include "startmenu/FormView.h"

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "engine/Fonts.h"

namespace {

constexpr uint8_t SCAN_ESC = 0x01;
constexpr uint8_t SCAN_ENTER = 0x1C;
constexpr uint8_t SCAN_PAD_ENTER = 0x9C;
constexpr int FONT = 1;  // the small font

const void* pressed = nullptr;  // the control under a press in progress

// Example: Rgb(255, 196, 90) keeps the high 5, 6 and 5 bits: 31<<11 | 49<<5 | 11 = 0xFE2B.
uint16_t Rgb(int r, int g, int b) {
    auto c = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    return uint16_t(((c(r) >> 3) << 11) | ((c(g) >> 2) << 5) | (c(b) >> 3));
}

void Fill(std::vector<uint16_t>& cv, int x, int y, int w, int h, uint16_t colour) {
    // Clipped pixel by pixel, so a rectangle partly off the canvas writes only what lies on it; a
    // zero or negative size writes nothing.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (i >= 0 && j >= 0 && i < FORM_CANVAS_PITCH && j < FORM_CANVAS_ROWS)
                cv[size_t(j) * FORM_CANVAS_PITCH + i] = colour;
}

void Frame(std::vector<uint16_t>& cv, int x, int y, int w, int h, uint16_t topLeft, uint16_t bottomRight) {
    // The bottom and right edges are drawn last, so the top-right and bottom-left corner pixels
    // take bottomRight.
    Fill(cv, x, y, w, 1, topLeft);
    Fill(cv, x, y, 1, h, topLeft);
    Fill(cv, x, y + h - 1, w, 1, bottomRight);
    Fill(cv, x + w - 1, y, 1, h, bottomRight);
}

// The caption without its '&', and the index of the access key (-1 none).
std::string Plain(const std::string& caption, int& key) {
    std::string out;
    key = -1;
    for (size_t i = 0; i < caption.size(); ++i) {
        // Example: "O&pen" gives "Open" with key 1; "A&&B" gives "A&B" with no key; a trailing '&'
        // stays as text.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != '&') key = int(out.size());
        }
        out += caption[i];
    }
    return out;
}

int TextHeight() { return FontGlyph(FONT, 'A').height; }

// Captions use the small font with its outline left out and no extra
// spacing, which reads like a system dialog font.
std::string Tight(const std::string& text) { return "/0" + text; }
int Width(const std::string& text) { return TextWidth(FONT, Tight(text).c_str()); }

void Caption(std::vector<uint16_t>& cv, int x, int y, const std::string& caption, bool enabled) {
    int key;
    const std::string text = Plain(caption, key);
    // Static so the canvas-sized buffer is reused; it is zeroed each time, and pixels equal to 1
    // after the text drawing form the glyph shape stamped below.
    static std::vector<uint16_t> mask;
    mask.assign(cv.size(), 0);
    DrawText(int16_t(x), int16_t(y), 0, 1, FORM_CANVAS_PITCH, FONT, Tight(text).c_str(), mask.data());
    auto draw = [&](int dx, int dy, uint16_t colour) {
        for (int j = 0; j + dy < FORM_CANVAS_ROWS; ++j)
            for (int i = 0; i + dx < FORM_CANVAS_PITCH; ++i)
                if (mask[size_t(j) * FORM_CANVAS_PITCH + i] == 1)
                    cv[size_t(j + dy) * FORM_CANVAS_PITCH + i + dx] = colour;
        if (key >= 0) {
            // The underline starts 1 pixel into the key letter, is 2 pixels narrower than it and
            // sits on the text's last row.
            const int ux = x + dx + Width(text.substr(0, size_t(key))) + 1;
            const int uw = Width(text.substr(size_t(key), 1)) - 2;
            Fill(cv, ux, y + dy + TextHeight() - 1, uw, 1, colour);
        }
    };
    // Disabled text is embossed: a highlight copy one pixel down and right, then the shadow colour
    // drawn over it.
    if (!enabled) draw(1, 1, COLOUR_HIGHLIGHT);
    draw(0, 0, enabled ? COLOUR_TEXT : COLOUR_SHADOW);
}

void PaintButton(std::vector<uint16_t>& cv, const TButton& b) {
    if (!b.visible) return;
    const bool down = pressed == &b;
    Fill(cv, b.left, b.top, b.width, b.height, COLOUR_BUTTON_FACE);
    if (b.isDefault) Frame(cv, b.left, b.top, b.width, b.height, COLOUR_TEXT, COLOUR_TEXT);
    // The default button's black outline takes one pixel, so its bevel sits one pixel inside.
    const int in = b.isDefault ? 1 : 0;
    if (down) {
        Frame(cv, b.left + in, b.top + in, b.width - 2 * in, b.height - 2 * in, COLOUR_SHADOW, COLOUR_SHADOW);
    } else {
        Frame(cv, b.left + in, b.top + in, b.width - 2 * in, b.height - 2 * in, COLOUR_HIGHLIGHT, COLOUR_TEXT);
        Frame(cv, b.left + in + 1, b.top + in + 1, b.width - 2 * in - 2, b.height - 2 * in - 2, COLOUR_BUTTON_FACE,
              COLOUR_SHADOW);
    }
    int key;
    const int w = Width(Plain(b.caption, key));
    const int x = b.left + (b.width - w) / 2 + (down ? 1 : 0);
    const int y = b.top + (b.height - TextHeight()) / 2 + (down ? 1 : 0);
    Caption(cv, x, y, b.caption, b.enabled);
}

void PaintCheckBox(std::vector<uint16_t>& cv, const TCheckBox& c) {
    if (!c.visible) return;
    const int box = 13, y = c.top + (c.height - box) / 2;
    Fill(cv, c.left, y, box, box, c.enabled && pressed != &c ? COLOUR_HIGHLIGHT : COLOUR_BUTTON_FACE);
    Frame(cv, c.left, y, box, box, COLOUR_SHADOW, COLOUR_HIGHLIGHT);
    Frame(cv, c.left + 1, y + 1, box - 2, box - 2, COLOUR_TEXT, COLOUR_BUTTON_FACE);
    if (c.checked) {
        const uint16_t mark = c.enabled ? COLOUR_TEXT : COLOUR_SHADOW;
        for (int i = 0; i < 7; ++i) {
            // Seven 3-pixel columns whose tops run y+5, 6, 7, 8, 7, 6, 5, the lowest at the fourth
            // column.
            const int mx = c.left + 3 + i, my = y + (i < 3 ? 5 + i : 9 - (i - 2));
            Fill(cv, mx, my, 1, 3, mark);
        }
    }
    Caption(cv, c.left + box + 3, c.top + (c.height - TextHeight()) / 2, c.caption, c.enabled);
}

template <typename F>
void ForEachControl(TFMain& f, F&& fn) {
    // The order matters: a press goes to the last control containing the point, an access key to
    // the first control that matches.
    fn(f.Button1);
    fn(f.Button2);
    fn(f.Button3);
    fn(f.Button4);
    fn(f.CheckBox1);
    fn(f.CheckBox2);
}

uint8_t LetterScan(char c) {
    static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const uint8_t starts[] = {0x10, 0x1E, 0x2C};
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (int r = 0; r < 3; ++r)
        if (const char* p = std::strchr(rows[r], c); p && c) return uint8_t(starts[r] + (p - rows[r]));
    return 0;
}

}  // namespace

uint8_t AccessKeyScan(const std::string& caption) {
    int key;
    const std::string text = Plain(caption, key);
    return key >= 0 ? LetterScan(text[size_t(key)]) : 0;
}

void DrawFormPicture(TImage& image) {
    const int w = image.width, h = image.height;
    image.pixels.assign(size_t(w) * h, 0);
    auto at = [&](int x, int y) -> uint16_t& { return image.pixels[size_t(y) * w + x]; };
    for (int y = 0; y < h; ++y) {
        const double t = double(y) / h;  // dusk: deep blue above, amber at the horizon
        const uint16_t sky = Rgb(int(20 + 200 * t * t), int(24 + 90 * t * t), int(70 + 20 * t));
        for (int x = 0; x < w; ++x) at(x, y) = sky;
    }
    for (int y = 0; y < h; ++y)  // the moon
        for (int x = 0; x < w; ++x)
            if (std::hypot(x - 160.0, y - 34.0) < 13 && std::hypot(x - 166.0, y - 30.0) >= 11) at(x, y) = Rgb(250, 240, 200);
    for (int x = 0; x < w; ++x) {  // hills, then the inn with its roof and a lit window
        const int hill = int(128 + 10 * std::sin(x / 23.0) + 6 * std::sin(x / 9.0));
        for (int y = hill; y < h; ++y) at(x, y) = Rgb(18, 22, 30);
    }
    for (int y = 92; y < 142; ++y)
        for (int x = 40; x < 120; ++x) {
            // Above row 112, pixels farther from x 80 than twice the rows below 92 are left out,
            // which cuts the top into a gable.
            const bool roof = y < 112 && std::abs(x - 80) > (y - 92) * 2;
            if (!roof) at(x, y) = Rgb(30, 26, 28);
        }
    for (int y = 120; y < 132; ++y)
        for (int x = 56; x < 66; ++x) at(x, y) = Rgb(255, 196, 90);
    for (int y = 116; y < 142; ++y)
        for (int x = 92; x < 104; ++x) at(x, y) = Rgb(60, 40, 30);
    const char* title = "Nolt Belvari";
    const int tw = TextWidth(0, title);
    // The buffer, filled with 1, is wider and taller than the picture; only pixels the drawing
    // changed are copied back, so text past the edge lands in the buffer.
    std::vector<uint16_t> text(size_t(w + 128) * (h + 64), 1);
    DrawText(int16_t((w - tw) / 2), 150, Rgb(40, 20, 10), Rgb(255, 220, 130), uint16_t(w + 128), 0, title, text.data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const uint16_t p = text[size_t(y) * (w + 128) + x]; p != 1) at(x, y) = p;
}

void PaintForm(const TFMain& form, std::vector<uint16_t>& canvas) {
    canvas.assign(size_t(FORM_CANVAS_PITCH) * FORM_CANVAS_ROWS, COLOUR_BUTTON_FACE);
    const TImage& img = form.Image1;
    // The size check skips a picture whose pixels don't match its width and height, such as one
    // not drawn yet.
    if (img.visible && img.pixels.size() == size_t(img.width) * img.height)
        for (int y = 0; y < img.height; ++y)
            std::memcpy(&canvas[size_t(img.top + y) * FORM_CANVAS_PITCH + img.left], &img.pixels[size_t(y) * img.width],
                        size_t(img.width) * 2);
    auto& f = const_cast<TFMain&>(form);
    ForEachControl(f, [&](auto& c) {
        if constexpr (std::is_same_v<std::decay_t<decltype(c)>, TButton>)
            PaintButton(canvas, c);
        else
            PaintCheckBox(canvas, c);
    });
}

void FormMouseDown(TFMain& form, int32_t x, int32_t y) {
    pressed = nullptr;
    ForEachControl(form, [&](auto& c) {
        // Contains is false for hidden controls, so only a visible, enabled control can be
        // pressed.
        if (c.enabled && c.Contains(x, y)) pressed = &c;
    });
    form.changed = true;
}

void FormMouseUp(TFMain& form, int32_t x, int32_t y) {
    const void* was = pressed;
    // Cleared before the click so the repaint after it shows the control released.
    pressed = nullptr;
    form.changed = true;
    ForEachControl(form, [&](auto& c) {
        if (was == &c && c.Contains(x, y)) form.Click(c);
    });
}

bool FormKey(TFMain& form, uint8_t scan, bool altDown) {
    if (scan == SCAN_ENTER || scan == SCAN_PAD_ENTER) {
        // Enter and Esc go to Button1 and Button2 directly, and true is returned even when Click
        // refuses a disabled button.
        form.Click(form.Button1);
        return true;
    }
    if (scan == SCAN_ESC) {
        form.Click(form.Button2);
        return true;
    }
    // A zero scan is refused here, since AccessKeyScan gives 0 for every caption without a letter
    // key.
    if (!altDown || !scan) return false;
    bool taken = false;
    ForEachControl(form, [&](auto& c) {
        if (!taken && c.visible && c.enabled && AccessKeyScan(c.caption) == scan) {
            form.Click(c);
            taken = true;
        }
    });
    return taken;
}

void ResetFormInput() { pressed = nullptr; }
