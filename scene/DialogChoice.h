// Dialogue choices, the caption strip and element names: the not yet said
// lines of a dialogue group offered as clickable options at the bottom left
// of the view, the player's pick (stored for IFANSWER and spoken by the
// hero), a single centred line of text that fades in and out, and the display
// names of item identifiers from ELEM.LST.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/Pixels.h"
#include "scene/Dialogue.h"

// Per dialogue (option group): the position, within the group's lines, of the
// option chosen last in it. IFANSWER compares with it.
extern int16_t dialogAnswers[MAX_DIALOG_GROUPS];

constexpr int MAX_DIALOG_OPTIONS = 8;
constexpr int16_t DIALOG_OPTION_HEIGHT = 25;
constexpr int16_t DIALOG_OPTION_DEPTH = 1600;  // plus the option's number
constexpr uint16_t NO_PRESSED_OPTION = 100;
// Option colours (outline, fill).
constexpr uint16_t OPTION_NORMAL_OUTLINE = 0x0003;
constexpr uint16_t OPTION_NORMAL_FILL = 0xFFE0;
constexpr uint16_t OPTION_PRESSED_OUTLINE = 0x0003;
constexpr uint16_t OPTION_PRESSED_FILL = 0xFFFF;

struct DialogOption {
    uint16_t sprite;
    int16_t x;     // back-buffer coordinates
    int16_t y;
    int16_t line;  // the line's position within its group
    Picture* picture;  // width x 25, owned
    char text[DIALOG_TEXT_SIZE];
};

extern DialogOption dialogOptions[MAX_DIALOG_OPTIONS];
extern uint16_t dialogOptionCount;
extern uint16_t pressedOption;  // NO_PRESSED_OPTION for none
extern uint8_t dialogActive;    // a choice is open
// The dialogue DIALOG opened, and its side word ("LEFT": the hero speaks on the left).
extern int16_t currentDialog;
extern char currentDialogSide[40];

void ShowDialogOptions(int16_t x, int16_t y, int16_t firstLine, int16_t count, uint16_t colour1, uint16_t colour2);
void DrawDialogOption(uint16_t sprite, int16_t raised, int16_t x, int16_t y, uint16_t colour1, uint16_t colour2,
                      const char* text);
// 1-based number of the option under the hot point, 0 for none.
uint16_t HitTestDialogOption(const DialogOption* options, uint16_t count);
// The chosen option's line (its position within the group), or -1.
int16_t ChooseDialogOption(uint16_t normal1, uint16_t normal2, uint16_t pressed1, uint16_t pressed2);
// Removes the shown options and frees their pictures.
void RemoveDialogOptions();
// The frame loop's dialogue step: a chosen line is stored as the answer and
// spoken by the hero.
void SpeakChosenDialogueLine();

// ---- Caption strip ----
constexpr int16_t CAPTION_STRIP_HEIGHT = 15;
constexpr int16_t CAPTION_STRIP_DEPTH = 1600;
extern uint8_t captionState;     // 0 none, 1 fading in, 2 shown (fading out)
extern int16_t captionAlpha;     // 0..33
extern uint16_t captionStripUp;  // the strip exists
extern uint8_t captionShowsName;  // the strip shows a name, not the quick-save caption
extern int16_t captionStripX;
extern int16_t captionStripY;
extern int16_t captionStripWidth;
extern uint16_t captionStripSprite;
extern Picture* captionStripPicture;
extern Picture* captionTextPicture;
extern int16_t captionSlot;  // the inventory slot whose name it shows, -1 none
// The inventory slot under the pointer, bound by the game (null reads -1).
extern int16_t (*inventorySlotUnderPointer)();

void ShowCaption(int16_t y, const char* text);
void FadeInCaption();
void FadeOutCaption();
// The quick save's caption: the strip at y.
void ShowQuickCaption(const char* text, int16_t y);
// The strip removed at once (scene exit, tests).
void RemoveCaptionStrip();

// ---- Element names ----
// ELEM.LST as loaded whole (bound by the game at its start).
extern const char* elementListText;
extern int32_t elementListLength;
constexpr size_t ELEMENT_DISPLAY_NAME_SIZE = 80;
// name (ELEMENT_DISPLAY_NAME_SIZE bytes): the display name of identifier, "???" when missing.
void LookupElementName(const char* identifier, char* name);

// Scene entry: no choice open, no strip.
void ResetDialogChoiceForScene();
// Scene exit: the options and the strip go with the scene's sprites.
void DropDialogChoiceSprites();
// Everything to its start state (tests).
void ResetDialogChoice();
