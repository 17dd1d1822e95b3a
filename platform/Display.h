// The display: a window (or desktop full screen, scaled) showing 16-bit
// pixels uploaded from the game's own back buffer. Vertical blanks are
// emulated from the display's refresh rate on the monotonic clock.
#pragma once
#include <cstdint>

namespace platform {

struct VideoMode {
    int32_t width, height, bitsPerPixel, refreshRate;
    uint32_t redMask, greenMask, blueMask;
};

constexpr int VIDEO_MAX_MODES = 64;
struct VideoDevice {
    char driverName[128];
    char description[128];
    char identifier[128];
    int32_t modeCount;
    VideoMode modes[VIDEO_MAX_MODES];
};

// The one device, listing 640x480 at 16 bits (RGB565).
int32_t ListVideoDevices(VideoDevice* out, int32_t max);

// The desktop as the game sees it: 16 bits deep at the real screen size,
// because every pixel format is converted; NOLT_DESKTOP_BITS (15, 16, 24,
// 32) overrides the depth. DesktopBitsPerPixel is what the system reports
// (a 15-bit desktop says 16), DesktopProbeBits the real pixel format
// (15 or 16; 24 for 24 and 32).
int32_t DesktopBitsPerPixel();
int32_t DesktopProbeBits();
void DesktopSize(int32_t& width, int32_t& height);
// Hz; 60 when the system does not know.
int32_t DisplayRefreshRate();

bool InVerticalBlank();
// Returns at the start of the next vertical blank (at once inside one).
void WaitForVerticalBlank();

bool OpenDisplay(bool fullScreen, int32_t width, int32_t height, bool rgb555);
void CloseDisplay();
// Leaves full screen, so that the desktop (and a box over it) shows again.
void RestoreDesktop();
bool DisplayUsable();
// A device reset or lost renderer that needs the display made again.
bool DisplayNeedsReset();

enum class PresentResult { Ok, Restored, Failed };
// pixels: top-left of the view; pitch in pixels.
PresentResult PresentPixels(const uint16_t* pixels, int32_t pitch, int32_t width, int32_t height);

// Headless: what the last present showed, and test controls.
constexpr int32_t HEADLESS_VIEW_WIDTH = 640;
constexpr int32_t HEADLESS_VIEW_HEIGHT = 480;
const uint16_t* LastPresentedView();  // 640x480, pitch 640; null before the first present
// SDL: read back what each present drew (RGB565) into LastPresentedView.
void SetPresentCapture(bool on);
uint64_t PresentedFrameCount();
// Whether the window covers the screen now.
bool DisplayIsFullScreen();
void SetHeadlessRefreshRate(int32_t hz);  // 0 restores the default
void SetHeadlessDisplayFailure(bool fail);
void ResetHeadlessDisplay();

}  // namespace platform
