/*
 * Turns fault signals into crash reports. InstallCrashSignals stores the callback, gives the first
 * calling thread an alternate stack and routes the five fault signals to OnFault. OnFault fills a
 * CrashInfo with the code from CrashCodeFor, the faulting pc and, for SIGSEGV and SIGBUS, the
 * address touched. It then raises the crash flag, calls the callback, and lets EndByDefaultAction
 * end the process by the signal. The callback and the flag are atomics because the handler may run
 * on any thread.
 */
#include "platform/CrashSignals.h"

#include <signal.h>
#include <ucontext.h>

#include <atomic>
#include <cstdlib>

namespace platform {

namespace {

std::atomic<CrashCallback> crashCallback{nullptr};
std::atomic<bool> crashInProgress{false};
constexpr int SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

void OnFault(int sig, siginfo_t* si, void* context) {
    CrashInfo info{sig, CrashCodeFor(sig, si ? si->si_code : 0), 0, 0, 0};
#if defined(__x86_64__)
    if (context) {
        const auto* uc = static_cast<const ucontext_t*>(context);
        info.pc = uint64_t(uc->uc_mcontext.gregs[REG_RIP]);
        // Bit 1 of the page-fault error code marks a write.
        if (sig == SIGSEGV) info.accessWrite = (uc->uc_mcontext.gregs[REG_ERR] & 2) ? 1 : 0;
    }
#else
    (void)context;
#endif
    if (si && (sig == SIGSEGV || sig == SIGBUS)) info.accessAddress = uint64_t(reinterpret_cast<uintptr_t>(si->si_addr));
    // Set before the callback runs, so threads waiting on one another see the crash while the
    // report is being made.
    crashInProgress.store(true);
    if (CrashCallback cb = crashCallback.load()) cb(info);
    EndByDefaultAction(sig);
}

}  // namespace

// Any other si_code of SIGFPE falls back to integer divide by zero, and signals outside the five
// give 0.
uint32_t CrashCodeFor(int signal, int siCode) {
    switch (signal) {
    case SIGSEGV:
        return EXC_ACCESS_VIOLATION;
    case SIGBUS:
        return siCode == BUS_ADRALN ? EXC_DATATYPE_MISALIGNMENT : EXC_IN_PAGE_ERROR;
    case SIGFPE:
        switch (siCode) {
        case FPE_INTDIV: return EXC_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return EXC_INT_OVERFLOW;
        case FPE_FLTDIV: return EXC_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return EXC_FLT_OVERFLOW;
        case FPE_FLTUND: return EXC_FLT_UNDERFLOW;
        case FPE_FLTRES: return EXC_FLT_INEXACT_RESULT;
        case FPE_FLTSUB: return EXC_ARRAY_BOUNDS_EXCEEDED;
        case FPE_FLTINV: return EXC_FLT_INVALID_OPERATION;
        default: return EXC_INT_DIVIDE_BY_ZERO;
        }
    case SIGILL:
        return siCode == ILL_PRVOPC || siCode == ILL_PRVREG ? EXC_PRIV_INSTRUCTION : EXC_ILLEGAL_INSTRUCTION;
    case SIGTRAP:
        return siCode == TRAP_TRACE ? EXC_SINGLE_STEP : EXC_BREAKPOINT;
    default:
        return 0;
    }
}

bool CrashInProgress() { return crashInProgress.load(); }

bool InstallCrashSignals(CrashCallback callback) {
    crashCallback.store(callback);
    // A stack of its own, so that a stack overflow can still be reported.
    static char* altStack = nullptr;
    // The stack is allocated and registered only on the first call; later calls replace just the
    // callback and the handlers.
    if (!altStack) {
        constexpr size_t size = 256 * 1024;
        altStack = static_cast<char*>(std::malloc(size));
        if (altStack) {
            stack_t ss{};
            ss.ss_sp = altStack;
            ss.ss_size = size;
            sigaltstack(&ss, nullptr);
        }
    }
    struct sigaction sa{};
    sa.sa_sigaction = OnFault;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    bool ok = true;
    // sigaction runs before the &&, so every signal is installed even after one fails; ok ends
    // false if any of them failed.
    for (int sig : SIGNALS) ok = sigaction(sig, &sa, nullptr) == 0 && ok;
    return ok;
}

void EndByDefaultAction(int signal) {
    struct sigaction sa{};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(signal, &sa, nullptr);
    // Delivered when the handler returns (the signal is blocked until then);
    // a fault that repeats on return ends the same way.
    raise(signal);
}

}  // namespace platform
