/*
 * Shows message boxes through a test provider, an SDL box or a stderr fallback that answers with
 * the style's last button. Callers on threads other than the main window's hand a Request to the
 * main thread. Show queues a pointer to a Request on its own stack and waits on requestDone, while
 * PostMessageBox queues a copy that nobody waits for. ServiceMessageBoxes, run on the main thread,
 * drains the posted boxes first and then the waiting ones, marking each taken and then done.
 */
#include "platform/MessageBox.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

#include "platform/Mazovia.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "platform/sdl/SdlVideo.h"

namespace platform {
namespace {

std::atomic<MessageBoxProvider> provider{nullptr};

// taken is set when the main thread removes the request from the queue, and done once its answer
// is stored; both are read under requestMutex.
struct Request {
    std::string text, caption;
    uint32_t style = 0;
    void (*prepare)() = nullptr;
    int32_t answer = 0;
    bool taken = false;
    bool done = false;
};
constexpr auto URGENT_TAKE_LIMIT = std::chrono::seconds(3);
std::mutex requestMutex;
std::condition_variable requestDone;
std::deque<Request*> requests;
std::deque<Request> posted;  // boxes nobody waits for

int32_t Unanswered(const char* text, const char* caption, uint32_t style) {
    std::fprintf(stderr, "%s\n%s\n", MazoviaToUtf8(caption).c_str(), MazoviaToUtf8(text).c_str());
    std::fflush(stderr);
    // Prints the caption, then the text, converted to UTF-8, and answers with the style's last
    // button.
    return LastButtonOf(style);
}

int32_t ShowHere(const char* text, const char* caption, uint32_t style) {
    if (!IsHeadless()) {
        int32_t id = sdl::ShowBox(MazoviaToUtf8(text).c_str(), MazoviaToUtf8(caption).c_str(), style);
        // A negative id means no SDL box could be shown, so the stderr fallback answers.
        if (id >= 0) return id;
    }
    return Unanswered(text, caption, style);
}

// A test's provider answers instead of the box.
int32_t ShowNow(const char* text, const char* caption, uint32_t style) {
    if (MessageBoxProvider p = provider.load()) return p(text, caption, style);
    return ShowHere(text, caption, style);
}

}  // namespace

void SetMessageBoxProvider(MessageBoxProvider p) { provider.store(p); }

int32_t LastButtonOf(uint32_t style) {
    // Only the low four bits select the button set; MB_YESNO answers IDNO, and unknown sets answer
    // IDOK.
    switch (style & 0xF) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_ABORTRETRYIGNORE:
        return IDIGNORE;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

namespace {

int32_t Show(void (*prepare)(), bool urgent, const char* text, const char* caption, uint32_t style) {
    if (MessageBoxProvider p = provider.load()) {
        if (prepare) prepare();
        return p(text, caption, style);
    }
    // In these cases the box can be shown on this thread directly.
    if (IsHeadless() || !HasMainWindow() || OnWindowThread()) {
        if (prepare) prepare();
        return ShowHere(text, caption, style);
    }
    // SDL boxes belong to the main thread: hand the box over and wait.
    Request r{text, caption, style, prepare};
    std::unique_lock<std::mutex> lock(requestMutex);
    requests.push_back(&r);
    auto answered = [&] { return r.done || !HasMainWindow(); };
    // An urgent box waits at most three seconds for the main thread to take it. If it is not taken
    // by then, it is withdrawn and shown here after leaving full screen.
    if (urgent && !requestDone.wait_for(lock, URGENT_TAKE_LIMIT, [&] { return r.taken || answered(); })) {
        requests.erase(std::find(requests.begin(), requests.end(), &r));
        lock.unlock();
        sdl::LeaveFullScreen();
        return ShowHere(text, caption, style);
    }
    requestDone.wait(lock, answered);
    // Woken because the main window went away before an answer came: the request is dropped if
    // still queued, and the stderr fallback answers.
    if (!r.done) {
        auto it = std::find(requests.begin(), requests.end(), &r);
        if (it != requests.end()) requests.erase(it);
        lock.unlock();
        return Unanswered(text, caption, style);
    }
    return r.answer;
}

}  // namespace

int32_t ShowMessageBox(const char* text, const char* caption, uint32_t style) {
    return Show(nullptr, false, text, caption, style);
}

int32_t ShowUrgentMessageBox(void (*prepare)(), const char* text, const char* caption, uint32_t style) {
    return Show(prepare, true, text, caption, style);
}

void PostMessageBox(const char* text, const char* caption, uint32_t style) {
    if (!HasMainWindow() || OnWindowThread()) {
        ShowNow(text, caption, style);
        return;
    }
    // Nobody waits for it, so it goes to the main thread with every backend:
    // headless runs show it where and when the game does.
    std::lock_guard<std::mutex> lock(requestMutex);
    posted.push_back(Request{text, caption, style});
}

void ServiceMessageBoxes() {
    for (;;) {
        Request r;
        {
            std::lock_guard<std::mutex> lock(requestMutex);
            if (posted.empty()) break;
            r = std::move(posted.front());
            posted.pop_front();
        }
        // Posted boxes go through ShowNow, so a test provider answers them too.
        ShowNow(r.text.c_str(), r.caption.c_str(), r.style);
    }
    for (;;) {
        Request* r;
        {
            std::lock_guard<std::mutex> lock(requestMutex);
            if (requests.empty()) return;
            r = requests.front();
            requests.pop_front();
            r->taken = true;
            requestDone.notify_all();
        }
        // The lock is released while the box shows, so other threads can keep queuing.
        if (r->prepare) r->prepare();
        int32_t answer = ShowHere(r->text.c_str(), r->caption.c_str(), r->style);
        std::lock_guard<std::mutex> lock(requestMutex);
        r->answer = answer;
        r->done = true;
        requestDone.notify_all();
    }
}

}  // namespace platform
