// The macro compiler on a scene's macro file, with the tables of a fixed
// scene description to resolve names against.
#include "fuzz/FuzzSupport.h"
#include "script/Compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunSceneFile(data, size, "SC001.MCC", [] { CompileMacros("SC001.MCC"); }, true);
    macroCount = 0;
    compileWarnings.clear();
    return 0;
}
