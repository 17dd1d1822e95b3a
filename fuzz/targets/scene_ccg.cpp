// A scene description (.CCG): elements, walk triangles, perspective, lights, colours.
#include "fuzz/FuzzSupport.h"
#include "scene/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunSceneFile(data, size, "SC001.CCG", [] { LoadSceneDescription("SC001.CCG"); AddElementSprites(); }, false, false);
    return 0;
}
