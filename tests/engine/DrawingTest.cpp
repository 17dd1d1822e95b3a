/*
 * Checks the 16-bit RGB565 drawing routines against results computed in the test itself: the alpha
 * tables and translucent blends, tints, box-filter shrinking, shadows and masked shading, film
 * delta decoding into frames, windows and backgrounds, and the 565-to-555 conversion. Pbm and Pic
 * build pictures in uint16_t vectors and cast that storage to the engine's picture headers.
 * Palette pictures store pixel bytes that are twice a palette index, so every reader shifts them
 * right by one. RefBlend and RefShrink work out each expected pixel from the rule directly, and
 * Delta assembles delta streams byte by byte so decoders can be fed exact or truncated input.
 */
#include "engine/Drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

// Pictures in properly aligned buffers.
struct Pbm {
    // The byte size is halved with one word added, so an odd PbmPictureBytes still fits, the
    // storage is 16-bit aligned, and every byte starts at zero.
    Pbm(uint16_t w, uint16_t h) : words(PbmPictureBytes(w, h) / 2 + 1, 0) {
        pic()->width = w;
        pic()->height = h;
    }
    PbmPicture* pic() { return reinterpret_cast<PbmPicture*>(words.data()); }
    // Indexing is row times width, so it only holds for pixels inside the width and height.
    uint8_t& At(int x, int y) { return pic()->pixels[size_t(y) * pic()->width + x]; }
    std::vector<uint16_t> words;
};

struct Pic {
    // Two words ahead of the pixels leave room for the header, and each pixel is one word.
    Pic(uint16_t w, uint16_t h) : words(2 + size_t(w) * h, 0) {
        pic()->width = w;
        pic()->height = h;
    }
    Picture* pic() { return reinterpret_cast<Picture*>(words.data()); }
    uint16_t& At(int x, int y) { return pic()->pixels[size_t(y) * pic()->width + x]; }
    std::vector<uint16_t> words;
};

// Packs 5-bit red, 6-bit green and 5-bit blue without masking, so callers must keep each field in
// range.
uint16_t Rgb(int r, int g, int b) { return uint16_t(r << 11 | g << 5 | b); }

// The blend rule computed directly: each field moves by d * a / 32 rounded
// to the nearest, halves to even.
uint16_t RefBlend(uint16_t p, uint16_t c, int a) {
    // nearbyint under the default rounding mode sends halves to even: a difference of 1 at level
    // 16 is 0.5 and rounds to 0, while 3 at level 16 is 1.5 and rounds to 2.
    auto field = [a](int pv, int cv) { return pv + int(std::nearbyint((cv - pv) * a / 32.0)); };
    return Rgb(field(p >> 11, c >> 11), field((p >> 5) & 63, (c >> 5) & 63), field(p & 31, c & 31));
}

TEST(AlphaTables, FollowTheRoundingRuleForEveryLevelAndDifference) {
    // Tables are indexed by the difference plus 31 for the 5-bit fields and plus 63 for green; red
    // entries come shifted up 11 bits (times 2048) and green 5 bits (times 32), wrapped to 16 bits
    // so that a negative step subtracts when added to a pixel.
    for (int a = 0; a < ALPHA_LEVELS; ++a) {
        for (int d = -31; d <= 31; ++d) {
            const int e = int(std::nearbyint(d * a / 32.0));
            ASSERT_EQ(alphaTables.blue[a][d + 31], e) << a << " " << d;
            ASSERT_EQ(alphaTables.red[a][d + 31], uint16_t(e * 2048)) << a << " " << d;
        }
        for (int d = -63; d <= 63; ++d)
            ASSERT_EQ(alphaTables.green[a][d + 63], uint16_t(int(std::nearbyint(d * a / 32.0)) * 32)) << a << " " << d;
    }
}

TEST(AlphaTables, HalvesGoToTheEvenNeighbourAndLevelZeroKeepsThePixel) {
    EXPECT_EQ(BlendToward(10, 11, 16), 10);  // 0.5 -> 0
    EXPECT_EQ(BlendToward(10, 13, 16), 12);  // 1.5 -> 2
    const uint16_t p = Rgb(17, 40, 3), c = Rgb(2, 60, 30);
    EXPECT_EQ(BlendToward(p, c, 0), p);
    // The top level reaches the target; levels above it are held there.
    EXPECT_EQ(BlendToward(p, c, 32), c);
    EXPECT_EQ(BlendToward(p, c, 40), c);
    // 31 brings the 5-bit fields to within one unit (63 * 31 / 32 leaves green two short).
    const uint16_t q = BlendToward(Rgb(0, 0, 0), Rgb(31, 63, 31), 31);
    EXPECT_GE(q >> 11, 30);
    EXPECT_EQ((q >> 5) & 63, 61);
    EXPECT_GE(q & 31, 30);
}

TEST(Blends, TranslucentPicturesMatchTheRuleAndSkipTransparentPixels) {
    std::mt19937 rng(7);
    const uint16_t w = 37, h = 11;
    Pic pic(w, h);
    Pbm pbm(w, h);
    for (int i = 0; i < PBM_PALETTE_SIZE; ++i) pbm.pic()->palette[i] = uint16_t(rng());
    // Palette entry 3 is colour 0 and pixel byte 6 selects it (6 >> 1 = 3), so every seventh
    // palette pixel is transparent; every fifth direct pixel is 0 for the same reason.
    pbm.pic()->palette[3] = 0;
    std::vector<uint16_t> back(size_t(w) * h);
    for (size_t k = 0; k < back.size(); ++k) {
        back[k] = uint16_t(rng());
        pic.pic()->pixels[k] = k % 5 == 0 ? 0 : uint16_t(rng());
        pbm.pic()->pixels[k] = uint8_t(2 * (rng() % PBM_PALETTE_SIZE));
        if (k % 7 == 0) pbm.pic()->pixels[k] = 6;  // palette colour 0
    }
    // Level 0 must leave the background unchanged, and level 16 exercises the halves.
    for (int alpha : {0, 1, 16, 31}) {
        std::vector<uint16_t> a = back, b = back;
        DrawPictureTranslucent(int16_t(alpha), pic.pic(), a.data());
        DrawPbmTranslucent(int16_t(alpha), pbm.pic(), b.data());
        for (size_t k = 0; k < back.size(); ++k) {
            const uint16_t s = pic.pic()->pixels[k];
            ASSERT_EQ(a[k], s ? RefBlend(back[k], s, alpha) : back[k]) << alpha << " " << k;
            // The byte holds twice the palette index, so the colour is read at byte >> 1.
            const uint16_t c = pbm.pic()->palette[pbm.pic()->pixels[k] >> 1];
            ASSERT_EQ(b[k], c ? RefBlend(back[k], c, alpha) : back[k]) << alpha << " " << k;
        }
    }
}

TEST(Blends, TintByPbmAlphaTakesTheAlphaFromTheBlueField) {
    Pbm pbm(3, 1);
    // Pixel bytes 0, 2 and 4 select entries 0, 1 and 2; entry 0 is colour 0 and is skipped as
    // transparent.
    pbm.pic()->palette[0] = 0;
    pbm.pic()->palette[1] = Rgb(31, 0, 16);  // alpha 16
    pbm.pic()->palette[2] = Rgb(5, 5, 0);    // alpha 0: untouched
    pbm.pic()->pixels[0] = 0;
    pbm.pic()->pixels[1] = 2;
    pbm.pic()->pixels[2] = 4;
    const uint16_t p = Rgb(10, 20, 10), colour = Rgb(20, 40, 30);
    std::vector<uint16_t> dst(3, p);
    TintByPbmAlpha(colour, pbm.pic(), dst.data());
    EXPECT_EQ(dst[0], p);
    EXPECT_EQ(dst[1], RefBlend(p, colour, 16));
    EXPECT_EQ(dst[2], p);
}

TEST(Blends, TintRectLeavesZeroPixelsAndTheOutsideAlone) {
    const uint16_t pitch = 8, colour = Rgb(31, 63, 31);
    std::vector<uint16_t> buf(pitch * 4, Rgb(4, 4, 4));
    buf[1 * pitch + 2] = 0;
    std::vector<uint16_t> same = buf;
    // The arguments are colour, level, a 3x2 size, the pitch and the top-left pixel at (1, 1);
    // level 0 leaves the buffer exactly as it was.
    TintRect(colour, 0, 3, 2, pitch, buf.data() + pitch + 1);
    EXPECT_EQ(buf, same);
    for (int alpha : {1, 16, 31}) {
        std::vector<uint16_t> t = same;
        TintRect(colour, int16_t(alpha), 3, 2, pitch, t.data() + pitch + 1);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < pitch; ++x) {
                const uint16_t before = same[y * pitch + x];
                const bool inside = y >= 1 && y < 3 && x >= 1 && x < 4;
                // Only the 3x2 rectangle changes, and its zero pixel at (2, 1) stays zero.
                EXPECT_EQ(t[y * pitch + x], inside && before ? RefBlend(before, colour, alpha) : before)
                    << alpha << " " << x << "," << y;
            }
    }
}

// The reduction computed from the block bounds floor(k * s) directly.
std::vector<uint16_t> RefShrink(int w, int h, uint32_t s, bool mirrored, int W, int H,
                                const std::function<uint16_t(int, int)>& at) {
    // Block j covers source rows floor(j * s) up to floor((j + 1) * s) for a 16.16 step s; at s =
    // 0x14000 (1.25) blocks start at 0, 1, 2, 3 and 5, so the fourth spans two rows. Blocks are
    // cut at the source edge, zero pixels are left out of the floored average, an empty block
    // gives 0, and a mirrored row is written from its right end.
    std::vector<uint16_t> out(size_t(w) * h, 0);
    for (int j = 0; j < h; ++j) {
        const int64_t r0 = (int64_t(j) * s) >> 16, r1 = (int64_t(j + 1) * s) >> 16;
        for (int i = 0; i < w; ++i) {
            const int64_t c0 = (int64_t(i) * s) >> 16, c1 = (int64_t(i + 1) * s) >> 16;
            double rs = 0, gs = 0, bs = 0;
            int n = 0;
            for (int64_t r = r0; r < r1 && r < H; ++r)
                for (int64_t c = c0; c < c1 && c < W; ++c) {
                    const uint16_t p = at(int(c), int(r));
                    if (!p) continue;
                    ++n;
                    rs += p >> 11;
                    gs += (p >> 5) & 63;
                    bs += p & 31;
                }
            out[size_t(j) * w + (mirrored ? w - 1 - i : i)] =
                n ? Rgb(int(std::floor(rs / n)), int(std::floor(gs / n)), int(std::floor(bs / n))) : 0;
        }
    }
    return out;
}

TEST(Shrink, MatchesABoxFilterOfTheOpaquePixelsForManySteps) {
    std::mt19937 rng(11);
    const uint16_t W = 53, H = 41;
    Pic pic(W, H);
    Pbm pbm(W, H);
    // Entries from 1 up are forced odd so none is zero, while entry 0 stays 0, so only byte 0
    // gives a transparent pixel.
    for (int i = 1; i < PBM_PALETTE_SIZE; ++i) pbm.pic()->palette[i] = uint16_t(rng() | 1);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            pic.At(x, y) = rng() % 4 == 0 ? 0 : uint16_t(rng());
            pbm.At(x, y) = rng() % 4 == 0 ? 0 : uint8_t(2 * (rng() % PBM_PALETTE_SIZE));
        }
    auto picAt = [&](int x, int y) { return pic.At(x, y); };
    auto pbmAt = [&](int x, int y) { return pbm.pic()->palette[pbm.At(x, y) >> 1]; };
    // Steps run from exactly 1.0 (0x10000) through fractional ones up to 5.5 (0x58000).
    for (uint32_t s : {0x10000u, 0x10001u, 0x14000u, 0x1AAAAu, 0x20000u, 0x2F123u, 0x58000u}) {
        for (bool mirrored : {false, true}) {
            // As many destination pixels as whole source blocks, and one more.
            const int w = int((uint64_t(W) << 16) / s) + 1, h = int((uint64_t(H) << 16) / s) + 1;
            // The low 16 bits of the step are passed as the fraction and its whole part as a
            // signed count whose negative mirrors; 0x2F123 gives fraction 0xF123 and whole 2 or
            // -2.
            const int16_t whole = int16_t(mirrored ? -int(s >> 16) : int(s >> 16));
            // Filling with 0xDEAD makes any unwritten pixel fail the comparison; at s = 0x10000
            // the extra column lies entirely past the source and must come out 0.
            std::vector<uint16_t> a(size_t(w) * h, 0xDEAD), b(size_t(w) * h, 0xDEAD);
            ShrinkPicture(int16_t(w), int16_t(h), uint16_t(s), whole, pic.pic(), a.data());
            ShrinkPbm(int16_t(w), int16_t(h), uint16_t(s), whole, pbm.pic(), b.data());
            EXPECT_EQ(a, RefShrink(w, h, s, mirrored, W, H, picAt)) << std::hex << s << " " << mirrored;
            EXPECT_EQ(b, RefShrink(w, h, s, mirrored, W, H, pbmAt)) << std::hex << s << " " << mirrored;
        }
    }
}

TEST(Shrink, HalfTransparentBlockAveragesItsOpaquePixelsAndAnEmptyOneIsZero) {
    Pic pic(4, 2);
    pic.At(0, 0) = Rgb(10, 20, 3);
    pic.At(1, 1) = Rgb(21, 41, 6);  // the other two pixels of the first block are 0
    std::vector<uint16_t> out(2, 0xFFFF);
    // Fraction 0 with whole 2 makes each output pixel a 2x2 block: the first averages its two
    // opaque pixels, flooring (15.5, 30.5, 4.5) to (15, 30, 4), and the second holds only zeros.
    ShrinkPicture(2, 1, 0, 2, pic.pic(), out.data());
    EXPECT_EQ(out[0], Rgb(15, 30, 4));
    EXPECT_EQ(out[1], 0);
}

TEST(ScaledShadow, DarkensUnderNonZeroIndicesAndMirrorsFromTheLastColumn) {
    Pbm pbm(4, 2);
    pbm.pic()->palette[1] = 0;  // index 1 has colour 0 but is still a shadow pixel
    pbm.At(0, 0) = 2;
    pbm.At(3, 1) = 2;
    const uint16_t g = Rgb(20, 40, 20);
    std::vector<uint16_t> dst(8, g);
    // The arguments are a 4x2 size, fraction 0, whole 1 and level 16; the shadow falls wherever
    // the index byte is non-zero, whatever colour its palette entry holds.
    DrawPbmScaledShadow(4, 2, 0, 1, 16, pbm.pic(), dst.data());
    const uint16_t dark = ShadeColour(g, 16);
    EXPECT_EQ(dst, (std::vector<uint16_t>{dark, g, g, g, g, g, g, dark}));
    std::vector<uint16_t> m(8, g);
    // A whole of -1 mirrors each row: destination column 0 reads source column 3, so source (0, 0)
    // lands in column 3 of row 0 and (3, 1) in column 0 of row 1.
    DrawPbmScaledShadow(4, 2, 0, -1, 16, pbm.pic(), m.data());
    EXPECT_EQ(m, (std::vector<uint16_t>{g, g, g, dark, dark, g, g, g}));
    // A destination larger than the scaled picture reads nothing past it.
    std::vector<uint16_t> big(10 * 5, g);
    // With step 1, a 10x5 destination reads only the 4x2 source; column 4 of row 1 lies beyond it
    // and keeps its colour.
    DrawPbmScaledShadow(10, 5, 0, 1, 16, pbm.pic(), big.data());
    EXPECT_EQ(big[0], dark);
    EXPECT_EQ(big[10 + 3], dark);
    EXPECT_EQ(big[10 + 4], g);
}

TEST(ShadeByPbmMask, DarkensUnderTheMaskAndCutsWhatLiesLeftOrAbove) {
    Pbm mask(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) mask.At(x, y) = 2;
    mask.At(1, 1) = 0;
    const uint16_t pitch = 4, g = Rgb(30, 60, 30);
    std::vector<uint16_t> buf(pitch * 3, g);
    // Placing the 3x3 mask at (-1, -1) cuts its first row and column, so mask (x, y) covers buffer
    // (x - 1, y - 1); the zero at mask (1, 1) leaves buffer (0, 0) unshaded while the other three
    // covered pixels darken.
    ShadeByPbmMask(mask.pic(), 32, -1, -1, pitch, buf.data());
    const uint16_t dark = ShadeColour(g, 32);
    EXPECT_EQ(buf, (std::vector<uint16_t>{g, dark, g, g, dark, dark, g, g, g, g, g, g}));
    // Columns past the pitch are cut too.
    std::vector<uint16_t> b2(pitch * 3, g);
    // At x 2 the mask's third column would fall on buffer column 4, past the pitch of 4; it is
    // dropped rather than wrapped into column 0 of the next row.
    ShadeByPbmMask(mask.pic(), 32, 2, 0, pitch, b2.data());
    EXPECT_EQ(b2[2], dark);
    EXPECT_EQ(b2[3], dark);
    EXPECT_EQ(b2[pitch + 0], g);
}

// A delta from a start pixel and packets {skip, count, indices...}.
std::vector<uint8_t> Delta(uint32_t start, const std::vector<std::vector<uint8_t>>& packets) {
    // The 8-byte header holds a little-endian 32-bit total size that counts the header itself,
    // followed by the little-endian 32-bit start pixel.
    std::vector<uint8_t> d(8, 0);
    for (const auto& p : packets) d.insert(d.end(), p.begin(), p.end());
    const uint32_t total = uint32_t(d.size());
    for (int i = 0; i < 4; ++i) {
        d[i] = uint8_t(total >> (8 * i));
        d[4 + i] = uint8_t(start >> (8 * i));
    }
    return d;
}

std::vector<uint16_t> TestPalette() {
    std::vector<uint16_t> pal(256);
    for (int i = 0; i < 256; ++i) pal[i] = uint16_t(0x1000 + i);
    return pal;
}

TEST(FilmDelta, SkipsRunsAndCountZeroPackets) {
    const auto pal = TestPalette();
    std::vector<uint16_t> frame(20, 7);
    // Start 2; skip 1 and no data; skip 2, three pixels; skip 0, one pixel.
    const auto d = Delta(2, {{1, 0}, {2, 3, 10, 11, 12}, {0, 1, 255}});
    // The position goes from 2 to 3 with nothing written, then to 3 + 2 = 5 for pixels 5 to 7,
    // then on to pixel 8, each written as its palette colour.
    DecodeFilmDelta(d.data(), d.size(), frame.data(), frame.size(), pal.data());
    std::vector<uint16_t> want(20, 7);
    want[5] = pal[10];
    want[6] = pal[11];
    want[7] = pal[12];
    want[8] = pal[255];
    EXPECT_EQ(frame, want);
    // A delta of total size 8 changes nothing.
    const auto empty = Delta(0, {});
    DecodeFilmDelta(empty.data(), empty.size(), frame.data(), frame.size(), pal.data());
    EXPECT_EQ(frame, want);
}

TEST(FilmDelta, ByteDeltaThroughThePaletteEqualsTheColourDelta) {
    const auto pal = TestPalette();
    std::mt19937 rng(3);
    std::vector<std::vector<uint8_t>> packets;
    // Each packet advances at most 19 + 11 = 30 pixels, so thirty of them from start 5 stay below
    // pixel 905, inside the 1000-pixel buffers.
    for (int p = 0; p < 30; ++p) {
        std::vector<uint8_t> pk{uint8_t(rng() % 20), uint8_t(rng() % 12)};
        for (int i = 0; i < pk[1]; ++i) pk.push_back(uint8_t(rng()));
        packets.push_back(pk);
    }
    const auto d = Delta(5, packets);
    std::vector<uint8_t> bytes(1000, 0);
    // Both targets start at index 0 and its colour, so expanding the bytes through the palette
    // must match the colour decode at every pixel.
    std::vector<uint16_t> colours(1000, pal[0]), expanded(1000);
    DecodeByteDelta(d.data(), d.size(), bytes.data(), bytes.size());
    DecodeFilmDelta(d.data(), d.size(), colours.data(), colours.size(), pal.data());
    ExpandPaletteRun(bytes.data(), expanded.data(), pal.data(), uint32_t(bytes.size()));
    EXPECT_EQ(expanded, colours);
}

TEST(FilmDelta, WindowedRunCrossesIntoTheNextFrameRow) {
    const auto pal = TestPalette();
    const uint16_t pitch = 1024, fw = 320, fh = 3;
    std::vector<uint16_t> buf(size_t(pitch) * 8, 1);
    // Start at the frame's pixel 318: a run of 4 writes 318, 319 of row 0 and
    // 0, 1 of row 1, 704 buffer pixels after the row's end.
    const auto d = Delta(318, {{0, 4, 1, 2, 3, 4}});
    // A 320x3 frame placed at (10, 2) in a buffer with a pitch of 1024.
    DecodeFilmDeltaWindowed(fw, fh, d.data(), d.size(), 10, 2, pitch, buf.data(), pal.data());
    const size_t o = size_t(2) * pitch + 10;
    EXPECT_EQ(buf[o + 318], pal[1]);
    EXPECT_EQ(buf[o + 319], pal[2]);
    EXPECT_EQ(buf[o + 320], 1);
    EXPECT_EQ(buf[o + 319 + 1 + 704], pal[3]);
    EXPECT_EQ(buf[o + pitch + 1], pal[4]);
    // Nothing for a pitch below the frame width or a zero width.
    std::vector<uint16_t> same = buf;
    DecodeFilmDeltaWindowed(fw, fh, d.data(), d.size(), 0, 0, 300, buf.data(), pal.data());
    DecodeFilmDeltaWindowed(0, fh, d.data(), d.size(), 0, 0, pitch, buf.data(), pal.data());
    EXPECT_EQ(buf, same);
}

TEST(FilmDelta, OverBackgroundIndexZeroShowsTheBackground) {
    auto pal = TestPalette();
    pal[0] = 0xABCD;
    const uint16_t pitch = 6;
    std::vector<uint16_t> buf(pitch * 3, 1), back(pitch * 3);
    for (size_t k = 0; k < back.size(); ++k) back[k] = uint16_t(0x500 + k);
    const auto d = Delta(0, {{1, 3, 0, 9, 0}});
    // A 2x3 frame at (1, 1) with pitch 6, so frame pixel k sits at buffer (1 + k % 2, 1 + k / 2);
    // index 0 takes the background pixel at the same buffer offset instead of palette entry 0.
    DecodeFilmDeltaWindowedOverBackground(2, 3, d.data(), d.size(), 1, 1, pitch, buf.data(), pal.data(), back.data());
    EXPECT_EQ(buf[pitch + 2], back[pitch + 2]);    // frame pixel 1
    EXPECT_EQ(buf[2 * pitch + 1], pal[9]);         // pixel 2, next frame row
    EXPECT_EQ(buf[2 * pitch + 2], back[2 * pitch + 2]);
    EXPECT_EQ(buf[pitch + 1], 1);                  // skipped
}

TEST(FilmDelta, HostileDeltasStayInsideTheBytesGivenAndTheFrame) {
    const auto pal = TestPalette();
    // A total that claims more than the bytes present, a run past the frame's
    // end, a start far beyond the frame, a short header: each in a buffer of
    // exactly its size so that any stray access is caught.
    auto full = Delta(14, {{0, 200}});
    for (int i = 0; i < 200; ++i) full.push_back(uint8_t(i));
    full[0] = 0xFF;
    full[1] = 0xFF;  // total 65535
    // Cuts at 3 and 8 leave a short or bare header, 9 and 10 stop inside or just after the packet
    // header, and 50 stops mid-run; the start of 14 leaves room for only frame pixels 14 and 15.
    for (size_t cut : {size_t(3), size_t(8), size_t(9), size_t(10), size_t(50), full.size()}) {
        std::vector<uint8_t> d(full.begin(), full.begin() + std::min(cut, full.size()));
        std::vector<uint16_t> frame(16, 7);
        std::vector<uint8_t> bytes(16, 7);
        DecodeFilmDelta(d.data(), d.size(), frame.data(), frame.size(), pal.data());
        DecodeByteDelta(d.data(), d.size(), bytes.data(), bytes.size());
        std::vector<uint16_t> win(4 * 4, 7);
        DecodeFilmDeltaWindowed(4, 4, d.data(), d.size(), 0, 0, 4, win.data(), pal.data());
        // From 12 bytes on, the header, the packet header and the first two indices are present,
        // which is enough for pixels 14 and 15.
        if (cut >= 12) {
            EXPECT_EQ(frame[14], pal[0]);
            EXPECT_EQ(frame[15], pal[1]);
            EXPECT_EQ(win[15], pal[1]);
        }
        // Pixel 13 lies before the start and must never be written.
        EXPECT_EQ(frame[13], 7);
    }
    // A start far beyond the 16-pixel frame must write nothing.
    auto far = Delta(0xFFFFFF00u, {{0, 2, 1, 2}});
    std::vector<uint16_t> frame(16, 7);
    DecodeFilmDelta(far.data(), far.size(), frame.data(), frame.size(), pal.data());
    EXPECT_EQ(frame, std::vector<uint16_t>(16, 7));
}

TEST(Conversions, Rgb565To555DropsTheLowGreenBit) {
    const std::vector<uint16_t> src{0xFFFF, 0x07E0, 0x0020, 0xF800, 0x001F};
    std::vector<uint16_t> dst(src.size());
    // Red moves down one bit, green drops its lowest bit and blue stays, so 0x0020, the low green
    // bit alone, becomes 0.
    Convert565To555(src.data(), dst.data(), uint32_t(src.size()));
    EXPECT_EQ(dst, (std::vector<uint16_t>{0x7FFF, 0x03E0, 0x0000, 0x7C00, 0x001F}));
}

}  // namespace
