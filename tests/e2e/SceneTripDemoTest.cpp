// The demo game runs headless: the courtyard's door macro walks the hero to
// the door and changes to the parlour, and the parlour's exit macro walks
// him out and brings him back to the courtyard, in front of the door.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "game/GameFlow.h"
#include "scene/Hero.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"

namespace {

using namespace session;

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
                StartMacroByName("POKAZANIE-TO_IN");
            }),
            [] { return heroWalking != 0; },  // the macro walks the hero to the door first
            [] { return InScene("SC002.CCG"); },
            Frames(5),
            Do([] {
                EXPECT_NE(std::string(sceneArchivePath).find("SC002.PHK"), std::string::npos);
                EXPECT_EQ(GetVariableByName("SKAD"), 1);
                EXPECT_EQ(heroX, 320.0f);  // placed by the parlour's PRE
                EXPECT_EQ(heroY, 456.0f);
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
