/*
 * Owns the video mode, a 16-bit back buffer and its presentation. EnumerateDisplayDevices must run
 * first: it fills displayDevices, and SetVideoMode rejects a device index outside them.
 * SetVideoMode picks a matching mode, opens the platform display and sizes the back buffer, whose
 * start LockDrawSurface publishes through drawPixels and drawPitch for every drawing routine.
 * PresentFrame copies the view window at viewX, viewY to the display, and reopens the display
 * through SetVideoMode when the platform asks for a reset. PresentIfDue limits presents to one per
 * cyclesPerFrame, a value that CalibrateRefreshRate derives from measured vertical blanks. All of
 * these take displayLock, which is recursive because SetVideoMode and PresentFrame call each
 * other.
 */
#include "engine/Display.h"
#include "engine/Fonts.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/Screen.h"
#include "engine/Shell.h"
#include "engine/Timers.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Window.h"

DisplayDevice displayDevices[DISPLAY_MAX_DEVICES];
int32_t displayDeviceCount = 0;
// Taken from the first listed device's desktop probe. 15 makes a windowed mode use 555 pixels.
uint16_t desktopPixelBits = 16;

int32_t videoFlags = 0;
// Atomic because other threads read it. A successful SetVideoMode increments it by one, and a
// recreation is recognised when it then reads VIDEO_RECREATED.
std::atomic<int32_t> videoState{0};
int32_t viewWidth = 0, viewHeight = 0, videoBpp = 0, bufferWidth = 0, bufferHeight = 0, displayDeviceInUse = 0;
ViewRect viewRect{0, 0, 0, 0};
uint32_t videoReady = 0;
// Set for the whole of PresentFrame. While it is set, PresentIfDue returns 1 without presenting.
std::atomic<uint32_t> presentInProgress{0};
DisplayHook afterPresentHook = NoAfterPresent;
DisplayHook surfacesRestoredHook = nullptr;
// 120 until calibrated. A cyclesPerFrame of 0 lets PresentIfDue present whenever the counter has
// moved at all.
int32_t refreshRate = 120;
int64_t cyclesPerFrame = 0;
uint64_t lastPresentTime = 0;


namespace {

// The back buffer lives as long as the program: the credits worker may still
// hold its address while the display is being made again.
std::vector<uint16_t>& BackBuffer() {
    static auto* buffer = new std::vector<uint16_t>;
    return *buffer;
}

// Drawing stops until the next LockDrawSurface, because drawPixels is cleared here.
void ReleaseDisplay() {
    platform::CloseDisplay();
    drawPixels = nullptr;
    drawPitch = 0;
}

}  // namespace

void NoAfterPresent() {}

int32_t EnumerateDisplayDevices(DisplayHook restoredHook) {
    surfacesRestoredHook = restoredHook;
    // Devices are listed fresh on each call; nothing from an earlier call survives.
    std::memset(displayDevices, 0, sizeof displayDevices);
    displayDeviceCount = 0;
    static platform::VideoDevice found[DISPLAY_MAX_DEVICES];
    int32_t n = platform::ListVideoDevices(found, DISPLAY_MAX_DEVICES);
    for (int32_t i = 0; i < n && displayDeviceCount < DISPLAY_MAX_DEVICES; ++i) {
        DisplayDevice& d = displayDevices[displayDeviceCount];
        std::snprintf(d.driverName, sizeof d.driverName, "%.127s", found[i].driverName);
        std::snprintf(d.driverDescription, sizeof d.driverDescription, "%.127s", found[i].description);
        std::snprintf(d.identifierDescription, sizeof d.identifierDescription, "%.127s", found[i].identifier);
        for (int32_t m = 0; m < found[i].modeCount && m < platform::VIDEO_MAX_MODES; ++m) {
            const platform::VideoMode& v = found[i].modes[m];
            // Modes of 8 bits or fewer are dropped, and so are modes beyond DISPLAY_MAX_MODES.
            if (v.bitsPerPixel <= 8 || d.modeCount >= DISPLAY_MAX_MODES) continue;
            d.modes[d.modeCount++] = {v.width, v.height, v.bitsPerPixel, v.refreshRate,
                                      v.redMask, v.greenMask, v.blueMask};
        }
        if (displayDeviceCount == 0) desktopPixelBits = static_cast<uint16_t>(platform::DesktopProbeBits());
        ++displayDeviceCount;
    }
    // Returns -1 when no device is found; afterPresentHook is then left as it was.
    if (displayDeviceCount == 0) return -1;
    afterPresentHook = NoAfterPresent;
    return 0;
}

// Returns -2 for a request no listed mode matches, -1 when the display cannot be opened, and 0 on
// success.
int32_t SetVideoMode(int32_t flags, int32_t width, int32_t height, int32_t bpp, int32_t bufWidth, int32_t bufHeight,
                     int32_t device) {
    std::lock_guard<std::recursive_mutex> lock(displayLock);
    screenIs555 = 0;
    int32_t desktopBits = platform::DesktopBitsPerPixel();
    int32_t desktopWidth = 0, desktopHeight = 0;
    platform::DesktopSize(desktopWidth, desktopHeight);

    // A request with neither of the two low flag bits set, or for 8 bits per pixel, is refused.
    if ((flags & 3) == 0 || bpp == 8) return -2;
    // A window is turned into full screen when the desktop depth differs or the window is not
    // strictly smaller than the desktop. Example: a desktop of 1024x768 with a 1024x768 windowed
    // request opens full screen.
    if (flags == VIDEO_WINDOWED && (desktopBits != bpp || desktopWidth <= width || desktopHeight <= height)) {
        flags = VIDEO_FULL_SCREEN;
        platform::SetWindowPosition(0, 0);
        if (viewWidth > 0 && viewHeight > 0) platform::SetClientSize(viewWidth, viewHeight);
    }
    if (device < 0 || device >= displayDeviceCount) return -2;
    const DisplayDevice& dev = displayDevices[device];
    bool found = false;
    if (flags == VIDEO_WINDOWED) {
        for (int32_t i = 0; i < dev.modeCount && !found; ++i) {
            const DisplayMode& m = dev.modes[i];
            found = m.width == width && m.height == height && m.bitsPerPixel == bpp;
        }
        if (!found) return -2;
        screenIs555 = desktopPixelBits == 15 ? 1 : 0;
    } else {
        // For 16 bits, the first pass accepts only 565 masks and the second only 555 masks, so 565
        // wins when both exist. Other depths take the first mode of the right size.
        const uint32_t masks[2][3] = {{0xF800, 0x07E0, 0x001F}, {0x7C00, 0x03E0, 0x001F}};
        for (int pass = 0; pass < 2 && !found; ++pass)
            for (int32_t i = 0; i < dev.modeCount && !found; ++i) {
                const DisplayMode& m = dev.modes[i];
                if (m.width != width || m.height != height || m.bitsPerPixel != bpp) continue;
                if (bpp != 16 || (m.redMask == masks[pass][0] && m.greenMask == masks[pass][1] &&
                                  m.blueMask == masks[pass][2])) {
                    found = true;
                    screenIs555 = (bpp == 16 && pass == 1) ? 1 : 0;
                }
            }
        if (!found) return -2;
    }

    // The sizes are stored only on a first open. On a recreation the stored sizes stay as they are
    // and only the old display is released.
    if (videoState.load() == VIDEO_NONE) {
        viewWidth = width;
        viewHeight = height;
        videoBpp = bpp;
        bufferWidth = bufWidth;
        bufferHeight = bufHeight;
        viewX.store(0);
        viewY.store(0);
        displayDeviceInUse = device;
    } else if (videoState.load() == VIDEO_RECREATE) {
        ReleaseDisplay();
    }
    videoFlags = flags;

    // The buffer must be at least as large as the view, or the open is not attempted.
    bool ok = bufferWidth > 0 && bufferHeight > 0 && viewWidth <= bufferWidth && viewHeight <= bufferHeight &&
              platform::OpenDisplay(flags == VIDEO_FULL_SCREEN, width, height, screenIs555 != 0);
    if (ok && flags == VIDEO_WINDOWED) {
        platform::SetClientSize(width, height);
        // Centres the window. Example: a 1920x1080 desktop and a 640x480 window give the position
        // (639, 299).
        platform::SetWindowPosition(desktopWidth / 2 - 1 - width / 2, desktopHeight / 2 - 1 - height / 2);
    }
    // On failure everything goes back to zero with VIDEO_NONE, so callers retrying must pass the
    // sizes again.
    if (!ok) {
        videoFlags = 0;
        viewWidth = viewHeight = videoBpp = bufferWidth = bufferHeight = 0;
        viewX.store(0);
        viewY.store(0);
        videoState.store(VIDEO_NONE);
        ReleaseDisplay();
        return -1;
    }
    // assign zero-fills the buffer at its new size and keeps the vector's object, so its address
    // holder stays valid.
    BackBuffer().assign(static_cast<size_t>(bufferWidth) * bufferHeight, 0);
    videoState.fetch_add(1);
    videoReady = 1;
    ClearSurface();
    // Mode 20 waits for a vertical blank but skips the recreation path and afterPresentHook.
    PresentFrame(20);
    PresentFrame(20);
    if (surfacesRestoredHook) surfacesRestoredHook();
    return 0;
}

void ShutdownVideo() {
    std::lock_guard<std::recursive_mutex> lock(displayLock);
    // Returns at once unless a mode is open, so a second call, such as one from the crash box, is
    // harmless.
    if (!videoReady) return;
    ReleaseDisplay();
    // The window stays (the crash box is owned by it): out of full screen,
    // so that it no longer covers the desktop.
    platform::RestoreDesktop();
    videoReady = 0;
    videoState.store(VIDEO_NONE);
}

// A mode of 0 skips the vertical blank wait. A mode of 10 or more neither recreates the display
// nor calls afterPresentHook. Returns 1 while the display is unusable or a recreation is still
// pending, otherwise LockDrawSurface's result.
int32_t PresentFrame(int32_t mode) {
    std::lock_guard<std::recursive_mutex> lock(displayLock);
    presentInProgress.store(1);
    int32_t result = 0;
    if (videoState.load() == VIDEO_NONE) {
        presentInProgress.store(0);
        return 0;
    }
    // One reading of the view: the scroll timer may move it meanwhile.
    int32_t vx = viewX.load(), vy = viewY.load();
    // A view reaching past the buffer keeps the previous viewRect. Example: with a 1024-wide
    // buffer and a 640-wide view, vx 400 ends at 1040 and is ignored.
    if (vx >= 0 && vy >= 0 && vx + viewWidth <= bufferWidth && vy + viewHeight <= bufferHeight)
        viewRect = {vx, vy, vx + viewWidth, vy + viewHeight};

    if (platform::DisplayNeedsReset() && videoState.load() == VIDEO_RUNNING) videoState.store(VIDEO_RECREATE);
    // Full screen is remade only while the application is active; a window is remade at any time.
    if (mode < 10 && videoState.load() == VIDEO_RECREATE && (videoFlags == VIDEO_WINDOWED || appActive.load())) {
        int32_t flags = videoFlags, w = viewWidth, h = viewHeight, bw = bufferWidth, bh = bufferHeight;
        // Recreation always asks for 16 bits on device 0. On failure SetVideoMode has zeroed the
        // sizes, so they are put back and VIDEO_RECREATE is kept, and a later present tries again.
        if (SetVideoMode(videoFlags, viewWidth, viewHeight, 16, bufferWidth, bufferHeight, 0) != 0) {
            videoState.store(VIDEO_RECREATE);
            videoFlags = flags;
            viewWidth = w;
            viewHeight = h;
            bufferWidth = bw;
            bufferHeight = bh;
        }
        // The nested presents inside SetVideoMode cleared the flag.
        presentInProgress.store(1);
        if (videoState.load() != VIDEO_RECREATED) {
            presentInProgress.store(0);
            return 1;
        }
        // Nothing more to repaint: SetVideoMode ended in surfacesRestoredHook,
        // which redraws every sprite, the file dialog's window among them.
        videoState.store(VIDEO_RUNNING);
    }

    // An unusable display costs a 10 ms sleep and reports 1 instead of copying.
    if (!platform::DisplayUsable()) {
        platform::SleepMs(10);
        result = 1;
    } else {
        if (mode != 0) platform::WaitForVerticalBlank();
        std::vector<uint16_t>& buf = BackBuffer();
        // Top-left pixel of the view inside the buffer, stepped by bufferWidth per row.
        const uint16_t* src = buf.data() + static_cast<size_t>(viewRect.top) * bufferWidth + viewRect.left;
        platform::PresentResult r =
            platform::PresentPixels(src, bufferWidth, viewRect.right - viewRect.left, viewRect.bottom - viewRect.top);
        // The lock is renewed after each present, so drawPixels is current before the hooks
        // redraw.
        result = LockDrawSurface();
        if (r == platform::PresentResult::Restored && result == 0 && surfacesRestoredHook) surfacesRestoredHook();
        if (result == 0 && mode < 10 && afterPresentHook) afterPresentHook();
    }
    presentInProgress.store(0);
    return result;
}

// Presents only when more than cyclesPerFrame cycles have passed or a recreation is pending. A
// window waits for the vertical blank; full screen does not. If that present failed during a
// recreation, a second one is tried at once.
int32_t PresentIfDue() {
    if (presentInProgress.load()) return 1;
    uint64_t now = ReadCycleCounter();
    int32_t result = 0;
    // The signed cast keeps a counter reading earlier than lastPresentTime from looking like a
    // long wait.
    if (static_cast<int64_t>(now - lastPresentTime) > cyclesPerFrame || videoState.load() == VIDEO_RECREATE) {
        result = PresentFrame(videoFlags == VIDEO_WINDOWED ? 1 : 0);
        lastPresentTime = now;
    }
    if (result != 0 && videoState.load() == VIDEO_RECREATE) PresentFrame(0);
    return result;
}

// Takes the first group of three periods whose rates agree, capped at 100000. Example: cps
// 3,000,000,000 with three periods of 49,000,000 gives 61 each, rounded down to 60.
int32_t RefreshRateFromPeriods(uint64_t cps, const uint64_t* periods, int32_t count) {
    int32_t rate = 120;
    for (int32_t g = 0; g + 3 <= count; g += 3) {
        uint64_t r[3];
        for (int i = 0; i < 3; ++i) r[i] = periods[g + i] ? cps / periods[g + i] : 0;
        if (r[0] == r[1] && r[1] == r[2]) {
            rate = r[0] > 100000 ? 100000 : static_cast<int32_t>(r[0]);
            break;
        }
    }
    rate -= rate % 5;
    // A period longer than a fifth of a second rounds to 0, which must not
    // become a divisor; it is as implausible as a rate above 400.
    if (rate > 400 || rate <= 0) rate = 120;
    return rate;
}

void CalibrateRefreshRate() {
    uint64_t cps = cyclesPerSecond.load();
    // A missing counter frequency is taken as one billion cycles per second.
    if (cps == 0) cps = 1'000'000'000ull;
    uint64_t micro = static_cast<uint64_t>(static_cast<double>(cps) * 0.000001);
    // skip is about a million cycles: the spin after each blank keeps the next wait from returning
    // for the same blank.
    uint64_t skip = micro ? cps / micro : cps / 1000;
    uint64_t periods[30];
    int32_t count = 0;
    // Up to 10 rounds of three measurements, which fill at most the 30 periods. The rounds stop
    // early once three rates agree.
    for (int attempt = 0; attempt < 10; ++attempt) {
        uint64_t r[3];
        for (int i = 0; i < 3; ++i) {
            platform::WaitForVerticalBlank();
            uint64_t t0 = ReadCycleCounter();
            while (ReadCycleCounter() < t0 + skip) platform::SpinPause();
            platform::WaitForVerticalBlank();
            periods[count] = ReadCycleCounter() - t0;
            r[i] = periods[count] ? cps / periods[count] : 0;
            ++count;
        }
        if (r[0] == r[1] && r[1] == r[2]) break;
    }
    refreshRate = RefreshRateFromPeriods(cps, periods, count);
    // The cycle budget between presents used by PresentIfDue.
    cyclesPerFrame = static_cast<int64_t>(cps / static_cast<uint64_t>(refreshRate));
    lastPresentTime = ReadCycleCounter();
}

int32_t LockDrawSurface() {
    std::lock_guard<std::recursive_mutex> lock(displayLock);
    std::vector<uint16_t>& buf = BackBuffer();
    // With no open mode, or an empty buffer, drawing is switched off and -1 is returned.
    if (!videoReady || buf.empty()) {
        drawPixels = nullptr;
        drawPitch = 0;
        return -1;
    }
    drawPixels = buf.data();
    drawPitch = bufferWidth;
    return 0;
}

// The buffer is ordinary memory, so it stays usable while "unlocked".
int32_t UnlockDrawSurface() { return videoReady ? 0 : -1; }

void ClearSurface() {
    std::lock_guard<std::recursive_mutex> lock(displayLock);
    std::vector<uint16_t>& buf = BackBuffer();
    // Clears the whole buffer, not only the view.
    std::fill(buf.begin(), buf.end(), 0);
}

void DrawDebugText(int32_t x, int32_t y, const char* format, ...) {
    char text[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    std::lock_guard<std::recursive_mutex> lock(displayLock);
    if (!videoReady || !drawPixels) return;
    // x and y are relative to the view and become buffer coordinates here.
    x += viewX.load();
    y += viewY.load();
    int32_t len = static_cast<int32_t>(std::strlen(text));
    // The black box under the text, clipped to the buffer.
    int32_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    // The box allows 10 pixels per character and 15 rows, clipped on both ends.
    int32_t x1 = x + 10 * len, y1 = y + 15;
    if (x1 > bufferWidth) x1 = bufferWidth;
    if (y1 > bufferHeight) y1 = bufferHeight;
    for (int32_t row = y0; row < y1; ++row)
        for (int32_t col = x0; col < x1; ++col) drawPixels[static_cast<size_t>(row) * drawPitch + col] = 0;
    // Yellow text, only where all of it fits the buffer. An x above 10000
    // asks for the large font at x - 10000 (the box then lies off screen).
    int font = 1;  // small
    if (x > 10000) {
        x -= 10000;
        font = FONT_LARGE;
    }
    constexpr int32_t GLYPH_ROOM = 20;
    // The text is drawn only when it fits the buffer entirely, with 20 rows allowed for the
    // glyphs. Yellow is chosen in the 555 or 565 layout to match the display.
    if (x >= 0 && y >= 0 && y + GLYPH_ROOM <= bufferHeight && x + TextWidth(font, text) <= bufferWidth)
        DrawText(static_cast<int16_t>(x), static_cast<int16_t>(y), 0, screenIs555 ? 0x7FE0 : 0xFFE0,
                 static_cast<uint16_t>(drawPitch), font, text, drawPixels);
}

void ResetDisplay() {
    std::lock_guard<std::recursive_mutex> lock(displayLock);
    // The video goes down first, under the lock, before the start values are restored. The buffer
    // is emptied but its vector object is kept.
    ShutdownVideo();
    std::memset(displayDevices, 0, sizeof displayDevices);
    displayDeviceCount = 0;
    desktopPixelBits = 16;
    videoFlags = 0;
    videoState.store(0);
    viewWidth = viewHeight = videoBpp = bufferWidth = bufferHeight = displayDeviceInUse = 0;
    viewRect = {0, 0, 0, 0};
    presentInProgress.store(0);
    afterPresentHook = NoAfterPresent;
    surfacesRestoredHook = nullptr;
    refreshRate = 120;
    cyclesPerFrame = 0;
    lastPresentTime = 0;
    screenIs555 = 0;
    viewX.store(0);
    viewY.store(0);
    BackBuffer().clear();
    drawPixels = nullptr;
    drawPitch = 0;
}
