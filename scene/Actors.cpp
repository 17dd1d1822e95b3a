#include "scene/Actors.h"

#include <cstring>

#include "engine/Sprites.h"

float personScale[MAX_PERSONS];
int16_t personTargetX[MAX_PERSONS];
int16_t personTargetY[MAX_PERSONS];
uint8_t personWalking[MAX_PERSONS];
int16_t personMirror[MAX_PERSONS];
int16_t personPrevMirror[MAX_PERSONS];
int16_t personDirection[MAX_PERSONS];
const int16_t (*personFrameInfoRow[MAX_PERSONS])[3];
uint16_t personSpeed[MAX_PERSONS];
float personStepX[MAX_PERSONS];
float personStepY[MAX_PERSONS];
int16_t personPrevDistX[MAX_PERSONS];
int16_t personPrevDistY[MAX_PERSONS];
uint8_t personKeepsDistance[MAX_PERSONS];
int16_t personFeetOffsetX[MAX_PERSONS];
int16_t personFeetOffsetY[MAX_PERSONS];
float personPerspectiveK[MAX_PERSONS];
int16_t personRefY[MAX_PERSONS];
uint8_t personFixedPerspective[MAX_PERSONS];
uint8_t personFullScale[MAX_PERSONS];
int32_t personStepDelay[MAX_PERSONS];
int16_t personFixedFrame[MAX_PERSONS];
uint8_t personShowsFixedFrame[MAX_PERSONS];
uint8_t personCheckPriority[MAX_PERSONS];
int16_t personWalkDirection[MAX_PERSONS];
int16_t personWalkOwner[MAX_PERSONS];
PersonFrameCue personFrameCues[MAX_PERSONS][MAX_PERSON_FRAMES];
uint8_t personInsertionRunning[MAX_PERSONS];
int16_t personInsertionMirror[MAX_PERSONS];
int16_t personInsertionOwner[MAX_PERSONS];
uint8_t personInsertionFirstOnly[MAX_PERSONS];
uint8_t personInsertionStop[MAX_PERSONS];
int16_t personFrameIndex[MAX_PERSONS];
uint8_t personPlaysBackward[MAX_PERSONS];
uint8_t personForcedRedraw[MAX_PERSONS];
float personLightFactor[MAX_PERSONS];
uint16_t personSprite[MAX_PERSONS];
uint16_t personShadowSprite[MAX_PERSONS];

uint8_t heroShadowsOn = 1;
uint8_t heroShadowShown[HERO_SHADOW_SLOTS];
ShadowFade heroShadowFade[HERO_SHADOW_SLOTS];
int16_t heroShadowLastX[HERO_SHADOW_SLOTS];
int16_t heroShadowLastY[HERO_SHADOW_SLOTS];
uint16_t heroShadowSprite[HERO_SHADOW_SLOTS] = {NO_SPRITE, NO_SPRITE};
int8_t heroShadowLevel = 0;
float heroShadowFactor = 1.0f;
int16_t heroShadowSet = 0;
uint8_t heroSpecialShadow = 0;
ShadowFade personShadowFade[MAX_PERSONS];
int8_t personShadowLevel[MAX_PERSONS];
int16_t personShadowSet[MAX_PERSONS];
int16_t personShadowLastX[MAX_PERSONS];
int16_t personShadowLastY[MAX_PERSONS];
uint8_t personSpecialShadow[MAX_PERSONS];
const PbmPicture* personOwnShadow[MAX_PERSONS];
uint16_t freeShadowSprite = NO_SPRITE;
uint8_t shadowBehindElement = 0;
int16_t shadowElement = -1;
int16_t animaShadowPerson[MAX_ANIMAS];
int16_t animaShadowSet[MAX_ANIMAS];
int16_t animaShadowValue[MAX_ANIMAS];
int16_t animaShadowCounter[MAX_ANIMAS];
ShadowPictureFile plainShadowFile;
ShadowPictureFile walkShadowFiles[SHADOW_WALK_FACINGS][SHADOW_WALK_FRAMES];
ShadowPictureFile rotationShadowFiles[ROTATION_SHADOWS];
const int16_t shadowOffsetX[17] = {48, 60, 60, 40, 50, 60, 60, 45, 48, 55, 60, 42, 50, 65, 60, 55, 55};
const int16_t shadowOffsetY[17] = {20, 15, 15, 25, 19, 23, 15, 21, 25, 20, 15, 22, 30, 23, 15, 20, 14};
uint8_t shadowFromStandingPose = 0;
uint8_t insertionMovesHero = 0;

void StartShadowShrink(ShadowFade&, int16_t) {}
void StartShadowGrow(ShadowFade&, int16_t) {}
void GetElementPicture(const char*, const void*&, int16_t&, int16_t&) {}
void SetSpriteWindowByName(const char*, int16_t, int16_t, int16_t, int16_t) {}
void WalkPersonTo(int16_t, int16_t, int16_t) {}
int16_t PersonDirectionForAngle(int32_t) { return 6; }
float PersonPerspectiveScale(int16_t) { return 1.0f; }
void DrawHeroShadow(int16_t, int16_t, int16_t, int16_t, uint8_t, int16_t, int16_t, int16_t) {}
void DrawPersonShadow(int16_t, int16_t, int16_t) {}
void ShowPersonShadow(int16_t, int16_t, int16_t, float) {}
void ShowShadowSlot(int16_t, int16_t, int16_t, float) {}
void PutHeroShadow(int16_t, int16_t, float) {}
void DrawElementShadow(const void*, int16_t, int16_t, int16_t) {}
void HideHeroShadow(uint8_t) {}
void HidePersonShadow(int16_t) {}
void ResetActorsForScene() {}
void AddActorSprites() {}
void DropActorSprites() {}
void AddFreeShadowSprite() {}
void RemoveFreeShadowSprite() {}
void ResetActors() {}
