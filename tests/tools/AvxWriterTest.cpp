// The AVX writer of tools/lib and nbdata avx: frame deltas and their packing
// read back as the game reads them, the film's structure, and the tool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/Pixels.h"
#include "sound/Packed.h"
#include "support/IoRecorder.h"
#include "tools/lib/Avx.h"
#include "tools/lib/Picture.h"
#include "tools/lib/Sound.h"

namespace {

// Assembles a little-endian 32-bit value. The top byte is widened before its shift so that a byte
// of 0x80 or more does not shift into the sign bit of int. For example, the bytes 0x10 0 0 0 give
// 16.
uint32_t Rd32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// The delta applied to an 8-bit frame, as the format says; checks that each
// skip is shorter than a row (or one row for one-pixel rows) and nothing is
// written outside the frame.
bool ApplyDelta(const std::vector<uint8_t>& d, std::vector<uint8_t>& frame, uint16_t width) {
    // A delta opens with its own total length in bytes 0 to 3 and a start offset in bytes 4 to 7.
    // A delta of exactly 8 bytes therefore carries no packets.
    if (d.size() < 8 || Rd32(d.data()) != d.size()) return false;
    // pos is the frame position where packets start applying, and rp is the read position just
    // past the header.
    size_t pos = Rd32(d.data() + 4), rp = 8;
    while (rp < d.size()) {
        // Every packet is a skip byte followed by a count byte, so a single leftover byte is
        // rejected.
        if (d.size() - rp < 2) return false;
        const uint8_t skip = d[rp], count = d[rp + 1];
        rp += 2;
        // The limit is width - 1, but at least 1. Width 7 allows skips up to 6, and width 1 (a
        // limit of 0) still allows 1.
        if (skip > std::max<int>(1, width - 1)) return false;
        pos += skip;
        // A zero-count packet only advances pos. Stretches longer than one skip are chained from
        // several such packets.
        if (count == 0) continue;
        // Both the literal bytes in the delta and their target span in the frame must lie in
        // bounds. rp is at most d.size() here, so the subtraction cannot wrap.
        if (count > d.size() - rp || pos + count > frame.size()) return false;
        for (int i = 0; i < count; ++i) frame[pos++] = d[rp++];
    }
    return true;
}

TEST(AvxWriter, DeltasRebuildTheNextFrame) {
    // A fixed seed makes each case's frames the same on every run.
    std::mt19937 rng(7);
    struct Case {
        const char* what;
        uint16_t w, h;
        int changeEvery;  // 0: identical frames; 1: every pixel
    } cases[] = {
        {"identical frames", 64, 10, 0},
        {"every pixel changes", 64, 10, 1},
        {"sparse changes with long unchanged stretches", 300, 20, 997},
        {"changes every few pixels", 50, 8, 3},
        {"one-pixel rows", 1, 700, 5},
        {"rows narrower than a packet", 7, 300, 2},
    };
    for (const Case& c : cases) {
        const size_t n = size_t(c.w) * c.h;
        std::vector<uint8_t> a(n), b(n);
        for (size_t i = 0; i < n; ++i) a[i] = b[i] = uint8_t(rng());
        // Every changeEvery-th pixel changes. Adding 1 to 200 modulo 256 can never give back the
        // old value, so each chosen pixel really differs.
        if (c.changeEvery)
            for (size_t i = 0; i < n; i += size_t(c.changeEvery)) b[i] = uint8_t(a[i] + 1 + rng() % 200);
        const std::vector<uint8_t> d = nbtools::EncodeFrameDelta(a, b, c.w);
        // The delta is applied to a copy of the earlier frame, as a player holding that frame
        // would.
        std::vector<uint8_t> frame = a;
        ASSERT_TRUE(ApplyDelta(d, frame, c.w)) << c.what;
        EXPECT_EQ(frame, b) << c.what;
        if (!c.changeEvery) {
            // Identical frames must encode to the bare header with no packets.
            EXPECT_EQ(d.size(), 8u) << c.what;
        }
        // From nothing: every pixel written.
        std::vector<uint8_t> fresh(n, 0);
        ASSERT_TRUE(ApplyDelta(nbtools::EncodeFrameDelta({}, b, c.w), fresh, c.w)) << c.what;
        EXPECT_EQ(fresh, b) << c.what;
    }
}

TEST(AvxWriter, PackedBlocksUnpackWithTheGameUnpacker) {
    // The first four bytes are a length filled in once the block is complete. The next four hold
    // 9.
    std::vector<uint8_t> block = {0, 0, 0, 0, 9, 0, 0, 0};
    for (int i = 0; i < 600; ++i) block.push_back(0x11);  // runs longer than a count
    for (int i = 0; i < 5; ++i) block.push_back(0xFF);    // the escape byte itself
    block.push_back(0xFF);
    block.push_back(3);
    for (int i = 0; i < 100; ++i) block.push_back(uint8_t(i * 13));
    const uint32_t total = uint32_t(block.size());
    // Stores the block's size little-endian in its first four bytes: 8 + 600 + 5 + 2 + 100 = 715
    // gives CB 02 00 00.
    for (int i = 0; i < 4; ++i) block[i] = uint8_t(total >> (8 * i));
    const std::vector<uint8_t> packed = nbtools::PackRleBlock(block);
    // The 600-byte run has to shrink the block, so packing that merely copied would fail here.
    EXPECT_LT(packed.size(), block.size());
    // The output buffer is 16 bytes larger and prefilled with 0xAA. The returned byte count, not
    // the buffer size, must then match the block.
    std::vector<uint8_t> out(block.size() + 16, 0xAA);
    ASSERT_EQ(UnpackRleBlock(packed.data(), packed.size(), out.data(), out.size()), int32_t(total));
    out.resize(block.size());
    EXPECT_EQ(out, block);
}

// Builds groups of 40x30 frames at 10, 15, 20... frames per second, with odd groups using RGB
// palettes. Every pixel holds the group number except one pixel per frame, at f * 7. Frame 2 sets
// the same pixel 7 to 101 as frame 1 does, so its delta is empty. Only frame 0 of each group
// carries a 256-entry palette.
nbtools::AvxFilm SmallFilm(int groups, int frames, bool pack) {
    nbtools::AvxFilm film;
    film.packDeltas = pack;
    for (int g = 0; g < groups; ++g) {
        nbtools::AvxGroup group;
        group.width = 40;
        group.height = 30;
        group.framesPerSecond = uint16_t(10 + 5 * g);
        group.rgbPalette = g % 2 == 1;
        for (int f = 0; f < frames; ++f) {
            nbtools::AvxFrame frame;
            frame.indices.assign(40 * 30, uint8_t(g));
            // The third frame repeats the second: an empty frame.
            if (f != 2) frame.indices[size_t(f) * 7] = uint8_t(100 + f);
            else frame.indices[7] = 101;
            if (f == 0) frame.palette.assign(256, uint16_t(0x1234 + g));
            group.frames.push_back(std::move(frame));
        }
        film.groups.push_back(std::move(group));
    }
    return film;
}

TEST(AvxWriter, FilmStructureListsBack) {
    for (bool pack : {true, false}) {
        nbtools::AvxFilm film = SmallFilm(3, 5, pack);
        // 12000 bytes is small enough to split this film over more than one block.
        film.blockBytes = 12000;  // several blocks
        std::string error;
        const std::vector<uint8_t> bytes = nbtools::EncodeAvx(film, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        EXPECT_EQ(bytes[0], 3);
        EXPECT_EQ(bytes[3], 16);
        const PackedSoundHeader h = ReadPackedSoundHeader(bytes.data() + 4);
        EXPECT_EQ(h.codec, CODEC_IMA_STEREO);
        EXPECT_EQ(h.decodedLength, 440992u);
        nbtools::AvxListing l;
        ASSERT_TRUE(nbtools::ListAvx(bytes, l, &error)) << error;
        EXPECT_EQ(l.groupCount, 3u);
        ASSERT_EQ(l.groups.size(), 3u);
        EXPECT_EQ(l.groups[1].framesPerSecond, 15);
        EXPECT_EQ(l.groups[1].paletteForm, 0);  // RGB triples
        EXPECT_EQ(l.groups[2].paletteForm, 1);
        EXPECT_EQ(l.groups[0].width, 40);
        // Three groups of five frames give 15 frames and three palettes, one per group. Frame 2 of
        // each group gives three empty frames. The other 12 frames are counted as packed or plain
        // according to packDeltas.
        EXPECT_EQ(l.frames, 15u);
        EXPECT_EQ(l.palettes, 3u);
        EXPECT_EQ(l.emptyFrames, 3u);
        EXPECT_EQ(pack ? l.packedFrames : l.plainFrames, 12u);
        EXPECT_GT(l.blocks, 1u);
        // Sound for 5 frames at 10, 15 and 20 per second, in whole groups of 8.
        const uint64_t samples = 5 * 44100 / 10 + 5 * 44100 / 15 + 5 * 44100 / 20;
        EXPECT_NEAR(double(l.soundBytes), double(samples), 16.0);
        EXPECT_EQ(l.soundBytes % 8, 0u);
        // A cut file is reported.
        std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 10);
        EXPECT_FALSE(nbtools::ListAvx(cut, l, &error));
    }
}

TEST(AvxWriter, RefusesFilmsTheGameCannotPlay) {
    struct Case {
        const char* what;
        void (*spoil)(nbtools::AvxFilm&);
    } cases[] = {
        {"no groups", [](nbtools::AvxFilm& f) { f.groups.clear(); }},
        {"frame rate 0", [](nbtools::AvxFilm& f) { f.groups[0].framesPerSecond = 0; }},
        {"too wide", [](nbtools::AvxFilm& f) { f.groups[0].width = 1100; }},
        {"wrong pixel count", [](nbtools::AvxFilm& f) { f.groups[0].frames[1].indices.pop_back(); }},
        {"short palette", [](nbtools::AvxFilm& f) { f.groups[0].frames[0].palette.resize(100); }},
        {"record over a block", [](nbtools::AvxFilm& f) { f.blockBytes = 100; }},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh, valid one-group, three-frame film. Encoding must then yield no
        // bytes and set an error message.
        nbtools::AvxFilm film = SmallFilm(1, 3, true);
        c.spoil(film);
        std::string error;
        EXPECT_TRUE(nbtools::EncodeAvx(film, &error).empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(AvxWriter, ImagesBecomePaletteFramesWithTransparentIndexZero) {
    std::vector<nbtools::RgbaImage> images(3);
    for (int f = 0; f < 3; ++f) {
        images[f].width = 6;
        images[f].height = 2;
        for (int i = 0; i < 12; ++i) {
            // Pixels where (i + f) % 4 == 0 are fully transparent: pixels 0, 4 and 8 in frame 0,
            // and 3, 7 and 11 in frame 1.
            const bool clear = (i + f) % 4 == 0;
            images[f].rgba.insert(images[f].rgba.end(),
                                  {uint8_t(i * 20), uint8_t(f * 80), 40, uint8_t(clear ? 0 : 255)});
        }
    }
    nbtools::AvxFilm film;
    std::string error;
    // Three images with the argument 2 yield two groups, the second holding the single third
    // frame.
    ASSERT_TRUE(nbtools::AvxFilmFromImages(images, 12, 2, film, &error)) << error;
    ASSERT_EQ(film.groups.size(), 2u);
    EXPECT_EQ(film.groups[1].frames.size(), 1u);
    // The first frame's palette is used to check every frame, so all three frames share one
    // palette.
    const std::vector<uint16_t>& pal = film.groups[0].frames[0].palette;
    ASSERT_EQ(pal.size(), 256u);
    for (int f = 0; f < 3; ++f) {
        // Frame f lies in group f / 2 at position f % 2.
        const nbtools::AvxFrame& fr = film.groups[f / 2].frames[f % 2];
        for (int i = 0; i < 12; ++i) {
            const uint8_t* p = &images[f].rgba[4 * i];
            if (p[3] == 0) EXPECT_EQ(fr.indices[i], 0) << f << " " << i;
            else EXPECT_EQ(pal[fr.indices[i]], nbtools::Rgb565(p[0], p[1], p[2])) << f << " " << i;
        }
    }
    // A frame whose size differs from the others is refused.
    images[2].width = 5;
    EXPECT_FALSE(nbtools::AvxFilmFromImages(images, 12, 2, film, &error));
}

// Runs the nbdata avx command through the shell, with stdout and stderr both captured in out.txt.
int Nbdata(const TestDir& dir, const std::string& args) {
    const std::string cmd = std::string(NOLT_BINARY_DIR "/tools/nbdata") + " avx " + args + " >" + (dir / "out.txt") +
                            " 2>&1";
    const int status = std::system(cmd.c_str());
    // The raw system status is decoded. Zero in the low 7 bits means a normal exit, whose code
    // sits in bits 8 to 15. Anything else returns -1.
    return (status & 0x7f) == 0 ? (status >> 8) & 0xff : -1;
}

TEST(AvxWriter, ToolEncodesPngFramesAndSoundAndListsThem) {
    TestDir dir("avx-tool");
    ASSERT_EQ(std::system(("mkdir -p " + (dir / "frames")).c_str()), 0);
    for (int f = 0; f < 4; ++f) {
        nbtools::RgbaImage im;
        im.width = 32;
        im.height = 24;
        im.rgba.resize(32 * 24 * 4);
        for (size_t i = 0; i < 32 * 24; ++i) {
            // Red varies along each row and shifts by 8 pixels per frame, and green changes per
            // frame, so consecutive frames differ.
            im.rgba[4 * i] = uint8_t((i + f * 8) % 32 * 8);
            im.rgba[4 * i + 1] = uint8_t(f * 60);
            im.rgba[4 * i + 2] = 128;
            im.rgba[4 * i + 3] = 255;
        }
        std::string error;
        const std::string number = std::to_string(f), name = "f" + number + ".png";
        ASSERT_TRUE(nbtools::WritePng(dir / name, im, &error)) << error;
        ASSERT_EQ(std::rename((dir / name).c_str(), (dir / ("frames/" + name)).c_str()),
                  0);
    }
    nbtools::WavData wav;
    wav.channels = 1;
    wav.rate = 44100;
    // Builds one second of mono 16-bit little-endian samples: a square wave alternating every 50
    // samples.
    for (int i = 0; i < 44100; ++i) {
        const int16_t s = int16_t(i % 100 < 50 ? 3000 : -3000);
        wav.pcm.push_back(uint8_t(s));
        wav.pcm.push_back(uint8_t(s >> 8));
    }
    ASSERT_TRUE(nbtools::WriteWholeFile(dir / "tone.wav", nbtools::MakeWav(wav)));
    // Four frames in groups of 3 make two groups (3 + 1), which the listing must show.
    ASSERT_EQ(Nbdata(dir, "encode " + (dir / "frames") + " " + (dir / "T.AVX") + " --fps 12 --group 3 --sound " +
                              (dir / "tone.wav")),
              0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(nbtools::ReadWholeFile(dir / "T.AVX", bytes));
    nbtools::AvxListing l;
    std::string error;
    ASSERT_TRUE(nbtools::ListAvx(bytes, l, &error)) << error;
    EXPECT_EQ(l.groupCount, 2u);
    EXPECT_EQ(l.frames, 4u);
    EXPECT_EQ(l.groups[0].framesPerSecond, 12);
    ASSERT_EQ(Nbdata(dir, "list " + (dir / "T.AVX")), 0);
    std::vector<uint8_t> text;
    ASSERT_TRUE(nbtools::ReadWholeFile(dir / "out.txt", text));
    EXPECT_NE(std::string(text.begin(), text.end()).find("2 frame groups"), std::string::npos);
    // A folder without frames is an error.
    ASSERT_EQ(std::system(("mkdir -p " + (dir / "empty")).c_str()), 0);
    // A folder with no frames must make the tool exit with code 1.
    EXPECT_EQ(Nbdata(dir, "encode " + (dir / "empty") + " " + (dir / "E.AVX")), 1);
}

}  // namespace
