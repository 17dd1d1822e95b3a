// An insertion of GLOBAL.ICS, looked up by name (seeds name it A).
#include "fuzz/FuzzSupport.h"
#include "scene/Insertions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunSceneFile(data, size, "GLOBAL.ICS", [] { LoadGlobalInsertion("A"); }, false, true);
    return 0;
}
