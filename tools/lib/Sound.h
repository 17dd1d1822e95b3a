// Writers of the game's sound forms and a small WAV reader/writer, shared by
// nbdata, the demo builder and the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sound/Packed.h"

namespace nbtools {

struct ImaEncoded {
    PackedSoundHeader header;
    std::vector<uint8_t> body;
};

// Standard IMA ADPCM encoding into the game's layout (no block headers,
// mono words of 8 codes, stereo groups of a left and a right word). The
// input is padded with its last sample to whole words or groups. loopFrame is
// the frame the loop starts at, rounded down to a word or group; a loop frame
// at or past the end puts the loop point at the end of the body (no loop).
ImaEncoded EncodeImaMono(const std::vector<int16_t>& samples, uint32_t loopFrame);
ImaEncoded EncodeImaStereo(const std::vector<int16_t>& interleaved, uint32_t loopFrame);

// .S16: one sample record (12-byte header, body).
std::vector<uint8_t> MakeS16(const std::vector<int16_t>& samples, uint32_t loopStartBytes = 0,
                             uint32_t loopLengthBytes = 0);
// .PSD / .S22 with IMA mono: packed header, record header, body.
std::vector<uint8_t> MakePackedSound(const std::vector<int16_t>& samples, uint32_t loopStartBytes = 0,
                                     uint32_t loopLengthBytes = 0);
// .PSD / .S22 around an already packed GSM 06.10 body (65-byte blocks) for
// codec 0x35 (or 0x34); the record length defaults to the decoded length.
std::vector<uint8_t> MakePackedGsm(const std::vector<uint8_t>& body, uint32_t codec = CODEC_GSM_16,
                                   int64_t recordLength = -1);
// .PMS: packed header (IMA stereo), then the body.
std::vector<uint8_t> MakePms(const std::vector<int16_t>& interleaved, uint32_t loopFrame);

struct WavData {
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;           // 8 or 16
    std::vector<uint8_t> pcm;     // little-endian samples as stored
    std::vector<int16_t> Samples16() const;  // 16-bit view (8-bit converted)
};

// Reads PCM WAV (format 1, 8 or 16 bits); false with a reason otherwise.
bool ParseWav(const std::vector<uint8_t>& file, WavData& out, std::string* error = nullptr);
std::vector<uint8_t> MakeWav(const WavData& wav);

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& data);

}  // namespace nbtools
