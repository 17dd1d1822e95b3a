// Dirty-rectangle compositor: recomposes one rectangle at a time from the
// backdrop and the visible sprites (engine/Sprites.h), for the sprite layer,
// the pointer layer and callers' own buffers. Callers hold displayLock (the
// entry points take it themselves, recursively).
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/Pixels.h"

struct ComposeRequest {
    int16_t x, y;  // new position
    int16_t w, h;  // new drawn size
    uint16_t stepFraction;
    int16_t stepWhole;
    const void* picture;
    int16_t offsetX, offsetY;  // the new picture's place in the composed rectangle
    uint8_t clipped;           // a clip operation limited a value to the clip window
    int16_t index;             // pointer layer: list index of the pointer sprite
};

constexpr size_t COMPOSE_SCRATCH_PIXELS = 500000;
constexpr size_t SOFTEN_SCRATCH_PIXELS = 100000;
// Room for the whole back buffer: a composed rectangle never leaves it.
constexpr size_t POINTER_SCRATCH_PIXELS = size_t(1024) * 480;

extern const Picture* screenPicture;
extern const Picture* backdropPicture;
extern uint16_t composeScratch[COMPOSE_SCRATCH_PIXELS];
extern Picture* composeBuffer;
extern std::atomic<uint8_t> composeOffscreen;
extern std::atomic<uint8_t> sceneBackdropReady;
extern std::atomic<uint32_t> softenEdges;
extern std::atomic<uint8_t> screenUpdateEnabled;
extern int16_t overlappedSprites[100];
extern int16_t overlappedCount;
extern int16_t pointerHits[100];
extern int16_t pointerHitCount;
extern uint16_t pointerHitOverlap[100];
extern Picture* const softenScratch;
extern Picture* const pointerScratch;
extern ComposeRequest spriteRequest;
extern ComposeRequest pointerRequest;

int16_t ClipToSpriteLeft(int16_t a, int16_t b);
int16_t ClipToSpriteTop(int16_t a, int16_t b);
int16_t ClipToSpriteRight(int16_t a, int16_t b);
int16_t ClipToSpriteBottom(int16_t a, int16_t b);
int16_t ClipToPointerLeft(int16_t a, int16_t b);
int16_t ClipToPointerTop(int16_t a, int16_t b);
int16_t ClipToPointerRight(int16_t a, int16_t b);
int16_t ClipToPointerBottom(int16_t a, int16_t b);
int16_t ClipMinI16(int16_t a, int16_t b);
int16_t ClipMaxI16(int16_t a, int16_t b);

// right and bottom exclusive; record: draw the current sprite and note the
// sprites that take part.
void ComposeRect(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t record);
void ComposePointerRect(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t record);

// What the w x h rectangle at (x, y) shows (backdropPicture and the visible
// sprites of depth up to maxDepth but excludeId), written at (dstX, dstY) of dst.
void RedrawSpritesInRect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t maxDepth, int16_t dstX, int16_t dstY,
                         uint16_t dstPitch, uint16_t* dst, int32_t excludeId);
// The same without shadow sprites.
void RedrawSpritesInRectAlt(int16_t x, int16_t y, int16_t w, int16_t h, int16_t maxDepth, int16_t dstX, int16_t dstY,
                            uint16_t dstPitch, uint16_t* dst, int32_t excludeId);

// Flags and pointers back to their start values (tests, game start).
void ResetCompositor();
