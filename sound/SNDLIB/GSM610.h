// GSM 06.10 full-rate speech decoding (RPE-LTP), in the 65-byte two-frame
// packing: two frames of 260 bits, least significant bit first, the second
// starting in the high nibble of byte 32. Each frame gives 160 samples.
#pragma once
#include <cstddef>
#include <cstdint>

struct GsmDecoderState {
    int16_t dp0[280];      // long-term predictor memory: 120 past samples + the current sub-frame
    int16_t larpp[2][8];   // decoded log-area ratios of this frame and the previous one
    int j;                 // which of larpp is the current frame
    int16_t nrp;           // last valid lag
    int16_t v[9];          // short-term synthesis lattice memory
    int16_t msr;           // de-emphasis memory
};

// A fresh decoder: all zero but the lag memory (40).
void GsmResetState(GsmDecoderState& s);

// One frame of 260 packed bits starting at bit `bitOffset` of src, to 160
// samples.
void GsmDecodeFrame(GsmDecoderState& s, const uint8_t* src, unsigned bitOffset, int16_t out[160]);

// Decode length / 65 whole blocks (nothing when length < 65). GsmDecode16
// writes little-endian signed 16-bit samples, 640 bytes per block;
// GsmDecode8 the high byte plus 128, 320 bytes per block. Return the bytes
// written. The destination must hold them.
size_t GsmDecode16(const uint8_t* src, size_t length, uint8_t* dst);
size_t GsmDecode8(const uint8_t* src, size_t length, uint8_t* dst);
