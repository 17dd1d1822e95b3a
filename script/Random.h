// The process-wide pseudo-random generator of the scripts: integers 0 to
// 32767, the range the script formulas are written for.
#pragma once
#include <cstdint>

constexpr int32_t RANDOM_MAX = 32767;

// The next number, 0 to RANDOM_MAX; from randomSource when one is set.
int32_t RandomNumber();
void SeedRandom(uint32_t seed);
// Seeds from the monotonic clock (the game session start does this).
void SeedRandomFromClock();

// Tests put a fixed sequence here; its results are clamped to 0..RANDOM_MAX.
extern int32_t (*randomSource)();
