/*
 * Storage for the shared screen state, all starting unlocked and zero.
 */
#include "engine/Screen.h"

uint16_t* drawPixels = nullptr;
int32_t drawPitch = 0;
int32_t screenIs555 = 0;
std::atomic<int32_t> viewX{0};
std::atomic<int32_t> viewY{0};
