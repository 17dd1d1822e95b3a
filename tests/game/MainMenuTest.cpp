// The main menu headless in manual time on a MENU.PAK made by the writers:
// the logos, the title picture with its animation, the choices of the window
// (Start, Load, Quit, Esc, a quit request, Intro and its box), the pointer's
// tilt, the blinking picture's duty cycle, the dissolve, and damaged members.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Display.h"
#include "engine/Files.h"
#include "engine/Gui.h"
#include "engine/GuiPoll.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "engine/Timers.h"
#include "game/MainMenu.h"
#include "game/ProgramBindings.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"
#include "platform/Pointer.h"
#include "platform/Window.h"
#include "support/DisplayFixture.h"
#include "support/IoRecorder.h"
#include "support/ProgramStart.h"
#include "support/TextInk.h"
#include "tools/lib/Avx.h"
#include "tools/lib/Pak.h"
#include "tools/lib/Picture.h"

namespace {

constexpr uint8_t ESC_SCAN = 1;  // the PC scan code of Esc
// Three distinct logo colours, so the order the logos appear in can be read from one pixel.
constexpr uint16_t LOGO_COLOURS[3] = {0xF800, 0x07E0, 0x001F};
constexpr uint16_t TITLE = 0x8410;
constexpr uint16_t LOADING = 0xFFE0;

// Encodes a one-colour w x h picture with the writers' BM encoder.
std::vector<uint8_t> Solid(uint16_t w, uint16_t h, uint16_t c) {
    nbtools::BmImage im;
    im.width = w;
    im.height = h;
    im.pixels.assign(size_t(w) * h, c);
    return nbtools::EncodeBm(im);
}

// Each entry is 0x0841 times (i % 30 + 1). Indexes 1 to 29 therefore get distinct, nonzero
// colours.
std::vector<uint16_t> FlxPalette() {
    std::vector<uint16_t> p(256);
    for (int i = 0; i < 256; ++i) p[i] = uint16_t(0x0841 * (i % 30 + 1));
    return p;
}

// Five 40 x 30 frames. Pixel i of frame k is 1 + (i + 11k) % 29, so the frames differ and never
// use index 0.
std::vector<std::vector<uint8_t>> FlxFrames() {
    std::vector<std::vector<uint8_t>> f;
    for (int k = 0; k < 5; ++k) {
        std::vector<uint8_t> v(40 * 30);
        for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(1 + (i + size_t(k) * 11) % 29);
        f.push_back(v);
    }
    return f;
}

// Every member the tests read from MENU.PAK, each in a colour the checks can find.
std::vector<nbtools::PakMember> MenuMembers() {
    std::vector<nbtools::PakMember> m;
    m.push_back({"NOLT2.BM", Solid(640, 480, TITLE)});
    m.push_back({"_SAMOCH1.BM", Solid(64, 20, 0x1234)});
    m.push_back({"D1.FLX", nbtools::EncodeFlx(40, 30, FlxPalette(), FlxFrames())});
    for (int i = 0; i < 9; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "WSK%02d.BM", i);
        m.push_back({n, Solid(10, 10, uint16_t(0x0100 * (i + 1)))});
    }
    for (int i = 0; i < 40; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "CD%02d.BM", i);
        m.push_back({n, Solid(8, 8, 0x2222)});
    }
    m.push_back({"LADEN.BM", Solid(50, 20, LOADING)});
    m.push_back({"LOGORV.BM", Solid(640, 480, LOGO_COLOURS[0])});
    m.push_back({"LOGO.BM", Solid(640, 480, LOGO_COLOURS[1])});
    m.push_back({"LOGOQX.BM", Solid(640, 480, LOGO_COLOURS[2])});
    return m;
}

// The hooks of one Run; polls counts the pump's calls for the timing in Poll.
struct Script {
    std::function<void()> onPoll;
    uint64_t polls = 0;
};
// Global, because Poll is a plain function given to the headless backend.
Script* script = nullptr;

// Every poll of the pump is 5 ms; the menu's timer runs every 17 ms.
void Poll() {
    // Each poll advances the manual clock by 5 ms and fires the tick timer.
    ++script->polls;
    platform::AdvanceManualClock(5'000'000);
    OnMultimediaTimer(TIMER_SLOT_TICK);
    // 5 of every 17 polls (85 ms) fire the game timer, one firing per 17 ms on average.
    if (script->polls % 17 < 5) OnMultimediaTimer(TIMER_SLOT_GAME);
    if (script->onPoll) script->onPoll();
    // After 400000 polls, 2000 s of manual time, a quit is requested so a stuck menu still
    // returns.
    if (script->polls > 400000) quitRequested.store(1);
}

class MainMenuTest : public ::testing::Test {
protected:
    MainMenuTest() : dir_("main-menu") {}
    // Headless and in manual time, every module is reset before the program is started the way the
    // real program starts it.
    void SetUp() override {
        platform::SelectBackend(platform::Backend::Headless);
        platform::SetManualTime(true);
        platform::ResetWindow();
        platform::ResetHeadlessDisplay();
        platform::SetMessageBoxProvider(nullptr);
        ResetShell();
        ResetTimers();
        ResetDisplay();
        ResetFiles();
        ResetSprites();
        ResetCompositor();
        ResetGui();
        ResetMainMenu();
        ResetSettings();
        // The GUI and the menu as the program binds and starts them.
        ASSERT_NO_FATAL_FAILURE(programstart::Start(dir_.path() + "/"));
        // Handles up to ten messages left queued by the start.
        for (int i = 0; i < 10 && platform::PeekMessage(); ++i) PumpMessages();
        config.MusicVol = 40;
        quitRequested.store(0);
        // From here each poll the pump makes runs Poll.
        platform::SetHeadlessEventSource(Poll);
    }
    void TearDown() override {
        platform::SetHeadlessEventSource(nullptr);
        script = nullptr;
        // Esc is released so that no later test starts with it down.
        keyState[ESC_SCAN].store(0);
        ResetMainMenu();
        ResetGui();
        programstart::Stop();
        ResetDisplay();
        ResetTimers();
        ResetShell();
        ResetSprites();
        ResetCompositor();
        platform::ResetWindow();
        platform::ResetHeadlessDisplay();
        platform::SetManualTime(false);
    }
    void WriteMenu(std::vector<nbtools::PakMember> members) {
        ASSERT_TRUE(nbtools::WritePak(dir_ / "MENU.PAK", members));
    }
    // Runs the menu; when the window is up, choose() is called once.
    int32_t Run(std::function<void()> whenReady, std::function<void()> everyPoll = {}) {
        // whenReady runs once, on the first poll with menuReady 1; everyPoll runs before it on
        // every poll. The result is the menu's return value.
        Script s;
        bool done = false;
        s.onPoll = [&] {
            if (everyPoll) everyPoll();
            if (!done && menuReady.load() == 1) {
                done = true;
                whenReady();
            }
        };
        script = &s;
        const int32_t r = shellHooks.mainMenu(0, PumpMessages);
        script = nullptr;
        return r;
    }
    static uint16_t ViewAt(int x, int y) {
        const uint16_t* v = platform::LastPresentedView();
        // With nothing presented yet, this gives 0; the view's pitch is VIEW_WIDTH.
        return v ? v[y * VIEW_WIDTH + x] : 0;
    }
    TestDir dir_;
};

// Each way out must also take down the windows and sprites, restore the present hook and free the
// game timer slot.
TEST_F(MainMenuTest, ChoicesOfTheWindow) {
    ASSERT_NO_FATAL_FAILURE(WriteMenu(MenuMembers()));
    struct Case {
        const char* what;
        std::function<void()> act;
        int32_t want;
    } cases[] = {
        {"Start", [] { guiForcedItem.store(2); }, MENU_NEW_GAME},
        {"Load", [] { guiForcedItem.store(3); }, MENU_LOAD_GAME},
        {"Quit", [] { guiForcedItem.store(4); }, MENU_QUIT},
        {"Esc", [] { keyState[ESC_SCAN].store(0x80); }, MENU_QUIT},
        {"a quit request", [] { quitRequested.store(1); }, MENU_QUIT},
    };
    for (const Case& c : cases) {
        quitRequested.store(0);
        keyState[ESC_SCAN].store(0);
        // The sprite count is taken before each run, since the program start may have added
        // sprites of its own.
        const int16_t spritesBefore = spriteCount;
        EXPECT_EQ(Run(c.act), c.want) << c.what;
        EXPECT_EQ(inMainMenu, 0) << c.what;
        EXPECT_EQ(guiWindowCount, 0) << c.what;
        EXPECT_EQ(spriteCount, spritesBefore) << c.what;  // the menu's sprites are gone
        EXPECT_EQ(afterPresentHook, &NoAfterPresent) << c.what;
        EXPECT_EQ(timerSlotHandle[TIMER_SLOT_GAME].load(), TIMER_SLOT_FREE) << c.what;
        // A game start shows the loading picture; the quit wipes the screen black.
        if (drawPixels) {
            // After the menu, pixel (220, 210) is the loading picture for a game start and black
            // for a quit.
            const uint16_t at = drawPixels[210 * drawPitch + 220];
            if (c.want == MENU_QUIT) EXPECT_EQ(at, 0) << c.what;
            else EXPECT_EQ(at, LOADING) << c.what;
        }
    }
}

// The title's yellow (0xFFE0) as the translucent window shows it: red and
// green near full, hardly any blue.
bool YellowThroughTheWindow(uint16_t c) { return (c >> 11) >= 26 && ((c >> 5) & 63) >= 52 && (c & 31) < 8; }

// The window's title "=...=" between its diamonds: the marks are gaps.
TEST_F(MainMenuTest, TheWindowTitleShowsItsMarksAsGaps) {
    ASSERT_NO_FATAL_FAILURE(WriteMenu(MenuMembers()));
    bool checked = false;
    Run([&] {
        const uint16_t* view = platform::LastPresentedView();
        ASSERT_NE(view, nullptr);
        textink::ExpectTheMarksDrawnAsGaps(view, MENU_WINDOW_X, MENU_WINDOW_X + MENU_WINDOW_W, MENU_WINDOW_Y + 16,
                                           FONT_LARGE, YellowThroughTheWindow, menuTexts[0]);
        checked = true;
        // Once the title is checked, Quit ends the run.
        guiForcedItem.store(4);
    });
    EXPECT_TRUE(checked);
}

// A logo is recorded only when pixel (5, 5) changes to its colour. With language 'P', the middle
// logo is expected to be skipped.
TEST_F(MainMenuTest, LogosThenTheTitleWithItsAnimation) {
    ASSERT_NO_FATAL_FAILURE(WriteMenu(MenuMembers()));
    std::vector<uint16_t> seen;
    bool titleSeen = false;
    const int32_t r = Run([] { guiForcedItem.store(2); },
                          [&] {
                              const uint16_t c = ViewAt(5, 5);
                              for (uint16_t l : LOGO_COLOURS)
                                  if (c == l && (seen.empty() || seen.back() != l)) seen.push_back(l);
                              titleSeen = titleSeen || (menuReady.load() == 1 && ViewAt(600, 100) == TITLE);
                          });
    EXPECT_EQ(r, MENU_NEW_GAME);
    if (languageCode == 'P') EXPECT_EQ(seen, (std::vector<uint16_t>{LOGO_COLOURS[0], LOGO_COLOURS[2]}));
    else EXPECT_EQ(seen, (std::vector<uint16_t>{LOGO_COLOURS[0], LOGO_COLOURS[1], LOGO_COLOURS[2]}));
    EXPECT_TRUE(titleSeen);
    // Showing the logos once clears the setting.
    EXPECT_EQ(config.showLogos, 0);
    // The animation's last frame stays on the screen at (309, 39).
    ASSERT_GE(animFrame, 1u);
    // animFrame counts the frames shown, so the last one is (animFrame - 1) % 5.
    const std::vector<uint8_t> last = FlxFrames()[(animFrame - 1) % 5];
    const std::vector<uint16_t> pal = FlxPalette();
    int bad = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (drawPixels[(39 + y) * drawPitch + 309 + x] != pal[last[size_t(y) * 40 + x]]) ++bad;
    EXPECT_EQ(bad, 0);
}

// Intro opens a box as a second window. Its button 1 closes it, and with one window ready again, 4
// quits.
TEST_F(MainMenuTest, IntroShowsItsBoxAndReturnsToTheWindow) {
    ASSERT_NO_FATAL_FAILURE(WriteMenu(MenuMembers()));
    int stage = 0;
    uint16_t windowsInBox = 0;
    const int32_t r = Run([] { guiForcedItem.store(1); },
                          [&] {
                              if (stage == 0 && guiWindowCount == 2) {
                                  stage = 1;
                                  windowsInBox = guiWindowCount;
                                  guiForcedItem.store(1);  // the box's button
                              } else if (stage == 1 && guiWindowCount == 1 && menuReady.load() == 1) {
                                  stage = 2;
                                  guiForcedItem.store(4);
                              }
                          });
    EXPECT_EQ(windowsInBox, 2);
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(r, MENU_QUIT);
}

TEST_F(MainMenuTest, DamagedMembersAreNotUsed) {
    std::vector<nbtools::PakMember> m = MenuMembers();
    for (auto& member : m) {
        if (member.name == "D1.FLX") {
            // Bytes 6 and 7 are set to 0xFF.
            member.data[6] = 0xFF;  // width 65535: the picture would not fit
            member.data[7] = 0xFF;
        }
        if (member.name == "WSK04.BM") member.data = Solid(40, 40, 1);  // over 1000 bytes
        if (member.name == "_SAMOCH1.BM") member.data.resize(10);       // header claims more pixels
        // 12 bytes whose header claims the whole screen: more than the member and its buffer hold.
        for (const char* lying : {"NOLT2.BM", "LADEN.BM", "CD00.BM", "WSK00.BM"})
            if (member.name == lying) {
                // A 2 x 2 picture whose header then claims 640 x 480, low byte first.
                member.data = Solid(2, 2, member.name == "NOLT2.BM" ? TITLE : LOADING);
                member.data[0] = 640 & 0xFF, member.data[1] = 640 >> 8, member.data[2] = 480 & 0xFF, member.data[3] = 480 >> 8;
            }
    }
    ASSERT_NO_FATAL_FAILURE(WriteMenu(m));
    bool titleSeen = false;
    // The run must still reach the chosen New Game with every damaged member.
    EXPECT_EQ(Run([] { guiForcedItem.store(2); }, [&] { titleSeen = titleSeen || ViewAt(1, 0) == TITLE; }),
              MENU_NEW_GAME);
    EXPECT_FALSE(titleSeen);  // the title and the loading picture are left empty
    if (drawPixels) {
        // A pixel inside the loading picture's spot must not show its colour.
        EXPECT_NE(drawPixels[MENU_LOADING_Y * drawPitch + MENU_LOADING_X + 1], LOADING);
    }
    // A FLX whose chunk lengths break off.
    m = MenuMembers();
    for (auto& member : m)
        if (member.name == "D1.FLX") {
            // Bytes 22 and 23 of the animation are set to 0xF0 and 0xFF.
            member.data[20 + 2] = 0xF0;
            member.data[20 + 3] = 0xFF;
        }
    ASSERT_NO_FATAL_FAILURE(WriteMenu(m));
    EXPECT_EQ(Run([] { guiForcedItem.store(3); }), MENU_LOAD_GAME);
    // No MENU.PAK at all: a plain menu that still works.
    std::remove((dir_ / "MENU.PAK").c_str());
    EXPECT_EQ(Run([] { guiForcedItem.store(4); }), MENU_QUIT);
}

// The timer's counting with the menu's state set by hand.
class MenuTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMainMenu();
        screenUpdateEnabled.store(1);
        menuDrawEnabled.store(1);
        menuReady.store(1);
        videoFlags = VIDEO_FULL_SCREEN;
    }
    void TearDown() override {
        ResetMainMenu();
        videoFlags = 0;
    }
};

// From 4, moving right raises the tilt one step per 7 ticks up to 8. At rest it falls back to 4.
// Two leftward moves take it to 2.
TEST_F(MenuTimerTest, PointerTiltsWithTheMouseAndComesBackToRest) {
    tilt.store(4);
    int32_t x = 100;
    mouseX.store(x);
    menuLastMouseX.store(x);
    std::vector<uint16_t> tilts;
    for (int tick = 0; tick < 7 * 10; ++tick) {
        if (tick % 7 == 0) mouseX.store(x += 15);  // moving right
        MenuTimerTick();
        if (tick % 7 == 6) tilts.push_back(tilt.load());
    }
    EXPECT_EQ(tilts, (std::vector<uint16_t>{5, 6, 7, 8, 8, 8, 8, 8, 8, 8}));
    tilts.clear();
    for (int tick = 0; tick < 7 * 6; ++tick) {  // the mouse rests
        MenuTimerTick();
        if (tick % 7 == 6) tilts.push_back(tilt.load());
    }
    EXPECT_EQ(tilts, (std::vector<uint16_t>{7, 6, 5, 4, 4, 4}));
    for (int tick = 0; tick < 7 * 2; ++tick) {
        if (tick % 7 == 0) mouseX.store(x -= 15);
        MenuTimerTick();
    }
    EXPECT_EQ(tilt.load(), 2);
}

// In a window, every third tick: the pointer outside lets go of the buttons
// and shows the system's arrow; back inside it hides the arrow again.
TEST_F(MenuTimerTest, PointerOutsideTheWindowReleasesTheButtonsOnEveryThirdTick) {
    videoFlags = VIDEO_WINDOWED;
    hideSystemCursor.store(1);
    platform::SetPointerInsideClientArea(false);
    mouseButtons.store(1);
    mouseLeft.store(1);
    MenuTimerTick();  // test 0
    EXPECT_EQ(mouseButtons.load(), 0u);
    EXPECT_EQ(mouseLeft.load(), 0u);
    EXPECT_EQ(hideSystemCursor.load(), 0u);
    platform::SetPointerInsideClientArea(true);
    MenuTimerTick();
    MenuTimerTick();
    EXPECT_EQ(hideSystemCursor.load(), 0u) << "ticks 1 and 2 test nothing";
    MenuTimerTick();
    EXPECT_EQ(hideSystemCursor.load(), 1u);
    platform::WindowMessage m;
    // Drains whatever the ticks queued, so the next test starts with an empty queue.
    while (platform::PeekMessage() && platform::GetMessage(m)) {
    }
}

TEST_F(MenuTimerTest, BlinkingPictureShowsSixTicksOfTwelve) {
    int visible = 0;
    for (int tick = 0; tick < 120; ++tick) {
        MenuTimerTick();
        // Over 120 ticks, 60 are visible, six of every twelve.
        visible += blinkVisible.load();
    }
    EXPECT_EQ(visible, 60);
    // Nothing counts while the GUI redraws or the window is not ready.
    menuReady.store(0);
    // With menuReady 0 the tick leaves the count alone.
    const uint16_t before = blinkCount.load();
    MenuTimerTick();
    EXPECT_EQ(blinkCount.load(), before);
}

TEST(MainMenuScreen, DissolveSetsEveryPixelOnce) {
    testsupport::MemorySurface surface(0xDEAD);
    testsupport::OwnedPicture pic(640, 480);
    // The values run from 1 to 5271, all nonzero and within 16 bits, so a pixel left unset or
    // black is seen.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) pic.at(x, y) = uint16_t(x * 3 + y * 7 + 1);
    menuScreenPicture = pic.pic();
    ScreenDissolveIn();
    menuScreenPicture = nullptr;
    int bad = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) bad += surface.at(x, y) != pic.at(x, y);
    EXPECT_EQ(bad, 0);
    // x 700 lies outside the 640-wide view, so it keeps the fill 0xDEAD.
    EXPECT_EQ(surface.at(700, 10), 0xDEAD);  // nothing outside the view
    ScreenWipeOut();
    // After the wipe, column 17 is checked from top to bottom for black.
    for (int y = 0; y < 480; ++y) bad += surface.at(17, y) != 0;
    EXPECT_EQ(bad, 0);
}

}  // namespace
