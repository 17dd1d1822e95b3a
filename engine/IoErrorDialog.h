// The file layer's default error handler: a system message box that pauses
// the game, offers RETRY (or OK) and CANCEL, and on CANCEL ends the program.
#pragma once
#include <cstdint>
#include <string>

// 1 = try again, 0 = give up; CANCEL does not return.
uint8_t IoErrorDialog(int32_t code, const char* name);
// The system box; IDRETRY, IDOK or IDCANCEL.
int32_t ShowIoMessageBox(const char* text, const char* caption, uint32_t style);

// The box's text and style for a code; false for a code outside -9..-1.
bool IoErrorBoxText(int32_t code, const char* name, std::string& text, uint32_t& style);

constexpr const char* IO_ERROR_CAPTION = "Nolt Belvari: I/O Error";
