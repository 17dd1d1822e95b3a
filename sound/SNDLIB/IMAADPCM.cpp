/*
 * Turns 4-bit IMA ADPCM codes into little-endian 16-bit PCM for a mono body or an interleaved
 * stereo body. Decode keeps each channel's predictor and step index in locals and feeds every
 * nibble through Step. At the end it stores them, the read position and the body count back into
 * the state, so the next call resumes where this one stopped. At the loop point the predictors are
 * saved; at the body's end they are restored and, with looping on, the source rewinds.
 */
#include "sound/SNDLIB/IMAADPCM.h"

#include <cstring>

const int16_t imaStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const int8_t imaIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

namespace {

inline int32_t ClampIndex(int32_t i) { return i < 0 ? 0 : (i > 88 ? 88 : i); }

// One code: the predictor and index advance in place; returns the sample.
inline int32_t Step(uint32_t code, int32_t& pred, int32_t& index) {
    // Example: index 0 gives step 7; code 5 makes diff 0 + 7 + 1 = 8 and moves the index to 0 + 4
    // = 4.
    const int32_t step = imaStepTable[index];
    int32_t diff = step >> 3;
    if (code & 4) diff += step;
    if (code & 2) diff += step >> 1;
    if (code & 1) diff += step >> 2;
    if (code & 8) diff = -diff;
    pred += diff;
    // Clamped to the int16 range so Put can't wrap a large sum to the other sign.
    if (pred > 32767) pred = 32767;
    if (pred < -32768) pred = -32768;
    index = ClampIndex(index + imaIndexTable[code]);
    return pred;
}

inline uint32_t Word(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void Put(uint8_t* d, int32_t v) {
    d[0] = static_cast<uint8_t>(v & 0xFF);
    d[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// unit: body bytes per word (mono 4) or group (stereo 8); out: output bytes
// per unit (16 or 32).
template <bool Stereo>
void Decode(ImaDecoderState& s, bool loop) {
    constexpr uint32_t unit = Stereo ? 8 : 4;
    constexpr uint32_t out = Stereo ? 32 : 16;
    const PackedSoundHeader& h = s.header;
    int32_t lp, li, rp, ri;
    // A count of 0 means a fresh start: the predictors come from the header and both channels
    // share its step index.
    if (s.compressedCount == 0) {
        lp = h.leftPredictor;
        rp = h.rightPredictor;
        li = ri = ClampIndex(h.stepIndex);
    } else {
        lp = s.leftPredictor;
        li = ClampIndex(s.leftIndex);
        rp = s.rightPredictor;
        ri = ClampIndex(s.rightIndex);
    }
    uint32_t count = s.compressedCount;
    uint32_t pos = s.sourcePos;
    uint32_t left = s.outputCount;
    uint8_t* dst = s.destination;
    const uint8_t* src = s.source;
    const uint32_t size = s.sourceSize;

    while (left >= out) {
        // Saved before the bounds test, so with loopPoint 0 the header's starting values are kept
        // at once.
        if (count == h.loopPoint) {
            s.savedLeftPredictor = lp;
            s.savedLeftIndex = li;
            s.savedRightPredictor = rp;
            s.savedRightIndex = ri;
        }
        // pos > size is tested first so size - pos can't wrap as unsigned; a break leaves the rest
        // of the request to the silence fill.
        if (src == nullptr || pos > size || size - pos < unit) break;  // past the window
        const uint8_t* p = src + pos;
        if (Stereo) {
            uint32_t lw = Word(p), rw = Word(p + 4);
            for (int k = 0; k < 8; ++k) {
                Put(dst, Step(lw & 15, lp, li));
                Put(dst + 2, Step(rw & 15, rp, ri));
                lw >>= 4;
                rw >>= 4;
                dst += 4;
            }
        } else {
            uint32_t w = Word(p);
            for (int k = 0; k < 8; ++k) {
                Put(dst, Step(w & 15, lp, li));
                w >>= 4;
                dst += 2;
            }
        }
        pos += unit;
        count += unit;
        left -= out;
        // Without loop the count and predictors still return to the loop point, while pos keeps
        // moving forward.
        if (count == h.compressedLength) {
            lp = s.savedLeftPredictor;
            li = ClampIndex(s.savedLeftIndex);
            rp = s.savedRightPredictor;
            ri = ClampIndex(s.savedRightIndex);
            const uint32_t back = count - h.loopPoint;
            count = h.loopPoint;
            // A rewind that would land before the window's start sets pos past its end, so the
            // check above stops every later unit.
            if (loop) pos = pos >= back ? pos - back : size + 1;  // before the window: nothing more to read
        }
    }
    // Example: mono with outputCount 40 decodes two words, 32 bytes, and zeros the last 8.
    if (left > 0 && dst) {
        std::memset(dst, 0, left);
        dst += left;
        left = 0;
    }
    s.destination = dst;
    s.outputCount = 0;
    s.sourcePos = pos;
    s.compressedCount = count;
    s.leftPredictor = lp;
    s.leftIndex = li;
    s.rightPredictor = rp;
    s.rightIndex = ri;
}

}  // namespace

void ImaDecodeMono(ImaDecoderState& s, bool loop) { Decode<false>(s, loop); }
void ImaDecodeStereo(ImaDecoderState& s, bool loop) { Decode<true>(s, loop); }
