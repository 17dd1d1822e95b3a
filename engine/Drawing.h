// Drawing beyond plain copies: scaled shadows, box-filter reduction of
// pictures, translucent drawing and tinting through the blend tables,
// darkening through a mask, and the decoders and colour conversions of the
// frame-delta films. (The scaled palette-picture drawing and the edge
// softening of moved sprites are in engine/Pixels.h.)
//
// All buffers are RGB565 with pitches in pixels. The routines do not clip
// against a destination's right or bottom edge: the caller keeps what is
// drawn inside its buffer. Reads of pictures and deltas never leave them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/Pixels.h"

// ---- Blend tables. Entry (a, d) for d = target - current of one field is
// d * a / 32 rounded to the nearest, an exact half to the even neighbour,
// stored in the field's position (blue as a signed byte, green << 5 and red
// << 11 as 16-bit words, modulo 65536). Rows 0..31 are the translucency
// levels; row 32 (the whole difference) serves fades that count down from 33.
constexpr int ALPHA_LEVELS = 33;
constexpr int ALPHA_MAX = ALPHA_LEVELS - 1;
struct AlphaTables {
    int8_t blue[ALPHA_LEVELS][63];     // d + 31, d in -31..31
    uint16_t green[ALPHA_LEVELS][127]; // d + 63, d in -63..63
    uint16_t red[ALPHA_LEVELS][63];    // d + 31
};
extern const AlphaTables alphaTables;

// p moved toward c by alpha (clamped to 0..32), field by field.
inline uint16_t BlendToward(uint16_t p, uint16_t c, int alpha) {
    if (alpha < 0) alpha = 0;
    if (alpha > ALPHA_MAX) alpha = ALPHA_MAX;
    const int db = int(c & 0x1F) - int(p & 0x1F);
    const int dg = int((c >> 5) & 0x3F) - int((p >> 5) & 0x3F);
    const int dr = int(c >> 11) - int(p >> 11);
    return uint16_t(p + alphaTables.blue[alpha][db + 31] + alphaTables.green[alpha][dg + 63] +
                    alphaTables.red[alpha][dr + 31]);
}

// ---- Scaled shadows and reductions (16.16 step as in DrawPbmScaled; a
// negative stepWhole mirrors). The destination is a w x h buffer, pitch w.

// Darkens dst by the shading level wherever the scaled picture has a palette
// index other than 0.
void DrawPbmScaledShadow(int16_t w, int16_t h, uint16_t stepFraction, int16_t stepWhole, int16_t level,
                         const PbmPicture* pbm, uint16_t* dst);
// Box-filter reduction for steps of at least 1.0: each destination pixel is the
// truncated mean of the opaque pixels of its source block, 0 when it has none
// (or when the block lies outside the source).
void ShrinkPicture(int16_t w, int16_t h, uint16_t stepFraction, int16_t stepWhole, const Picture* source,
                   uint16_t* dst);
void ShrinkPbm(int16_t w, int16_t h, uint16_t stepFraction, int16_t stepWhole, const PbmPicture* source,
               uint16_t* dst);

// ---- Blends (alpha 0..31; 32 reaches the target). dst has the picture's
// width as its pitch unless a pitch is given.

// alpha := the blue field of each pixel's palette colour; dst blended toward
// colour where alpha is not 0.
void TintByPbmAlpha(uint16_t colour, const PbmPicture* pbm, uint16_t* dst);
// dst blended toward each pixel's palette colour where that colour is not 0.
void DrawPbmTranslucent(int16_t alpha, const PbmPicture* pbm, uint16_t* dst);
// The same with a 16-bit picture (pixels 0 skipped).
void DrawPictureTranslucent(int16_t alpha, const Picture* picture, uint16_t* dst);
// Every non-zero pixel of the w x h rectangle blended toward colour.
void TintRect(uint16_t colour, int16_t alpha, int16_t w, int16_t h, uint16_t pitch, uint16_t* dst);
// Darkens the pixels of dst under the picture placed at (x, y) where its
// palette index is not 0. Parts left of column 0, above row 0 or right of the
// pitch are not drawn.
void ShadeByPbmMask(const PbmPicture* pbm, int16_t level, int16_t x, int16_t y, uint16_t pitch, uint16_t* dst);

// ---- Film-frame deltas: u32 total size (header included), u32 start pixel,
// then packets {skip, count, count palette indices} up to the total. The
// reads stay within both the total and deltaLen; frame pixels at or past
// the frame's size (dstPixels, or frameWidth x frameHeight) are not written.
// A palette holds 256 colours in the destination's format.
constexpr size_t FILM_DELTA_HEADER_BYTES = 8;

// A frame buffer whose rows follow each other without gaps.
void DecodeFilmDelta(const uint8_t* delta, size_t deltaLen, uint16_t* dst, size_t dstPixels,
                     const uint16_t* palette);
// A frame of frameWidth x frameHeight pixels placed at (dstX, dstY) in a
// buffer of pitch dstPitch; nothing when frameWidth or dstPitch is 0 or
// dstPitch < frameWidth.
void DecodeFilmDeltaWindowed(uint16_t frameWidth, uint16_t frameHeight, const uint8_t* delta, size_t deltaLen,
                             int16_t dstX, int16_t dstY, uint16_t dstPitch, uint16_t* dst, const uint16_t* palette);
// As above; index 0 takes the pixel at the same place of background (laid out
// like dst) instead of a palette colour.
void DecodeFilmDeltaWindowedOverBackground(uint16_t frameWidth, uint16_t frameHeight, const uint8_t* delta,
                                           size_t deltaLen, int16_t dstX, int16_t dstY, uint16_t dstPitch,
                                           uint16_t* dst, const uint16_t* palette, const uint16_t* background);
// The same packets onto an 8-bit frame copy, writing the indices themselves.
void DecodeByteDelta(const uint8_t* delta, size_t deltaLen, uint8_t* dst, size_t dstPixels);

// n index bytes to n pixels through a 256-colour palette.
void ExpandPaletteRun(const uint8_t* src, uint16_t* dst, const uint16_t* palette, uint32_t n);
// n RGB565 pixels to RGB555. (The 24-bit conversions are in engine/Pixels.h.)
void Convert565To555(const uint16_t* src, uint16_t* dst, uint32_t n);
