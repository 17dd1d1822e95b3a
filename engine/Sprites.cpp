/*
 * Keeps up to 100 sprite records in one array sorted by ascending depth, and turns each create,
 * move, show, hide and redraw into rectangles handed to the compositor. Every public operation
 * except ScaleToStep takes the recursive displayLock, finds its record by identifier with a linear
 * scan, fills the shared spriteRequest (pointerRequest for the pointer) and sets currentSprite
 * before calling ComposeRect. A move composes one rectangle spanning the old and new places when
 * they lie close, else the old place without the sprite and then the new place with it. Records
 * point at the caller's pictures and never own them.
 */
#include "engine/Sprites.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Compositor.h"
#include "engine/Pixels.h"

std::recursive_mutex displayLock;

// Entries 0..spriteCount-1 are live and stay in ascending depth; InsertAt and EraseAt shift
// records with memmove, so an identifier, not an index, is the lasting handle.
Sprite sprites[MAX_SPRITES];
int16_t spriteCount = 0;
// Runs on without bound; NewId truncates it to 16 bits, so identifiers wrap after 65536 adds,
// skipping any still in use.
uint32_t nextSpriteId = 0;
// Index of the sprite the latest sprite compose request was built for; set before each ComposeRect
// call.
int16_t currentSprite = 0;
// When 0, MoveSprite still updates the record but composes nothing, and RedrawSprite returns at
// once.
std::atomic<uint8_t> mergeMoveRects{1};

namespace {

// Outside the int16_t range of y, so no real position can be mistaken for the unparked mark.
constexpr int32_t NOT_PARKED = INT32_MIN;
// The scene's exclusive right and bottom edges, the clip window a buffer sprite starts with.
constexpr int16_t SCENE_RIGHT = 1016;
constexpr int16_t SCENE_BOTTOM = 480;

// The scale magnitude a kind-8 sprite is drawn at: 0.05 to 1.0 (anything
// else, NaN and 0 included, would overflow the step or the size).
float ClampScale(float magnitude) {
    // Written as a negated test so NaN, which fails every comparison, also gets 0.05.
    if (!(magnitude >= 0.05f)) return 0.05f;
    return magnitude > 1.0f ? 1.0f : magnitude;
}

uint16_t NewId() {
    for (;;) {
        // The loop ends because at most 100 identifiers are taken out of 65535 usable values.
        const uint16_t id = uint16_t(nextSpriteId++);
        if (id != NO_SPRITE && FindSprite(id) < 0) return id;
    }
}

// Opens a place in the list before the sprites of equal or greater depth.
int InsertAt(int16_t depth) {
    // Both add functions test the count first, so they never receive -1.
    if (spriteCount >= MAX_SPRITES) return -1;
    int i = 0;
    while (i < spriteCount && sprites[i].depth < depth) ++i;
    // When i equals spriteCount this moves zero bytes and only appends.
    std::memmove(&sprites[i + 1], &sprites[i], sizeof(Sprite) * size_t(spriteCount - i));
    ++spriteCount;
    return i;
}

void EraseAt(int i) {
    std::memmove(&sprites[i], &sprites[i + 1], sizeof(Sprite) * size_t(spriteCount - i - 1));
    --spriteCount;
}

int16_t I16(int v) { return int16_t(v); }

// The scale a kind-8 sprite is drawn at for a scale argument (magnitude).
float EffectiveScale(const Sprite& s, float magnitude) {
    // 16.0 means keep the current drawn size, read back from the stored step.
    if (magnitude != 16.0f) return ClampScale(magnitude);
    if (!s.visible) return 1.0f;
    // A step of 2 wholes and no fraction gives 131072, so the scale is 65536/131072 = 0.5; the
    // sign of stepWhole (mirroring) is dropped.
    const double step = double(std::abs(int(s.stepWhole))) * 65536.0 + s.stepFraction;
    return ClampScale(step > 0 ? float(65536.0 / step) : 1.0f);
}

// Composes the sprite's own rectangle, cut to its clip window (record 1:
// with the sprite from the request; 0: without it).
void ComposeOwnRect(const Sprite& s, uint8_t record) {
    spriteRequest.clipped = 0;
    ComposeRect(ClipToSpriteLeft(s.x, SCENE_RIGHT), ClipToSpriteTop(s.y, SCENE_BOTTOM),
                ClipToSpriteRight(I16(s.x + s.w), 0), ClipToSpriteBottom(I16(s.y + s.h), 0), record);
}

void RequestFromRecord(ComposeRequest& r, const Sprite& s) {
    r.x = s.x;
    r.y = s.y;
    r.w = s.w;
    r.h = s.h;
    r.stepFraction = s.stepFraction;
    r.stepWhole = s.stepWhole;
    r.picture = s.picture;
    r.offsetX = 0;
    r.offsetY = 0;
}

// UpdateSprite and RedrawPictureSprite: the sprite keeps picture and size.
void PlaceKeepingPicture(int i, int16_t x, int16_t y, bool composeOldRect) {
    Sprite& s = sprites[i];
    currentSprite = int16_t(i);
    overlappedCount = 0;
    RequestFromRecord(spriteRequest, s);
    spriteRequest.x = x;
    spriteRequest.y = y;
    int oldX = s.x, oldY = s.y, oldW = s.w, oldH = s.h;
    // A hidden sprite has no old place to erase, so the old rectangle is empty at the new position
    // and the offset becomes 0.
    if (!s.visible) {
        oldX = x;
        oldY = y;
        oldW = oldH = 0;
    }
    spriteRequest.offsetX = I16(x - oldX);
    spriteRequest.offsetY = I16(y - oldY);
    spriteRequest.clipped = 0;
    const int16_t left = ClipToSpriteLeft(I16(oldX), x), top = ClipToSpriteTop(I16(oldY), y);
    const int16_t right = ClipToSpriteRight(I16(oldX + oldW), I16(x + s.w));
    const int16_t bottom = ClipToSpriteBottom(I16(oldY + oldH), I16(y + s.h));
    // For a 40x30 sprite at (100,50): moving to (120,50) gives dx 20 within 40, one rectangle
    // 100..160; moving to (200,50) composes 100..140 without it and 200..240 with it.
    if (std::abs(x - oldX) <= s.w && std::abs(y - oldY) <= s.h) {
        ComposeRect(left, top, right, bottom, 1);
    } else {
        spriteRequest.offsetX = spriteRequest.offsetY = 0;
        // RedrawPictureSprite passes false; it gives the record's own place, so dx and dy are 0.
        if (composeOldRect) ComposeRect(I16(oldX), I16(oldY), I16(oldX + s.w), I16(oldY + s.h), 0);
        ComposeRect(x, y, I16(x + s.w), I16(y + s.h), 1);
    }
    s.visible = 1;
    s.x = x;
    s.y = y;
}

}  // namespace

void ScaleToStep(float scale, uint16_t& stepFraction, int16_t& stepWhole) {
    const bool mirror = scale < 0;
    const float magnitude = ClampScale(mirror ? -scale : scale);
    // Scale -0.5: mirrored, magnitude 0.5, n = 131070, giving fraction 0 and whole -2.
    const uint32_t n = uint32_t(65535.0 / double(magnitude));
    stepFraction = uint16_t(n % 65535);
    stepWhole = int16_t(mirror ? -int(n / 65535) : int(n / 65535));
}

int16_t FindSprite(uint16_t id) {
    // The lock is recursive, so this search works from inside the other locked operations.
    DisplayLockGuard lock;
    for (int i = 0; i < spriteCount; ++i)
        if (sprites[i].id == id) return int16_t(i);
    return -1;
}

uint16_t AddSprite(const void* picture, int16_t depth, float scale, int16_t clipLeft, int16_t clipTop,
                   int16_t clipRight, int16_t clipBottom, int8_t isShadow) {
    DisplayLockGuard lock;
    if (spriteCount >= MAX_SPRITES) return NO_SPRITE;
    const uint16_t id = NewId();
    const int i = InsertAt(depth);
    Sprite& s = sprites[i];
    // Zeroing leaves the sprite hidden with zero size until a move or show places it.
    s = Sprite{};
    s.id = id;
    s.depth = depth;
    // 16.0 marks a plain Picture; any other scale makes it a scaled PbmPicture.
    s.kind = scale == 16.0f ? SPRITE_KIND_PICTURE : SPRITE_KIND_PBM;
    s.stepFraction = 0;
    s.stepWhole = 1;
    s.clipLeft = clipLeft;
    s.clipTop = clipTop;
    s.clipRight = clipRight;
    s.clipBottom = clipBottom;
    s.isShadow = isShadow;
    s.scale = scale;
    s.picture = picture;
    s.parkedY = NOT_PARKED;
    return id;
}

uint16_t AddPictureSprite(const uint16_t* pixels, int16_t depth, int16_t w, int16_t h, uint16_t pitch) {
    DisplayLockGuard lock;
    if (spriteCount >= MAX_SPRITES) return NO_SPRITE;
    const uint16_t id = NewId();
    const int i = InsertAt(depth);
    Sprite& s = sprites[i];
    s = Sprite{};
    s.id = id;
    s.w = w;
    s.h = h;
    s.depth = depth;
    s.kind = SPRITE_KIND_BUFFER;
    s.stepWhole = 1;
    s.clipRight = SCENE_RIGHT;
    s.clipBottom = SCENE_BOTTOM;
    s.pitch = pitch;
    s.scale = 1.0f;
    s.picture = pixels;
    s.parkedY = NOT_PARKED;
    return id;
}

void MoveSprite(uint16_t id, int16_t x, int16_t y, const void* picture, float scale) {
    DisplayLockGuard lock;
    int sign = 1;
    // The sign is split off so sizes are computed from the magnitude and put back into the step
    // for mirroring.
    if (scale < 0) {
        sign = -1;
        scale = -scale;
    }
    const int i = FindSprite(id);
    if (i < 0) return;
    Sprite& s = sprites[i];
    if (s.kind == SPRITE_KIND_BUFFER) {  // a buffer has no header to size it by
        // Position only: the picture and scale arguments are ignored for buffers.
        UpdateSprite(id, x, y);
        return;
    }
    if (!picture) picture = s.picture;  // a null picture keeps the old one
    if (!picture) return;
    currentSprite = int16_t(i);
    overlappedCount = 0;
    spriteRequest.x = x;
    spriteRequest.y = y;
    int oldX = s.x, oldY = s.y, oldW = s.w, oldH = s.h;
    // Stored with its sign, so a later 16.0 keeps size while the stored scale shows the mirroring.
    s.scale = float(sign) * scale;
    spriteRequest.picture = picture;

    int newW, newH;
    uint16_t frac = 0;
    int16_t whole = int16_t(sign);
    if (s.kind == SPRITE_KIND_PBM) {
        const auto* p = static_cast<const PbmPicture*>(picture);
        // A magnitude of 16.0 here keeps the present drawn size (see EffectiveScale); -16.0 keeps
        // it mirrored.
        const float eff = EffectiveScale(s, scale);
        newW = int(float(p->width) * eff);
        newH = int(float(p->height) * eff);
        ScaleToStep(float(sign) * eff, frac, whole);
    } else {
        const auto* p = static_cast<const Picture*>(picture);
        // A Picture is drawn at its full header size; its step whole is still the sign, so it can
        // be mirrored.
        newW = p->width;
        newH = p->height;
    }
    if (!s.visible) {
        s.visible = 1;
        oldX = x;
        oldY = y;
        oldW = oldH = 0;
    }
    spriteRequest.offsetX = I16(x - oldX);
    spriteRequest.offsetY = I16(y - oldY);
    spriteRequest.w = I16(newW);
    spriteRequest.h = I16(newH);
    spriteRequest.stepFraction = frac;
    spriteRequest.stepWhole = whole;
    spriteRequest.clipped = 0;
    const int16_t left = ClipToSpriteLeft(I16(oldX), x), top = ClipToSpriteTop(I16(oldY), y);
    const int16_t right = ClipToSpriteRight(I16(oldX + oldW), I16(x + newW));
    const int16_t bottom = ClipToSpriteBottom(I16(oldY + oldH), I16(y + newH));
    if (mergeMoveRects) {
        // The gap is measured against the leftmost (uppermost) rectangle: old x 100 width 40 to x
        // 130 gives gap 30 within 40, merged; old x 100 to x 60 width 30 gives gap 40 over 30,
        // composed apart.
        const int leftW = x < oldX ? newW : oldW, upperH = y < oldY ? newH : oldH;
        if (std::abs(x - oldX) <= leftW && std::abs(y - oldY) <= upperH) {
            ComposeRect(left, top, right, bottom, 1);
        } else {
            // The old place first: widened to an even width of at least 4, it
            // may reach into the new place, which must be drawn last.
            spriteRequest.offsetX = spriteRequest.offsetY = 0;
            ComposeRect(ClipToSpriteLeft(I16(oldX), SCENE_RIGHT), ClipToSpriteTop(I16(oldY), SCENE_BOTTOM),
                        ClipToSpriteRight(I16(oldX + oldW), 0), ClipToSpriteBottom(I16(oldY + oldH), 0), 0);
            ComposeRect(ClipToSpriteLeft(x, SCENE_RIGHT), ClipToSpriteTop(y, SCENE_BOTTOM),
                        ClipToSpriteRight(I16(x + newW), 0), ClipToSpriteBottom(I16(y + newH), 0), 1);
        }
    }
    // The record moves even when nothing was composed, so a later RedrawSprite draws it at its new
    // place.
    s.x = x;
    s.y = y;
    s.w = I16(newW);
    s.h = I16(newH);
    s.stepFraction = frac;
    s.stepWhole = whole;
    s.picture = picture;
}

void UpdateSprite(uint16_t id, int16_t x, int16_t y) {
    DisplayLockGuard lock;
    const int i = FindSprite(id);
    if (i >= 0) PlaceKeepingPicture(i, x, y, true);
}

void MovePointerSprite(uint16_t id, int16_t x, int16_t y, const void* picture, float scale) {
    DisplayLockGuard lock;
    const int i = FindSprite(id);
    if (i < 0) return;
    Sprite& s = sprites[i];
    if (!picture) picture = s.picture;
    if (!picture) return;
    // The pointer uses its own request, hit count and compose functions, apart from spriteRequest.
    pointerRequest.index = int16_t(i);
    pointerHitCount = 0;
    pointerRequest.x = x;
    pointerRequest.y = y;
    int oldX = s.x, oldY = s.y, oldW = s.w, oldH = s.h;
    // Stored as given, sign included; ScaleToStep below does the mirroring.
    s.scale = scale;
    pointerRequest.picture = picture;

    // A buffer sprite keeps its size; only the picture kinds are resized.
    int newW = s.w, newH = s.h;
    uint16_t frac = 0;
    int16_t whole = 1;
    if (s.kind == SPRITE_KIND_PBM) {
        const auto* p = static_cast<const PbmPicture*>(picture);
        // Unlike MoveSprite, 16.0 has no keep-size meaning here and clamps to 1.0.
        const float eff = ClampScale(std::fabs(scale));
        newW = int(float(p->width) * eff);
        newH = int(float(p->height) * eff);
        ScaleToStep(scale, frac, whole);
    } else if (s.kind == SPRITE_KIND_PICTURE) {
        const auto* p = static_cast<const Picture*>(picture);
        newW = p->width;
        newH = p->height;
    }
    if (!s.visible) {
        s.visible = 1;
        oldX = x;
        oldY = y;
        oldW = oldH = 0;
    }
    pointerRequest.offsetX = I16(x - oldX);
    pointerRequest.offsetY = I16(y - oldY);
    pointerRequest.w = I16(newW);
    pointerRequest.h = I16(newH);
    pointerRequest.stepFraction = frac;
    pointerRequest.stepWhole = whole;
    pointerRequest.clipped = 0;
    const int16_t left = ClipToPointerLeft(I16(oldX), x), top = ClipToPointerTop(I16(oldY), y);
    const int16_t right = ClipToPointerRight(I16(oldX + oldW), I16(x + newW));
    const int16_t bottom = ClipToPointerBottom(I16(oldY + oldH), I16(y + newH));
    // The closeness test uses only the old width and height, whichever way the pointer moves.
    if (std::abs(x - oldX) <= oldW && std::abs(y - oldY) <= oldH) {
        ComposePointerRect(left, top, right, bottom, 1);
    } else {
        // The old place first: widened, or when the pointer grew, it may
        // overlap the new place, which must be drawn last.
        pointerRequest.offsetX = pointerRequest.offsetY = 0;
        ComposePointerRect(ClipToPointerLeft(I16(oldX), SCENE_RIGHT), ClipToPointerTop(I16(oldY), SCENE_BOTTOM),
                           ClipToPointerRight(I16(oldX + oldW), 0), ClipToPointerBottom(I16(oldY + oldH), 0), 0);
        ComposePointerRect(ClipToPointerLeft(x, SCENE_RIGHT), ClipToPointerTop(y, SCENE_BOTTOM),
                           ClipToPointerRight(I16(x + newW), 0), ClipToPointerBottom(I16(y + newH), 0), 1);
    }
    s.x = x;
    s.y = y;
    s.w = I16(newW);
    s.h = I16(newH);
    s.stepFraction = frac;
    s.stepWhole = whole;
    s.picture = picture;
}

void ShowSprite(uint16_t id) {
    DisplayLockGuard lock;
    const int i = FindSprite(id);
    if (i < 0) return;
    Sprite& s = sprites[i];
    currentSprite = int16_t(i);
    overlappedCount = 0;
    RequestFromRecord(spriteRequest, s);
    // Flagged visible before composing so the compose includes it.
    s.visible = 1;
    ComposeOwnRect(s, 1);
}

void HideSprite(uint16_t id) {
    DisplayLockGuard lock;
    const int i = FindSprite(id);
    if (i < 0) return;
    Sprite& s = sprites[i];
    currentSprite = int16_t(i);
    RequestFromRecord(spriteRequest, s);
    // Composes the place without the sprite first, then clears the flag.
    ComposeOwnRect(s, 0);
    s.visible = 0;
}

void RemoveSprite(uint16_t id) {
    DisplayLockGuard lock;
    const int i = FindSprite(id);
    if (i < 0) return;
    // HideSprite never reorders the list, so i still indexes this record.
    if (sprites[i].visible) HideSprite(id);
    EraseAt(i);
}

void DropSprite(uint16_t id) {
    DisplayLockGuard lock;
    const int i = FindSprite(id);
    // Nothing is recomposed: the sprite's pixels stay on screen until something recomposes that
    // place.
    if (i >= 0) EraseAt(i);
}

// Exchanges two neighbours; each list position keeps its depth.
static void SwapKeepingDepth(int a, int b) {
    Sprite t = sprites[a];
    sprites[a] = sprites[b];
    sprites[b] = t;
    // The depths are swapped back so the list stays sorted: records with depths 10 and 20 exchange
    // places, and each position keeps 10 and 20.
    const int16_t d = sprites[a].depth;
    sprites[a].depth = sprites[b].depth;
    sprites[b].depth = d;
}

void SpriteBackward(uint16_t id) {
    DisplayLockGuard lock;
    const int i = FindSprite(id);
    // Index 0 is already furthest back; neither direction recomposes the screen.
    if (i > 0) SwapKeepingDepth(i, i - 1);
}

void SpriteForward(uint16_t id) {
    DisplayLockGuard lock;
    const int i = FindSprite(id);
    if (i >= 0 && i < spriteCount - 2) SwapKeepingDepth(i, i + 1);
}

void SetSpriteWindow(uint16_t id, int16_t clipLeft, int16_t clipTop, int16_t clipRight, int16_t clipBottom) {
    DisplayLockGuard lock;
    const int i = FindSprite(id);
    if (i < 0) return;
    // Only stored; it takes effect at the sprite's next compose.
    sprites[i].clipLeft = clipLeft;
    sprites[i].clipTop = clipTop;
    sprites[i].clipRight = clipRight;
    sprites[i].clipBottom = clipBottom;
}

void RedrawSprite(int16_t index) {
    DisplayLockGuard lock;
    if (index < 0 || index >= spriteCount) return;
    const Sprite& s = sprites[index];
    // Skipped for hidden sprites, missing pictures, or when move rectangles are not merged.
    if (!s.visible || !s.picture || !mergeMoveRects) return;
    // At its place as the record holds it: the old and the new rectangle are one.
    currentSprite = index;
    overlappedCount = 0;
    RequestFromRecord(spriteRequest, s);
    spriteRequest.clipped = 0;
    ComposeRect(ClipToSpriteLeft(s.x, s.x), ClipToSpriteTop(s.y, s.y), ClipToSpriteRight(I16(s.x + s.w), I16(s.x + s.w)),
                ClipToSpriteBottom(I16(s.y + s.h), I16(s.y + s.h)), 1);
}

void RedrawPictureSprite(int16_t index) {
    DisplayLockGuard lock;
    if (index < 0 || index >= spriteCount) return;
    PlaceKeepingPicture(index, sprites[index].x, sprites[index].y, false);
}

void RedrawAllSprites(int16_t depthOffset) {
    DisplayLockGuard lock;
    // The full backdrop is drawn first, then sprites over it in ascending depth.
    DrawPictureToScreen(0, 0, screenPicture);
    // With depthOffset 0 only sprites of depth below 2000 are redrawn.
    const int limit = depthOffset + 2000;
    for (int i = 0; i < spriteCount; ++i) {
        const Sprite& s = sprites[i];
        if (!s.visible || !s.picture || s.depth >= limit) continue;
        // Buffer sprites go through RedrawPictureSprite.
        if (s.kind == SPRITE_KIND_BUFFER) RedrawPictureSprite(int16_t(i));
        else RedrawSprite(int16_t(i));
    }
}

void ParkSceneSprites() {
    DisplayLockGuard lock;
    for (int i = 0; i < spriteCount; ++i) {
        Sprite& s = sprites[i];
        if (!s.visible || !s.picture || s.depth >= 2000 || s.kind == SPRITE_KIND_BUFFER) continue;
        s.parkedY = s.y;
        // 700 lies below the scene bottom of 480, out of sight; nothing is recomposed here.
        s.y = 700;
    }
}

void RestoreSceneSprites() {
    DisplayLockGuard lock;
    // The parked y travels with the record, so sprites added or removed
    // while parked do not take another sprite's place.
    for (int i = 0; i < spriteCount; ++i) {
        Sprite& s = sprites[i];
        if (s.parkedY == NOT_PARKED) continue;
        s.y = int16_t(s.parkedY);
        s.parkedY = NOT_PARKED;
    }
}

void ResetSprites() {
    DisplayLockGuard lock;
    // The records are not cleared, as every reader stops at spriteCount; nextSpriteId is kept, so
    // new identifiers carry on from it.
    spriteCount = 0;
    currentSprite = 0;
    mergeMoveRects = 1;
}
