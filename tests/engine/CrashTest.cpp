#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Crash.h"
#include "engine/Display.h"
#include "engine/Input.h"
#include "engine/Shell.h"
#include "engine/Timers.h"
#include "game/ProgramBindings.h"
#include "platform/Audio.h"
#include "platform/Display.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"
#include "sound/Buffering.h"
#include "sound/Device.h"
#include "support/IoRecorder.h"
#include "support/ProgramStart.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CrashNames, ParseHexAndExceptionNames) {
    const struct {
        const char* text;
        uint32_t value;
    } hex[] = {{"0", 0}, {"1f", 0x1F}, {"C0000005", 0xC0000005}, {"0001", 1}, {":", 0}, {"1@", 0x10},
               {"123456789", 0}, {"", 0}, {"ffffffff", 0xFFFFFFFF}};
    for (const auto& h : hex) EXPECT_EQ(ParseHex(h.text), h.value) << h.text;
    EXPECT_STREQ(ExceptionName(0xC0000005), "ACCESS VIOLATION");
    EXPECT_STREQ(ExceptionName(0xC0000094), "INTEGER DIVIDE BY ZERO");
    EXPECT_STREQ(ExceptionName(0x80000001), "GUARD PAGE VIOLATION");
    EXPECT_STREQ(ExceptionName(0x12345678), "UNKNOWN EXCEPTION");
}

TEST(CrashReport, LinesOfTheReport) {
    platform::CrashInfo divide{SIGFPE, platform::EXC_INT_DIVIDE_BY_ZERO, 0x1234ABCD, 0, 0};
    EXPECT_EQ(BuildCrashReport(divide, ""), "Exception at EIP=$1234ABCD: * INTEGER DIVIDE BY ZERO *\n ");
    platform::CrashInfo write{SIGSEGV, platform::EXC_ACCESS_VIOLATION, 0x10, 1, 0};
    EXPECT_EQ(BuildCrashReport(write, "At: a\nIn Function:  f,  Line: 3"),
              "Exception at EIP=$00000010: * ACCESS VIOLATION *\nAt: a\nIn Function:  f,  Line: 3 "
              "while attempting to write memory at $00000000\n");
    platform::CrashInfo read{SIGSEGV, platform::EXC_ACCESS_VIOLATION, 0x7FFF00001000ull, 0, 0xDEAD};
    EXPECT_EQ(BuildCrashReport(read, ""),
              "Exception at EIP=$7FFF00001000: * ACCESS VIOLATION *\n while attempting to read memory at $0000DEAD\n");
}

TEST(CrashCodes, SignalsMapToExceptionCodes) {
    EXPECT_EQ(platform::CrashCodeFor(SIGSEGV, SEGV_MAPERR), platform::EXC_ACCESS_VIOLATION);
    EXPECT_EQ(platform::CrashCodeFor(SIGFPE, FPE_INTDIV), platform::EXC_INT_DIVIDE_BY_ZERO);
    EXPECT_EQ(platform::CrashCodeFor(SIGFPE, FPE_FLTDIV), platform::EXC_FLT_DIVIDE_BY_ZERO);
    EXPECT_EQ(platform::CrashCodeFor(SIGBUS, BUS_ADRALN), platform::EXC_DATATYPE_MISALIGNMENT);
    EXPECT_EQ(platform::CrashCodeFor(SIGILL, ILL_ILLOPC), platform::EXC_ILLEGAL_INSTRUCTION);
    EXPECT_EQ(platform::CrashCodeFor(SIGILL, ILL_PRVOPC), platform::EXC_PRIV_INSTRUCTION);
    EXPECT_EQ(platform::CrashCodeFor(SIGTRAP, TRAP_BRKPT), platform::EXC_BREAKPOINT);
}

class MapLookup : public ::testing::Test {
protected:
    TestDir dir{"crashmap"};
    std::string map = dir / "wmap.map";
    // The anchor lies 0x1000 above where the map puts it.
    static constexpr uint64_t ANCHOR_REAL = 0x00402000 + 0x1000;

    void Write(const std::string& publics, const std::string& lines) {
        std::ofstream(map) << " game\n\n Start         Length     Name                   Class\n"
                              " 0001:00000000 00010000H .text                   CODE\n"
                              " 0002:00000000 00001000H .data                   DATA\n\n"
                              "  Address         Publics by Value              Rva+Base       Lib:Object\n\n"
                           << publics << "\n entry point at        0001:00000000\n\n" << lines;
    }
    void WriteStandard() {
        Write(" 0001:00000000       ?Start@@YAXXZ              00401000 f   main.obj\n"
              " 0001:00001000       ?InstallCrashHandler@@YAXXZ 00402000 f   crash.obj\n"
              " 0001:00002000       ?DrawScene@@YAXH@Z         00403000 f   scene.obj\n"
              " 0002:00000010       ?AppData@@3HA              00411010     data.obj\n",
              " Line numbers for main.obj(main.cpp) segment .text\n\n"
              "    10 0001:00000000    11 0001:00000010\n\n"
              " Line numbers for scene.obj(scene.cpp) segment .text\n\n"
              "    40 0001:00002000    41 0001:00002020    42 0001:00002040\n");
    }
};

TEST_F(MapLookup, NamesTheFunctionAndTheNearestLineBelow) {
    WriteStandard();
    IoRecorder io;
    // 0x403000 in the map is 0x404000 in memory.
    EXPECT_EQ(LookupMapLocationIn(map.c_str(), 0x404030, ANCHOR_REAL),
              "At: scene.obj(scene.cpp)\nIn Function:   DrawScene,  Line: 41");
    EXPECT_EQ(LookupMapLocationIn(map.c_str(), 0x402011, ANCHOR_REAL),
              "At: main.obj(main.cpp)\nIn Function:   Start,  Line: 11");
    // Below every symbol: the first entries and line 0.
    EXPECT_EQ(LookupMapLocationIn(map.c_str(), 0x100, ANCHOR_REAL),
              "At: main.obj(main.cpp)\nIn Function:   Start,  Line: 0");
    EXPECT_TRUE(io.calls.empty());  // the normal end of the map asks nothing
}

TEST_F(MapLookup, UnusableMapsGiveNoLocation) {
    IoRecorder io;
    EXPECT_EQ(LookupMapLocationIn(map.c_str(), 0x404030, ANCHOR_REAL), "");  // no map

    std::ofstream(map) << "no column titles at all\n";
    EXPECT_EQ(LookupMapLocationIn(map.c_str(), 0x404030, ANCHOR_REAL), "");

    std::string many;
    for (int i = 0; i <= CRASH_MAX_SYMBOLS; ++i) many += " 0001:00000000 ?F@@ 00401000 f a.obj\n";
    Write(many, "");
    EXPECT_EQ(LookupMapLocationIn(map.c_str(), 0x404030, ANCHOR_REAL), "");

    // A map cut inside the symbol table: no location, and no box of the file
    // layer, whose CANCEL would end the program before the report exists.
    std::ofstream(map) << " Start Length Name Class\n 0001:00000000 0001H .text CODE\n"
                          "  Address Publics by Value Rva+Base Lib:Object\n 0001:00000000 ?Cut@@";
    EXPECT_EQ(LookupMapLocationIn(map.c_str(), 0x404030, ANCHOR_REAL), "");
    EXPECT_TRUE(io.calls.empty()) << io.calls.front().code;
}

// A build without line information writes no line blocks: the map ends after
// the entry point and still names the function.
TEST_F(MapLookup, MapWithoutLineBlocksNamesTheFunction) {
    Write(" 0001:00000000       ?Start@@YAXXZ              00401000 f   main.obj\n"
          " 0001:00001000       ?InstallCrashHandler@@YAXXZ 00402000 f   crash.obj\n"
          " 0001:00002000       ?DrawScene@@YAXH@Z         00403000 f   scene.obj\n",
          "");
    IoRecorder io;
    EXPECT_EQ(LookupMapLocationIn(map.c_str(), 0x404030, ANCHOR_REAL), "At: \nIn Function:   DrawScene,  Line: 0");
    EXPECT_TRUE(io.calls.empty());
}

// The maps the build writes for this very program: the one of the build type
// under test, and the one of the same program without debug data, as a
// release build writes it (no line blocks). And the game's own.
const std::string BUILT_MAP = std::string(NOLT_BINARY_DIR) + "/tests/CrashTest.wmap.map";
const std::string BUILT_MAP_WITHOUT_LINES = std::string(NOLT_BINARY_DIR) + "/tests/CrashTest.nolines.wmap.map";
const std::string GAME_MAP = std::string(NOLT_BINARY_DIR) + "/" + CRASH_MAP_NAME;

bool HasLineBlocks(const std::string& map) { return ReadAll(map).find("Line numbers for ") != std::string::npos; }

TEST(BuiltMap, FindsAFunctionOfThisProgram) {
    for (const std::string& map : {BUILT_MAP, BUILT_MAP_WITHOUT_LINES}) {
        ASSERT_TRUE(FileExists(map.c_str())) << map << ": the build writes it after each link";
        IoRecorder io;
        const uint64_t at = uint64_t(reinterpret_cast<uintptr_t>(&ParseHex)) + 2;
        const std::string where =
            LookupMapLocationIn(map.c_str(), at, uint64_t(reinterpret_cast<uintptr_t>(&InstallCrashHandler)));
        EXPECT_NE(where.find("In Function:   ParseHex,  Line: "), std::string::npos) << map << "\n" << where;
        if (HasLineBlocks(map)) {
            EXPECT_NE(where.find("At: Crash.cpp.o(Crash.cpp)"), std::string::npos) << map << "\n" << where;
        } else {
            EXPECT_EQ(where.rfind("At: \n", 0), 0u) << map << "\n" << where;
        }
        EXPECT_TRUE(io.calls.empty()) << map;
    }
    EXPECT_FALSE(HasLineBlocks(BUILT_MAP_WITHOUT_LINES));
}

// The game's map comes from the same command: it holds the anchor the load
// is measured at, and it reads as this program's does.
TEST(BuiltMap, TheGameMapLeadsToTheGameFunctions) {
    ASSERT_TRUE(FileExists(GAME_MAP.c_str())) << GAME_MAP << ": the build writes it with the game";
    IoRecorder io;
    const uint64_t anchor = 0x7F1234560000ull;  // wherever the game was loaded
    const std::string where = LookupMapLocationIn(GAME_MAP.c_str(), anchor + 1, anchor);
    EXPECT_NE(where.find("In Function:   InstallCrashHandler,  Line: "), std::string::npos) << where;
    EXPECT_EQ(HasLineBlocks(GAME_MAP), HasLineBlocks(BUILT_MAP)) << "one build type, one kind of map";
    if (HasLineBlocks(GAME_MAP)) {
        EXPECT_NE(where.find("At: Crash.cpp.o(Crash.cpp)"), std::string::npos) << where;
    }
    EXPECT_TRUE(io.calls.empty());
}

// Faults in a child process, reported through the installed handler.
volatile int dividend = 1, divisor = 0, quotient = 0;

// Every public of a built map lies inside the code section its table gives,
// so a fault outside the program's code (the C library, SDL) is never put
// down to a data symbol such as data_start.
TEST(BuiltMap, HoldsOnlyCodeSymbols) {
    for (const std::string& map : {BUILT_MAP, BUILT_MAP_WITHOUT_LINES, GAME_MAP}) {
        SCOPED_TRACE(map);
        std::istringstream in(ReadAll(map));
        std::string line;
        uint64_t codeLength = 0;
        bool inPublics = false;
        int publics = 0;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string at, second, third;
            words >> at >> second >> third;
            if (!inPublics && at == "0001:00000000" && third == ".text") codeLength = std::stoull(second, nullptr, 16);
            if (at == "Address") inPublics = true;
            else if (at == "entry") break;
            else if (inPublics && at.rfind("0001:", 0) == 0) {
                ++publics;
                EXPECT_LT(std::stoull(at.substr(5), nullptr, 16), codeLength) << line;
            }
        }
        EXPECT_GT(codeLength, 0u);
        EXPECT_GT(publics, 100);
        if (map == GAME_MAP) continue;  // not this program's layout
        IoRecorder io;
        const uint64_t data = uint64_t(reinterpret_cast<uintptr_t>(&dividend));
        EXPECT_EQ(LookupMapLocationIn(map.c_str(), data, uint64_t(reinterpret_cast<uintptr_t>(&InstallCrashHandler)))
                      .find("data_start"),
                  std::string::npos);
    }
}
__attribute__((no_sanitize("undefined"), noinline)) void Divide() { quotient = dividend / divisor; }
// Through a pointer the optimiser cannot see is null: a store to a literal
// null is dropped in a release build, with the call to it.
volatile int* volatile zeroAddress = nullptr;
__attribute__((no_sanitize("address", "undefined", "thread"), noinline)) void WriteToZero() { *zeroAddress = 1; }

// A store into a page that cannot be written.
__attribute__((noinline)) void WriteToGuardPage() {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    static void* guard = mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(guard) = 1;
}

#if defined(__SANITIZE_THREAD__)
constexpr bool THREAD_SANITIZER = true;
#else
constexpr bool THREAD_SANITIZER = false;
#endif

class CrashInChild : public ::testing::Test {
protected:
    TestDir dir{"crashlog"};
    std::string log = dir / CRASH_LOG_NAME;
    static int32_t Answer(const char*, const char*, uint32_t) { return platform::IDOK; }
    void Crash(void (*fault)()) {
        GTEST_FLAG_SET(death_test_style, "fast");
        const std::string cwd = dir.path();
        EXPECT_EXIT(
            {
                if (chdir(cwd.c_str()) != 0) _exit(9);
                platform::SelectBackend(platform::Backend::Headless);
                platform::SetMessageBoxProvider(Answer);
                InstallCrashHandler();
                fault();
                _exit(0);
            },
            ::testing::KilledBySignal(fault == WriteToZeroFault ? SIGSEGV : SIGFPE), "");
    }
    static void DivideFault() { Divide(); }
    static void WriteToZeroFault() { WriteToZero(); }
};

TEST_F(CrashInChild, DivisionByZeroWithoutMap) {
    Crash(DivideFault);
    const std::string text = ReadAll(log);
    ASSERT_EQ(text.rfind("Exception at EIP=$", 0), 0u) << text;
    EXPECT_NE(text.find(": * INTEGER DIVIDE BY ZERO *\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 3), "*\n ") << "an empty location and its blank, nothing else";
}

TEST_F(CrashInChild, WriteToAddressZero) {
    Crash(WriteToZeroFault);
    const std::string text = ReadAll(log);
    EXPECT_NE(text.find("* ACCESS VIOLATION *"), std::string::npos) << text;
    const std::string tail = "while attempting to write memory at $00000000\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// The crash handler as the program binds it, with timers, keyboard, sound and
// a display running, and a fault raised on each kind of thread. The handler
// must not wait for the thread it runs on: each run ends with the log, the
// box (headless: its default answer on stderr) and the end by the signal.
class CrashOnThread : public ::testing::Test {
protected:
    TestDir dir{"crashthread"};
    std::string log = dir / CRASH_LOG_NAME;

    enum class Kind { Main, Scheduler, Worker, KeyboardPoll, SoundRefill, AudioCallback };

    void SetUp() override {
        // The map the build wrote for this program, where the program finds it.
        ASSERT_TRUE(FileExists(BUILT_MAP.c_str())) << BUILT_MAP;
        std::ofstream(dir / CRASH_MAP_NAME) << ReadAll(BUILT_MAP);
    }

    void Crash(Kind kind, int signal) {
        GTEST_FLAG_SET(death_test_style, "fast");
        const std::string cwd = dir.path();
        EXPECT_EXIT(
            {
                alarm(30);  // a handler that hangs fails here instead of holding the suite
                if (chdir(cwd.c_str()) != 0) _exit(9);
                Start(kind);
                Raise(kind);
                _exit(0);
            },
            ::testing::KilledBySignal(signal), "Nolt Belvari: Exception Error");
    }

    static void Start(Kind kind) {
        if (kind == Kind::AudioCallback) {
            // SDL's own audio thread, on devices that need no hardware; no X
            // display, so that a box cannot wait for a click.
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            platform::SelectBackend(platform::Backend::Sdl);
        } else {
            platform::SelectBackend(platform::Backend::Headless);
            platform::AudioHeadlessEnable(true);
        }
        platform::SetMessageBoxProvider(nullptr);
        // As main binds the layers and starts the program, installed in the
        // working directory.
        programstart::UseOwnLockAndStore(std::filesystem::current_path().string());
        if (::testing::Test::HasFatalFailure()) _exit(10);
        BindProgram();
        if (StartProgram() != 0) _exit(11);
        if (!soundAvailable) _exit(12);
    }

    static void DivideTick() { Divide(); }
    static void WriteTick() { WriteToGuardPage(); }
    // The fault comes while the poll runs (its busy flag set).
    static void FaultInsidePoll() {
        inputPollBusy.store(1);
        Divide();
    }

    // The main thread goes on pumping, as every wait of the game does.
    [[noreturn]] static void PumpForever() {
        for (;;) PumpMessages();
    }

    static void Raise(Kind kind) {
        switch (kind) {
        case Kind::Main:
            Divide();
            break;
        case Kind::Scheduler:
            StartTimerSlot(TIMER_SLOT_GAME, 5, DivideTick, TIMER_KIND_MULTIMEDIA);
            PumpForever();
        case Kind::Worker:
            StartTimerSlot(TIMER_SLOT_CREDITS, 2, WriteTick, TIMER_KIND_WORKER);
            PumpForever();
        case Kind::KeyboardPoll:
            timerSlotFunction[TIMER_SLOT_INPUT].store(FaultInsidePoll);
            PumpForever();
        case Kind::SoundRefill: {
            // A sound longer than its ring whose data runs into a page that
            // cannot be read: the refill faults inside the tick. Stereo with
            // the channels swapped, so that the fault is in the sound layer's
            // own copy loop rather than in the C library's.
            const size_t page = size_t(sysconf(_SC_PAGESIZE));
            const size_t readable = (88200 / page + 1) * page;
            auto* data = static_cast<uint8_t*>(
                mmap(nullptr, readable + 64 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
            if (data == MAP_FAILED || mprotect(data + readable, 64 * page, PROT_NONE) != 0) _exit(13);
            ToggleStereoSwap();
            if (PlayChannel(1, data, uint32_t(readable + 64 * page), 0, 0, 0x1812, 22050, 127, 0) != 0) _exit(14);
            for (;;) {
                platform::AudioHeadlessAdvance(2048);
                PumpMessages();
            }
        }
        case Kind::AudioCallback: {
            const pid_t tid = AudioThread();
            if (tid <= 0) _exit(15);
            syscall(SYS_tgkill, getpid(), tid, SIGSEGV);
            PumpForever();
        }
        }
    }

    // SDL names its playback thread "SDLAudioP<n>".
    static pid_t AudioThread() {
        for (int tries = 0; tries < 200; ++tries) {
            for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
                if (ReadAll(e.path() / "comm").rfind("SDLAudioP", 0) == 0) return pid_t(std::stol(e.path().filename()));
            }
            usleep(10000);
        }
        return 0;
    }

    void ExpectLog(const char* name, const char* function) {
        const std::string text = ReadAll(log);
        EXPECT_NE(text.find(std::string("* ") + name + " *"), std::string::npos) << text;
        if (function) {
            EXPECT_NE(text.find(std::string("In Function:   ") + function + ",  Line: "), std::string::npos) << text;
        } else {
            // Outside the program's code the nearest function below is named.
            const size_t at = text.find("In Function:   ");
            ASSERT_NE(at, std::string::npos) << text;
            EXPECT_NE(text[at + 15], ',') << text;
        }
    }
};

TEST_F(CrashOnThread, MainThread) {
    Crash(Kind::Main, SIGFPE);
    ExpectLog("INTEGER DIVIDE BY ZERO", "Divide");
}

TEST_F(CrashOnThread, TimerScheduler) {
    Crash(Kind::Scheduler, SIGFPE);
    ExpectLog("INTEGER DIVIDE BY ZERO", "Divide");
}

TEST_F(CrashOnThread, TimerWorker) {
    Crash(Kind::Worker, SIGSEGV);
    ExpectLog("ACCESS VIOLATION", "WriteToGuardPage");
    EXPECT_NE(ReadAll(log).find("while attempting to write memory at $"), std::string::npos);
}

TEST_F(CrashOnThread, KeyboardPoll) {
    Crash(Kind::KeyboardPoll, SIGFPE);
    ExpectLog("INTEGER DIVIDE BY ZERO", "Divide");
}

TEST_F(CrashOnThread, SoundRefill) {
    Crash(Kind::SoundRefill, SIGSEGV);
    ExpectLog("ACCESS VIOLATION", "CopySamplesStereoMode");
    EXPECT_NE(ReadAll(log).find("while attempting to read memory at $"), std::string::npos);
}

TEST_F(CrashOnThread, AudioCallback) {
    if (THREAD_SANITIZER) GTEST_SKIP() << "ThreadSanitizer holds back a signal sent to another thread";
    Crash(Kind::AudioCallback, SIGSEGV);
    ExpectLog("ACCESS VIOLATION", nullptr);  // wherever SDL's thread was
}

// A full-screen game: the box shows over the desktop, not under the window.
int32_t AnswerWithScreenState(const char*, const char*, uint32_t) {
    std::fprintf(stderr, "box over full screen: %d\n", platform::DisplayIsFullScreen() ? 1 : 0);
    return platform::IDOK;
}

TEST(CrashBox, FullScreenIsLeftBeforeTheBox) {
    GTEST_FLAG_SET(death_test_style, "fast");
    TestDir dir("crashscreen");
    const std::string cwd = dir.path();
    EXPECT_EXIT(
        {
            alarm(30);
            if (chdir(cwd.c_str()) != 0) _exit(9);
            platform::SelectBackend(platform::Backend::Headless);
            platform::SetMessageBoxProvider(AnswerWithScreenState);
            if (!platform::CreateMainWindow("Nolt Belvari", 300, 300, MainWndProc)) _exit(10);
            InstallCrashHandler();
            platform::ShowMainWindow();
            EnumerateDisplayDevices(OnSurfacesRestored);
            if (SetVideoMode(VIDEO_FULL_SCREEN, 640, 480, 16, 1024, 480, 0) != 0) _exit(11);
            if (!platform::DisplayIsFullScreen()) _exit(12);
            Divide();
            _exit(0);
        },
        ::testing::KilledBySignal(SIGFPE), "box over full screen: 0");
    EXPECT_NE(ReadAll(dir / CRASH_LOG_NAME).find("INTEGER DIVIDE BY ZERO"), std::string::npos);
}

}  // namespace
