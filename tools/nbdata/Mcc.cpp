// nbdata mcc: compiles a macro file against empty scene tables and prints
// the records, so scripts can be checked before they go into a scene archive.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "script/Compiler.h"
#include "tools/lib/MacroDump.h"
#include "tools/lib/Pak.h"
#include "tools/nbdata/Command.h"

namespace {

int MccMain(int argc, char** argv) {
    const char* file = nullptr;
    bool plain = false;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plain") == 0) plain = true;
        else if (!file && argv[i][0] != '-') file = argv[i];
        else usage = true;
    }
    if (!file || usage) {
        std::fprintf(stderr, "usage: nbdata mcc FILE [--plain]\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!nbtools::ReadFileBytes(file, bytes)) {
        std::fprintf(stderr, "nbdata mcc: cannot read %s\n", file);
        return 1;
    }
    if (!LoadMacroSource(bytes, file, !plain)) {
        std::fprintf(stderr, "nbdata mcc: %s is larger than the text buffer\n", file);
        return 1;
    }
    CompileLoadedMacros();  // a compile error prints its line and exits with its code
    const std::string dump = DumpMacros();
    std::fwrite(dump.data(), 1, dump.size(), stdout);
    return 0;
}

}  // namespace

NB_COMMAND("mcc", "nbdata mcc FILE [--plain]  compile a macro file (scrambled unless --plain) and list its records",
           MccMain);
