#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Crash.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"
#include "support/IoRecorder.h"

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

    // A map cut inside the symbol table reports the format error of the file layer.
    io.calls.clear();
    std::ofstream(map) << " Start Length Name Class\n 0001:00000000 0001H .text CODE\n"
                          "  Address Publics by Value Rva+Base Lib:Object\n 0001:00000000 ?Cut@@";
    EXPECT_EQ(LookupMapLocationIn(map.c_str(), 0x404030, ANCHOR_REAL), "");
    ASSERT_FALSE(io.calls.empty());
    EXPECT_TRUE(io.calls.back().code == IO_FORMAT || io.calls.back().code == IO_EOF) << io.calls.back().code;
}

// The map the build writes for this very program finds its functions.
TEST(BuiltMap, FindsAFunctionOfThisProgram) {
    const std::string map = std::string(NOLT_BINARY_DIR) + "/tests/CrashTest.wmap.map";
    if (!FileExists(map.c_str())) GTEST_SKIP() << "the build wrote no map (no binutils)";
    const uint64_t at = uint64_t(reinterpret_cast<uintptr_t>(&ParseHex)) + 2;
    const std::string where =
        LookupMapLocationIn(map.c_str(), at, uint64_t(reinterpret_cast<uintptr_t>(&InstallCrashHandler)));
    EXPECT_NE(where.find("In Function:   ParseHex,  Line: "), std::string::npos) << where;
    EXPECT_NE(where.find("At: Crash.cpp.o(Crash.cpp)"), std::string::npos) << where;
}

// Faults in a child process, reported through the installed handler.
volatile int dividend = 1, divisor = 0, quotient = 0;
__attribute__((no_sanitize("undefined"), noinline)) void Divide() { quotient = dividend / divisor; }
__attribute__((no_sanitize("address", "undefined"), noinline)) void WriteToZero() {
    *static_cast<volatile int*>(nullptr) = 1;
}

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

}  // namespace
