// The persons of a scene (.PCS) with their walk frames.
#include "fuzz/FuzzSupport.h"
#include "scene/Persons.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunSceneFile(data, size, "SC001.PCS", [] { LoadScenePersons("SC001.PCS"); }, false, false);
    return 0;
}
