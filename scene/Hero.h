// The hero's state as far as the macro runtime and the executor read and
// write it. The hero's facing, turning and walking code extends this module.
#pragma once
#include <cstdint>

extern float heroX;  // feet point in scene coordinates
extern float heroY;
extern int16_t heroFacing;  // 0 front, 1 profile, 2 back, 3 diagonal front, 4 diagonal back
// Turns at walk starts always use the standing rotations (POINTROTATE), and
// the value to restore after a multi-leg walk or an interruption.
extern uint8_t rotateAtPathPoints;
extern uint8_t savedRotateAtPathPoints;
// Base delay of the hero's animation frames in game-clock passes; an
// interruption by a click sets it back to 5.
extern int32_t heroStepDelay;
