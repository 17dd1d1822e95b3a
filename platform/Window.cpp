/*
 * Provides one main window with a message queue. Gather pulls input from SDL's event poll, only on
 * the thread that created the window, or headless from an installed event source and from posted
 * key and text input. PeekMessage gathers and, on the window thread, shows pending message boxes.
 * GetMessage pops one queued message, and DispatchMessage hands it to the window procedure or
 * DefWindowProc. The procedure, sinks and flags are atomics so any thread may read them, and the
 * queue and headless input each have their own mutex.
 */
#include "platform/Window.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Mazovia.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlVideo.h"

namespace platform {
namespace {

std::mutex queueMutex;
std::deque<WindowMessage> queue;
std::atomic<WindowProc> windowProc{nullptr};
std::atomic<bool> created{false};
std::atomic<bool> cursorVisible{true};
std::atomic<KeyEventSink> keySink{nullptr};
std::atomic<TextEventSink> textSink{nullptr};
std::atomic<HeadlessEventSource> eventSource{nullptr};
std::mutex threadMutex;
// Set by CreateMainWindow and cleared by DestroyMainWindow, always under threadMutex.
std::thread::id windowThread;

// Headless keyboard input waiting for the next gather: a key event, or text
// when isText is set.
struct HeadlessInput {
    bool isText;
    KeyEvent key;
    std::string text;
};
std::mutex headlessInputMutex;
std::deque<HeadlessInput> headlessInput;

// Swaps the pending input out under the lock and calls the sinks after releasing it. A sink that
// posts more input does not block on the mutex, and that input waits for the next gather.
void DeliverHeadlessInput() {
    std::deque<HeadlessInput> batch;
    {
        std::lock_guard<std::mutex> lock(headlessInputMutex);
        batch.swap(headlessInput);
    }
    for (const HeadlessInput& in : batch) {
        if (in.isText) {
            // Input that arrives with no sink installed is dropped.
            if (TextEventSink sink = textSink.load()) sink(in.text.c_str());
        } else if (KeyEventSink sink = keySink.load()) {
            sink(in.key);
        }
    }
}

void Push(const WindowMessage& m) {
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.push_back(m);
}

void Gather() {
    // Nothing is gathered before CreateMainWindow or after DestroyMainWindow.
    if (!created.load()) return;
    if (IsHeadless()) {
        if (HeadlessEventSource src = eventSource.load()) src();
        DeliverHeadlessInput();
    } else if (OnWindowThread()) {
        // Window messages go into the queue through Push; key and text events go straight to the
        // sinks.
        sdl::PollEvents(Push, keySink.load(), textSink.load());
    }
}

}  // namespace

void SetKeyEventSink(KeyEventSink sink) { keySink.store(sink); }
void SetTextEventSink(TextEventSink sink) { textSink.store(sink); }
void SetHeadlessEventSource(HeadlessEventSource source) { eventSource.store(source); }

void PostHeadlessKey(const KeyEvent& ev) {
    std::lock_guard<std::mutex> lock(headlessInputMutex);
    // Posted input is delivered at the next Gather, keys and text together in the order they were
    // posted.
    headlessInput.push_back({false, ev, {}});
}

void PostHeadlessText(const char* utf8) {
    std::lock_guard<std::mutex> lock(headlessInputMutex);
    // Null text becomes an empty string.
    headlessInput.push_back({true, {}, utf8 ? utf8 : ""});
}

bool CreateMainWindow(const char* title, int32_t width, int32_t height, WindowProc proc) {
    // A second call keeps the first window and procedure and reports success.
    if (created.load()) return true;
    // The title is converted from Mazovia to UTF-8 for SDL; headless needs no window, only the
    // thread record.
    if (!IsHeadless() && !sdl::CreateWindow(MazoviaToUtf8(title).c_str(), width, height)) return false;
    {
        std::lock_guard<std::mutex> lock(threadMutex);
        // The thread is recorded before created is set.
        windowThread = std::this_thread::get_id();
    }
    windowProc.store(proc);
    created.store(true);
    return true;
}

void DestroyMainWindow() {
    // The exchange lets only one of several calls tear the window down.
    if (!created.exchange(false)) return;
    if (!IsHeadless()) sdl::DestroyWindow();
    std::lock_guard<std::mutex> lock(threadMutex);
    windowThread = std::thread::id();
}

bool HasMainWindow() { return created.load(); }

bool OnWindowThread() {
    std::lock_guard<std::mutex> lock(threadMutex);
    return created.load() && std::this_thread::get_id() == windowThread;
}

// Showing activates the window, with or without a window manager to say so.
void ShowMainWindow() {
    if (!created.load()) return;
    if (!IsHeadless()) sdl::ShowWindow();
    // These two messages are queued for the procedure with every backend, headless included.
    Push({MsgKind::Size, 0, 0, SIZE_RESTORED});
    Push({MsgKind::Activate, 0, 0, ACTIVATE_ACTIVE});
}

void SetWindowTitle(const char* title) {
    if (created.load() && !IsHeadless()) sdl::SetTitle(MazoviaToUtf8(title).c_str());
}

void SetWindowIcon(const uint32_t* pixels, int32_t width, int32_t height) {
    if (created.load() && !IsHeadless() && pixels && width > 0 && height > 0) sdl::SetIcon(pixels, width, height);
}

void SetClientSize(int32_t width, int32_t height) {
    if (created.load() && !IsHeadless()) sdl::SetClientSize(width, height);
}

void SetWindowPosition(int32_t x, int32_t y) {
    if (created.load() && !IsHeadless()) sdl::SetPosition(x, y);
}

bool PeekMessage() {
    Gather();
    // Boxes asked for by other threads are shown only when the window thread peeks.
    if (OnWindowThread()) ServiceMessageBoxes();
    std::lock_guard<std::mutex> lock(queueMutex);
    return !queue.empty();
}

bool GetMessage(WindowMessage& msg) {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        // An empty queue gives a None message and true, which DispatchMessage ignores, so
        // GetMessage never blocks.
        if (queue.empty()) {
            msg = WindowMessage{};
            return true;
        }
        msg = queue.front();
        queue.pop_front();
    }
    // false only for Quit, which ends the caller's message loop.
    return msg.kind != MsgKind::Quit;
}

int64_t DispatchMessage(const WindowMessage& msg) {
    if (msg.kind == MsgKind::None) return 0;
    WindowProc proc = windowProc.load();
    // Without a procedure every message gets the default handling.
    return proc ? proc(msg) : DefWindowProc(msg);
}

int64_t DefWindowProc(const WindowMessage& msg) {
    switch (msg.kind) {
    case MsgKind::Close: {
        // Closing destroys the window, which tells the procedure so.
        WindowMessage destroy{MsgKind::Destroy, 0, 0, 0};
        // Destroy goes through the procedure; the window itself stays created until
        // DestroyMainWindow.
        DispatchMessage(destroy);
        return 0;
    }
    case MsgKind::SetCursor:
    case MsgKind::EraseBackground:
        // Returning 1 reports the message as handled.
        return 1;
    default:
        return 0;
    }
}

void PostMessage(const WindowMessage& msg) { Push(msg); }
void PostQuitMessage() { Push({MsgKind::Quit, 0, 0, 0}); }

void SetSystemCursorVisible(bool visible) {
    // Repeating the same value does nothing. The flag changes from any thread, but SDL is told
    // only on the window thread.
    if (cursorVisible.exchange(visible) == visible) return;
    if (created.load() && !IsHeadless() && OnWindowThread()) sdl::SetCursorVisible(visible);
}

bool SystemCursorVisible() { return cursorVisible.load(); }

// Returns the module's state to its start: window destroyed, queues emptied, procedure and event
// source cleared, cursor shown. The key and text sinks are kept.
void ResetWindow() {
    DestroyMainWindow();
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.clear();
    {
        std::lock_guard<std::mutex> inputLock(headlessInputMutex);
        headlessInput.clear();
    }
    windowProc.store(nullptr);
    eventSource.store(nullptr);
    cursorVisible.store(true);
}

}  // namespace platform
