#include "scene/Talk.h"

#include "engine/Sprites.h"

int16_t leftPortraitPerson = -1;
int16_t rightPortraitPerson = -1;
uint8_t leftPanelKeepsOrientation = 0;
uint8_t leftPanelIdle = 0;
uint8_t rightPanelIdle = 0;
uint16_t leftPanelSprite = NO_SPRITE;
uint16_t rightPanelSprite = NO_SPRITE;
Picture* leftPanelPicture = nullptr;
Picture* rightPanelPicture = nullptr;
int16_t leftPanelEyeX, leftPanelEyeY, leftPanelEyeW, leftPanelEyeH;
int16_t rightPanelEyeX, rightPanelEyeY, rightPanelEyeW, rightPanelEyeH;

char talkingSide = 'L';
uint8_t leftPanelTalking = 0;
uint8_t rightPanelTalking = 0;
uint8_t talkWithoutFace = 0;
char talkText[TALK_TEXT_SIZE];
uint8_t talkActive = 0;
int16_t talkStep = 0;
float mouthStepTicks = 0;
float nextMouthTick = 0;
uint8_t lipSyncSequence[LIP_SYNC_CAPACITY];
uint16_t lipSyncLength = 0;
uint8_t talkBlinking = 0;
int8_t talkBlinkStep = 0;
int16_t talkOwnerMacro = -1;
uint8_t talkNoWait = 0;
uint8_t leftCaption = 0;
uint8_t rightCaption = 0;
uint8_t leftHeroFace = 0;
uint8_t rightHeroFace = 0;
uint8_t remarkFaceUp = 0;
uint8_t hideFaceAfterTalk = 0;
char hideFaceSide = 'L';
int16_t talkCaptionX = 0;
int16_t talkCaptionY = 0;
Picture* captionPicture = nullptr;
uint16_t captionSprite = NO_SPRITE;
uint16_t speakerColours[SPEAKER_COLOURS];
char captionLines[CAPTION_MAX_LINES][CAPTION_LINE_SIZE];

void BuildLipSyncFromLength(const char*) {}
void BuildLipSyncFromText(const char*) {}
void ShowFace(int16_t, char, uint8_t) {}
void BeginTalk(char) {}
void HideFace(char) {}
void UpdateTalkingFace() {}
void TalkingFacePass() {}
void ShowTalkCaption(int16_t, int16_t, int16_t, const char*) {}
void ShowTalkCaptionAt(int16_t, int16_t, int16_t, const char*) {}
void HideTalkCaption() {}
int16_t WrapCaptionText(int16_t, const char*, int16_t) { return 1; }
void RenderCaption(int16_t, int16_t, int16_t, uint16_t, uint16_t, const char*, int16_t) {}
bool PrepareTalk(const char*, const char*, uint8_t, uint16_t, float) { return false; }
void SayRemark(const char*, int16_t, char, const char*) {}
bool PortraitShown() { return leftPortraitPerson != -1 || rightPortraitPerson != -1; }
void ResetTalkForScene() {}
void DropTalkSprites() {}
void CreatePortraitSprites() {}
void RemovePortraitSprites() {}
void ResetTalk() {}
