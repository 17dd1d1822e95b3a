// The game's picture files and PNG: 16-bit pictures (.BM, RGB565, 0
// transparent) and palette pictures (.PBM, 128 RGB565 colours, pixel bytes
// twice the index, optionally run-length packed), read and written for
// nbdata pic, the demo builder and the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nbtools {

struct RgbaImage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;  // 4 bytes a pixel, rows top to bottom
};

struct BmImage {
    uint16_t width = 0, height = 0;
    std::vector<uint16_t> pixels;  // RGB565; 0 transparent
};

struct PbmImage {
    uint16_t width = 0, height = 0;
    uint16_t palette[128] = {};   // RGB565; colour 0 transparent
    std::vector<uint8_t> indices;  // 0..127, index 0 the transparent entry
};

bool ReadPng(const std::string& path, RgbaImage& out, std::string* error);
bool WritePng(const std::string& path, const RgbaImage& image, std::string* error);

uint16_t Rgb565(uint8_t r, uint8_t g, uint8_t b);
// Back to 8 bits a channel (bit replication; 0x0001, the stored black, is black).
void Rgb888(uint16_t c, uint8_t& r, uint8_t& g, uint8_t& b);

std::vector<uint8_t> EncodeBm(const BmImage& image);
bool DecodeBm(const std::vector<uint8_t>& file, BmImage& out, std::string* error);
// rle: pack runs of three or more equal pixels (bit 0 set, then the count).
std::vector<uint8_t> EncodePbm(const PbmImage& image, bool rle);
// Packed or not (an unpacked stream is a valid packed one), through the game's unpacker.
bool DecodePbm(const std::vector<uint8_t>& file, PbmImage& out, std::string* error);

// Alpha below 128 is transparent; an opaque pixel that would be 0 is stored as 0x0001.
bool BmFromRgba(const RgbaImage& in, BmImage& out, std::string* error);
RgbaImage RgbaFromBm(const BmImage& in);
// At most 127 opaque colours (after the 565 quantisation); transparent pixels take index 0.
bool PbmFromRgba(const RgbaImage& in, PbmImage& out, std::string* error);
RgbaImage RgbaFromPbm(const PbmImage& in);

// The nbdata pic conversions; false with a message in error on failure.
bool PngToBm(const std::string& in, const std::string& out, std::string* error);
bool PngToPbm(const std::string& in, const std::string& out, bool rle, std::string* error);
bool PictureToPng(const std::string& in, const std::string& out, std::string* error);

}  // namespace nbtools
