// A 16-bit picture (.BM): the scene loader's member copy drawn to the
// screen, and the tools' decoder.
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
    // The input becomes the only member, P.BM, of an archive, so the scene loader reads it through
    // its archive path.
    const int32_t slot = fuzz::OpenArchive("PIC.PAK", {{"P.BM", bytes}});
    if (slot >= 0) {
        void* picture = nullptr;
        fuzz::Guarded([&] {
            uint32_t n = 0;
            picture = LoadPictureMember(slot, "P.BM", n);
        });
        // Drawn only when the loader returned a picture.
        if (picture) DrawPictureToScreen(3, 5, static_cast<const Picture*>(picture));
        std::free(picture);
    }
    ResetFiles();
    nbtools::BmImage image;
    std::string error;
    // The tools' decoder reads the same bytes directly, with no archive involved.
    if (nbtools::DecodeBm(bytes, image, &error)) nbtools::RgbaFromBm(image);
    return 0;
}
