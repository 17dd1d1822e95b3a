// Runs the built `nbdata mcc` with the given arguments and keeps what it
// printed on standard output and its exit code. Header-only: NOLT_BINARY_DIR
// is defined for the test programs, not for the support library.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

struct ToolRun {
    std::string out;
    int code;
};

inline ToolRun RunMcc(const std::string& args) {
    const std::string cmd = std::string(NOLT_BINARY_DIR) + "/tools/nbdata mcc " + args + " 2>/dev/null";
    ToolRun r{"", -1};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
