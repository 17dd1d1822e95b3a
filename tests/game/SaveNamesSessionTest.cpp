// A scene name as long as the scene cycle keeps it (ten characters before
// ".CCG") goes into a quick save (F5) and comes back with the quick load (F6),
// in a whole headless game on the test data set with the program's own
// bindings and keys as the keyboard delivers them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Fatal.h"
#include "engine/Gui.h"
#include "engine/Input.h"
#include "engine/Shell.h"
#include "game/GameFlow.h"
#include "game/ProgramBindings.h"
#include "game/Texts.h"
#include "script/Variables.h"
#include "sound/Music.h"
#include "support/DemoPlay.h"
#include "support/GameData.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"
#include "tools/lib/SceneFiles.h"

namespace {

using namespace session;
namespace fs = std::filesystem;

// The first scene goes to the scene of STEMS[k - 1] on GOFLAG k, which goes
// back on GOFLAG 9; GOFLAG 3 asks for a scene whose name no save can hold.
const char* const STEMS[] = {"SC001ABCD", "SC001ABCDE"};

std::vector<testsupport::SceneFiles> Scenes() {
    std::vector<testsupport::SceneFiles> scenes = testsupport::TestScenes();
    std::string watch = "[PRE]\n  LET PREVAR 7\n[INIT]\n  ACTIVEMACRO WATCH\n[WATCH]\n";
    for (int k = 0; k < 2; ++k)
        watch += "  IF GOFLAG " + std::to_string(k + 1) + "\n    LET GOFLAG 0\n    GOTOSCENE " + STEMS[k] +
                 "\n  ENDIF\n";
    watch += "  IF GOFLAG 3\n    LET GOFLAG 0\n    GOTOSCENE SC!01\n  ENDIF\n";
    watch += "  DONOTHING 1\n  ACTIVEMACRO WATCH\n";
    testsupport::SetMacros(scenes[0], watch);
    for (const char* stem : STEMS) {
        testsupport::SceneFiles s = scenes[1];
        s.name = stem;
        for (nbtools::PakMember& m : s.members) {
            if (m.name == "SC002.CCG") m.name = std::string(stem) + ".CCG";
            if (m.name == "SC002.MCC")
                m = nbtools::SceneTextMember(std::string(stem) + ".MCC",
                                             "[INIT]\n  ACTIVEMACRO WATCH\n"
                                             "[WATCH]\n  IF GOFLAG 9\n    LET GOFLAG 0\n    GOTOSCENE SC001\n"
                                             "  ENDIF\n  DONOTHING 1\n  ACTIVEMACRO WATCH\n");
        }
        scenes.push_back(s);
    }
    return scenes;
}

class SaveNamesSessionTest : public ::testing::Test {
protected:
    SaveNamesSessionTest() : dir_("save-names") {}
    void SetUp() override {
        root_ = dir_.path() + "/";
        ASSERT_NO_FATAL_FAILURE(StartHeadlessShell(root_));
        ASSERT_TRUE(testsupport::WriteGameData(root_, Scenes()));
    }
    void TearDown() override {
        ResetGui();
        StopHeadlessShell();
    }

    IoRecorder io_;
    TestDir dir_;
    std::string root_;
};

TEST_F(SaveNamesSessionTest, QuickSavesInScenesOfNineAndTenCharactersLoadBack) {
    std::vector<Step> steps = {Frames(10)};
    for (int k = 0; k < 2; ++k) {
        const std::string scene = std::string(STEMS[k]) + ".CCG";
        auto in = [scene] { return scene == sceneScriptName && !sceneChangePending; };
        steps.insert(steps.end(), {
            Do([k] { SetVariableByName("GOFLAG", int16_t(k + 1)); }),
            in,
            Frames(10),
            demoplay::Tap(SCAN_F5),
            Frames(2),
            // Back to the first scene; the quick load brings the long one back.
            Do([] { SetVariableByName("GOFLAG", 9); }),
            [] { return std::strcmp(sceneScriptName, "SC001.CCG") == 0 && !sceneChangePending; },
            Frames(10),
            Do([] { gameJustLoaded = 0; }),
            demoplay::Tap(SCAN_F6),
            in,
            Frames(10),
            Do([] { SetVariableByName("GOFLAG", 9); }),
            [] { return std::strcmp(sceneScriptName, "SC001.CCG") == 0 && !sceneChangePending; },
            Frames(5),
        });
    }
    EXPECT_EQ(PlaySession(std::move(steps), 40000), "");
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

struct Fatal {
    int code;
};

// The scene cycle would go there, but the save made in it would be refused:
// GOTOSCENE ends the game as at any data error, naming the scene.
TEST_F(SaveNamesSessionTest, AGotoSceneToANameNoSaveCanHoldIsADataError) {
    fatalExitHook = [](int code) { throw Fatal{code}; };
    ::testing::internal::CaptureStdout();
    int code = 0;
    try {
        PlaySession({Frames(10), Do([] { SetVariableByName("GOFLAG", 3); }), Frames(20)}, 40000);
    } catch (const Fatal& f) {
        code = f.code;
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    fatalExitHook = nullptr;
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("GOTOSCENE: bad scene name"), std::string::npos) << out;
    EXPECT_NE(out.find("SC!01"), std::string::npos) << out;
}

}  // namespace
