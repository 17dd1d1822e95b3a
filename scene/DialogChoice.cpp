#include "scene/DialogChoice.h"

#include "engine/Sprites.h"

int16_t dialogAnswers[MAX_DIALOG_GROUPS];

DialogOption dialogOptions[MAX_DIALOG_OPTIONS];
uint16_t dialogOptionCount = 0;
uint16_t pressedOption = NO_PRESSED_OPTION;
uint8_t dialogActive = 0;
int16_t currentDialog = 0;
char currentDialogSide[40];

uint8_t captionState = 0;
int16_t captionAlpha = 0;
uint16_t captionStripUp = 0;
int16_t captionStripX = 0;
int16_t captionStripY = 0;
int16_t captionStripWidth = 0;
uint16_t captionStripSprite = NO_SPRITE;
Picture* captionStripPicture = nullptr;
Picture* captionTextPicture = nullptr;
int16_t captionSlot = -1;
int16_t (*inventorySlotUnderPointer)() = nullptr;

const char* elementListText = nullptr;
int32_t elementListLength = 0;

void ShowDialogOptions(int16_t, int16_t, int16_t, int16_t, uint16_t, uint16_t) {}
void DrawDialogOption(uint16_t, int16_t, int16_t, int16_t, uint16_t, uint16_t, const char*) {}
uint16_t HitTestDialogOption(const DialogOption*, uint16_t) { return 0; }
int16_t ChooseDialogOption(uint16_t, uint16_t, uint16_t, uint16_t) { return -1; }
void RemoveDialogOptions() {}
void SpeakChosenDialogueLine() {}
void ShowCaption(int16_t, const char*) {}
void FadeInCaption() {}
void FadeOutCaption() {}
void ShowQuickCaption(const char*, int16_t) {}
void RemoveCaptionStrip() {}
void LookupElementName(const char*, char* name) { name[0] = 0; }
void ResetDialogChoice() {}
