// nbdata pic and the picture readers and writers of tools/lib.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/Pixels.h"
#include "support/IoRecorder.h"
#include "tools/lib/Picture.h"
#include "tools/lib/Sound.h"

namespace {

const std::string NBDATA = NOLT_BINARY_DIR "/tools/nbdata";

// Runs nbdata pic with both output streams in out.txt and returns only the exit code, decoded as
// in NbdataPakTest: -1 when a signal ended the tool.
int Nbdata(const TestDir& dir, const std::string& args) {
    const int status = std::system((NBDATA + " pic " + args + " >" + (dir / "out.txt") + " 2>&1").c_str());
    return (status & 0x7f) == 0 ? (status >> 8) & 0xff : -1;
}

// A picture with transparent pixels, pure black, and colours of every kind.
nbtools::RgbaImage TestImage(uint32_t w, uint32_t h, int colours) {
    // The colour index k steps every three columns and by 7 per row, modulo colours, and the
    // channel products wrap at 256. For example, x=7, y=1, colours=40 gives k=9 and RGB 77, 56,
    // 165. Pixel (0,0) is transparent and (0,1) is opaque black.
    nbtools::RgbaImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            const int k = int((x / 3 + y * 7) % uint32_t(colours));
            p[0] = uint8_t(k * 37);
            p[1] = uint8_t(k * 91 + 5);
            p[2] = uint8_t(k * 53 + 200);
            p[3] = 255;
            if (x == 0) p[0] = p[1] = p[2] = 0;  // black stays opaque
            if ((x + y) % 5 == 0) p[3] = 0;     // transparent
        }
    return img;
}

// Alpha may come back only as 0 or 255, split at 128. Colours of transparent pixels are not
// compared, and the first alpha mismatch ends the check.
void ExpectSamePixels(const nbtools::RgbaImage& a, const nbtools::RgbaImage& b) {
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        const bool opaque = a.rgba[i + 3] >= 128;
        ASSERT_EQ(b.rgba[i + 3], opaque ? 255 : 0) << i / 4;
        if (!opaque) continue;
        // Within the 565 quantisation: 3 bits of red and blue, 2 of green.
        EXPECT_NEAR(a.rgba[i], b.rgba[i], 7) << i / 4;
        EXPECT_NEAR(a.rgba[i + 1], b.rgba[i + 1], 3) << i / 4;
        EXPECT_NEAR(a.rgba[i + 2], b.rgba[i + 2], 7) << i / 4;
    }
}

TEST(PicTool, BmRoundTrip) {
    TestDir dir("pictool-bm");
    const nbtools::RgbaImage img = TestImage(37, 21, 40);
    std::string error;
    ASSERT_TRUE(nbtools::WritePng(dir / "in.png", img, &error)) << error;
    ASSERT_EQ(Nbdata(dir, "png2bm " + dir / "in.png" + " " + dir / "PIC.BM"), 0);
    ASSERT_EQ(Nbdata(dir, "topng " + dir / "PIC.BM" + " " + dir / "back.png"), 0);
    nbtools::RgbaImage back;
    ASSERT_TRUE(nbtools::ReadPng(dir / "back.png", back, &error)) << error;
    ExpectSamePixels(img, back);

    std::vector<uint8_t> file;
    ASSERT_TRUE(nbtools::ReadWholeFile(dir / "PIC.BM", file));
    // The BM file is exactly the size PictureBytes gives for 37 by 21, and its pixels are read
    // straight out of the file's bytes.
    ASSERT_EQ(file.size(), PictureBytes(37, 21));
    const auto* pic = reinterpret_cast<const Picture*>(file.data());
    EXPECT_EQ(pic->width, 37);
    // Row 1, column 0 is opaque black, written as 0x0001 so that 0 keeps meaning transparent, as
    // at (0,0).
    EXPECT_EQ(pic->pixels[37 * 1 + 0], 0x0001);  // opaque black
    EXPECT_EQ(pic->pixels[0], 0);                // transparent
}

TEST(PicTool, PbmRoundTripPackedAndPlain) {
    TestDir dir("pictool-pbm");
    // 120 colours fit the PBM palette, and both the plain file and the --rle file must decode to
    // the same pixels.
    const nbtools::RgbaImage img = TestImage(300, 40, 120);
    std::string error;
    ASSERT_TRUE(nbtools::WritePng(dir / "in.png", img, &error)) << error;
    ASSERT_EQ(Nbdata(dir, "png2pbm " + dir / "in.png" + " " + dir / "PLAIN.PBM"), 0);
    ASSERT_EQ(Nbdata(dir, "png2pbm " + dir / "in.png" + " " + dir / "PACKED.PBM --rle"), 0);
    for (const char* name : {"PLAIN.PBM", "PACKED.PBM"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Nbdata(dir, "topng " + dir / name + " " + dir / "back.png"), 0);
        nbtools::RgbaImage back;
        ASSERT_TRUE(nbtools::ReadPng(dir / "back.png", back, &error)) << error;
        ExpectSamePixels(img, back);
    }
    std::vector<uint8_t> plain, packed;
    ASSERT_TRUE(nbtools::ReadWholeFile(dir / "PLAIN.PBM", plain));
    ASSERT_TRUE(nbtools::ReadWholeFile(dir / "PACKED.PBM", packed));
    EXPECT_EQ(plain.size(), PbmPictureBytes(300, 40));
    // Packing must pay off on this picture, and the unpacker returns the byte count of the plain
    // file it rebuilds.
    EXPECT_LT(packed.size(), plain.size());
    // The game's unpacker gives the plain file back from the packed one.
    std::vector<uint8_t> unpacked(plain.size());
    EXPECT_EQ(UnpackRlePbm(packed.data(), packed.size(), unpacked.data(), unpacked.size()), int32_t(plain.size()));
    EXPECT_EQ(unpacked, plain);
    EXPECT_EQ(plain[4], 0);  // palette entry 0: transparent
    EXPECT_EQ(plain[5], 0);
}

// Each case is one row of palette indices, encoded with runs on. The stream after the header must
// match byte for byte and decode back to the same row. The last case has a run of 300, longer than
// one count byte can hold.
TEST(PicTool, PbmRuns) {
    struct Case {
        std::vector<uint8_t> indices;
        std::vector<uint8_t> stream;
    };
    std::vector<uint8_t> long300(300, 3);
    const std::vector<Case> cases = {
        {{1, 1}, {2, 2}},
        {{1, 1, 1}, {3, 3}},
        {{2, 5, 5, 5, 5, 0}, {4, 11, 4, 0}},
        {long300, {7, 255, 7, 45}},
    };
    for (const Case& c : cases) {
        nbtools::PbmImage img;
        img.width = uint16_t(c.indices.size());
        img.height = 1;
        img.indices = c.indices;
        const std::vector<uint8_t> file = nbtools::EncodePbm(img, true);
        // Skipping PBM_HEADER_BYTES leaves only the packed stream.
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + PBM_HEADER_BYTES, file.end()), c.stream);
        nbtools::PbmImage back;
        std::string error;
        ASSERT_TRUE(nbtools::DecodePbm(file, back, &error)) << error;
        EXPECT_EQ(back.indices, c.indices);
    }
}

TEST(PicTool, Refusals) {
    TestDir dir("pictool-bad");
    std::string error;
    ASSERT_TRUE(nbtools::WritePng(dir / "many.png", TestImage(200, 10, 200), &error)) << error;
    EXPECT_EQ(Nbdata(dir, "png2pbm " + dir / "many.png" + " " + dir / "X.PBM"), 1);  // too many colours

    ASSERT_TRUE(nbtools::WriteWholeFile(dir / "junk.png", {1, 2, 3, 4, 5}));
    // Five bytes that are not a PNG are refused with exit code 1.
    EXPECT_EQ(Nbdata(dir, "png2bm " + dir / "junk.png" + " " + dir / "X.BM"), 1);

    // A BM file far shorter than its header asks for is refused, and so is a PBM whose stream ends
    // inside a run.
    ASSERT_TRUE(nbtools::WriteWholeFile(dir / "SHORT.BM", {4, 0, 4, 0, 1, 2}));
    EXPECT_EQ(Nbdata(dir, "topng " + dir / "SHORT.BM" + " " + dir / "x.png"), 1);

    std::vector<uint8_t> pbm(PBM_HEADER_BYTES, 0);
    pbm[0] = 10;
    pbm[2] = 10;
    pbm.push_back(3);  // a run without its count
    ASSERT_TRUE(nbtools::WriteWholeFile(dir / "CUT.PBM", pbm));
    EXPECT_EQ(Nbdata(dir, "topng " + dir / "CUT.PBM" + " " + dir / "x.png"), 1);

    // A header the data cannot fill is refused before anything is sized by
    // it: 65535 x 65535 from two bytes of stream, and a side beyond the
    // largest picture with a stream long enough for it.
    std::vector<uint8_t> huge(PBM_HEADER_BYTES + 2, 0xFF);
    huge[PBM_HEADER_BYTES] = 3;
    std::vector<uint8_t> wide(PBM_HEADER_BYTES, 0);
    wide[0] = uint8_t(5000 & 0xFF), wide[1] = uint8_t(5000 >> 8), wide[2] = 1;
    for (int i = 0; i < 20; ++i) wide.insert(wide.end(), {3, 255});
    // For both files the library decoder must fail with a reason that mentions the header and must
    // leave the indices unfilled, and the tool must exit with 1.
    for (const auto& [name, bytes] : {std::pair{"HUGE.PBM", huge}, std::pair{"WIDE.PBM", wide}}) {
        nbtools::PbmImage img;
        std::string why;
        EXPECT_FALSE(nbtools::DecodePbm(bytes, img, &why)) << name;
        EXPECT_NE(why.find("header"), std::string::npos) << why;
        EXPECT_TRUE(img.indices.empty()) << name;
        ASSERT_TRUE(nbtools::WriteWholeFile(dir / name, bytes));
        EXPECT_EQ(Nbdata(dir, "topng " + dir / name + " " + dir / "x.png"), 1) << name;
    }

    // A missing output path and an unknown option are both usage errors, code 2.
    EXPECT_EQ(Nbdata(dir, "topng " + dir / "SHORT.BM"), 2);
    EXPECT_EQ(Nbdata(dir, "png2pbm a b --fast"), 2);
    EXPECT_EQ(Nbdata(dir, "topng " + dir / "junk.png" + " " + dir / "x.png"), 1);  // neither .BM nor .PBM
}

}  // namespace
