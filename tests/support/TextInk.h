// A text line as the screen shows it, read back by its fill colour: the runs
// of columns that hold ink, and a check of the gap that a "=" inside a text
// leaves there against the same text drawn without it and with spaces for it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Fonts.h"
#include "engine/Screen.h"

namespace textink {

struct Run {
    int from, to;  // columns [from, to)
};

using IsFill = std::function<bool(uint16_t)>;

// The runs of columns in [left, right) that hold a fill pixel in rows
// [top, top + rows) of the pixels (pitch).
inline std::vector<Run> InkRuns(const uint16_t* pixels, int pitch, int left, int right, int top, int rows,
                                const IsFill& fill) {
    std::vector<Run> runs;
    for (int x = left; x < right; ++x) {
        bool ink = false;
        for (int y = top; y < top + rows && !ink; ++y) ink = fill(pixels[size_t(y) * pitch + size_t(x)]);
        if (!ink) continue;
        if (!runs.empty() && runs.back().to == x) ++runs.back().to;
        else runs.push_back({x, x + 1});
    }
    return runs;
}

inline int Rows(int font) { return FontGlyph(font, 'A').height; }

// The text drawn alone, on black, by the font's own routine.
inline std::vector<Run> InkRunsOf(int font, const std::string& text) {
    constexpr uint16_t FILL = 0xFFFF;
    std::vector<uint16_t> line(size_t(VIEW_WIDTH) * Rows(font), 0);
    DrawText(2, 0, 0x0001, FILL, VIEW_WIDTH, font, text.c_str(), line.data());
    return InkRuns(line.data(), VIEW_WIDTH, 0, VIEW_WIDTH, 0, Rows(font), [](uint16_t c) { return c == FILL; });
}

inline std::string Replaced(const char* text, const char* by) {
    std::string s;
    for (const char* p = text; *p; ++p) {
        if (*p == '=') s += by;
        else s += *p;
    }
    return s;
}

inline int Extent(const std::vector<Run>& runs) { return runs.empty() ? 0 : runs.back().to - runs.front().from; }

// The line of `text` that the view shows from row `top` between columns left
// and right, its fill told by `fill`: the same ink as the text without its
// "=" marks, piece for piece, spread by a gap at each mark that is no wider
// than a space there would leave.
inline void ExpectTheMarksDrawnAsGaps(const uint16_t* view, int left, int right, int top, int font,
                                      const IsFill& fill, const char* text) {
    ASSERT_NE(std::string(text).find('='), std::string::npos) << text;
    const std::vector<Run> shown = InkRuns(view, VIEW_WIDTH, left, right, top, Rows(font), fill);
    const std::vector<Run> without = InkRunsOf(font, Replaced(text, ""));
    const std::vector<Run> spaced = InkRunsOf(font, Replaced(text, " "));
    ASSERT_EQ(shown.size(), without.size()) << "pieces of ink in the drawn line of " << text;
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].to - shown[i].from, without[i].to - without[i].from) << "piece " << i << " of " << text;
    EXPECT_GT(Extent(shown), Extent(without)) << text;
    EXPECT_LE(Extent(shown), Extent(spaced)) << text;
}

}  // namespace textink
