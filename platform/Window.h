// The one main window and its message queue. Backend events become the
// message kinds the window procedure handles; a test can post its own.
#pragma once
#include <cstdint>

namespace platform {

enum class MsgKind : uint32_t {
    None,
    MouseMove,  // x, y: client position
    LButtonDown,
    LButtonUp,
    RButtonDown,
    RButtonUp,
    MButtonDown,
    MButtonUp,
    Activate,  // param: ACTIVATE_*
    Size,      // param: SIZE_*
    NcLButtonDown,
    NcLButtonUp,
    EnterMenuLoop,
    ExitMenuLoop,
    EnterSizeMove,
    ExitSizeMove,
    SetCursor,
    Paint,
    EraseBackground,
    GetMinMaxInfo,
    DisplayChange,
    SysCommand,  // param: SYSCOMMAND_*
    SysKeyDown,  // param: KEY_* virtual key
    Close,       // the close box or Alt+F4: the default action destroys the window
    Destroy,
    Quit,  // posted by PostQuitMessage; GetMessage reports it by returning false
};

constexpr uint32_t ACTIVATE_INACTIVE = 0;
constexpr uint32_t ACTIVATE_ACTIVE = 1;
constexpr uint32_t ACTIVATE_CLICK = 2;

constexpr uint32_t SIZE_RESTORED = 0;
constexpr uint32_t SIZE_MINIMIZED = 1;
constexpr uint32_t SIZE_MAXIMIZED = 2;
constexpr uint32_t SIZE_MAXHIDE = 4;

constexpr uint32_t SYSCOMMAND_SIZE = 0xF000;
constexpr uint32_t SYSCOMMAND_MOVE = 0xF010;
constexpr uint32_t SYSCOMMAND_MINIMIZE = 0xF020;
constexpr uint32_t SYSCOMMAND_MAXIMIZE = 0xF030;
constexpr uint32_t SYSCOMMAND_MONITORPOWER = 0xF170;

constexpr uint32_t KEY_F10 = 0x79;

struct WindowMessage {
    MsgKind kind = MsgKind::None;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t param = 0;
};

// Minimum and maximum tracking size answered to GetMinMaxInfo.
struct MinMaxInfo {
    int32_t minWidth, minHeight, maxWidth, maxHeight;
};

using WindowProc = int64_t (*)(const WindowMessage& msg);

// Raw keyboard events for the input layer, delivered while messages are
// fetched. scancode is the backend's physical key code (USB usage numbers).
struct KeyEvent {
    int32_t scancode;
    bool down;
    bool repeat;
};
using KeyEventSink = void (*)(const KeyEvent& ev);
// Typed text, UTF-8, for the input layer.
using TextEventSink = void (*)(const char* utf8);
void SetKeyEventSink(KeyEventSink sink);
void SetTextEventSink(TextEventSink sink);

// title is a Mazovia byte string. Returns false when no window could be made.
bool CreateMainWindow(const char* title, int32_t width, int32_t height, WindowProc proc);
void DestroyMainWindow();
bool HasMainWindow();
// Shows and activates the window (Size restored, then Activate).
void ShowMainWindow();
void SetWindowTitle(const char* title);
// The window's icon: width x height pixels, 0xAARRGGBB, rows top to bottom.
// Headless it does nothing.
void SetWindowIcon(const uint32_t* pixels, int32_t width, int32_t height);
// Resize the client area and place the window (windowed mode).
void SetClientSize(int32_t width, int32_t height);
void SetWindowPosition(int32_t x, int32_t y);
// True on the thread that created the main window.
bool OnWindowThread();

// True when a message waits; gathers backend events first.
bool PeekMessage();
// Takes the next message (waits for one); false when it is Quit.
bool GetMessage(WindowMessage& msg);
// Calls the window procedure; for messages it does not handle, runs the default action.
int64_t DispatchMessage(const WindowMessage& msg);
// Default action of a message the procedure passed on.
int64_t DefWindowProc(const WindowMessage& msg);
void PostMessage(const WindowMessage& msg);
void PostQuitMessage();

// The system pointer over the window.
void SetSystemCursorVisible(bool visible);

// Headless: called at every PeekMessage, so a test (or a scripted run) can
// feed messages in step with the pump.
using HeadlessEventSource = void (*)();
void SetHeadlessEventSource(HeadlessEventSource source);
// Headless: a key event or typed text as the keyboard delivers it; the sinks
// get it at the next gather of events, after the event source ran, in the
// order given (a key press and then its text, as a real keyboard sends them).
void PostHeadlessKey(const KeyEvent& ev);
void PostHeadlessText(const char* utf8);
bool SystemCursorVisible();

// Tests: drop the window and every queued message.
void ResetWindow();

}  // namespace platform
