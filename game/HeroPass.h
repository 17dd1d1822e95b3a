// The frame loop's hero pass: one step of a walk order or one frame of a
// turn animation per due frame, the hero sprite's depth among the elements
// and persons it overlaps, the idle animations of a resting hero and the
// blinking of the talking portraits.
#pragma once
#include <cstdint>

// Walk-cycle timing and scrolling.
extern uint8_t heroTempoFixed;     // NOLTTEMPO: the walk-speed setting does not shorten the delay
extern uint8_t heroStandingDrawn;  // the walk ended this frame and the standing pose was drawn
constexpr int16_t DEFAULT_HERO_SCROLL_MARGIN = 120;
extern int16_t heroScrollMarginLeft;
extern int16_t heroScrollMarginRight;
extern uint8_t idleAnimationRunning;  // an idle insertion was started
constexpr uint32_t IDLE_FRAMES_LIMIT = 1500;
constexpr uint32_t IDLE_FRAMES_AFTER_START = 700;

// Portrait blinking per side (0 left, 1 right): frames since the game
// started (wrapping), the blink flag and the blink frame 0..24.
constexpr int BLINK_LEFT = 0;
constexpr int BLINK_RIGHT = 1;
constexpr uint16_t BLINK_PERIOD[2] = {150, 160};
constexpr int16_t BLINK_FRAMES = 25;
extern uint16_t portraitBlinkCounter[2];
extern uint8_t portraitBlinking[2];
extern int16_t portraitBlinkFrame[2];

// The perspective scale of the hero at its y, clamped to 0.1 .. 1.0.
float HeroPerspectiveScale(float y);
// The offset and walk frame that end walking turn 0..10.
struct WalkTurnEnd {
    int16_t x;  // times heroScale and heroAnimMirror
    int16_t y;  // times heroScale
    int16_t walkFrame;
    int16_t walkFrameMirrored;  // the walk frame when heroAnimMirror is -1
};
extern const WalkTurnEnd walkTurnEnds[11];

// Frame loop step 6: the idle counter and the idle animations.
void IdleStep();
// Frame loop step 24: portrait blinking, the talking face and the hero pass.
void HeroAndBlinkPass();
// The parts of HeroAndBlinkPass.
void BlinkPass();
// One walk step or turn frame when due. True when a leg ended and the next
// one started (the rest of this frame's hero pass is skipped).
bool HeroPass();
bool HeroWalkStep();
void HeroTurnStep();
// Depth re-sort of the hero sprite among the sprites the last composition
// overlapped.
void ResortHeroSprite();

// Scene entry values of this module.
void ResetHeroPassForScene();
// Everything to its start value (tests).
void ResetHeroPass();
