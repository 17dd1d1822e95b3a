// The settings store file: parsed, every typed value of the game's key read
// as the game reads it, and the game's own reader of its options.
#include <cstdlib>
#include <string>

#include "engine/Settings.h"
#include "fuzz/FuzzSupport.h"
#include "platform/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::ScratchPath("settings.reg");
    setenv("NOLT_SETTINGS_FILE", path.c_str(), 1);
    fuzz::WriteScratch("settings.reg", data, size);
    platform::SettingsKey key;
    if (platform::OpenSettingsKey(key, SETTINGS_KEY, false)) {
        char text[260];
        uint32_t v = 0;
        uint8_t bytes[CONFIG_SIZE];
        size_t length = 0;
        for (const auto& [name, value] : key.values) {
            platform::SettingExists(key, name.c_str());
            platform::ReadSettingString(key, name.c_str(), text, sizeof text);
            platform::ReadSettingDword(key, name.c_str(), v);
            platform::ReadSettingBinary(key, name.c_str(), bytes, sizeof bytes, length);
        }
    }
    ResetSettings();
    Config record{};
    SettingsReadRegistry(record);
    SettingsGetDirectory();
    ResetSettings();
    return 0;
}
