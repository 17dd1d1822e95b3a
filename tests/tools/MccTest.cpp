// nbdata mcc as a user runs it: the dump on standard output, and a compile
// error's line and exit code.
#include <gtest/gtest.h>

#include "support/MccRun.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/lib/Pak.h"
#include "tools/lib/Scramble.h"

namespace fs = std::filesystem;

namespace {

// Same fixture as MccSceneTest under its own directory prefix, so the two never write to the same
// directory.
class MccTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(NOLT_BINARY_DIR) / "tools/nbdata")) GTEST_SKIP() << "nbdata not built";
        dir = fs::temp_directory_path() / ("nolt-mcc-tool-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes the bytes under the test directory and returns the path to pass to RunMcc; the
    // write's result is not checked.
    std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
        const std::string p = (dir / name).string();
        nbtools::WriteFileBytes(p, bytes);
        return p;
    }
    fs::path dir;
};

}  // namespace

TEST_F(MccTest, DumpsScrambledAndPlainFiles) {
    // Without scene tables KOWAL is unknown, so its HIDE gets a=-1 and a warning line follows the
    // dump, yet the exit code stays 0. The scrambled file and the --plain one must give the very
    // same output.
    const std::string source = "[init] LOCK HIDE KOWAL";
    const std::string expected =
        "macro 0 INIT first=0 count=2\n"
        "0 94 LOCK name1= name2= a=0,0,0,0,0,0,0 value=0 option=-\n"
        "1 10 HIDE name1=KOWAL name2= a=-1,0,0,0,0,0,0 value=0 option=-\n"
        "warning: 1 HIDE: unknown person 'KOWAL' in macro INIT\n";
    ToolRun scrambled = RunMcc(Write("S.MCC", nbtools::Scrambled(source)));
    EXPECT_EQ(scrambled.code, 0);
    EXPECT_EQ(scrambled.out, expected);
    ToolRun plain = RunMcc(Write("P.MCC", nbtools::BytesOf(source)) + " --plain");
    EXPECT_EQ(plain.code, 0);
    EXPECT_EQ(plain.out, expected);
}

TEST_F(MccTest, CompileErrorsKeepTheirLineAndCode) {
    // ENDIF with no IF before it fails the compile with exit code 1, and the compiler's message is
    // the only output.
    ToolRun endif = RunMcc(Write("E.MCC", nbtools::BytesOf("[A] ENDIF")) + " --plain");
    EXPECT_EQ(endif.code, 1);
    EXPECT_EQ(endif.out, "Brak If do EndIf\n");
    std::string many = "[A]";
    // One macro of 1500 LOCK commands overflows the compiler's command limit; the message reports
    // 1500 commands in 1 macro.
    for (int i = 0; i < 1500; ++i) many += " LOCK";
    ToolRun limit = RunMcc(Write("L.MCC", nbtools::BytesOf(many)) + " --plain");
    EXPECT_EQ(limit.code, 1);
    EXPECT_EQ(limit.out, "Macros Error\nKomend : 1500\nMakr   : 1\n");
    // No arguments is usage, code 2; a file that does not exist is a data error, code 1.
    EXPECT_EQ(RunMcc("").code, 2);
    EXPECT_EQ(RunMcc((dir / "missing.mcc").string()).code, 1);
}
