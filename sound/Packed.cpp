/*
 * Converts between the little-endian byte layouts and the header and record structs, and turns
 * packed images into playable 16-bit records. A packed image is the 24-byte packed header, the
 * 12-byte record header and the body, except IMA stereo, whose body follows the packed header
 * directly. UnpackSound validates the header against the bytes present, sizes its output from both
 * the header and the destination room, and passes the body to the IMA or GSM decoders.
 * UnpackSoundRecord decodes only the codecs that give 16-bit mono and replaces the rest with
 * bounded silence; ParseSampleRecord then trims the length and loop to the body.
 */
#include "sound/Packed.h"

#include <algorithm>
#include <cstring>

#include "sound/SNDLIB/GSM610.h"
#include "sound/SNDLIB/IMAADPCM.h"

namespace {

// Byte-wise little-endian reads and writes, the same on any host byte order.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A silent body is never made larger than this, whatever a header claims.
constexpr uint32_t MAX_SILENT_BYTES = 32u << 20;
// Decoded bytes per body byte: IMA gives 4, GSM 640 per 65.
constexpr uint64_t MAX_DECODE_RATIO = 10;

// The image's body offset: bare IMA stereo streams have no record header.
size_t BodyOffset(uint32_t codec) {
    return codec == CODEC_IMA_STEREO ? PACKED_HEADER_SIZE : PACKED_HEADER_SIZE + SAMPLE_HEADER_SIZE;
}

// Decoded output bytes the codec gives for the header's body.
uint64_t DecodedBytes(const PackedSoundHeader& h) {
    // GSM sizes count whole 65-byte blocks only: compressedLength 130 gives 2 blocks, 1280 bytes
    // at 16 bits or 640 at 8, and a partial trailing block is ignored. IMA takes decodedLength,
    // which validation ties to 4 times the compressed length.
    switch (h.codec) {
        case CODEC_IMA_MONO:
        case CODEC_IMA_STEREO: return h.decodedLength;
        case CODEC_GSM_16: return uint64_t(h.compressedLength / GSM_BLOCK_BYTES) * GSM_BLOCK_SAMPLES * 2;
        case CODEC_GSM_8: return uint64_t(h.compressedLength / GSM_BLOCK_BYTES) * GSM_BLOCK_SAMPLES;
        default: return 0;
    }
}

}  // namespace

// p must hold 24 bytes; every field is read at a fixed offset.
PackedSoundHeader ReadPackedSoundHeader(const uint8_t* p) {
    PackedSoundHeader h;
    h.codec = U32(p);
    h.compressedLength = U32(p + 4);
    h.decodedLength = U32(p + 8);
    h.loopPoint = U32(p + 12);
    h.leftPredictor = static_cast<int16_t>(U16(p + 16));
    h.stepIndex = p[18];
    h.unused1 = p[19];
    h.rightPredictor = static_cast<int16_t>(U16(p + 20));
    h.unused2 = U16(p + 22);
    return h;
}

void WritePackedSoundHeader(const PackedSoundHeader& h, uint8_t* p) {
    Put32(p, h.codec);
    Put32(p + 4, h.compressedLength);
    Put32(p + 8, h.decodedLength);
    Put32(p + 12, h.loopPoint);
    Put16(p + 16, static_cast<uint16_t>(h.leftPredictor));
    p[18] = h.stepIndex;
    p[19] = h.unused1;
    Put16(p + 20, static_cast<uint16_t>(h.rightPredictor));
    Put16(p + 22, h.unused2);
}

bool ValidatePackedSoundHeader(const PackedSoundHeader& h, size_t bodyAvailable) {
    // Checked first for every codec, so no header can claim more body than the file holds.
    if (h.compressedLength > bodyAvailable) return false;
    switch (h.codec) {
        case CODEC_IMA_MONO:
        case CODEC_IMA_STEREO: {
            // IMA mono works in 4-byte words and stereo in 8-byte groups: a mono body of 400 bytes
            // needs decodedLength 1600 and a loop point that is a multiple of 4 no greater than
            // 400.
            const uint32_t unit = h.codec == CODEC_IMA_MONO ? 4 : 8;
            return h.stepIndex <= 88 && h.compressedLength % unit == 0 &&
                   uint64_t(h.decodedLength) == 4 * uint64_t(h.compressedLength) &&
                   h.loopPoint <= h.compressedLength && h.loopPoint % unit == 0;
        }
        case CODEC_GSM_8:
        case CODEC_GSM_16:
            // Whole blocks decode; the decoded length is trusted within them.
            return true;
        default: return false;
    }
}

bool ParseSampleRecord(const uint8_t* data, size_t size, SampleRecord& out) {
    if (data == nullptr || size < SAMPLE_HEADER_SIZE) return false;
    const size_t avail = size - SAMPLE_HEADER_SIZE;
    // The length is capped at the bytes present and then made even: a claim of 101 with 200 bytes
    // present gives 100, and a claim of 500 with 51 present gives 50.
    out.length = static_cast<uint32_t>(std::min<uint64_t>(U32(data), avail)) & ~1u;
    out.loopStart = U32(data + 4);
    out.loopLength = U32(data + 8);
    out.body.assign(data + SAMPLE_HEADER_SIZE, data + SAMPLE_HEADER_SIZE + out.length);
    // The loop must lie inside the body on whole samples.
    out.loopStart &= ~1u;
    out.loopLength &= ~1u;
    // With length 100, loopStart 90 and loopLength 40, the loop is cut to 10 bytes. A start at or
    // past the end removes the loop, and no loop means start 0.
    if (out.loopStart >= out.length) out.loopLength = 0;
    // The min keeps the subtraction from wrapping when loopStart is past the length.
    if (out.loopLength > out.length - std::min(out.loopStart, out.length))
        out.loopLength = out.length - out.loopStart;
    if (out.loopLength == 0) out.loopStart = 0;
    return true;
}

std::vector<uint8_t> SampleRecordImage(const SampleRecord& r) {
    // The header carries the record's fields as stored, and the body is written whole even when
    // length differs from its size.
    std::vector<uint8_t> img(SAMPLE_HEADER_SIZE + r.body.size());
    Put32(img.data(), r.length);
    Put32(img.data() + 4, r.loopStart);
    Put32(img.data() + 8, r.loopLength);
    if (!r.body.empty()) std::memcpy(img.data() + SAMPLE_HEADER_SIZE, r.body.data(), r.body.size());
    return img;
}

size_t UnpackedSize(const uint8_t* source, size_t sourceSize) {
    if (source == nullptr || sourceSize < PACKED_HEADER_SIZE + SAMPLE_HEADER_SIZE) return 0;
    const PackedSoundHeader h = ReadPackedSoundHeader(source);
    // The decoded size is capped at 8 × MAX_SILENT_BYTES (256 MiB), so no header can ask for a
    // larger buffer.
    return SAMPLE_HEADER_SIZE + static_cast<size_t>(std::min<uint64_t>(DecodedBytes(h), MAX_SILENT_BYTES * 8ull));
}

size_t UnpackSound(const uint8_t* source, size_t sourceSize, uint8_t* destination, size_t destinationSize) {
    if (source == nullptr || destination == nullptr || sourceSize < PACKED_HEADER_SIZE + SAMPLE_HEADER_SIZE ||
        destinationSize < SAMPLE_HEADER_SIZE)
        return 0;
    const PackedSoundHeader h = ReadPackedSoundHeader(source);
    // The record header is copied before the codec is checked; for IMA stereo the decoded output
    // then writes over it from destination[0].
    std::memcpy(destination, source + PACKED_HEADER_SIZE, SAMPLE_HEADER_SIZE);
    const size_t bodyAt = BodyOffset(h.codec);
    uint8_t* out = h.codec == CODEC_IMA_STEREO ? destination : destination + SAMPLE_HEADER_SIZE;
    const size_t room = destinationSize - static_cast<size_t>(out - destination);
    // Body bytes are counted from bodyAt, so for IMA stereo the 12 bytes after the packed header
    // count as body.
    if (!ValidatePackedSoundHeader(h, sourceSize - bodyAt)) {
        if (h.codec != CODEC_IMA_STEREO) std::memset(out, 0, room);
        return 0;
    }
    const uint8_t* body = source + bodyAt;
    switch (h.codec) {
        case CODEC_IMA_MONO:
        case CODEC_IMA_STEREO: {
            ImaDecoderState st;
            st.header = h;
            st.source = body;
            st.sourceSize = h.compressedLength;
            st.destination = out;
            const uint32_t unit = h.codec == CODEC_IMA_MONO ? 16 : 32;
            // Output is rounded down to whole 16-byte (mono) or 32-byte (stereo) units, the
            // decoded size of the 4- and 8-byte compressed units, and never exceeds room.
            // decodedLength 1000 with 700 bytes of room gives 688 for mono or 672 for stereo.
            st.outputCount = static_cast<uint32_t>(std::min<uint64_t>(h.decodedLength, room)) / unit * unit;
            const size_t n = st.outputCount;
            if (h.codec == CODEC_IMA_MONO)
                ImaDecodeMono(st, false);
            else
                ImaDecodeStereo(st, false);
            // Returns the planned output count, not a count reported by the decoder.
            return n;
        }
        case CODEC_GSM_16:
        case CODEC_GSM_8: {
            const size_t per = h.codec == CODEC_GSM_16 ? 640 : 320;
            // Blocks are limited by both the body and the room, at 640 output bytes per block for
            // 16-bit and 320 for 8-bit: 3 blocks with 1000 bytes of room decode 1 block at 16
            // bits.
            const size_t blocks = std::min<size_t>(h.compressedLength / GSM_BLOCK_BYTES, room / per);
            return h.codec == CODEC_GSM_16 ? GsmDecode16(body, blocks * GSM_BLOCK_BYTES, out)
                                           : GsmDecode8(body, blocks * GSM_BLOCK_BYTES, out);
        }
        default: return 0;
    }
}

bool UnpackSoundRecord(const uint8_t* source, size_t sourceSize, SampleRecord& out) {
    if (source == nullptr || sourceSize < PACKED_HEADER_SIZE + SAMPLE_HEADER_SIZE) return false;
    const PackedSoundHeader h = ReadPackedSoundHeader(source);
    const uint8_t* rec = source + PACKED_HEADER_SIZE;
    // Only IMA mono and GSM to 16-bit give 16-bit mono; their body is measured after both headers.
    const bool playable = (h.codec == CODEC_IMA_MONO || h.codec == CODEC_GSM_16) &&
                          ValidatePackedSoundHeader(h, sourceSize - PACKED_HEADER_SIZE - SAMPLE_HEADER_SIZE);
    std::vector<uint8_t> img;
    if (playable) {
        img.resize(SAMPLE_HEADER_SIZE + static_cast<size_t>(DecodedBytes(h)));
        size_t n = UnpackSound(source, sourceSize, img.data(), img.size());
        // A GSM sound is as long as its header says, within what its blocks gave.
        if (h.codec == CODEC_GSM_16) n = std::min<size_t>(n, h.decodedLength);
        img.resize(SAMPLE_HEADER_SIZE + n);
    } else {
        // Silence of the length the record claims, within what the header says it decodes to and
        // what the body present could decode to (no codec gives more than 10 bytes a byte).
        const uint64_t bodyBytes = sourceSize - PACKED_HEADER_SIZE - SAMPLE_HEADER_SIZE;
        // Record length 5000, decodedLength 8000 and 300 body bytes give min(5000, 8000, 32 MiB,
        // 3000), which is 3000 silent bytes.
        const uint32_t claimed = static_cast<uint32_t>(
            std::min<uint64_t>({U32(rec), h.decodedLength, MAX_SILENT_BYTES, bodyBytes * MAX_DECODE_RATIO}));
        img.assign(SAMPLE_HEADER_SIZE + claimed, 0);
        // The packed record header is kept, so its loop fields reach ParseSampleRecord, which caps
        // the length to the silent body.
        std::memcpy(img.data(), rec, SAMPLE_HEADER_SIZE);
    }
    return ParseSampleRecord(img.data(), img.size(), out);
}
