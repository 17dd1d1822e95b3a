// Side-channel choice and marks, effect and speech levels, reverse stereo,
// the archive fallback of speech, and the footsteps' place in the stereo image.
#include "SoundFixture.h"

#include "scene/Hero.h"
#include "scene/Scene.h"
#include "scene/SceneSounds.h"
#include "sound/Effects.h"
#include "tools/lib/Pak.h"
#include "tools/lib/Sound.h"

namespace {

std::vector<int16_t> Tone(size_t n) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>((i * 37) % 2000 - 1000);
    return s;
}

int32_t Units(int c) {
    int32_t v = 1;
    platform::AudioGetVolume(soundChannels[c].buffer, &v);
    return v;
}

std::atomic<int> boxes{0};
uint8_t CountingHandler(int32_t, const char*) {
    ++boxes;
    return 0;
}

}  // namespace

class EffectsTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        ResetEffects();
        ClearSceneSounds();
        effectsEnabled = 1;
        config.SFXVol = 64;
        config.TalkVol = 64;
        for (int i = 0; i < 3; ++i) {
            records[i].body.assign(200000, static_cast<uint8_t>(i + 1));  // longer than a tick
            records[i].length = 200000;
            sceneSounds[i] = &records[i];
            std::snprintf(sceneSoundNames[i], SCENE_SOUND_NAME_SIZE, "S%d.SND", i);
        }
        sceneSoundCount = 3;
        footstepSounds[0] = 1;
        footstepSounds[1] = 2;
    }
    void TearDown() override {
        ClearSceneSounds();
        ResetEffects();
        SoundFixture::TearDown();
    }
    void Busy(int c) {  // an ordinary sound keeps channel c playing
        ASSERT_EQ(PlaySample(c, records[0], 64), 0);
    }
    SampleRecord records[3];
};

TEST_F(EffectsTest, ChannelChoiceFollowsTheSideOrderAndTheMarks) {
    struct Case {
        const char* what;
        std::vector<int> busy, locked, speech, takeover;
        uint8_t request, expect;
        bool found;
    } cases[] = {
        {"left idle", {}, {}, {}, {}, 3, 1, true},
        {"1 busy", {1}, {}, {}, {}, 3, 3, true},
        {"right-first", {}, {}, {}, {}, 4, 2, true},
        {"all busy keeps the request", {1, 2, 3, 4}, {}, {}, {}, 3, 3, false},
        {"take-over wins over idle", {1, 2, 3, 4}, {}, {}, {4}, 1, 4, true},
        {"locked request falls back", {1, 2, 3, 4}, {3}, {}, {}, 3, 1, true},
        {"speech request falls back", {1, 2, 3, 4}, {}, {3, 1}, {}, 3, 2, true},
        {"idle but locked is skipped", {}, {1}, {}, {}, 1, 3, true},
    };
    for (const Case& c : cases) {
        ResetEffects();
        for (int ch = 1; ch <= 4; ++ch) FreeChannel(ch);
        for (int ch : c.busy) Busy(ch);
        for (int ch : c.locked) channelLocked[ch] = 1;
        for (int ch : c.speech) channelSpeech[ch] = 1;
        for (int ch : c.takeover) channelTakeover[ch] = 1;
        uint8_t channel = c.request;
        ChooseEffectChannel(channel, 0);
        EXPECT_EQ(channel, c.expect) << c.what;
        EXPECT_EQ(channelFound != 0, c.found) << c.what;
    }
}

TEST_F(EffectsTest, FootstepLeavesItsChannelToTheNextEffect) {
    for (int ch : {1, 2, 3, 4}) Busy(ch);
    heroX = 320;
    sceneScrollX = 0;
    // Every channel is busy: the footstep finds none and plays nothing.
    PlayFootstep(1.0f);
    EXPECT_EQ(channelTakeover[1] + channelTakeover[2], 0);
    for (int ch : {1, 2, 3, 4}) FreeChannel(ch);
    Busy(3);
    Busy(4);
    footstepToggle = 0;  // as at a scene entry
    PlayFootstep(1.0f);  // the first step plays KROK2, on 2 (right) then 1 (left)
    EXPECT_EQ(channelSound[2], 2);
    EXPECT_EQ(channelSound[1], 2);
    EXPECT_EQ(channelTakeover[1], 1);
    EXPECT_EQ(channelTakeover[2], 1);
    EXPECT_EQ(Units(2), 0);  // 32 per side, doubled to 64: full volume with SFXVol 64
    EXPECT_EQ(Units(1), 0);
    PlayFootstep(0.5f);  // KROK1 reuses the marked channels while they still sound
    EXPECT_EQ(channelSound[2], 1);
    EXPECT_EQ(channelSound[1], 1);

    PlaySoundEffect(1, 0, 20, 0);  // an ordinary effect takes channel 1 and clears its mark
    EXPECT_EQ(channelSound[1], 0);
    EXPECT_EQ(channelTakeover[1], 0);
    EXPECT_EQ(channelTakeover[2], 1);
}

TEST_F(EffectsTest, FootstepBeyondTheViewIsSilentOnBothSides) {
    heroX = 700;
    sceneScrollX = 0;
    PlayFootstep(1.0f);
    for (int ch = 1; ch <= 4; ++ch) EXPECT_EQ(soundChannels[ch].buffer, 0u) << ch;
    // Scrolled: the view widens the scale; the hero near the right edge is loud on the right.
    sceneScrollX = 100;
    heroX = 700;
    PlayFootstep(1.0f);
    EXPECT_EQ(channelSound[2], 1);  // trunc(64 x 700 / 740) = 60, doubled and capped: 64
    EXPECT_EQ(Units(2), 0);
    EXPECT_EQ(Units(1), VolumeToDeviceUnits(2 * 6));  // trunc(64 x 40 / 740) = 3, doubled: 6
}

TEST_F(EffectsTest, LevelsAndLockedRequests) {
    config.SFXVol = 32;
    PlaySoundEffect(3, 0, 40, 0);  // 40 doubles to 64 (capped), x 32 / 64 = 32: volume 64
    EXPECT_EQ(Units(1), -1096);
    PlaySoundEffect(3, 0, 65, 0);  // above 64: nothing
    PlaySoundEffect(3, -1, 10, 0);
    PlaySoundEffect(3, 7, 10, 0);  // no such scene sound
    EXPECT_EQ(soundChannels[3].buffer, 0u);

    PlaySoundEffect(12, 1, 64, 0);
    EXPECT_EQ(channelLocked[2], 1);
    EXPECT_EQ(soundChannelOf[1], 2);
    EXPECT_NE(soundChannels[2].buffer, 0u);
    uint8_t request = 4;
    ChooseEffectChannel(request, 0);
    EXPECT_EQ(request, 4);  // 2 is locked against every later choice
    ClearStoppedChannels();
    EXPECT_EQ(channelLocked[2], 1);  // still sounding
    FreeChannel(2);
    ClearStoppedChannels();
    EXPECT_EQ(channelLocked[2], 0);
}

TEST_F(EffectsTest, ReverseStereoPlaysOnTheOtherSideAndKeepsTheMarks) {
    config.RevStereoOnOff = 1;
    PlaySoundEffect(12, 1, 64, 0);
    EXPECT_EQ(channelLocked[2], 1);
    EXPECT_EQ(soundChannels[2].buffer, 0u);
    EXPECT_NE(soundChannels[1].buffer, 0u);  // sounds on 1 (left)
    int32_t pan = 0;
    platform::AudioGetPan(soundChannels[1].buffer, &pan);
    EXPECT_EQ(pan, -7750);
    ClearStoppedChannels();  // the lock is tested on the channel that sounds
    EXPECT_EQ(channelLocked[2], 1);
    FreeChannel(1);
    ClearStoppedChannels();
    EXPECT_EQ(channelLocked[2], 0);

    PlaySoundEffect(1, 0, 64, 0);  // a left-first request: marked on 1, sounds right
    EXPECT_EQ(channelSound[1], 0);
    EXPECT_NE(soundChannels[2].buffer, 0u);
}

TEST_F(EffectsTest, SpeechLevelsAndArchiveFallback) {
    const auto s22 = nbtools::MakePackedSound(Tone(22050));  // 1 s
    const auto s16 = nbtools::MakeS16(Tone(1000));
    ASSERT_TRUE(nbtools::WritePak(Path("SCENE.PAK"), {{"HERE.S22", s22}}));
    ASSERT_TRUE(nbtools::WritePak(Path("GLOBAL.PAK"), {{"N010.S22", s22}, {"CUE.S16", s16}}));
    scenePak = OpenPak(Path("SCENE.PAK").c_str(), nullptr);
    globalPak = OpenPak(Path("GLOBAL.PAK").c_str(), nullptr);
    ASSERT_GE(scenePak, 0);
    ASSERT_GE(globalPak, 0);
    boxes = 0;
    InstallIoErrorHandler(CountingHandler);
    config.TalkVol = 32;
    config.SFXVol = 16;

    struct Case {
        const char* name;
        uint16_t level;
        uint8_t direct;
        int result;
        int32_t units;  // of the channel it played on
    } cases[] = {
        {"HERE.WAV", 64, 0, 1, VolumeToDeviceUnits(2 * (64 * 32 / 64))},
        {"N010.WAV", 64, 0, 0, 0},                                         // only in GLOBAL.PAK: level <= 100
        {"N010.WAV", 120, 0, 1, VolumeToDeviceUnits(2 * (20 * 32 / 64))},  // falls back to GLOBAL.PAK
        {"NONE.WAV", 120, 0, 0, 0},
        {"CUE.S16", 64, 1, 1, VolumeToDeviceUnits(2 * (64 * 16 / 64))},
        {"NONE.S16", 64, 1, 0, 0},
    };
    for (const Case& c : cases) {
        for (int ch = 1; ch <= 4; ++ch) FreeChannel(ch);
        ResetEffects();
        effectsEnabled = 1;
        talkDuration = -1;
        char name[14];
        std::snprintf(name, sizeof name, "%s", c.name);
        uint8_t request = 1;
        EXPECT_EQ(PlaySpeech(request, name, c.level, c.direct), c.result) << c.name << " " << c.level;
        EXPECT_EQ(request, 1) << c.name;
        if (!c.direct) {
            EXPECT_EQ(channelSpeech[1], 1) << c.name;  // marked even when nothing was found
            EXPECT_EQ(std::string(name).substr(std::string(name).size() - 3), "S22");
        } else {
            EXPECT_EQ(channelSpeech[1], 0) << c.name;
        }
        if (c.result) {
            EXPECT_EQ(Units(1), c.units) << c.name;
            EXPECT_EQ(channelSound[1], CHANNEL_SOUND_SPEECH);
            if (!c.direct) {
                EXPECT_FLOAT_EQ(talkDuration, 44100 / 44100.0f);
            }
            if (c.direct) {
                EXPECT_EQ(talkDuration, -1);
            }
        }
    }
    EXPECT_EQ(boxes.load(), 0);  // a missing sample raises no box
    InstallIoErrorHandler(nullptr);

    // The speech channel is the first free one of the request's side.
    Busy(1);
    uint8_t request = 3;
    char name[14] = "HERE.S22";
    EXPECT_EQ(PlaySpeech(request, name, 64, 0), 1);
    EXPECT_EQ(request, 3);
    effectsEnabled = 0;
    EXPECT_EQ(PlaySpeech(request, name, 64, 0), 0);
}

TEST_F(EffectsTest, MenuPausesTheSideChannels) {
    Busy(1);
    Busy(4);
    ToggleEffectChannelsPause();
    EXPECT_EQ(GetChannelStatus(1), CH_PAUSED);
    EXPECT_EQ(GetChannelStatus(2), 0);
    ToggleEffectChannelsPause();
    EXPECT_EQ(GetChannelStatus(1), CH_PLAYING);
    EXPECT_EQ(GetChannelStatus(4), CH_PLAYING);
}
