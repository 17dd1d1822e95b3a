// An archive as a whole: the header and directory, then every member opened
// by its name and read in pieces, by size and whole.
#include <string>
#include <vector>

#include "engine/Files.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetFiles();
    const std::string path = fuzz::WriteScratch("FUZZ.PAK", data, size);
    const int32_t slot = OpenPak(path.c_str(), nullptr);
    if (slot >= 0) {
        static std::vector<uint8_t> buffer(1 << 16);
        const uint32_t count = pakTable[slot].count;
        for (uint32_t i = 0; i < count && i < 64; ++i) {
            const std::string name = pakTable[slot].directory[i].name;
            PakFileExists(slot, name.c_str());
            const int32_t h = OpenPakFile(slot, name.c_str());
            if (h >= 0) {
                for (int piece = 0; piece < 8; ++piece)
                    if (ReadPakFile(h, buffer.data(), 1000u + 3000u * piece) < 0) break;
                ReadPakFile(h, nullptr, 0);
                ClosePakFile(h);
            }
            GetPakFileSize(slot, name.c_str());
            LoadPakFile(slot, name.c_str(), buffer.data(), uint32_t(buffer.size()));
        }
        ClosePak(slot);
    }
    ResetFiles();
    return 0;
}
