#include "scene/Hero.h"

float heroX = 320.0f;
float heroY = 240.0f;
int16_t heroFacing = 0;
int16_t heroMirror = 1;
float heroScale = 1.0f;
const HeroHotSpot* heroHotSpots = nullptr;
int16_t heroPrevMirror = 1;
int16_t heroTargetX = 0;
int16_t heroTargetY = 0;
float heroStepX = 0;
float heroStepY = 0;
uint16_t walkSpeed = DEFAULT_WALK_SPEED;
int16_t facingAngleLimits[HERO_DIRECTIONS] = {22, 67, 112, 157, 202, 248, 292, 338};
TurnEntry turnQueue[TURN_QUEUE_SIZE] = {};
uint8_t turnQueueCount = 0;
int16_t turnQueueIndex = 0;
int16_t heroAnim = 0;
int16_t heroAnimFrame = 0;
int16_t heroAnimMirror = 1;
uint8_t heroTurning = 0;
uint8_t turnFootstepDue = 0;
uint8_t heroWalking = 0;
uint8_t heroInWalkPose = 0;
uint8_t walkLegActive = 0;
int16_t walkPrevDistX = NO_PREV_DISTANCE;
int16_t walkPrevDistY = NO_PREV_DISTANCE;
int16_t pathLegIndex = 0;
uint8_t nextLegPending = 0;
uint8_t rotateAtPathPoints = 0;
uint8_t savedRotateAtPathPoints = 0;
uint8_t pathFromNearestPoint = 0;
uint8_t forcedWalkDirection = 0;
int16_t forcedWalkDirectionCode = 0;
int16_t heroPlaced = 0;
int16_t turnOwnerMacro = 0;
uint8_t turnOwnedByMacro = 0;
int16_t walkOwnerMacro = 0;
uint8_t walkOwnedByMacro = 0;
uint8_t steppingAside = 0;
uint8_t walkAllowed = 1;
ScrollWalkPoint scrollWalkPoints[2] = {{UNSET_SCROLL_POINT, UNSET_SCROLL_POINT}, {UNSET_SCROLL_POINT, UNSET_SCROLL_POINT}};
EscapeCandidate escapeCandidates[4] = {};
int32_t heroStepDelay = 5;
HeroFlowHooks heroFlowHooks{};

const HeroPose heroDirectionPoses[HERO_DIRECTIONS] = {{0, 1}, {3, 1}, {1, 1}, {4, -1}, {2, 1}, {4, 1}, {1, -1}, {3, -1}};
const char* const heroDirectionNames[HERO_DIRECTIONS] = {"D", "LD", "L", "LU", "U", "RU", "R", "RD"};

int16_t DirectionFromAngle(int32_t) { return DIR_D; }
int32_t HeroAngleToPoint(float, float, float, float*) { return 0; }
int16_t DirectionOfPose(int16_t, int16_t) { return -1; }
int16_t DirectionFromWalkCode(int16_t) { return DIR_R; }
int TurnSequenceFor(int16_t, int16_t, bool, TurnEntry*) { return 0; }
void FaceHeroToPoint(int16_t, int16_t, uint8_t) {}
void SetTurnSequence(int, const TurnEntry*) {}
void TurnHero(int16_t, int16_t, int16_t, int16_t, uint8_t) {}
void WalkHeroTo(int16_t, int16_t) {}
void SetHeroFacingByName(const char*, uint8_t) {}
void TurnHeroByName(const char*, int16_t) {}
void WalkHeroWithPath(int16_t, int16_t) {}
void StartPathWalk(int16_t, int16_t) {}
void StepAsideFromPerson(int16_t, int16_t, int16_t) {}
bool IsPersonNearHero() { return false; }
void WalkToLeftExit() {}
void WalkToRightExit() {}
void ReleaseWaitingMacro(int16_t) {}
void ResetHeroForScene() {}
void ResetHero() {}
