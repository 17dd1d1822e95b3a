/*
 * Drives the keyboard layer through its headless backend. Events are queued with
 * QueueKeyboardEvent or the window callbacks OnWindowKey and OnWindowText, and only a call of the
 * input timer slot's function (Poll) moves them into the state read by IsKeyDown, KeyPressedOnce,
 * GetLastChar and TakeLastChar. Each fixture test runs under manual time, with timers, input and
 * keyboard initialised in that order and input acquired, so nothing polls unless the test calls
 * Poll. CountingPump is the message pump both inits receive; its globals let a test count pump
 * calls, answer quit, or clear inputPollBusy partway through. The last tests check the scan-code
 * table, the headless layout, and one poll run by a real worker thread.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/Input.h"
#include "engine/Timers.h"
#include "platform/Clock.h"
#include "platform/Keyboard.h"
#include "platform/Platform.h"

namespace {

// Backend key codes (USB usage numbers) used below.
constexpr int32_t USB_A = 4;
constexpr int32_t USB_Q = 20;
constexpr int32_t USB_Y = 28;
constexpr int32_t USB_LCTRL = 224;
constexpr int32_t USB_RALT = 230;

// PC scan codes, the values IsKeyDown and KeyPressedOnce take; BackendCodesMapToPcScanCodes checks
// that USB_A maps to SCAN_A.
constexpr uint8_t SCAN_A = 0x1E;
constexpr uint8_t SCAN_B = 0x30;
constexpr uint8_t SCAN_F5 = 0x3F;
constexpr uint8_t SCAN_ESC = 0x01;

// Shared with CountingPump and reset in SetUp; -1 means never, because pumpCalls starts at 0 and
// only counts up.
int pumpCalls = 0;
int pumpQuitAfter = -1;
int pumpClearsBusyAfter = -1;
// On the call numbered pumpClearsBusyAfter it clears inputPollBusy as a finished poll would, and
// on the call numbered pumpQuitAfter it returns 1, which ends the waits in WaitForChar and
// SuspendInputPolling. Example: pumpQuitAfter = 2 makes the first call return 0 and the second 1.
int32_t CountingPump() {
    ++pumpCalls;
    if (pumpCalls == pumpClearsBusyAfter) inputPollBusy.store(0);
    return pumpCalls == pumpQuitAfter ? 1 : 0;
}

class Keyboard : public ::testing::Test {
protected:
    // Manual time keeps the timer slots from firing on their own, so the only polls are the test's
    // Poll calls; the resets come before the inits so each test starts from fresh state.
    void SetUp() override {
        platform::SelectBackend(platform::Backend::Headless);
        platform::SetManualTime(true);
        ResetTimers();
        ResetInput();
        pumpCalls = 0;
        pumpQuitAfter = -1;
        pumpClearsBusyAfter = -1;
        // Timers first, because the poll is installed in timer slot TIMER_SLOT_INPUT, as
        // InitStartsThePollOnSlotFour checks.
        ASSERT_EQ(InitTimers(CountingPump), 0);
        ASSERT_EQ(InitInput(CountingPump), 0);
        ASSERT_EQ(InitKeyboard(), 0);
        // Events are read only while input is acquired; RepeatsAndEventsWhileUnacquiredAreNotRead
        // shows what is dropped otherwise.
        AcquireInput(1);
    }
    // Shutdown runs in reverse of SetUp's order, and manual time is switched back off for the
    // real-time test below.
    void TearDown() override {
        ShutdownInput();
        ShutdownTimers();
        ResetInput();
        ResetTimers();
        platform::SetManualTime(false);
    }
    // One 40 ms poll as timer slot 4 runs it.
    static void Poll() {
        // Calls the slot's function directly instead of waiting for a tick; a failed ASSERT_NE
        // returns from Poll only, so a missing function fails the test without being called.
        TimerFunction f = timerSlotFunction[TIMER_SLOT_INPUT].load();
        ASSERT_NE(f, nullptr);
        f();
    }
    // Press carries the layout's text byte for the key; Release is the same event with no KEY_DOWN
    // flag and no text. Key goes through the window path with a USB code and a false repeat flag,
    // and its text must come separately through OnWindowText.
    static void Press(uint8_t scan, uint8_t text = 0) { QueueKeyboardEvent({scan, KEY_DOWN, text, 0, false}); }
    static void Release(uint8_t scan) { QueueKeyboardEvent({scan, 0, 0, 0, false}); }
    static void Key(int32_t usb, bool down) { OnWindowKey({usb, down, false}); }
};

// After SetUp the poll is a worker-kind timer with period INPUT_POLL_MS; a second InitKeyboard
// answers 1, and ShutdownInput both clears inputReady and frees the slot handle.
TEST_F(Keyboard, InitStartsThePollOnSlotFour) {
    EXPECT_EQ(inputReady.load(), 1u);
    EXPECT_EQ(timerSlotKind[TIMER_SLOT_INPUT].load(), TIMER_KIND_WORKER);
    EXPECT_EQ(timerSlotPeriod[TIMER_SLOT_INPUT].load(), INPUT_POLL_MS);
    EXPECT_EQ(InitKeyboard(), 1) << "the keyboard exists already";
    ShutdownInput();
    EXPECT_EQ(inputReady.load(), 0u);
    EXPECT_EQ(timerSlotHandle[TIMER_SLOT_INPUT].load(), TIMER_SLOT_FREE);
}

// KeyPressedOnce reports a down edge once: it needs a press applied by a poll and consumes it,
// while IsKeyDown keeps reporting the held state.
TEST_F(Keyboard, EachPressIsReportedOnceWhileTheKeyIsDown) {
    // Pressed and released between two queries: never reported.
    Press(SCAN_F5);
    // Both events land in one poll, so the poll ends with the key up and no press is left to
    // report.
    Release(SCAN_F5);
    Poll();
    EXPECT_EQ(KeyPressedOnce(SCAN_F5), 0u);

    // Held across many polls and queries: once.
    Press(SCAN_F5);
    Poll();
    EXPECT_EQ(KeyPressedOnce(SCAN_F5), KEY_DOWN);
    Poll();
    EXPECT_EQ(KeyPressedOnce(SCAN_F5), 0u);
    EXPECT_EQ(IsKeyDown(SCAN_F5), KEY_DOWN);

    // A release and a new press in one poll is a new press.
    Release(SCAN_F5);
    Press(SCAN_F5);
    Poll();
    EXPECT_EQ(KeyPressedOnce(SCAN_F5), KEY_DOWN);

    // Pressed, not yet asked, then released: the edge is gone.
    Press(SCAN_ESC);
    Poll();
    Release(SCAN_ESC);
    Poll();
    EXPECT_EQ(KeyPressedOnce(SCAN_ESC), 0u);
    EXPECT_EQ(IsKeyDown(SCAN_ESC), 0);
}

// Unacquiring freezes the key state: the release queued meanwhile is not applied, so F5 still
// reads down.
TEST_F(Keyboard, KeyHeldWhileTheWindowLostTheKeyboardReportsItsNextPress) {
    Press(SCAN_F5);
    Poll();
    EXPECT_EQ(KeyPressedOnce(SCAN_F5), KEY_DOWN);
    AcquireInput(0);
    Release(SCAN_F5);  // the release happens elsewhere: not seen
    Poll();
    EXPECT_EQ(IsKeyDown(SCAN_F5), KEY_DOWN);
    AcquireInput(1);
    // Reacquiring clears the held key, since its release was never seen; without this the next
    // press would not be a new edge.
    EXPECT_EQ(IsKeyDown(SCAN_F5), 0);
    Press(SCAN_F5);
    Poll();
    EXPECT_EQ(KeyPressedOnce(SCAN_F5), KEY_DOWN);
}

// GetLastChar holds the character of the latest key event a poll applied: a press sets its text, a
// release sets 0, and a poll with no events keeps it. TakeLastChar returns it and clears it.
TEST_F(Keyboard, LastCharFollowsTheLatestKeyEvent) {
    Press(SCAN_A, 'a');
    Poll();
    EXPECT_EQ(GetLastChar(), 'a');
    EXPECT_EQ(GetLastChar(), 'a') << "reading does not clear";
    Poll();
    EXPECT_EQ(GetLastChar(), 'a') << "a poll without events keeps it";
    Release(SCAN_A);
    Poll();
    EXPECT_EQ(GetLastChar(), 0);
    // Three events in one poll: the release of B comes last, so its 0 replaces the 'a' before it.
    Press(SCAN_B, 'b');
    Press(SCAN_A, 'a');
    Release(SCAN_B);
    Poll();
    EXPECT_EQ(GetLastChar(), 0) << "the latest event was a release";
    Press(SCAN_B, 'b');
    Poll();
    EXPECT_EQ(TakeLastChar(), 'b');
    EXPECT_EQ(GetLastChar(), 0);
}

// Each pseudo code reads down while either key of its pair is down; the pair's left key is tried
// first, then its right one, each released and polled before the next.
TEST_F(Keyboard, PseudoCodesStandForEitherKeyOfAPair) {
    struct Case {
        uint8_t pseudo, left, right;
    };
    for (const Case c : {Case{KEY_ANY_ALT, SCAN_LEFT_ALT, SCAN_RIGHT_ALT},
                         Case{KEY_ANY_SHIFT, SCAN_LEFT_SHIFT, SCAN_RIGHT_SHIFT},
                         Case{KEY_ANY_CTRL, SCAN_LEFT_CTRL, SCAN_RIGHT_CTRL}}) {
        for (uint8_t key : {c.left, c.right}) {
            SCOPED_TRACE(testing::Message() << int(c.pseudo) << " with key " << int(key));
            EXPECT_EQ(IsKeyDown(c.pseudo), 0);
            Press(key);
            Poll();
            EXPECT_EQ(IsKeyDown(c.pseudo), KEY_DOWN);
            Release(key);
            Poll();
            EXPECT_EQ(IsKeyDown(c.pseudo), 0);
        }
    }
}

// Pad digits and period give their character only with Num Lock on and 0 without; pad divide and
// pad Enter give theirs in both states. Pass 0 runs with the lock off, pass 1 with it on.
TEST_F(Keyboard, NumericPadWithAndWithoutNumLock) {
    struct Case {
        uint8_t scan;
        uint8_t withLock, withoutLock;
    };
    const Case cases[] = {{0x52, '0', 0}, {0x4F, '1', 0}, {0x50, '2', 0}, {0x51, '3', 0}, {0x4B, '4', 0},
                          {0x4C, '5', 0}, {0x4D, '6', 0}, {0x47, '7', 0}, {0x48, '8', 0}, {0x49, '9', 0},
                          {0x53, '.', 0}, {0xB5, '/', '/'}, {0x9C, 13, 13}};
    ASSERT_EQ(numLockOn.load(), 0) << "the headless keyboard starts with Num Lock off";
    for (int pass = 0; pass < 2; ++pass) {
        const bool on = pass == 1;
        if (on) {
            // Num Lock toggles on its press, so press and release in one poll turn numLockOn to 1.
            Press(SCAN_NUM_LOCK);
            Release(SCAN_NUM_LOCK);
            Poll();
            ASSERT_EQ(numLockOn.load(), 1);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "scan " << int(c.scan) << (on ? " Num Lock on" : " Num Lock off"));
            Press(c.scan, 'x');  // a layout text never wins over the pad rules
            Poll();
            EXPECT_EQ(GetLastChar(), on ? c.withLock : c.withoutLock);
            Release(c.scan);
            Poll();
        }
    }
    // Caps Lock is left pressed; the checks only show that its press toggles capsLockOn and leaves
    // numLockOn alone.
    Press(SCAN_CAPS_LOCK);
    Poll();
    EXPECT_EQ(capsLockOn.load(), 1);
    EXPECT_EQ(numLockOn.load(), 1) << "Caps Lock leaves Num Lock";
}

TEST_F(Keyboard, ControlCodesAndAltGrThroughTheWindowEvents) {
    // Ctrl+Y: SDL types no text with Ctrl; the layout letter gives 25.
    Key(USB_LCTRL, true);
    Key(USB_Y, true);
    Poll();
    // 25 is the letter's place in the alphabet, the Ctrl+letter control code: y is the 25th
    // letter.
    EXPECT_EQ(GetLastChar(), 25);
    Key(USB_Y, false);
    Key(USB_LCTRL, false);
    Poll();
    EXPECT_EQ(GetLastChar(), 0);

    // Right Alt is AltGr: the layout's character, even with Ctrl held.
    Key(USB_RALT, true);
    Key(USB_Q, true);
    OnWindowText("@");
    Poll();
    EXPECT_EQ(GetLastChar(), '@');
    // Left Ctrl is added while Right Alt stays down; the AltGr text still wins over the control
    // code, so '@' stays.
    Key(USB_LCTRL, true);
    Key(USB_Q, true);
    OnWindowText("@");
    Poll();
    EXPECT_EQ(GetLastChar(), '@');
}

// Text from OnWindowText joins the press of its key when a poll finds them together, and also when
// a poll took the press alone and the text follows before the release.
TEST_F(Keyboard, TextPairsWithItsPressEvenWhenThePollCameBetween) {
    Key(USB_A, true);
    OnWindowText("a");
    Poll();
    EXPECT_EQ(GetLastChar(), 'a');
    Key(USB_A, false);
    Poll();

    // The poll took the press before its text came.
    Key(USB_A, true);
    Poll();
    // The press alone gives 0 until its text arrives.
    EXPECT_EQ(GetLastChar(), 0);
    OnWindowText("A");
    Poll();
    EXPECT_EQ(GetLastChar(), 'A');

    // Text that comes after its key's release, or with no key event at all
    // (a composed letter, an input method), is a character of its own.
    Key(USB_A, false);
    Poll();
    Key(USB_A, true);
    Poll();
    Key(USB_A, false);
    OnWindowText("a");
    Poll();
    EXPECT_EQ(GetLastChar(), 'a');
    OnWindowText("\xC3\xBC");  // u with diaeresis, no key
    Poll();
    // The UTF-8 text becomes the one byte checked here, and a character with no key event sets the
    // last char as a press would.
    EXPECT_EQ(GetLastChar(), 0x81);
    Key(USB_A, true);  // the next key event replaces it
    Poll();
    EXPECT_EQ(GetLastChar(), 0);
    Key(USB_A, false);
    Poll();

    // A Mazovia letter from UTF-8; two characters give none.
    Key(USB_A, true);
    OnWindowText("\xC4\x85");  // a with ogonek
    Poll();
    EXPECT_EQ(GetLastChar(), 0x86);
    Key(USB_A, false);
    Key(USB_A, true);
    // A text of two characters is not converted at all, so this press leaves 0.
    OnWindowText("ab");
    Poll();
    EXPECT_EQ(GetLastChar(), 0);
}

// The window sends a held key's text again after each auto-repeat; only the
// press types. Text with no key of its own still types, also while a key
// that types nothing (Shift) repeats.
TEST_F(Keyboard, TheTextOfAnAutoRepeatTypesNothing) {
    constexpr int32_t USB_LSHIFT = 225, USB_UNMAPPED = 500;
    Key(USB_A, true);
    OnWindowText("a");
    Poll();
    EXPECT_EQ(TakeLastChar(), 'a');
    // Each repeat brings the same text again and the poll drops both, so GetLastChar stays at the
    // 0 that TakeLastChar left.
    for (int i = 0; i < 3; ++i) {
        OnWindowKey({USB_A, true, true});
        OnWindowText("a");
        Poll();
        EXPECT_EQ(GetLastChar(), 0) << "repeat " << i;
    }
    Key(USB_A, false);
    Poll();

    // Shift types nothing, so the composed text during its repeat has no press to belong to and
    // types as a character of its own.
    Key(USB_LSHIFT, true);
    Poll();
    OnWindowKey({USB_LSHIFT, true, true});
    OnWindowText("\xC3\xA9");  // e acute, composed
    Poll();
    EXPECT_EQ(GetLastChar(), 0x82);
    Key(USB_LSHIFT, false);
    Poll();

    // A key without a scan code types by its text alone, once.
    OnWindowKey({USB_UNMAPPED, true, false});
    OnWindowText("\xC3\xA9");
    Poll();
    EXPECT_EQ(TakeLastChar(), 0x82);
    // The repeat of the unmapped key is dropped together with its text.
    OnWindowKey({USB_UNMAPPED, true, true});
    OnWindowText("\xC3\xA9");
    Poll();
    EXPECT_EQ(GetLastChar(), 0);
}

// Enter, Backspace, Tab and Esc give 13, 8, 9 and 27 with no text sent, so these come from the
// scan code alone.
TEST_F(Keyboard, FixedCharactersOfEnterBackspaceTabAndEsc) {
    for (const auto& [scan, ch] : std::vector<std::pair<uint8_t, uint8_t>>{{0x1C, 13}, {0x0E, 8}, {0x0F, 9}, {0x01, 27}}) {
        Press(scan);
        Poll();
        EXPECT_EQ(GetLastChar(), ch) << int(scan);
        Release(scan);
        Poll();
    }
}

// A repeat with no earlier press does not set the key down, and a press sent while unacquired is
// gone once input is acquired again.
TEST_F(Keyboard, RepeatsAndEventsWhileUnacquiredAreNotRead) {
    OnWindowKey({USB_A, true, true});
    Poll();
    EXPECT_EQ(IsKeyDown(SCAN_A), 0);
    AcquireInput(0);
    Key(USB_A, true);
    AcquireInput(1);
    Poll();
    EXPECT_EQ(IsKeyDown(SCAN_A), 0);
}

// Twenty presses of codes 0x10 to 0x23: the first poll applies 0x10 to 0x1F, sixteen events, so
// 0x1F is down and 0x20 not; the second applies the other four, making 0x23 down.
TEST_F(Keyboard, APollReadsSixteenEventsAndLeavesTheRest) {
    for (int i = 0; i < 20; ++i) Press(uint8_t(0x10 + i));
    Poll();
    EXPECT_EQ(IsKeyDown(0x10 + 15), KEY_DOWN);
    EXPECT_EQ(IsKeyDown(0x10 + 16), 0);
    Poll();
    EXPECT_EQ(IsKeyDown(0x10 + 19), KEY_DOWN);
}

// SuspendInputPolling pumps messages while inputPollBusy is set; the third pump call clears it, so
// the wait ends after exactly 3 calls and sets inputPollSuspended. A Poll during suspension reads
// nothing, and after ResumeInputPolling the queued press is applied.
TEST_F(Keyboard, SuspensionWaitsForARunningPollAndBlocksTheNext) {
    inputPollBusy.store(1);
    pumpClearsBusyAfter = 3;
    SuspendInputPolling();
    EXPECT_EQ(pumpCalls, 3);
    EXPECT_EQ(inputPollSuspended.load(), 1u);
    Press(SCAN_A);
    Poll();
    EXPECT_EQ(IsKeyDown(SCAN_A), 0) << "no poll while suspended";
    ResumeInputPolling();
    Poll();
    EXPECT_EQ(IsKeyDown(SCAN_A), KEY_DOWN);

    // A quit request ends the wait at once.
    inputPollBusy.store(1);
    pumpCalls = 0;
    pumpClearsBusyAfter = -1;
    // The first pump call answers quit while busy stays 1, so suspension is set after one call;
    // busy is cleared by hand before resuming.
    pumpQuitAfter = 1;
    SuspendInputPolling();
    EXPECT_EQ(pumpCalls, 1);
    EXPECT_EQ(inputPollSuspended.load(), 1u);
    inputPollBusy.store(0);
    ResumeInputPolling();
}

// No key arrives, so WaitForChar pumps until the second call answers quit, then returns 0.
TEST_F(Keyboard, WaitForCharPumpsUntilAKeyOrAQuit) {
    pumpQuitAfter = 2;
    EXPECT_EQ(WaitForChar(), 0);
    EXPECT_EQ(pumpCalls, 2);
}

// Without InitInput nothing is ready: WaitForChar returns 0 without calling the pump, InitKeyboard
// returns 1, and PollKeyboard does not apply a queued press.
TEST(KeyboardWithoutInput, WaitForCharReturnsAtOnceAndNothingIsRead) {
    ResetInput();
    pumpCalls = 0;
    EXPECT_EQ(WaitForChar(), 0);
    EXPECT_EQ(pumpCalls, 0);
    EXPECT_EQ(InitKeyboard(), 1);
    AcquireInput(1);
    QueueKeyboardEvent({SCAN_A, KEY_DOWN, 'a', 0, false});
    PollKeyboard();
    EXPECT_EQ(IsKeyDown(SCAN_A), 0);
}

// Backend codes with no key, among them 0, negative and out-of-range values, map to 0. Right-hand
// and pad keys get their left or main key's code with the high bit set: right Ctrl 0x9D is left
// Ctrl's 0x1D plus 0x80, pad Enter 0x9C is Enter's 0x1C plus 0x80.
TEST(KeyboardScanCodes, BackendCodesMapToPcScanCodes) {
    struct Case {
        int32_t usb;
        uint8_t scan;
        const char* key;
    };
    const Case cases[] = {
        {41, 0x01, "Esc"},      {58, 0x3B, "F1"},         {62, 0x3F, "F5"},       {63, 0x40, "F6"},
        {67, 0x44, "F10"},      {4, 0x1E, "A"},           {28, 0x15, "Y"},        {29, 0x2C, "Z"},
        {30, 0x02, "1"},        {39, 0x0B, "0"},          {40, 0x1C, "Enter"},    {42, 0x0E, "Backspace"},
        {44, 0x39, "Space"},    {224, 0x1D, "left Ctrl"}, {228, 0x9D, "right Ctrl"},
        {225, 0x2A, "left Shift"}, {229, 0x36, "right Shift"}, {226, 0x38, "left Alt"},
        {230, 0xB8, "right Alt"}, {83, 0x45, "Num Lock"}, {57, 0x3A, "Caps Lock"}, {88, 0x9C, "pad Enter"},
        {84, 0xB5, "pad divide"}, {92, 0x4B, "pad 4"},    {98, 0x52, "pad 0"},    {99, 0x53, "pad period"},
        {82, 0xC8, "Up"},       {81, 0xD0, "Down"},       {74, 0xC7, "Home"},     {77, 0xCF, "End"},
        {75, 0xC9, "Page Up"},  {78, 0xD1, "Page Down"},  {0, 0, "none"},         {-1, 0, "negative"},
        {100000, 0, "out of range"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::PcScanCode(c.usb), c.scan) << c.key;
}

// The headless letters match the US layout, with 0 for a key without a letter such as Enter (40),
// and both lock states read false.
TEST(KeyboardScanCodes, HeadlessLayoutLettersAreTheUsLayout) {
    platform::SelectBackend(platform::Backend::Headless);
    EXPECT_EQ(platform::LayoutLetter(USB_A), 'a');
    EXPECT_EQ(platform::LayoutLetter(USB_Y), 'y');
    EXPECT_EQ(platform::LayoutLetter(40), 0);
    bool num = true, caps = true;
    platform::LockKeyStates(num, caps);
    EXPECT_FALSE(num);
    EXPECT_FALSE(caps);
}

}  // namespace

namespace {

// Never answers quit, so nothing here ends a wait early.
int32_t IdlePump() { return 0; }

// The poll on its own worker thread reads what the window thread queued.
TEST(KeyboardOnItsThread, TheFortyMillisecondPollReadsTheQueue) {
    platform::SelectBackend(platform::Backend::Headless);
    // Real time here: the timer worker runs the poll every 40 ms by itself.
    platform::SetManualTime(false);
    ResetTimers();
    ResetInput();
    ASSERT_EQ(InitTimers(IdlePump), 0);
    ASSERT_EQ(InitInput(IdlePump), 0);
    ASSERT_EQ(InitKeyboard(), 0);
    AcquireInput(1);
    OnWindowKey({4, true, false});  // A
    OnWindowText("a");
    // Waits for the worker (bounded: far more than a few 40 ms periods).
    for (int i = 0; i < 500 && IsKeyDown(0x1E) == 0; ++i) platform::SleepMs(10);
    EXPECT_EQ(IsKeyDown(0x1E), KEY_DOWN);
    EXPECT_EQ(GetLastChar(), 'a');
    EXPECT_EQ(KeyPressedOnce(0x1E), KEY_DOWN);
    // The slot is checked free after ShutdownInput and before the timers themselves are shut down.
    ShutdownInput();
    EXPECT_EQ(timerSlotHandle[TIMER_SLOT_INPUT].load(), TIMER_SLOT_FREE);
    ShutdownTimers();
    ResetInput();
    ResetTimers();
}

}  // namespace
