#include "game/HeroPass.h"

uint8_t heroTempoFixed = 0;
uint8_t heroStandingDrawn = 0;
int16_t heroScrollMarginLeft = DEFAULT_HERO_SCROLL_MARGIN;
int16_t heroScrollMarginRight = DEFAULT_HERO_SCROLL_MARGIN;
uint8_t idleAnimationRunning = 0;
uint16_t blinkCounter[2] = {};
uint8_t blinking[2] = {};
int16_t blinkFrame[2] = {};

float HeroPerspectiveScale(float) { return 1.0f; }
float HeroLightFactor(float base) { return base; }
void IdleStep() {}
void HeroAndBlinkPass() {}
void BlinkPass() {}
bool HeroPass() { return false; }
void ResortHeroSprite() {}
void ResetHeroPassForScene() {}
void ResetHeroPass() {}
