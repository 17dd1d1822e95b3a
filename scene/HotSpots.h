// The cursor's hot point, the place a click or a hover test looks at. The
// hot-spot and cursor code extends this module.
#pragma once
#include <cstdint>

// Scene coordinates, updated from the pointer once per frame.
extern int16_t hotPointX;
extern int16_t hotPointY;
