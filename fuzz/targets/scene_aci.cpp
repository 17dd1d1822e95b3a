// The animations and shadow sets of a scene (.ACI), over the elements of a fixed description.
#include "fuzz/FuzzSupport.h"
#include "scene/Animas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunSceneFile(data, size, "SC001.ACI", [] { LoadSceneAnimas("SC001.ACI"); }, true, false);
    return 0;
}
