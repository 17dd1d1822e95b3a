/*
 * Drives the game's timed counters from two timer callbacks. GameClockTick turns every third 5 ms
 * tick into a clock step and runs one GameClockPass per step, plus a second pass every eleventh
 * step, so 33 ticks give 11 steps and 12 passes. Each pass steps the talk, hero, animation,
 * insertion and hook countdowns unless worldFrozen is set. GameScrollTick advances the music
 * fader, animates the busy cursor, scrolls a wide background toward scrollDirection and tests the
 * pointer.
 */
#include "scene/GameClock.h"

#include "engine/Compositor.h"
#include "engine/Display.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "scene/Scene.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "sound/Music.h"

std::atomic<int32_t> scrollTickCount{0};
std::atomic<uint8_t> worldFrozen{0};

std::atomic<int32_t> creditsGate{0};
std::atomic<int32_t> cursorCountdown{0};
std::atomic<int32_t> talkTicks{0};
std::atomic<uint16_t> talkTimer{0};
std::atomic<int32_t> heroStepCountdown{0};
std::atomic<int16_t> animaCountdown[MAX_ANIMAS];
std::atomic<int16_t> personInsertionCountdown[MAX_PERSONS];
std::atomic<uint8_t> faceTalking{0};
std::atomic<int16_t> clockAnimaCount{0};

std::atomic<int32_t> clockTickDivider{0};
std::atomic<int32_t> clockPassCounter{0};

std::atomic<uint8_t> edgeScrolling{0};
std::atomic<int16_t> cursorFrame{0};
std::atomic<int32_t> pointerTestCounter{0};
std::atomic<int32_t> clockVideoFlags{0};

std::atomic<const Picture*> cursorImage{nullptr};
DiscCursorSlot discCursorFrames[DISC_CURSOR_FRAMES];

namespace {

constexpr int32_t SCROLL_STEP = 4;
constexpr int BUSY_CURSOR_FRAMES = 10;  // the first ten disc frames

// Moves the view by step pixels: sceneScrollX keeps the low 16 bits of the sum while viewX gets
// the full value, and mouseX shifts by the same step; edgeScrolling marks this tick as one that
// moved.
void ScrollBy(int32_t step) {
    const int32_t x = sceneScrollX.load() + step;
    sceneScrollX.store(static_cast<uint16_t>(x));
    viewX.store(x);
    mouseX.fetch_add(step);
    edgeScrolling.store(1);
}

void EdgeScroll() {
    // Cleared before any test, so edgeScrolling stays set only after a tick that actually
    // scrolled.
    edgeScrolling.store(0);
    if (!wideBackground.load()) return;
    const int16_t direction = scrollDirection.load();
    // Direction 1 steps right by 4 while below maxScrollX, and -1 steps left while above
    // minScrollX; each test looks at the position before the step.
    if (direction == 1 && int32_t(sceneScrollX.load()) < maxScrollX.load()) ScrollBy(SCROLL_STEP);
    if (direction == -1 && minScrollX.load() < int32_t(sceneScrollX.load())) ScrollBy(-SCROLL_STEP);
}

void PointerTest() {
    const int32_t flags = clockVideoFlags.load();
    if (flags == VIDEO_FULL_SCREEN) {
        hideSystemCursor.store(1);
        return;
    }
    if (flags != VIDEO_WINDOWED) return;
    // fetch_add returns the count before the increment, so the window test runs for n = 0, 3, 6
    // and so on: the 1st, 4th and 7th windowed tick.
    const int32_t n = pointerTestCounter.fetch_add(1);
    if (n % 3 == 0) TestPointerInWindow();
}

}  // namespace

void GameClockPass() {
    if (worldFrozen.load()) return;
    StepAutoIncrement(false);
    if (faceTalking.load()) talkTicks.fetch_add(1);
    uint16_t t = talkTimer.load();
    // Decrements only while the value is non-zero, so the timer stops at 0 instead of wrapping to
    // 65535; if another thread changes the value meanwhile, the loop retries with the new value.
    while (t != 0 && !talkTimer.compare_exchange_weak(t, static_cast<uint16_t>(t - 1))) {
    }
    // These countdowns have no floor and keep falling below zero until the main thread stores a
    // new start value.
    heroStepCountdown.fetch_sub(1);
    int16_t n = clockAnimaCount.load();
    // Clamped so that a published count above the array size cannot index past animaCountdown.
    if (n > MAX_ANIMAS) n = MAX_ANIMAS;
    for (int i = 0; i < n; ++i) animaCountdown[i].fetch_sub(1);
    for (auto& c : personInsertionCountdown) {
        int16_t v = c.load();
        // Same floor at 0 as talkTimer: a countdown at 0 or below stays where it is.
        while (v > 0 && !c.compare_exchange_weak(v, static_cast<int16_t>(v - 1))) {
        }
    }
    periodicHookCountdown.fetch_sub(1);
}

void GameClockTick() {
    creditsGate.fetch_sub(1);
    // The divider counts 1, 2, 3; at 3 it is reset and one 15 ms clock step runs.
    if (clockTickDivider.fetch_add(1) + 1 < 3) return;
    clockTickDivider.store(0);
    cursorCountdown.fetch_sub(1);
    GameClockPass();
    // Every eleventh clock step runs a second pass.
    if (clockPassCounter.fetch_add(1) + 1 >= 11) {
        clockPassCounter.store(0);
        GameClockPass();
    }
}

void GameScrollTick() {
    scrollTickCount.fetch_add(1);
    if (config.soundOn && musicEnabled) MusicFaderTick();
    // Cursor frames advance only once the backdrop is ready; reloading cursorCountdown with
    // CURSOR_FRAME_DELAY (2 clock steps) shows each frame for about 30 ms.
    if (sceneBackdropReady.load() && cursorCountdown.load() < 1) {
        cursorCountdown.store(CURSOR_FRAME_DELAY);
        const int16_t f = static_cast<int16_t>(cursorFrame.load() + 1);
        cursorFrame.store(f);
        // The double modulo keeps the index in 0..9 even after cursorFrame wraps negative: f = -3
        // gives -3 % 10 = -3, then 7. Only the first ten of the twenty disc frames are shown.
        const int i = ((f % BUSY_CURSOR_FRAMES) + BUSY_CURSOR_FRAMES) % BUSY_CURSOR_FRAMES;
        cursorImage.store(discCursorFrames[i].picture());
    }
    EdgeScroll();
    PointerTest();
}

void ResetGameClock() {
    scrollTickCount.store(0);
    worldFrozen.store(0);
    creditsGate.store(0);
    cursorCountdown.store(0);
    talkTicks.store(0);
    talkTimer.store(0);
    heroStepCountdown.store(0);
    for (auto& c : animaCountdown) c.store(0);
    for (auto& c : personInsertionCountdown) c.store(0);
    faceTalking.store(0);
    clockAnimaCount.store(0);
    clockTickDivider.store(0);
    clockPassCounter.store(0);
    edgeScrolling.store(0);
    cursorFrame.store(0);
    pointerTestCounter.store(0);
    clockVideoFlags.store(0);
    cursorImage.store(nullptr);
}
