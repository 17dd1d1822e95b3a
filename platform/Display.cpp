/*
 * Backs the display calls with either SDL or a headless mode, chosen by IsHeadless. The headless
 * mode keeps its open, full-screen, refresh and failure flags in atomics and copies each present
 * into a 640x480 view. The SDL path forwards to sdl::, caches the refresh rate until the next
 * OpenDisplay and, with capture on, lets the present fill that same view. Vertical blanks are
 * timed from the monotonic clock as the first twentieth of each refresh period, so in tests they
 * follow manual time.
 */
#include "platform/Display.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlVideo.h"

namespace platform {
namespace {

constexpr int32_t HEADLESS_DESKTOP_WIDTH = 1920;
constexpr int32_t HEADLESS_DESKTOP_HEIGHT = 1080;

std::mutex viewMutex;
std::vector<uint16_t> lastView;
std::atomic<uint64_t> presented{0};
std::atomic<bool> headlessOpen{false};
std::atomic<bool> headlessFullScreen{false};
std::atomic<int32_t> headlessRefresh{0};
std::atomic<bool> headlessFail{false};
std::atomic<int32_t> sdlRefresh{0};
std::atomic<bool> captureOn{false};  // read when the display opens

// An unset variable, or any value other than 15, 16, 24 or 32, gives 16.
int32_t EnvDesktopBits() {
    const char* e = std::getenv("NOLT_DESKTOP_BITS");
    if (!e) return 16;
    int v = std::atoi(e);
    return (v == 15 || v == 16 || v == 24 || v == 32) ? v : 16;
}

// The emulated blanks run half a hertz fast, so that a measured period,
// truncated to whole hertz, gives the nominal rate despite a little jitter.
uint64_t BlankPeriodNs() {
    // At 60 Hz, 1e9 / 60.5 gives a period of 16,528,925 ns.
    double hz = DisplayRefreshRate() + 0.5;
    return static_cast<uint64_t>(1e9 / hz);
}

}  // namespace

int32_t ListVideoDevices(VideoDevice* out, int32_t max) {
    if (max < 1) return 0;
    VideoDevice& d = out[0];
    std::memset(&d, 0, sizeof d);
    std::strcpy(d.driverName, "display");
    std::strcpy(d.description, "Primary Display Driver");
    std::strcpy(d.identifier, IsHeadless() ? "headless" : "SDL");
    d.modeCount = 1;
    // RGB565 masks: five red, six green and five blue bits.
    d.modes[0] = {640, 480, 16, 0, 0xF800, 0x07E0, 0x001F};
    return 1;
}

int32_t DesktopBitsPerPixel() {
    int32_t b = EnvDesktopBits();
    return b == 15 ? 16 : b;
}

int32_t DesktopProbeBits() {
    int32_t b = EnvDesktopBits();
    return b == 32 ? 24 : b;
}

void DesktopSize(int32_t& width, int32_t& height) {
    width = HEADLESS_DESKTOP_WIDTH;
    height = HEADLESS_DESKTOP_HEIGHT;
    int32_t refresh;
    if (!IsHeadless()) sdl::DesktopMode(width, height, refresh);
}

int32_t DisplayRefreshRate() {
    if (IsHeadless()) {
        int32_t r = headlessRefresh.load();
        return r > 0 ? r : 60;
    }
    // Cached after the first query; OpenDisplay clears it so that a new window is asked again.
    if (int32_t r = sdlRefresh.load(); r > 0) return r;
    int32_t w, h, refresh = 0;
    if (!sdl::DesktopMode(w, h, refresh) || refresh <= 0) refresh = 60;
    sdlRefresh.store(refresh);
    return refresh;
}

bool InVerticalBlank() {
    uint64_t period = BlankPeriodNs();
    // At 60 Hz the blank is the first 826,446 ns of each 16,528,925 ns period.
    return MonotonicNs() % period < period / 20;
}

void WaitForVerticalBlank() {
    uint64_t period = BlankPeriodNs();
    uint64_t now = MonotonicNs();
    if (now % period < period / 20) return;
    // Start of the next period. For now 20,000,000 and period 16,528,925, now % period is
    // 3,471,075, which is past the blank, so next is 33,057,850.
    uint64_t next = now - now % period + period;
    if (IsManualTime()) {
        // Under manual time this sleep moves the clock to next instead of blocking.
        SleepUntilNs(next);
        return;
    }
    // Sleep to just before the blank, then watch for it, so that the start
    // is seen to within a few microseconds.
    if (next > now + 150'000) SleepUntilNs(next - 100'000);
    while (MonotonicNs() < next) {
    }
}

bool OpenDisplay(bool fullScreen, int32_t width, int32_t height, bool rgb555) {
    if (IsHeadless()) {
        if (headlessFail.load()) return false;
        headlessOpen.store(true);
        headlessFullScreen.store(fullScreen);
        return true;
    }
    if (!sdl::OpenDisplay(fullScreen, width, height, rgb555)) return false;
    // Forces DisplayRefreshRate to query sdl::DesktopMode again.
    sdlRefresh.store(0);
    return true;
}

void CloseDisplay() {
    if (IsHeadless())
        headlessOpen.store(false);
    else
        sdl::CloseDisplay();
}

void RestoreDesktop() {
    if (IsHeadless()) {
        headlessFullScreen.store(false);
        return;
    }
    sdl::LeaveFullScreen();
}

bool DisplayUsable() { return IsHeadless() ? headlessOpen.load() : sdl::DisplayOpen(); }

bool DisplayNeedsReset() { return !IsHeadless() && sdl::TakeResetRequest(); }

PresentResult PresentPixels(const uint16_t* pixels, int32_t pitch, int32_t width, int32_t height) {
    if (!IsHeadless()) {
        std::vector<uint16_t>* capture = nullptr;
        std::unique_lock<std::mutex> lock(viewMutex, std::defer_lock);
        // With capture on, the view is zeroed and handed to sdl::Present to fill. viewMutex is
        // held through the present, so the buffer is not reassigned meanwhile.
        if (captureOn.load()) {
            lock.lock();
            lastView.assign(static_cast<size_t>(HEADLESS_VIEW_WIDTH) * HEADLESS_VIEW_HEIGHT, 0);
            capture = &lastView;
        }
        PresentResult r = sdl::Present(pixels, pitch, width, height, capture ? capture->data() : nullptr);
        // Only a present that reports Ok is counted.
        if (r == PresentResult::Ok) presented.fetch_add(1);
        return r;
    }
    if (!headlessOpen.load()) return PresentResult::Failed;
    std::lock_guard<std::mutex> lock(viewMutex);
    lastView.assign(static_cast<size_t>(HEADLESS_VIEW_WIDTH) * HEADLESS_VIEW_HEIGHT, 0);
    // Only the top-left part, up to 640x480, is copied. Source rows are pitch pixels apart, and
    // each pixel is two bytes.
    int32_t w = width < HEADLESS_VIEW_WIDTH ? width : HEADLESS_VIEW_WIDTH;
    int32_t h = height < HEADLESS_VIEW_HEIGHT ? height : HEADLESS_VIEW_HEIGHT;
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(&lastView[static_cast<size_t>(y) * HEADLESS_VIEW_WIDTH], pixels + static_cast<size_t>(y) * pitch,
                    static_cast<size_t>(w) * 2);
    presented.fetch_add(1);
    return PresentResult::Ok;
}

const uint16_t* LastPresentedView() {
    std::lock_guard<std::mutex> lock(viewMutex);
    return lastView.empty() ? nullptr : lastView.data();
}

void SetPresentCapture(bool on) { captureOn.store(on); }
uint64_t PresentedFrameCount() { return presented.load(); }
bool DisplayIsFullScreen() { return IsHeadless() ? headlessFullScreen.load() : sdl::WindowIsFullScreen(); }
void SetHeadlessRefreshRate(int32_t hz) { headlessRefresh.store(hz); }
void SetHeadlessDisplayFailure(bool fail) { headlessFail.store(fail); }

// Clears the headless test state and the frame count; the capture switch and the cached SDL rate
// are left as they are.
void ResetHeadlessDisplay() {
    std::lock_guard<std::mutex> lock(viewMutex);
    lastView.clear();
    presented.store(0);
    headlessOpen.store(false);
    headlessFullScreen.store(false);
    headlessRefresh.store(0);
    headlessFail.store(false);
}

}  // namespace platform
