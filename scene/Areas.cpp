#include "scene/Areas.h"

#include <cstring>

char sceneAreaNames[MAX_AREAS][AREA_NAME_SIZE];
int16_t sceneAreaOccurrence[MAX_AREAS];
int16_t sceneAreaLastIndex = -1;

int16_t FindSceneArea(const char* name, int16_t occurrence) {
    for (int16_t i = 0; i <= sceneAreaLastIndex && i < MAX_AREAS; ++i)
        if (sceneAreaOccurrence[i] == occurrence && std::strcmp(sceneAreaNames[i], name) == 0) return i;
    return -1;
}
