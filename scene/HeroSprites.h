// The hero's pictures: the two alternative sprite sets of the resource
// archive (the normal set and the W set) with their walk cycles, turn
// animations, standing poses and hot-spot tables, and the drawing of a hero
// picture: copied, its palette darkened by the nearest scene light, unpacked
// and shrunk by the perspective scale into one 16-bit picture, and the hero
// sprite moved so that the picture's hot spot lies on the feet point.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/Pixels.h"

// One entry of a .SFB file (6 bytes, little-endian): the feet point in the
// unmirrored picture, the same for the mirrored picture, and its y.
struct HeroHotSpot {
    int16_t hotX;
    int16_t hotXMirrored;
    int16_t hotY;
};
constexpr size_t HERO_HOT_SPOT_BYTES = 6;

constexpr int HERO_FACINGS = 5;
constexpr int HERO_WALK_FRAMES = 12;
constexpr int HERO_ANIMS = 21;
constexpr int HERO_ANIM_FRAMES = 8;
constexpr int HERO_ROTATIONS = 17;  // the ring of standing rotations (1 and 17 alike)
constexpr size_t HERO_POSE_BYTES = 14000;

// ---- Sprite set tables (filled by the loaders; a slot's old buffer is freed
// when it is reloaded). Frames are packed palette pictures (.PBM).
extern void* heroWalkFrames[HERO_FACINGS][HERO_WALK_FRAMES];
extern uint32_t heroWalkFrameBytes[HERO_FACINGS][HERO_WALK_FRAMES];
extern HeroHotSpot heroWalkHotSpots[HERO_FACINGS][HERO_WALK_FRAMES];
extern void* heroAnimFrames[HERO_ANIMS][HERO_ANIM_FRAMES];
extern uint32_t heroAnimFrameBytes[HERO_ANIMS][HERO_ANIM_FRAMES];
extern HeroHotSpot heroAnimHotSpots[HERO_ANIMS][HERO_ANIM_FRAMES];
// The pictures of animations 13..20 (shared between them, never duplicated).
extern void* heroRotationFrames[HERO_ROTATIONS];
extern uint32_t heroRotationBytes[HERO_ROTATIONS];

// A standing pose: a fixed picture area and its hot spot.
struct HeroPoseSlot {
    alignas(4) uint8_t bytes[HERO_POSE_BYTES];
    uint32_t size;  // bytes read, 0 when the file was missing
    HeroHotSpot hotSpot;
};
extern HeroPoseSlot heroStandingPoses[HERO_FACINGS];

// Per-frame correction of the perspective scale of animation frames; the
// loaders point heroFrameScales at their set's table.
extern const float heroFrameScalesNormal[HERO_ANIMS][HERO_ANIM_FRAMES];
extern const float heroFrameScalesW[HERO_ANIMS][HERO_ANIM_FRAMES];
extern const float (*heroFrameScales)[HERO_ANIM_FRAMES];
// Frames played per animation, and the same while a walk is in progress.
extern const int16_t heroAnimLengths[HERO_ANIMS];
extern const int16_t heroAnimLengthsWalking[HERO_ANIMS];

extern uint8_t heroSpritesW;  // the W set is loaded

// ---- Drawing state ----
extern float lightFactor;     // brightness of the hero's palette; 1.0 at scene entry
extern float brightnessBase;  // set with lightFactor by BRIGHTNESS
extern uint8_t freezeHeroScale;  // a standing pose keeps the current heroScale
extern uint8_t fullHeroScale;    // a standing pose is drawn at scale 1.0
extern uint16_t heroSprite;      // the hero's sprite id (NO_SPRITE while there is none)
// The hero's current frame after scaling, and the scratch of its unpacking.
// heroFrameBuffer holds HERO_FRAME_BYTES; the game start points it into the
// work pool, until then it is a buffer of this module.
constexpr size_t HERO_FRAME_BYTES = 300000;
// Room for a picture whose 16-bit form at scale 1.0 fits heroFrameBuffer.
constexpr size_t HERO_UNPACK_BYTES = PBM_HEADER_BYTES + (HERO_FRAME_BYTES - 4) / 2;
extern Picture* heroFrameBuffer;
extern PbmPicture* const heroUnpackBuffer;
extern int32_t heroSpriteSet;     // walk frame 0..11 shown; a standing pose sets 3
extern uint8_t heroShownInScene;  // the hero was drawn in the current scene

// Called with the name of every member read from the resource archive
// (tests). Null by default.
extern void (*resourceReadHook)(const char* name);

// Reads the whole member of resourcePak into a new heap buffer (its size with
// the lowest bit cleared, plus 2 bytes) that stays with the caller; the size,
// or a negative code with buffer null.
int32_t LoadResourceFile(const char* name, void*& buffer);

// The normal set; NOLTISWOJ := 0, heroSpritesW := 0.
void LoadHeroSprites();
// The W set (the walking turns 0..10 of the normal set stay); NOLTISWOJ := 1,
// heroSpritesW := 1.
void LoadHeroSpritesW();
// Every frame buffer of both sets freed (tests, the end of the program).
void FreeHeroSprites();

// Correction of the standing pose's scale for a facing.
float FacingScaleFactor(int16_t facing);
// The light factor from the nearest scene light (unchanged when none is in
// reach of the hero's scale).
void ComputeLightFactor();
// The 128 palette entries of a (packed or unpacked) palette picture darkened
// by factor: 0 stays 0, each field truncated and kept at least 1.
void DarkenPalette(PbmPicture* picture, float factor);

// The standing pose of a facing.
void DrawHeroStanding(int16_t facing);
// The same, and the hero sprite re-sorted against the active obstacles that
// the last recording recomposition drew.
void DrawHeroStandingSorted(int16_t facing);
// One animation frame (a packed palette picture of size bytes) at the given
// hot spot and scale (at most 1.0), mirrored by heroAnimMirror.
void DrawHeroAnimFrame(const void* picture, int16_t hotX, int16_t hotY, uint32_t size, float scale);
// Mixes a 16-bit picture with the scene behind it at (x, y) at translucency
// level; the picture holds the mix afterwards.
void DrawPictureAt(int16_t level, Picture* picture, int16_t x, int16_t y);

// Drawing state back to its start values (tests, scene entry: lightFactor 1).
void ResetHeroDrawing();
