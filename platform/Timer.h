// Periodic timers on one shared scheduler thread (absolute deadlines, late
// ticks dropped, so no two callbacks ever overlap) and worker threads.
// In manual time nothing runs: tests call the functions themselves.
#pragma once
#include <cstdint>

namespace platform {

using TimerCallback = void (*)(uint32_t user);
// Returns the timer's id, 0 when refused (period 0).
uint32_t StartPeriodicTimer(uint32_t periodMs, TimerCallback callback, uint32_t user);
// After it returns the callback no longer runs, unless called from the
// callback itself (then the running call finishes and no further one comes)
// or during a crash (nothing is waited for then).
void StopPeriodicTimer(uint32_t id);
// Ends the scheduler thread once no timer is left (joins unless called on it).
void StopScheduler();
bool OnSchedulerThread();

using ThreadProc = void (*)(uint32_t arg);
// The id is known before the thread runs, so the creator can publish it first.
uint32_t ReserveThreadId();
bool StartThread(uint32_t id, ThreadProc proc, uint32_t arg);
// Waits for the thread to end; from the thread itself, or during a crash, it
// only lets it go.
void FinishThread(uint32_t id);
bool OnThread(uint32_t id);

}  // namespace platform
