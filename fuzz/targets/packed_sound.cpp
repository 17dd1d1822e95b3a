// Packed scene sounds and speech (.PSD, .S22: IMA ADPCM and GSM 06.10) and
// sample records (.S16).
#include <vector>

#include "sound/Packed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> source(data, data + size);
    const size_t need = UnpackedSize(source.data(), source.size());
    if (need > 0 && need <= (64u << 20)) {
        std::vector<uint8_t> out(need);
        UnpackSound(source.data(), source.size(), out.data(), out.size());
    }
    SampleRecord record;
    UnpackSoundRecord(source.data(), source.size(), record);
    SampleRecord plain;
    if (ParseSampleRecord(source.data(), source.size(), plain)) SampleRecordImage(plain);
    return 0;
}
