#include "platform/Window.h"

namespace platform {
void SetKeyEventSink(KeyEventSink) {}
void SetTextEventSink(TextEventSink) {}
bool CreateMainWindow(const char*, int32_t, int32_t, WindowProc) { return false; }
void DestroyMainWindow() {}
bool HasMainWindow() { return false; }
void ShowMainWindow() {}
void SetWindowTitle(const char*) {}
void SetClientSize(int32_t, int32_t) {}
bool PeekMessage() { return false; }
bool GetMessage(WindowMessage& msg) { msg = {}; return true; }
int64_t DispatchMessage(const WindowMessage&) { return 0; }
int64_t DefWindowProc(const WindowMessage&) { return 0; }
void PostMessage(const WindowMessage&) {}
void PostQuitMessage() {}
void SetSystemCursorVisible(bool) {}
void ResetWindow() {}
}  // namespace platform
