/*
 * Produces the script random numbers from randomSource, clamped to 0..RANDOM_MAX, when one is set;
 * otherwise from a 32-bit linear congruential state, returning bits 16..30.
 */
#include "script/Random.h"

#include "engine/Timers.h"

int32_t (*randomSource)() = nullptr;

namespace {
uint32_t randomState = 1;
}

int32_t RandomNumber() {
    if (randomSource) {
        int32_t r = randomSource();
        return r < 0 ? 0 : (r > RANDOM_MAX ? RANDOM_MAX : r);
    }
    // Linear congruential step; the high bits are the better ones.
    randomState = randomState * 1103515245u + 12345u;
    return static_cast<int32_t>((randomState >> 16) & 0x7FFF);
}

void SeedRandom(uint32_t seed) { randomState = seed; }

void SeedRandomFromClock() {
    uint64_t t = ReadCycleCounter();
    // Folds the counter's high half into the 32-bit seed.
    SeedRandom(static_cast<uint32_t>(t ^ (t >> 32)));
}
