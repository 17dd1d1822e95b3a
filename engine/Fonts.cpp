/*
 * Renders byte strings with two bitmap font tables and formats printf-like text for them. Every
 * drawing routine and TextWidth go through RunText. RunText decodes each glyph's table entry,
 * handles the "/digit" spacing escape and clips. It then hands each glyph pixel to a lambda that
 * either writes a colour or shades the pixel already there; TextWidth passes no lambda and only
 * measures. The Print…List routines first run FormatText into a 120-byte stack buffer, then draw
 * and return the measured advance, so drawing and measuring see the same text.
 */
#include "engine/Fonts.h"

#include <charconv>
#include <climits>
#include <cstring>

#include "engine/Pixels.h"
#include "engine/Screen.h"

namespace {

// Any nonzero font picks the small table; the size is returned so RunText can reject glyph bitmaps
// that would run past the table's end.
const uint8_t* FontTable(int font, size_t& size) {
    size = font ? fontSmallSize : fontLargeSize;
    return font ? fontSmall : fontLarge;
}

// Keeps shade levels in 0..32 before they reach ShadeColour, e.g. -5 becomes 0 and 40 becomes 32.
inline int ClampLevel(int level) { return level < 0 ? 0 : (level > 32 ? 32 : level); }

// Walks the text glyph by glyph; plot(x, y, outline) is called for every glyph
// pixel inside 0 <= x < clipWidth, 0 <= y < clipHeight. Returns the pen's
// advance.
template <class Plot>
uint16_t RunText(int x, int y, int font, const char* text, int clipWidth, Plot plot, int clipHeight = INT_MAX) {
    // A null text draws nothing and measures 0.
    if (!text) return 0;
    size_t size;
    const uint8_t* table = FontTable(font, size);
    // pen is the x of the next glyph; spacing starts at 1 pixel for each string, and a "/n" escape
    // changes it for the rest of the string.
    int pen = x, spacing = 1;
    for (const char* p = text; *p; ++p) {
        const uint8_t c = uint8_t(*p);
        if (c == '/') {
            // "/" and a digit set the spacing; a "/" before anything else is dropped.
            if (p[1] >= '0' && p[1] <= '9') {
                spacing = p[1] - '0';
                ++p;
            }
            continue;
        }
        // Each entry is 4 bytes, so the code byte indexes it directly: code 65 reads bytes
        // 260..263, a little-endian offset followed by width and height.
        const uint8_t* e = table + size_t(c) * 4;
        const size_t offset = size_t(e[0] | (e[1] << 8));
        const int w = e[2], h = e[3];
        // With a null plot (TextWidth) the bitmap is never read; only the advance is summed.
        if constexpr (!std::is_same_v<Plot, std::nullptr_t>) {
            // A glyph whose bitmap would end past the table is not drawn but still advances the
            // pen.
            if (offset + size_t(w) * h <= size) {
                const uint8_t* bits = table + offset;
                for (int r = 0; r < h; ++r) {
                    // Whole rows outside 0..clipHeight-1 are skipped, while columns are checked
                    // per pixel, so a glyph partly left of 0 still shows its right part.
                    if (y + r < 0 || y + r >= clipHeight) continue;
                    for (int col = 0; col < w; ++col) {
                        const uint8_t b = bits[r * w + col];
                        const int px = pen + col;
                        if (b && px >= 0 && px < clipWidth) plot(px, y + r, b == 1);
                    }
                }
            }
        }
        // The advance also counts the spacing after the last glyph: widths 8 and 7 with spacing 1
        // give 8+1+7+1 = 17.
        pen += w + spacing;
    }
    // Truncated to 16 bits; an empty string, or one made only of escapes, gives 0.
    return uint16_t(pen - x);
}

// Clips to the width and drops rows above 0, but has no bottom limit, so dst must hold every glyph
// row that y reaches.
uint16_t DrawTextClipped(int x, int y, uint16_t outline, uint16_t fill, uint16_t pitch, int font, const char* text,
                         uint16_t* dst, int clipWidth) {
    if (!dst) return 0;
    return RunText(x, y, font, text, clipWidth, [&](int px, int py, bool isOutline) {
        // Byte 1 in the bitmap is the outline colour; any other nonzero byte is fill.
        dst[size_t(py) * pitch + px] = isOutline ? outline : fill;
    });
}

// Stops silently at cap, so over-long output is cut; n is left at the count written, which
// FormatText uses to place the terminator.
void AppendString(char* out, size_t& n, size_t cap, const char* s) {
    if (!s) return;
    while (*s && n < cap) out[n++] = *s++;
}

// Up to 10 decimals, no trailing zeros or point, never "-0".
void AppendDouble(char* out, size_t& n, size_t cap, double v) {
    // 400 bytes hold the largest fixed-format double: up to 309 integer digits plus sign, point
    // and 10 decimals.
    char buf[400];
    // One byte is kept back for the terminator written below; if the conversion fails nothing is
    // appended.
    auto res = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::fixed, 10);
    if (res.ec != std::errc()) return;
    char* end = res.ptr;
    // Zeros are trimmed only after a point, so 100 keeps its own zeros: "100.0000000000" becomes
    // "100." and then "100"; 2.5 becomes "2.5".
    if (std::memchr(buf, '.', size_t(end - buf))) {
        while (end > buf && end[-1] == '0') --end;
        if (end > buf && end[-1] == '.') --end;
    }
    *end = 0;
    const char* s = buf;
    // A tiny negative value rounds to "-0.0000000000", which trims to "-0" and is printed as "0".
    if (std::strcmp(buf, "-0") == 0) s = "0";
    AppendString(out, n, cap, s);
}

}  // namespace

int32_t PrintArg::AsInt() const {
    switch (kind_) {
        case Kind::Int:
            return int_;
        case Kind::Double:
            // Saturated: a double outside the range cannot become an undefined conversion.
            if (!(double_ == double_)) return 0;
            if (double_ >= 2147483647.0) return INT32_MAX;
            if (double_ <= -2147483648.0) return INT32_MIN;
            // Inside the range, the cast truncates toward zero: -3.9 becomes -3.
            return int32_t(double_);
        default:
            // String arguments have no number and read as 0.
            return 0;
    }
}

double PrintArg::AsDouble() const {
    switch (kind_) {
        case Kind::Int:
            return int_;
        case Kind::Double:
            return double_;
        default:
            return 0.0;
    }
}

// Numbers give null, which AppendString ignores, so "%s" with a number prints nothing.
const char* PrintArg::AsString() const { return kind_ == Kind::String ? string_ : nullptr; }

// Returns the raw 4-byte entry for code; its offset counts from the table start.
GlyphEntry FontGlyph(int font, uint8_t code) {
    size_t size;
    const uint8_t* e = FontTable(font, size) + size_t(code) * 4;
    return GlyphEntry{uint16_t(e[0] | (e[1] << 8)), e[2], e[3]};
}

void DrawTextInPicture(Picture* pic, int16_t x, int16_t y, uint16_t outline, uint16_t fill, int font,
                       const char* text) {
    // Clips to the picture on both axes, unlike DrawText, and uses the picture's width as the
    // pitch.
    if (!pic) return;
    RunText(
        x, y, font, text, pic->width,
        [&](int px, int py, bool isOutline) { pic->pixels[size_t(py) * pic->width + px] = isOutline ? outline : fill; },
        pic->height);
}

void DrawTextShadedInPicture(Picture* pic, const uint16_t* src, int16_t x, int16_t y, int16_t outlineLevel,
                             int16_t fillLevel, int font, const char* text) {
    // src is indexed with the picture's pitch, so it must cover at least the picture's pixels.
    if (!pic || !src) return;
    const int lo = ClampLevel(outlineLevel), lf = ClampLevel(fillLevel);
    RunText(
        x, y, font, text, pic->width,
        [&](int px, int py, bool isOutline) {
            const size_t i = size_t(py) * pic->width + px;
            // The pixel is read from src rather than from the picture, so drawing twice does not
            // darken twice.
            pic->pixels[i] = ShadeColour(src[i], isOutline ? lo : lf);
        },
        pic->height);
}

// Only pixels left of column 0 or above row 0 are dropped; everything to the right or below must
// lie inside dst.
void DrawText(int16_t x, int16_t y, uint16_t outlineColour, uint16_t fillColour, uint16_t pitch, int font,
              const char* text, uint16_t* dst) {
    DrawTextClipped(x, y, outlineColour, fillColour, pitch, font, text, dst, INT_MAX);
}

// Shades dst in place, so repeated calls over the same pixels darken them again.
void DrawTextShaded(int16_t x, int16_t y, int16_t outlineLevel, int16_t fillLevel, uint16_t pitch, int font,
                    const char* text, uint16_t* dst) {
    if (!dst) return;
    const int lo = ClampLevel(outlineLevel), lf = ClampLevel(fillLevel);
    RunText(x, y, font, text, INT_MAX, [&](int px, int py, bool isOutline) {
        uint16_t& d = dst[size_t(py) * pitch + px];
        d = ShadeColour(d, isOutline ? lo : lf);
    });
}

// src is read and dst written at the same index, so both share one pitch.
void DrawTextShadedTo(int16_t x, int16_t y, int16_t outlineLevel, int16_t fillLevel, uint16_t pitch, int font,
                      const char* text, const uint16_t* src, uint16_t* dst) {
    if (!dst || !src) return;
    const int lo = ClampLevel(outlineLevel), lf = ClampLevel(fillLevel);
    RunText(x, y, font, text, INT_MAX, [&](int px, int py, bool isOutline) {
        const size_t i = size_t(py) * pitch + px;
        dst[i] = ShadeColour(src[i], isOutline ? lo : lf);
    });
}

// The nullptr plot makes RunText skip all pixel work, so the clip width of 0 has no effect.
uint16_t TextWidth(int font, const char* text) { return RunText(0, 0, font, text, 0, nullptr); }

size_t FormatText(char (&out)[PRINT_BUFFER_SIZE], const char* format, PrintArgList args) {
    // One byte stays free for the terminator, so at most 119 characters are written and the rest
    // is dropped.
    constexpr size_t cap = PRINT_BUFFER_SIZE - 1;
    size_t n = 0, next = 0;
    // Each directive that needs an argument takes the next one; once the list runs out, arg()
    // returns null and the directive prints nothing, while surplus arguments are ignored.
    auto arg = [&]() -> const PrintArg* { return next < args.size() ? &args[next++] : nullptr; };
    for (const char* p = format ? format : ""; *p; ++p) {
        if (*p != '%') {
            if (n < cap) out[n++] = *p;
            continue;
        }
        // The pre-increment moves p onto the directive character.
        if (!*++p) break;  // a "%" at the end ends the format
        switch (*p) {
            case '%':
                if (n < cap) out[n++] = '%';
                break;
            case 'c':
            case 'C':
                if (const PrintArg* a = arg()) {
                    // A string gives its first byte and a number its low byte; a zero character is
                    // not output.
                    const char ch = a->AsString() ? a->AsString()[0] : char(a->AsInt());
                    if (ch && n < cap) out[n++] = ch;
                }
                break;
            case 'd':
            case 'D':
            case 'u':
            case 'U':
                if (const PrintArg* a = arg()) {
                    char buf[16];
                    // 16 bytes hold the 11 characters of INT32_MIN plus the terminator; %u prints
                    // the same signed value.
                    auto r = std::to_chars(buf, buf + sizeof buf - 1, a->AsInt());
                    *r.ptr = 0;
                    AppendString(out, n, cap, buf);
                }
                break;
            case 'x':
            case 'X':
                if (const PrintArg* a = arg()) {
                    char buf[16];
                    // Negative values print as 32-bit two's complement, so -1 gives "FFFFFFFF".
                    auto r = std::to_chars(buf, buf + sizeof buf - 1, uint32_t(a->AsInt()), 16);
                    *r.ptr = 0;
                    for (char* q = buf; *q; ++q)
                        if (*q >= 'a' && *q <= 'f') *q = char(*q - 'a' + 'A');
                    AppendString(out, n, cap, buf);
                }
                break;
            case 's':
            case 'S':
                if (const PrintArg* a = arg()) AppendString(out, n, cap, a->AsString());
                break;
            case 'f':
            case 'F':
                // Integer arguments are widened, so %f with 3 prints "3".
                if (const PrintArg* a = arg()) AppendDouble(out, n, cap, a->AsDouble());
                break;
            default:
                // An unknown directive prints its letter without the "%" and uses no argument:
                // "%q" gives "q".
                if (n < cap) out[n++] = *p;
                break;
        }
    }
    out[n] = 0;
    return n;
}

uint16_t PrintAtList(int16_t x, int16_t y, const char* format, PrintArgList args) {
    constexpr int SCRATCH_WIDTH = 640, ROWS = 23;
    // 20000 pixels make a 640-pixel-wide strip of 31 full rows, of which 23 are copied.
    static uint16_t scratch[40000 / 2];
    char text[PRINT_BUFFER_SIZE];
    FormatText(text, format, args);
    // Cleared on every call, so the box behind the text is zero and earlier text never shows
    // through.
    std::memset(scratch, 0, sizeof scratch);
    DrawTextClipped(0, 0, 0x00F7, 0xFFFF, SCRATCH_WIDTH, FONT_LARGE, text, scratch, SCRATCH_WIDTH);
    const uint16_t width = TextWidth(FONT_LARGE, text);
    // Text wider than the strip is cut at 640 pixels, yet the full advance is returned.
    const int16_t shown = int16_t(width < SCRATCH_WIDTH ? width : SCRATCH_WIDTH);
    // The copy always covers 23 rows from the strip's top left onto (x, y).
    CopyRectToScreen(x, y, shown, ROWS, SCRATCH_WIDTH, 0, 0, scratch);
    return width;
}

uint16_t PrintInBoxList(int16_t x, int16_t y, uint16_t outlineColour, uint16_t fillColour, uint16_t pitch, int font,
                        uint16_t* dst, const char* format, PrintArgList args) {
    char text[PRINT_BUFFER_SIZE];
    FormatText(text, format, args);
    DrawText(x, y, outlineColour, fillColour, pitch, font, text, dst);
    // The width is measured again on the same formatted text and does not depend on dst.
    return TextWidth(font, text);
}

uint16_t PrintToWindowList(int16_t x, int16_t y, int16_t outlineLevel, int16_t fillLevel, uint16_t pitch, int font,
                           uint16_t* dst, const char* format, PrintArgList args) {
    char text[PRINT_BUFFER_SIZE];
    FormatText(text, format, args);
    DrawTextShaded(x, y, outlineLevel, fillLevel, pitch, font, text, dst);
    return TextWidth(font, text);
}

uint16_t PrintShadedList(int16_t x, int16_t y, int16_t outlineLevel, int16_t fillLevel, uint16_t pitch, int font,
                         const uint16_t* src, uint16_t* dst, const char* format, PrintArgList args) {
    char text[PRINT_BUFFER_SIZE];
    FormatText(text, format, args);
    DrawTextShadedTo(x, y, outlineLevel, fillLevel, pitch, font, text, src, dst);
    return TextWidth(font, text);
}

uint16_t PrintTextList(int font, const char* format, PrintArgList args) {
    char text[PRINT_BUFFER_SIZE];
    FormatText(text, format, args);
    // Formats and measures only; nothing is drawn.
    return TextWidth(font, text);
}
