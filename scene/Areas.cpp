/*
 * Reads the scene's area file into fixed tables and answers name lookups over them. LoadSceneAreas
 * reads a count and then, for each area, a bracketed header name, a triangle count and six numbers
 * per triangle. It lists exit-named areas in exitAreas and numbers repeated names by occurrence,
 * so FindSceneArea can tell areas with the same name apart.
 */
#include "scene/Areas.h"

#include <cstring>

#include "engine/Files.h"
#include "engine/Text.h"
#include "scene/LoaderSupport.h"

char sceneAreaNames[MAX_AREAS][AREA_NAME_SIZE];
int16_t sceneAreaOccurrence[MAX_AREAS];
int16_t sceneAreaLastIndex = -1;

int16_t FindSceneArea(const char* name, int16_t occurrence) {
    // The bound sceneAreaLastIndex keeps names left from an earlier, larger scene from matching.
    for (int16_t i = 0; i <= sceneAreaLastIndex && i < MAX_AREAS; ++i)
        if (sceneAreaOccurrence[i] == occurrence && std::strcmp(sceneAreaNames[i], name) == 0) return i;
    return -1;
}

// ---- The area file ----

int16_t sceneAreaTriangleCount[MAX_AREAS];
WalkTriangle sceneAreaTriangles[MAX_AREAS][MAX_AREA_TRIANGLES];
int16_t exitAreas[MAX_AREAS];
int16_t exitAreaCount = 0;
const char exitAreaNames[EXIT_NAME_SLOTS][EXIT_NAME_SIZE] = {"LEWO", "PRAWO", "DOL", "TO_IN", "UP", "TO_OUT"};

bool IsExitAreaName(const char* name) {
    for (const auto& exit : exitAreaNames)
        if (std::strcmp(exit, name) == 0) return true;
    return false;
}

void LoadSceneAreas(const char* fileName) {
    // Cleared before the load, so a file that cannot be loaded leaves FindSceneArea matching
    // nothing.
    sceneAreaLastIndex = -1;
    if (!LoadSceneText(scenePak, fileName)) return;
    exitAreaCount = 0;
    if (textLen == 0) return;
    int16_t n = 0;
    ReadWordU16(textBuffer, n);
    if (n > MAX_AREAS) TableOverflow("areas", fileName);
    for (int16_t i = 0; i < n; ++i) {
        char header[256];
        // A header cut short by the end of the text ends the file.
        if (ReadWordCut(header) == 0) break;
        ExtractBetween(sceneAreaNames[i], header, '[', ']');
        sceneAreaLastIndex = i;
        if (IsExitAreaName(sceneAreaNames[i])) exitAreas[exitAreaCount++] = i;
        int16_t occurrence = 0;
        // Names A, B, A give occurrences 0, 0 and 1, so FindSceneArea("A", 1) finds the third
        // area.
        for (int16_t j = 0; j < i; ++j)
            if (std::strcmp(sceneAreaNames[j], sceneAreaNames[i]) == 0) ++occurrence;
        sceneAreaOccurrence[i] = occurrence;
        int16_t t = 0;
        ReadWordU16(textBuffer, t);
        if (t > MAX_AREA_TRIANGLES) TableOverflow("area triangles", fileName);
        int16_t read = 0;
        for (; read < t; ++read) {
            int16_t v[6];
            bool complete = true;
            for (int k = 0; complete && k < 6; ++k) complete = ReadWordU16(textBuffer, v[k]);
            // A triangle cut short is dropped: t = 3 with 14 numbers left keeps 2 triangles, and
            // the count records only complete ones.
            if (!complete) break;
            // The six numbers are x,y pairs for the three corners, in file order.
            for (int k = 0; k < 3; ++k) sceneAreaTriangles[i][read].points[k] = PathPoint{v[2 * k], v[2 * k + 1]};
        }
        sceneAreaTriangleCount[i] = read;
    }
}
