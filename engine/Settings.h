// The settings store (install directory, window and easy-edition flags, the
// Config record of player options) and the main menu's texts.
#pragma once
#include <cstddef>
#include <cstdint>

// The key of the settings store that holds the game's values.
constexpr const char* SETTINGS_KEY = "Software\\Larkmor\\Nolt Belvari Demo Full";

constexpr size_t CONFIG_SIZE = 38;
constexpr size_t CONFIG_DISC_DIR_SIZE = 14;

struct Config {
    uint16_t soundOn;
    uint16_t TalkOnOff;
    uint16_t DialogOnOff;
    uint16_t WalkSpeed;
    uint16_t BulletOnOff;
    uint16_t MusicVol;
    uint16_t SFXVol;
    uint16_t TalkVol;
    uint16_t RevStereoOnOff;
    uint16_t showLogos;
    uint16_t SurroundOnOff;
    uint16_t MusDownOnOff;
    char discDir[CONFIG_DISC_DIR_SIZE];
};

// Field-by-field little-endian form of the stored value.
void ConfigToBytes(const Config& c, uint8_t out[CONFIG_SIZE]);
void ConfigFromBytes(const uint8_t in[CONFIG_SIZE], Config& c);

constexpr size_t INSTALL_DIR_SIZE = 512;
constexpr size_t DATA_DIR_SIZE = INSTALL_DIR_SIZE + 2;  // install dir + '\' + NUL

extern Config config;
extern char dataDir[DATA_DIR_SIZE];  // with a trailing backslash
extern char installDir[INSTALL_DIR_SIZE];
extern uint16_t inWindow;
extern uint32_t easyVersion;

// 'P' Polish, 'D' German, anything else English; fixed by the build.
constexpr char languageCode = NOLT_LANGUAGE_CODE;

constexpr int MENU_TEXT_COUNT = 17;
constexpr size_t MENU_TEXT_SIZE = 255;
extern char menuTexts[MENU_TEXT_COUNT][MENU_TEXT_SIZE];

// 1 when the install directory is known, 0 when not (nothing is then read).
int SettingsLoad();
void SettingsSave();
const char* SettingsGetDirectory();
// 1 only when "Config" was read as exactly 38 bytes.
int SettingsReadRegistry(Config& record);
// 1 when the store could be opened (written only when length is not 0).
int SettingsWriteConfig(const Config& record, uint32_t length);
void MenuLoadTexts();
// The same texts for any language code (tests).
void MenuLoadTextsFor(char code);

// Tests: every setting back to zero.
void ResetSettings();
