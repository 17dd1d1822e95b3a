// The demo's insertions and films, read from its built scene archives, run
// to their ends headless.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Files.h"
#include "engine/Sprites.h"
#include "engine/Text.h"
#include "game/Passes.h"
#include "game/WorkPool.h"
#include "scene/Actors.h"
#include "scene/FilmPlayer.h"
#include "scene/Films.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/Insertions.h"
#include "scene/Persons.h"
#include "scene/Scene.h"
#include "scene/SceneSounds.h"
#include "script/Runtime.h"
#include "support/DisplayFixture.h"
#include "support/IoRecorder.h"

namespace {

class PassesDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The demo data is looked for under NOLT_BINARY_DIR/demo/. Without SC001.PHK the test is
        // skipped before any global is touched.
        demo_ = std::string(NOLT_BINARY_DIR) + "/demo/";
        if (!std::ifstream(demo_ + "ACTION/SC001.PHK").good()) GTEST_SKIP() << "the demo data set is not built";
        // Every subsystem the scene uses is reset, so state from earlier tests does not carry into
        // it.
        ResetFiles();
        ResetText();
        ClearPersons();
        ClearSceneSounds();
        ResetInsertions();
        ResetFilms();
        ResetActors();
        ResetPasses();
        ResetHero();
        ResetSceneFilmPlayer();
        ResetGameClock();
        ResetRuntime();
        // Screen and backdrop share one 1016 by 480 picture filled with 0x7777. PlayToItsEnd
        // expects that colour around a film's window.
        screenPicture = backdropPicture = backdrop_.pic();
        savedWork_ = workPicture;
        // workPicture is pointed at the fixture's buffer of WORK_PICTURE_BYTES and is restored in
        // TearDown.
        workPicture = reinterpret_cast<Picture*>(work_.data());
        heroShadowsOn = 0;
    }
    void TearDown() override {
        // A skipped SetUp never swapped workPicture. Restoring savedWork_, which is still null,
        // would overwrite it.
        if (IsSkipped()) return;
        DropSceneActorSprites();
        FreePersons();
        ResetActors();
        workPicture = savedWork_;
        ResetFiles();
        // Both pak handles are marked closed after ResetFiles.
        scenePak = sceneDataPak = -1;
    }

    // The scene's archive and its data archive; the scene's person,
    // insertion and film files.
    void OpenDemoScene(const std::string& stem) {
        scenePak = OpenPak((demo_ + "ACTION/" + stem + ".PHK").c_str(), nullptr);
        // An ASSERT in a void helper only returns from the helper. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_GE(scenePak, 0);
        data_ = OpenPak((demo_ + "DATA/" + stem + ".PH2").c_str(), nullptr);
        ASSERT_GE(data_, 0);
        LoadScenePersons((stem + ".PCS").c_str());
        LoadSceneInsertions((stem + ".ICS").c_str());
        LoadSceneFilms((stem + ".FCM").c_str());
        AddSceneActorSprites();
    }

    // Plays a film; the surface around its window is the composed scene again.
    void PlayToItsEnd(const char* film, int16_t cx, int16_t cy) {
        PlayFilm(film, cx, cy, 0);
        EXPECT_EQ(currentFilmFrame, currentFilmEnd) << film;
        // Every seventh pixel in both directions over 640 by 480 is sampled.
        for (int y = 0; y < 480; y += 7)
            for (int x = 0; x < 640; x += 7) ASSERT_EQ(surface_.at(x, y), 0x7777) << film << " " << x << "," << y;
    }

    IoRecorder io_;
    testsupport::MemorySurface surface_{0x7777};
    testsupport::OwnedPicture backdrop_{1016, 480, 0x7777};
    std::vector<uint8_t> work_ = std::vector<uint8_t>(WORK_PICTURE_BYTES);
    Picture* savedWork_ = nullptr;
    std::string demo_;
    int32_t data_ = -1;
};

TEST_F(PassesDemoTest, GuardSalutesAndTheNoticeFilmPlays) {
    ASSERT_NO_FATAL_FAILURE(OpenDemoScene("SC001"));
    PlayToItsEnd("NOTKA", 160, 230);

    // The guard's salute is read from the data archive.
    scenePak = data_;
    const int16_t guard = FindPersonByName("STRAZNIK");
    ASSERT_GE(guard, 0);
    // The guard is placed at a fixed point at full scale before the insertion starts.
    personX[guard] = 262;
    personY[guard] = 352;
    personFullScale[guard] = 1;
    // SetInsertionRange sets the guard's line range for SALUT, and six lines are expected.
    ASSERT_EQ(SetInsertionRange(guard, "SALUT", 0, 0), 1);
    const int16_t lines = personInsertionEnd[guard] - personInsertionLine[guard];
    EXPECT_EQ(lines, 6);
    personInsertionRunning[guard] = 1;
    personInsertionOwner[guard] = 3;
    // Owner 3 has one pending action. The insertion's end releases it by setting macroRunning[3].
    macroPendingActions[3] = 1;
    int passes = 0;
    // The countdown is zeroed before each pass so every pass is due. The bound of 50 stops the
    // loop if the insertion never ends.
    while (personInsertionRunning[guard] && passes < 50) {
        personInsertionCountdown[guard].store(0);
        PersonInsertionPass();
        ++passes;
    }
    // The count is one pass per line plus one pass that ends the insertion.
    EXPECT_EQ(passes, lines + 1);
    EXPECT_EQ(macroRunning[3], 1);
    const int16_t i = FindSprite(personSprite[guard]);
    ASSERT_GE(i, 0);
    EXPECT_EQ(sprites[i].visible, 1);

    // The guard walks to a point and stops there.
    personSpeed[guard] = 8;
    // The guard walks at speed 8 toward (400, 360). The loop is bounded at 200 passes, and x need
    // only land within 10 of the target.
    WalkPersonTo(guard, 400, 360);
    passes = 0;
    while (personWalking[guard] && passes < 200) {
        personInsertionCountdown[guard].store(0);
        PersonWalkPass();
        ++passes;
    }
    EXPECT_EQ(personWalking[guard], 0);
    EXPECT_NEAR(personX[guard], 400, 10);
}

TEST_F(PassesDemoTest, HeroDrinksAndTheClockFilmPlays) {
    ASSERT_NO_FATAL_FAILURE(OpenDemoScene("SC003"));
    PlayToItsEnd("ZEGAR", 500, 200);

    // The hero's insertion is read from the data archive, as the guard's was.
    scenePak = data_;
    heroX = 392;
    heroY = 466;
    heroScale = 1.0f;
    // With a last argument of 1 the range is set on the hero's fields, heroInsertionLine to
    // heroInsertionEnd.
    ASSERT_EQ(SetInsertionRange(0, "PIJE", 0, 1), 1);
    const int16_t lines = heroInsertionEnd - heroInsertionLine;
    ASSERT_GT(lines, 0);
    heroInsertionIsScene = 1;
    heroInsertionRunning = 1;
    heroInsertionOwner = 4;
    macroPendingActions[4] = 1;
    int passes = 0;
    while (heroInsertionRunning && passes < 100) {
        heroStepCountdown.store(0);
        HeroInsertionPass();
        ++passes;
    }
    EXPECT_EQ(passes, lines + 1);
    EXPECT_EQ(macroRunning[4], 1);
    // Once the insertion ends, the hero is marked as shown in the scene.
    EXPECT_EQ(heroShownInScene, 1);
}

}  // namespace
