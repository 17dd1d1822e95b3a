// The insertions of a scene (.ICS).
#include "fuzz/FuzzSupport.h"
#include "scene/Insertions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunSceneFile(data, size, "SC001.ICS", [] { LoadSceneInsertions("SC001.ICS"); }, false, false);
    return 0;
}
