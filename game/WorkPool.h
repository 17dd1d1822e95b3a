// The work pool: one block allocated at the first game of a program run and
// kept, cut into fixed areas that the in-game code shares. Each area has a
// capacity that its users check; where two users of one area would hold it at
// the same time, the later one has its own buffer instead.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/Pixels.h"
#include "scene/HeroSprites.h"  // heroFrameBuffer

constexpr size_t WORK_POOL_BYTES = 4565332;

struct PoolArea {
    size_t offset;
    size_t bytes;
};

constexpr PoolArea POOL_COMPOSE{0, 1000000};            // composed scene while in a scene
constexpr PoolArea POOL_GUI{1000000, 400000};           // GUI windows' pixel store
constexpr PoolArea POOL_BACKDROP{1000000, 1230000};     // last screen during scene changes (GUI + spare)
constexpr PoolArea POOL_FADE{1000000, 614404};          // fade picture of the faded refresh
constexpr PoolArea POOL_EMBLEM{1800000, 430000};        // emblem picture of the faded refresh
constexpr PoolArea POOL_HERO_FRAME{2230000, 300000};    // hero's scaled frame
constexpr PoolArea POOL_BACKGROUND{2530000, 975364};    // scene background, up to 1016 x 480
constexpr PoolArea POOL_TEXT{3505364, 200000};          // the tokenizer's text buffer
constexpr PoolArea POOL_SPEECH{3705364, 560000};        // speech sample
constexpr PoolArea POOL_INVENTORY_BAR{4265364, 228144};  // inventory bar picture
constexpr PoolArea POOL_RIGHT_PORTRAIT{4493508, 35912};
constexpr PoolArea POOL_LEFT_PORTRAIT{4529420, 35912};
static_assert(POOL_LEFT_PORTRAIT.offset + POOL_LEFT_PORTRAIT.bytes == WORK_POOL_BYTES);

extern uint8_t* workPool;

// Area pointers, recomputed from workPool at every game start.
extern Picture* guiBufferArea;
extern uint8_t* speechBuffer;
extern Picture* inventoryBar;
extern Picture* rightPortraitBuffer;
extern Picture* leftPortraitBuffer;
// The scratch picture: the text buffer has the pool area, so the scratch
// picture (unpacking, tinting, save copying, inventory drawing) has a buffer
// of the same size of its own.
constexpr size_t WORK_PICTURE_BYTES = POOL_TEXT.bytes;
extern Picture* workPicture;

// Allocates the pool (first call only; a failure ends the program with a
// message) and sets every area pointer, the scene background, the text buffer
// and the refresh buffers.
void SetUpWorkPool();
uint8_t* PoolAt(const PoolArea& area);
// True when n bytes fit the area.
constexpr bool FitsArea(const PoolArea& area, size_t n) { return n <= area.bytes; }

// composeBuffer at the pool start (in a scene), or at the backdrop area with
// the current screen copied in (the size of the scene background), so the
// last picture stays while the next scene loads.
void ComposeAtPoolStart();
void GrabBackdrop();
