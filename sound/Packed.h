// Sound file forms: the in-memory sample record, the 24-byte packed header,
// and the unpacking of packed scene sounds and speech.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t PACKED_HEADER_SIZE = 24;
constexpr uint32_t SAMPLE_HEADER_SIZE = 12;

constexpr uint32_t CODEC_IMA_MONO = 0x32;
constexpr uint32_t CODEC_IMA_STEREO = 0x33;
constexpr uint32_t CODEC_GSM_8 = 0x34;
constexpr uint32_t CODEC_GSM_16 = 0x35;

// GSM 06.10 in the two-frame packing: 65 bytes give 320 samples.
constexpr uint32_t GSM_BLOCK_BYTES = 65;
constexpr uint32_t GSM_BLOCK_SAMPLES = 320;

struct PackedSoundHeader {
    uint32_t codec = 0;
    uint32_t compressedLength = 0;
    uint32_t decodedLength = 0;
    uint32_t loopPoint = 0;  // offset in the compressed body
    int16_t leftPredictor = 0;
    uint8_t stepIndex = 0;
    uint8_t unused1 = 0;
    int16_t rightPredictor = 0;
    uint16_t unused2 = 0;
};

PackedSoundHeader ReadPackedSoundHeader(const uint8_t* p);
void WritePackedSoundHeader(const PackedSoundHeader& h, uint8_t* p);

// Whether the header describes a body that the decoders can take as it is:
// known codec, step index 0..88, IMA lengths decoded = 4 x compressed in whole
// words (mono) or groups (stereo), loop point inside the body on that grid;
// GSM decodes its whole blocks whatever its decoded length says. bodyAvailable
// is the number of body bytes that follow the header in the file.
bool ValidatePackedSoundHeader(const PackedSoundHeader& h, size_t bodyAvailable);

// A playable sound: 16-bit mono PCM at 22050 Hz. In files (.S16) and archive
// members it is the 12-byte header {length, loop start, loop length} and the
// body; in memory the body is owned by the record.
struct SampleRecord {
    uint32_t length = 0;      // bytes of body that play
    uint32_t loopStart = 0;   // bytes
    uint32_t loopLength = 0;  // bytes, 0 = no loop
    std::vector<uint8_t> body;
};

// The record of a .S16 image (or a directly loaded member). The length is
// kept to the bytes present and made even; a loop that runs past the end is
// cut to it. False when the image is shorter than its 12-byte header.
bool ParseSampleRecord(const uint8_t* data, size_t size, SampleRecord& out);
std::vector<uint8_t> SampleRecordImage(const SampleRecord& r);

// Decodes a .PSD or .S22 image (header, record header, body) as the game does:
// the record header goes to destination[0..12) and the decoded output behind
// it; IMA stereo (0x33) writes bare interleaved PCM from destination[0].
// Nothing is read past sourceSize or written past destinationSize; an image
// whose header does not validate decodes nothing (the output area is zeroed).
// Returns the bytes of decoded output written (not counting the 12 bytes).
size_t UnpackSound(const uint8_t* source, size_t sourceSize, uint8_t* destination, size_t destinationSize);

// Bytes UnpackSound needs for the image's destination (12 + decoded output),
// 0 when the image is too short for its headers.
size_t UnpackedSize(const uint8_t* source, size_t sourceSize);

// A packed scene sound or speech sample as a playable record; a GSM sound
// plays the header's decoded length, at most what its whole blocks give.
// Codecs that do
// not give 16-bit mono (unknown ones, IMA stereo, GSM to 8-bit) or a header
// that does not validate give a silent body of the record's length (capped at
// the decoded length the header claims). False only for an image too short to
// hold its two headers.
bool UnpackSoundRecord(const uint8_t* source, size_t sourceSize, SampleRecord& out);
