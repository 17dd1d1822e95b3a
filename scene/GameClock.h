// The game's periodic timers: the 5 ms game clock and the 14 ms scroll tick.
#pragma once
#include <atomic>
#include <cstdint>

// +1 every 14 ms scroll tick (timer thread); the path search measures its
// time limit with it.
extern std::atomic<int32_t> scrollTickCount;
