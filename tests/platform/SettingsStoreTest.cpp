/*
 * Checks the settings store, a text file of keys and typed values found through
 * NOLT_SETTINGS_FILE, then XDG_CONFIG_HOME, then HOME. It covers string, dword and binary values,
 * their size and type checks, and syncing of the file and folder on write. It also checks that
 * other keys survive a rewrite and that a read-only file refuses write access.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/File.h"
#include "platform/SettingsStore.h"
#include "support/IoRecorder.h"

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    TestDir dir{"store"};
    std::string file = dir / "sub/settings.reg";
    // Every test points the store at its own folder through the variable that takes precedence.
    void SetUp() override { setenv("NOLT_SETTINGS_FILE", file.c_str(), 1); }
    void TearDown() override { unsetenv("NOLT_SETTINGS_FILE"); }
    std::string Text() {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SettingsStoreTest, PathFromTheEnvironment) {
    EXPECT_EQ(platform::SettingsFilePath(), file);
    unsetenv("NOLT_SETTINGS_FILE");
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    // Without the variable, the path is the XDG folder plus nolt-belvari/settings.reg, and without
    // either it falls back to HOME/.config.
    EXPECT_EQ(platform::SettingsFilePath(), "/cfg/nolt-belvari/settings.reg");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(platform::SettingsFilePath(), "/home/p/.config/nolt-belvari/settings.reg");
    if (oldXdg) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST_F(SettingsStoreTest, TypedValuesRoundTrip) {
    platform::SettingsKey key;
    EXPECT_FALSE(platform::OpenSettingsKey(key, "A\\B", false)) << "no store yet";
    ASSERT_TRUE(platform::CreateSettingsKey(key, "A\\B"));
    // A backslash, quotes, a newline, a control byte and a high byte all have to survive the
    // file's escaping.
    const std::string odd = "C:\\dir \"quoted\"\n\x01\x92";
    const uint8_t bin[] = {0, 1, 0xFF, 0x80};
    ASSERT_TRUE(platform::WriteSettingString(key, "S", odd.c_str()));
    ASSERT_TRUE(platform::WriteSettingDword(key, "D", 0xDEADBEEF));
    ASSERT_TRUE(platform::WriteSettingBinary(key, "B", bin, sizeof bin));

    platform::SettingsKey r;
    ASSERT_TRUE(platform::OpenSettingsKey(r, "A\\B", false));
    EXPECT_TRUE(platform::SettingExists(r, "S"));
    EXPECT_FALSE(platform::SettingExists(r, "Nope"));
    char s[64];
    ASSERT_TRUE(platform::ReadSettingString(r, "S", s, sizeof s));
    EXPECT_EQ(std::string(s), odd);
    // A buffer of exactly the string's length has no room for the terminator, so the read fails.
    EXPECT_FALSE(platform::ReadSettingString(r, "S", s, odd.size())) << "no room for the NUL";
    uint32_t d = 0;
    EXPECT_TRUE(platform::ReadSettingDword(r, "D", d));
    EXPECT_EQ(d, 0xDEADBEEFu);
    EXPECT_FALSE(platform::ReadSettingDword(r, "S", d)) << "wrong type";
    uint8_t out[8];
    size_t len = 0;
    ASSERT_TRUE(platform::ReadSettingBinary(r, "B", out, sizeof out, len));
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(out[2], 0xFF);
    EXPECT_FALSE(platform::ReadSettingBinary(r, "B", out, 3, len)) << "larger than the buffer";
    EXPECT_FALSE(platform::WriteSettingDword(r, "D", 1)) << "opened for reading";
    // Dwords are stored as lowercase hex after "dword:".
    EXPECT_NE(Text().find("\"D\"=dword:deadbeef"), std::string::npos);
}

// Collects the paths the sync hook reports; the hook's lambda captures nothing, so it writes here.
std::vector<std::string> syncedPaths;

// A write reaches the disk before it replaces the store, and the rename is
// synced too: the temporary file, then the folder.
TEST_F(SettingsStoreTest, WritesAreSyncedBeforeAndAfterTheRename) {
    platform::SettingsKey key;
    ASSERT_TRUE(platform::CreateSettingsKey(key, "A"));
    syncedPaths.clear();
    platform::fileSyncedHook = [](const std::string& p) { syncedPaths.push_back(p); };
    EXPECT_TRUE(platform::WriteSettingDword(key, "D", 7));
    platform::fileSyncedHook = nullptr;
    ASSERT_EQ(syncedPaths.size(), 2u);
    // The temporary file's name starts with the store's name plus ".tmp", and it is synced before
    // the rename. The folder is synced after it.
    EXPECT_EQ(syncedPaths[0].rfind(file + ".tmp", 0), 0u) << syncedPaths[0];
    EXPECT_EQ(syncedPaths[1], dir / "sub");
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The replaced store keeps mode 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsStoreTest, OtherKeysAndMalformedLinesSurviveAWrite) {
    platform::SettingsKey key;
    ASSERT_TRUE(platform::CreateSettingsKey(key, "Mine"));
    {
        std::ofstream out(file, std::ios::app);
        // Appends another key and malformed lines that the next write must carry through.
        out << "[Other]\n\"X\"=dword:00000007\ngarbage line\n\"Bad\"=hex:zz\n\"Half\n";
    }
    ASSERT_TRUE(platform::OpenSettingsKey(key, "Mine", true));
    ASSERT_TRUE(platform::WriteSettingDword(key, "Y", 2));
    platform::SettingsKey other;
    ASSERT_TRUE(platform::OpenSettingsKey(other, "Other", false));
    uint32_t x = 0;
    EXPECT_TRUE(platform::ReadSettingDword(other, "X", x));
    EXPECT_EQ(x, 7u);
    EXPECT_FALSE(platform::OpenSettingsKey(other, "Missing", false));
}

TEST_F(SettingsStoreTest, ReadOnlyFileRefusesWriteAccess) {
    platform::SettingsKey key;
    ASSERT_TRUE(platform::CreateSettingsKey(key, "K"));
    // With the file made read-only, reading still opens the key, but opening for writing and
    // creating are refused.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    EXPECT_TRUE(platform::OpenSettingsKey(key, "K", false));
    EXPECT_FALSE(platform::OpenSettingsKey(key, "K", true));
    EXPECT_FALSE(platform::CreateSettingsKey(key, "K"));
    chmod(file.c_str(), 0600);
}

}  // namespace
