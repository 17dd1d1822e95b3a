// System message boxes. Texts are Mazovia byte strings. The SDL backend shows
// them on the main thread, owned by the main window; a box asked for on
// another thread is handed to the main thread, which shows it at its next
// message pass while the asker waits. A provider installed by a test answers
// every box instead. Headless without a provider, a box prints its caption and
// text on stderr and answers its last button, so automated runs never hang.
#pragma once
#include <cstdint>

namespace platform {

constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_RETRYCANCEL = 0x5;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
constexpr uint32_t MB_SETFOREGROUND = 0x10000;
constexpr uint32_t MB_TOPMOST = 0x40000;

constexpr int32_t IDOK = 1;
constexpr int32_t IDCANCEL = 2;
constexpr int32_t IDABORT = 3;
constexpr int32_t IDRETRY = 4;
constexpr int32_t IDIGNORE = 5;
constexpr int32_t IDYES = 6;
constexpr int32_t IDNO = 7;

using MessageBoxProvider = int32_t (*)(const char* text, const char* caption, uint32_t style);
void SetMessageBoxProvider(MessageBoxProvider provider);

int32_t ShowMessageBox(const char* text, const char* caption, uint32_t style);
// A box that must appear whatever the main thread is doing (the crash box):
// prepare (may be null) runs on the thread that shows the box, just before
// it. A main thread that does not take the box within a few seconds (it may
// be waiting for the asking thread) leaves it to the asker, which then leaves
// full screen and shows it itself without running prepare.
int32_t ShowUrgentMessageBox(void (*prepare)(), const char* text, const char* caption, uint32_t style);
// A box whose answer nobody needs, from a thread that must not wait (one that
// holds a lock the main thread may be waiting for): on the window thread it is
// shown at once, from another thread it is queued for the main thread's next
// message pass and the call returns (headless too).
void PostMessageBox(const char* text, const char* caption, uint32_t style);
// The answer a box gives when nobody can answer it: its last button.
int32_t LastButtonOf(uint32_t style);
// Main thread: shows the boxes other threads are waiting for.
void ServiceMessageBoxes();

}  // namespace platform
