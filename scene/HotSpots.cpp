#include "scene/HotSpots.h"

int16_t hotPointX = 0;
int16_t hotPointY = 0;
