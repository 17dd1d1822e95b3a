// Writer and lister of AVX films: 8-bit palette frames in frame groups, each
// frame stored as a delta against the one before (run-length packed or
// plain), followed by its piece of one continuous IMA ADPCM stereo stream
// whose first 2.5 s form the sound prefix. Also the FLX animations of the
// main menu, which use the same chunks without sound or blocks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/Picture.h"

namespace nbtools {

struct AvxFrame {
    std::vector<uint8_t> indices;   // width x height palette indices
    std::vector<uint16_t> palette;  // 256 RGB565 colours; empty: the palette stays
};

struct AvxGroup {
    uint16_t width = 0, height = 0;
    uint16_t framesPerSecond = 10;
    bool rgbPalette = false;  // palettes stored as RGB triples instead of RGB565 words
    std::vector<AvxFrame> frames;
};

struct AvxFilm {
    std::vector<AvxGroup> groups;
    // 44100 Hz stereo, interleaved; what is missing is silence. The film's
    // sound runs 2.5 s ahead of its pictures, so the first 2.5 s are the
    // prefix and each frame carries the piece that plays 2.5 s after it.
    std::vector<int16_t> sound;
    bool packDeltas = true;           // chunk type 2 (else type 1)
    uint32_t blockBytes = 200000;     // frame records are gathered into blocks up to this size
};

constexpr uint32_t AVX_PREFIX_GROUPS = 13781;  // stereo IMA groups of the prefix (8 frames each)

// Delta of next against previous (both width x height; previous empty = all
// pixels new): packets {skip, count, indices}, skips shorter than a row.
std::vector<uint8_t> EncodeFrameDelta(const std::vector<uint8_t>& previous, const std::vector<uint8_t>& next,
                                      uint16_t width);
// The run-length form that UnpackRleBlock reads back (the 8 header bytes kept).
std::vector<uint8_t> PackRleBlock(const std::vector<uint8_t>& block);

// The film's bytes; empty with error set when the film cannot be stored
// (no groups, more than 255, a frame of the wrong size, a width over 1024,
// a frame rate of 0 or over 200, a record larger than a block).
std::vector<uint8_t> EncodeAvx(const AvxFilm& film, std::string* error = nullptr);

// Frames of one size as a film of groups of groupFrames frames (0: one
// group) with one palette given at the first frame: index 0 for transparent
// pixels (alpha below 128; the background in the credits mode), the exact
// RGB565 colours at 1.. when there are at most 255, else a 6 x 7 x 6 cube.
bool AvxFilmFromImages(const std::vector<RgbaImage>& images, uint16_t framesPerSecond, uint32_t groupFrames,
                       AvxFilm& film, std::string* error = nullptr);

// A FLX animation of frames (all width x height) with one RGB565 palette.
std::vector<uint8_t> EncodeFlx(uint16_t width, uint16_t height, const std::vector<uint16_t>& palette,
                               const std::vector<std::vector<uint8_t>>& frames);

// What a film holds, read structurally (nothing decoded); false with error
// when the file breaks off or a length does not fit.
struct AvxListing {
    uint32_t groupCount = 0;
    struct Group {
        uint16_t frames = 0, width = 0, framesPerSecond = 0;
        uint8_t paletteForm = 0;
    };
    std::vector<Group> groups;
    uint32_t blocks = 0, frames = 0, palettes = 0, packedFrames = 0, plainFrames = 0, emptyFrames = 0;
    uint64_t soundBytes = 0;  // compressed bytes after the prefix
};
bool ListAvx(const std::vector<uint8_t>& file, AvxListing& out, std::string* error = nullptr);

}  // namespace nbtools
