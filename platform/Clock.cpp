/*
 * Supplies monotonic nanoseconds from CLOCK_MONOTONIC, or, after SetManualTime(true), from a
 * counter that sleeps advance instead of waiting. Tests can therefore move time forward without
 * real delays.
 */
#include "platform/Clock.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {
std::atomic<bool> manual{false};
// Starts well above zero so that "now - something" never underflows in tests.
std::atomic<uint64_t> manualNow{1'000'000'000ull};

uint64_t RealNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(ts.tv_nsec);
}
}  // namespace

uint64_t MonotonicNs() { return manual.load() ? manualNow.load() : RealNs(); }

void SleepNs(uint64_t ns) {
    if (manual.load()) {
        manualNow.fetch_add(ns);
        return;
    }
    timespec ts;
    ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000ull);
    ts.tv_nsec = static_cast<long>(ns % 1'000'000'000ull);
    // An interrupted relative sleep writes the remaining time back into ts, so the loop resumes
    // with what is left.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) != 0) {
    }
}

void SleepMs(uint32_t ms) { SleepNs(static_cast<uint64_t>(ms) * 1'000'000ull); }

void SleepUntilNs(uint64_t deadline) {
    if (manual.load()) {
        uint64_t cur = manualNow.load();
        // Moves the manual clock forward to the deadline; if another thread already moved it past,
        // it stays where it is.
        while (cur < deadline && !manualNow.compare_exchange_weak(cur, deadline)) {
        }
        return;
    }
    timespec ts;
    ts.tv_sec = static_cast<time_t>(deadline / 1'000'000'000ull);
    ts.tv_nsec = static_cast<long>(deadline % 1'000'000'000ull);
    // An absolute deadline needs no recalculation when the sleep is interrupted and retried.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
}

// A short pause: 10 microseconds of manual time or 50 of real time.
void SpinPause() { SleepNs(manual.load() ? 10'000 : 50'000); }

void SetManualTime(bool on) { manual.store(on); }
bool IsManualTime() { return manual.load(); }
void AdvanceManualClock(uint64_t ns) { manualNow.fetch_add(ns); }

}  // namespace platform
