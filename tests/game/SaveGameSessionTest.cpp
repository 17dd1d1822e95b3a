// Save games in a whole headless game on the test data set: the scene-entry
// snapshot and the autosave of the first frame, a quick save (F5), a scene
// change, and the quick load (F6) that brings the saved scene back with its
// variables.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/FileDialog.h"
#include "engine/Gui.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Shell.h"
#include "game/GameFlow.h"
#include "game/Interface.h"
#include "game/ProgramBindings.h"
#include "game/SaveGame.h"
#include "game/Texts.h"
#include "platform/Display.h"
#include "scene/DialogChoice.h"
#include "scene/GameClock.h"
#include "sound/Music.h"
#include "support/DemoPlay.h"
#include "support/GameData.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"

namespace {

using namespace session;
namespace fs = std::filesystem;

// The game runs with the program's own bindings; keys reach it as the
// keyboard delivers them (demoplay::Tap: a press held across keyboard polls,
// then its release).
class SaveGameSessionTest : public ::testing::Test {
protected:
    SaveGameSessionTest() : dir_("save-session") {}
    void SetUp() override {
        root_ = dir_.path() + "/";
        ASSERT_NO_FATAL_FAILURE(StartHeadlessShell(root_));
        ASSERT_TRUE(testsupport::WriteGameData(root_, testsupport::TestScenes()));
    }
    void TearDown() override {
        ResetGui();
        StopHeadlessShell();
    }
    int QuickSaves() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(root_ + "SAVEGAME"))
            if (e.path().filename().string().rfind(quickSavePrefix, 0) == 0) ++n;
        return n;
    }

    IoRecorder io_;
    TestDir dir_;
    std::string root_;
};

TEST_F(SaveGameSessionTest, QuickSaveThenQuickLoadBringsTheSceneBack) {
    const std::string failure = PlaySession({
        Frames(10),
        Do([&] {
            EXPECT_TRUE(fs::exists(root_ + "SAVEGAME/tempqv"));
            EXPECT_TRUE(fs::exists(root_ + "SAVEGAME/" + std::string(autosaveName) + ".sav"));
            EXPECT_EQ(QuickSaves(), 0);
            EXPECT_EQ(GetVariableByName("VISITS"), 0);
        }),
        demoplay::Tap(SCAN_F5),
        Frames(2),
        Do([&] {
            EXPECT_EQ(QuickSaves(), 1);
            SetVariableByName("GOFLAG", 1);
        }),
        [] { return std::strcmp(sceneScriptName, "SC002.CCG") == 0; },
        Frames(10),
        Do([&] {
            EXPECT_EQ(GetVariableByName("VISITS"), 1);
            gameJustLoaded = 0;
        }),
        demoplay::Tap(SCAN_F6),
        [] { return std::strcmp(sceneScriptName, "SC001.CCG") == 0; },
        Frames(10),
        Do([&] {
            // The variables as they were when the quick save was made.
            EXPECT_EQ(GetVariableByName("VISITS"), 0);
            EXPECT_EQ(GetVariableByName("GOFLAG"), 0);
            EXPECT_EQ(GetVariableByName("PREVAR"), 7);
        }),
    });
    EXPECT_EQ(failure, "");
}

// Load chosen in the main menu and then cancelled: the game is in the first
// scene, and the player's autosave is still the one from before.
TEST_F(SaveGameSessionTest, MainMenuLoadCancelledKeepsTheAutosave) {
    fs::create_directories(root_ + "SAVEGAME");
    const std::string autosave = root_ + "SAVEGAME/AUTOSAVE.sav";  // the names are set at the game start
    const std::string before = "the player's game";
    std::ofstream(autosave, std::ios::binary) << before;
    mainMenuChoice = 3;
    bool chooserShown = false;
    const std::string failure = PlaySession({
        [&] { return chooserShown = FileDialogOpen() != 0; },
        demoplay::Tap(SCAN_ESC),
        [] { return FileDialogOpen() == 0; },
        Frames(10),
        Do([&] {
            EXPECT_STREQ(sceneScriptName, "SC001.CCG");
            std::ifstream in(autosave, std::ios::binary);
            const std::string now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            EXPECT_TRUE(now == before) << "the autosave was replaced (" << now.size() << " bytes)";
        }),
    });
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(chooserShown);
}

// F5 shows the "Quick Save" caption at the bottom of the view while it fades
// in and out; a second F5 while it still fades saves again, and the caption
// goes on fading as it was: it is not shown over itself.
TEST_F(SaveGameSessionTest, EveryQuickSaveWritesAndShowsItsCaption) {
    auto captionPixels = [] {
        const uint16_t* view = platform::LastPresentedView();
        int n = 0;
        for (int y = 460; y < 475 && view; ++y)
            for (int x = 0; x < VIEW_WIDTH; ++x)
                if (view[y * VIEW_WIDTH + x] != testsupport::SceneBackgroundPixel(1, x, y)) ++n;
        return n;
    };
    std::string saved;
    const std::string failure = PlaySession({
        Frames(10),
        Do([&] { EXPECT_EQ(captionPixels(), 0); }),
        demoplay::HoldKey(SCAN_F5),
        [&] { return QuickSaves() == 1; },
        demoplay::LetGoKey(SCAN_F5),
        Frames(6),
        Do([&] {
            ASSERT_EQ(QuickSaves(), 1);
            EXPECT_EQ(captionStripUp, 1);
            EXPECT_EQ(quickCaptionShown, 1u);
            EXPECT_EQ(captionStripY, 460);
            EXPECT_GT(captionPixels(), 0) << "the caption shows on screen";
            for (const auto& e : fs::directory_iterator(root_ + "SAVEGAME"))
                if (e.path().filename().string().rfind(quickSavePrefix, 0) == 0) saved = e.path().string();
            fs::remove(saved);
        }),
        demoplay::HoldKey(SCAN_F5),
        [&] { return QuickSaves() == 1; },  // the second press saved too
        Do([&] {
            EXPECT_EQ(captionStripUp, 1);
            EXPECT_GT(captionAlpha, 8) << "the caption started anew";
        }),
        demoplay::LetGoKey(SCAN_F5),
        [] { return quickCaptionShown == 0; },
        Frames(2),
        Do([&] {
            EXPECT_EQ(captionStripUp, 0);
            EXPECT_EQ(captionPixels(), 0);
        }),
    });
    EXPECT_EQ(failure, "");
}

// F10 asks the quit question with the cursor of the menus, and the play
// cursor comes back after it.
TEST_F(SaveGameSessionTest, QuitBoxOfF10UsesTheMenuCursor) {
    const std::string failure = PlaySession(
        {
            Frames(10),
            Do([] { EXPECT_EQ(menuCursorMode, 0); }),
            demoplay::Tap(SCAN_F10),
            [] { return menuCursorMode == 1 && worldFrozen.load() == 1; },
        },
        20000);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(menuCursorMode, 0);
    EXPECT_EQ(quitConfirmed, 0);
}

}  // namespace
