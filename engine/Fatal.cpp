/*
 * Runs the shutdown hook, then prints and flushes the line, then exits; a test hook may intercept
 * before exit.
 */
#include "engine/Fatal.h"

#include <cstdio>
#include <cstdlib>

void (*fatalShutdownHook)() = nullptr;
void (*fatalExitHook)(int code) = nullptr;

void FatalError(const std::string& line, int code) {
    if (fatalShutdownHook) fatalShutdownHook();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (fatalExitHook) fatalExitHook(code);
    std::exit(code);
}
