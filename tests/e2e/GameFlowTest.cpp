// The game runs headless in this process on a small data set built by the
// test: the session start-up, scene entry with PRE and INIT, the refresh
// (plain and faded), a periodic macro, a scripted scene change there and
// back, edge scrolling, and a second game in the same run. Time is manual:
// every message poll of the pump is one 5 ms tick, and the game's timer slots
// are called from it as the scheduler would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/Compositor.h"
#include "engine/Display.h"
#include "engine/Files.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "engine/Text.h"
#include "engine/Timers.h"
#include "game/GameFlow.h"
#include "game/Resources.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/HotSpots.h"
#include "scene/Refresh.h"
#include "scene/Scene.h"
#include "scene/Talk.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "sound/Effects.h"
#include "support/GameData.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"
#include "tools/lib/Pak.h"
#include "tools/lib/SceneFiles.h"

namespace {

using namespace session;

// Pixels of the presented view that differ from the scene background at the
// view's scroll, outside the rectangle that a sprite covers.
int BackgroundMismatches(int scene, int scroll, int coverX, int coverY, int coverW, int coverH) {
    const uint16_t* view = platform::LastPresentedView();
    if (!view) return -1;
    int bad = 0;
    for (int y = 0; y < VIEW_HEIGHT; ++y)
        for (int x = 0; x < VIEW_WIDTH; ++x) {
            const int sx = x + scroll;
            if (sx >= coverX && sx < coverX + coverW && y >= coverY && y < coverY + coverH) continue;
            if (view[y * VIEW_WIDTH + x] != testsupport::SceneBackgroundPixel(scene, sx, y)) ++bad;
        }
    return bad;
}

std::string ScenePakPath() { return scenePak >= 0 ? pakTable[scenePak].path : ""; }

class GameFlowTest : public ::testing::Test {
protected:
    GameFlowTest() : dir_("game-flow") {}

    void SetUp() override {
        root_ = dir_.path() + "/";
        ASSERT_NO_FATAL_FAILURE(StartHeadlessShell(root_));
        ASSERT_TRUE(testsupport::WriteGameData(root_, testsupport::TestScenes()));
    }

    void TearDown() override {
        resourceReadHook = nullptr;
        StopHeadlessShell();
    }

    // One game from the start to the quit after the last step.
    void Play(std::vector<Step> steps) { EXPECT_EQ(PlaySession(std::move(steps)), ""); }

    IoRecorder io_;  // any file the game misses is declined and recorded
    TestDir dir_;
    std::string root_;
};

TEST_F(GameFlowTest, RunsTheFirstSceneChangesSceneByScriptAndComesBack) {
    int16_t firstSprites = -1;
    Play({
        Frames(10),
        Do([&] {
            // The scene as the player sees it: the background wherever the
            // one element does not cover it, and the element itself.
            EXPECT_EQ(BackgroundMismatches(1, 0, 100, 100, 40, 30), 0);
            EXPECT_EQ(platform::LastPresentedView()[110 * VIEW_WIDTH + 110], 0x001F);
            EXPECT_EQ(GetVariableByName("PREVAR"), 7);
            EXPECT_EQ(GetVariableByName("INITVAR"), 9);
            EXPECT_NE(ScenePakPath().find("SC001.PHK"), std::string::npos);
            EXPECT_EQ(sceneDataPakOpen, 0);
            firstSprites = spriteCount;
            // At least the element, the held-item frame and the pointer, beside
            // the hero's, the shadows' and the interface's own sprites.
            EXPECT_GE(firstSprites, 3);
            // A periodic macro at its countdown (the clock held so the value stays).
            EXPECT_EQ(GetVariableByName("CO10COUNT"), 0);
            driver->clockOn = false;
            periodicHookCountdown.store(300);
        }),
        Frames(2),
        Do([&] {
            EXPECT_GE(GetVariableByName("CO10COUNT"), 1);
            driver->clockOn = true;
            SetVariableByName("GOFLAG", 1);
        }),
        [] { return std::strcmp(sceneScriptName, "SC002.CCG") == 0; },
        Frames(10),
        Do([&] {
            EXPECT_NE(ScenePakPath().find("SC002.PHK"), std::string::npos);
            EXPECT_EQ(GetVariableByName("VISITS"), 1);
            EXPECT_EQ(spriteCount, firstSprites);
            EXPECT_EQ(wideBackground.load(), 1);
            EXPECT_EQ(BackgroundMismatches(2, 0, 700, 50, 20, 20), 0);
            scrollDirection.store(1);
        }),
        [] { return sceneScrollX.load() == SCENE_MAX_SCROLL; },
        Frames(10),
        Do([&] {
            // The view stopped at the last scroll position and shows the
            // scene's right part there, the element included.
            EXPECT_EQ(viewX.load(), SCENE_MAX_SCROLL);
            EXPECT_EQ(BackgroundMismatches(2, SCENE_MAX_SCROLL, 700, 50, 20, 20), 0);
            EXPECT_EQ(platform::LastPresentedView()[60 * VIEW_WIDTH + (710 - SCENE_MAX_SCROLL)], 0x07E0);
            scrollDirection.store(0);
            // Back with the faded refresh.
            altFadeIn.store(1);
            SetVariableByName("GOFLAG", 2);
        }),
        [] { return std::strcmp(sceneScriptName, "SC001.CCG") == 0; },
        Frames(10),
        Do([&] {
            EXPECT_NE(ScenePakPath().find("SC001.PHK"), std::string::npos);
            EXPECT_EQ(altFadeIn.load(), 0);
            EXPECT_EQ(viewX.load(), 0);
            EXPECT_EQ(spriteCount, firstSprites);
            EXPECT_EQ(BackgroundMismatches(1, 0, 100, 100, 40, 30), 0);
            EXPECT_EQ(platform::LastPresentedView()[110 * VIEW_WIDTH + 110], 0x001F);
        }),
    });
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors, the first: " << io_.calls[0].name;
}

// The engine writes its special variables through the indices the loader
// found (the last of a name): MENU is there twice, MOUSEX is missing, so the
// pointer's x goes to variable 499. A scene entry turns the footsteps back
// to KROK2 first, and the hero steps at the start delay until a click. The
// portrait panels live from the game's start to its end.
TEST_F(GameFlowTest, SceneEntryWritesTheSpecialVariablesAndStartsTheFootstepsAnew) {
    ASSERT_TRUE(testsupport::WriteGameData(root_, testsupport::TestScenes(),
                                           "GUN 0 LAST 0 RAND 0 MENU 0 SHOOT 0 SLAP 0 MENU 0 MOUSEY 0 MARZECZY 1 "
                                           "NOLTISWOJ 0 NOLTISMENU 0 PREVAR 0 INITVAR 0 GOFLAG 0 CO10COUNT 0 "
                                           "VISITS 0\n"));
    Play({
        Frames(10),
        Do([] {
            ASSERT_EQ(menuVarIndex, 6);
            EXPECT_EQ(GetVariable(menuVarIndex), 1);
            EXPECT_EQ(GetVariable(3), 0) << "the first MENU is a script's own";
            EXPECT_EQ(mouseXVarIndex, SPARE_VARIABLE);
            EXPECT_EQ(GetVariable(SPARE_VARIABLE), hotPointX);
            EXPECT_EQ(heroStepDelay, INITIAL_HERO_STEP_DELAY);
            // The two portrait panels are sprites of the whole game.
            EXPECT_GE(FindSprite(leftPanelSprite), 0);
            EXPECT_GE(FindSprite(rightPanelSprite), 0);
            SetVariable(menuVarIndex, 0);
            footstepToggle = 1;  // the last step of the scene played KROK2
            SetVariableByName("GOFLAG", 1);
        }),
        [] { return std::strcmp(sceneScriptName, "SC002.CCG") == 0; },
        Frames(2),
        Do([] {
            EXPECT_EQ(GetVariable(menuVarIndex), 1);
            EXPECT_EQ(footstepToggle, 0);
        }),
    });
    // The end of the game removes them with the other interface sprites.
    EXPECT_EQ(leftPanelSprite, NO_SPRITE);
    EXPECT_EQ(rightPanelSprite, NO_SPRITE);
}

TEST_F(GameFlowTest, SecondGameOfARunReadsNoFirstGameMemberAgain) {
    Play({Frames(3)});
    EXPECT_EQ(firstSession, 0u);

    static std::multiset<std::string>* names = nullptr;
    std::multiset<std::string> read;
    names = &read;
    resourceReadHook = [](const char* n) { names->insert(n); };
    SetVariableByName("PREVAR", 0);
    Play({Frames(3), Do([] { EXPECT_EQ(GetVariableByName("PREVAR"), 7); })});
    resourceReadHook = nullptr;

    for (const testsupport::ResourceName& r : testsupport::StartupResourceNames()) {
        if (r.name == "VARIABLE.ALL") continue;  // read through the variable loader
        EXPECT_EQ(read.count(r.name) > 0, !r.firstGameOnly) << r.name;
    }
    EXPECT_TRUE(io_.calls.empty());
}

TEST_F(GameFlowTest, SceneDataArchiveIsOpenedWhenPresent) {
    ASSERT_TRUE(nbtools::WritePak(root_ + "DATA/SC001.PH2", {{"X.PBM", nbtools::SolidPbm(2, 2)}}));
    Play({Frames(2), Do([] {
              EXPECT_EQ(sceneDataPakOpen, 1);
              ASSERT_GE(sceneDataPak, 0);
              EXPECT_NE(std::string(pakTable[sceneDataPak].path).find("SC001.PH2"), std::string::npos);
          })});
}

// The demo data set, when it is built: the first scene as the player sees it.
TEST_F(GameFlowTest, DemoShowsItsFirstSceneBackground) {
    const std::string demo = std::string(NOLT_BINARY_DIR) + "/demo/";
    if (!std::ifstream(demo + "RESOURCE/RESOURCE.PAK").good()) GTEST_SKIP() << "the demo data set is not built";
    std::snprintf(dataDir, DATA_DIR_SIZE, "%s", demo.c_str());
    Play({Frames(10), Do([] {
              EXPECT_STREQ(sceneScriptName, "SC001.CCG");
              // The background member exactly as the scene archive holds it.
              ASSERT_GT(LoadTextMember(scenePak, "SC001.CCG", true), 0);
              ASSERT_EQ(FindTextSection("[grafiki]"), 1);
              char name[64];
              ASSERT_GT(ReadWord(textBuffer, name), 0);
              if (name[std::strlen(name) - 1] == '+') name[std::strlen(name) - 1] = 0;
              const int32_t size = GetPakFileSize(scenePak, name);
              ASSERT_GT(size, 4);
              std::vector<uint16_t> own(size_t(size + 1) / 2);
              ASSERT_EQ(LoadPakFile(scenePak, name, own.data(), uint32_t(size)), 0);
              const uint16_t w = own[0];
              const int scroll = viewX.load();
              const uint16_t* view = platform::LastPresentedView();
              ASSERT_NE(view, nullptr);
              int compared = 0, bad = 0;
              for (int y = 0; y < VIEW_HEIGHT; ++y)
                  for (int x = 0; x < VIEW_WIDTH; ++x) {
                      const int sx = x + scroll;
                      bool covered = false;
                      for (int i = 0; i < spriteCount && !covered; ++i) {
                          const Sprite& sp = sprites[i];
                          covered = sp.visible && sx >= sp.x && sx < sp.x + sp.w && y >= sp.y && y < sp.y + sp.h;
                      }
                      if (covered) continue;
                      ++compared;
                      if (view[y * VIEW_WIDTH + x] != own[2 + size_t(y) * w + sx]) ++bad;
                  }
              EXPECT_GT(compared, VIEW_WIDTH * VIEW_HEIGHT / 2);
              EXPECT_EQ(bad, 0);
          })});
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors, the first: " << io_.calls[0].name;
}

}  // namespace
