// The SDL side of the window, display and message boxes (main thread only).
#pragma once
#include <cstdint>
#include <functional>

#include "platform/Display.h"
#include "platform/Window.h"

namespace platform::sdl {

bool CreateWindow(const char* utf8Title, int32_t width, int32_t height);
void DestroyWindow();
void ShowWindow();
void SetTitle(const char* utf8Title);
void SetIcon(const uint32_t* argb, int32_t width, int32_t height);
void SetClientSize(int32_t width, int32_t height);
void SetPosition(int32_t x, int32_t y);
void SetCursorVisible(bool visible);
// Turns pending events into messages; keys and text go to the sinks.
void PollEvents(const std::function<void(const WindowMessage&)>& post, KeyEventSink keys, TextEventSink text);

bool DesktopMode(int32_t& width, int32_t& height, int32_t& refresh);
bool OpenDisplay(bool fullScreen, int32_t width, int32_t height, bool rgb555);
void CloseDisplay();
// Gives the desktop back: the window leaves full screen (it stays, windowed).
void LeaveFullScreen();
bool WindowIsFullScreen();
bool DisplayOpen();
bool TakeResetRequest();
// capture (640x480 RGB565), when given, receives what was drawn.
PresentResult Present(const uint16_t* pixels, int32_t pitch, int32_t width, int32_t height, uint16_t* capture);

// -1 when the box could not be shown.
int32_t ShowBox(const char* utf8Text, const char* utf8Caption, uint32_t style);

}  // namespace platform::sdl
