// The crash handler's map file (wmap.map): sections, publics and line
// blocks, looked up at a few addresses.
#include <string>

#include "engine/Crash.h"
#include "engine/Files.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetFiles();
    const std::string path = fuzz::WriteScratch("wmap.map", data, size);
    for (uint64_t address : {0x100ull, 0x402011ull, 0x404030ull, 0xFFFFFFFFull})
        LookupMapLocationIn(path.c_str(), address, 0x403000);
    ResetFiles();
    return 0;
}
