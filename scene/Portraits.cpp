#include "scene/Portraits.h"

#include <cstring>

char portraitNames[MAX_PORTRAITS][PORTRAIT_NAME_SIZE];
int16_t portraitCount = 0;

int16_t FindNamedEntry20(const char* name) {
    for (int16_t i = 0; i < portraitCount && i < MAX_PORTRAITS; ++i)
        if (std::strcmp(portraitNames[i], name) == 0) return i;
    return -1;
}
