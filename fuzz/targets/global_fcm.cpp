// A film of GLOBAL.FCM, looked up by name (seeds name it A).
#include "fuzz/FuzzSupport.h"
#include "scene/Films.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunSceneFile(data, size, "GLOBAL.FCM", [] { LoadGlobalFilm("A"); }, false, true);
    return 0;
}
