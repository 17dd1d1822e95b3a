/*
 * Converts between PNG and the game's two picture formats through in-memory images. Converting a
 * PNG goes ReadPng to RgbaImage, then BmFromRgba or PbmFromRgba, then EncodeBm or EncodePbm, then
 * the file. The reverse path goes DecodeBm or DecodePbm, then RgbaFromBm or RgbaFromPbm, then
 * WritePng. Both formats hold RGB565 colours in which 0 means transparent, so an opaque black is
 * stored as 0x0001 and turned back into black when read.
 */
#include "tools/lib/Picture.h"

#include <png.h>

#include <cstring>
#include <map>

#include "engine/Pixels.h"
#include "tools/lib/Bytes.h"
#include "tools/lib/Sound.h"

namespace nbtools {
namespace {

bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

// Returns the upper-cased text after the last dot, so "pic.bm" gives "BM". A slash or backslash
// after the dot means the dot belongs to a directory, so "a.d/x" gives "".
std::string Extension(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos) return "";
    return Upper(path.substr(dot + 1));
}

// A zero side is refused before the engine's size check is asked.
bool SizeFits(uint32_t w, uint32_t h, std::string* error) {
    if (w == 0 || h == 0) return Fail(error, "the picture is empty");
    if (!PictureSizeFits(w, h))
        return Fail(error, "the picture is larger than " + std::to_string(PICTURE_MAX_SIDE) + " pixels a side");
    return true;
}

}  // namespace

bool ReadPng(const std::string& path, RgbaImage& out, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return Fail(error, path + ": " + image.message);
    // Sides must fit the formats' 16-bit width and height fields, and the image may have at most
    // 2^24 pixels. Both are checked before any pixel memory is allocated.
    if (image.width > 65535 || image.height > 65535 || uint64_t(image.width) * image.height > (1u << 24)) {
        png_image_free(&image);
        return Fail(error, path + ": the picture is too large");
    }
    // RGBA output is asked for whatever the file holds, and libpng converts to it.
    image.format = PNG_FORMAT_RGBA;
    out.width = image.width;
    out.height = image.height;
    // With a row stride of 0 this is width*height*4 bytes.
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
        return Fail(error, path + ": " + image.message);
    return true;
}

bool WritePng(const std::string& path, const RgbaImage& in, std::string* error) {
    // The buffer must be exactly 4 bytes a pixel for libpng to read it whole.
    if (in.rgba.size() != size_t(in.width) * in.height * 4) return Fail(error, "the pixel data does not match the size");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = in.width;
    image.height = in.height;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, in.rgba.data(), 0, nullptr))
        return Fail(error, path + ": " + image.message);
    return true;
}

// Keeps the top 5, 6 and 5 bits. For example, (255,128,0) gives 0xF800 | 0x0400 | 0 = 0xFC00.
uint16_t Rgb565(uint8_t r, uint8_t g, uint8_t b) { return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3)); }

void Rgb888(uint16_t c, uint8_t& r, uint8_t& g, uint8_t& b) {
    // Without this, opaque black would come back as a faint blue.
    if (c == 0x0001) c = 0;  // the stored form of opaque black
    const unsigned r5 = c >> 11, g6 = (c >> 5) & 0x3F, b5 = c & 0x1F;
    // The top bits are copied into the low ones, so full intensity stays full. r5=31 gives 255,
    // and r5=16 gives 132.
    r = uint8_t((r5 << 3) | (r5 >> 2));
    g = uint8_t((g6 << 2) | (g6 >> 4));
    b = uint8_t((b5 << 3) | (b5 >> 2));
}

// Layout: width, height, then the pixels row after row, each a little-endian 16-bit value.
std::vector<uint8_t> EncodeBm(const BmImage& image) {
    std::vector<uint8_t> v;
    v.reserve(PictureBytes(image.width, image.height));
    Put16(v, image.width);
    Put16(v, image.height);
    for (uint16_t p : image.pixels) Put16(v, p);
    return v;
}

bool DecodeBm(const std::vector<uint8_t>& file, BmImage& out, std::string* error) {
    if (file.size() < 4) return Fail(error, "too short for a .BM header");
    out.width = Get16(file.data());
    out.height = Get16(file.data() + 2);
    // The file length must also equal PictureBytes exactly, so trailing bytes are refused too.
    if (!PictureSizeFits(out.width, out.height, Raw16Pixels(file.size() - 4)) ||
        file.size() != PictureBytes(out.width, out.height))
        return Fail(error, "the size does not match a " + std::to_string(out.width) + "x" +
                               std::to_string(out.height) + " .BM picture");
    out.pixels.resize(size_t(out.width) * out.height);
    for (size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = Get16(file.data() + 4 + 2 * i);
    return true;
}

std::vector<uint8_t> EncodePbm(const PbmImage& image, bool rle) {
    std::vector<uint8_t> v;
    Put16(v, image.width);
    Put16(v, image.height);
    for (uint16_t c : image.palette) Put16(v, c);
    const std::vector<uint8_t>& px = image.indices;
    for (size_t i = 0; i < px.size();) {
        // The stored byte is the 7-bit index doubled, leaving bit 0 to mark a run. Index 5 becomes
        // 10, and a run of four 5s becomes 11 then 4.
        const uint8_t b = uint8_t((px[i] & 0x7F) * 2);
        size_t run = 1;
        while (rle && i + run < px.size() && px[i + run] == px[i] && run < 255) ++run;
        // A pair costs as much as a marker and a count, so runs of one or two stay plain. For
        // example, 3,3 becomes 6,6 while 3,3,3 becomes 7,3.
        if (run >= 3) {
            v.push_back(uint8_t(b + 1));
            v.push_back(uint8_t(run));
            i += run;
        } else {
            v.push_back(b);
            ++i;
        }
    }
    return v;
}

bool DecodePbm(const std::vector<uint8_t>& file, PbmImage& out, std::string* error) {
    if (file.size() < PBM_HEADER_BYTES) return Fail(error, "too short for a .PBM header");
    out.width = Get16(file.data());
    out.height = Get16(file.data() + 2);
    for (int i = 0; i < 128; ++i) out.palette[i] = Get16(file.data() + 4 + 2 * i);
    // The header's size is checked against the file before the unpack buffer is allocated from it.
    if (!PackedPbmFits(file.data(), file.size()))
        return Fail(error, "the header's " + std::to_string(out.width) + "x" + std::to_string(out.height) +
                               " is more than the picture's " + std::to_string(file.size()) + " bytes can hold");
    // The unpacker writes the whole picture, header included, so the pixel bytes start at
    // PBM_HEADER_BYTES in this buffer.
    std::vector<uint8_t> unpacked(PbmPictureBytes(out.width, out.height));
    if (UnpackRlePbm(file.data(), file.size(), unpacked.data(), unpacked.size()) < 0)
        return Fail(error, "the pixel stream ends before the picture is complete");
    out.indices.resize(size_t(out.width) * out.height);
    // Halving undoes the doubling and drops the run bit.
    for (size_t i = 0; i < out.indices.size(); ++i) out.indices[i] = uint8_t(unpacked[PBM_HEADER_BYTES + i] >> 1);
    return true;
}

bool BmFromRgba(const RgbaImage& in, BmImage& out, std::string* error) {
    if (!SizeFits(in.width, in.height, error)) return false;
    out.width = uint16_t(in.width);
    out.height = uint16_t(in.height);
    out.pixels.resize(size_t(in.width) * in.height);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const uint8_t* p = &in.rgba[4 * i];
        // Alpha below 128 becomes the transparent 0.
        if (p[3] < 128) {
            out.pixels[i] = 0;
            continue;
        }
        const uint16_t c = Rgb565(p[0], p[1], p[2]);
        // A colour that quantises to 0 would read as transparent, so it becomes 0x0001.
        out.pixels[i] = c ? c : 0x0001;
    }
    return true;
}

RgbaImage RgbaFromBm(const BmImage& in) {
    RgbaImage out;
    out.width = in.width;
    out.height = in.height;
    out.rgba.resize(size_t(in.width) * in.height * 4);
    for (size_t i = 0; i < in.pixels.size(); ++i) {
        uint8_t* p = &out.rgba[4 * i];
        Rgb888(in.pixels[i], p[0], p[1], p[2]);
        // Alpha follows the stored value alone, so 0x0001 comes out opaque black.
        p[3] = in.pixels[i] ? 255 : 0;
    }
    return out;
}

bool PbmFromRgba(const RgbaImage& in, PbmImage& out, std::string* error) {
    if (!SizeFits(in.width, in.height, error)) return false;
    out.width = uint16_t(in.width);
    out.height = uint16_t(in.height);
    // Entry 0 and every unused entry are left 0, which is transparent.
    std::memset(out.palette, 0, sizeof out.palette);
    out.indices.resize(size_t(in.width) * in.height);
    // Maps each quantised colour to an index handed out from 1 in first-seen order. For example,
    // red, blue, red gives indices 1, 2, 1.
    std::map<uint16_t, uint8_t> index;
    size_t colours = 0;
    for (size_t i = 0; i < out.indices.size(); ++i) {
        const uint8_t* p = &in.rgba[4 * i];
        if (p[3] < 128) {
            out.indices[i] = 0;
            continue;
        }
        uint16_t c = Rgb565(p[0], p[1], p[2]);
        if (!c) c = 0x0001;
        auto it = index.find(c);
        if (it == index.end()) {
            // colours is the last index given, so the 128th distinct colour fails.
            if (++colours > 127) return Fail(error, "more than 127 colours (index 0 is the transparent one)");
            it = index.emplace(c, uint8_t(colours)).first;
            out.palette[colours] = c;
        }
        out.indices[i] = it->second;
    }
    return true;
}

RgbaImage RgbaFromPbm(const PbmImage& in) {
    RgbaImage out;
    out.width = in.width;
    out.height = in.height;
    out.rgba.resize(size_t(in.width) * in.height * 4);
    for (size_t i = 0; i < in.indices.size(); ++i) {
        // The mask keeps a stray index inside the 128-entry palette.
        const uint16_t c = in.palette[in.indices[i] & 0x7F];
        uint8_t* p = &out.rgba[4 * i];
        Rgb888(c, p[0], p[1], p[2]);
        // Any index whose palette entry is 0 comes out transparent.
        p[3] = c ? 255 : 0;
    }
    return out;
}

bool PngToBm(const std::string& in, const std::string& out, std::string* error) {
    RgbaImage png;
    BmImage bm;
    std::string why;
    // ReadPng puts the path into its own message, so only the later failures prefix it here.
    if (!ReadPng(in, png, error)) return false;
    if (!BmFromRgba(png, bm, &why)) return Fail(error, in + ": " + why);
    if (!WriteWholeFile(out, EncodeBm(bm))) return Fail(error, "cannot write " + out);
    return true;
}

bool PngToPbm(const std::string& in, const std::string& out, bool rle, std::string* error) {
    RgbaImage png;
    PbmImage pbm;
    std::string why;
    if (!ReadPng(in, png, error)) return false;
    if (!PbmFromRgba(png, pbm, &why)) return Fail(error, in + ": " + why);
    if (!WriteWholeFile(out, EncodePbm(pbm, rle))) return Fail(error, "cannot write " + out);
    return true;
}

bool PictureToPng(const std::string& in, const std::string& out, std::string* error) {
    std::vector<uint8_t> file;
    if (!ReadWholeFile(in, file)) return Fail(error, "cannot read " + in);
    // The extension is upper-cased, so ".bm" and ".BM" both match.
    const std::string ext = Extension(in);
    RgbaImage png;
    std::string why;
    if (ext == "BM") {
        BmImage bm;
        if (!DecodeBm(file, bm, &why)) return Fail(error, in + ": " + why);
        png = RgbaFromBm(bm);
    } else if (ext == "PBM") {
        PbmImage pbm;
        if (!DecodePbm(file, pbm, &why)) return Fail(error, in + ": " + why);
        png = RgbaFromPbm(pbm);
    } else {
        return Fail(error, in + ": the input must end in .BM or .PBM");
    }
    // A decoded header with a zero side is refused before WritePng is reached.
    if (png.width == 0 || png.height == 0) return Fail(error, in + ": the picture is empty");
    return WritePng(out, png, error);
}

}  // namespace nbtools
