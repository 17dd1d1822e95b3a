/*
 * Runs up to six timer slots and a 5 ms tick counter on which millisecond waits are built. A slot
 * runs its function in one of two ways: a platform periodic timer whose callback enters
 * OnMultimediaTimer, or a worker thread that calls it and then sleeps out the rest of its period.
 * The slot state lives in atomic arrays indexed by slot, and a handle equal to TIMER_SLOT_FREE
 * marks a slot as free and tells its worker to stop. InitTimers must run first: it clears the
 * slots, calibrates the counters and starts the tick slot, without which Start, Stop and the waits
 * refuse or return at once. The pause flag holds back both the slot calls and the tick count.
 */
#include "engine/Timers.h"

#include "platform/Clock.h"
#include "platform/Timer.h"

// Set for the length of one multimedia call of the slot, so that overlapping ticks are dropped.
std::atomic<uint8_t> timerSlotBusy[TIMER_SLOT_COUNT];
std::atomic<TimerFunction> timerSlotFunction[TIMER_SLOT_COUNT];
// Six initialisers, one per slot, so a slot is free even before InitTimers runs.
std::atomic<uint32_t> timerSlotHandle[TIMER_SLOT_COUNT] = {TIMER_SLOT_FREE, TIMER_SLOT_FREE, TIMER_SLOT_FREE,
                                                           TIMER_SLOT_FREE, TIMER_SLOT_FREE, TIMER_SLOT_FREE};
std::atomic<uint8_t> timerSlotKind[TIMER_SLOT_COUNT];
std::atomic<uint32_t> timerSlotPeriod[TIMER_SLOT_COUNT];
std::atomic<uint64_t> timerSlotCallStart[TIMER_SLOT_COUNT];

std::atomic<uint32_t> timersRunning{0};
std::atomic<uint32_t> timersPaused{0};
std::atomic<uint32_t> tickCount{0};
uint32_t tickMarkA = 0;
PumpCallback waitPump = nullptr;
// The all-ones value means "not initialised yet"; InitHighResCounter only sets it on its first
// call.
uint64_t counterFrequency = ~uint64_t{0};
uint32_t hasPerformanceCounter = 0;
// Cycle-counter units per second, measured by CalibrateCycleCounter; 0 until then, which makes a
// worker take its elapsed time as 0.
std::atomic<uint64_t> cyclesPerSecond{0};

namespace {

void MultimediaCallback(uint32_t slot) { OnMultimediaTimer(slot); }

void WorkerThreadProc(uint32_t slot) {
    if (timerSlotBusy[slot].load()) return;
    // The handle stays set until StopTimerSlot frees it, and that is the only signal that ends the
    // loop.
    while (timerSlotHandle[slot].load() != TIMER_SLOT_FREE) {
        // While paused, the worker polls every 5 ms and makes no calls.
        if (timersPaused.load()) {
            platform::SleepMs(5);
            continue;
        }
        timerSlotCallStart[slot].store(ReadCycleCounter());
        if (TimerFunction f = timerSlotFunction[slot].load()) f();
        uint64_t cps = cyclesPerSecond.load();
        // Milliseconds the call took. Example: cps of 1e9 and a 3,000,000-unit call give 3 ms, so
        // a 10 ms period sleeps 7 more.
        uint64_t elapsed = cps ? (ReadCycleCounter() - timerSlotCallStart[slot].load()) * 1000 / cps : 0;
        uint64_t period = timerSlotPeriod[slot].load();
        // A call that used its whole period is followed at once by the next call.
        if (period <= elapsed) continue;
        // Sleep the rest of the period in short pieces so a stop is noticed soon.
        uint64_t rest = period - elapsed;
        while (rest > 0 && timerSlotHandle[slot].load() != TIMER_SLOT_FREE) {
            // Example: 12 ms left is slept as 5, 5 and 2.
            uint32_t piece = rest > 5 ? 5 : static_cast<uint32_t>(rest);
            platform::SleepMs(piece);
            rest -= piece;
        }
    }
}

}  // namespace

// Both counters are the monotonic clock in nanoseconds.
uint64_t ReadCycleCounter() { return platform::MonotonicNs(); }

uint64_t ReadHighResCounter() {
    // The unit follows hasPerformanceCounter: nanoseconds when it is set, milliseconds otherwise.
    if (hasPerformanceCounter) return platform::MonotonicNs();
    return platform::MonotonicNs() / 1'000'000ull;
}

void InitHighResCounter() {
    if (counterFrequency != ~uint64_t{0}) return;
    counterFrequency = 1'000'000'000ull;
    hasPerformanceCounter = 1;
}

void CalibrateCycleCounter() {
    uint64_t start = ReadHighResCounter();
    while (ReadHighResCounter() - start < counterFrequency / 10) platform::SpinPause();
    uint64_t c0 = ReadCycleCounter();
    uint64_t h0 = ReadHighResCounter();
    while (ReadHighResCounter() - h0 < counterFrequency / 4) platform::SpinPause();
    uint64_t c1 = ReadCycleCounter();
    cyclesPerSecond.store((c1 - c0) * 4);
}

// The millisecond fallback needs no resolution request here.
void EndHighResCounter() {}

int InitTimers(PumpCallback pump) {
    for (int i = 0; i < TIMER_SLOT_COUNT; ++i) {
        timerSlotHandle[i].store(TIMER_SLOT_FREE);
        timerSlotBusy[i].store(0);
        timerSlotKind[i].store(0);
        timerSlotPeriod[i].store(0);
    }
    timersPaused.store(0);
    tickCount.store(0);
    // The function is stored before the tick timer starts, so the first callback already finds it.
    timerSlotFunction[TIMER_SLOT_TICK].store(TickCounterTick);
    waitPump = pump;
    InitHighResCounter();
    CalibrateCycleCounter();
    EndHighResCounter();
    // The 5 ms period is what the divisions by 5 in WaitMs and WaitSinceMark count on.
    uint32_t id = platform::StartPeriodicTimer(5, MultimediaCallback, TIMER_SLOT_TICK);
    // On failure timersRunning stays 0, so StartTimerSlot, StopTimerSlot and the waits all refuse
    // or return.
    if (id == 0) return 1;
    timerSlotHandle[TIMER_SLOT_TICK].store(id);
    timerSlotKind[TIMER_SLOT_TICK].store(TIMER_KIND_MULTIMEDIA);
    timersRunning.store(1);
    return 0;
}

void ShutdownTimers() {
    if (!timersRunning.load()) return;
    // Free slots return 1 here, which is ignored.
    for (uint16_t slot = 0; slot < TIMER_SLOT_COUNT; ++slot) StopTimerSlot(slot);
    timersRunning.store(0);
    platform::StopScheduler();
}

int StartTimerSlot(uint16_t slot, uint16_t periodMs, TimerFunction function, uint32_t kind) {
    if (!timersRunning.load() || slot >= TIMER_SLOT_COUNT) return 1;
    // A slot in use would get a second timer or thread that nothing can stop.
    if (timerSlotHandle[slot].load() != TIMER_SLOT_FREE) return 1;
    // Stored before the timer or thread starts, so the first call finds the function.
    timerSlotFunction[slot].store(function);
    if (kind == TIMER_KIND_MULTIMEDIA) {
        uint32_t id = platform::StartPeriodicTimer(periodMs, MultimediaCallback, slot);
        if (id == 0) return 1;
        timerSlotKind[slot].store(TIMER_KIND_MULTIMEDIA);
        timerSlotHandle[slot].store(id);
        return 0;
    }
    uint32_t id = platform::ReserveThreadId();
    timerSlotKind[slot].store(static_cast<uint8_t>(kind));
    timerSlotPeriod[slot].store(periodMs);
    // The handle must be set before the thread starts, because the worker loop tests it at once
    // and would exit on TIMER_SLOT_FREE.
    timerSlotHandle[slot].store(id);
    if (!platform::StartThread(id, WorkerThreadProc, slot)) {
        // A failed thread start puts the slot back to free.
        timerSlotHandle[slot].store(TIMER_SLOT_FREE);
        timerSlotPeriod[slot].store(0);
        timerSlotKind[slot].store(0);
        return 1;
    }
    return 0;
}

int StopTimerSlot(uint16_t slot) {
    if (slot >= TIMER_SLOT_COUNT) return 1;
    uint32_t handle = timerSlotHandle[slot].load();
    // A slot still holding a handle is refused as well when the timers are not running.
    if (handle == TIMER_SLOT_FREE || !timersRunning.load()) return 1;
    if (timerSlotKind[slot].load() == TIMER_KIND_MULTIMEDIA) {
        platform::StopPeriodicTimer(handle);
        timerSlotHandle[slot].store(TIMER_SLOT_FREE);
    } else {
        // The thread ends at its next test of the handle; wait for it (unless
        // this is that thread) so that nothing of the slot runs after the stop.
        timerSlotHandle[slot].store(TIMER_SLOT_FREE);
        platform::FinishThread(handle);
    }
    timerSlotKind[slot].store(0);
    // Clearing busy lets a later start of the slot take multimedia ticks again.
    timerSlotBusy[slot].store(0);
    timerSlotPeriod[slot].store(0);
    return 0;
}

void PauseTimers(uint16_t mode) {
    if (mode == 0)
        timersPaused.store(1);
    else if (mode == 1 || mode == 2)
        timersPaused.store(0);
}

void TickCounterTick() {
    // Paused time is not counted, so waits are stretched by any pause.
    if (!timersPaused.load()) tickCount.fetch_add(1);
}

void WaitMs(uint32_t ms) {
    // Anything under 5 ms returns at once; 12 ms gives 2 ticks.
    uint32_t ticks = ms / 5;
    if (ticks == 0 || !timersRunning.load()) return;
    uint32_t target = tickCount.load() + ticks;
    // Compared as a signed difference so a wait across the 2^32 wrap still lasts.
    while (static_cast<int32_t>(tickCount.load() - target) <= 0) {
        if (!waitPump) {
            platform::SleepMs(1);
            continue;
        }
        // A nonzero result from the pump ends the wait early.
        if (waitPump()) return;
    }
}

void MarkTime() { tickMarkA = tickCount.load(); }

void WaitSinceMark(uint32_t ms) {
    uint32_t ticks = ms / 5;
    if (ticks == 0 || !timersRunning.load()) return;
    // The unsigned difference survives the wrap. Example: mark 100 and 20 ms (4 ticks) returns
    // once tickCount reaches 105, and at once if that time has already passed.
    while (tickCount.load() - tickMarkA <= ticks) {
        if (!waitPump) {
            platform::SleepMs(1);
            continue;
        }
        if (waitPump()) return;
    }
}

void OnMultimediaTimer(uint32_t slot) {
    if (slot >= TIMER_SLOT_COUNT) return;
    if (timersPaused.load()) return;
    // A tick that arrives while the previous call still runs is dropped.
    if (timerSlotBusy[slot].exchange(1)) return;
    if (TimerFunction f = timerSlotFunction[slot].load()) f();
    timerSlotBusy[slot].store(0);
}

void ResetTimers() {
    for (int i = 0; i < TIMER_SLOT_COUNT; ++i) {
        // Clears state only; no platform timer, thread or scheduler is stopped here.
        timerSlotHandle[i].store(TIMER_SLOT_FREE);
        timerSlotBusy[i].store(0);
        timerSlotKind[i].store(0);
        timerSlotPeriod[i].store(0);
        timerSlotFunction[i].store(nullptr);
        timerSlotCallStart[i].store(0);
    }
    timersRunning.store(0);
    timersPaused.store(0);
    tickCount.store(0);
    tickMarkA = 0;
    waitPump = nullptr;
    counterFrequency = ~uint64_t{0};
    hasPerformanceCounter = 0;
    cyclesPerSecond.store(0);
}
