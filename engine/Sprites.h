// The sprite list: everything drawn over the backdrop, kept in depth order.
// Creating, moving, hiding and re-ordering sprites recomposes the touched
// rectangles through the compositor (engine/Compositor.h).
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

// One recursive lock shared by the sprite list, the compositor and the
// present: the credits scroll moves a sprite from its own thread while the
// main thread composes and presents. Every operation below takes it; the
// present takes it around its read of the back buffer.
extern std::recursive_mutex displayLock;

class DisplayLockGuard {
public:
    DisplayLockGuard() { displayLock.lock(); }
    ~DisplayLockGuard() { displayLock.unlock(); }
    DisplayLockGuard(const DisplayLockGuard&) = delete;
    DisplayLockGuard& operator=(const DisplayLockGuard&) = delete;
};

constexpr int MAX_SPRITES = 100;
// Never given as an identifier: AddSprite's answer when the list is full.
constexpr uint16_t NO_SPRITE = 0xFFFF;

constexpr int16_t SPRITE_KIND_PBM = 8;       // PbmPicture drawn scaled
constexpr int16_t SPRITE_KIND_PICTURE = 16;  // Picture
constexpr int16_t SPRITE_KIND_BUFFER = 18;   // 16-bit buffer with its own pitch

struct Sprite {
    uint16_t id;
    int16_t x;
    int16_t y;
    int16_t w;  // drawn width (kind 8: the scaled width)
    int16_t h;
    int16_t depth;
    int16_t kind;
    int16_t visible;
    uint16_t stepFraction;  // kind 8: 16.16 source step per drawn pixel
    int16_t stepWhole;      // negative: drawn mirrored
    int16_t clipLeft;
    int16_t clipTop;
    int16_t clipRight;   // exclusive
    int16_t clipBottom;  // exclusive
    uint16_t pitch;      // kind 18: pixels per row of the buffer
    int16_t isShadow;
    float scale;  // the last scale given (negative: mirrored; 16.0: keep the size)
    const void* picture;  // PbmPicture, Picture or first buffer pixel; not owned
    int32_t parkedY;      // the y that ParkSceneSprites took away
};

extern Sprite sprites[MAX_SPRITES];
extern int16_t spriteCount;
extern uint32_t nextSpriteId;
extern int16_t currentSprite;
extern std::atomic<uint8_t> mergeMoveRects;

int16_t FindSprite(uint16_t id);
uint16_t AddSprite(const void* picture, int16_t depth, float scale, int16_t clipLeft, int16_t clipTop,
                   int16_t clipRight, int16_t clipBottom, int8_t isShadow);
uint16_t AddPictureSprite(const uint16_t* pixels, int16_t depth, int16_t w, int16_t h, uint16_t pitch);
void MoveSprite(uint16_t id, int16_t x, int16_t y, const void* picture, float scale);
void UpdateSprite(uint16_t id, int16_t x, int16_t y);
void MovePointerSprite(uint16_t id, int16_t x, int16_t y, const void* picture, float scale);
void ShowSprite(uint16_t id);
void HideSprite(uint16_t id);
void RemoveSprite(uint16_t id);
void DropSprite(uint16_t id);
void SpriteBackward(uint16_t id);
void SpriteForward(uint16_t id);
void SetSpriteWindow(uint16_t id, int16_t clipLeft, int16_t clipTop, int16_t clipRight, int16_t clipBottom);
void RedrawSprite(int16_t index);
void RedrawPictureSprite(int16_t index);
void RedrawAllSprites(int16_t depthOffset);
void ParkSceneSprites();
void RestoreSceneSprites();

// The 16.16 drawing step for a kind-8 scale (magnitude clamped to 0.05..1.0;
// a negative scale mirrors).
void ScaleToStep(float scale, uint16_t& stepFraction, int16_t& stepWhole);

// Empties the list and restores mergeMoveRects (tests, game start).
void ResetSprites();
