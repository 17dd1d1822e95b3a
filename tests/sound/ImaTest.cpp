// IMA ADPCM decoding checked against sox's decoder of the same body wrapped as
// one WAV IMA block, and the game's own lane order, looping and resumption.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "sound/SNDLIB/IMAADPCM.h"
#include "tools/lib/Sound.h"

namespace fs = std::filesystem;

namespace {

// Both writers append little-endian bytes, as RIFF headers need.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

bool HaveSox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

// The process id and a random number keep the directory apart from other runs that use the same
// temporary folder.
fs::path TempDir(const std::string& tag) {
    fs::path d = fs::temp_directory_path() /
                 ("nolt-ima-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
    fs::create_directories(d);
    return d;
}

// The body as one Microsoft IMA block: per channel {predictor, index, 0},
// then the body, whose 4-byte words interleave the channels as ours do.
std::vector<uint8_t> WrapAsWavImaBlock(const std::vector<uint8_t>& body, int channels, int16_t predL,
                                       int16_t predR, uint8_t index) {
    // A block holds a 4-byte header per channel and then the body; the header sample plus two
    // samples per body byte, split over the channels, gives the block's sample count: 400 mono
    // bytes give 801, and 800 stereo bytes also give 801.
    const uint32_t blockAlign = 4 * channels + static_cast<uint32_t>(body.size());
    const uint32_t samplesPerBlock = 1 + 2 * static_cast<uint32_t>(body.size()) / channels;
    std::vector<uint8_t> data;
    Put16(data, static_cast<uint16_t>(predL));
    data.push_back(index);
    data.push_back(0);
    if (channels == 2) {
        Put16(data, static_cast<uint16_t>(predR));
        data.push_back(index);
        data.push_back(0);
    }
    data.insert(data.end(), body.begin(), body.end());
    std::vector<uint8_t> w{'R', 'I', 'F', 'F'};
    // The RIFF size counts "WAVE", the fmt chunk header and its 20 bytes, the fact chunk of 8 plus
    // 4, the data chunk header and the data.
    Put32(w, static_cast<uint32_t>(4 + 8 + 20 + 8 + 4 + 8 + data.size()));
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(w, 20);
    // Format tag 0x11 is IMA ADPCM, with 4 bits per sample and a 2-byte extension holding the
    // samples per block.
    Put16(w, 0x11);
    Put16(w, static_cast<uint16_t>(channels));
    Put32(w, 22050);
    Put32(w, 22050 * blockAlign / samplesPerBlock);
    Put16(w, static_cast<uint16_t>(blockAlign));
    Put16(w, 4);
    Put16(w, 2);
    Put16(w, static_cast<uint16_t>(samplesPerBlock));
    w.insert(w.end(), {'f', 'a', 'c', 't'});
    Put32(w, 4);
    Put32(w, samplesPerBlock);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    Put32(w, static_cast<uint32_t>(data.size()));
    w.insert(w.end(), data.begin(), data.end());
    return w;
}

std::vector<uint8_t> SoxDecode(const fs::path& dir, const std::vector<uint8_t>& wav) {
    const fs::path in = dir / "in.wav", out = dir / "out.raw";
    EXPECT_TRUE(nbtools::WriteWholeFile(in.string(), wav));
    const std::string cmd = "sox -q '" + in.string() + "' -t raw -e signed -b 16 -L '" + out.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<uint8_t> raw;
    EXPECT_TRUE(nbtools::ReadWholeFile(out.string(), raw));
    return raw;
}

std::vector<uint8_t> Decode(const PackedSoundHeader& h, const std::vector<uint8_t>& body, uint32_t outBytes,
                            bool loop) {
    // The 0xAA fill makes any byte the decoder leaves unwritten show up in the comparisons.
    std::vector<uint8_t> out(outBytes, 0xAA);
    ImaDecoderState s;
    s.header = h;
    s.source = body.data();
    s.sourceSize = static_cast<uint32_t>(body.size());
    s.destination = out.data();
    s.outputCount = outBytes;
    if (h.codec == CODEC_IMA_STEREO)
        ImaDecodeStereo(s, loop);
    else
        ImaDecodeMono(s, loop);
    return out;
}

PackedSoundHeader Header(uint32_t codec, uint32_t bodyBytes, uint32_t loop, int16_t pl, int16_t pr, uint8_t idx) {
    PackedSoundHeader h;
    h.codec = codec;
    h.compressedLength = bodyBytes;
    // Each body byte holds two 4-bit codes, each decoding to a 2-byte sample, so the output is
    // four times the body.
    h.decodedLength = 4 * bodyBytes;
    h.loopPoint = loop;
    h.leftPredictor = pl;
    h.rightPredictor = pr;
    h.stepIndex = idx;
    return h;
}

}  // namespace

TEST(ImaDecode, MatchesSoxOnRandomBodies) {
    if (!HaveSox()) GTEST_SKIP() << "sox not installed";
    const fs::path dir = TempDir("sox");
    std::mt19937 rng(12345);
    struct Case {
        int channels;
        uint32_t bodyBytes;
    } cases[] = {{1, 4}, {1, 400}, {1, 8000}, {2, 8}, {2, 800}, {2, 16000}};
    for (const Case& c : cases) {
        for (int round = 0; round < 3; ++round) {
            std::vector<uint8_t> body(c.bodyBytes);
            for (auto& b : body) b = static_cast<uint8_t>(rng());
            const auto pl = static_cast<int16_t>(rng());
            const auto pr = static_cast<int16_t>(rng());
            // The step index stays in 0 to 88, the range of the IMA step table.
            const auto idx = static_cast<uint8_t>(rng() % 89);
            const uint32_t codec = c.channels == 1 ? CODEC_IMA_MONO : CODEC_IMA_STEREO;
            const auto ours = Decode(Header(codec, c.bodyBytes, 0, pl, pr, idx), body, 4 * c.bodyBytes, false);
            auto sox = SoxDecode(dir, WrapAsWavImaBlock(body, c.channels, pl, pr, idx));
            // That header sample takes 2 bytes per channel, so ours is compared against sox's
            // output from that offset.
            const size_t firstFrame = 2u * c.channels;  // sox also outputs the block's header sample
            ASSERT_EQ(sox.size(), ours.size() + firstFrame) << c.channels << " " << c.bodyBytes;
            EXPECT_TRUE(std::equal(ours.begin(), ours.end(), sox.begin() + firstFrame))
                << "channels " << c.channels << " body " << c.bodyBytes << " round " << round;
        }
    }
    fs::remove_all(dir);
}

TEST(ImaDecode, LowestNibbleFirstInBothLanes) {
    // Code 4 adds a whole step (7 at index 0); code 12 subtracts it.
    const std::vector<uint8_t> mono{0x04, 0, 0, 0};
    auto m = Decode(Header(CODEC_IMA_MONO, 4, 0, 0, 0, 0), mono, 16, false);
    EXPECT_EQ(int16_t(m[0] | m[1] << 8), 7);
    EXPECT_EQ(int16_t(m[2] | m[3] << 8), 8);  // index 2 (step 9): 9 >> 3 = 1 more

    const std::vector<uint8_t> stereo{0x04, 0, 0, 0, 0x0C, 0, 0, 0};
    auto s = Decode(Header(CODEC_IMA_STEREO, 8, 0, 100, -100, 0), stereo, 32, false);
    // The first 4-byte word is the left lane and the second the right, so left goes 100 + 7 and
    // right goes -100 - 7.
    EXPECT_EQ(int16_t(s[0] | s[1] << 8), 107);
    EXPECT_EQ(int16_t(s[2] | s[3] << 8), -107);
}

TEST(ImaDecode, LoopRepeatsFromTheLoopPointWithItsState) {
    std::mt19937 rng(7);
    for (uint32_t codec : {CODEC_IMA_MONO, CODEC_IMA_STEREO}) {
        // The loop point counts body bytes, so the repeated stretch is 480 body bytes, or 1920
        // output bytes.
        const uint32_t body = 800, loop = 320;
        std::vector<uint8_t> b(body);
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        const auto h = Header(codec, body, loop, 1000, -1000, 20);
        const auto once = Decode(h, b, 4 * body, false);
        // Looping on, three times the body's output is asked for: one full pass, then repeats from
        // the loop point.
        const auto thrice = Decode(h, b, 4 * body * 3, true);
        // The first pass must match the unlooped decode exactly.
        ASSERT_TRUE(std::equal(once.begin(), once.end(), thrice.begin()));
        const size_t seg = 4 * (body - loop);
        for (int pass = 0; pass < 2; ++pass) {
            // Each repeat must equal the unlooped output from the loop point on, which shows the
            // predictor and index at the loop point are restored, not carried over from the body's
            // end.
            const size_t at = 4 * body + pass * seg;
            EXPECT_TRUE(std::equal(once.begin() + 4 * loop, once.end(), thrice.begin() + at)) << pass;
        }
    }
}

TEST(ImaDecode, ResumesAcrossCallsAndStaysInsideTheSource) {
    std::mt19937 rng(9);
    const uint32_t body = 640;
    std::vector<uint8_t> b(body);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    // The header's loop point of 64 is never used here, as every call passes loop off.
    const auto h = Header(CODEC_IMA_STEREO, body, 64, 5, 6, 40);
    const auto whole = Decode(h, b, 4 * body, false);

    std::vector<uint8_t> pieces(4 * body);
    ImaDecoderState s;
    s.header = h;
    s.source = b.data();
    s.sourceSize = body;
    s.destination = pieces.data();
    // The pieces add up to 32 + 96 + 1024 + 1408 = 2560 bytes, the whole output; the state carries
    // position and predictor across calls, so uneven pieces must join into the same bytes.
    for (uint32_t n : {32u, 96u, 1024u, 4 * body - 1152u}) {
        s.outputCount = n;
        ImaDecodeStereo(s, false);
    }
    EXPECT_EQ(pieces, whole);

    // Asking for more than the body holds, loop off: silence after the body,
    // nothing read beyond it (the source is exactly body bytes long).
    const auto over = Decode(h, b, 8 * body, false);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), over.begin()));
    // Every byte past the body's output is zero, the silence written once the source is used up.
    EXPECT_TRUE(std::all_of(over.begin() + 4 * body, over.end(), [](uint8_t v) { return v == 0; }));
}

TEST(ImaDecode, EncoderRoundTripIsClose) {
    std::vector<int16_t> sine(4000);
    // An amplitude of 12000 at 0.05 radians per sample gives a smooth wave the 4-bit codes can
    // follow.
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = static_cast<int16_t>(12000 * std::sin(i * 0.05));
    const auto e = nbtools::EncodeImaMono(sine, 0);
    const auto out = Decode(e.header, e.body, e.header.decodedLength, false);
    int worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < sine.size(); ++i) {
        const int err = std::abs(int16_t(out[2 * i] | out[2 * i + 1] << 8) - sine[i]);
        if (err > worst) worst = err, at = i;
    }
    // An error bound of 600 on a 12000-amplitude wave allows for the coarse 4-bit steps while
    // still catching a wrong decoder.
    EXPECT_LT(worst, 600) << "at sample " << at;
}
