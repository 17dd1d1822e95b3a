// The dialogue lines of a scene (.DCN).
#include "fuzz/FuzzSupport.h"
#include "scene/Dialogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunSceneFile(data, size, "SC001.DCN", [] { LoadSceneDialogLines("SC001.DCN"); }, false, false);
    return 0;
}
