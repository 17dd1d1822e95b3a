#include "scene/Animas.h"

#include <cstring>

char animaNames[MAX_ANIMAS][ANIMA_NAME_SIZE];
int16_t animaCount = 0;
int16_t shadowSetCount = 0;

int16_t FindAnimaByName(const char* name) {
    for (int16_t i = 0; i < animaCount && i < MAX_ANIMAS; ++i)
        if (std::strcmp(animaNames[i], name) == 0) return i;
    return -1;
}

int16_t FindShadowSetByName(const char* name) {
    for (int16_t i = animaCount; i < animaCount + shadowSetCount && i < MAX_ANIMAS; ++i)
        if (i >= 0 && std::strcmp(animaNames[i], name) == 0) return i;
    return -1;
}
