// The mouse cursor: its hot point per mode, the look cursor's see-through
// lens, the per-mode frame animation, and the after-present hook that moves
// the pointer sprite (with a shrink-and-grow zoom at every change of mode).
#pragma once
#include <cstdint>

#include "engine/Pixels.h"

constexpr int CURSOR_WALK_FRAMES = 9;
constexpr int CURSOR_LOOK_FRAMES = 14;  // 0..8 lean frames, 9..13 pulse frames
constexpr int CURSOR_HIT_FRAMES = 10;
constexpr int CURSOR_SHOOT_FRAMES = 4;
constexpr int CURSOR_TAKE_FRAMES = 10;
constexpr int CURSOR_EXIT_FRAMES = 15;
constexpr int CURSOR_WAIT_FRAMES = 10;
// Largest cursor picture the look cursor and the zoom work on.
constexpr int CURSOR_MAX_SIDE = 128;

// The frame sets, bound by the game start to the pictures it read (a frame
// that is missing is null).
struct CursorFrameSets {
    const Picture* walk[CURSOR_WALK_FRAMES];
    const Picture* lens[CURSOR_LOOK_FRAMES];
    const Picture* mask[CURSOR_LOOK_FRAMES];
    const Picture* hit[CURSOR_HIT_FRAMES];
    const Picture* shoot[CURSOR_SHOOT_FRAMES];
    const Picture* take[CURSOR_TAKE_FRAMES];
    const Picture* exits[10][CURSOR_EXIT_FRAMES];  // by action - 10
    const Picture* scroll[2][CURSOR_EXIT_FRAMES];  // scroll left, right
};
extern CursorFrameSets cursorFrames;

// Animation state (main thread); cursorFrame and cursorImage live with the
// game clock (scene/GameClock.h), whose scroll tick shows the busy frames.
extern int16_t cursorLean;   // 0..8, frame of the walk arrow
extern int16_t lookFrame;    // 9..13
extern int16_t cursorDirection;
extern int16_t lookDirection;
extern int32_t cursorStepCounter;
extern int32_t lastMouseX;
extern uint8_t cursorZooming;
extern float cursorZoom;
extern float cursorZoomStep;
extern const Picture* zoomPicture;
extern const Picture* previousCursorPicture;
extern int16_t previousCursorAction;
extern uint32_t cursorPresentCount;
// The cursor is hidden (scene changes, loads) or parked out of sight.
extern uint8_t cursorHidden;
extern uint8_t cursorParked;
// The look cursor picture built each frame in look mode.
extern Picture* const lookCursorPicture;

void UpdateCursorHotPoint();
// Where the hot point of the current mode's cursor lies from the mouse.
void CursorHotPointOffset(int32_t& dx, int32_t& dy);
void AnimateCursor();
void DrawCursor();
// The animation state to its start values (game start).
void ResetCursorAnimation();

