#include "engine/Settings.h"

Config config{};
char dataDir[DATA_DIR_SIZE] = ".\\";
char installDir[INSTALL_DIR_SIZE] = "";
uint16_t inWindow = 0;
uint32_t easyVersion = 0;
char menuTexts[MENU_TEXT_COUNT][MENU_TEXT_SIZE];

void ConfigToBytes(const Config&, uint8_t[CONFIG_SIZE]) {}
void ConfigFromBytes(const uint8_t[CONFIG_SIZE], Config&) {}
int SettingsLoad() { return 0; }
void SettingsSave() {}
const char* SettingsGetDirectory() { return installDir; }
int SettingsReadRegistry(Config&) { return 0; }
int SettingsWriteConfig(const Config&, uint32_t) { return 0; }
void MenuLoadTexts() {}
void MenuLoadTextsFor(char) {}
void ResetSettings() {}
