// The settings store standing in for the registry: one file holding keys with
// typed values. NOLT_SETTINGS_FILE, else $XDG_CONFIG_HOME/nolt-belvari/settings.reg
// (~/.config when XDG_CONFIG_HOME is unset). Every write replaces the file
// atomically (temporary file, then rename).
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace platform {

enum class SettingType : uint8_t { String, Dword, Binary };

struct SettingValue {
    SettingType type;
    std::string bytes;  // string without NUL, 4 little-endian bytes, or raw bytes
};

struct SettingsKey {
    std::string file;
    std::string name;
    bool writable = false;
    std::map<std::string, SettingValue> values;
};

std::string SettingsFilePath();

// Opens an existing key; false when the store or the key is missing, or when
// write access was asked for and the store cannot be written.
bool OpenSettingsKey(SettingsKey& key, const char* keyName, bool writeAccess);
// Opens the key for writing, creating the store and the key when missing.
bool CreateSettingsKey(SettingsKey& key, const char* keyName);

bool SettingExists(const SettingsKey& key, const char* value);
// false when missing, of another type, or not fitting cap (with its NUL).
bool ReadSettingString(const SettingsKey& key, const char* value, char* out, size_t cap);
bool ReadSettingDword(const SettingsKey& key, const char* value, uint32_t& out);
// false when missing, of another type, or longer than cap; length = bytes read.
bool ReadSettingBinary(const SettingsKey& key, const char* value, uint8_t* out, size_t cap, size_t& length);

// false when the key is not writable or the file could not be replaced.
bool WriteSettingString(SettingsKey& key, const char* value, const char* text);
bool WriteSettingDword(SettingsKey& key, const char* value, uint32_t v);
bool WriteSettingBinary(SettingsKey& key, const char* value, const uint8_t* data, size_t length);

}  // namespace platform
