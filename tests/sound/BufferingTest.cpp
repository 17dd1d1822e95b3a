// Rings and their refill, with a test-moved play cursor: memory sounds shorter
// and longer than the ring, short loops, and the music stream with its inner
// loop point, its refill units, its end and its failures.
#include "SoundFixture.h"

#include <cmath>

#include "tools/lib/Sound.h"

namespace {

// Both sets carry 16-bit and volume control. The music set adds the IMA codec, and the effect set
// adds pan control, because effects play raw PCM from memory.
constexpr uint16_t MUSIC_FLAGS = CH_CTRL_VOLUME | CH_16BIT | CH_IMA | 2;
constexpr uint16_t EFFECT_FLAGS = CH_CTRL_VOLUME | CH_CTRL_PAN | CH_16BIT | 1;

// Builds interleaved stereo frames with two 16-bit samples each. The peaks, 12000 on the left and
// 7000 on the right, stay inside int16, and the mixed sines make neighbouring stretches differ, so
// a wrong offset changes the bytes compared.
std::vector<int16_t> Music(uint32_t frames) {
    std::vector<int16_t> s(2 * size_t(frames));
    for (uint32_t i = 0; i < frames; ++i) {
        s[2 * i] = static_cast<int16_t>(9000 * std::sin(i * 0.031) + 3000 * std::sin(i * 0.0007));
        s[2 * i + 1] = static_cast<int16_t>(7000 * std::cos(i * 0.017));
    }
    return s;
}

// What the body sounds like looped in memory: the oracle for the stream.
std::vector<uint8_t> LoopedDecode(const std::vector<uint8_t>& pms, size_t bytes) {
    // Decodes the body with looping on into a buffer rounded up to 32 bytes, then cuts it to size.
    // For example, 100 bytes asks for (100 + 31) / 32 * 32 = 128 and keeps 100.
    ImaDecoderState st;
    st.header = ReadPackedSoundHeader(pms.data());
    st.source = pms.data() + PACKED_HEADER_SIZE;
    st.sourceSize = st.header.compressedLength;
    std::vector<uint8_t> out((bytes + 31) / 32 * 32);
    st.destination = out.data();
    st.outputCount = static_cast<uint32_t>(out.size());
    ImaDecodeStereo(st, true);
    out.resize(bytes);
    return out;
}

// Counts how often the I/O error handler is called. The read-error test expects the count to stay
// at zero.
std::atomic<int> boxes{0};
uint8_t CountingHandler(int32_t, const char*) {
    ++boxes;
    return 0;
}

// True while any file-table entry is in use. The stream tests use it to check that ending, freeing
// or refusing a stream closed its file.
bool AnyFileOpen() {
    for (const auto& f : fileTable)
        if (f.inUse.load()) return true;
    return false;
}

}  // namespace

using BufferingTest = SoundFixture;

TEST_F(BufferingTest, SoundShorterThanTheRingEndsAfterItsLength) {
    const auto pcm = Pcm(44100, 1);  // 1 s at 22050 Hz mono
    ASSERT_EQ(PlayChannel(1, pcm.data(), 44100, 0, 0, EFFECT_FLAGS, 22050, 127, 1), 0);
    // The sound sits at the start of the ring, and the rest of the ring is zeroed.
    EXPECT_EQ(RingAt(1, 0, 44100), pcm);
    const auto tail = RingAt(1, 44100, RING_BYTES_MONO - 44100);
    EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](uint8_t b) { return b == 0; }));
    // A sound that fits the ring is written whole at once, so the channel starts draining with its
    // full length left.
    EXPECT_TRUE(soundChannels[1].flags & CH_DRAINING);
    EXPECT_EQ(soundChannels[1].drainLeft, 44100u);

    // Two bytes short of the end the channel still plays. The next 100 bytes pass the end and stop
    // it, and the position stays at the length.
    Consume(1, 44098);
    EXPECT_TRUE(IsChannelPlaying(1));
    Consume(1, 100);
    EXPECT_FALSE(IsChannelPlaying(1));
    EXPECT_NE(soundChannels[1].buffer, 0u);  // ended, kept until freed
    EXPECT_EQ(GetChannelPlayPosition(1), 44100u);
}

TEST_F(BufferingTest, SoundLongerThanTheRingPlaysThroughThenOneRingOfSilence) {
    const uint32_t length = 300000, chunk = 30000;
    const auto pcm = Pcm(length, 2);
    ASSERT_EQ(PlayChannel(2, pcm.data(), length, 0, 0, EFFECT_FLAGS, 22050, 127, 255), 0);
    std::vector<uint8_t> played;
    uint32_t lastWriteAt = 0;
    // The 2 * length bound stops the loop if the channel never ends.
    while (IsChannelPlaying(2) && played.size() < 2 * length) {
        const bool drainingBefore = soundChannels[2].flags & CH_DRAINING;
        auto p = Consume(2, chunk);
        played.insert(played.end(), p.begin(), p.end());
        // Records how much had played when draining began, which is the point of the last write.
        if (!drainingBefore && (soundChannels[2].flags & CH_DRAINING)) {
            lastWriteAt = static_cast<uint32_t>(played.size());
        }
        if (IsChannelPlaying(2)) {
            EXPECT_LE(GetChannelPlayPosition(2), length);
        }
    }
    ASSERT_FALSE(IsChannelPlaying(2));
    ASSERT_GE(played.size(), length);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), played.begin()));
    EXPECT_TRUE(std::all_of(played.begin() + length, played.end(), [](uint8_t b) { return b == 0; }));
    // It ends at the first tick after one more ring has played.
    EXPECT_GE(played.size(), lastWriteAt + RING_BYTES_MONO);
    // Consume moves in 30000-byte ticks, so the end is seen within one chunk after the ring of
    // silence.
    EXPECT_LT(played.size(), lastWriteAt + RING_BYTES_MONO + chunk);
}

TEST_F(BufferingTest, LoopShorterThanOneRefillRepeatsWithinIt) {
    const auto pcm = Pcm(1000, 3);
    // The loop starts at byte 200 and runs 400 bytes. The expected output is the whole 1000 bytes
    // once, then bytes 200 to 599 repeated.
    ASSERT_EQ(PlayChannel(3, pcm.data(), 1000, 200, 400, EFFECT_FLAGS, 22050, 127, 1), 0);
    std::vector<uint8_t> expect(pcm.begin(), pcm.end());
    while (expect.size() < 400000) expect.insert(expect.end(), pcm.begin() + 200, pcm.begin() + 600);
    std::vector<uint8_t> played;
    // Twelve ticks, 360000 bytes in all, stay inside the 400000 expected bytes.
    for (int i = 0; i < 12; ++i) {
        auto p = Consume(3, 30000);  // each refill holds 75 loops
        played.insert(played.end(), p.begin(), p.end());
    }
    EXPECT_TRUE(IsChannelPlaying(3));
    EXPECT_TRUE(std::equal(played.begin(), played.end(), expect.begin()));
    // The position wraps into the loop.
    const uint32_t pos = GetChannelPlayPosition(3);
    EXPECT_GE(pos, 200u);
    EXPECT_LT(pos, 600u);
}

TEST_F(BufferingTest, PlayChannelRefusesAndClamps) {
    const auto pcm = Pcm(1001, 4);
    // Channels 0 and 7, and a zero length, are refused.
    EXPECT_NE(PlayChannel(0, pcm.data(), 1000, 0, 0, EFFECT_FLAGS, 22050, 127, 1), 0);
    EXPECT_NE(PlayChannel(7, pcm.data(), 1000, 0, 0, EFFECT_FLAGS, 22050, 127, 1), 0);
    EXPECT_NE(PlayChannel(1, pcm.data(), 0, 0, 0, EFFECT_FLAGS, 22050, 127, 1), 0);
    EXPECT_EQ(GetChannelPlayPosition(1), 0u);
    // An odd length and a loop running past the end stay inside the sound.
    ASSERT_EQ(PlayChannel(1, pcm.data(), 1001, 801, 5000, EFFECT_FLAGS, 22050, 127, 1), 0);
    EXPECT_EQ(soundChannels[1].loopStart, 800u);
    EXPECT_EQ(soundChannels[1].loopLen, 200u);
}

TEST_F(BufferingTest, StreamRefillsByUnitsAndLoopsSeamlessly) {
    const uint32_t frames = 6 * 44100;
    // Six seconds of stereo at 44100 Hz, which is 176400 decoded bytes a second.
    const auto pms = nbtools::MakePms(Music(frames), 44100);  // loop from 1 s
    ASSERT_TRUE(nbtools::WriteWholeFile(Path("TRACK.PMS"), pms));
    ASSERT_EQ(PlayStreamFile(5, Path("TRACK.PMS").c_str(), 0, 0, MUSIC_FLAGS, 44100, 127), 0);
    const uint32_t u = 2 * IMA_REFILL_PER_CHANNEL;
    EXPECT_EQ(soundChannels[5].refillSize, u);
    EXPECT_EQ(soundChannels[5].streamLoopStart, 4 * ReadPackedSoundHeader(pms.data()).loopPoint);

    std::vector<uint8_t> played;
    auto play = [&](uint32_t n) {
        auto p = Consume(5, n);
        played.insert(played.end(), p.begin(), p.end());
    };
    play(44100);
    EXPECT_EQ(soundChannels[5].stagingWrite, 0u);  // less than one unit played
    play(44100);
    EXPECT_EQ(soundChannels[5].stagingWrite, u);
    play(176000);  // more than two units since the last refill: two
    EXPECT_EQ(soundChannels[5].stagingWrite, 3 * u);
    while (played.size() < 16 * 176400) play(44100);  // 16 s: the 5 s loop comes round three times
    EXPECT_TRUE(IsChannelPlaying(5));
    // The stream counts as right only if every byte played, over three passes of the loop, equals
    // the in-memory looped decode.
    const auto ref = LoopedDecode(pms, played.size());
    const auto diff = std::mismatch(played.begin(), played.end(), ref.begin());
    // mismatch stops at the first byte that differs, so its offset equals the played size only
    // when all bytes agree.
    EXPECT_EQ(diff.first - played.begin(), played.end() - played.begin()) << "first difference";
}

TEST_F(BufferingTest, StreamShorterThanItsStagingRingStillLoops) {
    // The second argument to MakePms is the loop point, here half of the 44100 frames.
    const auto pms = nbtools::MakePms(Music(44100), 22050);  // 1 s, loop from 0.5 s
    ASSERT_TRUE(nbtools::WriteWholeFile(Path("SHORT.PMS"), pms));
    ASSERT_EQ(PlayStreamFile(5, Path("SHORT.PMS").c_str(), 0, 0, MUSIC_FLAGS, 44100, 127), 0);
    std::vector<uint8_t> played;
    // Ten seconds in 88200-byte ticks, so the half-second loop comes round many times inside a
    // file shorter than the staging ring.
    while (played.size() < 10 * 176400) {
        auto p = Consume(5, 88200);
        played.insert(played.end(), p.begin(), p.end());
    }
    EXPECT_TRUE(IsChannelPlaying(5));
    EXPECT_EQ(played, LoopedDecode(pms, played.size()));
}

TEST_F(BufferingTest, StreamWithLoopPointAtTheEndDrainsAndEnds) {
    const uint32_t frames = 5 * 44100;
    const auto pms = nbtools::MakePms(Music(frames), frames);  // loop point = end: no loop
    ASSERT_TRUE(nbtools::WriteWholeFile(Path("ONCE.PMS"), pms));
    ASSERT_EQ(PlayStreamFile(5, Path("ONCE.PMS").c_str(), 0, 0, MUSIC_FLAGS, 44100, 127), 0);
    // A loop point at the end leaves a zero loop length, so the stream plays once and then drains.
    EXPECT_EQ(soundChannels[5].streamLoopLen, 0u);
    std::vector<uint8_t> played;
    // The 40-second bound stops the loop if the stream never ends.
    while (IsChannelPlaying(5) && played.size() < 40 * 176400) {
        auto p = Consume(5, 88200);
        played.insert(played.end(), p.begin(), p.end());
    }
    EXPECT_FALSE(IsChannelPlaying(5));
    // The decoded length is the body in bytes, and everything played after it must be silence.
    const uint32_t body = ReadPackedSoundHeader(pms.data()).decodedLength;
    ASSERT_GT(played.size(), body);
    const auto ref = LoopedDecode(pms, body);
    EXPECT_TRUE(std::equal(ref.begin(), ref.end(), played.begin()));
    EXPECT_TRUE(std::all_of(played.begin() + body, played.end(), [](uint8_t b) { return b == 0; }));
    // Freeing the ended channel must close its file.
    FreeChannel(5);
    EXPECT_FALSE(AnyFileOpen());
}

TEST_F(BufferingTest, ReadErrorOnTheRefillEndsTheStreamWithoutABox) {
    const auto pms = nbtools::MakePms(Music(10 * 44100), 0);
    ASSERT_TRUE(nbtools::WriteWholeFile(Path("CUT.PMS"), pms));
    ASSERT_EQ(PlayStreamFile(5, Path("CUT.PMS").c_str(), 0, 0, MUSIC_FLAGS, 44100, 127), 0);
    // The file is cut to 200000 bytes after the stream has opened it, so a later refill read runs
    // out of data.
    std::filesystem::resize_file(Path("CUT.PMS"), 200000);  // the disc goes bad under the stream
    boxes = 0;
    InstallIoErrorHandler(CountingHandler);
    int ticks = 0;
    while (IsChannelPlaying(5) && ticks++ < 200) Consume(5, 88200);
    InstallIoErrorHandler(nullptr);
    EXPECT_FALSE(IsChannelPlaying(5));
    // The failed read stops the channel without calling the I/O error handler.
    EXPECT_EQ(boxes.load(), 0);
    FreeChannel(5);
    EXPECT_FALSE(AnyFileOpen());
}

TEST_F(BufferingTest, StreamsRefusedWithoutLeavingAnythingOpen) {
    const auto good = nbtools::MakePms(Music(5 * 44100), 0);
    // Copies the good file, lets edit change the parsed header or the bytes, then writes the
    // header back over the copy.
    auto variant = [&](auto edit) {
        auto v = good;
        PackedSoundHeader h = ReadPackedSoundHeader(v.data());
        edit(h, v);
        WritePackedSoundHeader(h, v.data());
        return v;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"step index 89", variant([](PackedSoundHeader& h, auto&) { h.stepIndex = 89; })},
        {"decoded not 4x", variant([](PackedSoundHeader& h, auto&) { h.decodedLength += 32; })},
        {"loop past the body", variant([](PackedSoundHeader& h, auto&) { h.loopPoint = h.compressedLength + 8; })},
        {"loop off the grid", variant([](PackedSoundHeader& h, auto&) { h.loopPoint = 12; })},
        {"mono codec", variant([](PackedSoundHeader& h, auto&) { h.codec = CODEC_IMA_MONO; })},
        {"unknown codec", variant([](PackedSoundHeader& h, auto&) { h.codec = 0x36; })},
        {"body cut short", variant([](PackedSoundHeader&, auto& v) { v.resize(v.size() - 8); })},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
    };
    // Each bad file must return 1, leave the channel with no buffer and leave no file open.
    for (const Case& c : cases) {
        ASSERT_TRUE(nbtools::WriteWholeFile(Path("BAD.PMS"), c.file));
        EXPECT_EQ(PlayStreamFile(5, Path("BAD.PMS").c_str(), 0, 0, MUSIC_FLAGS, 44100, 127), 1) << c.what;
        EXPECT_EQ(soundChannels[5].buffer, 0u) << c.what;
        EXPECT_FALSE(AnyFileOpen()) << c.what;
    }
    ASSERT_TRUE(nbtools::WriteWholeFile(Path("GOOD.PMS"), good));
    // A good file on channel 4 is refused, and so is a missing file on 5. The final good play on 5
    // shows that the earlier refusals left the channel usable.
    EXPECT_EQ(PlayStreamFile(4, Path("GOOD.PMS").c_str(), 0, 0, MUSIC_FLAGS, 44100, 127), 1);
    EXPECT_EQ(PlayStreamFile(5, Path("MISSING.PMS").c_str(), 0, 0, MUSIC_FLAGS, 44100, 127), 1);
    EXPECT_EQ(PlayStreamFile(5, Path("GOOD.PMS").c_str(), 0, 0, MUSIC_FLAGS, 44100, 127), 0);
}
