// The demo game runs headless: the courtyard's door macro walks the hero to
// the door and changes to the parlour, and the parlour's exit macro walks
// him out and brings him back to the courtyard, in front of the door.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Screen.h"
#include "engine/Pixels.h"
#include "game/GameFlow.h"
#include "platform/Display.h"
#include "scene/Scene.h"
#include "scene/Hero.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"

namespace {

using namespace session;

// Pixels of the presented view that differ from the scene's background in
// the band above the hero's feet, where his body stands.
int HeroPixelsShown() {
    const uint16_t* view = platform::LastPresentedView();
    if (!view || !sceneBackground) return -1;
    const int feetX = int(heroX) - viewX.load(), feetY = int(heroY);
    int shown = 0;
    for (int y = feetY - 120; y < feetY - 20; ++y)
        for (int x = feetX - 10; x < feetX + 10; ++x) {
            const int sx = x + viewX.load();
            if (x < 0 || x >= VIEW_WIDTH || y < 0 || y >= VIEW_HEIGHT || sx >= sceneBackground->width) continue;
            shown += view[y * VIEW_WIDTH + x] != sceneBackground->pixels[size_t(y) * sceneBackground->width + sx];
        }
    return shown;
}

bool InScene(const char* script) {
    return std::strcmp(sceneScriptName, script) == 0 && !sceneChangePending && !heroWalking && !heroTurning;
}

class SceneTripDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        demo_ = std::string(NOLT_BINARY_DIR) + "/demo/";
        if (!std::ifstream(demo_ + "RESOURCE/RESOURCE.PAK").good()) GTEST_SKIP() << "the demo data set is not built";
        ASSERT_NO_FATAL_FAILURE(StartHeadlessShell(demo_));
    }
    void TearDown() override {
        if (!IsSkipped()) StopHeadlessShell();
    }
    IoRecorder io_;
    std::string demo_;
};

TEST_F(SceneTripDemoTest, ThroughTheDoorToTheParlourAndBack) {
    const std::string result = PlaySession(
        {
            Frames(10),
            Do([] {
                ASSERT_STREQ(sceneScriptName, "SC001.CCG");
                EXPECT_GT(HeroPixelsShown(), 500) << "the hero placed by PRE is on screen";
                StartMacroByName("POKAZANIE-TO_IN");
            }),
            [] { return heroWalking != 0; },  // the macro walks the hero to the door first
            [] { return InScene("SC003.CCG"); },
            Frames(5),
            Do([] {
                EXPECT_NE(std::string(sceneArchivePath).find("SC003.PHK"), std::string::npos);
                EXPECT_EQ(GetVariableByName("SKAD"), 1);
                EXPECT_EQ(heroX, 320.0f);  // placed by the parlour's PRE
                EXPECT_EQ(heroY, 456.0f);
                EXPECT_GT(HeroPixelsShown(), 500);
                StartMacroByName("POKAZANIE-DOL");
            }),
            [] { return heroWalking != 0; },
            [] { return InScene("SC001.CCG"); },
            Frames(5),
            Do([] {
                EXPECT_NE(std::string(sceneArchivePath).find("SC001.PHK"), std::string::npos);
                EXPECT_EQ(GetVariableByName("SKAD"), 2);
                EXPECT_EQ(heroX, 165.0f);  // in front of the door again
                EXPECT_EQ(heroY, 348.0f);
            }),
        },
        120000);
    EXPECT_EQ(result, "");
}

}  // namespace
