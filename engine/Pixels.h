// Pictures, run-length unpackers, draw-surface and buffer routines, shading.
// Every picture and buffer in memory is RGB565; only the routines that touch
// the draw surface (engine/Screen.h) convert when screenIs555 is set.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>

// 16-bit picture, the in-memory form of a .BM file: the pixels follow the
// header without gaps; 0 is transparent for the keyed routines.
struct Picture {
    uint16_t width;
    uint16_t height;
    uint16_t pixels[];
};
static_assert(sizeof(Picture) == 4);

constexpr int PBM_PALETTE_SIZE = 128;
constexpr size_t PBM_HEADER_BYTES = 260;

// Palette picture: each pixel byte is an even byte offset into the palette
// (twice the colour index); a palette colour 0 is transparent.
struct PbmPicture {
    uint16_t width;
    uint16_t height;
    uint16_t palette[PBM_PALETTE_SIZE];
    uint8_t pixels[];
};
static_assert(sizeof(PbmPicture) == PBM_HEADER_BYTES);

constexpr size_t PictureBytes(uint32_t w, uint32_t h) { return 4 + 2 * size_t(w) * h; }
constexpr size_t PbmPictureBytes(uint32_t w, uint32_t h) { return PBM_HEADER_BYTES + size_t(w) * h; }
// A w x h picture, cleared, from the heap (std::free it); null when there is
// no memory for it.
Picture* NewPicture(int w, int h);

// ---- The one bound on a picture size read from a header. No picture of the
// game comes near PICTURE_MAX_SIDE pixels a side (the widest background is
// 1016 x 480); a header beyond it, or one that asks for more pixels than its
// data can produce, is damage, refused before anything is allocated for it.
constexpr uint32_t PICTURE_MAX_SIDE = 4096;
bool PictureSizeFits(uint32_t width, uint32_t height, uint64_t mostPixels = std::numeric_limits<uint64_t>::max());
// The most pixels n stored bytes give: unpacked 16-bit pixels, or a .PBM
// run-length stream (a two-byte run gives 255).
constexpr uint64_t Raw16Pixels(size_t n) { return n / 2; }
constexpr uint64_t PbmStreamPixels(size_t n) { return uint64_t(n / 2) * 255 + n % 2; }
// A packed .PBM of n bytes whose header passes PictureSizeFits.
bool PackedPbmFits(const void* packed, size_t n);

// Pixel format conversions of the 555 routines.
constexpr uint16_t ToRgb555(uint16_t c) { return uint16_t(((c >> 1) & 0x7FE0) | (c & 0x001F)); }
constexpr uint16_t FromRgb555(uint16_t c) { return uint16_t(((c << 1) & 0xFFC0) | (c & 0x001F)); }

// ---- Unpackers. Both read at most sourceLen bytes and write at most
// targetCapacity bytes. They return the unpacked size in bytes, or -1 when the
// header is short, the target cannot hold the unpacked form (nothing is
// written then) or the stream ends early (the rest of the target is cleared).
// A run longer than what is left is cut at the end.
int32_t UnpackRlePbm(const uint8_t* source, size_t sourceLen, uint8_t* target, size_t targetCapacity);
int32_t UnpackRleBlock(const uint8_t* source, size_t sourceLen, uint8_t* target, size_t targetCapacity);

// ---- Draw-surface routines (drawPixels, drawPitch; nothing while drawPixels
// is null). The surface is drawPitch pixels wide and BACK_BUFFER_HEIGHT rows
// high; whatever crosses its right or bottom edge is clipped.
void PutPixel(int16_t x, int16_t y, uint16_t colour);
void PutPixel565(int16_t x, int16_t y, uint16_t colour);
void PutPixel555(int16_t x, int16_t y, uint16_t colour);

void DrawPbmToScreen(int16_t x, int16_t y, const PbmPicture* pbm);
void DrawPbm565(int16_t x, int16_t y, const PbmPicture* pbm);
void DrawPbm555(int16_t x, int16_t y, const PbmPicture* pbm);

void DrawPictureToScreen(int16_t x, int16_t y, const Picture* picture);
void DrawPicture565(int16_t x, int16_t y, const Picture* picture);
void DrawPicture555(int16_t x, int16_t y, const Picture* picture);

void GrabScreenRect(int16_t screenX, int16_t screenY, int16_t w, int16_t h, uint16_t bufferPitch, int16_t bufferX,
                    int16_t bufferY, uint16_t* buffer);
void GrabScreenRect565(int16_t screenX, int16_t screenY, int16_t w, int16_t h, uint16_t bufferPitch,
                       int16_t bufferX, int16_t bufferY, uint16_t* buffer);
void GrabScreenRect555(int16_t screenX, int16_t screenY, int16_t w, int16_t h, uint16_t bufferPitch,
                       int16_t bufferX, int16_t bufferY, uint16_t* buffer);

void CopyRectToScreen(int16_t screenX, int16_t screenY, int16_t w, int16_t h, uint16_t bufferPitch, int16_t bufferX,
                      int16_t bufferY, const uint16_t* buffer);
void CopyRectToScreen565(int16_t screenX, int16_t screenY, int16_t w, int16_t h, uint16_t bufferPitch,
                         int16_t bufferX, int16_t bufferY, const uint16_t* buffer);
void CopyRectToScreen555(int16_t screenX, int16_t screenY, int16_t w, int16_t h, uint16_t bufferPitch,
                         int16_t bufferX, int16_t bufferY, const uint16_t* buffer);

void CopyRectToScreenKeyed(int16_t screenX, int16_t screenY, int16_t w, int16_t h, uint16_t bufferPitch,
                           int16_t bufferX, int16_t bufferY, const uint16_t* buffer);
void CopyRectToScreenKeyed565(int16_t screenX, int16_t screenY, int16_t w, int16_t h, uint16_t bufferPitch,
                              int16_t bufferX, int16_t bufferY, const uint16_t* buffer);
void CopyRectToScreenKeyed555(int16_t screenX, int16_t screenY, int16_t w, int16_t h, uint16_t bufferPitch,
                              int16_t bufferX, int16_t bufferY, const uint16_t* buffer);

void DrawPbmScaledToScreen(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t stepFraction, int16_t stepWhole,
                           int16_t skipX, int16_t skipY, const PbmPicture* pbm);
void DrawPbmScaledToScreen565(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t stepFraction, int16_t stepWhole,
                              int16_t skipX, int16_t skipY, const PbmPicture* pbm);
void DrawPbmScaledToScreen555(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t stepFraction, int16_t stepWhole,
                              int16_t skipX, int16_t skipY, const PbmPicture* pbm);

// n pixels of 3 bytes (red, green, blue) to the display's format.
void ConvertRgb24ToScreen(const uint8_t* source, uint16_t* target, uint32_t count);
void ConvertRgb24To565(const uint8_t* source, uint16_t* target, uint32_t count);
void ConvertRgb24To555(const uint8_t* source, uint16_t* target, uint32_t count);

// ---- Buffer routines (RGB565, pitches in pixels; the caller keeps the
// rectangles inside both buffers).
void CopyRect(int16_t srcX, int16_t srcY, int16_t w, int16_t h, uint16_t srcPitch, const uint16_t* src, int16_t dstX,
              int16_t dstY, uint16_t dstPitch, uint16_t* dst);
void CopyRectKeyed(int16_t srcX, int16_t srcY, int16_t w, int16_t h, uint16_t srcPitch, const uint16_t* src,
                   int16_t dstX, int16_t dstY, uint16_t dstPitch, uint16_t* dst);
// Returns the OR of the destination pixels that opaque source pixels covered.
uint16_t CopyRectKeyedOverlap(int16_t srcX, int16_t srcY, int16_t w, int16_t h, uint16_t srcPitch,
                              const uint16_t* src, int16_t dstX, int16_t dstY, uint16_t dstPitch, uint16_t* dst);
void ClearRect(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t pitch, uint16_t* buffer);
void ZeroBytes(void* pointer, uint32_t n);

void ShadePixel(int16_t srcX, int16_t srcY, int16_t level, uint16_t srcPitch, const uint16_t* src, int16_t dstX,
                int16_t dstY, uint16_t dstPitch, uint16_t* dst);
// Source and destination may be the same rectangle of the same buffer.
void CopyRectShaded(int16_t srcX, int16_t srcY, int16_t w, int16_t h, int16_t level, uint16_t srcPitch,
                    const uint16_t* src, int16_t dstX, int16_t dstY, uint16_t dstPitch, uint16_t* dst);
void CopyRectShadedKeyed(int16_t srcX, int16_t srcY, int16_t w, int16_t h, int16_t level, uint16_t srcPitch,
                         const uint16_t* src, int16_t dstX, int16_t dstY, uint16_t dstPitch, uint16_t* dst);
// One step of a fade of current toward target (target has at least as many pixels).
void FadeStepToward(const Picture* target, Picture* current);

// ---- Scaled palette pictures into buffers. The step is 16.16 fixed point
// (stepWhole's magnitude and stepFraction); a negative stepWhole mirrors.
// skipX and skipY are the columns and rows cut off the full scaled image.
// Destination pixels whose source would lie outside the picture are left.
void DrawPbmScaled(int16_t w, int16_t h, uint16_t stepFraction, int16_t stepWhole, int16_t skipX, int16_t skipY,
                   const PbmPicture* pbm, uint16_t dstPitch, int16_t dstX, int16_t dstY, uint16_t* dst);
void DrawPbmScaledKeyed(int16_t w, int16_t h, uint16_t stepFraction, int16_t stepWhole, int16_t skipX,
                        int16_t skipY, const PbmPicture* pbm, uint16_t dstPitch, int16_t dstX, int16_t dstY,
                        uint16_t* dst);
uint16_t DrawPbmScaledKeyedOverlap(int16_t w, int16_t h, uint16_t stepFraction, int16_t stepWhole, int16_t skipX,
                                   int16_t skipY, const PbmPicture* pbm, uint16_t dstPitch, int16_t dstX,
                                   int16_t dstY, uint16_t* dst);

// Softens the edges of a w x h sprite (shape: its own pixels, pitch w) drawn
// at (dstX, dstY) of dst.
void SoftenSpriteEdges(int16_t w, int16_t h, const uint16_t* shape, int16_t dstX, int16_t dstY, uint16_t dstPitch,
                       uint16_t* dst);

// ---- Shading: 33 levels, 0 unchanged to 32 black; a shaded pixel is never 0.
constexpr int SHADE_LEVELS = 33;
struct ShadeTables {
    uint8_t blue[SHADE_LEVELS][128];   // blue value (0..31, then 32..63 for 6-bit values)
    uint16_t green[SHADE_LEVELS][64];  // green value 0..63, placed in bits 5..10
    uint16_t red[SHADE_LEVELS][64];    // red value 0..31, placed in bits 11..15
};
extern const ShadeTables shadeTables;

inline uint16_t ShadeColour(uint16_t c, int level) {
    return uint16_t(shadeTables.blue[level][c & 0x1F] | shadeTables.green[level][(c >> 5) & 0x3F] |
                    shadeTables.red[level][c >> 11]);
}
