// The shared text reader: a scrambled member loaded, descrambled and taken
// word by word as words, 16-bit numbers and floats, with a section search.
#include "engine/Files.h"
#include "engine/Text.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetFiles();
    ResetText();
    // The first byte chooses the order of the readers; the rest is the file.
    const uint8_t mode = size ? data[0] : 0;
    const std::vector<uint8_t> text = size ? fuzz::Bytes(data + 1, size - 1) : std::vector<uint8_t>();
    const int32_t slot = fuzz::OpenArchive("TEXT.PAK", {{"TEXT.TXT", text}});
    if (slot >= 0) {
        fuzz::Guarded([&] {
            if (LoadTextMember(slot, "TEXT.TXT", mode & 1) < 0) return;
            if (mode & 2) FindTextSection("[A]");
            char word[32];
            uint16_t u = 0;
            int16_t s = 0;
            float f = 0;
            for (int step = 0; textPos < textLen && step < 100000; ++step) {
                switch (((mode >> 2) + step) & 3) {
                case 0: ReadWord(textBuffer, word); break;
                case 1: ReadWordU16(textBuffer, u); break;
                case 2: ReadWordU16(textBuffer, s); break;
                default: ReadWordFloat(textBuffer, f); break;
                }
            }
        });
    }
    ResetFiles();
    ResetText();
    return 0;
}
