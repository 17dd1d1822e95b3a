/*
 * Checks how the engine loads and saves its settings from a store file, and how it picks the menu
 * texts for each language code. Each test points NOLT_SETTINGS_FILE at a file in its own
 * directory. The fixture resets the engine's settings state before and after every test, so each
 * test starts from defaults. Install writes the key with a Directory value, as an installer would.
 * StoredConfig reads back the raw Config bytes, or a text saying whether the key or the value is
 * absent, and ExpectDefaults holds the values SettingsLoad falls back to.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/Settings.h"
#include "platform/SettingsStore.h"
#include "support/IoRecorder.h"

namespace {

// Every helper and the engine under test use this key path, so values written here are the ones
// SettingsLoad reads.
constexpr const char* KEY = "Software\\Larkmor\\Nolt Belvari Demo Full";

class SettingsTest : public ::testing::Test {
protected:
    TestDir dir{"settings"};
    std::string file = dir / "settings.reg";

    void SetUp() override {
        setenv("NOLT_SETTINGS_FILE", file.c_str(), 1);
        // The settings globals outlive a test, so they are cleared once the variable names this
        // test's file.
        ResetSettings();
    }
    void TearDown() override {
        // Gives write permission back after the read-only test, so the next test can remove or
        // rewrite the file.
        chmod(file.c_str(), 0600);
        unsetenv("NOLT_SETTINGS_FILE");
        ResetSettings();
    }
    // The store as an installer leaves it.
    platform::SettingsKey Install(const char* directory) {
        platform::SettingsKey key;
        EXPECT_TRUE(platform::CreateSettingsKey(key, KEY));
        EXPECT_TRUE(platform::WriteSettingString(key, "Directory", directory));
        return key;
    }
    std::string StoredConfig() {
        platform::SettingsKey key;
        // A missing key and a missing value return different texts, so a test can tell which of
        // the two is absent.
        if (!platform::OpenSettingsKey(key, KEY, false)) return "no key";
        auto it = key.values.find("Config");
        return it == key.values.end() ? "no value" : it->second.bytes;
    }
    static void ExpectDefaults(const Config& c) {
        EXPECT_EQ(c.TalkOnOff, 1);
        EXPECT_EQ(c.DialogOnOff, 1);
        EXPECT_EQ(c.WalkSpeed, 1);
        EXPECT_EQ(c.BulletOnOff, 1);
        EXPECT_EQ(c.MusicVol, 35);
        EXPECT_EQ(c.SFXVol, 32);
        EXPECT_EQ(c.TalkVol, 64);
        EXPECT_EQ(c.RevStereoOnOff, 0);
        EXPECT_EQ(c.showLogos, 1);
        EXPECT_EQ(c.SurroundOnOff, 1);
        EXPECT_EQ(c.MusDownOnOff, 1);
    }
};

TEST_F(SettingsTest, ConfigRoundTripFieldByField) {
    platform::SettingsKey key = Install("/games/nolt");
    // Value-initialised, so every field left unset below is zero.
    Config c{};
    c.soundOn = 1;
    c.TalkOnOff = 0;
    c.DialogOnOff = 1;
    c.WalkSpeed = 2;
    c.BulletOnOff = 0;
    c.MusicVol = 0x1234;
    c.SFXVol = 7;
    c.TalkVol = 64;
    c.RevStereoOnOff = 1;
    c.showLogos = 0;
    c.SurroundOnOff = 0;
    c.MusDownOnOff = 1;
    std::strcpy(c.discDir, "D:\\GAME\\");
    uint8_t bytes[CONFIG_SIZE];
    // ConfigToBytes packs the struct into the fixed CONFIG_SIZE layout. MusicVol 0x1234 lands as
    // 0x34 at byte 10 and 0x12 at byte 11, and discDir starts at byte 24; the 9 compared bytes
    // include its terminating zero.
    ConfigToBytes(c, bytes);
    EXPECT_EQ(bytes[10], 0x34);  // MusicVol, little-endian
    EXPECT_EQ(bytes[11], 0x12);
    EXPECT_EQ(std::memcmp(bytes + 24, "D:\\GAME\\", 9), 0);
    ASSERT_TRUE(platform::WriteSettingBinary(key, "Config", bytes, CONFIG_SIZE));

    EXPECT_EQ(SettingsLoad(), 1);
    EXPECT_STREQ(installDir, "/games/nolt");
    // dataDir is installDir with a backslash appended, so "/games/nolt" becomes "/games/nolt\".
    EXPECT_STREQ(dataDir, "/games/nolt\\");
    EXPECT_STREQ(config.discDir, "C:\\");
    EXPECT_EQ(config.MusicVol, 0x1234);
    EXPECT_EQ(config.WalkSpeed, 2);
    EXPECT_EQ(config.RevStereoOnOff, 1);
    EXPECT_EQ(config.showLogos, 0);

    config.SFXVol = 50;
    // SettingsSave writes the in-memory config back. After a reset, a second load sees the changed
    // SFXVol and the untouched MusicVol, and the stored value is still exactly CONFIG_SIZE bytes
    // long.
    SettingsSave();
    ResetSettings();
    EXPECT_EQ(SettingsLoad(), 1);
    EXPECT_EQ(config.SFXVol, 50);
    EXPECT_EQ(config.MusicVol, 0x1234);
    EXPECT_EQ(StoredConfig().size(), CONFIG_SIZE);
}

// A value that is not exactly 38 bytes counts as missing: the defaults are
// used and written over it.
TEST_F(SettingsTest, ConfigOfWrongSizeGetsDefaults) {
    struct Case {
        const char* what;
        int size;  // -1: no value
    } cases[] = {{"37 bytes", 37}, {"39 bytes", 39}, {"empty", 0}, {"missing", -1}};
    for (const auto& c : cases) {
        // Each case starts with no file, so a value written by the previous case cannot leak into
        // it.
        std::filesystem::remove(file);
        ResetSettings();
        platform::SettingsKey key = Install("/x");
        if (c.size >= 0) {
            // The value is filled with 7s, so a load that took these bytes would not match the
            // defaults.
            std::string junk(static_cast<size_t>(c.size), '\x07');
            platform::WriteSettingBinary(key, "Config", reinterpret_cast<const uint8_t*>(junk.data()), junk.size());
        }
        EXPECT_EQ(SettingsLoad(), 1) << c.what;
        ExpectDefaults(config);
        std::string stored = StoredConfig();
        ASSERT_EQ(stored.size(), CONFIG_SIZE) << c.what;
        // The 35 and 64 show that the defaults were written over the junk, not merely used in
        // memory.
        EXPECT_EQ(stored[10], 35) << c.what;  // MusicVol
        EXPECT_EQ(stored[14], 64) << c.what;  // TalkVol
    }
}

TEST_F(SettingsTest, FlagsUseTheirDocumentedBits) {
    struct Case {
        uint32_t inWindowValue, easyValue;
        uint16_t inWindow;
        uint32_t easy;
    } cases[] = {{0x00010001, 5, 1, 1}, {0x00010000, 0, 0, 0}, {0xFFFF, 1, 0xFFFF, 1}};
    for (const auto& c : cases) {
        // Each case writes both values again and then resets, so only the load decides the
        // globals.
        platform::SettingsKey key = Install("/x");
        platform::WriteSettingDword(key, "InWindow", c.inWindowValue);
        platform::WriteSettingDword(key, "EasyVer", c.easyValue);
        ResetSettings();
        SettingsLoad();
        EXPECT_EQ(inWindow, c.inWindow);
        EXPECT_EQ(easyVersion, c.easy);
    }
}

TEST_F(SettingsTest, NoDirectoryReadsNothingButKeepsDefaults) {
    struct Case {
        const char* what;
        bool store;
    } cases[] = {{"no store", false}, {"empty Directory", true}};
    for (const auto& c : cases) {
        std::filesystem::remove(file);
        ResetSettings();
        if (c.store) {
            platform::SettingsKey key = Install("");
            platform::WriteSettingDword(key, "InWindow", 1);
        }
        // Without a usable Directory, SettingsLoad returns 0 and reads nothing else: the stored
        // InWindow of 1 is ignored and inWindow stays 0.
        EXPECT_EQ(SettingsLoad(), 0) << c.what;
        EXPECT_EQ(inWindow, 0) << c.what;
        ExpectDefaults(config);
        // Defaults are not written back here. An existing key gets no Config value, and no key is
        // created when there was none.
        EXPECT_EQ(StoredConfig(), c.store ? "no value" : "no key") << c.what;
    }
}

TEST_F(SettingsTest, OverlongDirectoryIsRefused) {
    // A 600-character Directory makes the load fail, and installDir stays empty rather than
    // holding part of the path.
    Install(std::string(600, 'a').c_str());
    EXPECT_EQ(SettingsLoad(), 0);
    EXPECT_STREQ(installDir, "");
}

// A store the player may only read still gives every value; the silent
// write of the defaults fails and leaves the file as it was.
TEST_F(SettingsTest, ReadOnlyStoreIsReadButNotWritten) {
    platform::SettingsKey key = Install("/ro");
    platform::WriteSettingDword(key, "InWindow", 1);
    platform::WriteSettingDword(key, "EasyVer", 1);
    // Even with the file read-only, the load still reads InWindow and EasyVer and falls back to
    // defaults for the absent Config.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(SettingsLoad(), 1);
    EXPECT_EQ(inWindow, 1);
    EXPECT_EQ(easyVersion, 1u);
    ExpectDefaults(config);
    EXPECT_EQ(StoredConfig(), "no value");
    // An explicit write to the read-only store reports failure with 0.
    EXPECT_EQ(SettingsWriteConfig(config, CONFIG_SIZE), 0);
}

TEST_F(SettingsTest, WriteConfigNeverCreatesTheKey) {
    // With no settings file, the write fails with 0 and does not create the file.
    EXPECT_EQ(SettingsWriteConfig(config, CONFIG_SIZE), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    Install("/x");
    // Once the key exists, a length of 0 still reports success.
    EXPECT_EQ(SettingsWriteConfig(config, 0), 1);
    EXPECT_EQ(StoredConfig(), "no value") << "length 0 writes nothing";
}

TEST(MenuTexts, BytesPerLanguage) {
    const std::string english[] = {"/2\x04=MAIN MENU=\x04", "Introduction", "Load game", "New game", "Exit",
                                   "   Ok   ", " PLEASE WAIT ", "INTRODUCTION IS NOT AVAILABLE|IN THE DEMO."};
    const std::string german[] = {"/2\x04=SPIEL MEN\x9A=\x04",
                                  "Einf\x81hrung",
                                  "Spiel laden",
                                  "Neues Spiel",
                                  "Spiel beenden",
                                  "   Ok   ",
                                  " BITTE WARTEN ",
                                  "EINF\x9AHRUNG IST IN DER DEMO|NICHT VERF\x9AGBAR."};
    const std::string polish[] = {"/2\x04=MENU GRY=\x04",
                                  "Wprowadzenie",
                                  "Za\x92"
                                  "aduj gr\x91",
                                  "Nowa gra",
                                  "Wyj\x9E"
                                  "cie z gry",
                                  "   Ok   ",
                                  " PROSZ\x90 CZEKA\x95 ",
                                  "WPROWADZENIE W WERSJI DEMO GRY|JEST NIEDOST\x90PNE."};
    // These are the eight filled slots of menuTexts, in the order of each language array; every
    // other index up to 16 must hold an empty string.
    const int slots[] = {0, 1, 2, 3, 4, 12, 13, 14};
    struct Case {
        char code;
        const std::string* texts;
    } cases[] = {{'E', english}, {'X', english}, {'D', german}, {'P', polish}};
    for (const auto& c : cases) {
        MenuLoadTextsFor(c.code);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(std::string(menuTexts[slots[i]]), c.texts[i]) << c.code << slots[i];
        for (int unused : {5, 6, 7, 8, 9, 10, 11, 15, 16}) EXPECT_STREQ(menuTexts[unused], "") << c.code << unused;
    }
    // Reloads the texts for the engine's own languageCode, so later tests do not see the last
    // language loaded here.
    MenuLoadTexts();
    MenuLoadTextsFor(languageCode);
}

}  // namespace
