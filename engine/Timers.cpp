#include "engine/Timers.h"

std::atomic<uint8_t> timerSlotBusy[TIMER_SLOT_COUNT];
std::atomic<TimerFunction> timerSlotFunction[TIMER_SLOT_COUNT];
std::atomic<uint32_t> timerSlotHandle[TIMER_SLOT_COUNT];
std::atomic<uint8_t> timerSlotKind[TIMER_SLOT_COUNT];
std::atomic<uint32_t> timerSlotPeriod[TIMER_SLOT_COUNT];
std::atomic<uint64_t> timerSlotCallStart[TIMER_SLOT_COUNT];

std::atomic<uint32_t> timersRunning{0};
std::atomic<uint32_t> timersPaused{0};
std::atomic<uint32_t> tickCount{0};
uint32_t tickMarkA = 0;
PumpCallback waitPump = nullptr;
uint64_t counterFrequency = ~uint64_t{0};
uint32_t hasPerformanceCounter = 0;
uint64_t cyclesPerSecond = 0;

uint64_t ReadCycleCounter() { return 0; }
uint64_t ReadHighResCounter() { return 0; }
void InitHighResCounter() {}
void CalibrateCycleCounter() {}
void EndHighResCounter() {}
int InitTimers(PumpCallback) { return 1; }
void ShutdownTimers() {}
int StartTimerSlot(uint16_t, uint16_t, TimerFunction, uint32_t) { return 1; }
int StopTimerSlot(uint16_t) { return 1; }
void PauseTimers(uint16_t) {}
void TickCounterTick() {}
void WaitMs(uint32_t) {}
void MarkTime() {}
void WaitSinceMark(uint32_t) {}
void OnMultimediaTimer(uint32_t) {}
void ResetTimers() {}
