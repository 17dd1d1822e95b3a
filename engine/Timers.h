// Clocks, the six timer slots and the 5 ms tick counter the waits are built on.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/Shell.h"

using TimerFunction = void (*)();

constexpr uint32_t TIMER_SLOT_FREE = 0x12345678;
constexpr int TIMER_SLOT_COUNT = 6;
constexpr uint32_t TIMER_KIND_WORKER = 0;
constexpr uint32_t TIMER_KIND_MULTIMEDIA = 1;

// Slot numbers in use.
constexpr uint16_t TIMER_SLOT_SOUND = 0;
constexpr uint16_t TIMER_SLOT_GAME = 1;
constexpr uint16_t TIMER_SLOT_SCROLL = 2;
constexpr uint16_t TIMER_SLOT_CREDITS = 3;
constexpr uint16_t TIMER_SLOT_INPUT = 4;
constexpr uint16_t TIMER_SLOT_TICK = 5;

// Per-slot state, indexed by slot number.
extern std::atomic<uint8_t> timerSlotBusy[TIMER_SLOT_COUNT];
extern std::atomic<TimerFunction> timerSlotFunction[TIMER_SLOT_COUNT];
extern std::atomic<uint32_t> timerSlotHandle[TIMER_SLOT_COUNT];
extern std::atomic<uint8_t> timerSlotKind[TIMER_SLOT_COUNT];
extern std::atomic<uint32_t> timerSlotPeriod[TIMER_SLOT_COUNT];
extern std::atomic<uint64_t> timerSlotCallStart[TIMER_SLOT_COUNT];

extern std::atomic<uint32_t> timersRunning;
extern std::atomic<uint32_t> timersPaused;
extern std::atomic<uint32_t> tickCount;  // 5 ms ticks since InitTimers
extern uint32_t tickMarkA;
extern PumpCallback waitPump;
extern uint64_t counterFrequency;  // all bits set until measured
extern uint32_t hasPerformanceCounter;
extern std::atomic<uint64_t> cyclesPerSecond;  // read by the worker threads

uint64_t ReadCycleCounter();
uint64_t ReadHighResCounter();
void InitHighResCounter();
void CalibrateCycleCounter();
void EndHighResCounter();

// 0 success, 1 failure.
int InitTimers(PumpCallback pump);
void ShutdownTimers();
// 0 success, 1 failure. The slot must be free.
int StartTimerSlot(uint16_t slot, uint16_t periodMs, TimerFunction function, uint32_t kind);
// 0 stopped, 1 when the slot is free or the timers are not running.
int StopTimerSlot(uint16_t slot);
// 0 pauses; 1 or 2 resumes; anything else is ignored.
void PauseTimers(uint16_t mode);
void TickCounterTick();

void WaitMs(uint32_t ms);
void MarkTime();
void WaitSinceMark(uint32_t ms);

// One multimedia tick of a slot: skipped while paused or while the slot's
// previous call still runs. The scheduler calls it; in manual time tests do.
void OnMultimediaTimer(uint32_t slot);

// Tests: forget all slots and counters (timers must not be running).
void ResetTimers();
