/*
 * Checks the two glyph tables and the text routines built on them. Every code's entry must stay
 * inside its table, defined characters must be top-aligned bitmaps of outline (1) and fill (2)
 * pixels, and undefined codes share one blank glyph. TextWidth, DrawText and the shaded variants
 * are checked against widths and bitmaps read back through FontGlyph, so a table change that keeps
 * these rules still passes. FormatText's directives are pinned case by case, and each Print call
 * is compared with formatting, then measuring or drawing, the same string by hand.
 */
#include "engine/Fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/Pixels.h"
#include "support/DisplayFixture.h"

namespace {

// Builds the set of codes both fonts must draw: printable codes 33 to 122 minus six characters
// (84), plus 36 listed control and high codes. The test asserts 120 in all, so a glyph added to
// the fonts needs its code added here too.
std::set<int> DefinedCodes() {
    std::set<int> codes;
    for (int c = 33; c <= 122; ++c)
        if (c != '/' && c != '=' && c != '<' && c != '>' && c != '[' && c != '^') codes.insert(c);
    for (int c : {4, 7, 16, 17, 24, 25, 26, 27, 134, 141, 143, 144, 145, 146, 149, 152, 156, 158, 160, 161, 162, 163,
                  164, 165, 166, 167, 129, 130, 132, 142, 148, 153, 154, 225, 226, 251})
        codes.insert(c);
    return codes;
}

// Font 0 reads fontLarge and any other font reads fontSmall. The offset indexes one byte per
// pixel, row by row, each row g.width long.
const uint8_t* Bitmap(int font, uint8_t code) {
    return (font ? fontSmall : fontLarge) + FontGlyph(font, code).offset;
}

TEST(FontTables, DefineExactlyTheCharacterSet) {
    const std::set<int> defined = DefinedCodes();
    ASSERT_EQ(defined.size(), 120u);
    struct FontCase {
        int font;
        size_t size;
        int letterHeight;
    };
    // Every defined glyph must span the font's full letter height, 19 rows in the large font and
    // 12 in the small one.
    for (const FontCase& f : {FontCase{FONT_LARGE, fontLargeSize, 19}, FontCase{1, fontSmallSize, 12}}) {
        SCOPED_TRACE(f.font);
        ASSERT_LT(f.size, 65536u);
        // Code 200 is undefined in both fonts, so its entry is the shared blank that the final
        // branch compares every other undefined code against.
        const GlyphEntry blank = FontGlyph(f.font, 200);
        EXPECT_EQ(blank.width, 6);
        EXPECT_EQ(blank.height, 1);
        for (int c = 0; c < 256; ++c) {
            const GlyphEntry g = FontGlyph(f.font, uint8_t(c));
            // Checked for all 256 codes, defined or not, so no entry can read past the end of its
            // table.
            ASSERT_LE(size_t(g.offset) + size_t(g.width) * g.height, f.size) << c;
            if (defined.count(c)) {
                EXPECT_EQ(g.height, f.letterHeight) << c;  // top-aligned, blank rows included
                EXPECT_GT(g.width, 2) << c;
                const uint8_t* bits = Bitmap(f.font, uint8_t(c));
                bool fill = false;
                for (int i = 0; i < g.width * g.height; ++i) {
                    // Only values 0, 1 and 2 may appear, and each defined glyph needs at least one
                    // fill pixel.
                    ASSERT_LE(bits[i], 2) << c;
                    fill |= bits[i] == 2;
                }
                EXPECT_TRUE(fill) << c;
            } else if (c == ' ' && f.font) {
                EXPECT_EQ(g.width, 5);  // the small font's own space
                EXPECT_EQ(g.height, 1);
            } else if (c == '=') {
                // The texts' gap mark: a blank narrower than the space.
                EXPECT_GT(g.width, 0);
                // '=' is left out of DefinedCodes. In both fonts it must be an all-zero glyph at
                // least one pixel wide and narrower than the space.
                EXPECT_LT(g.width, FontGlyph(f.font, ' ').width);
                const uint8_t* bits = Bitmap(f.font, uint8_t(c));
                for (int i = 0; i < g.width * g.height; ++i) EXPECT_EQ(bits[i], 0) << i;
            } else if (c == 255 && !f.font) {
                // Only the large font gives code 255 its own glyph, 86 by 28 pixels.
                EXPECT_EQ(g.width, 86);
                EXPECT_EQ(g.height, 28);
            } else {
                // Remaining codes must point at the blank's own bytes, not merely match its size.
                EXPECT_EQ(g.offset, blank.offset) << c;
                EXPECT_EQ(g.width, 6) << c;
                EXPECT_EQ(g.height, 1) << c;
            }
        }
    }
}

// The pieces of a glyph's fill (eight neighbours touch).
int FillPieces(int font, uint8_t code) {
    // Counts 8-connected pieces of fill with an explicit stack. Only value 2 is followed, so a dot
    // forms its own piece only if none of its fill touches the letter's fill, even diagonally.
    const GlyphEntry g = FontGlyph(font, code);
    const uint8_t* bits = Bitmap(font, code);
    std::vector<bool> seen(size_t(g.width) * g.height, false);
    int pieces = 0;
    for (int i = 0; i < g.width * g.height; ++i) {
        if (bits[i] != 2 || seen[size_t(i)]) continue;
        ++pieces;
        std::vector<int> todo{i};
        seen[size_t(i)] = true;
        while (!todo.empty()) {
            const int p = todo.back();
            todo.pop_back();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // p is a row-major index, so column and row come from dividing by the width. q
                    // can fall outside the glyph, which is why the bounds tests come before
                    // bits[q] is read.
                    const int x = p % g.width + dx, y = p / g.width + dy;
                    const int q = y * g.width + x;
                    if (x < 0 || y < 0 || x >= g.width || y >= g.height || bits[q] != 2 || seen[size_t(q)]) continue;
                    seen[size_t(q)] = true;
                    todo.push_back(q);
                }
        }
    }
    return pieces;
}

// A dotted capital must have exactly its bare letter's pieces plus its dots. A dot merged into the
// body, or one lost, changes the count.
TEST(FontTables, CapitalsKeepTheirDots) {
    // Mazovia capitals with dots above, their bare letters and the dots.
    struct Dotted {
        uint8_t code;
        char bare;
        int dots;
    };
    for (int font : {FONT_LARGE, 1})
        for (const Dotted& d : {Dotted{142, 'A', 2}, Dotted{153, 'O', 2}, Dotted{154, 'U', 2}, Dotted{161, 'Z', 1}})
            EXPECT_EQ(FillPieces(font, d.code), FillPieces(font, uint8_t(d.bare)) + d.dots)
                << "font " << font << " code " << int(d.code);
}

TEST(TextWidth, SpacingEscapesAndUndefinedCodes) {
    for (int font : {0, 1}) {
        const int a = FontGlyph(font, 'A').width, b = FontGlyph(font, 'B').width;
        struct Case {
            const char* text;
            int width;
        };
        // Each glyph adds its width plus a spacing that starts at 1, and "/" with a digit sets
        // that spacing for the glyphs after it. So "A/3B" gives a + 1 for A and b + 3 for B, while
        // "/0AB" gives a + b.
        const Case cases[] = {
            {"", 0},
            {"AB", a + 1 + b + 1},
            {"/0AB", a + b},
            {"A/3B", a + 1 + b + 3},
            {"<", 6 + 1},         // undefined: the blank glyph
            {"\x01", 6 + 1},      // control codes are glyph codes too
            {"A/", a + 1},        // a final "/" ends the text
            {"/<A", 6 + 1 + a + 1},  // "/" before a non-digit is dropped
        };
        for (const Case& c : cases) EXPECT_EQ(TextWidth(font, c.text), c.width) << font << " " << c.text;
    }
    // Only the small font has its own 5-wide space; the large font's space is the 6-wide blank.
    EXPECT_EQ(TextWidth(1, " "), 5 + 1);
    EXPECT_EQ(TextWidth(0, " "), 6 + 1);
}

TEST(DrawText, OutlineAndFillClasses) {
    constexpr int W = 80, H = 30;
    std::vector<uint16_t> dst(W * H, 0x1234);
    // Pixels valued 1 take the first colour (0xAAAA) and pixels valued 2 take the second. Zero
    // pixels, and the whole blank glyph, leave the buffer as it was.
    DrawText(3, 2, 0xAAAA, 0x5555, W, 0, "<A", dst.data());
    const GlyphEntry g = FontGlyph(0, 'A');
    const uint8_t* bits = Bitmap(0, 'A');
    // The blank glyph is 6 wide plus 1 of spacing, so 'A' starts at x 10.
    const int x0 = 3 + 6 + 1;  // after the undefined "<"
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint16_t want = 0x1234;
            if (x >= x0 && x < x0 + g.width && y >= 2 && y < 2 + g.height) {
                const uint8_t b = bits[(y - 2) * g.width + (x - x0)];
                want = b == 0 ? 0x1234 : (b == 1 ? 0xAAAA : 0x5555);
            }
            ASSERT_EQ(dst[y * W + x], want) << x << "," << y;
        }
}

TEST(DrawText, ShadingUnderGlyphs) {
    constexpr int W = 40, H = 24;
    std::vector<uint16_t> src(W * H, 0xFFFF), dst(W * H, 0x0F0F), inPlace(W * H, 0xFFFF);
    // The in-place call darkens the buffer with ShadeColour, level 32 under outline and 16 under
    // fill. The To variant shades src into dst and leaves dst untouched where the glyph is
    // transparent.
    DrawTextShaded(0, 0, 32, 16, W, 0, "o", inPlace.data());
    DrawTextShadedTo(0, 0, 32, 16, W, 0, "o", src.data(), dst.data());
    const GlyphEntry g = FontGlyph(0, 'o');
    const uint8_t* bits = Bitmap(0, 'o');
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const uint8_t b = bits[y * g.width + x];
            const uint16_t shaded = b == 0 ? 0xFFFF : ShadeColour(0xFFFF, b == 1 ? 32 : 16);
            ASSERT_EQ(inPlace[y * W + x], shaded);
            ASSERT_EQ(dst[y * W + x], b == 0 ? 0x0F0F : shaded);
        }
}

TEST(Format, Directives) {
    struct Case {
        const char* format;
        std::vector<PrintArg> args;
        std::string out;
    };
    const std::string longText(200, 'x');
    const std::string str = "str";
    // Width digits are not parsed ("%5d" prints "5d"); an unknown directive prints its letter, and
    // a lone final '%' is dropped. %u prints signed and hex is uppercase. %c takes a string's
    // first character. %f keeps ten decimals with trailing zeros trimmed, so a tiny negative value
    // prints 0. Ints and doubles convert to whatever the directive wants, truncating 2.9 to 2.
    // Missing arguments print nothing.
    const std::vector<Case> cases = {
        {"%5d", {3}, "5d"},
        {"100%%", {}, "100%"},
        {"%d %D", {-7, 12}, "-7 12"},
        {"%u", {-1}, "-1"},
        {"%u", {4294967295u}, "-1"},
        {"%x %X", {255, 0xDEADBEEFu}, "FF DEADBEEF"},
        {"%c%C", {"hello", "World"}, "hW"},
        {"%c", {""}, ""},
        {"[%s]", {"Mazovia \x86\x91"}, "[Mazovia \x86\x91]"},
        {"%s", {str}, "str"},
        {"%s", {static_cast<const char*>(nullptr)}, ""},
        {"%s%d", {}, ""},
        {"%f|%f|%f|%F", {2.5, 3.0, 0.25, 0.05}, "2.5|3|0.25|0.05"},
        {"%f|%f|%f", {-1.5, 0.0, -0.0}, "-1.5|0|0"},
        {"%f", {-0.00000000001}, "0"},
        {"%f", {1.0 / 3.0}, "0.3333333333"},
        {"%f", {0.1f}, "0.1000000015"},
        {"%f", {7}, "7"},
        {"%d", {2.9}, "2"},
        {"%q%", {}, "q"},
        {"Nierozpoznana komenda : %d w %d\n", {164, 3}, "Nierozpoznana komenda : 164 w 3\n"},
    };
    for (const Case& c : cases) {
        char out[PRINT_BUFFER_SIZE];
        FormatText(out, c.format, c.args);
        EXPECT_EQ(std::string(out), c.out) << c.format;
    }
    char out[PRINT_BUFFER_SIZE];
    const PrintArg big[] = {longText.c_str()};
    // Output is cut at 119 characters and the return value is the length written. A 1e300 float is
    // cut the same way.
    EXPECT_EQ(FormatText(out, "%s", big), 119u);
    EXPECT_EQ(std::string(out), longText.substr(0, 119));
    const PrintArg huge[] = {1e300};
    EXPECT_EQ(FormatText(out, "%f", huge), 119u);
}

TEST(Print, MeasuresAndDraws) {
    // A null list means the trailing arguments are formatted. The text is then only measured, and
    // the width returned.
    const uint16_t width = PrintText(1, nullptr, "Score %d", 42);
    EXPECT_EQ(width, TextWidth(1, "Score 42"));
    constexpr int W = 200, H = 20;
    std::vector<uint16_t> dst(W * H, 0);
    // PrintInBox must draw exactly what DrawText draws for the formatted string, and return the
    // same width.
    EXPECT_EQ(PrintInBox(0, 0, 1, 2, W, 1, dst.data(), nullptr, "Score %d", 42), width);
    std::vector<uint16_t> expect(W * H, 0);
    DrawText(0, 0, 1, 2, W, 1, "Score 42", expect.data());
    EXPECT_EQ(dst, expect);

    // A prepared list wins over the trailing arguments.
    const PrintArg prepared[] = {7};
    const PrintArgList list(prepared);
    // A non-null list supplies the arguments, so 7 is printed and 12345 is ignored.
    EXPECT_EQ(PrintText(0, &list, "%d", 12345), TextWidth(0, "7"));
    std::vector<uint16_t> shade(W * H, 0xFFFF), src(W * H, 0xFFFF), to(W * H, 0);
    EXPECT_EQ(PrintToWindow(0, 0, 10, 6, W, 1, shade.data(), &list, "%d"), TextWidth(1, "7"));
    EXPECT_EQ(PrintShaded(0, 0, 10, 6, W, 1, src.data(), to.data(), nullptr, "%s", "7"), TextWidth(1, "7"));
    std::vector<uint16_t> shadeWant(W * H, 0xFFFF);
    DrawTextShaded(0, 0, 10, 6, W, 1, "7", shadeWant.data());
    EXPECT_EQ(shade, shadeWant);
}

TEST(Print, PrintAtDrawsABlackBoxOnTheSurface) {
    testsupport::MemorySurface surface(0x0BAD);
    // PrintAt uses the large font on the display surface: outline 0x00F7 and fill 0xFFFF over a
    // zero box 23 rows tall and exactly the text's width.
    const uint16_t width = PrintAt(10, 20, "Load %s", "SC001");
    EXPECT_EQ(width, TextWidth(0, "Load SC001"));
    int outline = 0, fill = 0;
    for (int y = 20; y < 43; ++y)
        for (int x = 10; x < 10 + width; ++x) {
            const uint16_t v = surface.at(x, y);
            ASSERT_TRUE(v == 0 || v == 0x00F7 || v == 0xFFFF) << x << "," << y;
            outline += v == 0x00F7;
            fill += v == 0xFFFF;
        }
    EXPECT_GT(outline, 0);
    EXPECT_GT(fill, 0);
    EXPECT_EQ(surface.at(10 + width, 20), 0x0BAD);
    EXPECT_EQ(surface.at(10, 43), 0x0BAD);
    // A text wider than the scratch is cut at 640 pixels, not wrapped.
    const std::string wide(110, 'W');
    // 110 'W' glyphs exceed 640 pixels, so the surface past column 639 keeps its own colour.
    PrintAt(0, 100, "%s", wide);
    EXPECT_EQ(surface.at(640, 105), 0x0BAD);
}

}  // namespace
