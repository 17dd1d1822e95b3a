/*
 * Checks the 16-bit pixel routines: run-length unpacking of palette pictures and of blocks with
 * their size limits, 565/555 conversion, drawing onto the screen surface with clipping, shading
 * tables and copies, fading, rectangle copies and scaled palette drawing. The Surface fixture
 * points drawPixels at a vector of exactly BACK_BUFFER_WIDTH by BACK_BUFFER_HEIGHT words filled
 * with 0x1234, so any pixel still 0x1234 was not written. Pbm and Pic build pictures in word
 * buffers and cast them to PbmPicture and Picture. The random tests check that hostile streams
 * stay in bounds and that cropped scaled drawing equals the matching part of the full drawing.
 */
#include "engine/Pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/Screen.h"

namespace {

// An in-memory back buffer the draw-surface routines point at.
class Surface : public ::testing::Test {
protected:
    // screenIs555 = 0 stores 565 pixels as given; the Screen555 test switches it on.
    void SetUp() override {
        surface.assign(size_t(BACK_BUFFER_WIDTH) * BACK_BUFFER_HEIGHT, 0x1234);
        drawPixels = surface.data();
        drawPitch = BACK_BUFFER_WIDTH;
        screenIs555 = 0;
    }
    void TearDown() override {
        drawPixels = nullptr;
        drawPitch = 0;
        screenIs555 = 0;
    }
    // Row-major with the buffer width as pitch, so At(1023, 479) is the last word.
    uint16_t& At(int x, int y) { return surface[size_t(y) * BACK_BUFFER_WIDTH + x]; }
    std::vector<uint16_t> surface;
};

// Width and height little-endian, then PBM_PALETTE_SIZE two-byte palette entries, entry i holding
// bytes i*3 and i; the rest of PBM_HEADER_BYTES stays zero.
std::vector<uint8_t> PbmHeader(uint16_t w, uint16_t h) {
    std::vector<uint8_t> v(PBM_HEADER_BYTES, 0);
    v[0] = uint8_t(w);
    v[1] = uint8_t(w >> 8);
    v[2] = uint8_t(h);
    v[3] = uint8_t(h >> 8);
    for (int i = 0; i < PBM_PALETTE_SIZE; ++i) {
        v[4 + 2 * i] = uint8_t(i * 3);
        v[5 + 2 * i] = uint8_t(i);
    }
    return v;
}

// A palette picture in a properly aligned buffer.
struct Pbm {
    // Half the byte count plus one word gives the cast 2-byte alignment and covers an odd byte
    // count.
    Pbm(uint16_t w, uint16_t h) : bytes(PbmPictureBytes(w, h) / 2 + 1, 0) {
        pic()->width = w;
        pic()->height = h;
    }
    PbmPicture* pic() { return reinterpret_cast<PbmPicture*>(bytes.data()); }
    std::vector<uint16_t> bytes;
};

struct Pic {
    // Two leading words for width and height, then w*h pixels.
    Pic(uint16_t w, uint16_t h) : words(2 + size_t(w) * h, 0) {
        pic()->width = w;
        pic()->height = h;
    }
    Picture* pic() { return reinterpret_cast<Picture*>(words.data()); }
    std::vector<uint16_t> words;
};

struct RleCase {
    const char* name;
    uint16_t w, h;
    std::vector<uint8_t> stream;
    int32_t result;
    std::vector<uint8_t> pixels;
};

// An even stream byte is one pixel; an odd byte b is a run of value b-1 whose length is the next
// byte, so {9, 4} gives four 8s. Runs are cut at w*h, and a stream that ends before w*h pixels
// returns -1 with the rest zeroed. The result grows by one per pixel: 263 for three, 264 for four.
TEST(Unpack, PbmStreams) {
    const std::vector<RleCase> cases = {
        {"literals", 3, 1, {2, 4, 6}, 263, {2, 4, 6}},
        {"run", 4, 1, {9, 4}, 264, {8, 8, 8, 8}},
        {"run count 0 produces nothing", 2, 1, {7, 0, 2, 4}, 262, {2, 4}},
        {"run ends exactly at the end", 2, 2, {2, 5, 3}, 264, {2, 4, 4, 4}},
        {"run past the end is cut", 2, 1, {5, 200, 8}, 262, {4, 4}},
        {"rows run on", 2, 2, {11, 3, 2}, 264, {10, 10, 10, 2}},
        {"stream ends early", 3, 1, {2}, -1, {2, 0, 0}},
        {"count byte missing", 3, 1, {2, 5}, -1, {2, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> src = PbmHeader(c.w, c.h);
        src.insert(src.end(), c.stream.begin(), c.stream.end());
        std::vector<uint8_t> dst(PbmPictureBytes(c.w, c.h), 0xEE);
        EXPECT_EQ(UnpackRlePbm(src.data(), src.size(), dst.data(), dst.size()), c.result);
        EXPECT_EQ(0, std::memcmp(dst.data(), src.data(), PBM_HEADER_BYTES));
        EXPECT_EQ(std::vector<uint8_t>(dst.begin() + PBM_HEADER_BYTES, dst.end()), c.pixels);
    }
}

// A target one byte short of PbmPictureBytes is refused before anything is written, and a 259-byte
// source is too short for the header.
TEST(Unpack, PbmRefusesShortHeaderAndSmallTarget) {
    std::vector<uint8_t> src = PbmHeader(100, 100);
    src.push_back(2);
    std::vector<uint8_t> dst(PbmPictureBytes(100, 100) - 1, 0xEE);
    EXPECT_EQ(UnpackRlePbm(src.data(), src.size(), dst.data(), dst.size()), -1);
    EXPECT_EQ(dst[0], 0xEE);  // nothing written
    EXPECT_EQ(UnpackRlePbm(src.data(), 259, dst.data(), dst.size()), -1);
}

// PictureSizeFits needs each side at most PICTURE_MAX_SIDE and w*h at most the limit: 10 x 10 fits
// in 100 but not in 99.
TEST(Unpack, HeaderSizesAreBoundByTheDataAndTheLargestPicture) {
    struct Case {
        uint32_t w, h;
        uint64_t most;
        bool fits;
    } cases[] = {
        {1016, 480, UINT64_MAX, true},
        {PICTURE_MAX_SIDE, PICTURE_MAX_SIDE, UINT64_MAX, true},
        {PICTURE_MAX_SIDE + 1, 1, UINT64_MAX, false},
        {1, PICTURE_MAX_SIDE + 1, UINT64_MAX, false},
        {65535, 65535, UINT64_MAX, false},
        {10, 10, 100, true},
        {10, 10, 99, false},
        {0, 0, 0, true},
    };
    for (const Case& c : cases) EXPECT_EQ(PictureSizeFits(c.w, c.h, c.most), c.fits) << c.w << "x" << c.h;
    // A two-byte run gives 255 pixels; a last odd byte one more.
    EXPECT_EQ(PbmStreamPixels(0), 0u);
    EXPECT_EQ(PbmStreamPixels(2), 255u);
    EXPECT_EQ(PbmStreamPixels(5), 511u);
    std::vector<uint8_t> pbm(PBM_HEADER_BYTES, 0);
    pbm[0] = 255;  // 255 x 1
    pbm[2] = 1;
    // A header alone gives no pixels for 255 x 1; the run {3, 255} then gives exactly 255.
    EXPECT_FALSE(PackedPbmFits(pbm.data(), pbm.size()));
    pbm.insert(pbm.end(), {3, 255});
    EXPECT_TRUE(PackedPbmFits(pbm.data(), pbm.size()));
    // 256 x 1 needs one pixel more than the two stream bytes can give.
    pbm[0] = 0;  // 256 x 1
    pbm[1] = 1;
    EXPECT_FALSE(PackedPbmFits(pbm.data(), pbm.size()));
    EXPECT_FALSE(PackedPbmFits(pbm.data(), PBM_HEADER_BYTES - 1));
}

// Block stream: plain bytes are copied, 0xFF 0xFF is one 0xFF, and 0xFF v n is a run of n bytes v.
// Output stops at total, so trailing stream bytes are ignored; a stream that ends first returns -1
// with the rest zeroed.
TEST(Unpack, Blocks) {
    struct Case {
        const char* name;
        uint32_t total;
        std::vector<uint8_t> stream;
        int32_t result;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"literals", 11, {1, 2, 3}, 11, {1, 2, 3}},
        {"escaped 0xFF", 9, {0xFF, 0xFF, 1}, 9, {0xFF}},
        {"run", 13, {7, 0xFF, 0, 4}, 13, {7, 0, 0, 0, 0}},
        {"count 0", 10, {0xFF, 9, 0, 1, 2}, 10, {1, 2}},
        {"run ends exactly", 11, {5, 0xFF, 6, 2}, 11, {5, 6, 6}},
        {"run past the end is cut", 10, {0xFF, 3, 250, 9}, 10, {3, 3}},
        {"empty block", 8, {}, 8, {}},
        {"truncated escape", 11, {1, 0xFF, 4}, -1, {1, 0, 0}},
        {"stream ends early", 12, {1, 2}, -1, {1, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The total is little-endian in the first two bytes and counts these 8 header bytes; all 8
        // are copied through, as the memcmp checks.
        std::vector<uint8_t> src = {uint8_t(c.total), uint8_t(c.total >> 8), 0, 0, 0xA1, 0xB2, 0xC3, 0xD4};
        src.insert(src.end(), c.stream.begin(), c.stream.end());
        std::vector<uint8_t> dst(c.total, 0xEE);
        EXPECT_EQ(UnpackRleBlock(src.data(), src.size(), dst.data(), dst.size()), c.result);
        EXPECT_EQ(0, std::memcmp(dst.data(), src.data(), 8));
        EXPECT_EQ(std::vector<uint8_t>(dst.begin() + 8, dst.end()), c.bytes);
    }
}

// Totals below 8 (7) or above the target (65 for 64 bytes) are refused with nothing written, and
// so is a source shorter than the 8-byte header.
TEST(Unpack, BlockRefusesBadTotals) {
    std::vector<uint8_t> dst(64, 0xEE);
    const std::vector<uint8_t> tooSmall = {7, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(UnpackRleBlock(tooSmall.data(), tooSmall.size(), dst.data(), dst.size()), -1);
    const std::vector<uint8_t> tooBig = {65, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(UnpackRleBlock(tooBig.data(), tooBig.size(), dst.data(), dst.size()), -1);
    EXPECT_EQ(dst[0], 0xEE);
    EXPECT_EQ(UnpackRleBlock(tooSmall.data(), 7, dst.data(), dst.size()), -1);
}

// No results are checked: the test passes if neither routine reads or writes out of bounds, which
// a sanitizer would report.
TEST(Unpack, HostileStreamsStayInBounds) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> src(rng() % 600);
        for (auto& b : src) b = uint8_t(rng());
        std::vector<uint8_t> dst(rng() % 2000);
        UnpackRlePbm(src.data(), src.size(), dst.data(), dst.size());
        UnpackRleBlock(src.data(), src.size(), dst.data(), dst.size());
    }
}

// 565 to 555 drops green's lowest bit: 0x07E0 becomes 0x03E0 and comes back as 0x07C0, and 0x0020,
// that bit alone, becomes 0; red and blue keep their values.
TEST(Pixel555, Conversions) {
    struct Case {
        uint16_t c565, c555, back;
    };
    for (const Case& c : {Case{0xF800, 0x7C00, 0xF800}, Case{0x07E0, 0x03E0, 0x07C0}, Case{0x001F, 0x001F, 0x001F},
                          Case{0xFFFF, 0x7FFF, 0xFFDF}, Case{0x0020, 0x0000, 0x0000}}) {
        EXPECT_EQ(ToRgb555(c.c565), c.c555) << std::hex << c.c565;
        EXPECT_EQ(FromRgb555(c.c555), c.back) << std::hex << c.c565;
    }
}

// With screenIs555 set, writes convert 565 to 555 and GrabScreenRect converts back, so 0x07E0
// returns as 0x07C0; the keyed copy skips source pixels of 0.
TEST_F(Surface, Screen555WritesAndGrabsConverted) {
    screenIs555 = 1;
    PutPixel(10, 20, 0xF800);
    EXPECT_EQ(At(10, 20), 0x7C00);
    const uint16_t row[4] = {0x07E0, 0, 0xF800, 0x001F};
    CopyRectToScreen(100, 5, 4, 1, 4, 0, 0, row);
    EXPECT_EQ(At(100, 5), 0x03E0);
    EXPECT_EQ(At(101, 5), 0x0000);
    CopyRectToScreenKeyed(200, 5, 4, 1, 4, 0, 0, row);
    EXPECT_EQ(At(201, 5), 0x1234);  // 0 leaves the screen pixel
    EXPECT_EQ(At(202, 5), 0x7C00);
    uint16_t back[4] = {};
    GrabScreenRect(100, 5, 4, 1, 4, 0, 0, back);
    EXPECT_EQ(back[0], 0x07C0);
    EXPECT_EQ(back[2], 0xF800);
    Pic pic(2, 1);
    pic.pic()->pixels[0] = 0x07E0;
    pic.pic()->pixels[1] = 0xFFFF;
    DrawPictureToScreen(0, 0, pic.pic());
    EXPECT_EQ(At(0, 0), 0x03E0);
    EXPECT_EQ(At(1, 0), 0x7FFF);
}

// PutPixel ignores x outside 0 to 639 and y outside 0 to 479, though the surface is wider, and -1
// does not wrap. Pictures at negative positions and a null picture draw nothing.
TEST_F(Surface, GuardsAndNegativeCoordinates) {
    PutPixel(640, 0, 1);
    PutPixel(-1, 0, 1);
    PutPixel(0, 480, 1);
    PutPixel(639, 479, 7);
    EXPECT_EQ(At(639, 479), 7);
    EXPECT_EQ(At(640, 0), 0x1234);
    EXPECT_EQ(At(1023, 479), 0x1234);  // -1 does not wrap to the end

    Pic pic(3, 2);
    for (auto& p : pic.words) p = 0x5555;
    pic.pic()->width = 3;
    pic.pic()->height = 2;
    DrawPictureToScreen(-1, 0, pic.pic());
    DrawPictureToScreen(0, -1, pic.pic());
    DrawPictureToScreen(0, 0, nullptr);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(x, 0), 0x1234);

    const uint16_t buf[3] = {1, 2, 3};
    // x = -1 is taken as 0, so buf lands at columns 0 to 2; zero width writes nothing, and a null
    // drawPixels stops both routines.
    CopyRectToScreen(-1, 3, 3, 1, 3, 0, 0, buf);
    EXPECT_EQ(At(0, 3), 1);
    EXPECT_EQ(At(2, 3), 3);
    CopyRectToScreen(0, 4, 0, 1, 3, 0, 0, buf);
    EXPECT_EQ(At(0, 4), 0x1234);

    drawPixels = nullptr;
    PutPixel(1, 1, 9);
    CopyRectToScreen(0, 1, 3, 1, 3, 0, 0, buf);
    EXPECT_EQ(At(1, 1), 0x1234);
}

// Pictures that reach past the right or bottom edge are cut at the last column and row; wrapped
// writes would show in other rows.
TEST_F(Surface, PicturesCrossingTheEdgeAreClipped) {
    // The surface vector is exactly 1024 x 480: ASan would catch a write past it.
    Pic pic(40, 30);
    for (size_t i = 2; i < pic.words.size(); ++i) pic.words[i] = 0x4444;
    DrawPictureToScreen(1010, 470, pic.pic());
    EXPECT_EQ(At(1023, 479), 0x4444);
    EXPECT_EQ(At(1009, 479), 0x1234);
    EXPECT_EQ(At(1010, 0), 0x1234);  // nothing wrapped into the next rows

    Pbm pbm(40, 30);
    // Pixel byte 2 selects palette entry 1, the byte shifted right once.
    pbm.pic()->palette[1] = 0x2222;
    std::memset(pbm.pic()->pixels, 2, 40 * 30);
    DrawPbmToScreen(1000, 460, pbm.pic());
    EXPECT_EQ(At(1023, 479), 0x2222);
    // Scaled drawing with whole step 1 and no skips, clipped the same way.
    DrawPbmScaledToScreen(1000, 470, 40, 30, 0, 1, 0, 0, pbm.pic());
    EXPECT_EQ(At(1000, 470), 0x2222);

    std::vector<uint16_t> buf(64 * 64, 0x3333);
    CopyRectToScreen(1000, 470, 64, 64, 64, 0, 0, buf.data());
    CopyRectToScreenKeyed(1000, 470, 64, 64, 64, 0, 0, buf.data());
    GrabScreenRect(1000, 470, 64, 64, 64, 0, 0, buf.data());
    EXPECT_EQ(At(1023, 479), 0x3333);
}

// Rounds v*(32-level)/32 to nearest with an exact half going down: v = 1 at level 16 gives 16/32,
// remainder 16, result 0.
int RuleShade(int v, int level) {
    const int num = v * (32 - level);
    int q = num / 32;
    if ((num % 32) * 2 > 32) ++q;  // exact half goes down
    return q;
}

// Blue entries are at least 1 below 64 and 0 from 64 on; green is shifted up 5 bits and red up 11,
// with red 0 from 32 on.
TEST(Shading, TablesFollowTheRule) {
    for (int L = 0; L < SHADE_LEVELS; ++L) {
        for (int v = 0; v < 64; ++v) {
            EXPECT_EQ(shadeTables.blue[L][v], std::max(1, RuleShade(v, L))) << L << " " << v;
            EXPECT_EQ(shadeTables.green[L][v], RuleShade(v, L) << 5) << L << " " << v;
        }
        for (int v = 64; v < 128; ++v) EXPECT_EQ(shadeTables.blue[L][v], 0);
        for (int v = 0; v < 32; ++v) EXPECT_EQ(shadeTables.red[L][v], RuleShade(v, L) << 11);
        for (int v = 32; v < 64; ++v) EXPECT_EQ(shadeTables.red[L][v], 0);
    }
}

// Level 0 keeps colours but turns 0 into 1, and level 32 gives 1 for any colour. At level 16
// white's red 31 gives 15.5, rounded down to 15; green 63 gives 31.5, down to 31.
TEST(Shading, TellingLevels) {
    struct Case {
        int level;
        uint16_t in, out;
    };
    const Case cases[] = {
        {0, 0x1234, 0x1234}, {0, 0x0000, 0x0001}, {16, 0xFFFF, (15 << 11) | (31 << 5) | 15},
        {31, 0xFFFF, (1 << 11) | (2 << 5) | 1},   {32, 0xFFFF, 0x0001}, {32, 0x0000, 0x0001},
    };
    for (const Case& c : cases) EXPECT_EQ(ShadeColour(c.in, c.level), c.out) << c.level << " " << std::hex << c.in;
}

// At level 32 each shaded pixel becomes 1; the keyed copy leaves the destination where the source
// is 0, the plain copy shades that 0 too.
TEST(Shading, ShadedCopies) {
    uint16_t buf[6] = {0xFFFF, 0, 0xF800, 0x07E0, 0, 0x001F};
    uint16_t dst[6] = {9, 9, 9, 9, 9, 9};
    CopyRectShadedKeyed(0, 0, 3, 2, 32, 3, buf, 0, 0, 3, dst);
    EXPECT_EQ(dst[0], 1);
    EXPECT_EQ(dst[1], 9);  // transparent stays
    CopyRectShaded(0, 0, 3, 2, 32, 3, buf, 0, 0, 3, dst);
    EXPECT_EQ(dst[1], 1);
    // In place, as the credits strip darkens its edges.
    uint16_t same[2] = {0xFFFF, 0x0842};
    CopyRectShaded(0, 0, 2, 1, 16, 2, same, 0, 0, 2, same);
    EXPECT_EQ(same[0], ShadeColour(0xFFFF, 16));
    EXPECT_EQ(same[1], ShadeColour(0x0842, 16));
    // Zero width or negative height write nothing; ShadePixel does a single pixel.
    uint16_t untouched = 5;
    CopyRectShaded(0, 0, 0, 1, 16, 1, &untouched, 0, 0, 1, &untouched);
    CopyRectShaded(0, 0, 1, -1, 16, 1, &untouched, 0, 0, 1, &untouched);
    EXPECT_EQ(untouched, 5);
    ShadePixel(0, 0, 32, 1, &untouched, 0, 0, 1, &untouched);
    EXPECT_EQ(untouched, 1);
}

// Each step moves every field toward the target; 0x0841 is red 1, green 2, blue 1, so white is
// reached in 32 steps, green at 62 and then 63.
TEST(Fade, BlackToWhiteInThirtyTwoSteps) {
    Pic target(2, 1), current(2, 1);
    target.pic()->pixels[0] = 0xFFFF;
    target.pic()->pixels[1] = 0x0000;
    current.pic()->pixels[0] = 0x0000;
    current.pic()->pixels[1] = 0xFFFF;
    FadeStepToward(target.pic(), current.pic());
    EXPECT_EQ(current.pic()->pixels[0], 0x0841);
    EXPECT_EQ(current.pic()->pixels[1], 0xFFFF - 0x0841);
    for (int i = 1; i < 32; ++i) FadeStepToward(target.pic(), current.pic());
    EXPECT_EQ(current.pic()->pixels[0], 0xFFFF);
    EXPECT_EQ(current.pic()->pixels[1], 0x0000);
}

// CopyRectKeyedOverlap returns the OR of the destination pixels its non-zero source pixels
// covered: source 1 and 3 land on 0x10 and 0x40, giving 0x50.
TEST(Buffers, CopiesClearsAndOverlap) {
    uint16_t src[8] = {1, 0, 3, 0, 5, 6, 0, 8};
    uint16_t dst[8] = {};
    EXPECT_EQ(CopyRectKeyedOverlap(0, 0, 4, 2, 4, src, 0, 0, 4, dst), 0);  // over an all-zero destination
    EXPECT_EQ(dst[0], 1);
    uint16_t dst2[8] = {0x10, 0x20, 0x40, 0x80, 0, 0, 0, 0};
    EXPECT_EQ(CopyRectKeyedOverlap(0, 0, 4, 1, 4, src, 0, 0, 4, dst2), 0x10 | 0x40);
    EXPECT_EQ(dst2[1], 0x20);
    EXPECT_EQ(CopyRectKeyedOverlap(0, 0, 0, 1, 4, src, 0, 0, 4, dst2), 0);

    uint16_t big[16] = {};
    // Negative source coordinates count as 0 and the copy goes to (1, 1), so big[5] is src[0] and
    // big[9] is src[4].
    CopyRect(-3, -3, 2, 2, 4, src, 1, 1, 4, big);  // negative coordinates count as 0
    EXPECT_EQ(big[5], 1);
    EXPECT_EQ(big[6], 0);
    EXPECT_EQ(big[9], 5);
    CopyRectKeyed(0, 0, 4, 2, 4, src, 0, 2, 4, big);
    EXPECT_EQ(big[8], 1);
    EXPECT_EQ(big[9], 5);  // source 0 left it
    EXPECT_EQ(big[10], 3);
    // Clears columns 0 and 1 of rows 0 to 3, the -1 counted as 0, so column 2 keeps its 3.
    ClearRect(-1, 0, 2, 4, 4, big);
    EXPECT_EQ(big[9], 0);
    EXPECT_EQ(big[13], 0);
    EXPECT_EQ(big[10], 3);
    ZeroBytes(big, sizeof big);
    for (uint16_t v : big) EXPECT_EQ(v, 0);
}

// Full scaled drawing of a picture whose pixel (c, r) has colour 100*r + c + 1.
Pbm GradientPbm(uint16_t w, uint16_t h) {
    // Pixel bytes are twice an index from 1 to 127 and entry i holds i+1, so no pixel uses entry
    // 0, which is set to 0 as transparent.
    Pbm p(w, h);
    for (int i = 0; i < PBM_PALETTE_SIZE; ++i) p.pic()->palette[i] = uint16_t(i + 1);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) p.pic()->pixels[r * w + c] = uint8_t(((r * w + c) % 127 + 1) * 2);
    p.pic()->palette[0] = 0;
    return p;
}

// After the size come the fractional step, whole step and the skips. Step 1 copies, -1 mirrors
// columns, and 2 takes every second pixel: the 3 x 2 output reads columns 0, 2, 4 and rows 0 and
// 2.
TEST(Scaled, UnitStepMirrorAndHalf) {
    Pbm p = GradientPbm(5, 3);
    auto colour = [&](int c, int r) { return p.pic()->palette[p.pic()->pixels[r * 5 + c] >> 1]; };
    std::vector<uint16_t> dst(5 * 3);
    DrawPbmScaledKeyed(5, 3, 0, 1, 0, 0, p.pic(), 5, 0, 0, dst.data());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(dst[r * 5 + c], colour(c, r));
    DrawPbmScaledKeyed(5, 3, 0, -1, 0, 0, p.pic(), 5, 0, 0, dst.data());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(dst[r * 5 + c], colour(4 - c, r));
    std::vector<uint16_t> half(3 * 2, 0);
    DrawPbmScaledKeyed(3, 2, 0, 2, 0, 0, p.pic(), 3, 0, 0, half.data());
    EXPECT_EQ(half[0], colour(0, 0));
    EXPECT_EQ(half[1], colour(2, 0));
    EXPECT_EQ(half[3 + 2], colour(4, 2));
}

// The step is whole + frac/65536; the full drawing is 37*65536/s by 23*65536/s, so whole 2 with
// frac 0x4000 gives s = 147456 and W = 16. A random window drawn with skips must equal that window
// of the full drawing.
TEST(Scaled, SkipsCropTheFullDrawing) {
    Pbm p = GradientPbm(37, 23);
    const uint16_t fracs[] = {0, 0x4000, 0x9999};
    for (int16_t whole : {1, -1, 2, -2}) {
        for (uint16_t frac : fracs) {
            const uint64_t s = uint64_t(std::abs(whole)) * 65536 + frac;
            const int W = int(37 * 65536 / s), H = int(23 * 65536 / s);
            std::vector<uint16_t> full(size_t(W) * H, 0);
            DrawPbmScaledKeyed(int16_t(W), int16_t(H), frac, whole, 0, 0, p.pic(), uint16_t(W), 0, 0, full.data());
            std::mt19937 rng(whole * 1000 + frac);
            for (int k = 0; k < 20; ++k) {
                const int x0 = int(rng() % W), y0 = int(rng() % H);
                const int w = 1 + int(rng() % (W - x0)), h = 1 + int(rng() % (H - y0));
                // Mirrored sprites cut off columns at the right.
                const int skipX = whole < 0 ? W - (x0 + w) : x0;
                std::vector<uint16_t> part(size_t(w) * h, 0);
                DrawPbmScaledKeyed(int16_t(w), int16_t(h), frac, whole, int16_t(skipX), int16_t(y0), p.pic(),
                                   uint16_t(w), 0, 0, part.data());
                for (int r = 0; r < h; ++r)
                    for (int c = 0; c < w; ++c)
                        ASSERT_EQ(part[r * w + c], full[(y0 + r) * W + x0 + c])
                            << whole << " " << frac << " " << c << "," << r;
            }
        }
    }
}

// A 4 x 4 picture at step 1 fills only columns and rows 0 to 3; mirrored, its first column lands
// at column 19. Skips of 30 past the picture cover nothing and return 0.
TEST(Scaled, NeverReadsPastThePicture) {
    Pbm p = GradientPbm(4, 4);
    std::vector<uint16_t> dst(20 * 20, 0xABCD);
    // Asked for more than the picture holds: the extra pixels stay.
    DrawPbmScaledKeyed(20, 20, 0, 1, 0, 0, p.pic(), 20, 0, 0, dst.data());
    EXPECT_NE(dst[3], 0xABCD);
    EXPECT_EQ(dst[4], 0xABCD);
    EXPECT_EQ(dst[4 * 20], 0xABCD);
    std::fill(dst.begin(), dst.end(), 0xABCD);
    DrawPbmScaledKeyed(20, 20, 0, -1, 0, 0, p.pic(), 20, 0, 0, dst.data());
    EXPECT_EQ(dst[0], 0xABCD);
    EXPECT_EQ(dst[19], p.pic()->palette[p.pic()->pixels[0] >> 1]);
    EXPECT_EQ(DrawPbmScaledKeyedOverlap(20, 20, 0, 1, 30, 30, p.pic(), 20, 0, 0, dst.data()), 0);
}

// Pixel byte 2 draws entry 1 over dst[0] and reports its old 0x0001; byte 0 is skipped by the
// keyed routine but written by DrawPbmScaled, entry 0 being 0 here.
TEST(Scaled, OverlapReportsCoveredPixels) {
    Pbm p(2, 1);
    p.pic()->palette[1] = 0x0F00;
    p.pic()->pixels[0] = 2;
    p.pic()->pixels[1] = 0;  // palette colour 0: transparent
    uint16_t dst[2] = {0x0001, 0x0100};
    EXPECT_EQ(DrawPbmScaledKeyedOverlap(2, 1, 0, 1, 0, 0, p.pic(), 2, 0, 0, dst), 0x0001);
    EXPECT_EQ(dst[0], 0x0F00);
    EXPECT_EQ(dst[1], 0x0100);
    DrawPbmScaled(2, 1, 0, 1, 0, 0, p.pic(), 2, 0, 0, dst);
    EXPECT_EQ(dst[1], 0);
}

// A sprite 4 pixels wide is not touched at all, even fully opaque.
TEST(Soften, NarrowSpritesAreLeftAndEdgesAreAveraged) {
    std::vector<uint16_t> shape(4 * 8, 0xFFFF), dst(4 * 8, 0x1111);
    SoftenSpriteEdges(4, 8, shape.data(), 0, 0, 4, dst.data());
    for (uint16_t v : dst) EXPECT_EQ(v, 0x1111);

    // A 5 x 5 shape with one transparent pixel left of the centre.
    std::vector<uint16_t> s5(25, 1);
    s5[2 * 5 + 1] = 0;
    std::vector<uint16_t> d5(25, 0);
    d5[1 * 5 + 0] = 0xFFFF;  // a diagonal neighbour of (1, 2)
    SoftenSpriteEdges(5, 5, s5.data(), 0, 0, 5, d5.data());
    // (2,2) softened: its diagonals are all 0 -> stays 0. (1,2) softened: one
    // diagonal white -> each field (0 + 31/4) / 2 = 3, green (0 + 63/4) / 2 = 7.
    EXPECT_EQ(d5[2 * 5 + 2], 0);
    EXPECT_EQ(d5[2 * 5 + 1], (3 << 11) | (7 << 5) | 3);
}

// Each channel keeps its top bits: green 0x80 gives 0x80 >> 2 = 32 in 565 and 0x80 >> 3 = 16 in
// 555, and blue 0x08 gives 1 in both.
TEST(Convert, Rgb24) {
    const uint8_t rgb[6] = {0xFF, 0x80, 0x08, 0x00, 0xFF, 0xFF};
    uint16_t out[2];
    ConvertRgb24To565(rgb, out, 2);
    EXPECT_EQ(out[0], 0xF800 | (0x80 << 3) | 1);
    EXPECT_EQ(out[1], 0x07FF);
    ConvertRgb24To555(rgb, out, 2);
    EXPECT_EQ(out[0], 0x7C00 | (0x80 << 2) | 1);
    EXPECT_EQ(out[1], 0x03FF);
}

}  // namespace
