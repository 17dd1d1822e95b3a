// The compiled records of a script that exercises the whole syntax, compared
// with a reviewed dump. The script goes through the real path: scrambled, in
// a scene archive, loaded by CompileMacros. Set NOLT_UPDATE_GOLDEN=1 to
// rewrite the expected dump after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/Files.h"
#include "tests/script/CompilerFixture.h"
#include "tools/lib/Scramble.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST_F(CompilerTest, GoldenScript) {
    const fs::path data = fs::path(NOLT_SOURCE_DIR) / "tests/script/data";
    const std::string source = ReadText(data / "golden.mcc");
    ASSERT_FALSE(source.empty());

    const fs::path dir = fs::temp_directory_path() / ("nolt-mcc-golden-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string pak = (dir / "SC001.PHK").string();
    ASSERT_TRUE(nbtools::WritePak(pak, {{"SC001.MCC", nbtools::Scrambled(source)}}));
    scenePak = OpenPak(pak.c_str(), nullptr);
    ASSERT_GE(scenePak, 0);
    CompileMacros("SC001.MCC");
    ClosePak(scenePak);
    scenePak = -1;
    fs::remove_all(dir);

    const std::string dump = DumpMacros();
    if (std::getenv("NOLT_UPDATE_GOLDEN")) std::ofstream(data / "golden.dump", std::ios::binary) << dump;
    EXPECT_EQ(dump, ReadText(data / "golden.dump"));
}

TEST_F(CompilerTest, MissingOrEmptyMemberGivesNoMacros) {
    const fs::path dir = fs::temp_directory_path() / ("nolt-mcc-empty-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string pak = (dir / "SC002.PHK").string();
    ASSERT_TRUE(nbtools::WritePak(pak, {{"SC002.MCC", {}}}));
    CompileSource("[OLD] LOCK");
    scenePak = OpenPak(pak.c_str(), nullptr);
    ASSERT_GE(scenePak, 0);
    CompileMacros("SC002.MCC");
    EXPECT_EQ(macroCount, 0);
    CompileSource("[OLD] LOCK");
    CompileMacros("NOPE.MCC");  // the archive's handler declines; nothing compiled
    EXPECT_EQ(macroCount, 0);
    ClosePak(scenePak);
    scenePak = -1;
    fs::remove_all(dir);
}
