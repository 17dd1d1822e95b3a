// The scene's named screen areas (.ACE) as far as the name lookups need
// them; the area loader fills the table at every scene load.
#pragma once
#include <cstdint>

#include "scene/WalkArea.h"

constexpr int MAX_AREAS = 30;
constexpr int AREA_NAME_SIZE = 30;

extern char sceneAreaNames[MAX_AREAS][AREA_NAME_SIZE];
// Number of earlier areas of the file with the same name.
extern int16_t sceneAreaOccurrence[MAX_AREAS];
// Index of the last area, -1 when the scene has none.
extern int16_t sceneAreaLastIndex;

constexpr int MAX_AREA_TRIANGLES = 15;
constexpr int EXIT_NAME_SLOTS = 10;  // the last four are empty
constexpr int EXIT_NAME_SIZE = 12;

extern int16_t sceneAreaTriangleCount[MAX_AREAS];
extern WalkTriangle sceneAreaTriangles[MAX_AREAS][MAX_AREA_TRIANGLES];
// The areas whose name is an exit name, in file order.
extern int16_t exitAreas[MAX_AREAS];
extern int16_t exitAreaCount;
extern const char exitAreaNames[EXIT_NAME_SLOTS][EXIT_NAME_SIZE];

// The name is one of the exit names (the empty name included: the table's
// empty slots match it).
bool IsExitAreaName(const char* name);
// Reads the scene's .ACE file; an absent file leaves the scene without areas.
void LoadSceneAreas(const char* fileName);

// The area with exactly that name and that occurrence number, -1 when none.
int16_t FindSceneArea(const char* name, int16_t occurrence);
