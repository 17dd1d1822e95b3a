// nbdata settings: registers a game directory in the settings store as an
// installer would, and shows what the store holds.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/SettingsStore.h"
#include "tools/nbdata/Command.h"

namespace {

// The key path where the game's values live in the settings store; install and show both use it.
constexpr const char* KEY = "Software\\Larkmor\\Nolt Belvari Demo Full";

const char* USAGE =
    "nbdata settings install DIR   record DIR as the game's directory (InWindow 1, EasyVer 0 unless set)\n"
    "nbdata settings show          print the settings store";

// Creates the key if needed, writes Directory, and writes InWindow and EasyVer only when they are
// absent.
int Install(const char* dir) {
    platform::SettingsKey key;
    if (!platform::CreateSettingsKey(key, KEY)) {
        std::fprintf(stderr, "nbdata settings: cannot write %s\n", platform::SettingsFilePath().c_str());
        return 1;
    }
    // The directory always follows the latest install; the two switches are
    // the player's (the start menu changes them) and stay as they are.
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    // Trailing slashes have been stripped, keeping a lone "/", so "/games/nb//" is stored as
    // "/games/nb".
    bool ok = platform::WriteSettingString(key, "Directory", d.c_str());
    // Each write runs only if the ones before it succeeded, so the first failure skips the rest.
    if (ok && !platform::SettingExists(key, "InWindow")) ok = platform::WriteSettingDword(key, "InWindow", 1);
    if (ok && !platform::SettingExists(key, "EasyVer")) ok = platform::WriteSettingDword(key, "EasyVer", 0);
    if (!ok) {
        std::fprintf(stderr, "nbdata settings: cannot write %s\n", platform::SettingsFilePath().c_str());
        return 1;
    }
    return 0;
}

// Prints the store's path even when the key is missing, then each value according to its type.
int Show() {
    std::printf("store: %s\n", platform::SettingsFilePath().c_str());
    platform::SettingsKey key;
    if (!platform::OpenSettingsKey(key, KEY, false)) {
        std::printf("no settings (the game is not installed)\n");
        // A missing key exits with status 1.
        return 1;
    }
    for (const auto& [name, v] : key.values) {
        std::printf("%s = ", name.c_str());
        switch (v.type) {
        case platform::SettingType::String:
            // Strings are printed as a C string, so the output stops at the first NUL byte.
            std::printf("\"%s\"\n", v.bytes.c_str());
            break;
        case platform::SettingType::Dword: {
            // Dwords are read back through ReadSettingDword rather than taken from the raw bytes.
            uint32_t x = 0;
            platform::ReadSettingDword(key, name.c_str(), x);
            std::printf("%u\n", x);
            break;
        }
        case platform::SettingType::Binary:
            // Binary values print their length, then each byte as two hex digits.
            std::printf("%zu bytes:", v.bytes.size());
            for (unsigned char c : v.bytes) std::printf(" %02x", c);
            std::printf("\n");
            break;
        }
    }
    return 0;
}

int SettingsMain(int argc, char** argv) {
    // Help goes to standard output with status 0, while wrong use goes to standard error with
    // status 2.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s\n", USAGE);
        return 0;
    }
    // install takes exactly one directory, and show takes no arguments.
    if (argc == 3 && std::strcmp(argv[1], "install") == 0) return Install(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "show") == 0) return Show();
    std::fprintf(stderr, "usage:\n%s\n", USAGE);
    return 2;
}

}  // namespace

NB_COMMAND("settings", USAGE, SettingsMain);
