// The channel table: device units, output stereo modes, the API lock against
// the refill tick, pause and resume, and the start and shut-down of the device.
#include "SoundFixture.h"

#include <thread>

#include "tools/lib/Sound.h"

namespace {

int32_t DeviceVolume(int c) {
    int32_t v = 1;
    platform::AudioGetVolume(soundChannels[c].buffer, &v);
    return v;
}
int32_t DevicePan(int c) {
    int32_t v = 1;
    platform::AudioGetPan(soundChannels[c].buffer, &v);
    return v;
}

SampleRecord Record(const std::vector<uint8_t>& body) {
    SampleRecord r;
    r.length = static_cast<uint32_t>(body.size());
    r.body = body;
    return r;
}

}  // namespace

using DeviceTest = SoundFixture;

TEST_F(DeviceTest, VolumeLevelAndPanInDeviceUnits) {
    ASSERT_EQ(PlaySample(1, Record(Pcm(2000, 1)), 64), 0);
    struct Case {
        int volume;
        int32_t units;
    } volumes[] = {{200, 0}, {127, 0}, {96, -447}, {64, -1096}, {32, -2205}, {16, -3314}, {1, -7750}, {0, -10000},
                   {-5, -10000}};
    for (const Case& c : volumes) {
        SetChannelVolume(1, c.volume);
        EXPECT_EQ(DeviceVolume(1), c.units) << c.volume;
    }
    SetChannelLevel(1, 64);
    EXPECT_EQ(DeviceVolume(1), 0);
    SetChannelLevel(1, 32);
    EXPECT_EQ(DeviceVolume(1), -1096);

    struct PanCase {
        int pan;
        uint8_t stored;
        int32_t units;
    } pans[] = {{0, 1, -7750}, {1, 1, -7750}, {64, 64, -1096}, {128, 128, 0}, {192, 192, 1096}, {255, 255, 7750}};
    for (const PanCase& c : pans) {
        SetChannelPan(1, c.pan);
        EXPECT_EQ(soundChannels[1].pan, c.stored) << c.pan;
        EXPECT_EQ(DevicePan(1), c.units) << c.pan;
    }
    // Setters on a free channel do nothing.
    SetChannelVolume(3, 64);
    SetChannelPan(3, 64);
    EXPECT_EQ(soundChannels[3].buffer, 0u);
}

TEST_F(DeviceTest, StereoModesOnStereoChannelsOnly) {
    soundChannels[5].flags = 2 | CH_16BIT;
    soundChannels[1].flags = 1 | CH_16BIT;
    auto frame = [](int16_t l, int16_t r) {
        return std::vector<uint8_t>{uint8_t(l & 0xFF), uint8_t(uint16_t(l) >> 8), uint8_t(r & 0xFF),
                                    uint8_t(uint16_t(r) >> 8)};
    };
    const auto src = frame(-32768, 1000);
    struct Case {
        uint32_t surround, swap;
        int16_t l, r;
    } cases[] = {{0, 0, -32768, 1000}, {1, 0, -32768, 1000}, {0, 2, 1000, -32768}, {1, 2, 1000, -32768}};
    const auto src2 = frame(300, -7);
    struct Case2 {
        uint32_t surround, swap;
        int16_t l, r;
    } cases2[] = {{1, 0, -300, -7}, {0, 2, -7, 300}, {1, 2, -7, -300}};
    for (const Case& c : cases) {
        stereoSurround = c.surround;
        stereoSwap = c.swap;
        std::vector<uint8_t> out(4);
        CopySamplesStereoMode(5, out.data(), src.data(), 4);
        EXPECT_EQ(out, frame(c.l, c.r)) << c.surround << c.swap;  // -32768 negates to itself
        CopySamplesStereoMode(1, out.data(), src.data(), 4);
        EXPECT_EQ(out, src);  // mono never altered
    }
    for (const Case2& c : cases2) {
        stereoSurround = c.surround;
        stereoSwap = c.swap;
        std::vector<uint8_t> out(4);
        CopySamplesStereoMode(5, out.data(), src2.data(), 4);
        EXPECT_EQ(out, frame(c.l, c.r)) << c.surround << c.swap;
    }
    stereoSwap = 0;
    ToggleStereoSwap();
    EXPECT_EQ(stereoSwap.load(), 2u);
    ToggleStereoSwap();
    EXPECT_EQ(stereoSwap.load(), 0u);
}

TEST_F(DeviceTest, OutputModesStartFromTheStoredSettings) {
    ShutdownSound();
    config.RevStereoOnOff = 1;
    config.SurroundOnOff = 0;
    ASSERT_EQ(InitSound(nullptr, NoPump, 44100), 0);
    EXPECT_EQ(stereoSwap.load(), 2u);
    EXPECT_EQ(stereoSurround.load(), 0u);
    ToggleStereoSwap();  // the panel's click turns it off, in step with the setting
    EXPECT_EQ(stereoSwap.load(), 0u);
}

TEST_F(DeviceTest, TickDoesNothingWhileTheApiIsBusy) {
    ASSERT_EQ(PlaySample(2, Record(Pcm(40000, 2)), 64), 0);
    SetChannelPosition(2, 1000);
    PauseAllChannels(0);
    EXPECT_EQ(soundApiBusy.load(), 1u);
    SoundTimerTick();
    EXPECT_EQ(soundChannels[2].writeCursor, 0u);  // no refill while paused
    EXPECT_FALSE(IsChannelPlaying(2));           // the buffer is stopped
    PauseAllChannels(1);
    EXPECT_EQ(soundApiBusy.load(), 0u);
    EXPECT_TRUE(IsChannelPlaying(2));
    SoundTimerTick();
    EXPECT_EQ(soundChannels[2].writeCursor, 1000u);

    // Mode 1 without an earlier 0 still clears the busy flag; other modes do nothing.
    soundApiBusy = 1;
    PauseAllChannels(3);
    EXPECT_EQ(soundApiBusy.load(), 1u);
    PauseAllChannels(1);
    EXPECT_EQ(soundApiBusy.load(), 0u);
}

TEST_F(DeviceTest, EndedChannelsStayEndedAcrossPauses) {
    ASSERT_EQ(PlaySample(1, Record(Pcm(2000, 3)), 64), 0);
    ASSERT_EQ(PlaySample(2, Record(Pcm(100000, 4)), 64), 0);
    Consume(1, 3000);  // past the sound's end: ends at this tick
    EXPECT_FALSE(IsChannelPlaying(1));
    EXPECT_TRUE(IsChannelPlaying(2));

    PauseAllChannels(0);
    PauseAllChannels(1);
    uint32_t status = 0;
    platform::AudioGetStatus(Buffer(1), &status);
    EXPECT_EQ(status, 0u) << "an ended channel's buffer must stay stopped";
    EXPECT_TRUE(IsChannelPlaying(2));

    // The menu's pause toggles: the playing channel pauses and continues, the
    // ended one is left alone.
    ToggleChannelPause(1);
    ToggleChannelPause(2);
    EXPECT_EQ(GetChannelStatus(1), 0);
    EXPECT_EQ(GetChannelStatus(2), CH_PAUSED);
    PauseAllChannels(0);
    PauseAllChannels(1);
    EXPECT_EQ(GetChannelStatus(2), CH_PAUSED);  // a paused channel is not resumed by the window
    ToggleChannelPause(1);
    ToggleChannelPause(2);
    EXPECT_EQ(GetChannelStatus(1), 0);
    EXPECT_EQ(GetChannelStatus(2), CH_PLAYING);
}

TEST_F(DeviceTest, FreeChannelWithoutBufferTakesNoLock) {
    soundTickRunning = 1;  // a lock attempt would wait for ever
    FreeChannel(3);
    ToggleChannelPause(4);
    soundTickRunning = 0;
    ASSERT_EQ(PlaySample(3, Record(Pcm(500, 5)), 10), 0);
    FreeChannel(3);
    EXPECT_EQ(soundChannels[3].buffer, 0u);
    EXPECT_EQ(GetChannelStatus(3), 0);
}

TEST_F(DeviceTest, SampleCopyOutlivesTheCallersBuffer) {
    // Full volume, hard left: the mixer's even output frames are the samples.
    auto rec = Record(Pcm(4000, 6));
    const auto original = rec.body;
    ASSERT_EQ(PlaySample(1, rec, 64), 0);
    std::fill(rec.body.begin(), rec.body.end(), 0x55);  // the caller reuses its buffer
    platform::AudioHeadlessTakeOutput();
    platform::AudioHeadlessAdvance(400);
    const auto out = platform::AudioHeadlessTakeOutput();
    for (size_t k = 0; k < 200; ++k) {
        const int16_t s = static_cast<int16_t>(original[2 * k] | original[2 * k + 1] << 8);
        ASSERT_EQ(out[2 * (2 * k)], s) << k;
    }
    // 400 frames at 44100 are 200 samples at 22050: before and after the refill.
    EXPECT_EQ(GetChannelPlayPosition(1), 400u);
    SoundTimerTick();
    EXPECT_EQ(GetChannelPlayPosition(1), 400u);
}

TEST_F(DeviceTest, InitFailsWithoutTimersOrDevice) {
    ShutdownSound();
    ShutdownTimers();
    EXPECT_NE(InitSound(nullptr, NoPump, 44100), 0);
    EXPECT_FALSE(platform::AudioDeviceIsOpen());
    EXPECT_FALSE(soundDevice.load());
    EXPECT_NE(PlaySample(1, Record(Pcm(100, 1)), 64), 0);

    ASSERT_EQ(InitTimers(NoPump), 0);
    platform::AudioHeadlessEnable(false);
    EXPECT_NE(InitSound(nullptr, NoPump, 44100), 0);
    EXPECT_EQ(soundReady.load(), 0u);
    ShutdownSound();  // nothing to do
    platform::AudioHeadlessEnable(true);
}

// Real worker thread: shut-down waits for the running refill and joins it
// before freeing buffers (the sanitizer would see a use after free).
TEST(DeviceShutdown, NeverFreesUnderARunningRefill) {
    platform::SelectBackend(platform::Backend::Headless);
    platform::SetManualTime(false);
    platform::AudioHeadlessEnable(true);
    ResetSound();
    ResetTimers();
    ResetSettings();
    ASSERT_EQ(InitTimers(NoPump), 0);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(InitSound(nullptr, NoPump, 44100), 0);
        SampleRecord r;
        r.body.assign(300000, 1);
        r.length = 300000;
        for (int c = 1; c <= 4; ++c) ASSERT_EQ(PlaySample(c, r, 64), 0);
        std::thread mixer([] {
            for (int i = 0; i < 50; ++i) platform::AudioHeadlessAdvance(2048);
        });
        std::thread fader([] {
            for (int i = 0; i < 200; ++i) SetChannelLevel(1, i % 64);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        ShutdownSound();
        mixer.join();
        fader.join();
        EXPECT_FALSE(soundDevice.load());
    }
    ShutdownTimers();
    ResetSound();
    platform::AudioHeadlessTakeOutput();
}

// The SDL backend on its dummy driver: the callback mixes on SDL's thread
// while the game side plays and frees channels.
TEST(DeviceSdl, MixesOnTheCallbackThreadAndShutsDown) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::SelectBackend(platform::Backend::Sdl);
    platform::SetManualTime(true);
    ResetSound();
    ResetTimers();
    ResetSettings();
    ASSERT_EQ(InitTimers(NoPump), 0);
    if (InitSound(nullptr, NoPump, 44100) != 0) {
        ShutdownTimers();
        platform::SelectBackend(platform::Backend::Headless);
        GTEST_SKIP() << "no SDL audio device";
    }
    SampleRecord r;
    r.body.assign(100000, 3);
    r.length = 100000;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(PlaySample(1 + i % 4, r, 64), 0);
        SoundTimerTick();
        if (i % 3 == 0) FreeChannel(1 + i % 4);
    }
    ShutdownSound();
    EXPECT_FALSE(platform::AudioDeviceIsOpen());
    ShutdownTimers();
    ResetSound();
    platform::SelectBackend(platform::Backend::Headless);
}
