// The display: the 1024x480 back buffer that stays locked for drawing, the
// 640x480 view presented at most once per display refresh, and re-creation
// of the display when the desktop changes.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

struct DisplayMode {
    int32_t width, height, bitsPerPixel, refreshRate;
    uint32_t redMask, greenMask, blueMask;
};

constexpr int DISPLAY_MAX_DEVICES = 4;
constexpr int DISPLAY_MAX_MODES = 64;
struct DisplayDevice {
    uint8_t guid[16];  // all zero for the primary display driver
    char driverName[128];
    char driverDescription[128];
    char identifierDescription[128];
    int32_t modeCount;
    DisplayMode modes[DISPLAY_MAX_MODES];
};

extern DisplayDevice displayDevices[DISPLAY_MAX_DEVICES];
extern int32_t displayDeviceCount;
extern uint16_t desktopPixelBits;

constexpr int32_t VIDEO_WINDOWED = 1;
constexpr int32_t VIDEO_FULL_SCREEN = 2;
constexpr int32_t VIDEO_NONE = 0;
constexpr int32_t VIDEO_RUNNING = 1;
constexpr int32_t VIDEO_RECREATE = 100;
constexpr int32_t VIDEO_RECREATED = 101;

extern int32_t videoFlags;
extern std::atomic<int32_t> videoState;
extern int32_t viewWidth, viewHeight, videoBpp, bufferWidth, bufferHeight, displayDeviceInUse;
struct ViewRect {
    int32_t left, top, right, bottom;
};
extern ViewRect viewRect;
extern uint32_t videoReady;
extern std::atomic<uint32_t> presentInProgress;

using DisplayHook = void (*)();
extern DisplayHook afterPresentHook;
extern DisplayHook surfacesRestoredHook;
void NoAfterPresent();

extern int32_t refreshRate;      // Hz
extern int64_t cyclesPerFrame;   // counter ticks per refresh
extern uint64_t lastPresentTime;

// Sprite operations, composing and presenting hold this (defined with the
// sprite list), because the credits scroll moves its sprite from a worker.
extern std::recursive_mutex displayLock;

int32_t EnumerateDisplayDevices(DisplayHook restoredHook);
// 0 ok, -1 the display could not be made, -2 the mode is not available.
int32_t SetVideoMode(int32_t flags, int32_t width, int32_t height, int32_t bpp, int32_t bufWidth, int32_t bufHeight,
                     int32_t device);
void ShutdownVideo();
// mode 0 at once, else after the vertical blank; 10 and more neither
// re-create nor call the after-present hook.
int32_t PresentFrame(int32_t mode);
int32_t PresentIfDue();
void CalibrateRefreshRate();
// The rate three equal measurements agree on, per group of three periods
// (counter ticks), rounded down to a multiple of 5; 120 when no group agrees
// or the result is implausible.
int32_t RefreshRateFromPeriods(uint64_t cps, const uint64_t* periods, int32_t count);
int32_t LockDrawSurface();
int32_t UnlockDrawSurface();
void ClearSurface();
void DrawDebugText(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Tests: everything back to the state before the first set-up.
void ResetDisplay();
