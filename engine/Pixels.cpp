/*
 * 16-bit pixel routines: drawing onto the shared draw surface (drawPixels, drawPitch,
 * BACK_BUFFER_HEIGHT rows), copying and shading between 565 buffers, unpacking two run-length
 * formats and scaling palette pictures. Each screen routine is one template used with a format
 * policy, To565 (unchanged) or To555 (converted through ToRgb555 and FromRgb555), and a dispatcher
 * picks the variant from screenIs555. Buffers and pictures hold 565 throughout. Screen routines
 * clip at the surface's right and bottom edges. Buffer routines only raise negative origins to 0,
 * so their callers must keep rectangles inside the buffers. Shading reads the shadeTables built
 * once from MakeShadeTables.
 */
#include "engine/Pixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/Screen.h"

namespace {

// Each channel value is scaled by (32 - level) / 32 and rounded. For example, v = 20 at level 16
// gives (320 + 15) / 32 = 10, and v = 1 at level 16 gives 31 / 32 = 0. Green and red are stored
// already shifted into place, so a lookup only needs an OR. Blue never drops below 1, so a shaded
// colour is never 0, the value the keyed copies skip.
constexpr ShadeTables MakeShadeTables() {
    ShadeTables t{};
    for (int level = 0; level < SHADE_LEVELS; ++level) {
        // Nearest whole number, an exact half going down.
        auto shade = [level](int v) { return (v * (32 - level) + 15) / 32; };
        for (int v = 0; v < 64; ++v) {
            t.blue[level][v] = uint8_t(std::max(1, shade(v)));
            t.green[level][v] = uint16_t(shade(v) << 5);
        }
        for (int v = 0; v < 32; ++v) t.red[level][v] = uint16_t(shade(v) << 11);
    }
    return t;
}

inline int ClampLevel(int level) { return level < 0 ? 0 : (level > 32 ? 32 : level); }

// Little-endian reads of the packed headers.
inline uint16_t Rd16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Rd32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

inline int NonNeg(int v) { return v < 0 ? 0 : v; }

// The draw surface's extent in pixels; 0 when there is none.
inline int SurfaceWidth() { return drawPixels && drawPitch > 0 ? drawPitch : 0; }
// The width is taken as drawPitch itself. Both extents are 0 without a surface, so every clip
// below rejects the draw.
inline int SurfaceHeight() { return drawPixels && drawPitch > 0 ? BACK_BUFFER_HEIGHT : 0; }

// Format policies: Out converts a 565 colour for the screen and In converts a screen colour back
// to 565.
struct To565 {
    static uint16_t Out(uint16_t c) { return c; }
    static uint16_t In(uint16_t c) { return c; }
};
struct To555 {
    static uint16_t Out(uint16_t c) { return ToRgb555(c); }
    static uint16_t In(uint16_t c) { return FromRgb555(c); }
};

template <class Fmt>
void PutPixelT(int16_t x, int16_t y, uint16_t colour) {
    if (!drawPixels) return;
    // The casts turn negative coordinates into large values, so one compare rejects both the
    // negative side and the far side of the view.
    if (uint16_t(x) >= VIEW_WIDTH || uint16_t(y) >= VIEW_HEIGHT) return;
    if (x >= SurfaceWidth() || y >= SurfaceHeight()) return;
    drawPixels[size_t(y) * drawPitch + x] = Fmt::Out(colour);
}

template <class Fmt>
void DrawPbmT(int16_t x, int16_t y, const PbmPicture* pbm) {
    // A negative origin skips the whole picture instead of clipping it. Pixel bytes are palette
    // indexes doubled, so s[c] >> 1 selects the entry.
    if (!drawPixels || !pbm || x < 0 || y < 0) return;
    int w = std::min<int>(pbm->width, SurfaceWidth() - x);
    int h = std::min<int>(pbm->height, SurfaceHeight() - y);
    if (w <= 0 || h <= 0) return;
    uint16_t pal[PBM_PALETTE_SIZE];
    // The palette is converted once per call rather than once per pixel.
    for (int i = 0; i < PBM_PALETTE_SIZE; ++i) pal[i] = Fmt::Out(pbm->palette[i]);
    for (int r = 0; r < h; ++r) {
        const uint8_t* s = pbm->pixels + size_t(r) * pbm->width;
        uint16_t* d = drawPixels + size_t(y + r) * drawPitch + x;
        for (int c = 0; c < w; ++c) d[c] = pal[s[c] >> 1];
    }
}

template <class Fmt>
void DrawPictureT(int16_t x, int16_t y, const Picture* pic) {
    if (!drawPixels || !pic || x < 0 || y < 0) return;
    int w = std::min<int>(pic->width, SurfaceWidth() - x);
    int h = std::min<int>(pic->height, SurfaceHeight() - y);
    if (w <= 0 || h <= 0) return;
    for (int r = 0; r < h; ++r) {
        const uint16_t* s = pic->pixels + size_t(r) * pic->width;
        uint16_t* d = drawPixels + size_t(y + r) * drawPitch + x;
        if constexpr (std::is_same_v<Fmt, To565>) {
            std::memcpy(d, s, size_t(w) * 2);
        } else {
            for (int c = 0; c < w; ++c) d[c] = Fmt::Out(s[c]);
        }
    }
}

// Clips a rectangle at (sx, sy) of the draw surface; false when nothing is left.
inline bool ClipScreenRect(int& sx, int& sy, int& w, int& h, int& bx, int& by) {
    // Negative origins are raised to 0 without shortening w or h and without moving the other
    // rectangle's origin. Only the surface's right and bottom edges shrink w and h, and the buffer
    // side is not clipped at all.
    if (!drawPixels || w <= 0 || h <= 0) return false;
    sx = NonNeg(sx);
    sy = NonNeg(sy);
    bx = NonNeg(bx);
    by = NonNeg(by);
    w = std::min(w, SurfaceWidth() - sx);
    h = std::min(h, SurfaceHeight() - sy);
    return w > 0 && h > 0;
}

template <class Fmt>
void GrabT(int sx, int sy, int w, int h, uint16_t pitch, int bx, int by, uint16_t* buf) {
    // Copies from the surface into the buffer, converting each pixel back through Fmt::In.
    if (!buf || !ClipScreenRect(sx, sy, w, h, bx, by)) return;
    for (int r = 0; r < h; ++r) {
        const uint16_t* s = drawPixels + size_t(sy + r) * drawPitch + sx;
        uint16_t* d = buf + size_t(by + r) * pitch + bx;
        if constexpr (std::is_same_v<Fmt, To565>) {
            std::memcpy(d, s, size_t(w) * 2);
        } else {
            for (int c = 0; c < w; ++c) d[c] = Fmt::In(s[c]);
        }
    }
}

template <class Fmt, bool keyed>
void ToScreenT(int sx, int sy, int w, int h, uint16_t pitch, int bx, int by, const uint16_t* buf) {
    if (!buf || !ClipScreenRect(sx, sy, w, h, bx, by)) return;
    for (int r = 0; r < h; ++r) {
        const uint16_t* s = buf + size_t(by + r) * pitch + bx;
        uint16_t* d = drawPixels + size_t(sy + r) * drawPitch + sx;
        // A zero buffer pixel is transparent; it is tested before conversion, so 555 output keys
        // on the 565 value.
        if constexpr (keyed) {
            for (int c = 0; c < w; ++c)
                if (s[c]) d[c] = Fmt::Out(s[c]);
        } else if constexpr (std::is_same_v<Fmt, To565>) {
            std::memcpy(d, s, size_t(w) * 2);
        } else {
            for (int c = 0; c < w; ++c) d[c] = Fmt::Out(s[c]);
        }
    }
}

// Opaque writes every pixel. Keyed skips palette colour 0. Overlap skips it too and also collects
// the destination pixels it overwrites.
enum class ScaleMode { Opaque, Keyed, Overlap };

// Scaled palette picture: destination rows 0..rows-1 and columns
// colBegin..colEnd-1 of a w x h scaled image (the mapping of columns depends on
// w when mirrored). Columns and rows whose source lies outside the picture are
// not drawn.
template <ScaleMode mode, class Fmt>
uint16_t ScaledCore(int w, int h, uint16_t stepFraction, int16_t stepWhole, int skipX, int skipY,
                    const PbmPicture* pbm, uint16_t* origin, size_t pitch, int colBegin, int colEnd, int rows) {
    // The step s = |whole| * 65536 + frac is a 16.16 count of source pixels per destination pixel:
    // whole 0 with frac 32768 halves the step and doubles the size. A negative whole mirrors the
    // image horizontally.
    if (!pbm || !origin || w <= 0 || h <= 0 || pbm->width == 0 || pbm->height == 0) return 0;
    skipX = NonNeg(skipX);
    skipY = NonNeg(skipY);
    const bool mirror = stepWhole < 0;
    const uint64_t s = uint64_t(mirror ? -int32_t(stepWhole) : stepWhole) * 65536 + stepFraction;
    const int64_t W = pbm->width, H = pbm->height;
    // Positions p with floor(s * p / 65536) inside the picture: 0 .. P-1.
    const int64_t P = s == 0 ? INT32_MAX : int64_t((uint64_t(W) * 65536 - 1) / s) + 1;
    // With s == 0 every position reads source pixel 0, so there is no limit. Example: W = 10 and s
    // = 32768 give P = 655359 / 32768 + 1 = 20, the 20 destination columns that reach source
    // columns 0..9.
    const int64_t Q = s == 0 ? INT32_MAX : int64_t((uint64_t(H) * 65536 - 1) / s) + 1;
    // Unmirrored, column c reads position skipX + c, so c must stay below P - skipX. Mirrored, it
    // reads skipX + w - 1 - c, so c must be at least skipX + w - P. Example: w = 20, P = 15 and
    // skipX = 0 leave the first 5 columns undrawn.
    int64_t c0 = colBegin, c1 = std::min<int64_t>(colEnd, w);
    if (!mirror) {
        c1 = std::min<int64_t>(c1, P - skipX);
    } else {
        c0 = std::max<int64_t>(c0, int64_t(skipX) + w - P);
    }
    c0 = std::max<int64_t>(c0, 0);
    // Rows are limited by the caller's row count, by h and by the rows whose source lies inside
    // the picture.
    int64_t r1 = std::min<int64_t>({int64_t(rows), int64_t(h), Q - skipY});
    if (c0 >= c1 || r1 <= 0) return 0;

    uint16_t pal[PBM_PALETTE_SIZE];
    for (int i = 0; i < PBM_PALETTE_SIZE; ++i) pal[i] = pbm->palette[i];
    uint16_t overlap = 0;
    const uint32_t s32 = uint32_t(s);
    const int64_t pStart = mirror ? int64_t(skipX) + w - 1 - c0 : int64_t(skipX) + c0;
    // The source position is held as 32-bit 16.16 fixed point. Each column adds s32, or subtracts
    // it when mirrored, and pos >> 16 is the source column.
    const uint32_t pos0 = uint32_t(uint64_t(pStart) * s);
    const int n = int(c1 - c0);
    for (int64_t j = 0; j < r1; ++j) {
        // Source row = floor((skipY + j) * s / 65536).
        const uint8_t* src = pbm->pixels + size_t((uint64_t(skipY + j) * s) >> 16) * pbm->width;
        uint16_t* d = origin + size_t(j) * pitch + c0;
        uint32_t pos = pos0;
        for (int i = 0; i < n; ++i, pos = mirror ? pos - s32 : pos + s32) {
            // Palette entries stay 565 until the write; colour 0 is the transparent key for Keyed
            // and Overlap.
            uint16_t colour = pal[src[pos >> 16] >> 1];
            if constexpr (mode == ScaleMode::Opaque) {
                d[i] = Fmt::Out(colour);
            } else {
                if (colour) {
                    // ORing what was there means a nonzero result tells the caller the drawn shape
                    // covered at least one nonzero destination pixel.
                    if constexpr (mode == ScaleMode::Overlap) overlap |= d[i];
                    d[i] = Fmt::Out(colour);
                }
            }
        }
    }
    // Always 0 for Opaque and Keyed.
    return overlap;
}

template <class Fmt>
void ScaledToScreenT(int x, int y, int w, int h, uint16_t frac, int16_t whole, int skipX, int skipY,
                     const PbmPicture* pbm) {
    // Negative x or y is raised to 0, which shifts the image instead of cropping it. The surface
    // space left after the origin becomes the column end and row count passed to ScaledCore.
    if (!drawPixels || w <= 0 || h <= 0) return;
    x = NonNeg(x);
    y = NonNeg(y);
    int cols = SurfaceWidth() - x, rows = SurfaceHeight() - y;
    if (cols <= 0 || rows <= 0) return;
    ScaledCore<ScaleMode::Keyed, Fmt>(w, h, frac, whole, skipX, skipY, pbm, drawPixels + size_t(y) * drawPitch + x,
                                      size_t(drawPitch), 0, cols, rows);
}

template <ScaleMode mode>
uint16_t ScaledToBuffer(int w, int h, uint16_t frac, int16_t whole, int skipX, int skipY, const PbmPicture* pbm,
                        uint16_t pitch, int dstX, int dstY, uint16_t* dst) {
    // The buffer is not clipped: ScaledCore may write the full w x h area from the clamped origin,
    // always in 565.
    if (!dst || w <= 0 || h <= 0) return 0;
    uint16_t* origin = dst + size_t(NonNeg(dstY)) * pitch + NonNeg(dstX);
    return ScaledCore<mode, To565>(w, h, frac, whole, skipX, skipY, pbm, origin, pitch, 0, w, h);
}

}  // namespace

const ShadeTables shadeTables = MakeShadeTables();

// std::calloc zeroes the pixels, and the block must be released with std::free. Width and height
// are stored truncated to 16 bits. Returns null when allocation fails.
Picture* NewPicture(int w, int h) {
    auto* p = static_cast<Picture*>(std::calloc(1, PictureBytes(uint32_t(w), uint32_t(h))));
    if (!p) return nullptr;
    p->width = uint16_t(w);
    p->height = uint16_t(h);
    return p;
}

// ---- Size bound

bool PictureSizeFits(uint32_t width, uint32_t height, uint64_t mostPixels) {
    // The product is formed in 64 bits, so large sides cannot wrap past the bound.
    return width <= PICTURE_MAX_SIDE && height <= PICTURE_MAX_SIDE && uint64_t(width) * height <= mostPixels;
}

// Width and height are the first two little-endian 16-bit header words. The pixel bound is
// PbmStreamPixels of the bytes after the header.
bool PackedPbmFits(const void* packed, size_t n) {
    if (!packed || n < PBM_HEADER_BYTES) return false;
    const auto* b = static_cast<const uint8_t*>(packed);
    return PictureSizeFits(uint32_t(b[0] | b[1] << 8), uint32_t(b[2] | b[3] << 8), PbmStreamPixels(n - PBM_HEADER_BYTES));
}

// ---- Unpackers

int32_t UnpackRlePbm(const uint8_t* source, size_t sourceLen, uint8_t* target, size_t targetCapacity) {
    // The header is copied as is, then width * height pixel bytes are produced. A byte with its
    // low bit clear is one literal pixel. An odd byte b followed by a count k writes k copies of b
    // - 1: 0x07 0x03 gives three 0x06 pixels. Runs are cut at the pixels still owed, and a count
    // of 0 writes nothing.
    if (!source || !target || sourceLen < PBM_HEADER_BYTES) return -1;
    const size_t n0 = size_t(Rd16(source)) * Rd16(source + 2);
    if (targetCapacity < PBM_HEADER_BYTES + n0) return -1;
    std::memcpy(target, source, PBM_HEADER_BYTES);
    uint8_t* out = target + PBM_HEADER_BYTES;
    size_t n = n0, pos = PBM_HEADER_BYTES;
    while (n > 0) {
        // The source ran out before the picture was complete.
        if (pos >= sourceLen) break;
        const uint8_t b = source[pos++];
        if (!(b & 1)) {
            *out++ = b;
            --n;
            continue;
        }
        if (pos >= sourceLen) break;
        const size_t k = std::min<size_t>(source[pos++], n);
        std::memset(out, b - 1, k);
        out += k;
        n -= k;
    }
    // The unwritten remainder is zeroed so the target is fully defined even when -1 is returned.
    // On success the result is header plus pixel bytes.
    if (n > 0) {
        std::memset(out, 0, n);
        return -1;
    }
    return int32_t(PBM_HEADER_BYTES + n0);
}

int32_t UnpackRleBlock(const uint8_t* source, size_t sourceLen, uint8_t* target, size_t targetCapacity) {
    // The first 4 bytes give the total output length, including the 8 header bytes, which are
    // copied unchanged. After them, 0xFF v k writes k copies of v: FF 41 05 gives five 0x41 bytes.
    // Every other byte is a literal.
    if (!source || !target || sourceLen < 8) return -1;
    const uint32_t total = Rd32(source);
    if (total < 8 || total > uint32_t(INT32_MAX) || targetCapacity < total) return -1;
    std::memcpy(target, source, 8);
    uint8_t* out = target + 8;
    size_t n = total - 8, pos = 8;
    while (n > 0 && pos < sourceLen) {
        // Literal bytes up to the next escape in one copy.
        const size_t avail = std::min(n, sourceLen - pos);
        // The escape search is bounded by the output still owed, so a literal run never writes
        // past total.
        const void* esc = std::memchr(source + pos, 0xFF, avail);
        const size_t lit = esc ? size_t(static_cast<const uint8_t*>(esc) - (source + pos)) : avail;
        std::memcpy(out, source + pos, lit);
        out += lit;
        pos += lit;
        n -= lit;
        // Without an escape, the whole span was copied; the loop test then stops on an exhausted
        // source or output.
        if (!esc || n == 0) continue;
        // A cut-off escape marks the source as used up, so the zero fill below runs and -1 is
        // returned.
        if (sourceLen - pos < 3) {
            pos = sourceLen;
            break;
        }
        const uint8_t v = source[pos + 1];
        const size_t k = std::min<size_t>(source[pos + 2], n);
        pos += 3;
        std::memset(out, v, k);
        out += k;
        n -= k;
    }
    if (n > 0) {
        std::memset(out, 0, n);
        return -1;
    }
    return int32_t(total);
}

// ---- Draw surface

void PutPixel565(int16_t x, int16_t y, uint16_t colour) { PutPixelT<To565>(x, y, colour); }
void PutPixel555(int16_t x, int16_t y, uint16_t colour) { PutPixelT<To555>(x, y, colour); }
void PutPixel(int16_t x, int16_t y, uint16_t colour) {
    screenIs555 ? PutPixel555(x, y, colour) : PutPixel565(x, y, colour);
}

void DrawPbm565(int16_t x, int16_t y, const PbmPicture* pbm) { DrawPbmT<To565>(x, y, pbm); }
void DrawPbm555(int16_t x, int16_t y, const PbmPicture* pbm) { DrawPbmT<To555>(x, y, pbm); }
void DrawPbmToScreen(int16_t x, int16_t y, const PbmPicture* pbm) {
    screenIs555 ? DrawPbm555(x, y, pbm) : DrawPbm565(x, y, pbm);
}

void DrawPicture565(int16_t x, int16_t y, const Picture* picture) { DrawPictureT<To565>(x, y, picture); }
void DrawPicture555(int16_t x, int16_t y, const Picture* picture) { DrawPictureT<To555>(x, y, picture); }
void DrawPictureToScreen(int16_t x, int16_t y, const Picture* picture) {
    screenIs555 ? DrawPicture555(x, y, picture) : DrawPicture565(x, y, picture);
}

void GrabScreenRect565(int16_t sx, int16_t sy, int16_t w, int16_t h, uint16_t pitch, int16_t bx, int16_t by,
                       uint16_t* buffer) {
    GrabT<To565>(sx, sy, w, h, pitch, bx, by, buffer);
}
void GrabScreenRect555(int16_t sx, int16_t sy, int16_t w, int16_t h, uint16_t pitch, int16_t bx, int16_t by,
                       uint16_t* buffer) {
    GrabT<To555>(sx, sy, w, h, pitch, bx, by, buffer);
}
void GrabScreenRect(int16_t sx, int16_t sy, int16_t w, int16_t h, uint16_t pitch, int16_t bx, int16_t by,
                    uint16_t* buffer) {
    screenIs555 ? GrabScreenRect555(sx, sy, w, h, pitch, bx, by, buffer)
                : GrabScreenRect565(sx, sy, w, h, pitch, bx, by, buffer);
}

void CopyRectToScreen565(int16_t sx, int16_t sy, int16_t w, int16_t h, uint16_t pitch, int16_t bx, int16_t by,
                         const uint16_t* buffer) {
    ToScreenT<To565, false>(sx, sy, w, h, pitch, bx, by, buffer);
}
void CopyRectToScreen555(int16_t sx, int16_t sy, int16_t w, int16_t h, uint16_t pitch, int16_t bx, int16_t by,
                         const uint16_t* buffer) {
    ToScreenT<To555, false>(sx, sy, w, h, pitch, bx, by, buffer);
}
void CopyRectToScreen(int16_t sx, int16_t sy, int16_t w, int16_t h, uint16_t pitch, int16_t bx, int16_t by,
                      const uint16_t* buffer) {
    screenIs555 ? CopyRectToScreen555(sx, sy, w, h, pitch, bx, by, buffer)
                : CopyRectToScreen565(sx, sy, w, h, pitch, bx, by, buffer);
}

void CopyRectToScreenKeyed565(int16_t sx, int16_t sy, int16_t w, int16_t h, uint16_t pitch, int16_t bx, int16_t by,
                              const uint16_t* buffer) {
    ToScreenT<To565, true>(sx, sy, w, h, pitch, bx, by, buffer);
}
void CopyRectToScreenKeyed555(int16_t sx, int16_t sy, int16_t w, int16_t h, uint16_t pitch, int16_t bx, int16_t by,
                              const uint16_t* buffer) {
    ToScreenT<To555, true>(sx, sy, w, h, pitch, bx, by, buffer);
}
void CopyRectToScreenKeyed(int16_t sx, int16_t sy, int16_t w, int16_t h, uint16_t pitch, int16_t bx, int16_t by,
                           const uint16_t* buffer) {
    screenIs555 ? CopyRectToScreenKeyed555(sx, sy, w, h, pitch, bx, by, buffer)
                : CopyRectToScreenKeyed565(sx, sy, w, h, pitch, bx, by, buffer);
}

void DrawPbmScaledToScreen565(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t frac, int16_t whole,
                              int16_t skipX, int16_t skipY, const PbmPicture* pbm) {
    ScaledToScreenT<To565>(x, y, w, h, frac, whole, skipX, skipY, pbm);
}
void DrawPbmScaledToScreen555(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t frac, int16_t whole,
                              int16_t skipX, int16_t skipY, const PbmPicture* pbm) {
    ScaledToScreenT<To555>(x, y, w, h, frac, whole, skipX, skipY, pbm);
}
void DrawPbmScaledToScreen(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t frac, int16_t whole, int16_t skipX,
                           int16_t skipY, const PbmPicture* pbm) {
    screenIs555 ? DrawPbmScaledToScreen555(x, y, w, h, frac, whole, skipX, skipY, pbm)
                : DrawPbmScaledToScreen565(x, y, w, h, frac, whole, skipX, skipY, pbm);
}

// Keeps the top 5, 6 and 5 bits of the R, G and B bytes: (255, 128, 0) becomes 0xF800 | 0x0400 | 0
// = 0xFC00.
void ConvertRgb24To565(const uint8_t* s, uint16_t* d, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i, s += 3)
        d[i] = uint16_t(((s[0] & 0xF8) << 8) | ((s[1] & 0xFC) << 3) | (s[2] >> 3));
}
// Keeps the top 5 bits of each: (255, 128, 0) becomes 0x7C00 | 0x0200 = 0x7E00.
void ConvertRgb24To555(const uint8_t* s, uint16_t* d, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i, s += 3)
        d[i] = uint16_t(((s[0] & 0xF8) << 7) | ((s[1] & 0xF8) << 2) | (s[2] >> 3));
}
void ConvertRgb24ToScreen(const uint8_t* source, uint16_t* target, uint32_t count) {
    screenIs555 ? ConvertRgb24To555(source, target, count) : ConvertRgb24To565(source, target, count);
}

// ---- Buffers

void CopyRect(int16_t srcX, int16_t srcY, int16_t w, int16_t h, uint16_t srcPitch, const uint16_t* src, int16_t dstX,
              int16_t dstY, uint16_t dstPitch, uint16_t* dst) {
    // std::memmove lets the source and destination rows overlap within one buffer.
    if (w <= 0 || h <= 0 || !src || !dst) return;
    const uint16_t* s = src + size_t(NonNeg(srcY)) * srcPitch + NonNeg(srcX);
    uint16_t* d = dst + size_t(NonNeg(dstY)) * dstPitch + NonNeg(dstX);
    for (int r = 0; r < h; ++r, s += srcPitch, d += dstPitch) std::memmove(d, s, size_t(w) * 2);
}

void CopyRectKeyed(int16_t srcX, int16_t srcY, int16_t w, int16_t h, uint16_t srcPitch, const uint16_t* src,
                   int16_t dstX, int16_t dstY, uint16_t dstPitch, uint16_t* dst) {
    if (w <= 0 || h <= 0 || !src || !dst) return;
    const uint16_t* s = src + size_t(NonNeg(srcY)) * srcPitch + NonNeg(srcX);
    uint16_t* d = dst + size_t(NonNeg(dstY)) * dstPitch + NonNeg(dstX);
    // Written as a select so that the compiler can blend whole vectors.
    for (int r = 0; r < h; ++r, s += srcPitch, d += dstPitch)
        for (int c = 0; c < w; ++c) d[c] = s[c] ? s[c] : d[c];
}

uint16_t CopyRectKeyedOverlap(int16_t srcX, int16_t srcY, int16_t w, int16_t h, uint16_t srcPitch,
                              const uint16_t* src, int16_t dstX, int16_t dstY, uint16_t dstPitch, uint16_t* dst) {
    // The return value ORs the destination pixels that nonzero source pixels replaced; 0 means
    // nothing was covered.
    if (w <= 0 || h <= 0 || !src || !dst) return 0;
    const uint16_t* s = src + size_t(NonNeg(srcY)) * srcPitch + NonNeg(srcX);
    uint16_t* d = dst + size_t(NonNeg(dstY)) * dstPitch + NonNeg(dstX);
    uint16_t overlap = 0;
    for (int r = 0; r < h; ++r, s += srcPitch, d += dstPitch)
        for (int c = 0; c < w; ++c)
            if (s[c]) {
                overlap |= d[c];
                d[c] = s[c];
            }
    return overlap;
}

void ClearRect(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t pitch, uint16_t* buffer) {
    if (w <= 0 || h <= 0 || !buffer) return;
    uint16_t* d = buffer + size_t(NonNeg(y)) * pitch + NonNeg(x);
    for (int r = 0; r < h; ++r, d += pitch) std::memset(d, 0, size_t(w) * 2);
}

void ZeroBytes(void* pointer, uint32_t n) {
    if (pointer) std::memset(pointer, 0, n);
}

void ShadePixel(int16_t srcX, int16_t srcY, int16_t level, uint16_t srcPitch, const uint16_t* src, int16_t dstX,
                int16_t dstY, uint16_t dstPitch, uint16_t* dst) {
    // No clipping or clamping here: the coordinates index both buffers as given.
    if (!src || !dst) return;
    dst[size_t(dstY) * dstPitch + dstX] = ShadeColour(src[size_t(srcY) * srcPitch + srcX], ClampLevel(level));
}

// The level is clamped to 0..32, and each 565 pixel is split into its channels, looked up and ORed
// back together. Level 0 keeps every channel except a blue of 0, which becomes 1. Level 32 gives
// 0x0001. Unlike the other buffer routines, the origins are not clamped.
template <bool keyed>
static void CopyShadedT(int srcX, int srcY, int w, int h, int level, uint16_t srcPitch, const uint16_t* src,
                        int dstX, int dstY, uint16_t dstPitch, uint16_t* dst) {
    if (w <= 0 || h <= 0 || !src || !dst) return;
    level = ClampLevel(level);
    const uint8_t* bt = shadeTables.blue[level];
    const uint16_t* gt = shadeTables.green[level];
    const uint16_t* rt = shadeTables.red[level];
    for (int r = 0; r < h; ++r) {
        const uint16_t* s = src + size_t(srcY + r) * srcPitch + srcX;
        uint16_t* d = dst + size_t(dstY + r) * dstPitch + dstX;
        for (int c = 0; c < w; ++c) {
            const uint16_t p = s[c];
            if (keyed && !p) continue;
            d[c] = uint16_t(bt[p & 0x1F] | gt[(p >> 5) & 0x3F] | rt[p >> 11]);
        }
    }
}

void CopyRectShaded(int16_t srcX, int16_t srcY, int16_t w, int16_t h, int16_t level, uint16_t srcPitch,
                    const uint16_t* src, int16_t dstX, int16_t dstY, uint16_t dstPitch, uint16_t* dst) {
    CopyShadedT<false>(srcX, srcY, w, h, level, srcPitch, src, dstX, dstY, dstPitch, dst);
}

void CopyRectShadedKeyed(int16_t srcX, int16_t srcY, int16_t w, int16_t h, int16_t level, uint16_t srcPitch,
                         const uint16_t* src, int16_t dstX, int16_t dstY, uint16_t dstPitch, uint16_t* dst) {
    CopyShadedT<true>(srcX, srcY, w, h, level, srcPitch, src, dstX, dstY, dstPitch, dst);
}

// Each call moves every pixel one step per channel toward the target: red and blue by 1, and green
// by up to 2 of its 64 levels. A full-range fade therefore converges in at most 32 calls. The
// pixel count comes from current alone.
void FadeStepToward(const Picture* target, Picture* current) {
    if (!target || !current) return;
    const size_t n = size_t(current->width) * current->height;
    for (size_t i = 0; i < n; ++i) {
        const uint16_t t = target->pixels[i];
        uint16_t c = current->pixels[i];
        if (c == t) continue;
        uint32_t r = c & 0xF800, g = c & 0x07E0, b = c & 0x001F;
        const uint32_t tr = t & 0xF800, tg = t & 0x07E0, tb = t & 0x001F;
        if (r < tr) r += 0x0800;
        else if (r > tr) r -= 0x0800;
        // Green has twice the steps of the other channels, so it moves twice as far to arrive
        // together with them.
        for (int k = 0; k < 2 && g != tg; ++k) g = g < tg ? g + 0x20 : g - 0x20;
        if (b < tb) b += 1;
        else if (b > tb) b -= 1;
        current->pixels[i] = uint16_t(r | g | b);
    }
}

void DrawPbmScaled(int16_t w, int16_t h, uint16_t frac, int16_t whole, int16_t skipX, int16_t skipY,
                   const PbmPicture* pbm, uint16_t dstPitch, int16_t dstX, int16_t dstY, uint16_t* dst) {
    ScaledToBuffer<ScaleMode::Opaque>(w, h, frac, whole, skipX, skipY, pbm, dstPitch, dstX, dstY, dst);
}

void DrawPbmScaledKeyed(int16_t w, int16_t h, uint16_t frac, int16_t whole, int16_t skipX, int16_t skipY,
                        const PbmPicture* pbm, uint16_t dstPitch, int16_t dstX, int16_t dstY, uint16_t* dst) {
    ScaledToBuffer<ScaleMode::Keyed>(w, h, frac, whole, skipX, skipY, pbm, dstPitch, dstX, dstY, dst);
}

uint16_t DrawPbmScaledKeyedOverlap(int16_t w, int16_t h, uint16_t frac, int16_t whole, int16_t skipX, int16_t skipY,
                                   const PbmPicture* pbm, uint16_t dstPitch, int16_t dstX, int16_t dstY,
                                   uint16_t* dst) {
    return ScaledToBuffer<ScaleMode::Overlap>(w, h, frac, whole, skipX, skipY, pbm, dstPitch, dstX, dstY, dst);
}

// shape is a w x h mask (pitch w, nonzero marks the sprite) laid over dst at dstX, dstY. Sprite
// pixels beside an empty mask pixel, and those empty neighbours, are blended with their diagonal
// neighbours in dst. Only mask positions 2..w-3 and 2..h-3 are scanned, so the neighbour pixels
// that get softened, and the diagonals they read, stay inside the w x h area.
void SoftenSpriteEdges(int16_t w, int16_t h, const uint16_t* shape, int16_t dstX, int16_t dstY, uint16_t dstPitch,
                       uint16_t* dst) {
    if (w <= 4 || h <= 4 || !shape || !dst) return;
    uint16_t* base = dst + size_t(NonNeg(dstY)) * dstPitch + NonNeg(dstX);
    const size_t P = dstPitch;
    auto soften = [&](int c, int r) {
        uint16_t* q = base + size_t(r) * P + c;
        const uint16_t d0 = q[-ptrdiff_t(P) - 1], d1 = q[-ptrdiff_t(P) + 1], d2 = q[P - 1], d3 = q[P + 1];
        const uint32_t rs = (d0 >> 11) + (d1 >> 11) + (d2 >> 11) + (d3 >> 11);
        const uint32_t gs = ((d0 >> 5) & 0x3F) + ((d1 >> 5) & 0x3F) + ((d2 >> 5) & 0x3F) + ((d3 >> 5) & 0x3F);
        const uint32_t bs = (d0 & 0x1F) + (d1 & 0x1F) + (d2 & 0x1F) + (d3 & 0x1F);
        const uint16_t v = *q;
        // Each channel becomes the average of its own value and the mean of the four diagonals.
        // For example, red 20 with diagonals 10, 10, 12 and 12 gives (20 + 44 / 4) / 2 = 15.
        const uint32_t r5 = ((v >> 11) + rs / 4) / 2;
        const uint32_t g6 = (((v >> 5) & 0x3F) + gs / 4) / 2;
        const uint32_t b5 = ((v & 0x1F) + bs / 4) / 2;
        *q = uint16_t((r5 << 11) | (g6 << 5) | b5);
    };
    // Softening works in place in raster order, so later pixels read neighbours that earlier steps
    // already changed.
    for (int r = 2; r <= h - 3; ++r) {
        const uint16_t* row = shape + size_t(r) * w;
        for (int c = 2; c <= w - 3; ++c) {
            if (!row[c]) continue;
            const bool left = !row[c - 1], right = !row[c + 1];
            if (left || right) {
                soften(c, r);
                if (left) soften(c - 1, r);
                if (right) soften(c + 1, r);
            }
            // With mask pitch w, row[c - w] and row[c + w] are the mask pixels above and below.
            const bool up = !row[c - w], down = !row[c + w];
            if (up || down) {
                // A corner pixel is softened again here after the horizontal pass.
                soften(c, r);
                // The pixel above is softened only when the mask pixel above-right is empty as
                // well; the pixel below has no such condition.
                if (up && !row[c - w + 1]) soften(c, r - 1);
                if (down) soften(c, r + 1);
            }
        }
    }
}
