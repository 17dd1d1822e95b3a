/*
 * Decodes GSM 06.10 frames. Each 260-bit frame is unpacked into parameters, and each of its four
 * 40-sample sub-frames is rebuilt by RPE decoding and long-term prediction into a 160-sample
 * excitation. The short-term lattice filter then shapes the excitation with log-area ratios
 * interpolated against the previous frame, and de-emphasis gives the output. GsmDecoderState
 * carries the lag history, previous ratios, lattice and de-emphasis memory across frames, so
 * frames must be decoded in order through one state. DecodeBlocks owns a fresh state per call and
 * feeds both frames of every 65-byte block in turn to a writer that formats the samples.
 */
#include "sound/SNDLIB/GSM610.h"

#include <cstring>
#include <memory>

namespace {

using i16 = int16_t;
using i32 = int32_t;

constexpr i32 MIN16 = -32768;
constexpr i32 MAX16 = 32767;

// Clamps to the 16-bit range; Add and Sub saturate through it.
inline i16 Sat(i32 v) { return static_cast<i16>(v < MIN16 ? MIN16 : (v > MAX16 ? MAX16 : v)); }
inline i16 Add(i32 a, i32 b) { return Sat(a + b); }
inline i16 Sub(i32 a, i32 b) { return Sat(a - b); }
// Rounded fractional product; the one overflowing case saturates.
inline i16 MultR(i32 a, i32 b) {
    if (a == MIN16 && b == MIN16) return MAX16;
    return static_cast<i16>((a * b + 16384) >> 15);
}
// Arithmetic shifts of a 16-bit value by a count that may be negative or large.
inline i16 Asr(i32 a, i32 n) {
    // A shift of 16 or more leaves only the sign, and a negative count shifts the other way; Asl
    // mirrors this.
    if (n >= 16) return static_cast<i16>(a < 0 ? -1 : 0);
    if (n <= -16) return 0;
    if (n < 0) return static_cast<i16>(a << -n);
    return static_cast<i16>(a >> n);
}
inline i16 Asl(i32 a, i32 n) {
    if (n >= 16) return 0;
    if (n <= -16) return static_cast<i16>(a < 0 ? -1 : 0);
    if (n < 0) return Asr(a, -n);
    return static_cast<i16>(a << n);
}

// Normalised quantisation factors of the RPE mantissa.
constexpr i16 FAC[8] = {18431, 20479, 22527, 24575, 26623, 28671, 30719, 32767};
// Long-term gain levels.
constexpr i16 QLB[4] = {3277, 11469, 21299, 32767};
// Log-area ratio decoding tables.
constexpr i16 LAR_B[8] = {0, 0, 2048, -2560, 94, -1792, -341, -1144};
// LAR_MIC[i] is minus half of 2^LAR_BITS[i], which turns each unsigned field into a signed value.
constexpr i16 LAR_MIC[8] = {-32, -32, -16, -16, -8, -8, -4, -4};
constexpr i16 LAR_INVA[8] = {13107, 13107, 13107, 13107, 19223, 17476, 31454, 29708};
// The widths add to 36 bits; with 56 bits per sub-frame that makes the 260-bit frame.
constexpr int LAR_BITS[8] = {6, 6, 5, 5, 4, 4, 3, 3};

// One frame as unpacked: eight LAR codes and, for each sub-frame, the lag, gain index, grid
// position, block maximum and 13 pulse codes.
struct Frame {
    i16 larc[8];
    i16 nc[4], bc[4], mc[4], xmaxc[4];
    i16 xmc[4][13];
};

// Least significant bit first, refilled a byte at a time; never reads past
// the frame's last byte.
struct BitReader {
    const uint8_t* p;
    uint64_t acc = 0;
    int bits = 0;
    // An offset off a byte boundary starts with the remaining high bits of its byte: offset 260
    // starts at bit 4 of byte 32.
    BitReader(const uint8_t* src, unsigned bitOffset) : p(src + (bitOffset >> 3)) {
        if (bitOffset & 7) {
            acc = *p++ >> (bitOffset & 7);
            bits = 8 - static_cast<int>(bitOffset & 7);
        }
    }
    i16 Take(int n) {
        // n is at most 7 here, so acc never holds more than 14 bits.
        while (bits < n) {
            acc |= uint64_t(*p++) << bits;
            bits += 8;
        }
        const i16 v = static_cast<i16>(acc & ((1u << n) - 1));
        acc >>= n;
        bits -= n;
        return v;
    }
};

void Unpack(const uint8_t* src, unsigned bitOffset, Frame& f) {
    BitReader r(src, bitOffset);
    for (int i = 0; i < 8; ++i) f.larc[i] = r.Take(LAR_BITS[i]);
    for (int j = 0; j < 4; ++j) {
        f.nc[j] = r.Take(7);
        f.bc[j] = r.Take(2);
        f.mc[j] = r.Take(2);
        f.xmaxc[j] = r.Take(6);
        for (int i = 0; i < 13; ++i) f.xmc[j][i] = r.Take(3);
    }
}

// RPE decoding of one sub-frame: the 13 pulses back to their amplitudes, on
// the grid of 40 excitation samples.
void RpeDecode(i16 xmaxc, i16 mc, const i16* xmc, i16 erp[40]) {
    i16 exp = 0;
    // xmaxc splits into an exponent and a 3-bit mantissa, normalised so the mantissa's top bit is
    // set. xmaxc 40 gives exp 4 and mantissa 8, stored as 0. xmaxc 5 gives exp 0 and mantissa 5,
    // which shifts to 11 with exp -1 and is stored as 3.
    if (xmaxc > 15) exp = static_cast<i16>((xmaxc >> 3) - 1);
    i16 mant = static_cast<i16>(xmaxc - (exp << 3));
    if (mant == 0) {
        exp = -4;
        mant = 7;
    } else {
        while (mant <= 7) {
            mant = static_cast<i16>(mant << 1 | 1);
            --exp;
        }
        mant = static_cast<i16>(mant - 8);
    }
    const i16 temp1 = FAC[mant];
    const i16 temp2 = Sub(6, exp);
    const i16 temp3 = Asl(1, Sub(temp2, 1));
    i16 xmp[13];
    for (int i = 0; i < 13; ++i) {
        // Pulse codes 0..7 map to the odd values -7..7 times 4096, so code 0 gives -28672 and code
        // 7 gives 28672.
        i16 t = static_cast<i16>(((xmc[i] << 1) - 7) << 12);
        t = MultR(temp1, t);
        t = Add(t, temp3);
        xmp[i] = Asr(t, temp2);
    }
    std::memset(erp, 0, 40 * sizeof(i16));
    // mc picks the first of 13 positions spaced by 3; with mc 3 the last pulse lands on sample 39.
    for (int i = 0; i < 13; ++i) erp[mc + 3 * i] = xmp[i];
}

void LongTermSynthesis(GsmDecoderState& s, i16 ncr, i16 bcr, const i16 erp[40], i16* drp) {
    // A lag outside 40..120 reuses the last valid one, which is 40 after a reset.
    const i16 nr = (ncr < 40 || ncr > 120) ? s.nrp : ncr;
    s.nrp = nr;
    const i16 brp = QLB[bcr];
    // drp[k - nr] reaches up to 120 samples back into dp0, which is why drp points 120 samples
    // into it.
    for (int k = 0; k < 40; ++k) drp[k] = Add(erp[k], MultR(brp, drp[k - nr]));
    // Shifts the history down by 40, so the next sub-frame finds the latest 120 samples at
    // negative indices.
    for (int k = 0; k < 120; ++k) drp[-120 + k] = drp[-80 + k];
}

void DecodeLars(const i16 larc[8], i16 larpp[8]) {
    for (int i = 0; i < 8; ++i) {
        // Adding LAR_MIC re-centres the code; the result is then offset, scaled by LAR_INVA and
        // doubled with saturation.
        i16 t = static_cast<i16>(Add(larc[i], LAR_MIC[i]) << 10);
        t = Sub(t, LAR_B[i] * 2);
        t = MultR(LAR_INVA[i], t);
        larpp[i] = Add(t, t);
    }
}

void LarToRp(i16 lar[8]) {
    for (int i = 0; i < 8; ++i) {
        const i16 v = lar[i];
        // A piecewise linear map on the magnitude with the sign restored; MIN16 is taken as MAX16
        // so the negation cannot overflow. 5000 gives 10000 and 15000 gives 26059.
        const i32 a = v < 0 ? (v == MIN16 ? MAX16 : -v) : v;
        i32 r;
        if (a < 11059)
            r = a << 1;
        else if (a < 20070)
            r = a + 11059;
        else
            r = Add(a >> 2, 26112);
        lar[i] = static_cast<i16>(v < 0 ? -r : r);
    }
}

void ShortTermFilter(GsmDecoderState& s, const i16 rrp[8], int n, const i16* wt, i16* sr) {
    i16* v = s.v;
    for (int k = 0; k < n; ++k) {
        i16 sri = wt[k];
        for (int i = 7; i >= 0; --i) {
            // Runs the lattice from the eighth coefficient down; v[1..8] take the updated state
            // and v[0] takes the output sample.
            sri = Sub(sri, MultR(rrp[i], v[i]));
            v[i + 1] = Add(v[i], MultR(rrp[i], sri));
        }
        sr[k] = v[0] = sri;
    }
}

void ShortTermSynthesis(GsmDecoderState& s, const i16 larc[8], const i16 wt[160], i16 sr[160]) {
    // cur receives this frame's ratios while prev keeps the last frame's; flipping j makes this
    // frame's cur the next frame's prev.
    i16* cur = s.larpp[s.j];
    s.j ^= 1;
    const i16* prev = s.larpp[s.j];
    DecodeLars(larc, cur);
    i16 lar[8];
    // Samples 0..12 use three quarters previous and one quarter current, 13..26 half of each,
    // 27..39 one quarter previous and three quarters current, and 40..159 the current ratios
    // alone.
    for (int i = 0; i < 8; ++i) lar[i] = Add(Add(prev[i] >> 2, cur[i] >> 2), prev[i] >> 1);
    LarToRp(lar);
    ShortTermFilter(s, lar, 13, wt, sr);
    for (int i = 0; i < 8; ++i) lar[i] = Add(prev[i] >> 1, cur[i] >> 1);
    LarToRp(lar);
    ShortTermFilter(s, lar, 14, wt + 13, sr + 13);
    for (int i = 0; i < 8; ++i) lar[i] = Add(Add(prev[i] >> 2, cur[i] >> 2), cur[i] >> 1);
    LarToRp(lar);
    ShortTermFilter(s, lar, 13, wt + 27, sr + 27);
    for (int i = 0; i < 8; ++i) lar[i] = cur[i];
    LarToRp(lar);
    ShortTermFilter(s, lar, 120, wt + 40, sr + 40);
}

// The decoder state is large enough to live on the heap, as one per call.
template <typename Put>
size_t DecodeBlocks(const uint8_t* src, size_t length, Put put) {
    // Bytes past the last whole 65-byte block are ignored.
    if (length < 65) return 0;
    auto state = std::make_unique<GsmDecoderState>();
    GsmResetState(*state);
    const size_t blocks = length / 65;
    i16 pcm[160];
    size_t written = 0;
    for (size_t b = 0; b < blocks; ++b) {
        const uint8_t* block = src + 65 * b;
        GsmDecodeFrame(*state, block, 0, pcm);
        written += put(pcm, written);
        // The second frame starts at bit 260 of the same block and continues with the same state.
        GsmDecodeFrame(*state, block, 260, pcm);
        written += put(pcm, written);
    }
    return written;
}

}  // namespace

void GsmResetState(GsmDecoderState& s) {
    std::memset(&s, 0, sizeof s);
    s.nrp = 40;
}

void GsmDecodeFrame(GsmDecoderState& s, const uint8_t* src, unsigned bitOffset, int16_t out[160]) {
    Frame f;
    Unpack(src, bitOffset, f);
    i16 wt[160];
    i16* drp = s.dp0 + 120;
    for (int j = 0; j < 4; ++j) {
        i16 erp[40];
        RpeDecode(f.xmaxc[j], f.mc[j], f.xmc[j], erp);
        LongTermSynthesis(s, f.nc[j], f.bc[j], erp, drp);
        // Each sub-frame's rebuilt excitation is gathered into wt for the short-term filter.
        std::memcpy(wt + 40 * j, drp, 40 * sizeof(i16));
    }
    ShortTermSynthesis(s, f.larc, wt, out);
    // De-emphasis, then upscaling with truncation to 13 bits.
    i16 msr = s.msr;
    for (int k = 0; k < 160; ++k) {
        // Each sample adds the previous de-emphasised sample times 28180/32768; msr carries over
        // to the next frame.
        msr = Add(out[k], MultR(msr, 28180));
        // Doubled with saturation, then the low 3 bits are cleared: 1001 gives 2002, which becomes
        // 2000.
        out[k] = static_cast<i16>(Add(msr, msr) & 0xFFF8);
    }
    s.msr = msr;
}

size_t GsmDecode16(const uint8_t* src, size_t length, uint8_t* dst) {
    return DecodeBlocks(src, length, [dst](const i16* pcm, size_t at) {
        uint8_t* d = dst + at;
        for (int k = 0; k < 160; ++k) {
            // Little-endian, so -2 is written as FE FF.
            d[2 * k] = static_cast<uint8_t>(pcm[k] & 0xFF);
            d[2 * k + 1] = static_cast<uint8_t>((pcm[k] >> 8) & 0xFF);
        }
        return size_t{320};
    });
}

size_t GsmDecode8(const uint8_t* src, size_t length, uint8_t* dst) {
    return DecodeBlocks(src, length, [dst](const i16* pcm, size_t at) {
        uint8_t* d = dst + at;
        // The high byte plus 128 gives unsigned 8-bit samples: 0 becomes 128 and -32768 becomes 0.
        for (int k = 0; k < 160; ++k) d[k] = static_cast<uint8_t>(((pcm[k] >> 8) + 128) & 0xFF);
        return size_t{160};
    });
}
