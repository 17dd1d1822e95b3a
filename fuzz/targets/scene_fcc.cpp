// The portraits of a scene (.FCC).
#include "fuzz/FuzzSupport.h"
#include "scene/Portraits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunSceneFile(data, size, "SC001.FCC", [] { LoadScenePortraits("SC001.FCC"); }, false, false);
    return 0;
}
