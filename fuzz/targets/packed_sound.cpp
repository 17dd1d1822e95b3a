// Packed scene sounds and speech (.PSD, .S22: IMA ADPCM and GSM 06.10) and
// sample records (.S16).
#include <algorithm>
#include <vector>

#include "sound/Packed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> source(data, data + size);
    // What a header claims, within what the body could decode to (no codec
    // gives more than 10 bytes a byte): a valid image decodes whole in it, a
    // bad one has its output area zeroed, and no input asks for megabytes.
    const size_t need = std::min(UnpackedSize(source.data(), source.size()), SAMPLE_HEADER_SIZE + 10 * size);
    if (need > 0) {
        std::vector<uint8_t> out(need);
        UnpackSound(source.data(), source.size(), out.data(), out.size());
    }
    SampleRecord record;
    UnpackSoundRecord(source.data(), source.size(), record);
    SampleRecord plain;
    if (ParseSampleRecord(source.data(), source.size(), plain)) SampleRecordImage(plain);
    return 0;
}
