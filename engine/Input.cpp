#include "engine/Input.h"

#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Timers.h"
#include "platform/Clock.h"
#include "platform/CrashSignals.h"
#include "platform/Keyboard.h"
#include "platform/Mazovia.h"
#include "platform/Timer.h"

std::atomic<uint32_t> inputReady{0};
std::atomic<uint32_t> inputPollBusy{0};
std::atomic<uint32_t> inputPollSuspended{0};
std::atomic<uint32_t> inputUnacquired{0};
PumpCallback inputPump = nullptr;

std::atomic<uint8_t> keyState[KEY_CODES];
std::atomic<uint8_t> keyEdge[KEY_CODES];
std::atomic<uint8_t> lastChar{0};
std::atomic<uint8_t> numLockOn{0};
std::atomic<uint8_t> capsLockOn{0};

namespace {

// The poll's test of the blocking flags with its setting of inputPollBusy,
// and the suspension's test of inputPollBusy with its setting of
// inputPollSuspended, each happen under this lock.
std::mutex pollGate;

// The keyboard "device": the event queue and whether it delivers.
std::mutex queueMutex;
std::deque<KeyboardEvent> eventQueue;
std::atomic<bool> keyboardCreated{false};
std::atomic<bool> keyboardAcquired{false};

// The last press queued still waits for its text event (under queueMutex).
bool pressAwaitingText = false;
uint8_t awaitingScan = 0;
char awaitingLetter = 0;
// Auto-repeat (under queueMutex). The window sends a key's text again after
// each repeat of it; the repeat is not a key event here, so its text types
// nothing. typingKey: the backend key whose press typed text, while down;
// pressedKey: the latest press, while its text may still follow.
int32_t typingKey = -1;
int32_t pressedKey = -1;
bool repeatAwaitingText = false;

// Poll thread: the latest event read was a press of this key (its text may
// still follow as a text-only event).
bool lastEventWasPress = false;
uint8_t lastPressScan = 0;

constexpr uint8_t PAD_DIGITS[][2] = {{0x52, '0'}, {0x4F, '1'}, {0x50, '2'}, {0x51, '3'}, {0x4B, '4'}, {0x4C, '5'},
                                     {0x4D, '6'}, {0x47, '7'}, {0x48, '8'}, {0x49, '9'}, {0x53, '.'}};
// Keys whose character no layout changes.
constexpr uint8_t FIXED_CHARS[][2] = {{0x1C, 13}, {0x0E, 8}, {0x0F, 9}, {0x01, 27}};
constexpr uint8_t SCAN_PAD_DIVIDE = 0xB5;
constexpr uint8_t SCAN_PAD_ENTER = 0x9C;

void ClearKeys() {
    for (int i = 0; i < KEY_CODES; ++i) {
        keyState[i].store(0);
        keyEdge[i].store(EDGE_UP);
    }
}

void ClearQueue() {
    std::lock_guard<std::mutex> lock(queueMutex);
    eventQueue.clear();
    pressAwaitingText = false;
    typingKey = pressedKey = -1;
    repeatAwaitingText = false;
}

void ReleaseKeyboard() {
    keyboardAcquired.store(false);
    keyboardCreated.store(false);
    platform::SetKeyEventSink(nullptr);
    platform::SetTextEventSink(nullptr);
    ClearQueue();
}

void WaitForPollToFinish() {
    // A poll that faulted never finishes: the crash handler needs this thread.
    while (inputPollBusy.load() && !platform::CrashInProgress()) std::this_thread::yield();
}

void ApplyEvent(const KeyboardEvent& ev) {
    if (ev.textOnly) {
        // A character without a key: it is the latest thing typed.
        if (ev.scan == 0) {
            lastChar.store(ev.text);
            return;
        }
        // The text of a press already read: it counts while that press is
        // still the latest key event.
        if (lastEventWasPress && lastPressScan == ev.scan) lastChar.store(ScanCodeToChar(ev.scan, ev.text, ev.letter));
        return;
    }
    const uint8_t scan = ev.scan;
    keyState[scan].store(ev.state);
    if (ev.state & KEY_DOWN) {
        uint8_t expected = EDGE_UP;
        keyEdge[scan].compare_exchange_strong(expected, EDGE_PRESSED);
    } else {
        keyEdge[scan].store(EDGE_UP);
    }
    lastChar.store(0);
    lastEventWasPress = ev.state != 0;
    lastPressScan = scan;
    if (ev.state != 0) {
        if (scan == SCAN_NUM_LOCK) numLockOn.store(numLockOn.load() ^ 1);
        if (scan == SCAN_CAPS_LOCK) capsLockOn.store(capsLockOn.load() ^ 1);
        lastChar.store(ScanCodeToChar(scan, ev.text, ev.letter));
    }
}

}  // namespace

int InitInput(PumpCallback pump) {
    inputPump = pump;
    inputReady.store(1);
    inputPollBusy.store(0);
    inputPollSuspended.store(0);
    if (timersRunning.load()) StartTimerSlot(TIMER_SLOT_INPUT, INPUT_POLL_MS, InputPollTick, TIMER_KIND_WORKER);
    return 0;
}

int InitKeyboard() {
    if (!inputReady.load() || keyboardCreated.load()) return 1;
    SuspendInputPolling();
    for (auto& k : keyState) k.store(0);
    bool num = false, caps = false;
    platform::LockKeyStates(num, caps);
    numLockOn.store(num ? 1 : 0);
    capsLockOn.store(caps ? 1 : 0);
    ClearQueue();
    platform::SetKeyEventSink(OnWindowKey);
    platform::SetTextEventSink(OnWindowText);
    keyboardCreated.store(true);
    ResumeInputPolling();
    return 0;
}

void ShutdownInput() {
    if (!inputReady.load()) return;
    SuspendInputPolling();
    StopTimerSlot(TIMER_SLOT_INPUT);
    ReleaseKeyboard();
    ResumeInputPolling();
    inputReady.store(0);
}

void AcquireInput(uint16_t mode) {
    if (!inputReady.load()) return;
    if (mode == 0) {
        inputUnacquired.store(1);
        keyboardAcquired.store(false);
        ClearQueue();
    } else if (mode == 1 || mode == 2) {
        {
            std::lock_guard<std::mutex> lock(pollGate);
            inputUnacquired.store(1);
        }
        WaitForPollToFinish();
        // Edges go with the states: a key held when the window lost the
        // keyboard must report its next press.
        ClearKeys();
        if (keyboardCreated.load()) {
            ClearQueue();
            keyboardAcquired.store(true);
        }
        inputUnacquired.store(0);
    }
}

void SuspendInputPolling() {
    // On the poll's own thread (the crash handler stops the input there) the
    // poll it would wait for is the caller itself.
    if (platform::OnThread(timerSlotHandle[TIMER_SLOT_INPUT].load())) {
        inputPollSuspended.store(1);
        return;
    }
    const uint64_t start = platform::MonotonicNs();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(pollGate);
            if (!inputPollBusy.load()) {
                inputPollSuspended.store(1);
                return;
            }
        }
        // A crash on another thread may hold what the poll waits for.
        if (platform::CrashInProgress() && platform::MonotonicNs() - start > platform::CRASH_WAIT_LIMIT_NS) break;
        if (!inputPump || inputPump() != 0) break;
    }
    inputPollSuspended.store(1);
}

void ResumeInputPolling() { inputPollSuspended.store(0); }

uint8_t IsKeyDown(uint8_t code) {
    switch (code) {
    case KEY_ANY_ALT:
        return keyState[SCAN_LEFT_ALT].load() | keyState[SCAN_RIGHT_ALT].load();
    case KEY_ANY_SHIFT:
        return keyState[SCAN_LEFT_SHIFT].load() | keyState[SCAN_RIGHT_SHIFT].load();
    case KEY_ANY_CTRL:
        return keyState[SCAN_LEFT_CTRL].load() | keyState[SCAN_RIGHT_CTRL].load();
    default:
        return keyState[code].load();
    }
}

uint32_t KeyPressedOnce(uint8_t scan) {
    uint8_t expected = EDGE_PRESSED;
    if (!keyEdge[scan].compare_exchange_strong(expected, EDGE_REPORTED)) return 0;
    return IsKeyDown(scan);
}

uint8_t GetLastChar() { return lastChar.load(); }

uint8_t TakeLastChar() { return lastChar.exchange(0); }

uint8_t WaitForChar() {
    lastChar.store(0);
    if (!inputReady.load()) return 0;
    while (lastChar.load() == 0) {
        if (!inputPump || inputPump() != 0) break;
    }
    return lastChar.load();
}

void InputPollTick() {
    {
        std::lock_guard<std::mutex> lock(pollGate);
        if (inputPollSuspended.load() || inputUnacquired.load()) return;
        inputPollBusy.store(1);
    }
    if (keyboardCreated.load()) PollKeyboard();
    inputPollBusy.store(0);
}

void PollKeyboard() {
    if (!inputReady.load() || !keyboardCreated.load() || !keyboardAcquired.load()) return;
    KeyboardEvent batch[KEY_EVENTS_PER_POLL];
    int n = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        while (n < KEY_EVENTS_PER_POLL && !eventQueue.empty()) {
            batch[n++] = eventQueue.front();
            eventQueue.pop_front();
        }
    }
    for (int i = 0; i < n; ++i) ApplyEvent(batch[i]);
}

uint8_t ScanCodeToChar(uint8_t scan, uint8_t text, char letter) {
    if (numLockOn.load())
        for (const auto& p : PAD_DIGITS)
            if (p[0] == scan) return p[1];
    if (scan == SCAN_PAD_DIVIDE) return '/';
    if (scan == SCAN_PAD_ENTER) return 13;
    for (const auto& p : PAD_DIGITS)
        if (p[0] == scan) return 0;  // pad keys without Num Lock type nothing
    for (const auto& p : FIXED_CHARS)
        if (p[0] == scan) return p[1];
    // Ctrl with a letter gives its control code; right Alt is AltGr and
    // leaves the layout's character.
    const bool ctrl = (keyState[SCAN_LEFT_CTRL].load() | keyState[SCAN_RIGHT_CTRL].load()) != 0;
    if (ctrl && !keyState[SCAN_RIGHT_ALT].load() && letter >= 'a' && letter <= 'z')
        return static_cast<uint8_t>(letter - 'a' + 1);
    return text;
}

void OnWindowKey(const platform::KeyEvent& ev) {
    if (!keyboardAcquired.load()) return;
    std::lock_guard<std::mutex> lock(queueMutex);
    repeatAwaitingText = ev.repeat && ev.down && ev.scancode == typingKey;
    if (ev.repeat) return;
    if (ev.down) {
        pressedKey = ev.scancode;
        typingKey = -1;
    } else if (ev.scancode == typingKey || ev.scancode == pressedKey) {
        typingKey = pressedKey = -1;
    }
    const uint8_t scan = platform::PcScanCode(ev.scancode);
    if (scan == 0) return;
    const char letter = platform::LayoutLetter(ev.scancode);
    if (static_cast<int>(eventQueue.size()) < KEY_QUEUE_CAPACITY)
        eventQueue.push_back(KeyboardEvent{scan, ev.down ? KEY_DOWN : uint8_t(0), 0, letter, false});
    pressAwaitingText = ev.down;
    awaitingScan = scan;
    awaitingLetter = letter;
}

void OnWindowText(const char* utf8) {
    if (!keyboardAcquired.load()) return;
    const std::string text = platform::Utf8ToMazovia(utf8);
    std::lock_guard<std::mutex> lock(queueMutex);
    if (repeatAwaitingText) {
        repeatAwaitingText = false;
        return;
    }
    if (pressedKey >= 0) {
        typingKey = pressedKey;
        pressedKey = -1;
    }
    if (text.size() != 1) {  // none or several characters: no single one
        pressAwaitingText = false;
        return;
    }
    const uint8_t c = static_cast<uint8_t>(text[0]);
    if (!pressAwaitingText) {
        // No press waits for it (the window sent the text alone, or after the
        // key's release): the character counts on its own.
        if (static_cast<int>(eventQueue.size()) < KEY_QUEUE_CAPACITY)
            eventQueue.push_back(KeyboardEvent{0, KEY_DOWN, c, 0, true});
        return;
    }
    pressAwaitingText = false;
    if (!eventQueue.empty()) {
        KeyboardEvent& last = eventQueue.back();
        if (!last.textOnly && last.scan == awaitingScan && last.state != 0) {
            last.text = c;
            return;
        }
    }
    if (static_cast<int>(eventQueue.size()) < KEY_QUEUE_CAPACITY)
        eventQueue.push_back(KeyboardEvent{awaitingScan, KEY_DOWN, c, awaitingLetter, true});
}

void QueueKeyboardEvent(const KeyboardEvent& ev) {
    if (!keyboardAcquired.load()) return;
    std::lock_guard<std::mutex> lock(queueMutex);
    if (static_cast<int>(eventQueue.size()) < KEY_QUEUE_CAPACITY) eventQueue.push_back(ev);
}

void ResetInput() {
    ReleaseKeyboard();
    ClearKeys();
    lastChar.store(0);
    numLockOn.store(0);
    capsLockOn.store(0);
    inputReady.store(0);
    inputPollBusy.store(0);
    inputPollSuspended.store(0);
    inputUnacquired.store(0);
    inputPump = nullptr;
    lastEventWasPress = false;
    lastPressScan = 0;
}
