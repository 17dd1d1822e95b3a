// Films in a headless game session: a scene's RUNAVX plays the film at the
// scene exit, Esc skips it, and the game goes on at the first scene; and the
// demo's own films play to their end (the closing film in the credits mode).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Gui.h"
#include "engine/Input.h"
#include "engine/Settings.h"
#include "engine/Timers.h"
#include "game/AvxPlayer.h"
#include "game/GameFlow.h"
#include "script/Variables.h"
#include "game/AvxFixture.h"
#include "support/DisplayFixture.h"
#include "support/GameData.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"
#include "tools/lib/Avx.h"
#include "tools/lib/Pak.h"
#include "tools/lib/SceneFiles.h"

namespace {

using namespace session;

class AvxSessionTest : public ::testing::Test {
protected:
    AvxSessionTest() : dir_("avx-session") {}
    void SetUp() override {
        root_ = dir_.path() + "/";
        ASSERT_NO_FATAL_FAILURE(StartHeadlessShell(root_));
        std::vector<testsupport::SceneFiles> scenes = testsupport::TestScenes();
        testsupport::SetMacros(scenes[0], "[PRE]\n  INC VISITS\n"
                                          "[INIT]\n  ACTIVEMACRO WATCH\n"
                                          "[WATCH]\n  IF GOFLAG 3\n    LET GOFLAG 0\n"
                                          "    RUNAVX TEST.AVX X\n  ENDIF\n  DONOTHING 1\n"
                                          "  ACTIVEMACRO WATCH\n");
        ASSERT_TRUE(testsupport::WriteGameData(root_, scenes));
        config.soundOn = 0;
    }
    void TearDown() override {
        lastChar.store(0);
        StopHeadlessShell();
        ResetFilmPlayer();
    }
    // The file layer's boxes are answered here (declined), not by the
    // program's dialog, whose CANCEL would end the test.
    IoRecorder io_;
    TestDir dir_;
    std::string root_;
};

TEST_F(AvxSessionTest, EscSkipsTheFilmAndTheGameStartsAgain) {
    avxtest::Spec spec;
    spec.groups = 4;  // 24 frames, about 1.6 s
    std::string error;
    const std::vector<uint8_t> film = nbtools::EncodeAvx(avxtest::MakeFilm(spec), &error);
    ASSERT_FALSE(film.empty()) << error;
    ASSERT_TRUE(nbtools::WriteFileBytes(root_ + "MOVIES/TEST16.AVX", film));
    int framesAtEsc = -1;
    bool playedFrames = false;
    const std::string failure = PlaySession({
        Frames(3),
        Do([] { SetVariableByName("GOFLAG", 3); }),
        // The film runs: after its fourth frame, Esc.
        [&] {
            if (filmPlayer.fileSize == 0 || filmPlayer.state != 0 || filmPlayer.frameInGroup < 4) return false;
            playedFrames = true;
            framesAtEsc = filmPlayer.groupsDone * spec.framesPerGroup + filmPlayer.frameInGroup;
            lastChar.store(27);
            return true;
        },
        // Closed; the game starts again at the first scene (and opens the
        // in-game menu there, which the end of the steps closes).
        [] { return filmPlayer.fileSize == 0; },
        Do([] { lastChar.store(0); }),
        [] { return GetVariableByName("VISITS") == 2; },
        // The in-game menu opens there and waits through the pump.
        [] { return guiWindowCount > 0; },
    });
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(playedFrames);
    EXPECT_GE(framesAtEsc, 4);
    EXPECT_LT(framesAtEsc, 24);
    EXPECT_STREQ(sceneScriptName, "SC001.CCG");
    EXPECT_EQ(GetVariableByName("VISITS"), 2);  // the first scene was entered again
    EXPECT_EQ(filmRing, nullptr);  // the scene cycle freed the film's buffers
}

// A film that is missing or damaged is skipped with one line that names it
// and says why; the game goes on at the first scene as after a film.
TEST_F(AvxSessionTest, MissingOrDamagedFilmIsSkippedWithOneLine) {
    avxtest::Spec spec;
    std::string error;
    std::vector<uint8_t> damaged = nbtools::EncodeAvx(avxtest::MakeFilm(spec), &error);
    ASSERT_FALSE(damaged.empty()) << error;
    damaged[3] = 8;  // not a 16-bit film
    struct Case {
        const char* what;
        bool write;
        const char* reason;
    } cases[] = {{"missing", false, "cannot be opened"}, {"damaged", true, "damaged"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.write) {
            ASSERT_TRUE(nbtools::WriteFileBytes(root_ + "MOVIES/TEST16.AVX", damaged));
        }
        ::testing::internal::CaptureStderr();
        const std::string failure = PlaySession({
            Frames(3),
            Do([] { SetVariableByName("GOFLAG", 3); }),
            [] { return GetVariableByName("VISITS") == 2; },
            [] { return guiWindowCount > 0; },  // the in-game menu, as after a film
        });
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(failure, "");
        size_t lines = 0, at = 0;
        for (size_t p = err.find("film skipped"); p != std::string::npos; p = err.find("film skipped", p + 1)) {
            ++lines;
            at = p;
        }
        EXPECT_EQ(lines, 1u) << err;
        const size_t start = err.rfind('\n', at) == std::string::npos ? 0 : err.rfind('\n', at) + 1;
        const std::string line = err.substr(start, err.find('\n', at) - start);
        EXPECT_NE(line.find("TEST16.AVX"), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_STREQ(sceneScriptName, "SC001.CCG");
        StopHeadlessShell();
        ResetFilmPlayer();
        ASSERT_NO_FATAL_FAILURE(StartHeadlessShell(root_));
        config.soundOn = 0;
    }
}

const std::filesystem::path DEMO_MOVIES = std::filesystem::path(NOLT_BINARY_DIR) / "demo" / "MOVIES";

TEST(AvxDemoFilms, PlayToTheirEnd) {
    if (!std::filesystem::exists(DEMO_MOVIES / "OUTRO16.AVX")) GTEST_SKIP() << "the demo data is not built";
    struct Case {
        const char* name;
        int mode;
    } cases[] = {{"INTRO.AVX", 0}, {"OUTRO16.AVX", 2}};
    for (const Case& c : cases) {
        testsupport::MemorySurface surface;
        ResetSettings();
        ResetTimers();
        ResetFilmPlayer();
        config.soundOn = 0;
        const std::string path = (DEMO_MOVIES / c.name).string();
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(nbtools::ReadFileBytes(path, bytes));
        nbtools::AvxListing listing;
        ASSERT_TRUE(nbtools::ListAvx(bytes, listing));
        if (c.mode == 2) {
            EXPECT_GE(listing.groupCount, 20u);
        }
        ASSERT_EQ(FilmOpen(path.c_str(), c.mode), 1) << c.name;
        // One 5 ms tick a step.
        int r = 1, steps = 0;
        while (r == 1 && steps < 100000) {
            r = FilmStep();
            TickCounterTick();
            ++steps;
        }
        EXPECT_EQ(r, 0) << c.name;
        EXPECT_EQ(filmPlayer.groupsDone, listing.groupCount) << c.name;
        EXPECT_EQ(FilmClose(), 1);
    }
}

}  // namespace
