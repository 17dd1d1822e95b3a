#include "game/Passes.h"

AnimaSoundCue animaCues[MAX_ANIMAS][MAX_ANIMA_CUES];
int16_t animaCueCount[MAX_ANIMAS];
int16_t animaDelay[MAX_ANIMAS];
int16_t animaStep[MAX_ANIMAS];
int16_t animaRecList[MAX_ANIMAS];
int16_t animaRecPos[MAX_ANIMAS];
int16_t animaOwner[MAX_ANIMAS];
int16_t animaShownFrame[MAX_ANIMAS];
uint8_t animaStopAtPosition[MAX_ANIMAS];
int16_t animaStopPosition[MAX_ANIMAS];
uint8_t animaStopOnNegative[MAX_ANIMAS];
AnimaSavedState animaSaved[MAX_ANIMAS];
int16_t filmAnima = -1;
const uint8_t* filmAnimaStream = nullptr;
uint32_t filmAnimaStreamBytes = 0;
uint32_t filmAnimaReadPos = 0;
int32_t filmAnimaFrameCounter = 0;
int32_t filmAnimaFrameTotal = 0;
int16_t filmAnimaWidth = 0, filmAnimaHeight = 0;
int16_t filmAnimaRectX = 0, filmAnimaRectY = 0, filmAnimaRectW = 0, filmAnimaRectH = 0;
int16_t filmMixLevel = 32;
int16_t filmMixStep = 0;
uint8_t filmMixFading = 0;
uint8_t filmMixOutAtEnd = 0;
uint8_t shadowRedrawRequested = 0;

bool AddAnimaSoundCue(int16_t, const AnimaSoundCue&) { return false; }
void StopAnimaSaved(int16_t, int16_t) {}
void StartFilmAnima(int16_t, int16_t) {}
void HeroInsertionPass() {}
void HeroShadowRedraw() {}
void PersonWalkPass() {}
void PersonInsertionPass() {}
void ElementAnimaPass() {}
void ActorPasses() {}
void AddSceneActorSprites() {}
void DropSceneActorSprites() {}
void ResetPassesForScene() {}
void ResetPasses() {}
