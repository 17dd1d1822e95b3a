#include "scene/GameClock.h"

std::atomic<int32_t> scrollTickCount{0};
