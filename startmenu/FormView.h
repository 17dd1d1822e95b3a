// Drawing of the start menu's form and the mouse and keyboard as its controls
// take them: a click is a press and a release on the same enabled control,
// Enter presses the default button, Esc the cancel button, Alt with a
// caption's access key clicks that control.
#pragma once
#include <cstdint>
#include <vector>

#include "startmenu/Umain.h"

// The canvas has room beyond the client area, so text never needs clipping.
constexpr int32_t FORM_CANVAS_PITCH = FORM_CLIENT_WIDTH + 256;
constexpr int32_t FORM_CANVAS_ROWS = FORM_CLIENT_HEIGHT + 64;

constexpr uint16_t COLOUR_BUTTON_FACE = 0xC618;
constexpr uint16_t COLOUR_HIGHLIGHT = 0xFFFF;
constexpr uint16_t COLOUR_SHADOW = 0x8410;
constexpr uint16_t COLOUR_TEXT = 0x0000;

// The picture stored with the form.
void DrawFormPicture(TImage& image);
// The whole client area into canvas (FORM_CANVAS_PITCH x FORM_CANVAS_ROWS).
void PaintForm(const TFMain& form, std::vector<uint16_t>& canvas);

void FormMouseDown(TFMain& form, int32_t x, int32_t y);
void FormMouseUp(TFMain& form, int32_t x, int32_t y);
// A key given as its PC scan code; true when a control took it.
bool FormKey(TFMain& form, uint8_t scan, bool altDown);
// The scan code of a caption's access key, 0 when it has none.
uint8_t AccessKeyScan(const std::string& caption);
// Tests: forget a press in progress.
void ResetFormInput();
