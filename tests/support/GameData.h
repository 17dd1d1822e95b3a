// A small complete game data directory for the game-flow tests, written with
// the tools' writers: RESOURCE\RESOURCE.PAK with every member the game start
// reads, GLOBAL.PAK, the scene archives under ACTION\ and an empty SAVEGAME\.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/Pak.h"

namespace testsupport {

// The members of RESOURCE.PAK that the game start reads, in their order, with
// the ones read only at the first game of a run marked.
struct ResourceName {
    std::string name;
    bool firstGameOnly;
};
std::vector<ResourceName> StartupResourceNames();

struct SceneFiles {
    std::string name;           // "SC001"
    std::vector<nbtools::PakMember> members;
};

// The background pixel of the test scenes at (x, y): a pattern, so that a
// shifted or missing picture shows.
uint16_t SceneBackgroundPixel(int scene, int x, int y);

// Two scenes: SC001 (640 wide, element KLUCZ 40x30 at (100, 100)) and SC002
// (1016 wide, element DRZWI 20x20 at (700, 50)); their macros set PREVAR and
// INITVAR, count CO10 runs in CO10COUNT, and go to the other scene when
// GOFLAG is 1 (SC001) or 2 (SC002).
std::vector<SceneFiles> TestScenes();

// Puts text in place of the scene's macro file (NAME.MCC).
void SetMacros(SceneFiles& scene, const std::string& text);

// The VARIABLE.ALL that WriteGameData writes unless given another.
extern const char* const TEST_VARIABLES;

// Writes the whole data set below dir (which ends with '/').
bool WriteGameData(const std::string& dir, const std::vector<SceneFiles>& scenes,
                   const std::string& variables = TEST_VARIABLES);

}  // namespace testsupport
