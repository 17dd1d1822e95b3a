// fontgen FONT.ttf OUT.cpp: rasterises the game's character set (Mazovia
// codes) at two letter heights into font tables of 256 glyph entries
// ({u16 offset, u8 width, u8 height}) followed by the bitmaps, each glyph a
// fill (2) with a one-pixel outline (1) round it, and writes them as C++.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct CodeChar {
    uint8_t code;
    char32_t ch;
};

// The defined codes: printable ASCII but "/" (the spacing escape), "=" (the
// gap), "<", ">", "[" and "^"; the symbols, Polish, German and French letters
// at their Mazovia places; the check mark.
std::vector<CodeChar> CharacterSet() {
    std::vector<CodeChar> set;
    for (int c = 33; c <= 122; ++c)
        if (c != '/' && c != '=' && c != '<' && c != '>' && c != '[' && c != '^')
            set.push_back({uint8_t(c), char32_t(c)});
    const CodeChar extra[] = {
        {4, U'\u2666'},   {7, U'\u2022'},   {16, U'\u25BA'},  {17, U'\u25C4'},  {24, U'\u2191'},  {25, U'\u2193'},
        {26, U'\u2192'},  {27, U'\u2190'},  {129, U'\u00FC'}, {130, U'\u00E9'}, {132, U'\u00E4'}, {134, U'\u0105'},
        {141, U'\u0107'}, {142, U'\u00C4'}, {143, U'\u0104'}, {144, U'\u0118'}, {145, U'\u0119'}, {146, U'\u0142'},
        {148, U'\u00F6'}, {149, U'\u0106'}, {152, U'\u015A'}, {153, U'\u00D6'}, {154, U'\u00DC'}, {156, U'\u0141'},
        {158, U'\u015B'}, {160, U'\u0179'}, {161, U'\u017B'}, {162, U'\u00F3'}, {163, U'\u00D3'}, {164, U'\u0144'},
        {165, U'\u0143'}, {166, U'\u017A'}, {167, U'\u017C'}, {225, U'\u00DF'}, {226, U'\u0393'}, {251, U'\u2713'},
    };
    set.insert(set.end(), std::begin(extra), std::end(extra));
    std::sort(set.begin(), set.end(), [](const CodeChar& a, const CodeChar& b) { return a.code < b.code; });
    return set;
}

struct Ink {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<uint8_t> bits;  // 1 where inked
};

bool Render(FT_Face face, char32_t ch, Ink& ink) {
    if (FT_Load_Char(face, FT_ULong(ch), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    ink.left = face->glyph->bitmap_left;
    ink.top = face->glyph->bitmap_top;
    ink.width = int(bm.width);
    ink.rows = int(bm.rows);
    ink.advance = int(face->glyph->advance.x >> 6);
    ink.bits.assign(size_t(ink.width) * ink.rows, 0);
    for (int r = 0; r < ink.rows; ++r)
        for (int c = 0; c < ink.width; ++c) {
            const uint8_t byte = bm.buffer[r * bm.pitch + c / 8];
            ink.bits[size_t(r) * ink.width + c] = (byte >> (7 - c % 8)) & 1;
        }
    return true;
}

struct Glyph {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
};

// Fill at 2, and 1 on every empty pixel next to the fill (eight neighbours).
void Outline(Glyph& g) {
    std::vector<uint8_t> out = g.bytes;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            if (g.bytes[size_t(y) * g.width + x]) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < g.width && ny < g.height && g.bytes[size_t(ny) * g.width + nx];
                }
            if (near) out[size_t(y) * g.width + x] = 1;
        }
    g.bytes = out;
}

// A glyph cell: the ink with one pixel of outline on every side, top-aligned
// at the font's letter height with the baseline at the same row for all.
Glyph Cell(const Ink& ink, int height, int baseline, int topRow) {
    Glyph g;
    g.width = std::max(ink.width, 1) + 2;
    g.height = height;
    g.bytes.assign(size_t(g.width) * g.height, 0);
    for (int r = 0; r < ink.rows; ++r) {
        const int y = baseline - ink.top + r;
        if (y < topRow || y >= height - 1) continue;
        for (int c = 0; c < ink.width; ++c)
            if (ink.bits[size_t(r) * ink.width + c]) g.bytes[size_t(y) * g.width + 1 + c] = 2;
    }
    Outline(g);
    return g;
}

// The largest pixel size whose ASCII glyphs (descenders included) fit the
// letter height with their outline.
int FitSize(FT_Face face, const std::vector<CodeChar>& set, int height, int& baseline) {
    for (int px = height * 2; px > 4; --px) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
        int above = 0, below = 0;
        for (const CodeChar& cc : set) {
            Ink ink;
            if (cc.code < 33 || cc.code > 126 || !Render(face, cc.ch, ink)) continue;
            above = std::max(above, ink.top);
            below = std::max(below, ink.rows - ink.top);
        }
        if (above + below + 2 <= height) {
            baseline = 1 + above;
            return px;
        }
    }
    return 0;
}

// The picture glyph at 255: the game's name in a frame.
Glyph NameplateGlyph(FT_Face face) {
    Glyph g;
    g.width = 86;
    g.height = 28;
    g.bytes.assign(size_t(g.width) * g.height, 0);
    for (int x = 1; x < g.width - 1; ++x) g.bytes[size_t(1) * g.width + x] = g.bytes[size_t(26) * g.width + x] = 2;
    for (int y = 1; y < g.height - 1; ++y) g.bytes[size_t(y) * g.width + 1] = g.bytes[size_t(y) * g.width + 84] = 2;
    FT_Set_Pixel_Sizes(face, 0, 15);
    const char32_t name[] = U"Nolt B.";
    std::vector<Ink> inks;
    int total = 0;
    for (const char32_t* p = name; *p; ++p) {
        Ink ink;
        Render(face, *p, ink);
        total += ink.advance;
        inks.push_back(ink);
    }
    int pen = (g.width - total) / 2;
    const int baseline = 19;
    for (const Ink& ink : inks) {
        for (int r = 0; r < ink.rows; ++r)
            for (int c = 0; c < ink.width; ++c) {
                const int x = pen + ink.left + c, y = baseline - ink.top + r;
                if (x > 3 && x < g.width - 4 && y > 3 && y < g.height - 4 && ink.bits[size_t(r) * ink.width + c])
                    g.bytes[size_t(y) * g.width + x] = 2;
            }
        pen += ink.advance;
    }
    Outline(g);
    return g;
}

std::vector<uint8_t> BuildTable(FT_Face face, const std::vector<CodeChar>& set, int height, bool small) {
    int baseline = 0;
    const int px = FitSize(face, set, height, baseline);
    std::fprintf(stderr, "fontgen: %d rows: %d pixel size, baseline row %d\n", height, px, baseline);
    std::vector<uint8_t> table(256 * 4, 0);
    auto entry = [&](int code, size_t offset, int w, int h) {
        table[size_t(code) * 4] = uint8_t(offset);
        table[size_t(code) * 4 + 1] = uint8_t(offset >> 8);
        table[size_t(code) * 4 + 2] = uint8_t(w);
        table[size_t(code) * 4 + 3] = uint8_t(h);
    };
    // The shared blank: 6 x 1, drawn as nothing.
    const size_t blank = table.size();
    table.insert(table.end(), 6, 0);
    for (int c = 0; c < 256; ++c) entry(c, blank, 6, 1);
    if (small) {
        entry(' ', table.size(), 5, 1);
        table.insert(table.end(), 5, 0);
    }
    // "=" in the texts marks a thin gap (before "?" and "!", round a title):
    // drawn as nothing, about half a space wide.
    const int gap = small ? 2 : 3;
    entry('=', table.size(), gap, 1);
    table.insert(table.end(), size_t(gap), 0);
    for (const CodeChar& cc : set) {
        // Letters with accents above capitals (and symbols) that would not fit
        // are drawn a little smaller on the same baseline. In the small font
        // the accents may use the cell's top row (their outline then has no
        // row above it): shrunk to fit below it, its capital umlauts lost
        // their dots.
        const int topRow = small ? 0 : 1;
        Ink ink;
        bool rendered = false;
        for (int size = px; size > 4 && !rendered; --size) {
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
            if (!Render(face, cc.ch, ink)) break;
            rendered = ink.top <= baseline - topRow && ink.rows - ink.top <= height - 1 - baseline;
        }
        if (!rendered) {
            std::fprintf(stderr, "fontgen: no glyph for U+%04X\n", unsigned(cc.ch));
            continue;
        }
        const Glyph g = Cell(ink, height, baseline, topRow);
        entry(cc.code, table.size(), g.width, g.height);
        table.insert(table.end(), g.bytes.begin(), g.bytes.end());
    }
    if (!small) {
        const Glyph g = NameplateGlyph(face);
        entry(255, table.size(), g.width, g.height);
        table.insert(table.end(), g.bytes.begin(), g.bytes.end());
    }
    return table;
}

void WriteArray(FILE* out, const char* name, const std::vector<uint8_t>& t) {
    std::fprintf(out, "const uint8_t %s[%zu] = {\n", name, t.size());
    for (size_t i = 0; i < t.size(); ++i)
        std::fprintf(out, "%s%u,%s", i % 24 == 0 ? "    " : "", unsigned(t[i]), i % 24 == 23 || i + 1 == t.size() ? "\n" : "");
    std::fprintf(out, "};\nconst size_t %sSize = sizeof %s;\n\n", name, name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fontgen FONT.ttf OUT.cpp\n");
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face)) {
        std::fprintf(stderr, "fontgen: cannot open %s\n", argv[1]);
        return 1;
    }
    const std::vector<CodeChar> set = CharacterSet();
    const std::vector<uint8_t> large = BuildTable(face, set, 19, false);
    const std::vector<uint8_t> small = BuildTable(face, set, 12, true);
    if (large.size() > 65535 || small.size() > 65535) {
        std::fprintf(stderr, "fontgen: a table exceeds 64 KiB\n");
        return 1;
    }
    FILE* out = std::fopen(argv[2], "w");
    if (!out) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out,
                 "// The game's two bitmap fonts, rasterised from DejaVu Sans by tools/fontgen.\n"
                 "// Generated: regenerate with the fontdata target instead of editing.\n"
                 "#include \"engine/Fonts.h\"\n\n");
    WriteArray(out, "fontLarge", large);
    WriteArray(out, "fontSmall", small);
    const bool ok = std::fclose(out) == 0;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ok ? 0 : 1;
}
