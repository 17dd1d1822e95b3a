// nbdata mcc: compiles a macro file against empty scene tables and prints
// the records, so scripts can be checked before they go into a scene archive.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "scene/Scene.h"
#include "script/Compiler.h"
#include "tools/lib/MacroDump.h"
#include "tools/lib/Pak.h"
#include "tools/lib/ToolIo.h"
#include "tools/nbdata/Command.h"

namespace {

// mcc --scene ARCHIVE NAME: loads the scene NAME (its description file; a
// name without an extension gets ".CCG") from the scene archive, which fills
// every scene table and compiles the scene's macro file last, then lists the
// records.
int MccSceneMain(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: nbdata mcc --scene ARCHIVE NAME\n");
        return 2;
    }
    nbtools::InstallToolIoErrorHandler();
    scenePak = OpenPak(argv[2], nullptr);
    if (scenePak < 0) {
        std::fprintf(stderr, "nbdata mcc: cannot open archive %s\n", argv[2]);
        return 1;
    }
    std::string name = argv[3];
    if (name.find('.') == std::string::npos) name += ".CCG";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back(0);
    LoadScene(buffer.data());  // a data error prints its line and exits with its code
    const std::string dump = DumpMacros();
    std::fwrite(dump.data(), 1, dump.size(), stdout);
    return 0;
}

int MccMain(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--scene") == 0) return MccSceneMain(argc, argv);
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

NB_COMMAND("mcc",
           "nbdata mcc FILE [--plain]  compile a macro file (scrambled unless --plain) and list its records\n"
           "nbdata mcc --scene ARCHIVE NAME  load scene NAME of a scene archive and list its compiled macros",
           MccMain);
