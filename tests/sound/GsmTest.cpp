// GSM 06.10 decoding checked bit for bit against libgsm in its WAV49 mode.
#include <gsm.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "sound/SNDLIB/GSM610.h"
#include "tools/lib/Sound.h"

namespace fs = std::filesystem;

namespace {

// Each 65-byte block carries two GSM frames, the first 33 bytes and the 32 that follow, and each
// frame decodes to 160 samples, so a block gives 320 samples; a trailing part-block is skipped.
std::vector<int16_t> Reference(const std::vector<uint8_t>& body) {
    gsm g = gsm_create();
    int one = 1;
    gsm_option(g, GSM_OPT_WAV49, &one);
    std::vector<int16_t> out;
    gsm_signal frame[160];
    // Only whole blocks are decoded: a 131-byte body gives two blocks and leaves its last byte
    // unread.
    for (size_t at = 0; at + 65 <= body.size(); at += 65) {
        std::vector<uint8_t> block(body.begin() + at, body.begin() + at + 65);
        EXPECT_EQ(gsm_decode(g, block.data(), frame), 0);
        out.insert(out.end(), frame, frame + 160);
        // The second frame starts at byte 33 of the block, and the two calls run in this order so
        // the decoder state carries from the first frame into the second.
        EXPECT_EQ(gsm_decode(g, block.data() + 33, frame), 0);
        out.insert(out.end(), frame, frame + 160);
    }
    gsm_destroy(g);
    return out;
}

std::vector<int16_t> Ours(const std::vector<uint8_t>& body) {
    // A block decodes to 320 samples of 2 bytes, so 640 bytes per block plus one spare byte; for 7
    // blocks that is 4481 bytes.
    std::vector<uint8_t> out(body.size() / 65 * 640 + 1);
    // The return value is the count of bytes written, and each sample is rebuilt from its two
    // little-endian bytes.
    const size_t n = GsmDecode16(body.data(), body.size(), out.data());
    std::vector<int16_t> s(n / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(out[2 * i] | out[2 * i + 1] << 8);
    return s;
}

// The data chunk of a WAV file.
std::vector<uint8_t> DataChunk(const std::vector<uint8_t>& f) {
    // Chunks start after the 12-byte RIFF header; each has a 4-byte tag and a little-endian
    // length, and its body is padded to an even size.
    size_t p = 12;
    while (p + 8 <= f.size()) {
        const uint32_t len = f[p + 4] | f[p + 5] << 8 | f[p + 6] << 16 | uint32_t(f[p + 7]) << 24;
        if (std::memcmp(&f[p], "data", 4) == 0)
            return std::vector<uint8_t>(f.begin() + p + 8, f.begin() + p + 8 + std::min<size_t>(len, f.size() - p - 8));
        p += 8 + len + (len & 1);
    }
    return {};
}

}  // namespace

TEST(GsmDecode, MatchesLibgsmOnRandomBlocks) {
    // A fixed seed keeps the random blocks the same on every run.
    std::mt19937 rng(2024);
    for (size_t blocks : {1u, 7u, 200u}) {
        std::vector<uint8_t> body(blocks * 65);
        for (auto& b : body) b = static_cast<uint8_t>(rng());
        const auto ref = Reference(body);
        const auto ours = Ours(body);
        ASSERT_EQ(ours.size(), ref.size());
        // The first differing sample is found so a failure reports where the outputs split.
        size_t firstDiff = 0;
        while (firstDiff < ref.size() && ref[firstDiff] == ours[firstDiff]) ++firstDiff;
        EXPECT_EQ(firstDiff, ref.size()) << "blocks " << blocks << ": first difference at sample " << firstDiff;
    }
}

TEST(GsmDecode, MatchesLibgsmOnSoxEncodedSpeechLikeInput) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox not installed";
    const fs::path dir = fs::temp_directory_path() / ("nolt-gsm-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string gsmWav = (dir / "gsm.wav").string();
    // Three seconds at 8000 Hz is 24000 samples, or 75 blocks of 320, comfortably above the 50
    // blocks asserted next.
    const std::string cmd = "sox -q -n -r 8000 -c 1 -e gsm-full-rate '" + gsmWav +
                            "' synth 3 sine 200-3000 sine 440 tremolo 5 70 vol 0.7";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<uint8_t> file;
    ASSERT_TRUE(nbtools::ReadWholeFile(gsmWav, file));
    const auto body = DataChunk(file);
    ASSERT_GE(body.size(), 65u * 50);
    EXPECT_EQ(Ours(body), Reference(body));
    fs::remove_all(dir);
}

TEST(GsmDecode, WholeBlocksOnlyAndEightBitForm) {
    std::mt19937 rng(5);
    std::vector<uint8_t> body(131);
    for (auto& b : body) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> out16(1280 + 16, 0xEE), out8(640 + 16, 0xEE);
    struct Case {
        size_t length, bytes16, bytes8;
    } cases[] = {{0, 0, 0}, {64, 0, 0}, {65, 640, 320}, {130, 1280, 640}, {131, 1280, 640}};
    for (const Case& c : cases) {
        EXPECT_EQ(GsmDecode16(body.data(), c.length, out16.data()), c.bytes16) << c.length;
        EXPECT_EQ(GsmDecode8(body.data(), c.length, out8.data()), c.bytes8) << c.length;
    }
    // After the last case only two blocks were written, so byte 1280 must still hold the 0xEE
    // fill.
    EXPECT_EQ(out16[1280], 0xEE);  // nothing past the whole blocks
    // Each 8-bit sample is the high byte of the 16-bit sample, read as signed and offset by 128.
    for (size_t i = 0; i < 640; ++i)
        ASSERT_EQ(out8[i], uint8_t(((int8_t)out16[2 * i + 1] + 128) & 0xFF)) << i;
}
