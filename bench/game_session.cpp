// A game session on the demo data, headless, in real time: the time from the
// start of the session to the first presented frame of the first scene, and
// the frames and presents per second while the scene idles.
// Run from the build directory (the demo is its demo/ folder), or name the
// demo folder in NOLT_DEMO_DIR.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/Display.h"
#include "engine/Files.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Timers.h"
#include "game/GameFlow.h"
#include "platform/Display.h"
#include "platform/Platform.h"
#include "platform/Window.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    Clock::time_point start;
    double firstPresentMs = -1;
    uint64_t presentsAtEntry = 0;
    uint32_t framesAtIdle = 0;
    uint64_t presentsAtIdle = 0;
    Clock::time_point idleStart;
    double idleSeconds = 2.0;
    double fps = 0, pps = 0;
};
Run* run = nullptr;

void Watch() {
    Run& r = *run;
    const auto now = Clock::now();
    if (r.firstPresentMs < 0) {
        // The first present after the first frame of the scene.
        if (frameCounter >= 1 && platform::PresentedFrameCount() > r.presentsAtEntry) {
            r.firstPresentMs = std::chrono::duration<double, std::milli>(now - r.start).count();
            r.idleStart = now;
            r.framesAtIdle = frameCounter;
            r.presentsAtIdle = platform::PresentedFrameCount();
        }
        return;
    }
    const double idle = std::chrono::duration<double>(now - r.idleStart).count();
    if (idle >= r.idleSeconds) {
        r.fps = double(frameCounter - r.framesAtIdle) / idle;
        r.pps = double(platform::PresentedFrameCount() - r.presentsAtIdle) / idle;
        quitRequested.store(1);
    }
}

bool SetUpShell(const std::string& demo) {
    static bool done = false;
    if (done) return true;
    platform::SelectBackend(platform::Backend::Headless);
    if (!platform::CreateMainWindow("Nolt Belvari", 300, 300, MainWndProc)) return false;
    if (InitTimers(PumpMessages) != 0) return false;
    platform::ShowMainWindow();
    for (int i = 0; i < 10 && platform::PeekMessage(); ++i) PumpMessages();
    EnumerateDisplayDevices(OnSurfacesRestored);
    if (SetVideoMode(VIDEO_WINDOWED, 640, 480, 16, 1024, 480, 0) != 0) return false;
    std::snprintf(dataDir, DATA_DIR_SIZE, "%s", demo.c_str());
    moviesInDataDir = 1;
    mainMenuChoice = 2;
    done = true;
    return true;
}

void BM_GameSessionOnDemo(benchmark::State& state) {
    const char* env = std::getenv("NOLT_DEMO_DIR");
    const std::string demo = env ? std::string(env) + "/" : std::string("demo/");
    if (!std::ifstream(demo + "RESOURCE/RESOURCE.PAK").good()) {
        state.SkipWithError("the demo data set is not built");
        return;
    }
    if (!SetUpShell(demo)) {
        state.SkipWithError("no headless display");
        return;
    }
    double firstPresent = 0, fps = 0, pps = 0;
    int n = 0;
    for (auto _ : state) {
        Run r;
        r.start = Clock::now();
        r.presentsAtEntry = platform::PresentedFrameCount();
        run = &r;
        frameCounter = 0;
        quitRequested.store(0);
        platform::SetHeadlessEventSource(Watch);
        StartGameSession();
        platform::SetHeadlessEventSource(nullptr);
        firstPresent += r.firstPresentMs;
        fps += r.fps;
        pps += r.pps;
        ++n;
    }
    state.counters["first_present_ms"] = firstPresent / n;
    state.counters["frames_per_s"] = fps / n;
    state.counters["presents_per_s"] = pps / n;
}
BENCHMARK(BM_GameSessionOnDemo)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
