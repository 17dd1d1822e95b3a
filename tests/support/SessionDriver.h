// A scripted driver for whole game sessions run headless in the test process.
// Time is manual: every message poll of the pump is one 5 ms tick, and the
// game's timer slots are called from it as the scheduler would (the keyboard
// poll every 40 ms). Install Poll as the headless event source and give the
// driver its steps; when the steps are done (or never finish) it requests the
// quit.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/Compositor.h"
#include "engine/Display.h"
#include "engine/Files.h"
#include "engine/Input.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "engine/Text.h"
#include "engine/Timers.h"
#include "game/GameFlow.h"
#include "game/ProgramBindings.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "scene/GameClock.h"
#include "scene/Refresh.h"
#include "scene/Scene.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "support/ProgramStart.h"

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
    // The keyboard worker's period.
    if (d.polls % (INPUT_POLL_MS / 5) == 0 && timerSlotHandle[TIMER_SLOT_INPUT].load() != TIMER_SLOT_FREE)
        if (TimerFunction f = timerSlotFunction[TIMER_SLOT_INPUT].load()) f();
    if (d.next < d.steps.size() && d.steps[d.next]()) ++d.next;
    if (d.next >= d.steps.size() || d.polls > d.pollLimit) {
        if (d.next < d.steps.size()) d.failure = "step " + std::to_string(d.next) + " never finished";
        quitRequested.store(1);
    }
}

// Waits for n message polls (5 ms each; the inventory screen and the menus
// run no frames).
inline Step Polls(int n) {
    auto left = std::make_shared<int>(n);
    return [left] { return --*left <= 0; };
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

// Everything a game session needs before StartGameSession: the program
// started as main starts it, on the headless backend in manual time, with
// the data directory given (ending in '/'); sound on the headless device
// when asked for. Check it with ASSERT_NO_FATAL_FAILURE.
inline void StartHeadlessShell(const std::string& dataDirectory, bool sound = false) {
    platform::SelectBackend(platform::Backend::Headless);
    platform::SetManualTime(true);
    platform::ResetWindow();
    platform::ResetHeadlessDisplay();
    ResetShell();
    ResetTimers();
    ResetDisplay();
    ResetFiles();
    ResetText();
    ResetSprites();
    ResetCompositor();
    ResetSceneDescription();
    ResetVariables();
    ResetRuntime();
    ResetGameClock();
    ResetRefresh();
    ResetGameFlow();
    ASSERT_NO_FATAL_FAILURE(programstart::Start(dataDirectory, sound));
    mainMenuChoice = 2;
}

inline void StopHeadlessShell() {
    platform::SetHeadlessEventSource(nullptr);
    driver = nullptr;
    programstart::Stop();
    ResetInput();
    frameKeyboard = FrameKeyboard{};
    ResetDisplay();
    ResetTimers();
    ResetShell();
    ResetText();
    platform::ResetWindow();
    platform::ResetHeadlessDisplay();
    platform::SetManualTime(false);
}

// One game from the start to the quit after the last step; the failure of a
// step that never finished, or "".
inline std::string PlaySession(std::vector<Step> steps, uint64_t pollLimit = 200000) {
    Driver d;
    d.pollLimit = pollLimit;
    d.steps = std::move(steps);
    driver = &d;
    platform::SetHeadlessEventSource(Poll);
    quitRequested.store(0);
    RunGameSession();  // as the program runs a game after its main menu
    platform::SetHeadlessEventSource(nullptr);
    driver = nullptr;
    return d.failure;
}

}  // namespace session
