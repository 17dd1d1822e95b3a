// Monotonic time and sleeps. In manual time (tests) the clock moves only when
// advanced, sleeps advance it instead of blocking, and no timer threads run.
#pragma once
#include <cstdint>

namespace platform {

uint64_t MonotonicNs();
void SleepMs(uint32_t ms);
void SleepNs(uint64_t ns);
void SleepUntilNs(uint64_t deadline);
// One step of a busy-wait: a short sleep, so waiting loops leave the core alone.
void SpinPause();

void SetManualTime(bool on);
bool IsManualTime();
void AdvanceManualClock(uint64_t ns);

}  // namespace platform
