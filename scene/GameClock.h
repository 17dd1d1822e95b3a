// The game's periodic timers: the 5 ms game clock and the 14 ms scroll tick.
// Both run on the timer service's scheduler thread while a game runs; every
// value they step or read is an atomic word that the main thread sets (a
// countdown starts by storing a new value) and reads without a lock.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/Pixels.h"
#include "scene/Animas.h"
#include "scene/Persons.h"

// +1 every 14 ms scroll tick (timer thread); the path search measures its
// time limit with it.
extern std::atomic<int32_t> scrollTickCount;

// Macro stepping, click walking, the idle counter and the clock passes stop
// while this is set (scene loads, menus, Ctrl+Y).
extern std::atomic<uint8_t> worldFrozen;

// ---- Stepped by GameClockTick ----
extern std::atomic<int32_t> creditsGate;       // -1 every 5 ms tick
extern std::atomic<int32_t> cursorCountdown;   // -1 every clock step (15 ms)
extern std::atomic<int32_t> talkTicks;         // +1 every pass while faceTalking
extern std::atomic<uint16_t> talkTimer;        // -1 every pass while not 0
extern std::atomic<int32_t> heroStepCountdown;  // -1 every pass
extern std::atomic<int16_t> animaCountdown[MAX_ANIMAS];                 // animations 0..animaCount-1
extern std::atomic<int16_t> personInsertionCountdown[MAX_PERSONS];     // while above 0
// A talking face is shown (the lip sync counts talkTicks).
extern std::atomic<uint8_t> faceTalking;
// The animation count the clock steps (animaCount, published at scene entry).
extern std::atomic<int16_t> clockAnimaCount;

// Clock internals.
extern std::atomic<int32_t> clockTickDivider;  // 0..2
extern std::atomic<int32_t> clockPassCounter;  // 0..10

// ---- Scroll tick ----
extern std::atomic<uint8_t> edgeScrolling;  // the last tick moved the view
extern std::atomic<int16_t> cursorFrame;
constexpr int32_t CURSOR_FRAME_DELAY = 2;
extern std::atomic<int32_t> pointerTestCounter;
// The display mode the pointer test looks at (videoFlags, copied at game start).
extern std::atomic<int32_t> clockVideoFlags;

// The pointer picture the cursor hook draws; the scroll tick swaps in the
// disc frames while a scene loads.
extern std::atomic<const Picture*> cursorImage;
// Frames of the disc-shaped busy cursor ("CD00.BM", "CD02.BM" ... "CD38.BM"),
// read by the game start into fixed slots of 1800 bytes.
constexpr int DISC_CURSOR_FRAMES = 20;
constexpr uint32_t DISC_CURSOR_BYTES = 1800;
struct DiscCursorSlot {
    alignas(4) uint8_t bytes[DISC_CURSOR_BYTES];
    const Picture* picture() const { return reinterpret_cast<const Picture*>(bytes); }
};
extern DiscCursorSlot discCursorFrames[DISC_CURSOR_FRAMES];

// Timer functions (slot 1 every 5 ms, slot 2 every 14 ms).
void GameClockTick();
void GameScrollTick();
// One clock pass (step 2 of the clock), exposed for tests.
void GameClockPass();

// Every counter and flag above back to its start value (tests, game start).
void ResetGameClock();
