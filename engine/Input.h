// The keyboard: key events of the window become PC scan-code events in a
// locked queue, which a worker (timer slot 4, every 40 ms) reads into the key
// states, the press edges and the last typed character. The mouse is read by
// the window procedure (engine/Shell.h).
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/Shell.h"
#include "platform/Window.h"

constexpr int KEY_CODES = 256;
constexpr uint32_t INPUT_POLL_MS = 40;
// Events read per poll; later ones wait for the next poll.
constexpr int KEY_EVENTS_PER_POLL = 16;
// Events the queue holds; more are dropped.
constexpr int KEY_QUEUE_CAPACITY = 256;

// Scan codes the input layer itself looks at.
constexpr uint8_t SCAN_LEFT_CTRL = 0x1D;
constexpr uint8_t SCAN_RIGHT_CTRL = 0x9D;
constexpr uint8_t SCAN_LEFT_SHIFT = 0x2A;
constexpr uint8_t SCAN_RIGHT_SHIFT = 0x36;
constexpr uint8_t SCAN_LEFT_ALT = 0x38;
constexpr uint8_t SCAN_RIGHT_ALT = 0xB8;
constexpr uint8_t SCAN_NUM_LOCK = 0x45;
constexpr uint8_t SCAN_CAPS_LOCK = 0x3A;
// Pseudo codes of IsKeyDown: either key of a pair.
constexpr uint8_t KEY_ANY_ALT = 250;
constexpr uint8_t KEY_ANY_SHIFT = 251;
constexpr uint8_t KEY_ANY_CTRL = 252;

constexpr uint8_t KEY_DOWN = 0x80;
// keyEdge values.
constexpr uint8_t EDGE_UP = 0;
constexpr uint8_t EDGE_REPORTED = 1;
constexpr uint8_t EDGE_PRESSED = 2;

extern std::atomic<uint32_t> inputReady;
extern std::atomic<uint32_t> inputPollBusy;
extern std::atomic<uint32_t> inputPollSuspended;
extern std::atomic<uint32_t> inputUnacquired;
extern PumpCallback inputPump;

// By scan code: KEY_DOWN while down, 0 when up (the state of its latest event).
extern std::atomic<uint8_t> keyState[KEY_CODES];
extern std::atomic<uint8_t> keyEdge[KEY_CODES];
// The character of the latest key event; 0 when that event was a release or
// gave no single character. Written by the keyboard poll thread.
extern std::atomic<uint8_t> lastChar;
// The lock toggles, seeded from the system when the keyboard is created and
// flipped by each press of their key.
extern std::atomic<uint8_t> numLockOn;
extern std::atomic<uint8_t> capsLockOn;

// One keyboard event as the window delivered it. text: the character the
// keyboard layout typed with this press (Mazovia byte), 0 for none; letter:
// the layout's letter on the key ('a'..'z'), 0 for none. A text-only event
// brings the character of a press that the poll had already taken, or (scan
// 0) a character typed without a press of its own: a composed letter, an
// input method's text, a key the layout gives no scan code.
struct KeyboardEvent {
    uint8_t scan;
    uint8_t state;
    uint8_t text;
    char letter;
    bool textOnly;
};

// 0 success, 1 failure. Starts the poll on timer slot 4 when the timers run.
int InitInput(PumpCallback pump);
// 0 success, 1 failure (no input layer, or the keyboard exists already).
int InitKeyboard();
void ShutdownInput();
// 0 gives up the keyboard; 1 or 2 clears the key states and takes it back.
void AcquireInput(uint16_t mode);
void SuspendInputPolling();
void ResumeInputPolling();

// Nonzero (KEY_DOWN) while down; 250, 251 and 252 stand for either Alt,
// Shift or Ctrl key.
uint8_t IsKeyDown(uint8_t code);
// Each press once, and only while the key is still down.
uint32_t KeyPressedOnce(uint8_t scan);
// The last character; it stays until the next key event.
uint8_t GetLastChar();
// The last character, cleared in the same step (the GUI poll consumes it).
uint8_t TakeLastChar();
// Pumps until a key gives a character; 0 at once without the input layer or
// when the pump asks to quit.
uint8_t WaitForChar();

// The function of timer slot 4.
void InputPollTick();
// Reads up to KEY_EVENTS_PER_POLL queued events into the states.
void PollKeyboard();
// The character a press gives with the current key states: the numeric pad
// under Num Lock, pad divide and Enter always, Enter, Backspace, Tab and Esc,
// Ctrl with a letter as the control codes 1..26, else the layout's text.
uint8_t ScanCodeToChar(uint8_t scan, uint8_t text, char letter);

// The window's key and text events (main thread); they reach the queue only
// while the keyboard is acquired.
void OnWindowKey(const platform::KeyEvent& ev);
void OnWindowText(const char* utf8);
// Puts one event on the queue (tests; the window events come this way).
void QueueKeyboardEvent(const KeyboardEvent& ev);

// Tests: everything back to the state before InitInput (timers must not run).
void ResetInput();
