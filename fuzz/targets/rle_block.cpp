// The block unpacker of films (UnpackRleBlock) and the palette picture
// unpacker (UnpackRlePbm) on a bare stream, into a target of a size the
// first byte chooses.
#include <vector>

#include "engine/Pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t capacity = size_t(data[0]) * 97;
    std::vector<uint8_t> source(data + 1, data + size);  // exact size, so a read past it is seen
    std::vector<uint8_t> target(capacity);
    UnpackRleBlock(source.data(), source.size(), target.data(), target.size());
    UnpackRlePbm(source.data(), source.size(), target.data(), target.size());
    return 0;
}
