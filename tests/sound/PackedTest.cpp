// Packed sound images: header validation, UnpackSound's layouts (record
// header, bare stereo for 0x33) and the playable records made from them.
#include <gtest/gtest.h>

#include <random>

#include "sound/Packed.h"
#include "sound/SNDLIB/GSM610.h"
#include "sound/SNDLIB/IMAADPCM.h"
#include "tools/lib/Sound.h"

namespace {

// Sawtooth samples from -10000 that climb by 50 and wrap every 400 samples; for example, i = 200
// gives 0.
std::vector<int16_t> Ramp(size_t n) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(i * 50 % 20000 - 10000);
    return s;
}

// Rewrites only the header through the codec's own read and write, leaving the body bytes as they
// were.
void Patch(std::vector<uint8_t>& img, void (*edit)(PackedSoundHeader&)) {
    PackedSoundHeader h = ReadPackedSoundHeader(img.data());
    edit(h);
    WritePackedSoundHeader(h, img.data());
}

}  // namespace

TEST(PackedSound, HeaderFieldsRoundTrip) {
    PackedSoundHeader h;
    h.codec = CODEC_IMA_STEREO;
    h.compressedLength = 0x01020304;
    h.decodedLength = 0x04080C10;
    h.loopPoint = 0x100;
    h.leftPredictor = -2;
    h.stepIndex = 88;
    h.rightPredictor = 12345;
    uint8_t raw[PACKED_HEADER_SIZE];
    WritePackedSoundHeader(h, raw);
    // The codec sits in byte 0, and multi-byte fields are little-endian: compressedLength's low
    // byte 0x04 lands at byte 4, and leftPredictor -2 becomes FE FF at bytes 16–17.
    EXPECT_EQ(raw[0], 0x33);
    EXPECT_EQ(raw[4], 0x04);
    EXPECT_EQ(raw[16], 0xFE);
    EXPECT_EQ(raw[17], 0xFF);
    EXPECT_EQ(raw[18], 88);
    const PackedSoundHeader back = ReadPackedSoundHeader(raw);
    EXPECT_EQ(back.decodedLength, h.decodedLength);
    EXPECT_EQ(back.rightPredictor, 12345);
}

TEST(PackedSound, ValidationOfTheHeader) {
    PackedSoundHeader ima;
    ima.codec = CODEC_IMA_MONO;
    ima.compressedLength = 400;
    ima.decodedLength = 1600;
    ima.loopPoint = 100;
    PackedSoundHeader gsm;
    gsm.codec = CODEC_GSM_16;
    gsm.compressedLength = 130;
    gsm.decodedLength = 1280;
    // IMA mono rows use 400 compressed bytes for 1600 decoded, which is four times as many. GSM
    // rows use two 65-byte blocks, each worth 640 bytes in the 16-bit form. The rows show that
    // step 88 is accepted and 89 is not, that a loop point equal to the body length is allowed,
    // and that extra available bytes are fine. They also show that a GSM decoded length below what
    // the blocks give passes unchecked.
    struct Case {
        const char* what;
        PackedSoundHeader h;
        size_t available;
        bool ok;
    } cases[] = {
        {"good ima", ima, 400, true},
        {"body cut", ima, 396, false},
        {"step 89", [&] { auto h = ima; h.stepIndex = 89; return h; }(), 400, false},
        {"decoded not 4x", [&] { auto h = ima; h.decodedLength = 1584; return h; }(), 400, false},
        {"odd length", [&] { auto h = ima; h.compressedLength = 402; h.decodedLength = 1608; return h; }(), 402, false},
        {"loop past end", [&] { auto h = ima; h.loopPoint = 404; return h; }(), 400, false},
        {"loop at end", [&] { auto h = ima; h.loopPoint = 400; return h; }(), 400, true},
        {"stereo grid", [&] { auto h = ima; h.codec = CODEC_IMA_STEREO; return h; }(), 400, false},
        {"good gsm", gsm, 131, true},
        {"gsm decoded length trusted", [&] { auto h = gsm; h.decodedLength = 1000; return h; }(), 130, true},
        {"gsm body cut", gsm, 129, false},
        {"gsm 8-bit", [&] { auto h = gsm; h.codec = CODEC_GSM_8; h.decodedLength = 640; return h; }(), 130, true},
        {"unknown codec", [&] { auto h = ima; h.codec = 0x31; return h; }(), 400, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ValidatePackedSoundHeader(c.h, c.available), c.ok) << c.what;
}

TEST(PackedSound, UnpackKeepsTheRecordHeaderBeforeTheOutput) {
    const auto pcm = Ramp(1000);
    auto img = nbtools::MakePackedSound(pcm, 200, 400);
    // The image is a 24-byte packed header, a 12-byte record header and the IMA body. The output
    // is those 12 record bytes followed by four decoded bytes per body byte.
    std::vector<uint8_t> dst(UnpackedSize(img.data(), img.size()));
    ASSERT_EQ(dst.size(), 12u + 4 * (img.size() - 36));
    const size_t n = UnpackSound(img.data(), img.size(), dst.data(), dst.size());
    // The returned count covers only the decoded bytes, not the copied record header.
    EXPECT_EQ(n, dst.size() - 12);
    EXPECT_TRUE(std::equal(img.begin() + 24, img.begin() + 36, dst.begin()));  // the record header

    SampleRecord rec;
    ASSERT_TRUE(UnpackSoundRecord(img.data(), img.size(), rec));
    // The record's 2000 bytes are 1000 samples of two bytes each, shorter than the padded decode
    // held in dst.
    EXPECT_EQ(rec.length, 2000u);  // the record's length, not the padded decode
    EXPECT_EQ(rec.loopStart, 200u);
    EXPECT_EQ(rec.loopLength, 400u);
    EXPECT_TRUE(std::equal(rec.body.begin(), rec.body.end(), dst.begin() + 12));
}

TEST(PackedSound, StereoImageIsBarePcmFromTheFirstByte) {
    const auto pms = nbtools::MakePms(Ramp(2 * 800), 0);
    std::vector<uint8_t> img(pms.begin(), pms.end());
    std::vector<uint8_t> dst(UnpackedSize(img.data(), img.size()) + 64, 0xAB);
    const size_t n = UnpackSound(img.data(), img.size(), dst.data(), dst.size());
    ImaDecoderState st;
    st.header = ReadPackedSoundHeader(img.data());
    // Decodes the body by hand from byte 24, right after the packed header, as the reference for
    // UnpackSound's bare stereo output.
    st.source = img.data() + 24;
    st.sourceSize = st.header.compressedLength;
    std::vector<uint8_t> ref(st.header.decodedLength);
    st.destination = ref.data();
    st.outputCount = st.header.decodedLength;
    ImaDecodeStereo(st, false);
    ASSERT_EQ(n, ref.size());
    EXPECT_TRUE(std::equal(ref.begin(), ref.end(), dst.begin()));
    // Not a playable record: silence of the claimed length instead.
    SampleRecord rec;
    // A stereo image still yields a record, but its body is all zeros.
    ASSERT_TRUE(UnpackSoundRecord(img.data(), img.size(), rec));
    EXPECT_TRUE(std::all_of(rec.body.begin(), rec.body.end(), [](uint8_t b) { return b == 0; }));
}

TEST(PackedSound, BadImagesDecodeSilenceWithinTheirSizes) {
    const auto good = nbtools::MakePackedSound(Ramp(4000));
    struct Case {
        const char* what;
        void (*edit)(PackedSoundHeader&);
    } cases[] = {
        {"unknown codec", [](PackedSoundHeader& h) { h.codec = 0x39; }},
        {"step index 200", [](PackedSoundHeader& h) { h.stepIndex = 200; }},
        {"decoded too long", [](PackedSoundHeader& h) { h.decodedLength = 0xFFFFFFF0u; }},
        {"compressed too long", [](PackedSoundHeader& h) { h.compressedLength += 64; h.decodedLength += 256; }},
        {"gsm 8-bit", [](PackedSoundHeader& h) { h.codec = CODEC_GSM_8; }},
    };
    for (const Case& c : cases) {
        auto img = good;
        Patch(img, c.edit);
        // 8012 bytes are the 12-byte record header plus the 8000 bytes that 4000 samples occupy.
        std::vector<uint8_t> dst(8012, 0xCD);
        UnpackSound(img.data(), img.size(), dst.data(), dst.size());
        EXPECT_TRUE(std::equal(img.begin() + 24, img.begin() + 36, dst.begin())) << c.what;
        // The GSM 8-bit edit is exempt from the all-zero check on dst, while its record below must
        // still be silent.
        if (ReadPackedSoundHeader(img.data()).codec != CODEC_GSM_8) {
            EXPECT_TRUE(std::all_of(dst.begin() + 12, dst.end(), [](uint8_t b) { return b == 0; })) << c.what;
        }
        SampleRecord rec;
        ASSERT_TRUE(UnpackSoundRecord(img.data(), img.size(), rec)) << c.what;
        EXPECT_EQ(rec.length, 8000u) << c.what;  // the record's own length, silent
        EXPECT_TRUE(std::all_of(rec.body.begin(), rec.body.end(), [](uint8_t b) { return b == 0; })) << c.what;
    }
    // A header alone does not make silence longer than a body could decode to.
    for (const uint32_t bodyBytes : {0u, 100u}) {
        SCOPED_TRACE(bodyBytes);
        // Keeps the headers but only 0 or 100 body bytes, and claims 16 MiB in both the packed
        // header and the record header.
        std::vector<uint8_t> img(good.begin(), good.begin() + 36 + bodyBytes);
        Patch(img, [](PackedSoundHeader& h) {
            h.codec = 0x39;
            h.decodedLength = 16u << 20;
        });
        // Writes the 16 MiB length little-endian into the record header's length field, which
        // starts at byte 24.
        for (int i = 0; i < 4; ++i) img[24 + i] = uint8_t((16u << 20) >> (8 * i));
        SampleRecord rec;
        ASSERT_TRUE(UnpackSoundRecord(img.data(), img.size(), rec));
        // The silence is bounded by the body: 100 body bytes allow at most 1000 bytes, and an
        // empty body gives an empty record.
        EXPECT_EQ(rec.length, 10 * bodyBytes);
        EXPECT_EQ(rec.body.size(), 10 * bodyBytes);
    }
    // Too short for its headers.
    SampleRecord rec;
    // 30 bytes cannot hold both headers (24 + 12), so parsing fails and the unpacked size is 0.
    EXPECT_FALSE(UnpackSoundRecord(good.data(), 30, rec));
    EXPECT_EQ(UnpackedSize(good.data(), 30), 0u);
}

// Whole blocks decode; the header's decoded length, bounded by them, and the
// record's own length say how much plays.
TEST(PackedSound, GsmRecordDecodesThroughTheSixteenBitForm) {
    std::mt19937 rng(3);
    // Four 65-byte blocks of random bytes; the 16-bit decode of them is the 2560-byte reference.
    std::vector<uint8_t> body(65 * 4);
    for (auto& b : body) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> ref(4 * 640);
    ASSERT_EQ(GsmDecode16(body.data(), body.size(), ref.data()), ref.size());
    struct Case {
        uint32_t decoded;  // the packed header's decoded length
        int64_t record;    // the record header's length
        uint32_t plays;
    } cases[] = {
        {2560, 2000, 2000},  // the blocks' length in the header, the line's in the record
        {2000, 2000, 2000},  // the line's length in both
        {2000, 2560, 2000},
        {1000, 2560, 1000},
        {9000, 9000, 2560},  // no more than the blocks give
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.decoded << " " << c.record);
        auto img = nbtools::MakePackedGsm(body, CODEC_GSM_16, c.record);
        PackedSoundHeader h = ReadPackedSoundHeader(img.data());
        h.decodedLength = c.decoded;
        WritePackedSoundHeader(h, img.data());
        SampleRecord rec;
        ASSERT_TRUE(UnpackSoundRecord(img.data(), img.size(), rec));
        EXPECT_EQ(rec.length, c.plays);
        ASSERT_EQ(rec.body.size(), c.plays);
        EXPECT_TRUE(std::equal(rec.body.begin(), rec.body.end(), ref.begin()));
    }
}

TEST(PackedSound, SampleRecordLengthAndLoopStayInsideTheBody) {
    struct Case {
        uint32_t length, loopStart, loopLength;
        size_t bodyBytes;
        uint32_t wantLength, wantStart, wantLoop;
    } cases[] = {
        {1000, 0, 0, 1000, 1000, 0, 0},       {1001, 0, 0, 1001, 1000, 0, 0},
        {5000, 0, 0, 1000, 1000, 0, 0},       {1000, 200, 400, 1000, 1000, 200, 400},
        {1000, 800, 900, 1000, 1000, 800, 200}, {1000, 1200, 10, 1000, 1000, 0, 0},
    };
    for (const Case& c : cases) {
        // One sample more than needed, then resized, so the body after the 12-byte header is
        // exactly bodyBytes long.
        std::vector<uint8_t> img = nbtools::MakeS16(std::vector<int16_t>(c.bodyBytes / 2 + 1, 7));
        img.resize(12 + c.bodyBytes);
        // Overwrites the header's three little-endian fields with the row's values.
        for (int i = 0; i < 4; ++i) {
            img[i] = static_cast<uint8_t>(c.length >> (8 * i));
            img[4 + i] = static_cast<uint8_t>(c.loopStart >> (8 * i));
            img[8 + i] = static_cast<uint8_t>(c.loopLength >> (8 * i));
        }
        SampleRecord r;
        ASSERT_TRUE(ParseSampleRecord(img.data(), img.size(), r));
        EXPECT_EQ(r.length, c.wantLength) << c.length;
        EXPECT_EQ(r.loopStart, c.wantStart) << c.loopStart;
        EXPECT_EQ(r.loopLength, c.wantLoop) << c.loopLength;
        EXPECT_EQ(r.body.size(), r.length);
    }
    SampleRecord r;
    EXPECT_FALSE(ParseSampleRecord(nullptr, 0, r));
}
