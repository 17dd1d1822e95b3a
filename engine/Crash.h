// The crash handler: a fault that no other code handles stops the worker
// threads, writes one short report to "nolterror.log" in the working
// directory, shows it in a box and ends the program. With the build's map
// "wmap.map" in the working directory the report names the source, the
// function and the line nearest below the faulting address.
#pragma once
#include <cstdint>
#include <string>

#include "platform/CrashSignals.h"

constexpr const char* CRASH_LOG_NAME = "nolterror.log";
constexpr const char* CRASH_MAP_NAME = "wmap.map";
constexpr const char* CRASH_BOX_CAPTION = "Nolt Belvari: Exception Error";
// The public the load delta is measured at: where the program lies against
// where the map places it.
constexpr const char* CRASH_ANCHOR_NAME = " InstallCrashHandler";
constexpr int32_t EXCEPTION_EXECUTE_HANDLER = 1;
constexpr int CRASH_MAX_SYMBOLS = 5000;
constexpr int CRASH_MAX_SECTIONS = 5;
constexpr int CRASH_MAX_BLOCKS = 264;

void InstallCrashHandler();
// Acts on the first call only; returns EXCEPTION_EXECUTE_HANDLER.
int32_t CrashFilter(const platform::CrashInfo& info);

const char* ExceptionName(uint32_t code);
// Value of up to 8 hexadecimal digits; ':' to '@' count as 0; longer gives 0.
uint32_t ParseHex(const char* text);
// The location text for an address, "" without a usable map.
std::string LookupMapLocation(uint64_t address);
// The same over a given map, with the anchor's real address (tests).
std::string LookupMapLocationIn(const char* mapName, uint64_t address, uint64_t anchorAddress);
std::string BuildCrashReport(const platform::CrashInfo& info, const std::string& location);

// Tests: let the filter act again.
void ResetCrashHandler();
