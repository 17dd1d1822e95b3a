/*
 * Checks that MapPath turns a Windows-style path into the spelling found on disk. Backslashes
 * become slashes, and each part that exists is matched without regard to case. Parts that are not
 * found keep their own spelling, and relative names resolve from the working directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Path.h"

namespace fs = std::filesystem;

class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps concurrent runs from sharing a tree.
        root = fs::temp_directory_path() / ("nolt-path-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Resource" / "sub");
        std::ofstream(root / "Resource" / "Resource.pak") << "x";
        std::ofstream(root / "GLOBAL.PAK") << "x";
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(PathTest, MapsSeparatorsAndCase) {
    const std::string r = root.string();
    struct Case {
        std::string in, out;
    } cases[] = {
        {r + "\\RESOURCE\\RESOURCE.PAK", r + "/Resource/Resource.pak"},
        {r + "/resource/resource.PAK", r + "/Resource/Resource.pak"},
        {r + "\\global.pak", r + "/GLOBAL.PAK"},
        {r + "/GLOBAL.PAK", r + "/GLOBAL.PAK"},
        {r + "\\RESOURCE\\SUB\\", r + "/Resource/sub/"},
        // Missing names keep their spelling below the last existing directory.
        {r + "\\RESOURCE\\NEW.SAV", r + "/Resource/NEW.SAV"},
        {r + "\\NODIR\\X.PAK", r + "/NODIR/X.PAK"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::MapPath(c.in), c.out) << c.in;
}

TEST_F(PathTest, RelativeNamesResolveFromWorkingDirectory) {
    auto old = fs::current_path();
    fs::current_path(root);
    // A relative path keeps its leading "./" and gets only its parts respelled.
    EXPECT_EQ(platform::MapPath(".\\resource\\RESOURCE.PAK"), "./Resource/Resource.pak");
    EXPECT_EQ(platform::MapPath("Global.pak"), "GLOBAL.PAK");
    EXPECT_EQ(platform::MapPath(""), "");
    fs::current_path(old);
}
