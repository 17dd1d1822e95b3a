/*
 * Runs the program's life: start-up, the main menu loop, the message pump, window message handling
 * and shutdown. WinMain calls StartProgram, RunProgram and StopProgram in that order, and stops
 * early if StartProgram fails, since StartProgram takes the single-instance lock and opens the
 * window. Sound, input, menus, films and game sessions are reached through shellHooks, and each
 * call site skips a hook left null. Window messages set the atomic activity and mouse flags, which
 * PumpMessages reads to present frames, rest when idle and resume paused subsystems.
 */
#include "engine/Shell.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Display.h"
#include "engine/Fatal.h"
#include "engine/Files.h"
#include "engine/IoErrorDialog.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Sprites.h"
#include "engine/Timers.h"
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "platform/Pointer.h"
#include "platform/Window.h"

// Set once the message queue reports quit; PumpMessages returns it so that waiting loops can stop.
std::atomic<uint32_t> quitRequested{0};
// Guards PumpMessages against being entered again from a message it dispatches.
std::atomic<uint32_t> pumpBusy{0};
std::atomic<uint32_t> appActive{0};
std::atomic<uint32_t> windowVisible{0};
// Set when the window is activated or restored; the next PumpMessages that finds the game active
// resumes timers, input and sound, then clears it.
std::atomic<uint32_t> resumeNeeded{0};
int32_t mainMenuChoice = 0;
uint16_t soundAvailable = 0;
uint32_t moviesInDataDir = 0;
std::atomic<uint32_t> hideSystemCursor{0};

// Back-buffer coordinates: the client position plus the view offset. mouseClientX and mouseClientY
// hold the raw client position.
std::atomic<int32_t> mouseX{0};
std::atomic<int32_t> mouseY{0};
std::atomic<uint16_t> mouseClientX{0};
std::atomic<uint16_t> mouseClientY{0};
// Bit 1 is left, 2 right and 4 middle; mouseLeft, mouseRight and mouseMiddle each hold their own
// bit value or 0.
std::atomic<uint32_t> mouseButtons{0};
std::atomic<uint32_t> mouseLeft{0};
std::atomic<uint32_t> mouseRight{0};
std::atomic<uint32_t> mouseMiddle{0};

ShellHooks shellHooks{};

namespace {

constexpr const char* GAME_TITLE = "Nolt Belvari";

// Each wrapper does nothing when its hook is null.
void AcquireInput(int32_t mode) {
    if (shellHooks.acquireInput) shellHooks.acquireInput(mode);
}
void PauseAllChannels(int32_t mode) {
    if (shellHooks.pauseAllChannels) shellHooks.pauseAllChannels(mode);
}
void ShutdownSound() {
    if (shellHooks.shutdownSound) shellHooks.shutdownSound();
}
void ShutdownInput() {
    if (shellHooks.shutdownInput) shellHooks.shutdownInput();
}

// Timers stop first and restart last, so ResumeEverything undoes these steps in reverse order.
void PauseEverything() {
    PauseTimers(0);
    AcquireInput(0);
    PauseAllChannels(0);
}

void ResumeEverything() {
    AcquireInput(1);
    PauseAllChannels(1);
    PauseTimers(1);
}

// Repaints an open film's frame, or rebuilds the screen when none is open.
void RepaintScreen() {
    // filmPresentFrame returning 0 means a film frame was shown; any other result, or no hook,
    // rebuilds the screen from the sprites.
    if (shellHooks.filmPresentFrame && shellHooks.filmPresentFrame() == 0) return;
    RedrawAllSprites(0);
}

// snprintf truncates to cap - 1 characters and always terminates.
void SetText(char* dst, size_t cap, const char* src) { std::snprintf(dst, cap, "%s", src); }

// Blacks out two rows across columns 0..639 under displayLock, one row from the top and one from
// the bottom. Step i clears rows 2i and 479 - 2i, so i = 0 clears 0 and 479 and i = 239 clears 478
// and 1. 240 steps cover all 480 rows. Nothing is drawn while the surface is unlocked.
void CurtainStep(int32_t i) {
    std::lock_guard<std::recursive_mutex> lock(displayLock);
    if (!drawPixels) return;
    for (int32_t row : {2 * i, VIEW_HEIGHT - 1 - 2 * i})
        for (int32_t x = 0; x < VIEW_WIDTH; ++x) drawPixels[static_cast<size_t>(row) * drawPitch + x] = 0;
}

}  // namespace

namespace {

// The window's icon, drawn here: a gold N on a dark blue tile with a gold rim.
constexpr int ICON_SIZE = 32;
std::array<uint32_t, ICON_SIZE * ICON_SIZE> DrawWindowIcon() {
    constexpr uint32_t CLEAR = 0x00000000, TILE = 0xFF14284Bu, GOLD = 0xFFE8B830u;
    std::array<uint32_t, ICON_SIZE * ICON_SIZE> px{};
    for (int y = 0; y < ICON_SIZE; ++y)
        for (int x = 0; x < ICON_SIZE; ++x) {
            // ex and ey are the distances to the nearest vertical and horizontal edge, so one test
            // covers all four sides.
            const int ex = std::min(x, ICON_SIZE - 1 - x), ey = std::min(y, ICON_SIZE - 1 - y);
            uint32_t c = TILE;
            // ex + ey below 3 removes a small triangle at each corner; the rim is two pixels wide
            // and thickens where ex + ey is below 5 near the corners.
            if (ex + ey < 3) c = CLEAR;                    // cut corners
            else if (ex < 2 || ey < 2 || ex + ey < 5) c = GOLD;  // the rim
            // The letter: two stems and the diagonal between them.
            const bool inLetter = y >= 7 && y <= 24;
            const bool stem = (x >= 8 && x <= 11) || (x >= 20 && x <= 23);
            // The stroke's left edge runs from column 8 at row 7 to 8 + 17 * 12 / 17 = 20 at row
            // 24. It joins the top of the left stem to the bottom of the right one and is four
            // pixels wide.
            const int diagonal = 8 + (y - 7) * 12 / 17;  // left edge of the stroke
            if (inLetter && (stem || (x >= diagonal && x <= diagonal + 3))) c = GOLD;
            px[size_t(y) * ICON_SIZE + x] = c;
        }
    return px;
}

}  // namespace

int StartProgram() {
    // A second copy stops here with 1 before touching anything.
    if (!platform::AcquireInstanceLock(GAME_TITLE)) return 1;
    fatalShutdownHook = ShutdownGame;
    InstallIoErrorHandler(IoErrorDialog);

    afterPresentHook = NoAfterPresent;
    SettingsLoad();
    SetText(dataDir, DATA_DIR_SIZE, ".\\");
    SetText(config.discDir, CONFIG_DISC_DIR_SIZE, ".\\");
    if (!platform::CreateMainWindow(GAME_TITLE, 300, 300, MainWndProc)) {
        std::fprintf(stderr, "Nolt Belvari: no window can be opened on this display.\n");
        platform::ReleaseInstanceLock();
        return 1;
    }
    const auto icon = DrawWindowIcon();
    platform::SetWindowIcon(icon.data(), ICON_SIZE, ICON_SIZE);
    if (shellHooks.installCrashHandler) shellHooks.installCrashHandler();
    InitTimers(PumpMessages);
    if (shellHooks.initInput) shellHooks.initInput(PumpMessages);
    // initSound returns 0 on success; with no hook r is 1 and sound stays off.
    const int32_t r = shellHooks.initSound ? shellHooks.initSound(PumpMessages, 44100) : 1;
    config.soundOn = r == 0 ? 1 : 0;
    soundAvailable = config.soundOn;
    platform::ShowMainWindow();
    hideSystemCursor.store(1);
    EnumerateDisplayDevices(OnSurfacesRestored);
    // A non-zero InWindow from the store selects windowed mode. The view is 640x480 at 16 bits on
    // a 1024x480 back buffer.
    SetVideoMode(inWindow ? VIDEO_WINDOWED : VIDEO_FULL_SCREEN, 640, 480, 16, 1024, 480, 0);
    if (shellHooks.guiInit) shellHooks.guiInit(PumpMessages);
    moviesInDataDir = FileExists((std::string(dataDir) + "MOVIES\\INTRO.AVX").c_str()) > 0 ? 1 : 0;
    return 0;
}

void RunGameSession() {
    // The cursor hook runs after each present only during sessions; StopProgram puts
    // NoAfterPresent back.
    afterPresentHook = shellHooks.drawCursor;
    if (shellHooks.startGameSession) shellHooks.startGameSession();
}

void RunProgram() {
    do {
        // Choice 1 ends the loop; any other choice starts a session and then returns to the menu.
        // Without a mainMenu hook the program ends at once.
        mainMenuChoice = shellHooks.mainMenu ? shellHooks.mainMenu(soundAvailable, PumpMessages) : 1;
        if (mainMenuChoice != 1) RunGameSession();
    } while (mainMenuChoice != 1);
}

void StopProgram() {
    // The instance lock is released first, then video, input, sound and timers go down in that
    // order.
    afterPresentHook = NoAfterPresent;
    platform::ReleaseInstanceLock();
    ShutdownVideo();
    ShutdownInput();
    // Left open, the device's mixer would go on reading buffers that the
    // process end frees.
    ShutdownSound();
    ShutdownTimers();
}

int WinMain() {
    if (StartProgram() != 0) return 1;
    RunProgram();
    StopProgram();
    return 0;
}

int32_t PumpMessages() {
    // A nested call, or one after quit, returns at once with the quit flag.
    if (quitRequested.load() || pumpBusy.load()) return static_cast<int32_t>(quitRequested.load());
    // The messages belong to the window's thread. A wait that pumps on another
    // thread (the crash handler stopping the devices there) only rests.
    if (platform::HasMainWindow() && !platform::OnWindowThread()) {
        platform::SleepMs(1);
        return static_cast<int32_t>(quitRequested.load());
    }
    pumpBusy.store(1);
    bool handled = false;
    for (;;) {
        // Each pass dispatches at most one message. A false GetMessage means the quit message, and
        // ExitProgram ends the process from here.
        if (platform::PeekMessage()) {
            platform::WindowMessage msg;
            if (!platform::GetMessage(msg)) {
                quitRequested.store(1);
                ExitProgram("OK. Bye!");
            }
            platform::DispatchMessage(msg);
            handled = true;
        }
        // While inactive the loop never breaks. It presents only in windowed mode and sleeps 10 ms
        // per pass until activation or quit.
        if (!appActive.load()) {
            if (videoFlags == VIDEO_WINDOWED) PresentIfDue();
            platform::SleepMs(10);
            continue;
        }
        // A PresentIfDue result of 0 ends the wait; presented tells whether a frame went out
        // during this call.
        uint64_t before = lastPresentTime;
        if (PresentIfDue() == 0) {
            bool presented = lastPresentTime != before && videoState.load() != VIDEO_NONE;
            if (!handled && !presented) {
                // Nothing to do: rest a little (at most 1 ms) instead of
                // letting the waiting loops spin a core.
                int64_t left = cyclesPerFrame - static_cast<int64_t>(ReadCycleCounter() - lastPresentTime);
                // The rest is the frame time not yet used, cut to at most 1,000,000 and raised to
                // 1 when already past; with no video it is always 1,000,000.
                if (left > 1'000'000 || videoState.load() == VIDEO_NONE) left = 1'000'000;
                platform::SleepNs(left > 0 ? static_cast<uint64_t>(left) : 1);
            }
            break;
        }
        // A non-zero PresentIfDue result retries after 10 ms.
        platform::SleepMs(10);
    }
    // Resuming happens here, outside the message handlers, once the window is active again; in
    // full screen the frame is also repainted.
    if (resumeNeeded.load() && appActive.load()) {
        ResumeEverything();
        resumeNeeded.store(0);
        if (videoFlags == VIDEO_FULL_SCREEN) RepaintScreen();
    }
    pumpBusy.store(0);
    return static_cast<int32_t>(quitRequested.load());
}

int64_t MainWndProc(const platform::WindowMessage& msg) {
    using platform::MsgKind;
    switch (msg.kind) {
    case MsgKind::MouseMove: {
        // Client coordinates are cut to 16 bits before the view offset is added. For example,
        // client (100, 50) with viewX 384 gives mouseX 484.
        uint16_t cx = static_cast<uint16_t>(msg.x), cy = static_cast<uint16_t>(msg.y);
        mouseX.store(cx + viewX.load());
        mouseY.store(cy + viewY.load());
        mouseClientX.store(cx);
        mouseClientY.store(cy);
        break;
    }
    case MsgKind::LButtonDown:
        mouseButtons.fetch_or(1);
        mouseLeft.store(1);
        break;
    case MsgKind::LButtonUp:
        mouseButtons.fetch_and(~1u);
        mouseLeft.store(0);
        break;
    case MsgKind::RButtonDown:
        mouseButtons.fetch_or(2);
        mouseRight.store(2);
        break;
    case MsgKind::RButtonUp:
        mouseButtons.fetch_and(~2u);
        mouseRight.store(0);
        break;
    case MsgKind::MButtonDown:
        mouseButtons.fetch_or(4);
        mouseMiddle.store(4);
        break;
    case MsgKind::MButtonUp:
        mouseButtons.fetch_and(~4u);
        mouseMiddle.store(0);
        break;
    case MsgKind::Activate:
        // Deactivation pauses only if the game was active, so a repeat does nothing. Activation
        // leaves the resume to PumpMessages through resumeNeeded.
        if (msg.param == platform::ACTIVATE_INACTIVE) {
            if (appActive.load()) {
                PauseEverything();
                appActive.store(0);
            }
        } else {
            appActive.store(1);
            resumeNeeded.store(1);
        }
        break;
    case MsgKind::Size:
        if (msg.param == platform::SIZE_MINIMIZED || msg.param == platform::SIZE_MAXHIDE) {
            // Minimizing pauses too, so that no later deactivation finds the
            // game inactive and leaves the timers running.
            if (appActive.load()) PauseEverything();
            appActive.store(0);
            windowVisible.store(0);
        } else {
            windowVisible.store(1);
            appActive.store(1);
            resumeNeeded.store(1);
        }
        break;
    case MsgKind::NcLButtonDown:
        // A click on the frame marks a resume for the next active pump and, while active, pauses
        // input, sound and timers.
        resumeNeeded.store(1);
        if (appActive.load()) {
            AcquireInput(0);
            PauseAllChannels(0);
            PauseTimers(0);
        }
        break;
    case MsgKind::EnterMenuLoop:
    case MsgKind::EnterSizeMove:
        if (appActive.load()) {
            AcquireInput(0);
            PauseAllChannels(0);
            PauseTimers(0);
        }
        break;
    case MsgKind::NcLButtonUp:
    case MsgKind::ExitMenuLoop:
    case MsgKind::ExitSizeMove:
        // Resumes at once only while appActive is 0.
        if (!appActive.load()) ResumeEverything();
        break;
    case MsgKind::SetCursor: {
        bool fullScreen = videoFlags == VIDEO_FULL_SCREEN;
        // The system arrow shows only in windowed mode, when the game cursor is not hidden or the
        // game is inactive; an open file dialog always shows it. Returning 1 keeps the default
        // handler from setting its own cursor.
        bool arrow = (hideSystemCursor.load() == 0 || !appActive.load()) && !fullScreen;
        if (shellHooks.fileDialogOpen && shellHooks.fileDialogOpen()) arrow = true;
        platform::SetSystemCursorVisible(arrow);
        return 1;
    }
    case MsgKind::Paint:
        // In windowed mode, a paint with video set up is handled here and the default handler is
        // skipped.
        if (videoState.load() != VIDEO_NONE) {
            if (windowVisible.load()) PresentIfDue();
            if (videoFlags == VIDEO_WINDOWED) return 0;
        }
        break;
    case MsgKind::EraseBackground:
        // Always reports the background as erased.
        if (videoFlags == VIDEO_FULL_SCREEN && !windowVisible.load()) PresentIfDue();
        return 1;
    case MsgKind::GetMinMaxInfo:
        return 0;
    case MsgKind::DisplayChange:
        // A display change while running and visible asks the video code to rebuild its surfaces.
        if (videoState.load() == VIDEO_RUNNING && windowVisible.load()) {
            videoState.store(VIDEO_RECREATE);
            return 1;
        }
        break;
    case MsgKind::SysCommand:
        // Full screen refuses the size, move, minimize, maximize and monitor-power commands.
        if (videoFlags == VIDEO_FULL_SCREEN &&
            (msg.param == platform::SYSCOMMAND_SIZE || msg.param == platform::SYSCOMMAND_MOVE ||
             msg.param == platform::SYSCOMMAND_MINIMIZE || msg.param == platform::SYSCOMMAND_MAXIMIZE ||
             msg.param == platform::SYSCOMMAND_MONITORPOWER))
            return 1;
        break;
    case MsgKind::SysKeyDown:
        // F10 is swallowed so the default handler does not act on it.
        if (msg.param == platform::KEY_F10) return 1;
        break;
    case MsgKind::Destroy:
        // The posted quit later makes GetMessage fail in PumpMessages.
        platform::PostQuitMessage();
        return 0;
    default:
        break;
    }
    return platform::DefWindowProc(msg);
}

void OnSurfacesRestored() {
    // Passed to EnumerateDisplayDevices: once surfaces come back, the refresh rate is measured
    // again and the screen is redrawn.
    CalibrateRefreshRate();
    RepaintScreen();
}

void ExitProgram(const char* message) {
    // Exits with status 1 whatever the message; video and input are not shut down on this path.
    platform::ReleaseInstanceLock();
    ShutdownSound();
    ShutdownTimers();
    CloseAllPaks();
    std::printf("%s\n", message);
    std::fflush(stdout);
    std::exit(1);
}

void ShutdownGame() {
    // Sound goes down on every path: left running, its thread would refill
    // buffers while everything else is torn down.
    ShutdownSound();
    platform::ReleaseInstanceLock();
    CloseAllPaks();
    ShutdownVideo();
    ShutdownInput();
    ShutdownTimers();
}

void CloseCurtain() {
    for (int32_t i = 0; i < 240; ++i) {
        CurtainStep(i);
        // Every fifth step calls WaitMs(5), 48 calls in all, followed by one WaitMs(50).
        if (i % 5 == 0) WaitMs(5);
    }
    WaitMs(50);
}

void CloseCurtainFast() {
    // All 240 steps, without waiting.
    for (int32_t i = 0; i < 240; ++i) CurtainStep(i);
}

void TestPointerInWindow() {
    // Leaving the client area clears the left and right button state so that no press sticks; the
    // middle flag is kept. The posted SetCursor makes MainWndProc choose the cursor again.
    if (platform::PointerInsideClientArea()) {
        hideSystemCursor.store(1);
    } else {
        hideSystemCursor.store(0);
        mouseButtons.store(0);
        mouseLeft.store(0);
        mouseRight.store(0);
    }
    platform::PostMessage({platform::MsgKind::SetCursor, 0, 0, 0});
}

void ResetShell() {
    // Every shell flag, mouse value and hook back to zero.
    quitRequested.store(0);
    pumpBusy.store(0);
    appActive.store(0);
    windowVisible.store(0);
    resumeNeeded.store(0);
    mainMenuChoice = 0;
    soundAvailable = 0;
    moviesInDataDir = 0;
    hideSystemCursor.store(0);
    mouseX.store(0);
    mouseY.store(0);
    mouseClientX.store(0);
    mouseClientY.store(0);
    mouseButtons.store(0);
    mouseLeft.store(0);
    mouseRight.store(0);
    mouseMiddle.store(0);
    shellHooks = ShellHooks{};
}
