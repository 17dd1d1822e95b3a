// Headless play of the demo game for end-to-end tests: a fixture that starts
// the shell in the built demo directory (skipping when it is not built) with
// the cursor drawn as the program draws it, and a player whose mouse and
// keyboard reach the game as the window delivers them: mouse moves (each
// followed by the cursor question), button presses and releases as window
// messages at the pointer's client position, keys and typed text as keyboard
// events of the headless backend. Nothing of the game's own input state is
// set by the player.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Display.h"
#include "engine/Pixels.h"
#include "engine/Screen.h"
#include "engine/Shell.h"
#include "engine/Settings.h"
#include "engine/Sprites.h"
#include "game/Interface.h"
#include "platform/Keyboard.h"
#include "platform/Window.h"
#include "scene/Cursor.h"
#include "scene/Hero.h"
#include "scene/HotSpots.h"
#include "scene/Scene.h"
#include "scene/Talk.h"
#include "scene/DialogChoice.h"
#include "script/Runtime.h"
#include "game/GameFlow.h"
#include "script/Compiler.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"

namespace demoplay {

using session::Step;

enum class Button { Left, Right, Middle };

// The player's pointer over the window's client area (640 x 480).
struct Mouse {
    static inline int32_t x = 0, y = 0;
};

inline void PostMessage(platform::MsgKind kind, int32_t x, int32_t y) {
    platform::WindowMessage m;
    m.kind = kind;
    m.x = x;
    m.y = y;
    platform::PostMessage(m);
}

// The pointer moves to a client position; the window keeps it inside its
// client area and asks for the cursor after every move.
inline void MoveMouse(int32_t x, int32_t y) {
    Mouse::x = std::clamp<int32_t>(x, 0, VIEW_WIDTH - 1);
    Mouse::y = std::clamp<int32_t>(y, 0, VIEW_HEIGHT - 1);
    PostMessage(platform::MsgKind::MouseMove, Mouse::x, Mouse::y);
    PostMessage(platform::MsgKind::SetCursor, Mouse::x, Mouse::y);
}

inline void PressButton(Button b) {
    using K = platform::MsgKind;
    PostMessage(b == Button::Left ? K::LButtonDown : b == Button::Right ? K::RButtonDown : K::MButtonDown, Mouse::x,
                Mouse::y);
}
inline void ReleaseButton(Button b) {
    using K = platform::MsgKind;
    PostMessage(b == Button::Left ? K::LButtonUp : b == Button::Right ? K::RButtonUp : K::MButtonUp, Mouse::x,
                Mouse::y);
}

// The backend's key code of a PC scan code (its inverse mapping).
inline int32_t BackendKey(uint8_t pcScan) {
    for (int32_t k = 0; k < 512; ++k)
        if (platform::PcScanCode(k) == pcScan) return k;
    ADD_FAILURE() << "no key has the scan code " << int(pcScan);
    return 0;
}
inline void PressKey(uint8_t pcScan) { platform::PostHeadlessKey({BackendKey(pcScan), true, false}); }
inline void ReleaseKey(uint8_t pcScan) { platform::PostHeadlessKey({BackendKey(pcScan), false, false}); }
// A key press that types text (UTF-8), as the keyboard layout delivers it.
inline void PressKeyTyping(uint8_t pcScan, const char* utf8) {
    PressKey(pcScan);
    platform::PostHeadlessText(utf8);
}

// Steps of the player.
inline Step MoveTo(int32_t clientX, int32_t clientY) {
    return session::Do([clientX, clientY] { MoveMouse(clientX, clientY); });
}
// A press, held for `hold` message polls, and its release; done `after`
// polls later. The default holds across at least one frame and one keyboard
// poll.
inline Step Click(Button b = Button::Left, int hold = 12, int after = 12) {
    auto n = std::make_shared<int>(0);
    return [b, hold, after, n] {
        if (*n == 0) PressButton(b);
        if (*n == hold) ReleaseButton(b);
        return ++*n > hold + after;
    };
}
// A key pressed and held for `hold` polls (the keyboard is read every 8).
inline Step Tap(uint8_t pcScan, int hold = 20, int after = 12) {
    auto n = std::make_shared<int>(0);
    return [pcScan, hold, after, n] {
        if (*n == 0) PressKey(pcScan);
        if (*n == hold) ReleaseKey(pcScan);
        return ++*n > hold + after;
    };
}
inline Step HoldKey(uint8_t pcScan) {
    return session::Do([pcScan] { PressKey(pcScan); });
}
inline Step LetGoKey(uint8_t pcScan) {
    return session::Do([pcScan] { ReleaseKey(pcScan); });
}

// Moves the mouse until the cursor's hot point is on (*x, *y) of the back
// buffer, and holds it there while the cursor is drawn there (the present
// records what lies under it). The hot point sits at a fixed offset from the
// mouse, learnt again every few polls, as the view may still be scrolling.
inline Step AimAt(const int32_t* x, const int32_t* y) {
    auto polls = std::make_shared<int>(0);
    auto still = std::make_shared<int>(0);
    return [x, y, polls, still] {
        if (hotPointX == *x && hotPointY == *y && !cursorZooming) return ++*still > 10;
        *still = 0;
        if ((*polls)++ % 10 == 0) {
            const int32_t dx = hotPointX - mouseX.load(), dy = hotPointY - mouseY.load();
            MoveMouse(*x - dx - viewX.load(), *y - dy - viewY.load());
        }
        return false;
    };
}
inline Step AimAt(std::shared_ptr<std::pair<int32_t, int32_t>> p) { return AimAt(&p->first, &p->second); }

// The pixel that a sprite shows at (dx, dy) from its top-left; 0 where it is
// transparent or outside it.
inline uint16_t SpritePixel(const Sprite& s, int32_t dx, int32_t dy) {
    if (dx < 0 || dy < 0 || dx >= s.w || dy >= s.h || !s.picture) return 0;
    if (s.kind == SPRITE_KIND_PICTURE) {
        const Picture* p = static_cast<const Picture*>(s.picture);
        return dx < p->width && dy < p->height ? p->pixels[size_t(dy) * p->width + size_t(dx)] : 0;
    }
    if (s.kind == SPRITE_KIND_PBM) {
        uint16_t px = 0;
        const int32_t skipX = s.stepWhole < 0 ? s.w - 1 - dx : dx;
        DrawPbmScaledKeyed(1, 1, s.stepFraction, s.stepWhole, int16_t(skipX), int16_t(dy),
                           static_cast<const PbmPicture*>(s.picture), 1, 0, 0, &px);
        return px;
    }
    return 0;
}

// A point of the back buffer where the sprite shows an opaque pixel with
// opaque neighbours (so that a hot point there hits it), inside the view and
// as near the sprite's middle as there is one; false when there is none.
inline bool OpaquePointOf(uint16_t spriteId, int32_t& x, int32_t& y) {
    DisplayLockGuard lock;
    const int16_t i = FindSprite(spriteId);
    if (i < 0 || !sprites[i].visible) return false;
    const Sprite& s = sprites[i];
    const int32_t cx = s.w / 2, cy = s.h / 2;
    int64_t best = -1;
    for (int32_t dy = 1; dy < s.h - 1; ++dy)
        for (int32_t dx = 1; dx < s.w - 1; ++dx) {
            const int32_t px = s.x + dx;
            if (px < viewX.load() + 40 || px >= viewX.load() + VIEW_WIDTH - 40) continue;
            bool solid = true;
            for (int32_t ny = -1; ny <= 1 && solid; ++ny)
                for (int32_t nx = -1; nx <= 1 && solid; ++nx) solid = SpritePixel(s, dx + nx, dy + ny) != 0;
            if (!solid) continue;
            const int64_t d = int64_t(dx - cx) * (dx - cx) + int64_t(dy - cy) * (dy - cy);
            if (best < 0 || d < best) {
                best = d;
                x = px;
                y = s.y + dy;
            }
        }
    return best >= 0;
}

// Steps that choose an action on the revolver-cylinder panel ("Show bullet"
// on): a right click opens it where the pointer is, the left button is
// pressed and released on the icon, and the new cursor's zoom runs out.
inline void ChooseOnPanel(std::vector<Step>& steps, PanelIcon icon) {
    auto at = std::make_shared<std::pair<int32_t, int32_t>>();
    steps.push_back(session::Do([] { ASSERT_EQ(config.BulletOnOff, 1) << "the panel, not the popup"; }));
    steps.push_back(Click(Button::Right));
    steps.push_back(session::Do([at, icon] {
        ASSERT_EQ(actionPanelOpen, 1);
        const PanelIconInfo& i = panelIcons[icon];
        at->first = actionPanelX + i.x + i.w / 2;
        at->second = actionPanelY + i.y + i.h / 2;
    }));
    steps.push_back(AimAt(at));
    steps.push_back(Click());
    steps.push_back([] { return actionPanelOpen == 0; });
    // A move lets the new mode's cursor start its zoom, which must end before
    // its hot point counts.
    steps.push_back(session::Do([] { MoveMouse(Mouse::x + 1, Mouse::y); }));
    steps.push_back(session::Frames(2));
    steps.push_back([] { return !cursorZooming; });
    steps.push_back(session::Frames(2));
}

inline int16_t MacroIndex(const char* name) {
    for (int16_t i = 0; i < macroCount; ++i)
        if (std::strcmp(macros[i].name, name) == 0) return i;
    return -1;
}

class DemoSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const std::string built = std::string(NOLT_BINARY_DIR) + "/demo/";
        if (!std::ifstream(built + "RESOURCE/RESOURCE.PAK").good()) GTEST_SKIP() << "the demo data set is not built";
        // The demo's files with a save folder of this test's own: the tests
        // that run beside it autosave, quick save, load and clear theirs.
        const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
        own_ = fs::path(NOLT_BINARY_DIR) / "tests" / "e2e-data" / (std::string(t->test_suite_name()) + "." + t->name());
        fs::remove_all(own_);
        fs::create_directories(own_ / "SAVEGAME");
        for (const auto& e : fs::directory_iterator(built))
            if (e.path().filename() != "SAVEGAME") fs::create_symlink(e.path(), own_ / e.path().filename());
        demo_ = own_.string() + "/";
        ASSERT_NO_FATAL_FAILURE(session::StartHeadlessShell(demo_, sound_));
        hideSystemCursor.store(1);
        Mouse::x = Mouse::y = 0;
    }
    void TearDown() override {
        if (IsSkipped()) return;
        session::StopHeadlessShell();
        std::error_code ec;
        if (!own_.empty()) std::filesystem::remove_all(own_, ec);
    }
    void Play(std::vector<session::Step> steps, uint64_t pollLimit) {
        EXPECT_EQ(session::PlaySession(std::move(steps), pollLimit), "") << GameState();
    }
    // What a failed step waited in.
    static std::string GameState() {
        char b[512];
        std::snprintf(b, sizeof b,
                      "scene %s, hero (%.0f, %.0f)%s%s, view %d, mouse (%d, %d), hot point (%d, %d), action %d, "
                      "pointer %d, locked %d, talk %d, dialogue %d, macro %d, inactive %d, item %d %s",
                      sceneScriptName, double(heroX), double(heroY), heroWalking ? " walking" : "",
                      heroTurning ? " turning" : "", int(viewX.load()), int(mouseX.load()), int(mouseY.load()),
                      hotPointX, hotPointY, currentAction, int(pointerActive), int(inputLockedByMacro),
                      int(talkActive), int(dialogActive), int(currentMacro), int(cursorInactive), int(itemInUse),
                      itemInUseName);
        std::string s = b;
        for (int16_t i = 0; i < macroCount; ++i)
            if (macros[i].active) s += std::string(", active ") + macros[i].name;
        return s;
    }

    IoRecorder io_;
    bool sound_ = false;  // the headless sound device
    std::filesystem::path own_;
    std::string demo_;  // the test's own view of the demo directory
};

}  // namespace demoplay
