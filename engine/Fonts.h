// The two bitmap fonts and the text routines: glyph drawing in two colour
// classes (outline and fill), shading under glyphs, and a small formatter.
// Texts are Mazovia byte strings; "/" and a digit set the letter spacing, and
// "=" (a glyph of both fonts) is a thin blank.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

struct Picture;

// Font table: 256 glyph entries (offset from the table start: u16, width: u8,
// height: u8), then the bitmaps row by row; byte 0 transparent, 1 outline,
// anything else fill.
extern const uint8_t fontLarge[];
extern const size_t fontLargeSize;
extern const uint8_t fontSmall[];
extern const size_t fontSmallSize;

constexpr int FONT_LARGE = 0;  // any nonzero font argument selects the small font

struct GlyphEntry {
    uint16_t offset;
    uint8_t width;
    uint8_t height;
};
GlyphEntry FontGlyph(int font, uint8_t code);

void DrawText(int16_t x, int16_t y, uint16_t outlineColour, uint16_t fillColour, uint16_t pitch, int font,
              const char* text, uint16_t* dst);
void DrawTextShaded(int16_t x, int16_t y, int16_t outlineLevel, int16_t fillLevel, uint16_t pitch, int font,
                    const char* text, uint16_t* dst);
void DrawTextShadedTo(int16_t x, int16_t y, int16_t outlineLevel, int16_t fillLevel, uint16_t pitch, int font,
                      const char* text, const uint16_t* src, uint16_t* dst);
uint16_t TextWidth(int font, const char* text);
// Into a picture (its width is the pitch), clipped to its width and height:
// the glyphs in the two colours, or src under the glyphs shaded by the levels
// (src has the picture's size).
void DrawTextInPicture(Picture* pic, int16_t x, int16_t y, uint16_t outline, uint16_t fill, int font,
                       const char* text);
void DrawTextShadedInPicture(Picture* pic, const uint16_t* src, int16_t x, int16_t y, int16_t outlineLevel,
                             int16_t fillLevel, int font, const char* text);

// ---- Formatter. Directives: %% %c (first character of a string argument)
// %d %u (signed decimal) %x (upper-case hex) %s %f (up to 10 decimals, no
// trailing zeros); upper-case forms alike; no widths. A directive without a
// matching argument prints nothing.
class PrintArg {
public:
    enum class Kind : uint8_t { Int, Double, String };
    template <class T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    PrintArg(T v) : kind_(Kind::Int), int_(int32_t(uint32_t(int64_t(v)))) {}
    PrintArg(double v) : kind_(Kind::Double), double_(v) {}
    PrintArg(float v) : kind_(Kind::Double), double_(v) {}
    PrintArg(const char* s) : kind_(Kind::String), string_(s) {}
    PrintArg(const std::string& s) : kind_(Kind::String), string_(s.c_str()) {}

    Kind kind() const { return kind_; }
    int32_t AsInt() const;
    double AsDouble() const;
    const char* AsString() const;  // null for numbers

private:
    Kind kind_;
    union {
        int32_t int_;
        double double_;
        const char* string_;
    };
};

using PrintArgList = std::span<const PrintArg>;

constexpr size_t PRINT_BUFFER_SIZE = 120;

// Formats into out (at most 119 characters and the terminator); returns the length.
size_t FormatText(char (&out)[PRINT_BUFFER_SIZE], const char* format, PrintArgList args);

// The print routines with an already prepared list (argumentList null: none).
uint16_t PrintAtList(int16_t x, int16_t y, const char* format, PrintArgList args);
uint16_t PrintInBoxList(int16_t x, int16_t y, uint16_t outlineColour, uint16_t fillColour, uint16_t pitch, int font,
                        uint16_t* dst, const char* format, PrintArgList args);
uint16_t PrintToWindowList(int16_t x, int16_t y, int16_t outlineLevel, int16_t fillLevel, uint16_t pitch, int font,
                           uint16_t* dst, const char* format, PrintArgList args);
uint16_t PrintShadedList(int16_t x, int16_t y, int16_t outlineLevel, int16_t fillLevel, uint16_t pitch, int font,
                         const uint16_t* src, uint16_t* dst, const char* format, PrintArgList args);
uint16_t PrintTextList(int font, const char* format, PrintArgList args);

namespace fontsdetail {
template <class... A>
std::array<PrintArg, sizeof...(A)> Pack(const A&... a) {
    return {PrintArg(a)...};
}
inline PrintArgList Choose(const PrintArgList* argumentList, PrintArgList own) {
    return argumentList ? *argumentList : own;
}
}  // namespace fontsdetail

// Large font, outline 0x00F7 and fill 0xFFFF on a black box 23 rows high,
// straight onto the draw surface.
template <class... A>
uint16_t PrintAt(int16_t x, int16_t y, const char* format, const A&... args) {
    const auto a = fontsdetail::Pack(args...);
    return PrintAtList(x, y, format, a);
}

// argumentList, when not null, is used instead of the arguments after the format.
template <class... A>
uint16_t PrintInBox(int16_t x, int16_t y, uint16_t outlineColour, uint16_t fillColour, uint16_t pitch, int font,
                    uint16_t* dst, const PrintArgList* argumentList, const char* format, const A&... args) {
    const auto a = fontsdetail::Pack(args...);
    return PrintInBoxList(x, y, outlineColour, fillColour, pitch, font, dst, format,
                          fontsdetail::Choose(argumentList, a));
}

template <class... A>
uint16_t PrintToWindow(int16_t x, int16_t y, int16_t outlineLevel, int16_t fillLevel, uint16_t pitch, int font,
                       uint16_t* dst, const PrintArgList* argumentList, const char* format, const A&... args) {
    const auto a = fontsdetail::Pack(args...);
    return PrintToWindowList(x, y, outlineLevel, fillLevel, pitch, font, dst, format,
                             fontsdetail::Choose(argumentList, a));
}

template <class... A>
uint16_t PrintShaded(int16_t x, int16_t y, int16_t outlineLevel, int16_t fillLevel, uint16_t pitch, int font,
                     const uint16_t* src, uint16_t* dst, const PrintArgList* argumentList, const char* format,
                     const A&... args) {
    const auto a = fontsdetail::Pack(args...);
    return PrintShadedList(x, y, outlineLevel, fillLevel, pitch, font, src, dst, format,
                           fontsdetail::Choose(argumentList, a));
}

template <class... A>
uint16_t PrintText(int font, const PrintArgList* argumentList, const char* format, const A&... args) {
    const auto a = fontsdetail::Pack(args...);
    return PrintTextList(font, format, fontsdetail::Choose(argumentList, a));
}
