#include "scene/SceneSounds.h"

#include <cstring>

char sceneSoundNames[MAX_SCENE_SOUNDS][SCENE_SOUND_NAME_SIZE];
int16_t sceneSoundCount = 0;

int16_t FindSoundByName(const char* name) {
    for (int16_t i = 0; i < sceneSoundCount && i < MAX_SCENE_SOUNDS; ++i)
        if (std::strcmp(sceneSoundNames[i], name) == 0) return i;
    return -1;
}
