// Startdeck: the start menu that finds the installed game and starts it.
#include <vector>

#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Keyboard.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "startmenu/FormView.h"
#include "startmenu/Umain.h"

namespace {

// Tracked from key events because FormKey needs to know whether Alt is held when a letter arrives.
bool altDown = false;
constexpr uint8_t SCAN_LEFT_ALT = 0x38;
constexpr uint8_t SCAN_RIGHT_ALT = 0xB8;

int64_t FormProc(const platform::WindowMessage& m) {
    using platform::MsgKind;
    switch (m.kind) {
    case MsgKind::LButtonDown:
        FormMouseDown(*FMain, m.x, m.y);
        return 0;
    case MsgKind::LButtonUp:
        FormMouseUp(*FMain, m.x, m.y);
        return 0;
    case MsgKind::Close:
        FMain->Close();
        return 0;
    // Painting itself happens in the main loop; these messages only mark the form for a repaint.
    case MsgKind::Paint:
    case MsgKind::Activate:
        FMain->changed = true;
        return 0;
    case MsgKind::SysKeyDown:
        return 0;  // Alt and F10 must not open a system menu
    default:
        return platform::DefWindowProc(m);
    }
}

// Alt presses and releases only update altDown; other keys reach the form on their first press,
// not on repeats or releases.
void OnKey(const platform::KeyEvent& ev) {
    const uint8_t scan = platform::PcScanCode(ev.scancode);
    if (scan == SCAN_LEFT_ALT || scan == SCAN_RIGHT_ALT) altDown = ev.down;
    else if (ev.down && !ev.repeat && FMain) FormKey(*FMain, scan, altDown);
}

}  // namespace

int main() {
    // FormCreate replaces this title, and the window takes the caption FormCreate sets.
    applicationTitle = "Nolt Belvari";
    static TFMain form;
    FMain = &form;
    // Drawn before the first paint; PaintForm skips the picture while its pixel count doesn't
    // match its size.
    DrawFormPicture(form.Image1);
    form.FormCreate();
    if (!platform::CreateMainWindow(form.caption.c_str(), FORM_CLIENT_WIDTH, FORM_CLIENT_HEIGHT, FormProc)) return 1;
    platform::SetKeyEventSink(OnKey);
    platform::ShowMainWindow();
    if (!platform::OpenDisplay(false, FORM_CLIENT_WIDTH, FORM_CLIENT_HEIGHT, false)) return 1;

    std::vector<uint16_t> canvas;
    // Milliseconds to nanoseconds: the default 500 ms gives 500,000,000.
    uint64_t nextTick = platform::MonotonicNs() + uint64_t(form.Timer1.interval) * 1'000'000;
    while (!form.closed) {
        // All pending messages are handled before this frame's timer and paint; a failed
        // GetMessage closes the form.
        while (!form.closed && platform::PeekMessage()) {
            platform::WindowMessage m;
            if (!platform::GetMessage(m)) {
                form.Close();
                break;
            }
            platform::DispatchMessage(m);
        }
        platform::ServiceMessageBoxes();
        if (form.Timer1.enabled && platform::MonotonicNs() >= nextTick) {
            (form.*form.Timer1.onTimer)();
            // Measured from after the handler, so a late tick delays the next one instead of
            // making it run twice.
            nextTick = platform::MonotonicNs() + uint64_t(form.Timer1.interval) * 1'000'000;
        }
        if (form.changed && !form.closed) {
            form.changed = false;
            PaintForm(form, canvas);
            platform::PresentPixels(canvas.data(), FORM_CANVAS_PITCH, FORM_CLIENT_WIDTH, FORM_CLIENT_HEIGHT);
        }
        // The 10 ms sleep keeps the loop from spinning between events.
        platform::SleepMs(10);
    }
    platform::CloseDisplay();
    platform::DestroyMainWindow();
    installDir.clear();
    return 0;
}
