/*
 * Drives the one SDL window: it is created hidden and shown later, and a renderer with one
 * streaming 16-bit texture (the display) is opened on top of it and can be rebuilt without
 * touching the window. PollEvents drains SDL's queue into WindowMessage values handed to a post
 * callback, and sends raw keys and typed text straight to the input sinks. The texture's size
 * clamps mouse positions and clips each Present. A device or target reset raises a flag that
 * TakeResetRequest hands out once. ShowBox maps message-box style bits onto an SDL message box.
 */
#include "platform/sdl/SdlVideo.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/MessageBox.h"
#include "platform/Pointer.h"

namespace platform::sdl {
namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
// Set by PollEvents on a render reset; cleared by a successful OpenDisplay and by
// TakeResetRequest.
bool resetRequested = false;
// Size of the last texture OpenDisplay made; zero until the first success, and CloseDisplay leaves
// it as it is.
int32_t textureWidth = 0, textureHeight = 0;

// Physical keys whose down event is a system key in the window's sense.
bool IsSystemKey(const SDL_KeyboardEvent& k) { return k.keysym.scancode == SDL_SCANCODE_F10; }

// Returns lo when hi < lo, since max is applied last.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(hi, v)); }

}  // namespace

// A second call while a window exists returns true without changing its title or size.
bool CreateWindow(const char* utf8Title, int32_t width, int32_t height) {
    if (window) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Hidden until ShowWindow, so the caller can size and place it first.
    window = SDL_CreateWindow(utf8Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_HIDDEN);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

void DestroyWindow() {
    // The display goes first because its renderer was created for this window.
    CloseDisplay();
    if (!window) return;
    SDL_DestroyWindow(window);
    window = nullptr;
    // Only reached when a window existed, which balances the init done by a successful
    // CreateWindow.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void ShowWindow() {
    if (!window) return;
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}

void SetTitle(const char* utf8Title) {
    if (window) SDL_SetWindowTitle(window, utf8Title);
}

void SetIcon(const uint32_t* argb, int32_t width, int32_t height) {
    if (!window) return;
    // The surface borrows argb without copying; each row is width * 4 bytes, and ARGB8888 matches
    // the 0xAARRGGBB layout.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(window, s);  // SDL keeps its own copy
    SDL_FreeSurface(s);
}

void SetClientSize(int32_t width, int32_t height) {
    if (window) SDL_SetWindowSize(window, width, height);
}

void SetPosition(int32_t x, int32_t y) {
    if (window) SDL_SetWindowPosition(window, x, y);
}

void SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void PollEvents(const std::function<void(const WindowMessage&)>& post, KeyEventSink keys, TextEventSink text) {
    if (!window) return;
    SDL_Event e;
    // Drains every pending event in one call; each SDL event yields no, one or two messages.
    while (SDL_PollEvent(&e)) {
        WindowMessage m;
        switch (e.type) {
        // A quit request from the system becomes the same Close message as the close box.
        case SDL_QUIT:
            m.kind = MsgKind::Close;
            post(m);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                m.kind = MsgKind::Close;
                break;
            case SDL_WINDOWEVENT_ENTER:
            case SDL_WINDOWEVENT_LEAVE:
                // Pointer enter and leave only update the pointer module; m.kind stays None, so
                // nothing is posted.
                SetPointerInsideClientArea(e.window.event == SDL_WINDOWEVENT_ENTER);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                m.kind = MsgKind::Activate;
                m.param = ACTIVATE_ACTIVE;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                m.kind = MsgKind::Activate;
                m.param = ACTIVATE_INACTIVE;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            // Hiding counts as minimizing: both post Size with SIZE_MINIMIZED.
            case SDL_WINDOWEVENT_HIDDEN:
                m.kind = MsgKind::Size;
                m.param = SIZE_MINIMIZED;
                break;
            case SDL_WINDOWEVENT_RESTORED:
                m.kind = MsgKind::Size;
                m.param = SIZE_RESTORED;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                m.kind = MsgKind::Paint;
                break;
            default:
                break;
            }
            // Window events with no mapping leave kind None and are dropped here.
            if (m.kind != MsgKind::None) post(m);
            break;
        case SDL_MOUSEMOTION:
            m.kind = MsgKind::MouseMove;
            // Positions are clamped into the texture: x 700 with a 640-wide texture becomes 639;
            // with no display yet opened the range is 0..639 by 0..479.
            m.x = Clamp(e.motion.x, 0, textureWidth ? textureWidth - 1 : 639);
            m.y = Clamp(e.motion.y, 0, textureHeight ? textureHeight - 1 : 479);
            post(m);
            // Each move is followed by SetCursor at the same position, reusing m.
            m.kind = MsgKind::SetCursor;
            post(m);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Buttons other than left, right and middle leave kind None and are dropped at the
            // post below.
            if (e.button.button == SDL_BUTTON_LEFT)
                m.kind = down ? MsgKind::LButtonDown : MsgKind::LButtonUp;
            else if (e.button.button == SDL_BUTTON_RIGHT)
                m.kind = down ? MsgKind::RButtonDown : MsgKind::RButtonUp;
            else if (e.button.button == SDL_BUTTON_MIDDLE)
                m.kind = down ? MsgKind::MButtonDown : MsgKind::MButtonUp;
            m.x = Clamp(e.button.x, 0, textureWidth ? textureWidth - 1 : 639);
            m.y = Clamp(e.button.y, 0, textureHeight ? textureHeight - 1 : 479);
            if (m.kind != MsgKind::None) post(m);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Every key event, repeats included, reaches the key sink before any SysKeyDown is
            // posted.
            if (keys) keys({static_cast<int32_t>(e.key.keysym.scancode), e.type == SDL_KEYDOWN, e.key.repeat != 0});
            // F10 presses, auto-repeats included, also post SysKeyDown with KEY_F10; releases post
            // nothing.
            if (e.type == SDL_KEYDOWN && IsSystemKey(e.key)) {
                m.kind = MsgKind::SysKeyDown;
                m.param = KEY_F10;
                post(m);
            }
            break;
        case SDL_TEXTINPUT:
            if (text) text(e.text.text);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The flag asks the owner to rebuild the display, and DisplayChange wakes the window
            // procedure to do it.
            resetRequested = true;
            m.kind = MsgKind::DisplayChange;
            post(m);
            break;
        case SDL_DISPLAYEVENT:
            m.kind = MsgKind::DisplayChange;
            post(m);
            break;
        default:
            break;
        }
    }
}

// Reads the desktop mode of the display the window is on, or of display 0 without a window or when
// SDL cannot tell; on failure the outputs are left unchanged.
bool DesktopMode(int32_t& width, int32_t& height, int32_t& refresh) {
    SDL_DisplayMode mode;
    int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (index < 0) index = 0;
    if (SDL_GetDesktopDisplayMode(index, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    refresh = mode.refresh_rate;
    return true;
}

bool OpenDisplay(bool fullScreen, int32_t width, int32_t height, bool rgb555) {
    if (!window) return false;
    // The old renderer and texture are destroyed first, so a failed reopen leaves no display at
    // all.
    CloseDisplay();
    if (fullScreen) {
        // Full screen takes the desktop's mode instead of switching modes; windowed resizes the
        // window to exactly the view size.
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    } else {
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowSize(window, width, height);
    }
    // Pacing is ours (emulated vertical blanks), so no vsync here. A window
    // shows the view 1:1, which the software renderer copies straight to the
    // window surface without a GL context (a software GL costs a core's third
    // for the same copy); full screen scales, so it prefers the GPU.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    const Uint32 first = fullScreen ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE;
    const Uint32 second = fullScreen ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    renderer = SDL_CreateRenderer(window, -1, first);
    // The other kind is tried when the preferred one cannot be created.
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, second);
    if (!renderer) return false;
    // The logical size lets SDL scale the view to the output, keeping its aspect ratio, when full
    // screen.
    SDL_RenderSetLogicalSize(renderer, width, height);
    // The format must match what the caller hands Present: 555 when rgb555, else 565.
    texture = SDL_CreateTexture(renderer, rgb555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565,
                                SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) {
        // Also destroys the renderer, so DisplayOpen reports false.
        CloseDisplay();
        return false;
    }
    textureWidth = width;
    textureHeight = height;
    // A fresh display answers any reset seen before it.
    resetRequested = false;
    return true;
}

void CloseDisplay() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    texture = nullptr;
    renderer = nullptr;
}

void LeaveFullScreen() {
    if (WindowIsFullScreen()) SDL_SetWindowFullscreen(window, 0);
}

// Desktop full screen includes the SDL_WINDOW_FULLSCREEN bit, so this is true for it too.
bool WindowIsFullScreen() { return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

bool DisplayOpen() { return renderer && texture; }

// Read and clear, so each reset is reported once.
bool TakeResetRequest() {
    bool r = resetRequested;
    resetRequested = false;
    return r;
}

// Uploads the caller's 16-bit frame, stretches it over the render target and presents it; any SDL
// failure returns Failed before presenting.
PresentResult Present(const uint16_t* pixels, int32_t pitch, int32_t width, int32_t height, uint16_t* capture) {
    if (!texture) return PresentResult::Failed;
    // Uploads the smaller of frame and texture from the top left: a 700x500 frame into a 640x480
    // texture sends 640x480.
    SDL_Rect r{0, 0, std::min(width, textureWidth), std::min(height, textureHeight)};
    // pitch counts pixels; SDL wants bytes, two per pixel.
    if (SDL_UpdateTexture(texture, &r, pixels, pitch * 2) != 0) return PresentResult::Failed;
    // Clearing blanks the bars that scaling leaves around the logical area.
    SDL_RenderClear(renderer);
    if (SDL_RenderCopy(renderer, texture, &r, nullptr) != 0) return PresentResult::Failed;
    if (capture) {
        // Read at the window's own size, which is the view's size when windowed.
        SDL_Rect all{0, 0, r.w, r.h};
        // Rows are written 640 pixels apart, the stride of the 640x480 capture buffer.
        SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_RGB565, capture, 640 * 2);
    }
    SDL_RenderPresent(renderer);
    return PresentResult::Ok;
}

// Builds at most three buttons from the low four style bits and an icon from the next four, and
// returns the chosen button's id.
int32_t ShowBox(const char* utf8Text, const char* utf8Caption, uint32_t style) {
    SDL_MessageBoxButtonData buttons[3];
    int n = 0;
    auto add = [&](int32_t id, const char* label, uint32_t flags) { buttons[n++] = {flags, id, label}; };
    const uint32_t enter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, esc = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    switch (style & 0xF) {
    case MB_OKCANCEL:
        add(IDOK, "OK", enter);
        add(IDCANCEL, "Cancel", esc);
        break;
    case MB_ABORTRETRYIGNORE:
        add(IDABORT, "Abort", 0);
        add(IDRETRY, "Retry", enter);
        add(IDIGNORE, "Ignore", esc);
        break;
    case MB_YESNOCANCEL:
        add(IDYES, "Yes", enter);
        add(IDNO, "No", 0);
        add(IDCANCEL, "Cancel", esc);
        break;
    case MB_YESNO:
        add(IDYES, "Yes", enter);
        add(IDNO, "No", esc);
        break;
    case MB_RETRYCANCEL:
        add(IDRETRY, "Retry", enter);
        add(IDCANCEL, "Cancel", esc);
        break;
    default:
        // Unlisted button styles get a lone OK that answers both Enter and Escape.
        add(IDOK, "OK", enter | esc);
        break;
    }
    uint32_t icon = style & 0xF0;
    SDL_MessageBoxData data{};
    // Only the error and information icons map directly; any other icon value shows a warning box.
    data.flags = icon == MB_ICONERROR         ? SDL_MESSAGEBOX_ERROR
                 : icon == MB_ICONINFORMATION ? SDL_MESSAGEBOX_INFORMATION
                                              : SDL_MESSAGEBOX_WARNING;
    // Null when no window exists, and the box then has no parent.
    data.window = window;
    data.title = utf8Caption;
    data.message = utf8Text;
    data.numbuttons = n;
    data.buttons = buttons;
    int id = -1;
    if (SDL_ShowMessageBox(&data, &id) != 0) return -1;
    // A negative id, which SDL reports when the box is closed without a button, counts as
    // IDCANCEL.
    return id < 0 ? IDCANCEL : id;
}

}  // namespace platform::sdl
