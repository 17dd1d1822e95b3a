// The scene's named screen areas (.ACE) as far as the name lookups need
// them; the area loader fills the table at every scene load.
#pragma once
#include <cstdint>

constexpr int MAX_AREAS = 30;
constexpr int AREA_NAME_SIZE = 30;

extern char sceneAreaNames[MAX_AREAS][AREA_NAME_SIZE];
// Number of earlier areas of the file with the same name.
extern int16_t sceneAreaOccurrence[MAX_AREAS];
// Index of the last area, -1 when the scene has none.
extern int16_t sceneAreaLastIndex;

// The area with exactly that name and that occurrence number, -1 when none.
int16_t FindSceneArea(const char* name, int16_t occurrence);
