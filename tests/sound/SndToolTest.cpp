// nbdata snd: WAV to the game's forms and back through the game's decoders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sound/Packed.h"
#include "tools/lib/Sound.h"

namespace fs = std::filesystem;

namespace {

// Path of the tool under the build tree; the fixture skips every test when it is absent.
const std::string tool = std::string(NOLT_BINARY_DIR) + "/tools/nbdata";

// Runs the tool through the shell with its output discarded; the result is the shell's exit
// status, which is nonzero when the tool fails.
int Snd(const std::string& args) { return std::system((tool + " snd " + args + " >/dev/null 2>&1").c_str()); }

// Builds little-endian 16-bit sine samples, frames × channels of them, interleaved for stereo.
nbtools::WavData Wav(uint16_t channels, uint32_t rate, size_t frames) {
    nbtools::WavData w;
    w.channels = channels;
    w.rate = rate;
    for (size_t i = 0; i < frames * channels; ++i) {
        const auto s = static_cast<int16_t>(8000 * std::sin(i * 0.02));
        w.pcm.push_back(static_cast<uint8_t>(s));
        w.pcm.push_back(static_cast<uint8_t>(uint16_t(s) >> 8));
    }
    return w;
}

}  // namespace

class SndTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool)) GTEST_SKIP() << "nbdata not built";
        // A per-process directory keeps parallel runs apart.
        dir = fs::temp_directory_path() / ("nolt-snd-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // After a skip the directory was never set, so there is nothing to remove.
        if (!dir.empty()) fs::remove_all(dir);
    }
    std::string P(const std::string& n) const { return (dir / n).string(); }
    fs::path dir;
};

TEST_F(SndTool, EncodesEachFormAndDecodesItBack) {
    ASSERT_TRUE(nbtools::WriteWholeFile(P("mono.wav"), nbtools::MakeWav(Wav(1, 22050, 3000))));
    ASSERT_TRUE(nbtools::WriteWholeFile(P("music.wav"), nbtools::MakeWav(Wav(2, 44100, 3000))));
    struct Case {
        const char* in;
        const char* out;
        uint16_t channels;
        uint32_t rate;
        size_t frames;  // decoded frames (IMA pads to whole words)
        bool exact;
    } cases[] = {{"mono.wav", "A.S16", 1, 22050, 3000, true},
                 {"mono.wav", "A.PSD", 1, 22050, 3000, false},
                 {"mono.wav", "A.S22", 1, 22050, 3000, false},
                 {"music.wav", "A.PMS", 2, 44100, 3000, false}};
    // Only the S16 row is compared sample for sample, and it is the one encoded from the mono
    // source this reference rebuilds.
    const auto original = Wav(1, 22050, 3000).Samples16();
    for (const Case& c : cases) {
        ASSERT_EQ(Snd("encode " + P(c.in) + " " + P(c.out)), 0) << c.out;
        ASSERT_EQ(Snd("decode " + P(c.out) + " " + P(std::string(c.out) + ".wav")), 0) << c.out;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(nbtools::ReadWholeFile(P(std::string(c.out) + ".wav"), bytes));
        nbtools::WavData back;
        ASSERT_TRUE(nbtools::ParseWav(bytes, back)) << c.out;
        EXPECT_EQ(back.channels, c.channels) << c.out;
        EXPECT_EQ(back.rate, c.rate) << c.out;
        // Frames are the decoded bytes divided by two bytes per sample per channel.
        EXPECT_EQ(back.pcm.size() / (2u * c.channels), c.frames) << c.out;
        if (c.exact) {
            EXPECT_EQ(back.Samples16(), original);
        }
    }
}

TEST_F(SndTool, RefusesWrongRatesAndForms) {
    ASSERT_TRUE(nbtools::WriteWholeFile(P("fast.wav"), nbtools::MakeWav(Wav(1, 44100, 100))));
    ASSERT_TRUE(nbtools::WriteWholeFile(P("mono.wav"), nbtools::MakeWav(Wav(1, 22050, 100))));
    // A 44100 Hz mono source is refused for PSD, and mono is refused for PMS, which the passing
    // case makes from 44100 Hz stereo.
    EXPECT_NE(Snd("encode " + P("fast.wav") + " " + P("X.PSD")), 0);
    EXPECT_NE(Snd("encode " + P("mono.wav") + " " + P("X.PMS")), 0);
    EXPECT_NE(Snd("encode " + P("mono.wav") + " " + P("X.MP3")), 0);
    EXPECT_NE(Snd("decode " + P("missing.PSD") + " " + P("x.wav")), 0);
    // A refused encode leaves no output file behind.
    EXPECT_FALSE(fs::exists(P("X.PSD")));
}
