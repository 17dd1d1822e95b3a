// The films of a scene (.FCM), with INCLUDE.
#include "fuzz/FuzzSupport.h"
#include "scene/Films.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunSceneFile(data, size, "SC001.FCM", [] { LoadSceneFilms("SC001.FCM"); }, false, false);
    return 0;
}
