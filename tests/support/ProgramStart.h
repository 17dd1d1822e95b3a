// The program's own start-up and end around its top-level loop
// (BindProgram, StartProgram, StopProgram, as main runs them) for tests in
// this process, on the headless backend (in manual time unless asked). The process gets an
// instance lock and a settings store of its own; the store is left as an
// installer leaves it (the data directory, windowed, the full edition) with
// the options the test has put in `config`. I/O error handlers that the test
// installed before (an IoRecorder) stay in place of the program's dialog.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "game/ProgramBindings.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"

namespace programstart {

// A file of this process's own in the temp directory.
inline std::string OwnFile(const char* what) {
    return (std::filesystem::temp_directory_path() /
            ("nolt-" + std::string(what) + "-" + std::to_string(::getpid())))
        .string();
}

// The store as the installer writes it, with the options of `config`.
inline bool WriteInstalledStore(const std::string& directory) {
    platform::SettingsKey key;
    if (!platform::CreateSettingsKey(key, SETTINGS_KEY)) return false;
    uint8_t bytes[CONFIG_SIZE];
    ConfigToBytes(config, bytes);
    return platform::WriteSettingString(key, "Directory", directory.c_str()) &&
           platform::WriteSettingDword(key, "InWindow", 1) && platform::WriteSettingDword(key, "EasyVer", 0) &&
           platform::WriteSettingBinary(key, "Config", bytes, CONFIG_SIZE);
}

// The instance lock and the settings store of this process, the store as
// installed for directory. Check it with ASSERT_NO_FATAL_FAILURE.
inline void UseOwnLockAndStore(const std::string& directory) {
    const std::string lock = OwnFile("lock"), store = OwnFile("settings.reg");
    setenv("NOLT_LOCK_FILE", lock.c_str(), 1);
    setenv("NOLT_SETTINGS_FILE", store.c_str(), 1);
    std::remove(store.c_str());
    ASSERT_TRUE(WriteInstalledStore(directory)) << store;
}

// The program started up to its main menu, with the data directory given
// (ending in '/'); sound is the headless device (silent without it); in
// manual time the timers run no threads. Check it with
// ASSERT_NO_FATAL_FAILURE.
inline void Start(const std::string& dataDirectory, bool sound = false, bool manualTime = true) {
    platform::SelectBackend(platform::Backend::Headless);
    platform::SetManualTime(manualTime);
    platform::AudioHeadlessEnable(sound);
    ASSERT_NO_FATAL_FAILURE(UseOwnLockAndStore(dataDirectory));
    const IoErrorHandler pak = pakErrorHandler.load(), file = fileErrorHandler.load(),
                         fallback = defaultIoErrorHandler.load();
    BindProgram();
    ASSERT_EQ(StartProgram(), 0);
    if (fallback) {
        pakErrorHandler.store(pak);
        fileErrorHandler.store(file);
        defaultIoErrorHandler.store(fallback);
    }
    // The program runs in its data directory (".\"); a test names its own,
    // with the scene archives below it.
    std::snprintf(dataDir, DATA_DIR_SIZE, "%s", dataDirectory.c_str());
    moviesInDataDir = 1;
}

// The program's end after Quit, and what the process end would release.
inline void Stop() {
    StopProgram();
    CloseAllPaks();
    platform::AudioHeadlessEnable(false);
    std::remove(OwnFile("settings.reg").c_str());
    std::remove(OwnFile("lock").c_str());
    unsetenv("NOLT_SETTINGS_FILE");
    unsetenv("NOLT_LOCK_FILE");
}

}  // namespace programstart
