// IMA ADPCM decoding of the game's headerless bodies: mono as 32-bit words of
// eight codes, stereo as groups of a left word and a right word; lowest
// nibble first. Decoding resumes across calls and can loop.
#pragma once
#include <cstdint>

#include "sound/Packed.h"

struct ImaDecoderState {
    PackedSoundHeader header;
    uint32_t compressedCount = 0;  // body bytes consumed, from the body's start; 0 = not started
    // The source is a window of sourceSize bytes; sourcePos is the next byte
    // to read. A rewind to the loop point moves sourcePos back, and a decode
    // that would read outside the window stops and writes silence instead.
    const uint8_t* source = nullptr;
    uint32_t sourceSize = 0;
    uint32_t sourcePos = 0;
    uint8_t* destination = nullptr;  // little-endian 16-bit PCM out
    uint32_t outputCount = 0;        // bytes still to produce in this call
    int32_t leftPredictor = 0, leftIndex = 0, rightPredictor = 0, rightIndex = 0;
    int32_t savedLeftPredictor = 0, savedLeftIndex = 0, savedRightPredictor = 0, savedRightIndex = 0;
};

extern const int16_t imaStepTable[89];
extern const int8_t imaIndexTable[16];

// Both decode outputCount bytes (rounded down to whole words or groups; any
// remainder is written as silence) and leave the state ready to continue.
// With loop on, reaching the end of the body moves the source back to the loop
// point as well as restoring the predictors saved there.
void ImaDecodeMono(ImaDecoderState& s, bool loop);
void ImaDecodeStereo(ImaDecoderState& s, bool loop);
