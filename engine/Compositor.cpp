/*
 * Builds screen rectangles in software: a backdrop block is copied into a scratch buffer, the
 * visible sprites are drawn over it in array order, and the result goes either to the screen or to
 * the offscreen composeBuffer. ComposeRect draws the moving sprite (currentSprite) at the position
 * held in spriteRequest and may soften its edges. ComposePointerRect builds its rectangle in
 * pointerScratch and records how much each sprite covered. RedrawSpritesInRect fills a caller's
 * buffer with the sprites up to a given depth. Every entry point holds DisplayLockGuard and works
 * on the shared sprite table, the two request records and the hit lists. The ClipTo functions set
 * each request's clipped flag, and ComposeRect reads that flag to decide whether to soften.
 */
#include "engine/Compositor.h"

#include <algorithm>
#include <cstring>

#include "engine/Screen.h"
#include "engine/Sprites.h"

const Picture* screenPicture = nullptr;
const Picture* backdropPicture = nullptr;
uint16_t composeScratch[COMPOSE_SCRATCH_PIXELS];
Picture* composeBuffer = nullptr;
// When nonzero, ComposeRect writes into composeBuffer instead of the screen.
std::atomic<uint8_t> composeOffscreen{0};
// When set, ComposePointerRect takes its whole background from composeBuffer and neither draws nor
// records other sprites.
std::atomic<uint8_t> sceneBackdropReady{0};
std::atomic<uint32_t> softenEdges{1};
// Cleared while ComposeRect handles the last sprite and set again at the end of every ComposeRect
// that gets past PadAndBound.
std::atomic<uint8_t> screenUpdateEnabled{1};
// Ids of the sprites drawn during a recording ComposeRect, up to 100; any beyond that are dropped.
// Within this file only ResetCompositor clears the count.
int16_t overlappedSprites[100];
int16_t overlappedCount = 0;
// pointerHits and pointerHitOverlap are parallel: each entry pairs a sprite id with the OR of the
// pixels it covered.
int16_t pointerHits[100];
int16_t pointerHitCount = 0;
uint16_t pointerHitOverlap[100];
ComposeRequest spriteRequest{};
ComposeRequest pointerRequest{};

namespace {

// Backing storage for softenScratch and pointerScratch, which view it as a Picture.
alignas(8) uint16_t softenStorage[2 + SOFTEN_SCRATCH_PIXELS];
alignas(8) uint16_t pointerStorage[2 + POINTER_SCRATCH_PIXELS];

// A sprite as drawn: from its record, or from a request for the one that moves.
struct Geom {
    int x, y, w, h;
    int16_t kind;
    uint16_t frac;
    int16_t whole;
    const void* picture;
    uint16_t pitch;
    int cl, ct, cr, cb;
};

Geom FromSprite(const Sprite& s) {
    return {s.x, s.y, s.w, s.h, s.kind, s.stepFraction, s.stepWhole, s.picture, s.pitch,
            s.clipLeft, s.clipTop, s.clipRight, s.clipBottom};
}

// Position, size, step and picture come from the request, while kind, pitch and clip come from the
// sprite. The moving sprite is thus drawn where the request puts it, inside its own clip.
Geom FromRequest(const ComposeRequest& r, const Sprite& s) {
    return {r.x, r.y, r.w, r.h, s.kind, r.stepFraction, r.stepWhole, r.picture, s.pitch,
            s.clipLeft, s.clipTop, s.clipRight, s.clipBottom};
}

// The right and bottom edges are exclusive. For example, a sprite at x=90, w=20 with cr=100
// against left=100 gives min(110,100)=100, which is not greater than 100, so it takes no part.
bool TakesPart(const Geom& g, int left, int top, int right, int bottom) {
    return g.picture && g.w > 0 && g.h > 0 && std::max(g.x, g.cl) < right && std::min(g.x + g.w, g.cr) > left &&
           std::max(g.y, g.ct) < bottom && std::min(g.y + g.h, g.cb) > top;
}

// Draws the part of g inside the target rectangle into dst (pitch), the
// target's top-left landing at (ox, oy). With overlap, returns the OR of the
// destination pixels that opaque pixels covered.
template <bool overlap>
uint16_t DrawPart(const Geom& g, int left, int top, int right, int bottom, uint16_t* dst, uint16_t pitch, int ox,
                  int oy) {
    // The drawn block is the intersection of the target rectangle, the clip and the sprite. For
    // picture sprites it is also cut to the picture's real pixel size.
    int ix = std::max({left, g.cl, g.x}), iy = std::max({top, g.ct, g.y});
    int ex = std::min({right, g.cr, g.x + g.w}), ey = std::min({bottom, g.cb, g.y + g.h});
    if (g.kind == SPRITE_KIND_PICTURE) {
        const auto* p = static_cast<const Picture*>(g.picture);
        ex = std::min(ex, g.x + int(p->width));
        ey = std::min(ey, g.y + int(p->height));
    }
    if (ex <= ix || ey <= iy) return 0;
    const int16_t w = int16_t(ex - ix), h = int16_t(ey - iy);
    // For example, with target left 100, sprite x 80 and ox 0: ix=100, so dx=0 and sx=20.
    const int16_t dx = int16_t(ox + ix - left), dy = int16_t(oy + iy - top);
    const int16_t sx = int16_t(ix - g.x), sy = int16_t(iy - g.y);
    switch (g.kind) {
        case SPRITE_KIND_BUFFER: {
            const auto* px = static_cast<const uint16_t*>(g.picture);
            if constexpr (overlap) return CopyRectKeyedOverlap(sx, sy, w, h, g.pitch, px, dx, dy, pitch, dst);
            CopyRectKeyed(sx, sy, w, h, g.pitch, px, dx, dy, pitch, dst);
            return 0;
        }
        case SPRITE_KIND_PICTURE: {
            const auto* p = static_cast<const Picture*>(g.picture);
            if constexpr (overlap) return CopyRectKeyedOverlap(sx, sy, w, h, p->width, p->pixels, dx, dy, pitch, dst);
            CopyRectKeyed(sx, sy, w, h, p->width, p->pixels, dx, dy, pitch, dst);
            return 0;
        }
        case SPRITE_KIND_PBM: {
            const auto* p = static_cast<const PbmPicture*>(g.picture);
            // A mirrored sprite cut on the right skips the columns cut off there.
            const int16_t skipX = g.whole < 0 ? int16_t(g.x + g.w - ex) : sx;
            if constexpr (overlap)
                return DrawPbmScaledKeyedOverlap(w, h, g.frac, g.whole, skipX, sy, p, pitch, dx, dy, dst);
            DrawPbmScaledKeyed(w, h, g.frac, g.whole, skipX, sy, p, pitch, dx, dy, dst);
            return 0;
        }
        default:
            return 0;
    }
}

// The w x h block at (x, y) of a backdrop; whatever lies outside it is black.
void CopyBackdrop(const Picture* pic, int x, int y, int w, int h, uint16_t* dst, size_t pitch) {
    // For example, with x=-10, w=30 and a picture 15 wide: c0=10 and c1=clamp(25,10,30)=25, so the
    // row is 10 black pixels, picture columns 0..14, then 5 black. A null picture gives an
    // all-black block.
    for (int r = 0; r < h; ++r) {
        uint16_t* d = dst + size_t(r) * pitch;
        const int sy = y + r;
        if (!pic || sy < 0 || sy >= pic->height) {
            std::memset(d, 0, size_t(w) * 2);
            continue;
        }
        const int c0 = std::clamp(-x, 0, w), c1 = std::clamp(int(pic->width) - x, c0, w);
        std::memset(d, 0, size_t(c0) * 2);
        std::memcpy(d + c0, pic->pixels + size_t(sy) * pic->width + (x + c0), size_t(c1 - c0) * 2);
        std::memset(d + c1, 0, size_t(w - c1) * 2);
    }
}

// Makes the width even and at least 4 (growing to the right), then keeps the
// rectangle on the back buffer so it always fits the scratch pictures.
bool PadAndBound(int& left, int& top, int& right, int& bottom, int cap) {
    // For example, a width of 3 becomes 4, 5 becomes 6 and 1 becomes 4. A nonzero cap limits the
    // padded width. Returns false for an empty rectangle or one wholly off the back buffer.
    int cw = right - left;
    const int ch = bottom - top;
    if (cw <= 0 || ch <= 0) return false;
    if (cw & 1) ++cw;
    if (cw < 4) cw = 4;
    if (cap > 0 && cw > cap) cw = cap;
    right = left + cw;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, BACK_BUFFER_WIDTH);
    bottom = std::min(bottom, BACK_BUFFER_HEIGHT);
    return right > left && bottom > top;
}

// Takes the smaller of a and b and raises it to clip if needed. The flag is only ever set here,
// never cleared, so it stays set until the caller resets it.
int16_t ClipLow(int a, int b, int clip, uint8_t& flag) {
    int v = std::min(a, b);
    if (v < clip) {
        v = clip;
        flag = 1;
    }
    return int16_t(v);
}

int16_t ClipHigh(int a, int b, int clip, uint8_t& flag) {
    int v = std::max(a, b);
    if (v > clip) {
        v = clip;
        flag = 1;
    }
    return int16_t(v);
}

// Returns null for any index outside 0..spriteCount-1.
const Sprite* SpriteAt(int index) { return index >= 0 && index < spriteCount ? &sprites[index] : nullptr; }

void RecordOverlap(const Sprite& s) {
    if (overlappedCount < 100) overlappedSprites[overlappedCount++] = int16_t(s.id);
}

// Softens the moved sprite when it lies whole inside the composed rectangle.
void SoftenCurrent(const Geom& g, int left, int top, int right, int bottom, int cw) {
    // Softens only when the whole sprite lies inside the composed rectangle.
    if (g.x < left || g.y < top || g.x + g.w > right || g.y + g.h > bottom) return;
    const uint16_t* shape = nullptr;
    if (g.kind == SPRITE_KIND_PICTURE) {
        const auto* p = static_cast<const Picture*>(g.picture);
        // A picture sprite must be drawn at exactly its picture's size to be softened.
        if (p->width != g.w || p->height != g.h) return;
        shape = p->pixels;
    } else {
        // A PBM sprite is first drawn at its scale into the cleared softenScratch with pitch g.w.
        // That happens only if w*h is below the scratch size.
        if (int64_t(g.w) * g.h >= int64_t(SOFTEN_SCRATCH_PIXELS)) return;
        std::memset(softenScratch->pixels, 0, SOFTEN_SCRATCH_PIXELS * 2);
        DrawPbmScaledKeyed(int16_t(g.w), int16_t(g.h), g.frac, g.whole, 0, 0,
                           static_cast<const PbmPicture*>(g.picture), uint16_t(g.w), 0, 0, softenScratch->pixels);
        softenScratch->width = uint16_t(g.w);
        softenScratch->height = uint16_t(g.h);
        shape = softenScratch->pixels;
    }
    // The shape is placed relative to the composed rectangle, at pitch cw, in composeScratch.
    SoftenSpriteEdges(int16_t(g.w), int16_t(g.h), shape, int16_t(g.x - left), int16_t(g.y - top), uint16_t(cw),
                      composeScratch);
}

template <bool alt>
void RedrawInRect(int x, int y, int w, int h, int maxDepth, int dstX, int dstY, uint16_t pitch, uint16_t* dst,
                  int32_t excludeId) {
    // Lays the backdropPicture block at (dstX, dstY), clamped to be non-negative, in dst. It then
    // draws every visible sprite with depth at most maxDepth, except excludeId, in array order.
    // The alt form also skips shadow sprites.
    DisplayLockGuard lock;
    if (w <= 0 || h <= 0 || !dst) return;
    dstX = std::max(dstX, 0);
    dstY = std::max(dstY, 0);
    CopyBackdrop(backdropPicture, x, y, w, h, dst + size_t(dstY) * pitch + dstX, pitch);
    for (int i = 0; i < spriteCount; ++i) {
        const Sprite& s = sprites[i];
        if (!s.visible || s.depth > maxDepth || int32_t(s.id) == excludeId || (alt && s.isShadow)) continue;
        const Geom g = FromSprite(s);
        if (TakesPart(g, x, y, x + w, y + h)) DrawPart<false>(g, x, y, x + w, y + h, dst, pitch, dstX, dstY);
    }
}

}  // namespace

Picture* const softenScratch = reinterpret_cast<Picture*>(softenStorage);
Picture* const pointerScratch = reinterpret_cast<Picture*>(pointerStorage);

int16_t ClipMinI16(int16_t a, int16_t b) { return a < b ? a : b; }
int16_t ClipMaxI16(int16_t a, int16_t b) { return a > b ? a : b; }

static const Sprite* CurrentClip() { return SpriteAt(currentSprite); }
static const Sprite* PointerClip() { return SpriteAt(pointerRequest.index); }

// These clip to the current sprite's clip rectangle, or to the int16 limits when currentSprite is
// not valid. Any clamping sets spriteRequest.clipped, which stops ComposeRect from softening. The
// Pointer forms do the same with pointerRequest.
int16_t ClipToSpriteLeft(int16_t a, int16_t b) {
    const Sprite* s = CurrentClip();
    return ClipLow(a, b, s ? s->clipLeft : INT16_MIN, spriteRequest.clipped);
}
int16_t ClipToSpriteTop(int16_t a, int16_t b) {
    const Sprite* s = CurrentClip();
    return ClipLow(a, b, s ? s->clipTop : INT16_MIN, spriteRequest.clipped);
}
int16_t ClipToSpriteRight(int16_t a, int16_t b) {
    const Sprite* s = CurrentClip();
    return ClipHigh(a, b, s ? s->clipRight : INT16_MAX, spriteRequest.clipped);
}
int16_t ClipToSpriteBottom(int16_t a, int16_t b) {
    const Sprite* s = CurrentClip();
    return ClipHigh(a, b, s ? s->clipBottom : INT16_MAX, spriteRequest.clipped);
}
int16_t ClipToPointerLeft(int16_t a, int16_t b) {
    const Sprite* s = PointerClip();
    return ClipLow(a, b, s ? s->clipLeft : INT16_MIN, pointerRequest.clipped);
}
int16_t ClipToPointerTop(int16_t a, int16_t b) {
    const Sprite* s = PointerClip();
    return ClipLow(a, b, s ? s->clipTop : INT16_MIN, pointerRequest.clipped);
}
int16_t ClipToPointerRight(int16_t a, int16_t b) {
    const Sprite* s = PointerClip();
    return ClipHigh(a, b, s ? s->clipRight : INT16_MAX, pointerRequest.clipped);
}
int16_t ClipToPointerBottom(int16_t a, int16_t b) {
    const Sprite* s = PointerClip();
    return ClipHigh(a, b, s ? s->clipBottom : INT16_MAX, pointerRequest.clipped);
}

void ComposeRect(int16_t left16, int16_t top16, int16_t right16, int16_t bottom16, uint8_t record) {
    DisplayLockGuard lock;
    int left = left16, top = top16, right = right16, bottom = bottom16;
    // The cap is the screen width, or 0 (no cap) when there is no screenPicture.
    if (!PadAndBound(left, top, right, bottom, screenPicture ? screenPicture->width : 0)) return;
    const int cw = right - left, ch = bottom - top;
    const uint16_t pitch = uint16_t(cw);
    const int count = spriteCount;
    // When currentSprite is out of range, cur is -1. The first loop then draws nothing, and the
    // later loop covers sprites 0..count-2, PBM and picture kinds only.
    const int cur = currentSprite >= 0 && currentSprite < count ? currentSprite : -1;

    // The backdrop and the sprites below the current one. (A hidden GUI window
    // about to be shown gets them too: its transparent pixels must not show
    // what the scratch held before.)
    CopyBackdrop(screenPicture, left, top, cw, ch, composeScratch, pitch);
    for (int i = 0; i < cur; ++i) {
        const Sprite& s = sprites[i];
        if (!s.visible) continue;
        const Geom g = FromSprite(s);
        if (!TakesPart(g, left, top, right, bottom)) continue;
        if (record) RecordOverlap(s);
        DrawPart<false>(g, left, top, right, bottom, composeScratch, pitch, 0, 0);
    }

    // The moving sprite is drawn only when recording, and it is not added to overlappedSprites.
    if (record && cur >= 0) {
        const Geom g = FromRequest(spriteRequest, sprites[cur]);
        if (TakesPart(g, left, top, right, bottom)) {
            DrawPart<false>(g, left, top, right, bottom, composeScratch, pitch, 0, 0);
            if (!spriteRequest.clipped && softenEdges.load() &&
                (g.kind == SPRITE_KIND_PBM || g.kind == SPRITE_KIND_PICTURE))
                SoftenCurrent(g, left, top, right, bottom, cw);
        }
    }

    // Above it only palette and 16-bit pictures; the last sprite (the pointer) apart.
    for (int i = cur + 1; i < count - 1; ++i) {
        const Sprite& s = sprites[i];
        if (!s.visible || (s.kind != SPRITE_KIND_PBM && s.kind != SPRITE_KIND_PICTURE)) continue;
        const Geom g = FromSprite(s);
        if (!TakesPart(g, left, top, right, bottom)) continue;
        if (record) RecordOverlap(s);
        DrawPart<false>(g, left, top, right, bottom, composeScratch, pitch, 0, 0);
    }
    // The last sprite is recorded when visible and in the rectangle, but it is drawn only if it is
    // a 16-bit picture.
    if (count > 0 && cur != count - 1) {
        screenUpdateEnabled = 0;
        const Sprite& s = sprites[count - 1];
        const Geom g = FromSprite(s);
        if (s.visible && TakesPart(g, left, top, right, bottom)) {
            if (record) RecordOverlap(s);
            if (s.kind == SPRITE_KIND_PICTURE) DrawPart<false>(g, left, top, right, bottom, composeScratch, pitch, 0, 0);
        }
    }

    if (composeOffscreen) {
        if (composeBuffer) {
            // The copy is cut to composeBuffer's size. left and top are already non-negative after
            // PadAndBound.
            const int w = std::min(cw, int(composeBuffer->width) - left);
            const int h = std::min(ch, int(composeBuffer->height) - top);
            if (w > 0 && h > 0)
                CopyRect(0, 0, int16_t(w), int16_t(h), pitch, composeScratch, int16_t(left), int16_t(top),
                         composeBuffer->width, composeBuffer->pixels);
        }
    } else {
        CopyRectToScreen(int16_t(left), int16_t(top), int16_t(cw), int16_t(ch), pitch, 0, 0, composeScratch);
    }
    screenUpdateEnabled = 1;
}

void ComposePointerRect(int16_t left16, int16_t top16, int16_t right16, int16_t bottom16, uint8_t record) {
    DisplayLockGuard lock;
    int left = left16, top = top16, right = right16, bottom = bottom16;
    if (!PadAndBound(left, top, right, bottom, 0)) return;
    const int cw = right - left, ch = bottom - top;
    const uint16_t pitch = uint16_t(cw);
    const int pi = pointerRequest.index >= 0 && pointerRequest.index < spriteCount ? pointerRequest.index : -1;
    uint16_t* scratch = pointerScratch->pixels;

    // composeBuffer already holds the composed scene, so it serves as the whole background and no
    // hits are recorded.
    if (sceneBackdropReady) {
        CopyBackdrop(composeBuffer, left, top, cw, ch, scratch, pitch);
    } else {
        CopyBackdrop(screenPicture, left, top, cw, ch, scratch, pitch);
        // Draws every visible sprite except the last one and the pointer's own. covered is the OR
        // of the pixels each sprite's opaque pixels overwrote.
        for (int i = 0; i < spriteCount - 1; ++i) {
            const Sprite& s = sprites[i];
            if (i == pi || !s.visible) continue;
            const Geom g = FromSprite(s);
            if (!TakesPart(g, left, top, right, bottom)) continue;
            const uint16_t covered = DrawPart<true>(g, left, top, right, bottom, scratch, pitch, 0, 0);
            if (record && pointerHitCount < 100) {
                pointerHits[pointerHitCount] = int16_t(s.id);
                pointerHitOverlap[pointerHitCount] = covered;
                ++pointerHitCount;
            }
        }
    }
    // The pointer sprite is drawn at the request's position, only when recording and only if it is
    // a picture.
    if (record && pi >= 0 && sprites[pi].kind == SPRITE_KIND_PICTURE) {
        const Geom g = FromRequest(pointerRequest, sprites[pi]);
        if (TakesPart(g, left, top, right, bottom)) DrawPart<false>(g, left, top, right, bottom, scratch, pitch, 0, 0);
    }
    // Setting the size makes DrawPictureToScreen blit exactly the cw x ch block.
    pointerScratch->width = uint16_t(cw);
    pointerScratch->height = uint16_t(ch);
    DrawPictureToScreen(int16_t(left), int16_t(top), pointerScratch);
}

void RedrawSpritesInRect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t maxDepth, int16_t dstX, int16_t dstY,
                         uint16_t dstPitch, uint16_t* dst, int32_t excludeId) {
    RedrawInRect<false>(x, y, w, h, maxDepth, dstX, dstY, dstPitch, dst, excludeId);
}

void RedrawSpritesInRectAlt(int16_t x, int16_t y, int16_t w, int16_t h, int16_t maxDepth, int16_t dstX, int16_t dstY,
                            uint16_t dstPitch, uint16_t* dst, int32_t excludeId) {
    RedrawInRect<true>(x, y, w, h, maxDepth, dstX, dstY, dstPitch, dst, excludeId);
}

// Restores every pointer, flag, count and request to its starting value. The scratch pixels and
// the hit arrays themselves are left as they are.
void ResetCompositor() {
    DisplayLockGuard lock;
    screenPicture = nullptr;
    backdropPicture = nullptr;
    composeBuffer = nullptr;
    composeOffscreen = 0;
    sceneBackdropReady = 0;
    softenEdges = 1;
    screenUpdateEnabled = 1;
    overlappedCount = 0;
    pointerHitCount = 0;
    spriteRequest = ComposeRequest{};
    pointerRequest = ComposeRequest{};
}
