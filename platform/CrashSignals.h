// Fault signals standing in for the system's unhandled-exception filter:
// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGTRAP are caught on an alternate
// stack and handed on with the exception code the crash report names.
#pragma once
#include <cstdint>

namespace platform {

constexpr uint32_t EXC_ACCESS_VIOLATION = 0xC0000005;
constexpr uint32_t EXC_DATATYPE_MISALIGNMENT = 0x80000002;
constexpr uint32_t EXC_BREAKPOINT = 0x80000003;
constexpr uint32_t EXC_SINGLE_STEP = 0x80000004;
constexpr uint32_t EXC_ARRAY_BOUNDS_EXCEEDED = 0xC000008C;
constexpr uint32_t EXC_FLT_DIVIDE_BY_ZERO = 0xC000008E;
constexpr uint32_t EXC_FLT_INEXACT_RESULT = 0xC000008F;
constexpr uint32_t EXC_FLT_INVALID_OPERATION = 0xC0000090;
constexpr uint32_t EXC_FLT_OVERFLOW = 0xC0000091;
constexpr uint32_t EXC_FLT_UNDERFLOW = 0xC0000093;
constexpr uint32_t EXC_INT_DIVIDE_BY_ZERO = 0xC0000094;
constexpr uint32_t EXC_INT_OVERFLOW = 0xC0000095;
constexpr uint32_t EXC_PRIV_INSTRUCTION = 0xC0000096;
constexpr uint32_t EXC_IN_PAGE_ERROR = 0xC0000006;
constexpr uint32_t EXC_ILLEGAL_INSTRUCTION = 0xC000001D;

struct CrashInfo {
    int signal;
    uint32_t code;           // one of the EXC_* codes
    uint64_t pc;             // the faulting instruction
    uint32_t accessWrite;    // access violations: 0 read, 1 write
    uint64_t accessAddress;  // access violations: the address touched
};
using CrashCallback = void (*)(const CrashInfo& info);

// The exception code of a signal and its si_code.
uint32_t CrashCodeFor(int signal, int siCode);
// Installs the handlers (and an alternate stack for the calling thread).
bool InstallCrashSignals(CrashCallback callback);
// True from the first fault on: waits for other threads give up, since the
// thread a wait is for may itself be held by the faulting one.
bool CrashInProgress();
// How long such a wait lasts at most.
constexpr uint64_t CRASH_WAIT_LIMIT_NS = 1'000'000'000;
// Ends the process by the signal's default action once the handler returns.
void EndByDefaultAction(int signal);

}  // namespace platform
