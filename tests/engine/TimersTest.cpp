/*
 * Tests the timer module: a tick slot that counts tickCount, waits that call a pump function until
 * enough ticks pass, pausing, slot start and stop results, and both slot kinds. ManualTimers runs
 * on manual time with a pump that delivers one tick per call, so pump calls count the ticks a wait
 * lasted. RealTimers runs the real threads and checks only order and counts. Each fixture calls
 * ResetTimers before InitTimers, and ShutdownTimers then ResetTimers afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/Timers.h"
#include "platform/Clock.h"

namespace {

int pumpCalls = 0;
int pumpQuitAfter = -1;  // the pump reports a quit on this call (1-based)
// Fires the tick slot by hand, once per call. Returning 1 asks the running wait to end.
int32_t TickingPump() {
    ++pumpCalls;
    OnMultimediaTimer(TIMER_SLOT_TICK);
    return pumpCalls == pumpQuitAfter ? 1 : 0;
}

class ManualTimers : public ::testing::Test {
protected:
    void SetUp() override {
        // Manual time is set before InitTimers, which calibrates against this clock.
        platform::SetManualTime(true);
        ResetTimers();
        pumpCalls = 0;
        pumpQuitAfter = -1;
        ASSERT_EQ(InitTimers(TickingPump), 0);
    }
    void TearDown() override {
        ShutdownTimers();
        ResetTimers();
        platform::SetManualTime(false);
    }
};

TEST_F(ManualTimers, InitCalibratesOnTheNanosecondClock) {
    EXPECT_EQ(timersRunning.load(), 1u);
    EXPECT_EQ(tickCount.load(), 0u);
    // On manual time both the counter frequency and the cycles per second come out as 1e9.
    EXPECT_EQ(counterFrequency, 1'000'000'000ull);
    EXPECT_EQ(cyclesPerSecond.load(), 1'000'000'000ull);
    EXPECT_NE(timerSlotHandle[TIMER_SLOT_TICK].load(), TIMER_SLOT_FREE);
    EXPECT_EQ(timerSlotKind[TIMER_SLOT_TICK].load(), TIMER_KIND_MULTIMEDIA);
}

// Each pump call advances the tick counter by one, so the number of calls is
// the number of ticks a wait lasted.
TEST_F(ManualTimers, WaitTickArithmetic) {
    // Ticks are ms / 5 with the remainder dropped, and the wait ends once the count exceeds start
    // + ticks, so n ticks cost n + 1 pump calls. For example, 10 ms is 2 ticks and 3 calls, and 15
    // ms is 3 ticks and 4 calls. Unsigned arithmetic carries the count across the 2^32 wrap.
    struct Case {
        const char* what;
        uint32_t startTick;
        bool sinceMark;
        uint32_t ms;
        int calls;
    } cases[] = {
        {"4 ms is 0 ticks", 0, false, 4, 0},
        {"5 ms ends once the count exceeds start + 1", 0, false, 5, 2},
        {"9 ms drops the remainder", 7, false, 9, 2},
        {"10 ms", 100, false, 10, 3},
        {"across the 2^32 wrap", 0xFFFFFFFFu, false, 10, 3},
        {"since mark, 4 ms", 0, true, 4, 0},
        {"since mark, 5 ms", 50, true, 5, 2},
        {"since mark across the wrap", 0xFFFFFFFEu, true, 15, 4},
    };
    for (const auto& c : cases) {
        // Storing tickCount picks the start tick, which MarkTime then records.
        tickCount.store(c.startTick);
        pumpCalls = 0;
        if (c.sinceMark) {
            MarkTime();
            WaitSinceMark(c.ms);
        } else {
            WaitMs(c.ms);
        }
        EXPECT_EQ(pumpCalls, c.calls) << c.what;
    }
}

TEST_F(ManualTimers, QuitFromThePumpEndsTheWait) {
    // The pump reports a quit on its first call, so both waits end after one call instead of about
    // 201.
    pumpQuitAfter = 1;
    WaitMs(1000);
    EXPECT_EQ(pumpCalls, 1);
    pumpCalls = 0;
    MarkTime();
    WaitSinceMark(1000);
    EXPECT_EQ(pumpCalls, 1);
}

TEST_F(ManualTimers, PauseStopsTicksAndSlotCalls) {
    static int calls;
    calls = 0;
    ASSERT_EQ(StartTimerSlot(TIMER_SLOT_GAME, 5, [] { ++calls; }, TIMER_KIND_MULTIMEDIA), 0);
    // 0 pauses: both the tick and the slot callback are dropped.
    PauseTimers(0);
    OnMultimediaTimer(TIMER_SLOT_TICK);
    OnMultimediaTimer(TIMER_SLOT_GAME);
    EXPECT_EQ(tickCount.load(), 0u);
    EXPECT_EQ(calls, 0);
    PauseTimers(3);  // ignored
    EXPECT_EQ(timersPaused.load(), 1u);
    // 2 resumes, and the tick and the slot run once each.
    PauseTimers(2);
    OnMultimediaTimer(TIMER_SLOT_TICK);
    OnMultimediaTimer(TIMER_SLOT_GAME);
    EXPECT_EQ(tickCount.load(), 1u);
    EXPECT_EQ(calls, 1);
    // 1 resumes as well: after 0 then 1, timersPaused is back to 0.
    PauseTimers(0);
    PauseTimers(1);
    EXPECT_EQ(timersPaused.load(), 0u);
}

TEST_F(ManualTimers, BusySlotDropsTheTick) {
    static int calls;
    calls = 0;
    ASSERT_EQ(StartTimerSlot(TIMER_SLOT_SCROLL, 14, [] { ++calls; }, TIMER_KIND_MULTIMEDIA), 0);
    // A busy slot drops the callback without queueing it: after clearing the flag, one timer event
    // gives exactly one call.
    timerSlotBusy[TIMER_SLOT_SCROLL].store(1);
    OnMultimediaTimer(TIMER_SLOT_SCROLL);
    EXPECT_EQ(calls, 0);
    timerSlotBusy[TIMER_SLOT_SCROLL].store(0);
    OnMultimediaTimer(TIMER_SLOT_SCROLL);
    EXPECT_EQ(calls, 1);
    // The flag is clear again once the callback has returned.
    EXPECT_EQ(timerSlotBusy[TIMER_SLOT_SCROLL].load(), 0);
}

TEST_F(ManualTimers, SlotStartAndStopResults) {
    auto fn = [] {};
    // A stop returns 1 for a free slot or a slot index out of range, and a start returns 1 for a
    // bad index or period 0. A refused start leaves the handle free.
    EXPECT_EQ(StopTimerSlot(TIMER_SLOT_GAME), 1) << "free slot";
    EXPECT_EQ(StopTimerSlot(9), 1) << "no such slot";
    EXPECT_EQ(StartTimerSlot(9, 5, fn, TIMER_KIND_MULTIMEDIA), 1);
    EXPECT_EQ(StartTimerSlot(TIMER_SLOT_GAME, 0, fn, TIMER_KIND_MULTIMEDIA), 1) << "refused timer";
    EXPECT_EQ(timerSlotHandle[TIMER_SLOT_GAME].load(), TIMER_SLOT_FREE);

    // A started slot stores its period, refuses a second start, and on stop goes back to the free
    // handle with period 0.
    ASSERT_EQ(StartTimerSlot(TIMER_SLOT_INPUT, 40, fn, TIMER_KIND_WORKER), 0);
    EXPECT_EQ(timerSlotPeriod[TIMER_SLOT_INPUT].load(), 40u);
    EXPECT_EQ(StartTimerSlot(TIMER_SLOT_INPUT, 40, fn, TIMER_KIND_WORKER), 1) << "slot in use";
    EXPECT_EQ(StopTimerSlot(TIMER_SLOT_INPUT), 0);
    EXPECT_EQ(timerSlotHandle[TIMER_SLOT_INPUT].load(), TIMER_SLOT_FREE);
    EXPECT_EQ(timerSlotPeriod[TIMER_SLOT_INPUT].load(), 0u);
    EXPECT_EQ(StopTimerSlot(TIMER_SLOT_INPUT), 1);

    // After shutdown the tick slot is freed, every start and stop is refused, and waits return
    // without pumping.
    ShutdownTimers();
    EXPECT_EQ(timersRunning.load(), 0u);
    EXPECT_EQ(timerSlotHandle[TIMER_SLOT_TICK].load(), TIMER_SLOT_FREE);
    EXPECT_EQ(StartTimerSlot(TIMER_SLOT_GAME, 5, fn, TIMER_KIND_MULTIMEDIA), 1) << "not running";
    EXPECT_EQ(StopTimerSlot(TIMER_SLOT_TICK), 1) << "not running";
    pumpCalls = 0;
    WaitMs(100);
    EXPECT_EQ(pumpCalls, 0) << "waits return at once while not running";
}

// Before any InitTimers the calls are refused in the same way and no tick is counted.
TEST(TimersBeforeInit, EverythingIsRefused) {
    ResetTimers();
    EXPECT_EQ(StopTimerSlot(TIMER_SLOT_TICK), 1);
    EXPECT_EQ(StartTimerSlot(TIMER_SLOT_GAME, 5, [] {}, TIMER_KIND_MULTIMEDIA), 1);
    WaitMs(50);
    WaitSinceMark(50);
    EXPECT_EQ(tickCount.load(), 0u);
}

// Real threads: the checks are about order, never about how long things took.
class RealTimers : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTimers();
        // The pump does nothing, so ticks come only from the real timer thread.
        ASSERT_EQ(InitTimers([]() -> int32_t { return 0; }), 0);
    }
    void TearDown() override {
        ShutdownTimers();
        ResetTimers();
    }
    template <class F>
    static bool WaitFor(F done) {
        // Polls for up to 5000 sleeps of 1 ms, then checks the condition one last time.
        for (int i = 0; i < 5000 && !done(); ++i) platform::SleepMs(1);
        return done();
    }
};

TEST_F(RealTimers, TickCounterAdvances) {
    EXPECT_TRUE(WaitFor([] { return tickCount.load() >= 3; }));
}

TEST_F(RealTimers, StoppedWorkerNeverRunsAgain) {
    static std::atomic<int> calls;
    calls = 0;
    ASSERT_EQ(StartTimerSlot(TIMER_SLOT_INPUT, 2, [] { calls.fetch_add(1); }, TIMER_KIND_WORKER), 0);
    ASSERT_TRUE(WaitFor([] { return calls.load() >= 3; }));
    ASSERT_EQ(StopTimerSlot(TIMER_SLOT_INPUT), 0);
    int after = calls.load();
    // Any call that ran after StopTimerSlot returned would change the count within these 20 ms.
    platform::SleepMs(20);
    EXPECT_EQ(calls.load(), after);
}

TEST_F(RealTimers, WorkerMayStopItsOwnSlot) {
    static std::atomic<int> calls;
    calls = 0;
    ASSERT_EQ(StartTimerSlot(
                  TIMER_SLOT_CREDITS, 2,
                  [] {
                      calls.fetch_add(1);
                      // The slot stops itself from inside its own callback, so it must end with
                      // its handle free after exactly one call.
                      StopTimerSlot(TIMER_SLOT_CREDITS);
                  },
                  TIMER_KIND_WORKER),
              0);
    ASSERT_TRUE(WaitFor([] { return timerSlotHandle[TIMER_SLOT_CREDITS].load() == TIMER_SLOT_FREE; }));
    // Gives a second call time to show up, if one were scheduled.
    platform::SleepMs(10);
    EXPECT_EQ(calls.load(), 1);
}

// All multimedia slots share one scheduler thread, so their calls never overlap.
TEST_F(RealTimers, MultimediaCallsNeverOverlap) {
    // Static, so the captureless callbacks can reach these counters without capturing them.
    static std::atomic<int> inside, overlaps, calls1, calls2;
    inside = overlaps = calls1 = calls2 = 0;
    auto body = [](std::atomic<int>& counter) {
        // A nonzero count on entry means another slot's callback is still inside its body.
        if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
        // With a period of 1 ms, this 2 ms sleep gives the other slot chances to fire while this
        // body runs.
        platform::SleepMs(2);
        counter.fetch_add(1);
        inside.fetch_sub(1);
    };
    // The captureless callbacks below reach body through this static pointer.
    static void (*bodyPtr)(std::atomic<int>&) = body;
    ASSERT_EQ(StartTimerSlot(TIMER_SLOT_GAME, 1, [] { bodyPtr(calls1); }, TIMER_KIND_MULTIMEDIA), 0);
    ASSERT_EQ(StartTimerSlot(TIMER_SLOT_SCROLL, 1, [] { bodyPtr(calls2); }, TIMER_KIND_MULTIMEDIA), 0);
    ASSERT_TRUE(WaitFor([] { return calls1.load() >= 5 && calls2.load() >= 5; }));
    ASSERT_EQ(StopTimerSlot(TIMER_SLOT_GAME), 0);
    ASSERT_EQ(StopTimerSlot(TIMER_SLOT_SCROLL), 0);
    // Counts taken after both stops, which must not change during the next 10 ms.
    int c1 = calls1.load(), c2 = calls2.load();
    platform::SleepMs(10);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(calls1.load(), c1);
    EXPECT_EQ(calls2.load(), c2);
}

}  // namespace
