// A scripted driver for whole game sessions run headless in the test process.
// Time is manual: every message poll of the pump is one 5 ms tick, and the
// game's timer slots are called from it as the scheduler would. Install Poll
// as the headless event source and give the driver its steps; when the steps
// are done (or never finish) it requests the quit.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Shell.h"
#include "engine/Timers.h"
#include "game/GameFlow.h"
#include "platform/Clock.h"

namespace session {

using Step = std::function<bool()>;  // true: go on to the next step

struct Driver {
    std::vector<Step> steps;
    size_t next = 0;
    bool clockOn = true;  // the game clock's slot runs
    int scrollMs = 0;
    uint64_t polls = 0;
    uint64_t pollLimit = 200000;
    std::string failure;
};
inline Driver* driver = nullptr;

inline void Poll() {
    Driver& d = *driver;
    ++d.polls;
    platform::AdvanceManualClock(5'000'000);
    OnMultimediaTimer(TIMER_SLOT_TICK);
    if (d.clockOn) OnMultimediaTimer(TIMER_SLOT_GAME);
    d.scrollMs += 5;
    if (d.scrollMs >= 14) {
        d.scrollMs -= 14;
        OnMultimediaTimer(TIMER_SLOT_SCROLL);
    }
    if (d.next < d.steps.size() && d.steps[d.next]()) ++d.next;
    if (d.next >= d.steps.size() || d.polls > d.pollLimit) {
        if (d.next < d.steps.size()) d.failure = "step " + std::to_string(d.next) + " never finished";
        quitRequested.store(1);
    }
}

// Waits until frames more frames have run.
inline Step Frames(uint32_t frames) {
    auto start = std::make_shared<int64_t>(-1);
    return [start, frames] {
        if (*start < 0) *start = frameCounter;
        return frameCounter >= *start + frames;
    };
}

inline Step Do(std::function<void()> f) {
    return [f] {
        f();
        return true;
    };
}

}  // namespace session
