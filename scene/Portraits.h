// The portrait names (.FCC) for the name lookup. Entries 0 and 1 are the
// hero's two faces loaded at the game start; the scene's portraits follow
// from entry 2.
#pragma once
#include <cstdint>

constexpr int MAX_PORTRAITS = 16;
constexpr int PORTRAIT_NAME_SIZE = 20;
constexpr int16_t FIRST_SCENE_PORTRAIT = 2;

extern char portraitNames[MAX_PORTRAITS][PORTRAIT_NAME_SIZE];
extern int16_t portraitCount;

// The first portrait with exactly that name, -1 when none.
int16_t FindNamedEntry20(const char* name);
