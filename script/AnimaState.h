// Run state of the scene's element animations, shared by the animation
// commands of the scripts and the element-animation pass of the frame loop.
#pragma once
#include <cstdint>

#include "scene/Animas.h"

extern uint8_t animaRunning[MAX_ANIMAS];  // the animation plays
extern int16_t animaFrame[MAX_ANIMAS];    // frame shown now
