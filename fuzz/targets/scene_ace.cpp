// The areas of a scene (.ACE).
#include "fuzz/FuzzSupport.h"
#include "scene/Areas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunSceneFile(data, size, "SC001.ACE", [] { LoadSceneAreas("SC001.ACE"); }, false, false);
    return 0;
}
