/*
 * Builds the game's sound files from 16-bit PCM, and reads and writes plain PCM WAV files. Encode
 * runs one Lane per channel through IMA ADPCM, packs eight 4-bit codes into each 32-bit word and
 * fills a PackedSoundHeader. MakePackedSound and MakePms wrap that output with HeaderBytes, while
 * MakePackedGsm builds a header around a GSM body that is already encoded. ParseWav and Samples16
 * turn WAV bytes into the samples these writers take, and ReadWholeFile and WriteWholeFile move
 * whole files.
 */
#include "tools/lib/Sound.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "sound/SNDLIB/IMAADPCM.h"
#include "tools/lib/Bytes.h"

namespace nbtools {
namespace {

// Encoder state for one channel: pred mirrors the decoder's reconstructed sample and index is its
// position in imaStepTable, both carried from one sample to the next.
struct Lane {
    int32_t pred = 0;
    int32_t index = 0;
    // Quantises the difference from pred into a sign bit (8) and three magnitude bits (4, 2, 1),
    // then moves pred and index as the decoder would. Example: step 16 with the sample 13 below
    // pred gives code 8|2|1 = 11, and pred moves by -(2 + 8 + 4) = -14.
    uint32_t Encode(int32_t sample) {
        const int32_t step = imaStepTable[index];
        int32_t diff = sample - pred;
        uint32_t code = 0;
        if (diff < 0) {
            code = 8;
            diff = -diff;
        }
        int32_t t = step;
        if (diff >= t) { code |= 4; diff -= t; }
        t >>= 1;
        if (diff >= t) { code |= 2; diff -= t; }
        t >>= 1;
        if (diff >= t) code |= 1;
        // Follow the decoder exactly so that the two stay in step.
        int32_t d = step >> 3;
        if (code & 4) d += step;
        if (code & 2) d += step >> 1;
        if (code & 1) d += step >> 2;
        if (code & 8) d = -d;
        pred += d;
        // Clamp to the 16-bit sample range.
        if (pred > 32767) pred = 32767;
        if (pred < -32768) pred = -32768;
        // The index moves by the table entry for this code and is held within 0 to 88.
        index += imaIndexTable[code];
        if (index < 0) index = 0;
        if (index > 88) index = 88;
        return code;
    }
};

// The index the first step should start from: near the first difference.
int32_t StartIndex(int32_t diff) {
    // Only the size of the first difference matters; the loop picks the first step at least that
    // large, or 88 if none is.
    if (diff < 0) diff = -diff;
    int32_t i = 0;
    while (i < 88 && imaStepTable[i] < diff) ++i;
    return i;
}

ImaEncoded Encode(const std::vector<int16_t>& in, int channels, uint32_t loopFrame) {
    // In stereo an odd trailing sample is dropped, because frames rounds down.
    const size_t frames = in.size() / channels;
    // Frames are rounded up to whole groups of 8: 13 frames encode as 16, and the last three
    // repeat frame 12.
    const size_t padded = (frames + 7) / 8 * 8;
    auto at = [&](size_t f, int c) -> int32_t {
        // With no frames the predictor starts at 0, and the body stays empty because padded is 0.
        if (frames == 0) return 0;
        return in[(f < frames ? f : frames - 1) * channels + c];
    };
    ImaEncoded e;
    Lane lanes[2];
    for (int c = 0; c < channels; ++c) {
        // Starting the predictor at the first sample makes the first code see a zero difference.
        lanes[c].pred = at(0, c);
        lanes[c].index = frames > 1 ? StartIndex(at(1, c) - at(0, c)) : 0;
    }
    e.header.codec = channels == 1 ? CODEC_IMA_MONO : CODEC_IMA_STEREO;
    e.header.leftPredictor = static_cast<int16_t>(lanes[0].pred);
    e.header.rightPredictor = static_cast<int16_t>(channels == 2 ? lanes[1].pred : 0);
    // One index for both lanes.
    if (channels == 2) lanes[1].index = lanes[0].index;
    // The header carries a single step index, so in stereo both lanes start from lane 0's index.
    e.header.stepIndex = static_cast<uint8_t>(lanes[0].index);
    // Each group of 8 frames yields one word per channel, left then right in stereo, with frame
    // k's code in bits 4k to 4k+3.
    for (size_t f = 0; f < padded; f += 8) {
        for (int c = 0; c < channels; ++c) {
            uint32_t word = 0;
            for (int k = 0; k < 8; ++k) word |= lanes[c].Encode(at(f + k, c)) << (4 * k);
            Put32(e.body, word);
        }
    }
    // unit is the number of bytes one 8-frame group takes: 4 in mono, 8 in stereo.
    const uint32_t unit = 4u * channels;
    e.header.compressedLength = static_cast<uint32_t>(e.body.size());
    // Each byte holds two codes, which decode to two 16-bit samples, so each compressed byte gives
    // 4 decoded bytes.
    e.header.decodedLength = 4 * e.header.compressedLength;
    const uint64_t loopUnit = loopFrame / 8;
    // Example: stereo, loopFrame 20 of 40 frames gives 20/8 = 2 groups of 8 bytes, so the loop
    // point is byte 16 of the body.
    e.header.loopPoint = loopFrame >= frames ? e.header.compressedLength : static_cast<uint32_t>(loopUnit * unit);
    return e;
}

// Serialises the header into a buffer of PACKED_HEADER_SIZE bytes, which callers then append to.
std::vector<uint8_t> HeaderBytes(const PackedSoundHeader& h) {
    std::vector<uint8_t> v(PACKED_HEADER_SIZE);
    WritePackedSoundHeader(h, v.data());
    return v;
}

}  // namespace

ImaEncoded EncodeImaMono(const std::vector<int16_t>& samples, uint32_t loopFrame) {
    return Encode(samples, 1, loopFrame);
}

ImaEncoded EncodeImaStereo(const std::vector<int16_t>& interleaved, uint32_t loopFrame) {
    return Encode(interleaved, 2, loopFrame);
}

// The record header holds three 32-bit values: the byte length of the samples (two bytes per
// sample), the loop start and the loop length. The raw samples follow it.
std::vector<uint8_t> MakeS16(const std::vector<int16_t>& samples, uint32_t loopStartBytes, uint32_t loopLengthBytes) {
    std::vector<uint8_t> v;
    Put32(v, static_cast<uint32_t>(samples.size() * 2));
    Put32(v, loopStartBytes);
    Put32(v, loopLengthBytes);
    for (int16_t s : samples) Put16(v, static_cast<uint16_t>(s));
    return v;
}

std::vector<uint8_t> MakePackedSound(const std::vector<int16_t>& samples, uint32_t loopStartBytes,
                                     uint32_t loopLengthBytes) {
    // Loops are given in the record header, in bytes of 16-bit samples, so the IMA loop point in
    // the packed header is cleared.
    const ImaEncoded e = EncodeImaMono(samples, 0);
    PackedSoundHeader h = e.header;
    h.loopPoint = 0;
    std::vector<uint8_t> v = HeaderBytes(h);
    // The record length counts 16-bit PCM bytes, not the compressed body.
    Put32(v, static_cast<uint32_t>(samples.size() * 2));
    Put32(v, loopStartBytes);
    Put32(v, loopLengthBytes);
    v.insert(v.end(), e.body.begin(), e.body.end());
    return v;
}

std::vector<uint8_t> MakePackedGsm(const std::vector<uint8_t>& body, uint32_t codec, int64_t recordLength) {
    PackedSoundHeader h;
    h.codec = codec;
    h.compressedLength = static_cast<uint32_t>(body.size());
    // CODEC_GSM_8 decodes GSM_BLOCK_SAMPLES per block; any other codec counts twice that.
    const uint32_t per = codec == CODEC_GSM_8 ? GSM_BLOCK_SAMPLES : GSM_BLOCK_SAMPLES * 2;
    // Only whole GSM_BLOCK_BYTES blocks count, so the bytes of a partial last block add nothing to
    // decodedLength.
    h.decodedLength = static_cast<uint32_t>(body.size() / GSM_BLOCK_BYTES) * per;
    std::vector<uint8_t> v = HeaderBytes(h);
    Put32(v, recordLength < 0 ? h.decodedLength : static_cast<uint32_t>(recordLength));
    // No loop: the start and the length are both zero.
    Put32(v, 0);
    Put32(v, 0);
    v.insert(v.end(), body.begin(), body.end());
    return v;
}

// Unlike MakePackedSound there is no record header, and the loop point comes from the encoder.
std::vector<uint8_t> MakePms(const std::vector<int16_t>& interleaved, uint32_t loopFrame) {
    const ImaEncoded e = EncodeImaStereo(interleaved, loopFrame);
    std::vector<uint8_t> v = HeaderBytes(e.header);
    v.insert(v.end(), e.body.begin(), e.body.end());
    return v;
}

std::vector<int16_t> WavData::Samples16() const {
    std::vector<int16_t> s;
    if (bits == 8) {
        // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        for (uint8_t b : pcm) s.push_back(static_cast<int16_t>((int(b) - 128) << 8));
    } else {
        // A dangling odd byte is ignored.
        for (size_t i = 0; i + 1 < pcm.size(); i += 2) s.push_back(static_cast<int16_t>(Get16(&pcm[i])));
    }
    return s;
}

bool ParseWav(const std::vector<uint8_t>& f, WavData& out, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    // A RIFF header is 12 bytes (tag, size, form type), and the chunks start after it.
    if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 || std::memcmp(f.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF WAVE file");
    bool haveFmt = false, haveData = false;
    size_t p = 12;
    // Walks the chunks for as long as a full 8-byte chunk header fits; the RIFF size field is
    // never consulted.
    while (p + 8 <= f.size()) {
        const uint32_t len = Get32(&f[p + 4]);
        const size_t body = p + 8;
        const size_t avail = f.size() - body;
        // A chunk that claims more bytes than remain is read only as far as the file goes.
        const size_t n = len < avail ? len : avail;
        if (std::memcmp(&f[p], "fmt ", 4) == 0) {
            if (n < 16) return fail("short fmt chunk");
            // Format tag 1 is uncompressed PCM; channels, rate and bits sit at offsets 2, 4 and 14
            // of the fmt body.
            if (Get16(&f[body]) != 1) return fail("not PCM");
            out.channels = Get16(&f[body + 2]);
            out.rate = Get32(&f[body + 4]);
            out.bits = Get16(&f[body + 14]);
            if (out.channels < 1 || out.channels > 2 || (out.bits != 8 && out.bits != 16))
                return fail("only 8 or 16-bit mono or stereo");
            haveFmt = true;
        } else if (std::memcmp(&f[p], "data", 4) == 0) {
            // A later data chunk replaces an earlier one, and fmt and data may come in either
            // order.
            out.pcm.assign(f.begin() + body, f.begin() + body + n);
            haveData = true;
        }
        // Chunks are padded to an even length, so an odd size skips one more byte.
        p = body + n + (n & 1);
    }
    if (!haveFmt || !haveData) return fail("missing fmt or data chunk");
    const size_t block = out.channels * (out.bits / 8u);
    // Trims to whole frames: 10 bytes of 16-bit stereo, at 4 bytes per frame, keep 8.
    out.pcm.resize(out.pcm.size() / block * block);
    return true;
}

std::vector<uint8_t> MakeWav(const WavData& w) {
    std::vector<uint8_t> v;
    const uint32_t block = w.channels * (w.bits / 8u);
    PutTag(v, "RIFF");
    // 36 covers the WAVE tag, the 8-byte fmt chunk header with its 16-byte body, and the data
    // chunk's 8-byte header.
    Put32(v, static_cast<uint32_t>(36 + w.pcm.size()));
    PutTag(v, "WAVE");
    PutTag(v, "fmt ");
    Put32(v, 16);
    Put16(v, 1);
    Put16(v, w.channels);
    Put32(v, w.rate);
    // Bytes per second: the rate times the bytes in one frame.
    Put32(v, w.rate * block);
    Put16(v, static_cast<uint16_t>(block));
    Put16(v, w.bits);
    PutTag(v, "data");
    Put32(v, static_cast<uint32_t>(w.pcm.size()));
    v.insert(v.end(), w.pcm.begin(), w.pcm.end());
    return v;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    // Reaching the end of the file is normal; only a hard stream error counts as failure.
    return !f.bad();
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // The stream's state after the write reports a short or failed write.
    return static_cast<bool>(f);
}

}  // namespace nbtools
