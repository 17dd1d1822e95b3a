// The game program's frame: single-instance guard, start-up and shut-down
// order, the main window procedure, the message pump and the exit paths.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/Window.h"

// The idle callback every waiting loop calls between its steps; nonzero means
// the program must quit and the caller unwinds.
using PumpCallback = int32_t (*)();

extern std::atomic<uint32_t> quitRequested;
extern std::atomic<uint32_t> pumpBusy;       // re-entry guard of the pump
extern std::atomic<uint32_t> appActive;      // active and not minimized
extern std::atomic<uint32_t> windowVisible;  // not minimized or hidden
extern std::atomic<uint32_t> resumeNeeded;   // resume input, sound, timers at the next pump
extern int32_t mainMenuChoice;               // 1 quit, 2 new game, 3 load game
extern uint16_t soundAvailable;
extern uint32_t moviesInDataDir;
extern std::atomic<uint32_t> hideSystemCursor;

// Mouse state written by the window procedure (back-buffer coordinates).
extern std::atomic<int32_t> mouseX;
extern std::atomic<int32_t> mouseY;
extern std::atomic<uint16_t> mouseClientX;
extern std::atomic<uint16_t> mouseClientY;
extern std::atomic<uint32_t> mouseButtons;  // bit 0 left, 1 right, 2 middle
extern std::atomic<uint32_t> mouseLeft;     // 1 while down
extern std::atomic<uint32_t> mouseRight;    // 2 while down
extern std::atomic<uint32_t> mouseMiddle;   // 4 while down

// Services of the input, sound, GUI and game layers. The program binds them
// before WinMain (game/program/main.cpp); an empty entry is skipped, so the
// shell runs with whatever exists (without a main menu the top-level loop
// ends at once, as after Quit).
struct ShellHooks {
    void (*installCrashHandler)();
    void (*initInput)(PumpCallback pump);  // the input layer and its keyboard
    void (*shutdownInput)();
    void (*acquireInput)(int32_t mode);     // 0 release, 1 acquire
    int32_t (*initSound)(PumpCallback pump, uint32_t rate);  // 0 = success
    void (*shutdownSound)();
    void (*pauseAllChannels)(int32_t mode);  // 0 pause, 1 resume
    void (*guiInit)(PumpCallback pump);
    int32_t (*mainMenu)(int32_t soundOk, PumpCallback pump);  // 1 quit, 2 new game, 3 load
    void (*startGameSession)();
    void (*drawCursor)();             // the game's after-present hook
    int32_t (*filmPresentFrame)();    // nonzero when no film is open
    int32_t (*fileDialogOpen)();      // nonzero while the save/load dialog is open
};
extern ShellHooks shellHooks;

// The program's entry: StartProgram, RunProgram, StopProgram. 1 when
// another instance runs (or no window opens), else 0 after Quit.
int WinMain();
// Everything up to the main menu, in the program's order: the instance
// guard, settings, the window, crash handler, timers, input, sound, the
// display and the GUI. 0 when the program can run; 1 when another instance
// runs or no window opens (nothing is left running then).
int StartProgram();
// The top-level loop: the main menu, and a whole game after each Start or
// Load, until the menu's choice is Quit.
void RunProgram();
// One whole game, as the top-level loop runs it after the main menu: the
// game's pointer drawn after every present, then the game session.
void RunGameSession();
// The orderly end after Quit: the instance guard released, then video,
// input, sound and timers shut down. Sound goes down here too, before the
// process end runs its exit handlers.
void StopProgram();

int32_t PumpMessages();
// The windowed display's test of the system pointer (timer threads): over the
// client area the game draws its own pointer and the system's is hidden;
// outside it the system's shows, and the buttons count as released, as a
// release out there never reaches the window. The window is asked to set its
// cursor again either way.
void TestPointerInWindow();
int64_t MainWndProc(const platform::WindowMessage& msg);
void OnSurfacesRestored();

// Ends the process at once with exit code 1 after printing message.
[[noreturn]] void ExitProgram(const char* message);
// Releases everything before a fatal exit; returns to the caller.
void ShutdownGame();

void CloseCurtain();
void CloseCurtainFast();

// Tests: clear the pump and activation state.
void ResetShell();
