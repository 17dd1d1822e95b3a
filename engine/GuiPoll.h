// GUI interaction: the blocking poll of one window and the ready-made dialogs
// built on it (message box, confirmation box, button-list menus). Every wait
// calls the idle callback given to GuiInit, so frames keep being presented
// and a quit request ends every wait.
#pragma once
#include <cstdint>

#include "engine/Gui.h"

// Polls until an item is activated (its name), a hot key is typed ("KEY" and
// the character code; valid until the next poll) or Esc is held or the
// program must quit ("/0", guiActive := 0).
const char* GuiPoll(uint16_t window);
// The first item whose sprite lies under the pointer and whose rectangle
// holds the point the pointer shows (GuiPointerPoint); 0 for none.
uint16_t GuiHitTest(uint16_t window);

// Texts: "|" separates lines; at most 25 lines of at most 79 characters.
void GuiMessageBox(const char* text, int font, uint16_t centre, const char* buttonLabel, uint16_t colourA,
                   uint16_t colourB);
// 1 when the first button ("BtOk") was chosen, else 0.
int GuiConfirmBox(const char* text, int font, uint16_t centre, const char* okLabel, const char* cancelLabel,
                  uint16_t colourA, uint16_t colourB);
// A menu of one button per "|"-separated entry (BtnA, BtnB ...) and "Exit".
uint16_t GuiOpenButtonList(int16_t x, int16_t y, const char* list, uint16_t centre, const char* title);
uint16_t GuiOpenButtonListNoExit(int16_t x, int16_t y, const char* list, uint16_t centre, const char* title);
// The chosen entry's label; "" for Exit, Esc or a quit request.
const char* GuiRunButtonList(uint16_t window);

// Live feedback while a slider moves (the audio sliders set channel levels
// and play test sounds); bound by the game, null means none.
extern void (*guiSliderMoved)(const char* name, uint16_t value);
