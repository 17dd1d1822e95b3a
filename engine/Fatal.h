// The one way out for fatal errors in data and limits: a line on standard
// output, the game shut down, and the process ended with the given code.
#pragma once
#include <string>

// Set by the application shell to its shut-down of devices and timers; null
// until then (tools and tests that run no shell).
extern void (*fatalShutdownHook)();

// Tests may replace the final exit (for instance to throw and keep going).
extern void (*fatalExitHook)(int code);

[[noreturn]] void FatalError(const std::string& line, int code = 1);
