// A scripted player for the GUI toolkit: every call of the idle callback
// applies the next queued step (pointer, left button, a typed character, Esc
// held) and moves a pointer sprite to the mouse so that the hit test sees
// what lies under it. An empty queue answers "quit", so no wait can hang.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>

#include "engine/Gui.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "support/DisplayFixture.h"

namespace testsupport {

struct GuiStep {
    int x = -1, y = -1;   // -1: keep
    int left = -1;        // -1: keep, 0 up, 1 down
    uint8_t typed = 0;    // a character typed (0: none)
    int escHeld = -1;     // -1: keep
    std::function<void()> probe{};  // runs before the step is applied
};

class GuiUser {
public:
    // withPointer false: no pointer sprite (the system's arrow instead).
    explicit GuiUser(bool withPointer = true) : backdrop_(1024, 480, 0x7BEF), pointer_(4, 4, 0xFFFF) {
        instance_ = this;
        backdropPicture = screenPicture = backdrop_.pic();
        viewX = 0;
        viewY = 0;
        mouseX = 0;
        mouseY = 0;
        mouseLeft = 0;
        lastChar = 0;
        keyState[1] = 0;
        ResetGui();
        GuiInit(&GuiUser::Idle);
        if (withPointer) pointerId_ = AddSprite(pointer_.pic(), 5000, 16.0f, 0, 0, 1024, 480, 0);
        Move();
    }
    ~GuiUser() {
        ResetGui();
        instance_ = nullptr;
        lastChar = 0;
        keyState[1] = 0;
        mouseLeft = 0;
    }

    // Queues a step; chained calls read like a script.
    GuiUser& Then(GuiStep s) {
        steps_.push_back(std::move(s));
        return *this;
    }
    GuiUser& MoveTo(int x, int y) { return Then({x, y}); }
    GuiUser& Press(int x, int y) { return Then({x, y, 1}); }
    GuiUser& Release() { return Then({-1, -1, 0}); }
    GuiUser& Click(int x, int y) { return Press(x, y).Release(); }
    GuiUser& Type(uint8_t c) { return Then({-1, -1, -1, c}); }
    GuiUser& Wait(int n = 1) {
        for (int i = 0; i < n; ++i) Then({});
        return *this;
    }
    GuiUser& HoldEsc(bool held) { return Then({-1, -1, -1, 0, held ? 1 : 0}); }
    GuiUser& Probe(std::function<void()> f) { return Then({-1, -1, -1, 0, -1, std::move(f)}); }

    // Applies the next step at once (before a poll starts).
    void Apply() {
        Idle();
        Move();
    }
    size_t Pending() const { return steps_.size(); }
    int idleCalls = 0;

    // The back-buffer point of a window item's middle.
    static void ItemCentre(uint16_t window, uint16_t item, int& x, int& y) {
        const GuiWindow& w = guiWindows[window];
        const GuiItem& it = w.items[item];
        const int iw = it.type == GUI_SLIDER ? GUI_KNOB_W : it.w, ih = it.type == GUI_SLIDER ? GUI_KNOB_H : it.h;
        x = int16_t(w.x + it.x) + iw / 2;
        y = int16_t(w.y + it.y) + ih / 2;
    }

private:
    static int32_t Idle() {
        GuiUser* u = instance_;
        if (!u) return 1;
        ++u->idleCalls;
        if (u->steps_.empty()) return 1;
        GuiStep s = std::move(u->steps_.front());
        u->steps_.pop_front();
        if (s.probe) s.probe();
        if (s.x >= 0) mouseX = s.x;
        if (s.y >= 0) mouseY = s.y;
        if (s.left >= 0) mouseLeft = uint32_t(s.left);
        if (s.typed) lastChar = s.typed;
        if (s.escHeld >= 0) keyState[1] = s.escHeld ? 0x80 : 0;
        u->Move();
        return 0;
    }
    void Move() {
        if (pointerId_ == NO_SPRITE) return;
        MovePointerSprite(pointerId_, int16_t(mouseX.load() - 1), int16_t(mouseY.load() - 1), nullptr, 16.0f);
    }

    inline static GuiUser* instance_ = nullptr;
    MemorySurface surface_;
    OwnedPicture backdrop_;
    OwnedPicture pointer_;
    uint16_t pointerId_ = NO_SPRITE;
    std::deque<GuiStep> steps_;
};

}  // namespace testsupport
