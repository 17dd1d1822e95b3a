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
// started, the blink flag and the blink frame 0..24.
extern uint16_t blinkCounter[2];
extern uint8_t blinking[2];
extern int16_t blinkFrame[2];

// The perspective scale of the hero at its y, clamped to 0.1 .. 1.0.
float HeroPerspectiveScale(float y);
// The hero's light factor at its position (brightnessBase plus the nearest
// light's term).
float HeroLightFactor(float base);

// Frame loop step 6: the idle counter and the idle animations.
void IdleStep();
// Frame loop step 24: portrait blinking, the talking face and the hero pass.
void HeroAndBlinkPass();
// The parts of HeroAndBlinkPass.
void BlinkPass();
// True when the hero pass ended a leg and asked to skip the rest of the
// frame's hero and insertion passes.
bool HeroPass();
// Depth re-sort of the hero sprite among the sprites the last composition
// overlapped.
void ResortHeroSprite();

// Scene entry values of this module.
void ResetHeroPassForScene();
// Everything to its start value (tests).
void ResetHeroPass();
