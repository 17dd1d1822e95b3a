// nbdata mcc --scene: a scene's macro file compiled against that scene's own
// tables, as the game's scene load compiles it.
#include <gtest/gtest.h>

#include "support/MccRun.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/lib/Pak.h"
#include "tools/lib/SceneFiles.h"

namespace fs = std::filesystem;

namespace {

class MccSceneTest : public ::testing::Test {
protected:
    // Skipped rather than failed when the tool was not built. The directory name carries the
    // process id, so two test processes never share it.
    void SetUp() override {
        if (!fs::exists(fs::path(NOLT_BINARY_DIR) / "tools/nbdata")) GTEST_SKIP() << "nbdata not built";
        dir = fs::temp_directory_path() / ("nolt-mcc-scene-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Builds SC007.PHK from the given CCG text, two pictures, a person table whose only person is
    // KOWAL, and a macro file naming KOWAL and DRZWI.BM. Every call rewrites the same path. A
    // failed write only marks the test failed; the path is still returned.
    std::string Archive(const std::string& ccg) {
        nbtools::PersonDef kowal;
        kowal.name = "KOWAL";
        const std::vector<nbtools::PakMember> members = {
            nbtools::SceneTextMember("SC007.CCG", ccg),
            {"TLO.BM", nbtools::SolidPicture(640, 1, 0)},
            {"DRZWI.BM", nbtools::SolidPicture(2, 2, 1)},
            nbtools::SceneTextMember("SC007.PCS", nbtools::PcsText({kowal})),
            nbtools::SceneTextMember("SC007.MCC", "[init] HIDE KOWAL TAKE DRZWI.BM"),
        };
        const std::string path = (dir / "SC007.PHK").string();
        EXPECT_TRUE(nbtools::WritePak(path, members));
        return path;
    }
    fs::path dir;
};

TEST_F(MccSceneTest, ResolvesNamesThroughTheScenesTables) {
    nbtools::CcgScene s;
    s.background = "TLO.BM";
    s.elements = {{"DRZWI.BM", 16, 0, 0}};
    // The lowercase stem sc007 still finds the SC007 members. With the tables loaded, HIDE gets
    // a=0 where MccTest's unresolved person gets -1.
    const ToolRun r = RunMcc("--scene " + Archive(nbtools::CcgText(s)) + " sc007");
    EXPECT_EQ(r.code, 0);
    // No warning lines: KOWAL and DRZWI.BM came from the scene.
    EXPECT_EQ(r.out,
              "macro 0 INIT first=0 count=2\n"
              "0 10 HIDE name1=KOWAL name2= a=0,0,0,0,0,0,0 value=0 option=-\n"
              "1 34 TAKE name1=DRZWI.BM name2= a=0,0,0,0,0,0,0 value=0 option=-\n");
}

TEST_F(MccSceneTest, DataErrorsAndUsage) {
    // A CCG text without the section the message names stops the scene load with exit code 1 and
    // one line naming the member. A missing archive is also code 1, and a missing scene argument
    // is usage, code 2.
    const ToolRun bad = RunMcc("--scene " + Archive("[elementy]") + " SC007.CCG");
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.out, "NO [graphisc] SECTION SC007.CCG\n");
    EXPECT_EQ(RunMcc("--scene " + (dir / "NONE.PHK").string() + " SC007").code, 1);
    EXPECT_EQ(RunMcc("--scene only-an-archive").code, 2);
}

}  // namespace
