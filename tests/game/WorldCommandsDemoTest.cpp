// The demo's first scene runs its PRE and INIT macros through the real game
// session: the world and scene-state commands they use all have handlers and
// leave the courtyard as the script sets it up.
#include <gtest/gtest.h>

#include <fstream>
// g++ 12 warns of an uninitialised std::function inside <regex> at -O2.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <set>
#include <string>

#include "engine/Shell.h"
#include "scene/Actors.h"
#include "scene/Animas.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/Persons.h"
#include "script/AnimaState.h"
#include "script/Executor.h"
#include "support/SessionDriver.h"

namespace {

using namespace session;

// The opcodes of the two command groups.
const std::set<int> worldOpcodes = {2,  3,  4,  5,  6,  7,  8,   10,  16,  21,  22,  23,  28,  29,
                                    38, 39, 52, 55, 56, 57, 59,  60,  62,  66,  74,  81,  84,  93,
                                    97, 101, 102, 104, 106, 109, 119, 124, 130, 132, 138, 151};
// The two sets share no opcode, so the sum of counts checked below is 0 or 1.
const std::set<int> sceneStateOpcodes = {1,  18, 19, 41, 42,  43,  44,  47,  48,  49,  50,  54,
                                         64, 65, 76, 85, 87,  88,  112, 118, 128, 129, 139, 140,
                                         141, 142, 143, 150, 153, 154, 155, 156, 157, 158, 160, 164};

class WorldCommandsDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        demo_ = std::string(NOLT_BINARY_DIR) + "/demo/";
        // Without the built demo data, the test is skipped before the shell starts.
        if (!std::ifstream(demo_ + "RESOURCE/RESOURCE.PAK").good()) GTEST_SKIP() << "the demo data set is not built";
        ASSERT_NO_FATAL_FAILURE(StartHeadlessShell(demo_));
    }
    void TearDown() override {
        // A skipped test never started the shell, so there is nothing to stop.
        if (IsSkipped()) return;
        StopHeadlessShell();
    }
    std::string demo_;
};

TEST_F(WorldCommandsDemoTest, CourtyardPreAndInitRunWithoutUnknownCommands) {
    struct Seen {
        float guardX = 0, guardY = 0, heroX = 0, heroY = 0, light = 0;
        uint8_t flameRunning = 0;
    } seen;
    // Stderr is captured for the whole session so the unknown-command reports can be scanned
    // afterwards.
    testing::internal::CaptureStderr();
    // Sixty frames run the scene's PRE and INIT; the Do step then samples the state, and an empty
    // result means the session reported no failure.
    const std::string failure = PlaySession({Frames(60), Do([&] {
                                                 const int16_t g = FindPersonByName("STRAZNIK");
                                                 // When the guard is not found, its position stays 0
                                                 // and the checks below fail.
                                                 if (g >= 0) seen.guardX = personX[g], seen.guardY = personY[g];
                                                 seen.heroX = heroX;
                                                 seen.heroY = heroY;
                                                 seen.light = brightnessBase;
                                                 const int16_t flame = FindAnimaByName("PLOMIEN.BM");
                                                 if (flame >= 0) seen.flameRunning = animaRunning[flame];
                                             })},
                                            60000);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failure, "");
    // The session registered both groups whole.
    EXPECT_EQ(worldOpcodes.size(), 40u);
    EXPECT_EQ(sceneStateOpcodes.size(), 36u);
    for (int op : worldOpcodes) EXPECT_NE(commandHandlers[op], nullptr) << op;
    for (int op : sceneStateOpcodes) EXPECT_NE(commandHandlers[op], nullptr) << op;
    // Captures the opcode, possibly negative, from each report line; none may belong to either
    // group.
    const std::regex report("Nierozpoznana komenda : (-?[0-9]+) w");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), report); it != std::sregex_iterator(); ++it) {
        const int op = std::stoi((*it)[1]);
        EXPECT_EQ(worldOpcodes.count(op) + sceneStateOpcodes.count(op), 0u) << "no handler for opcode " << op;
    }
    EXPECT_EQ(seen.guardX, 262);
    EXPECT_EQ(seen.guardY, 352);
    EXPECT_EQ(seen.heroX, 480);
    EXPECT_EQ(seen.heroY, 440);
    EXPECT_FLOAT_EQ(seen.light, 0.75f);
    EXPECT_EQ(seen.flameRunning, 1);
}

}  // namespace
