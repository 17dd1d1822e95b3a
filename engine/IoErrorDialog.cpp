/*
 * Turns a file-layer error code into a system message box and acts on the answer. IoErrorBoxText
 * takes the heading and button set from the KINDS table. IoErrorDialog pauses input, sound
 * channels and timers with mode 0 while the box shows, resumes them with mode 1, and returns 1 for
 * RETRY or 0 for OK. Any other answer, or a code not in the table, goes to CancelAndExit, which
 * sets the quit flag, shuts down what the current thread may shut down and ends the process.
 */
#include "engine/IoErrorDialog.h"

#include <cstdio>
#include <cstdlib>

#include "engine/Display.h"
#include "engine/Files.h"
#include "engine/Shell.h"
#include "engine/Timers.h"
#include "platform/MessageBox.h"
#include "platform/Timer.h"
#include "platform/Window.h"

namespace {

constexpr uint32_t BOX_FLAGS =
    platform::MB_ICONEXCLAMATION | platform::MB_SYSTEMMODAL | platform::MB_SETFOREGROUND | platform::MB_TOPMOST;

// One row per error code: the heading that the file name is appended to, and whether the box
// offers RETRY (otherwise OK) beside CANCEL.
struct Kind {
    int32_t code;
    const char* line;
    bool retry;
};

const Kind KINDS[] = {
    {-9, "    >> > Format Data Error!  < <<    \n \nFile: ", false},
    {-8, "    >> > Write Error!  < <<    \n \nFile: ", true},
    {-7, "    >> > EOF Error!  < <<    \n \nFile: ", false},
    {-6, "    >> > Handle Error!  < <<    \n \nIn Function: ", false},
    {-5, "    >> > Close Error!  < <<    \n \nFile: ", true},
    {-4, "    >> > Open Pak Error!  < <<    \n \nFile: ", true},
    {-3, "    >> > Open File Error!  < <<    \n \nFile: ", true},
    {-2, "    >> > Seek Error!  < <<    \n \nFile: ", true},
    {-1, "    >> > Read Error!  < <<    \n \nFile: ", true},
};

// The same mode goes to the input hook, the sound-channel hook and PauseTimers; hooks that are not
// set are skipped. IoErrorDialog passes 0 before the box and 1 after it.
void Pause(int32_t mode) {
    if (shellHooks.acquireInput) shellHooks.acquireInput(mode);
    if (shellHooks.pauseAllChannels) shellHooks.pauseAllChannels(mode);
    PauseTimers(static_cast<uint16_t>(mode));
}

[[noreturn]] void CancelAndExit() {
    quitRequested.store(1);
    // The box may have been asked for on the sound refill thread: that
    // thread cannot wait for itself, nor drive the window; the process end
    // releases what is left.
    bool onSoundThread = platform::OnThread(timerSlotHandle[TIMER_SLOT_SOUND].load());
    // Without a main window, the calling thread counts as the main one.
    bool onMainThread = platform::OnWindowThread() || !platform::HasMainWindow();
    if (!onSoundThread && shellHooks.shutdownSound) shellHooks.shutdownSound();
    if (shellHooks.shutdownInput) shellHooks.shutdownInput();
    ShutdownTimers();
    if (onMainThread) ShutdownVideo();
    CloseAllPaks();
    CloseAllFiles();
    std::fflush(nullptr);
    // std::exit runs static destructors and atexit handlers, which is left to the main thread;
    // other threads end with std::_Exit, which skips them.
    if (onMainThread) std::exit(1);
    std::_Exit(1);
}

}  // namespace

bool IoErrorBoxText(int32_t code, const char* name, std::string& text, uint32_t& style) {
    for (const Kind& k : KINDS)
        if (k.code == code) {
            text = std::string(k.line) + (name ? name : "");
            style = (k.retry ? platform::MB_RETRYCANCEL : platform::MB_OKCANCEL) | BOX_FLAGS;
            return true;
        }
    return false;
}

int32_t ShowIoMessageBox(const char* text, const char* caption, uint32_t style) {
    return platform::ShowMessageBox(text, caption, style);
}

uint8_t IoErrorDialog(int32_t code, const char* name) {
    std::string text;
    uint32_t style = 0;
    // A code outside the table ends the program without showing a box.
    if (!IoErrorBoxText(code, name, text, style)) CancelAndExit();
    Pause(0);
    int32_t answer = ShowIoMessageBox(text.c_str(), IO_ERROR_CAPTION, style);
    Pause(1);
    // Every other answer, CANCEL included, ends the program below.
    if (answer == platform::IDRETRY) return 1;
    if (answer == platform::IDOK) return 0;
    CancelAndExit();
}
