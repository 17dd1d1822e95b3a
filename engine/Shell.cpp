#include "engine/Shell.h"

#include <cstdio>
#include <cstdlib>

std::atomic<uint32_t> quitRequested{0};
std::atomic<uint32_t> pumpBusy{0};
std::atomic<uint32_t> appActive{0};
std::atomic<uint32_t> windowVisible{0};
std::atomic<uint32_t> resumeNeeded{0};
int32_t mainMenuChoice = 0;
uint16_t soundAvailable = 0;
uint32_t moviesInDataDir = 0;
std::atomic<uint32_t> hideSystemCursor{0};

std::atomic<int32_t> mouseX{0};
std::atomic<int32_t> mouseY{0};
std::atomic<uint16_t> mouseClientX{0};
std::atomic<uint16_t> mouseClientY{0};
std::atomic<uint32_t> mouseButtons{0};
std::atomic<uint32_t> mouseLeft{0};
std::atomic<uint32_t> mouseRight{0};
std::atomic<uint32_t> mouseMiddle{0};

int WinMain() { return 0; }
int32_t PumpMessages() { return static_cast<int32_t>(quitRequested.load()); }
int64_t MainWndProc(const platform::WindowMessage&) { return 0; }
void OnSurfacesRestored() {}
void ExitProgram(const char* message) {
    std::printf("%s\n", message);
    std::fflush(stdout);
    std::exit(1);
}
void ShutdownGame() {}
void CloseCurtain() {}
void CloseCurtainFast() {}
void ResetShell() {}
