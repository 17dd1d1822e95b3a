// Scene classes, the fader (fades, lowering under speech), and track changes
// after a loaded game, on a real stream of the headless device.
#include "SoundFixture.h"

#include <cmath>

#include "sound/Music.h"
#include "tools/lib/Sound.h"

namespace {

// Reads the device volume of channel 5, the channel these tests expect music on; the initial 1
// comes back unchanged if the query does not write it.
int32_t Units5() {
    int32_t v = 1;
    platform::AudioGetVolume(soundChannels[5].buffer, &v);
    return v;
}

// Builds interleaved stereo samples, 2 × frames values, as a sine of amplitude 4000 whose
// frequency grows with seed.
std::vector<int16_t> Track(uint32_t frames, int seed) {
    std::vector<int16_t> s(2 * size_t(frames));
    for (uint32_t i = 0; i < 2 * frames; ++i) s[i] = static_cast<int16_t>(4000 * std::sin(i * 0.01 * seed));
    return s;
}

std::atomic<int> boxes{0};
// Counts each call as a message box, so a test can assert that a load error raised no box.
uint8_t CountingHandler(int32_t, const char*) {
    ++boxes;
    return 0;
}

}  // namespace

class MusicTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        // Clears music state left by an earlier test before this test's settings are applied.
        ResetMusic();
        config.soundOn = 1;
        config.MusicVol = 64;
        config.TalkVol = 64;
        config.MusDownOnOff = 1;
        std::filesystem::create_directories(dir / "MUSIC");
        // The trailing slash lets MakeMusicPath append "MUSIC/…" directly, so the two tracks
        // written below are found.
        std::snprintf(dataDir, DATA_DIR_SIZE, "%s/", dir.string().c_str());
        for (const char* name : {"TR02-22.PMS", "TR05-22.PMS"})
            ASSERT_TRUE(nbtools::WriteWholeFile((dir / "MUSIC" / name).string(), nbtools::MakePms(Track(5 * 44100, 3), 0)));
    }
    void TearDown() override {
        ResetMusic();
        SoundFixture::TearDown();
    }
    // Builds the path into the shared musicPath buffer, then plays the track with step as the
    // fade-in step.
    void Start(const char* name, int16_t step) {
        MakeMusicPath(musicPath, name);
        PlayMusic(musicPath, name, 0, step);
    }
};

// The table pins both functions: a letter after the digits ends the number ("SC12A" gives 12), and
// a name with no digits gives 0 and class 1.
TEST(MusicNames, NumbersAndClasses) {
    struct Case {
        const char* name;
        int number;
        uint16_t cls;
    } cases[] = {{"SC030.CCG", 30, 1}, {"SC031.CCG", 31, 2}, {"SC099.CCG", 99, 3}, {"SC150.CCG", 150, 4},
                 {"SC201.CCG", 201, 2}, {"TR02-22.PMS", 2, 1}, {"SC12A", 12, 1},     {"SC", 0, 1},
                 {"SC038", 38, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(NumberInFileName(c.name), c.number) << c.name;
        EXPECT_EQ(MusicClassOfFile(c.name), c.cls) << c.name;
    }
    char path[MUSIC_PATH_SIZE];
    std::snprintf(dataDir, DATA_DIR_SIZE, ".\\");
    MakeMusicPath(path, "TR02-22.PMS");
    EXPECT_STREQ(path, ".\\MUSIC\\TR02-22.PMS");
    // Clears dataDir so the backslash prefix does not leak into later tests.
    dataDir[0] = 0;
}

TEST_F(MusicTest, FadeInTakesOneTickPerLevelOrJumps) {
    // Step 1 counts the level up by one per tick, so reaching the configured 64 takes 63 ticks to
    // level 63 and a 64th tick that sets the channel directly and ends the fade-in.
    Start("TR02-22.PMS", 1);
    EXPECT_STREQ(musicTrackName, "TR02-22.PMS");
    ASSERT_NE(soundChannels[5].buffer, 0u);
    // Before any tick the channel holds the same device value that a finished fade-out returns to.
    EXPECT_EQ(Units5(), -10000);
    int ticks = 0;
    // The 100-tick cap turns a fade that never finishes into a failed count rather than a hung
    // test.
    while (musicFadeIn.load() && ticks < 100) {
        MusicFaderTick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 64);
    EXPECT_EQ(Units5(), 0);
    EXPECT_EQ(musicVolume.load(), 63);  // the final jump sets only the channel

    config.MusicVol = 40;
    musicFactor = 0.5f;
    // A fade step of 0 makes the first tick end the fade-in at once, with no intermediate levels.
    Start("TR05-22.PMS", 0);
    MusicFaderTick();
    EXPECT_EQ(musicFadeIn.load(), 0);
    EXPECT_EQ(Units5(), VolumeToDeviceUnits(2 * 20));
}

TEST_F(MusicTest, FadeOutStepsDownToSilenceAndReports) {
    // The first tick completes the step-0 fade-in so that only the fade-out below is running.
    Start("TR02-22.PMS", 0);
    MusicFaderTick();
    musicVolume = 10;
    musicFadeStep = 3;
    musicFadeOut = 1;
    std::vector<int> seen;
    // From level 10 with step 3 the loop sees 7, 4 and 1, and the last step stops at 0 rather than
    // going negative; the flag then becomes 2, which ends the loop.
    while (musicFadeOut.load() == 1) {
        MusicFaderTick();
        seen.push_back(musicVolume.load());
    }
    EXPECT_EQ(seen, (std::vector<int>{7, 4, 1, 0}));
    EXPECT_EQ(musicFadeOut.load(), 2);
    EXPECT_EQ(Units5(), -10000);
}

TEST_F(MusicTest, LoweringDuringSpeechAndRaisingAfter) {
    struct Case {
        uint16_t musicVol, talkVol;
        int16_t target;
    } cases[] = {{40, 64, 20}, {20, 64, 20}, {64, 64, 32}, {41, 20, 21}};
    // Each row asks for lowering once and reads only the computed target, with no music playing.
    for (const Case& c : cases) {
        config.MusicVol = c.musicVol;
        config.TalkVol = c.talkVol;
        DuckMusicForSpeech(1);
        EXPECT_EQ(musicDuckTarget.load(), c.target) << c.musicVol << "/" << c.talkVol;
    }
    config.MusicVol = 40;
    config.TalkVol = 64;
    Start("TR02-22.PMS", 4);
    for (int i = 0; i < 10; ++i) MusicFaderTick();  // 4, 8 ... 36, then the jump to 40
    EXPECT_EQ(musicFadeIn.load(), 0);
    EXPECT_EQ(musicVolume.load(), 36);
    // Lowers from 36 toward the target of 20 with step 4.
    DuckMusicForSpeech(4);
    std::vector<int> levels;
    while (musicDuckDown.load()) {
        MusicFaderTick();
        levels.push_back(musicVolume.load());
    }
    EXPECT_EQ(levels, (std::vector<int>{32, 28, 24, 24}));  // the last tick jumps to the target 20
    EXPECT_EQ(Units5(), VolumeToDeviceUnits(40));
    // Raising with step 8 restores the target to the configured music volume of 40.
    RestoreMusicAfterSpeech(8);
    EXPECT_EQ(musicDuckTarget.load(), 40);
    while (musicDuckUp.load()) MusicFaderTick();
    EXPECT_EQ(Units5(), 0 + VolumeToDeviceUnits(80));

    // A request waits while the music is 5 or less; without the option nothing is asked.
    musicVolume = 5;
    DuckMusicForSpeech(1);
    MusicFaderTick();
    EXPECT_EQ(musicDuckDown.load(), 1);
    // Clears the pending request by hand so the next check starts from 0.
    musicDuckDown = 0;
    config.MusDownOnOff = 0;
    DuckMusicForSpeech(1);
    EXPECT_EQ(musicDuckDown.load(), 0);
}

// With soundOn cleared, ticks leave the fade-in pending, the level at 0 and the channel silent.
TEST_F(MusicTest, NothingActsWhileSoundIsOff) {
    Start("TR02-22.PMS", 1);
    config.soundOn = 0;
    for (int i = 0; i < 5; ++i) MusicFaderTick();
    EXPECT_EQ(musicFadeIn.load(), 1);
    EXPECT_EQ(musicVolume.load(), 0);
    EXPECT_EQ(Units5(), -10000);
}

TEST_F(MusicTest, LoadedGameRestoresItsTrackOnlyWhenItDiffers) {
    Start("TR02-22.PMS", 1);
    const auto first = soundChannels[5].buffer;
    // Stands in for the track name a saved game carries.
    std::snprintf(sceneMusicName, MUSIC_NAME_SIZE, "TR02-22.PMS");
    gameJustLoaded = 1;
    // The name matches the playing track, so the stream is kept, but the scene's number and class
    // are still taken from "SC038.CCG".
    ChangeSceneMusic("SC038.CCG");
    EXPECT_EQ(soundChannels[5].buffer, first);  // the same track plays on
    EXPECT_EQ(musicTrackNumber, 38);
    EXPECT_EQ(musicClass, 2);

    std::snprintf(sceneMusicName, MUSIC_NAME_SIZE, "TR05-22.PMS");
    gameJustLoaded = 0;
    ChangeSceneMusic("SC039.CCG");
    EXPECT_EQ(soundChannels[5].buffer, first);  // during play only the script changes tracks
    gameJustLoaded = 1;
    // Only after a load does a differing saved name start the new track, and it starts with a
    // fade-in.
    ChangeSceneMusic("SC039.CCG");
    EXPECT_NE(soundChannels[5].buffer, first);
    EXPECT_STREQ(musicTrackName, "TR05-22.PMS");
    EXPECT_EQ(musicFadeIn.load(), 1);

    // A save made during the title music names a track without a file: no music, no box.
    boxes = 0;
    // The counting handler is installed only around the call and removed before the checks, so a
    // failing assertion cannot leave it installed.
    InstallIoErrorHandler(CountingHandler);
    std::snprintf(sceneMusicName, MUSIC_NAME_SIZE, "TR202-22.PMS");
    ChangeSceneMusic("SC040.CCG");
    InstallIoErrorHandler(nullptr);
    EXPECT_EQ(boxes.load(), 0);
    EXPECT_EQ(soundChannels[5].buffer, 0u);
    EXPECT_STREQ(musicTrackName, "TR202-22.PMS");
    EXPECT_EQ(musicFadeIn.load(), 0);

    StopMusic();
    EXPECT_EQ(musicVolume.load(), 0);
}
