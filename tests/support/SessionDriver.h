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

// Everything a game session needs before StartGameSession, on the headless
// backend in manual time, with the data directory given (ending in '/').
// Check it with ASSERT_NO_FATAL_FAILURE.
inline void StartHeadlessShell(const std::string& dataDirectory) {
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
    ASSERT_TRUE(platform::CreateMainWindow("Nolt Belvari", 300, 300, MainWndProc));
    ASSERT_EQ(InitTimers(PumpMessages), 0);
    // The layers bound as the program's start-up binds them; the keyboard
    // started as WinMain starts it.
    BindProgram();
    shellHooks.initInput(PumpMessages);
    platform::ShowMainWindow();
    for (int i = 0; i < 10 && platform::PeekMessage(); ++i) PumpMessages();
    ASSERT_EQ(EnumerateDisplayDevices(OnSurfacesRestored), 0);
    ASSERT_EQ(SetVideoMode(VIDEO_WINDOWED, 640, 480, 16, 1024, 480, 0), 0);
    std::snprintf(dataDir, DATA_DIR_SIZE, "%s", dataDirectory.c_str());
    moviesInDataDir = 1;  // the scene archives lie below the data directory
    mainMenuChoice = 2;
}

inline void StopHeadlessShell() {
    platform::SetHeadlessEventSource(nullptr);
    driver = nullptr;
    CloseAllPaks();
    ShutdownInput();
    ResetInput();
    frameKeyboard = FrameKeyboard{};
    ShutdownTimers();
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
    StartGameSession();
    platform::SetHeadlessEventSource(nullptr);
    driver = nullptr;
    return d.failure;
}

}  // namespace session
