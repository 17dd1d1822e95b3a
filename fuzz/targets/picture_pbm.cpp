// A palette picture (.PBM) with its run-length stream: the scene loader's
// unpacked copy drawn to the screen, and the tools' decoder.
#include <cstdlib>
#include <string>

#include "engine/Files.h"
#include "engine/Pixels.h"
#include "fuzz/FuzzSupport.h"
#include "scene/LoaderSupport.h"
#include "tools/lib/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetFiles();
    fuzz::UseDrawSurface();
    const std::vector<uint8_t> bytes = fuzz::Bytes(data, size);
    const int32_t slot = fuzz::OpenArchive("PIC.PAK", {{"P.PBM", bytes}});
    if (slot >= 0) {
        void* picture = nullptr;
        uint32_t n = 0;
        fuzz::Guarded([&] { picture = LoadUnpackedPbm(slot, "P.PBM", n); });
        if (picture && n >= PBM_HEADER_BYTES) DrawPbmToScreen(3, 5, static_cast<const PbmPicture*>(picture));
        std::free(picture);
    }
    ResetFiles();
    nbtools::PbmImage image;
    std::string error;
    if (nbtools::DecodePbm(bytes, image, &error)) nbtools::RgbaFromPbm(image);
    return 0;
}
