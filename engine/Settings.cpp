/*
 * Loads and saves the player's options through the platform settings store and fills the menu
 * texts for the built language. SettingsLoad reads the install directory first. With none it only
 * sets defaults; otherwise it reads the window and edition values and the Config record, and
 * writes a default record back when that one is missing or the wrong length. The record travels as
 * 38 little-endian bytes, built by ConfigToBytes and read by ConfigFromBytes.
 */
#include "engine/Settings.h"

#include <cstring>

#include "platform/SettingsStore.h"

Config config{};
char dataDir[DATA_DIR_SIZE] = ".\\";
char installDir[INSTALL_DIR_SIZE] = "";
uint16_t inWindow = 0;
uint32_t easyVersion = 0;
char menuTexts[MENU_TEXT_COUNT][MENU_TEXT_SIZE];

namespace {

// Leaves soundOn and discDir untouched.
void SetDefaults(Config& c) {
    c.TalkOnOff = 1;
    c.DialogOnOff = 1;
    c.WalkSpeed = 1;
    c.BulletOnOff = 1;
    c.MusicVol = 35;
    c.SFXVol = 32;
    c.TalkVol = 64;
    c.RevStereoOnOff = 0;
    c.showLogos = 1;
    c.SurroundOnOff = 1;
    c.MusDownOnOff = 1;
}

void SetDataDir(const char* dir) {
    size_t n = std::strlen(dir);
    if (n > INSTALL_DIR_SIZE - 1) n = INSTALL_DIR_SIZE - 1;
    std::memcpy(dataDir, dir, n);
    dataDir[n] = '\\';
    dataDir[n + 1] = '\0';
}

// Truncates to cap - 1 characters and always terminates; cap must be at least 1.
void CopyText(char* dst, size_t cap, const char* src) {
    size_t n = std::strlen(src);
    if (n >= cap) n = cap - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

}  // namespace

// Field i lands at bytes 2i (low) and 2i+1 (high): MusicVol, field 5, at 35 gives out[10] = 0x23
// and out[11] = 0. discDir fills bytes 24..37, so 24 + 14 = CONFIG_SIZE.
void ConfigToBytes(const Config& c, uint8_t out[CONFIG_SIZE]) {
    const uint16_t fields[12] = {c.soundOn,  c.TalkOnOff, c.DialogOnOff,    c.WalkSpeed, c.BulletOnOff,   c.MusicVol,
                                 c.SFXVol,   c.TalkVol,   c.RevStereoOnOff, c.showLogos, c.SurroundOnOff, c.MusDownOnOff};
    for (int i = 0; i < 12; ++i) {
        out[2 * i] = static_cast<uint8_t>(fields[i] & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(fields[i] >> 8);
    }
    std::memcpy(out + 24, c.discDir, CONFIG_DISC_DIR_SIZE);
}

// Inverse of ConfigToBytes; discDir is copied raw, so it holds a NUL only if the stored bytes do.
void ConfigFromBytes(const uint8_t in[CONFIG_SIZE], Config& c) {
    uint16_t f[12];
    for (int i = 0; i < 12; ++i) f[i] = static_cast<uint16_t>(in[2 * i] | (in[2 * i + 1] << 8));
    c.soundOn = f[0];
    c.TalkOnOff = f[1];
    c.DialogOnOff = f[2];
    c.WalkSpeed = f[3];
    c.BulletOnOff = f[4];
    c.MusicVol = f[5];
    c.SFXVol = f[6];
    c.TalkVol = f[7];
    c.RevStereoOnOff = f[8];
    c.showLogos = f[9];
    c.SurroundOnOff = f[10];
    c.MusDownOnOff = f[11];
    std::memcpy(c.discDir, in + 24, CONFIG_DISC_DIR_SIZE);
}

// When the store cannot be opened or has no Directory string, installDir is emptied and the empty
// string returned.
const char* SettingsGetDirectory() {
    platform::SettingsKey key;
    if (!platform::OpenSettingsKey(key, SETTINGS_KEY, false) ||
        !platform::ReadSettingString(key, "Directory", installDir, INSTALL_DIR_SIZE))
        installDir[0] = '\0';
    return installDir;
}

int SettingsReadRegistry(Config& record) {
    // Reading needs only read access, so a store the player cannot write
    // still gives its window mode, edition and options.
    platform::SettingsKey key;
    // Without a store nothing changes, not even inWindow or easyVersion.
    if (!platform::OpenSettingsKey(key, SETTINGS_KEY, false)) return 0;
    uint32_t v = 0;
    if (!platform::ReadSettingDword(key, "InWindow", v)) v = 0;
    // Only the low 16 bits of InWindow are kept; a missing value counts as 0.
    inWindow = static_cast<uint16_t>(v & 0xFFFF);
    v = 0;
    if (!platform::ReadSettingDword(key, "EasyVer", v)) v = 0;
    // Any non-zero EasyVer counts as 1.
    easyVersion = v ? 1 : 0;
    uint8_t bytes[CONFIG_SIZE];
    size_t length = 0;
    // inWindow and easyVersion stay set even when the record then fails to read.
    if (!platform::ReadSettingBinary(key, "Config", bytes, CONFIG_SIZE, length) || length != CONFIG_SIZE) return 0;
    ConfigFromBytes(bytes, record);
    return 1;
}

int SettingsWriteConfig(const Config& record, uint32_t length) {
    platform::SettingsKey key;
    if (!platform::OpenSettingsKey(key, SETTINGS_KEY, true)) return 0;
    // A length of 0 opens the store but writes nothing; larger lengths are cut to 38 bytes. The
    // write's result is not checked, so 1 only means the store opened.
    if (length != 0) {
        uint8_t bytes[CONFIG_SIZE];
        ConfigToBytes(record, bytes);
        platform::WriteSettingBinary(key, "Config", bytes, length < CONFIG_SIZE ? length : CONFIG_SIZE);
    }
    return 1;
}

int SettingsLoad() {
    const char* dir = SettingsGetDirectory();
    if (dir[0] == '\0') {
        // Outside an install the options still get their defaults (sound,
        // talk and volumes on); nothing is written.
        SetDefaults(config);
        return 0;
    }
    // A missing or wrong-sized record is replaced: the defaults are written back, so the next
    // start reads them.
    if (!SettingsReadRegistry(config)) {
        SetDefaults(config);
        SetDataDir(dir);
        SettingsWriteConfig(config, CONFIG_SIZE);
    }
    CopyText(config.discDir, CONFIG_DISC_DIR_SIZE, "C:\\");
    SetDataDir(dir);
    return 1;
}

void SettingsSave() { SettingsWriteConfig(config, CONFIG_SIZE); }

namespace {

struct MenuText {
    int slot;
    const char* english;
    const char* german;
    const char* polish;
};

// Mazovia bytes: \x92 l-stroke, \x91 e-ogonek, \x9E s-acute, \x90 E-ogonek,
// \x95 C-acute, \x81 u-umlaut, \x9A U-umlaut; \x04 is the fonts' diamond.
const MenuText MENU_TEXTS[] = {
    {0, "/2\x04=MAIN MENU=\x04", "/2\x04=SPIEL MEN\x9A=\x04", "/2\x04=MENU GRY=\x04"},
    {1, "Introduction", "Einf\x81" "hrung", "Wprowadzenie"},
    {2, "Load game", "Spiel laden", "Za\x92" "aduj gr\x91"},
    {3, "New game", "Neues Spiel", "Nowa gra"},
    {4, "Exit", "Spiel beenden", "Wyj\x9E" "cie z gry"},
    {12, "   Ok   ", "   Ok   ", "   Ok   "},
    {13, " PLEASE WAIT ", " BITTE WARTEN ", " PROSZ\x90 CZEKA\x95 "},
    {14, "INTRODUCTION IS NOT AVAILABLE|IN THE DEMO.", "EINF\x9A" "HRUNG IST IN DER DEMO|NICHT VERF\x9A" "GBAR.",
     "WPROWADZENIE W WERSJI DEMO GRY|JEST NIEDOST\x90" "PNE."},
};

}  // namespace

void MenuLoadTextsFor(char code) {
    // Slots with no entry (5..11, 15 and 16) stay empty strings.
    std::memset(menuTexts, 0, sizeof menuTexts);
    for (const auto& t : MENU_TEXTS) {
        // 'P' picks Polish, 'D' German, anything else English.
        const char* s = code == 'P' ? t.polish : code == 'D' ? t.german : t.english;
        CopyText(menuTexts[t.slot], MENU_TEXT_SIZE, s);
    }
}

void MenuLoadTexts() { MenuLoadTextsFor(languageCode); }

void ResetSettings() {
    config = Config{};
    CopyText(dataDir, DATA_DIR_SIZE, ".\\");
    installDir[0] = '\0';
    inWindow = 0;
    easyVersion = 0;
    std::memset(menuTexts, 0, sizeof menuTexts);
}
