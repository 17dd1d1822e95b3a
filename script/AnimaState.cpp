/*
 * Holds each animation's running flag and current frame, indexed by animation.
 */
#include "script/AnimaState.h"

uint8_t animaRunning[MAX_ANIMAS];
int16_t animaFrame[MAX_ANIMAS];
