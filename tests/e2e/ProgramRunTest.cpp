// The program run as main runs it (BindProgram, then WinMain) on the demo
// data, headless, with the headless sound device mixing on a thread of its
// own as a sound card's thread calls the mixer. Each run is a child process
// that ends through one of the program's own ways out; the player's mouse
// and keys reach it as window messages and keyboard events. At the exit the
// device must be closed and its thread ended before the process's exit
// handlers free what it mixes, and the sanitizers must have nothing to say.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Shell.h"
#include "game/GameFlow.h"
#include "game/MainMenu.h"
#include "game/ProgramBindings.h"
#include "platform/Audio.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "sound/Device.h"
#include "support/DemoPlay.h"
#include "support/DemoPlayer.h"
#include "support/ProgramStart.h"
#include "support/SessionDriver.h"

namespace {

using namespace session;
using namespace demoplay;
using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

// The device's thread: mixes while the device is open and ends when it
// closes, as the sound card's thread does.
std::atomic<bool> mixerStop{false};
std::atomic<bool> mixerSawOpen{false};
std::thread mixer;

void MixerLoop() {
    while (!mixerStop.load()) {
        if (platform::AudioDeviceIsOpen()) {
            mixerSawOpen.store(true);
            platform::AudioHeadlessAdvance(441);
            platform::AudioHeadlessTakeOutput();
        } else if (mixerSawOpen.load()) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

Driver runDriver;

// Runs first among the exit handlers (registered after every static object
// of the program was made): the device must be down by now.
void AtExit() {
    if (!runDriver.failure.empty()) std::fprintf(stderr, "the player: %s\n", runDriver.failure.c_str());
    if (platform::AudioDeviceIsOpen() || soundReady.load()) {
        std::fprintf(stderr, "the sound device is still open at the exit\n");
        std::fflush(nullptr);
        _exit(3);
    }
    mixerStop.store(true);
    if (mixer.joinable()) mixer.join();
    if (!mixerSawOpen.load()) {
        std::fprintf(stderr, "the sound device never opened\n");
        std::fflush(nullptr);
        _exit(4);
    }
}

// The child: the program installed in dir and started there as main starts
// it, with the player's steps; it ends only through the program's exit.
[[noreturn]] void RunAsMain(const std::string& dir, std::vector<Step> steps) {
    alarm(600);  // a run that hangs fails instead of holding the suite
    dup2(2, 1);  // the program's last words go to standard output
    if (chdir(dir.c_str()) != 0) _exit(9);
    platform::SelectBackend(platform::Backend::Headless);
    platform::SetManualTime(true);
    platform::AudioHeadlessEnable(true);
    programstart::UseOwnLockAndStore(dir);
    if (::testing::Test::HasFatalFailure()) _exit(10);
    runDriver.steps = std::move(steps);
    runDriver.pollLimit = 2'000'000;
    driver = &runDriver;
    platform::SetHeadlessEventSource(Poll);
    mixer = std::thread(MixerLoop);
    std::atexit(AtExit);
    BindProgram();
    std::exit(WinMain());
}

// Steps that wait for the main menu's window and click its button.
void ChooseInMainMenu(Player& p, const char* button) {
    p.Add([] { return menuReady.load() == 1; });
    p.Add(Polls(20));
    p.ClickGuiItem(button);
}

void StartTheGame(Player& p) {
    ChooseInMainMenu(p, "Start");
    p.Add([] { return InScene("SC001.CCG"); });
    p.Add(Frames(5));
    p.WaitReady();
}

// The program's own end is the only way on.
Step Forever() {
    return [] { return false; };
}

struct WayOut {
    const char* what;
    std::function<void(Player&)> play;
    int exitCode;
    const char* lastWords;  // a regular expression for standard output
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.what; }

class ProgramRunTest : public ::testing::TestWithParam<WayOut> {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const std::string built = std::string(NOLT_BINARY_DIR) + "/demo/";
        if (!std::ifstream(built + "RESOURCE/RESOURCE.PAK").good()) GTEST_SKIP() << "the demo data set is not built";
        // The demo's files with a save folder of this run's own.
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '.';
        own_ = fs::path(NOLT_BINARY_DIR) / "tests" / "e2e-data" / ("ProgramRun." + name);
        fs::remove_all(own_);
        fs::create_directories(own_ / "SAVEGAME");
        for (const auto& e : fs::directory_iterator(built))
            if (e.path().filename() != "SAVEGAME") fs::create_symlink(e.path(), own_ / e.path().filename());
    }
    void TearDown() override {
        std::error_code ec;
        if (!own_.empty()) std::filesystem::remove_all(own_, ec);
    }
    std::filesystem::path own_;
};

TEST_P(ProgramRunTest, EndsThroughTheProgramsExitWithTheSoundDeviceClosed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const WayOut& run = GetParam();
    Player p;
    run.play(p);
    p.Add(Forever());
    const std::string dir = own_.string();
    EXPECT_EXIT(RunAsMain(dir, std::move(p.steps)), ::testing::ExitedWithCode(run.exitCode),
                AllOf(ContainsRegex(run.lastWords), Not(HasSubstr("Sanitizer")), Not(HasSubstr("runtime error")),
                      Not(HasSubstr("the player:"))))
        << run.what;
}

const WayOut WAYS_OUT[] = {
    {"F10 and Yes: the closing scene, which ends the program",
     [](Player& p) {
         StartTheGame(p);
         p.Add(Tap(SCAN_F10));
         p.ClickGuiItem("BtOk");
         p.Add([] { return InScene("SC008B.CCG"); });
     },
     1, "(^|\n)Bye!\n"},
    {"Quit in the main menu", [](Player& p) { ChooseInMainMenu(p, "Quit"); }, 0, ""},
    {"Esc in the main menu",
     [](Player& p) {
         p.Add([] { return menuReady.load() == 1; });
         p.Add(Polls(20));
         p.Add(Tap(SCAN_ESC));
     },
     0, ""},
    {"the window closed during the game",
     [](Player& p) {
         StartTheGame(p);
         p.Add(Do([] { platform::PostMessage({platform::MsgKind::Close, 0, 0, 0}); }));
     },
     1, "(^|\n)OK\\. Bye!\n"},
};

std::string WayOutName(const ::testing::TestParamInfo<WayOut>& info) {
    static const char* const names[] = {"ClosingScene", "MainMenuQuit", "MainMenuEsc", "WindowClose"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(WaysOut, ProgramRunTest, ::testing::ValuesIn(WAYS_OUT), WayOutName);

}  // namespace
