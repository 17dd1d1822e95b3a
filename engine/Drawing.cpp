/*
 * Builds the blend tables once at start-up and implements the shading, reduction, translucency and
 * film-delta routines that the header declares. Each blend splits a pixel into its three RGB565
 * fields and looks up each field's difference toward a target in one alpha row of alphaTables. It
 * then adds the three pre-shifted results back to the pixel. The two reductions share one
 * box-filter template, which chooses 32- or 64-bit sums by picture size. All the film decoders
 * share one packet walker that bounds every read by the delta and every write by the frame size;
 * they differ only in how an index becomes a pixel.
 */
#include "engine/Drawing.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Row a holds d * a / 32 for every field difference d, so row 0 is all zeros and each row-32 entry
// equals d itself.
constexpr AlphaTables MakeAlphaTables() {
    AlphaTables t{};
    for (int a = 0; a < ALPHA_LEVELS; ++a) {
        auto entry = [a](int d) {
            // d * a / 32 to the nearest, halves to even.
            const int n = d * a;
            // The division truncates toward zero, and the remainder r (in -31..31) then decides
            // the rounding. For d = 3, a = 16: n = 48, q = 1, r = 16, and q is odd, so q becomes 2
            // (1.5 goes to even). For d = 1, a = 16: q = 0, r = 16, and q is even, so it stays 0.
            int q = n >= 0 ? n / 32 : -((-n) / 32);
            const int r = n - q * 32;
            if (r > 16 || (r == 16 && (q & 1))) ++q;
            if (r < -16 || (r == -16 && (q & 1))) --q;
            return q;
        };
        for (int d = -31; d <= 31; ++d) {
            // Red is shifted by 11 and green by 5, so adding an entry moves only its own field.
            // The rounded entry has the sign of d and is no larger than |d|, so the pixel's field
            // plus the entry stays within the field's range and carries nothing into its
            // neighbours; negative entries rely on wrapping modulo 65536.
            t.blue[a][d + 31] = int8_t(entry(d));
            t.red[a][d + 31] = uint16_t(entry(d) * 2048);
        }
        for (int d = -63; d <= 63; ++d) t.green[a][d + 63] = uint16_t(entry(d) * 32);
    }
    return t;
}

}  // namespace

const AlphaTables alphaTables = MakeAlphaTables();

namespace {

// Keeps a shading level within 0..SHADE_LEVELS - 1 before ShadeColour sees it.
int ClampLevel(int level) { return level < 0 ? 0 : level >= SHADE_LEVELS ? SHADE_LEVELS - 1 : level; }
int ClampAlpha(int alpha) { return alpha < 0 ? 0 : alpha > ALPHA_MAX ? ALPHA_MAX : alpha; }
// Reads a little-endian 32-bit value byte by byte, so the host's byte order and the pointer's
// alignment do not matter.
uint32_t Rd32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
// Packs the step into 16.16 fixed point from the magnitude of stepWhole; the sign travels
// separately as the mirror flag. For example, stepWhole = -2 with fraction 0x8000 gives 0x28000, a
// step of 2.5.
uint32_t StepOf(uint16_t stepFraction, int16_t stepWhole) {
    const uint32_t whole = stepWhole < 0 ? uint32_t(-int32_t(stepWhole)) : uint32_t(stepWhole);
    return (whole << 16) | stepFraction;
}

// One alpha row of the tables, for loops that blend many pixels at one level.
struct BlendRow {
    const int8_t* blue;
    const uint16_t* green;
    const uint16_t* red;
    // The pointers are offset to the middle of each row, so they can be indexed directly by signed
    // differences (-31..31 for blue and red, -63..63 for green).
    explicit BlendRow(int alpha)
        : blue(alphaTables.blue[ClampAlpha(alpha)] + 31),
          green(alphaTables.green[ClampAlpha(alpha)] + 63),
          red(alphaTables.red[ClampAlpha(alpha)] + 31) {}
    // Does the same arithmetic as BlendToward, but with the alpha row fixed by the constructor, so
    // a loop skips the clamp and the row lookup per pixel.
    uint16_t operator()(uint16_t p, uint16_t c) const {
        const int db = int(c & 0x1F) - int(p & 0x1F);
        const int dg = int((c >> 5) & 0x3F) - int((p >> 5) & 0x3F);
        const int dr = int(c >> 11) - int(p >> 11);
        return uint16_t(p + blue[db] + green[dg] + red[dr]);
    }
};

// Box-filter reduction; colourAt(k) gives the colour of source pixel k (0
// transparent). Sum is wide enough for a whole block's fields.
template <typename Sum, typename Source, typename ColourAt>
void ShrinkT(int w, int h, uint32_t s, bool mirrored, const Source* src, uint16_t* dst, ColourAt colourAt) {
    const uint32_t W = src->width, H = src->height;
    // Step 1.0: every block is one pixel.
    if (s == 0x10000) {
        for (int j = 0; j < h; ++j) {
            uint16_t* out = dst + size_t(j) * size_t(w);
            const size_t base = size_t(j) * W;
            // The guard on i and j makes destination pixels beyond the source's right or bottom
            // edge 0 instead of reading outside the picture.
            for (int i = 0; i < w; ++i)
                out[mirrored ? w - 1 - i : i] = uint32_t(j) < H && uint32_t(i) < W ? colourAt(base + size_t(i)) : 0;
        }
        return;
    }
    // The column blocks are the same on every row (the fraction restarts).
    struct Block {
        uint32_t start, width;
    };
    // Being thread_local, the column table is reused between calls without reallocating, and calls
    // on different threads never share it.
    thread_local std::vector<Block> cols;
    cols.resize(size_t(w));
    uint64_t col = 0;
    uint32_t frac = 0;
    // Each destination column takes floor(frac + s) source columns and carries the fraction
    // forward. For example, s = 1.5 (0x18000) gives block widths 1, 2, 1, 2 and so on. The last
    // block is cut at W, and blocks wholly past the right edge are empty.
    for (int i = 0; i < w; ++i) {
        const uint32_t acc = frac + s;
        const uint32_t bw = acc >> 16;
        frac = acc & 0xFFFF;
        const uint64_t end = std::min<uint64_t>(col + bw, W);
        cols[size_t(i)] = col < W ? Block{uint32_t(col), uint32_t(end - col)} : Block{0, 0};
        col += bw;
    }
    uint64_t row = 0;
    uint32_t rowFrac = 0;
    for (int j = 0; j < h; ++j) {
        const uint32_t acc = rowFrac + s;
        const uint32_t bh = acc >> 16;
        rowFrac = acc & 0xFFFF;
        // Rows follow the same accumulation. Clamping r0 to H makes a block below the source
        // empty, so its pixel comes out 0.
        const uint32_t r0 = row < H ? uint32_t(row) : H;
        const uint32_t r1 = uint32_t(std::min<uint64_t>(row + bh, H));
        row += bh;
        uint16_t* out = dst + size_t(j) * size_t(w);
        for (int i = 0; i < w; ++i) {
            const Block b = cols[size_t(i)];
            Sum rs = 0, gs = 0, bs = 0;
            // Transparent (0) source pixels add nothing to the sums and are left out of the
            // divisor, so they do not darken the mean.
            uint32_t opaque = 0;
            for (uint32_t r = r0; r < r1; ++r) {
                const size_t base = size_t(r) * W + b.start;
                for (uint32_t c = 0; c < b.width; ++c) {
                    const uint16_t p = colourAt(base + c);
                    opaque += p != 0;
                    rs += p >> 11;
                    gs += (p >> 5) & 0x3F;
                    bs += p & 0x1F;
                }
            }
            uint16_t v = 0;
            // A single opaque pixel is copied exactly. Several are averaged field by field with
            // truncation; for example, red fields 3 and 4 give 3.
            if (opaque == 1)
                v = uint16_t(rs << 11 | gs << 5 | bs);
            else if (opaque)
                v = uint16_t((rs / opaque) << 11 | (gs / opaque) << 5 | (bs / opaque));
            // Mirroring only reverses where a column lands; the block read for column i is
            // unchanged.
            out[mirrored ? w - 1 - i : i] = v;
        }
    }
}

template <typename Source, typename ColourAt>
void Shrink(int w, int h, uint32_t s, bool mirrored, const Source* src, uint16_t* dst, ColourAt colourAt) {
    // Empty sizes and null buffers are rejected before the column table is sized.
    if (w <= 0 || h <= 0 || !src || !dst) return;
    // 32-bit sums hold 63 x the pixels of any block of a picture below 2^26 pixels.
    if (uint64_t(src->width) * src->height < (uint64_t(1) << 26))
        ShrinkT<uint32_t>(w, h, s, mirrored, src, dst, colourAt);
    else
        ShrinkT<uint64_t>(w, h, s, mirrored, src, dst, colourAt);
}

// The packets of a film delta, bounded by its total and by the bytes given.
// put(k, src, n) writes n indices at frame pixel k; pixels at or past limit
// are never passed on.
template <typename Put>
void WalkDelta(const uint8_t* delta, size_t deltaLen, size_t limit, Put put) {
    // A delta shorter than its header is ignored. end is the smaller of the stated total and the
    // bytes actually given, so an overstated total cannot carry reads past the buffer.
    if (!delta || deltaLen < FILM_DELTA_HEADER_BYTES) return;
    const size_t end = std::min<size_t>(Rd32(delta), deltaLen);
    size_t position = Rd32(delta + 4);
    size_t pos = FILM_DELTA_HEADER_BYTES;
    // For example, a packet {5, 3, a, b, c} at position 10 writes a, b and c to pixels 15..17 and
    // leaves position at 18. A packet whose count is 0 only advances the position, and a packet
    // cut short by end stops the walk.
    while (pos < end) {
        const uint8_t skip = delta[pos++];
        if (pos >= end) break;
        const uint8_t count = delta[pos++];
        position += skip;
        if (count == 0) continue;
        if (pos >= end) break;
        // The run is cut to the bytes left and again at limit, but position and pos advance by the
        // full count, so a packet truncated by end ends the loop at the next test.
        const size_t n = std::min<size_t>(count, end - pos);
        if (position < limit) put(position, delta + pos, std::min(n, limit - position));
        position += count;
        pos += count;
    }
}

template <typename Pixel>
void WindowedT(uint16_t frameWidth, uint16_t frameHeight, const uint8_t* delta, size_t deltaLen, int16_t dstX,
               int16_t dstY, uint16_t dstPitch, uint16_t* dst, Pixel pixel) {
    // The pitch must hold a whole frame row. origin is the frame's top-left corner in dst, with a
    // negative dstX or dstY taken as 0.
    if (frameWidth == 0 || dstPitch == 0 || dstPitch < frameWidth || !dst) return;
    uint16_t* origin = dst + size_t(std::max<int16_t>(dstY, 0)) * dstPitch + std::max<int16_t>(dstX, 0);
    WalkDelta(delta, deltaLen, size_t(frameWidth) * frameHeight, [&](size_t k, const uint8_t* src, size_t n) {
        // Frame pixel k is at row k / frameWidth, column k % frameWidth, and a run that crosses
        // the frame's right edge continues at column 0 of the next row in dst. With frameWidth 4,
        // k = 6 and n = 5, it writes columns 2..3 of row 1 and columns 0..2 of row 2.
        size_t row = k / frameWidth, col = k % frameWidth;
        while (n > 0) {
            const size_t run = std::min(n, size_t(frameWidth) - col);
            const size_t at = row * dstPitch + col;
            // pixel also receives the buffer offset, so the background variant can read the same
            // place in its own buffer.
            for (size_t i = 0; i < run; ++i) origin[at + i] = pixel(at + i, src[i]);
            src += run;
            n -= run;
            col = 0;
            ++row;
        }
    });
}

}  // namespace

// Uses nearest-sample scaling: destination pixel (i, j) reads source row j*s >> 16 and column i*s
// >> 16. Each loop stops at the first row or column past the source and leaves the rest of dst
// untouched.
void DrawPbmScaledShadow(int16_t w, int16_t h, uint16_t stepFraction, int16_t stepWhole, int16_t level,
                         const PbmPicture* pbm, uint16_t* dst) {
    if (w <= 0 || h <= 0 || !pbm || !dst) return;
    const uint64_t s = StepOf(stepFraction, stepWhole);
    const bool mirrored = stepWhole < 0;
    const uint32_t W = pbm->width, H = pbm->height;
    const int lv = ClampLevel(level);
    for (int j = 0; j < h; ++j) {
        const uint64_t r = (uint64_t(j) * s) >> 16;
        if (r >= H) break;
        const uint8_t* line = pbm->pixels + size_t(r) * W;
        uint16_t* out = dst + size_t(j) * size_t(w);
        for (int i = 0; i < w; ++i) {
            const uint64_t at = uint64_t(i) * s;
            uint64_t c;
            if (mirrored) {
                const uint64_t last = uint64_t(W - 1) << 16;
                // When mirrored, W == 0 ends the row at once; otherwise the column counts back
                // from W - 1. With W = 10 and s = 2.0, the columns are 9, 7, 5, 3 and 1.
                if (W == 0 || at > last) break;
                c = (last - at) >> 16;
            } else {
                c = at >> 16;
                if (c >= W) break;
            }
            // Only whether the index is non-zero matters here; the palette colour is never read.
            if (line[c]) out[i] = ShadeColour(out[i], lv);
        }
    }
}

void ShrinkPicture(int16_t w, int16_t h, uint16_t stepFraction, int16_t stepWhole, const Picture* source,
                   uint16_t* dst) {
    if (!source) return;
    const uint16_t* px = source->pixels;
    // The colour is the picture's own 16-bit pixel, and 0 counts as transparent.
    Shrink(w, h, StepOf(stepFraction, stepWhole), stepWhole < 0, source, dst, [px](size_t k) { return px[k]; });
}

void ShrinkPbm(int16_t w, int16_t h, uint16_t stepFraction, int16_t stepWhole, const PbmPicture* source,
               uint16_t* dst) {
    if (!source) return;
    const uint8_t* px = source->pixels;
    const uint16_t* pal = source->palette;
    // The index is halved before the palette lookup, so indices 2k and 2k+1 read the same palette
    // entry k.
    Shrink(w, h, StepOf(stepFraction, stepWhole), stepWhole < 0, source, dst,
           [px, pal](size_t k) { return pal[px[k] >> 1]; });
}

void TintByPbmAlpha(uint16_t colour, const PbmPicture* pbm, uint16_t* dst) {
    if (!pbm || !dst) return;
    const size_t n = size_t(pbm->width) * pbm->height;
    for (size_t k = 0; k < n; ++k) {
        // With blue field 16, for example, dst moves halfway toward colour.
        const int a = pbm->palette[pbm->pixels[k] >> 1] & 0x1F;
        if (a) dst[k] = BlendToward(dst[k], colour, a);
    }
}

void DrawPbmTranslucent(int16_t alpha, const PbmPicture* pbm, uint16_t* dst) {
    if (!pbm || !dst) return;
    // Alpha is clamped and its table row fetched once for the whole picture.
    const BlendRow blend(alpha);
    const size_t n = size_t(pbm->width) * pbm->height;
    for (size_t k = 0; k < n; ++k) {
        const uint16_t c = pbm->palette[pbm->pixels[k] >> 1];
        // A palette colour of 0 is transparent and leaves dst as it was.
        if (c) dst[k] = blend(dst[k], c);
    }
}

void DrawPictureTranslucent(int16_t alpha, const Picture* picture, uint16_t* dst) {
    if (!picture || !dst) return;
    const BlendRow blend(alpha);
    const size_t n = size_t(picture->width) * picture->height;
    const uint16_t* src = picture->pixels;
    for (size_t k = 0; k < n; ++k)
        if (const uint16_t c = src[k]) dst[k] = blend(dst[k], c);
}

void TintRect(uint16_t colour, int16_t alpha, int16_t w, int16_t h, uint16_t pitch, uint16_t* dst) {
    // Rows step by pitch. A dst pixel that is 0 stays 0, so empty parts of the buffer are not
    // tinted.
    if (w <= 0 || h <= 0 || !dst) return;
    const BlendRow blend(alpha);
    for (int r = 0; r < h; ++r) {
        uint16_t* line = dst + size_t(r) * pitch;
        for (int c = 0; c < w; ++c)
            if (line[c]) line[c] = blend(line[c], colour);
    }
}

void ShadeByPbmMask(const PbmPicture* pbm, int16_t level, int16_t x, int16_t y, uint16_t pitch, uint16_t* dst) {
    if (!pbm || !dst) return;
    const int lv = ClampLevel(level);
    const int W = pbm->width, H = pbm->height;
    // Columns are cut to those that land within 0..pitch - 1 of dst, and rows start at the first
    // one not above dst. For example, x = -3, W = 10 and pitch 640 draw picture columns 3..9.
    const int c0 = std::max(0, -int(x)), c1 = std::min(W, int(pitch) - int(x));
    for (int r = std::max(0, -int(y)); r < H; ++r) {
        const uint8_t* line = pbm->pixels + size_t(r) * W;
        uint16_t* out = dst + size_t(y + r) * pitch;
        for (int c = c0; c < c1; ++c)
            if (line[c]) out[x + c] = ShadeColour(out[x + c], lv);
    }
}

void DecodeFilmDelta(const uint8_t* delta, size_t deltaLen, uint16_t* dst, size_t dstPixels,
                     const uint16_t* palette) {
    if (!dst || !palette) return;
    // Since the rows follow each other without gaps, frame pixel k is simply dst[k], and the
    // walker stops writes at dstPixels.
    WalkDelta(delta, deltaLen, dstPixels, [&](size_t k, const uint8_t* src, size_t n) {
        uint16_t* out = dst + k;
        for (size_t i = 0; i < n; ++i) out[i] = palette[src[i]];
    });
}

void DecodeFilmDeltaWindowed(uint16_t frameWidth, uint16_t frameHeight, const uint8_t* delta, size_t deltaLen,
                             int16_t dstX, int16_t dstY, uint16_t dstPitch, uint16_t* dst, const uint16_t* palette) {
    if (!palette) return;
    WindowedT(frameWidth, frameHeight, delta, deltaLen, dstX, dstY, dstPitch, dst,
              [palette](size_t, uint8_t v) { return palette[v]; });
}

void DecodeFilmDeltaWindowedOverBackground(uint16_t frameWidth, uint16_t frameHeight, const uint8_t* delta,
                                           size_t deltaLen, int16_t dstX, int16_t dstY, uint16_t dstPitch,
                                           uint16_t* dst, const uint16_t* palette, const uint16_t* background) {
    if (!palette || !background) return;
    // back is positioned like origin in WindowedT and indexed by the same offset, so index 0 shows
    // the background pixel lying under that frame pixel.
    const uint16_t* back =
        background + size_t(std::max<int16_t>(dstY, 0)) * dstPitch + std::max<int16_t>(dstX, 0);
    WindowedT(frameWidth, frameHeight, delta, deltaLen, dstX, dstY, dstPitch, dst,
              [palette, back](size_t at, uint8_t v) { return v ? palette[v] : back[at]; });
}

void DecodeByteDelta(const uint8_t* delta, size_t deltaLen, uint8_t* dst, size_t dstPixels) {
    if (!dst) return;
    // Copies the indices without conversion; the walker bounds each copy to dstPixels.
    WalkDelta(delta, deltaLen, dstPixels,
              [&](size_t k, const uint8_t* src, size_t n) { std::memcpy(dst + k, src, n); });
}

void ExpandPaletteRun(const uint8_t* src, uint16_t* dst, const uint16_t* palette, uint32_t n) {
    if (!src || !dst || !palette) return;
    for (uint32_t i = 0; i < n; ++i) dst[i] = palette[src[i]];
}

void Convert565To555(const uint16_t* src, uint16_t* dst, uint32_t n) {
    if (!src || !dst) return;
    for (uint32_t i = 0; i < n; ++i) dst[i] = ToRgb555(src[i]);
}
