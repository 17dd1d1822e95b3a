// The sound names of a scene (.SSD).
#include "fuzz/FuzzSupport.h"
#include "scene/SceneSounds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunSceneFile(data, size, "SC001.SSD", [] { LoadSceneSounds("SC001.SSD"); }, false, false);
    return 0;
}
