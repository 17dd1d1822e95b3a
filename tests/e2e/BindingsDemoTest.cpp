// The demo game runs headless with the program's own bindings (BindProgram,
// as main calls it): WAITWHILEEFFECT waits for the scene sound, an unknown
// command is reported on screen and waits for a key, the about panel closes
// by a click on its Ok button and scrolls every credits line whole, and both
// option panels of the game menu store what the player changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Gui.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Text.h"
#include "engine/Timers.h"
#include "game/GameFlow.h"
#include "game/Menus.h"
#include "game/ProgramBindings.h"
#include "platform/Audio.h"
#include "platform/SettingsStore.h"
#include "platform/Window.h"
#include "scene/SceneSounds.h"
#include "script/Compiler.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "sound/Device.h"
#include "sound/Effects.h"
#include "support/DemoPlay.h"
#include "support/DemoPlayer.h"
#include "support/SessionDriver.h"
#include "tools/lib/MacroDump.h"
#include "tools/lib/Pak.h"

namespace {

using namespace session;
using namespace demoplay;

constexpr int32_t USB_ENTER = 40;

Step Polls(int n) {
    auto left = std::make_shared<int>(n);
    return [left] { return --*left <= 0; };
}

// Replaces the scene's macros with source, compiled as the scene's file is.
void CompileSceneMacros(const std::string& source) {
    ASSERT_TRUE(LoadMacroSource(nbtools::BytesOf(source), "SC001.MCC", false));
    CompileLoadedMacros();
}

// Waits for the item, points the drawn arrow's tip at its middle and clicks
// it with window messages, as the player's mouse does.
std::vector<Step> ClickItem(const char* name) {
    Player p;
    p.ClickGuiItemByTheArrowTip(name, Middle);
    return std::move(p.steps);
}

// Drags the knob of the slider named name 30 pixels towards its middle with
// the button held; whileHeld runs before the release.
std::vector<Step> DragKnob(const char* name, std::function<void()> whileHeld) {
    Player p;
    p.DragKnobByTheArrowTip(name, 30, std::move(whileHeld));
    return std::move(p.steps);
}

std::vector<Step> Join(std::vector<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (auto& p : parts)
        for (auto& s : p) all.push_back(std::move(s));
    return all;
}

class BindingsDemoTest : public DemoSessionTest {
protected:
    BindingsDemoTest() { sound_ = true; }
};

TEST_F(BindingsDemoTest, WaitWhileEffectHoldsTheMacroUntilTheSoundEnds) {
    int16_t sound = -1;
    Play({Frames(10),
          Do([&] {
              sound = FindSoundByName("PTAK.SND");
              ASSERT_GE(sound, 0);
              CompileSceneMacros("[T]\nEFFECT PTAK.SND 0 0 30\nWAITWHILEEFFECT PTAK.SND\nLET OCHR 1\n");
              SetVariableByName("OCHR", 0);
              StartMacroByName("T");
          }),
          Frames(5),
          Do([&] {
              EXPECT_TRUE(SceneSoundStillPlaying(sound));
              EXPECT_EQ(GetVariableByName("OCHR"), 0) << "the macro waits while the sound plays";
          }),
          // The device plays on, 50 ms a poll, with the sound layer's tick
          // after each; the macro goes on once the sound has ended.
          [] {
              platform::AudioHeadlessAdvance(2205);
              platform::AudioHeadlessTakeOutput();
              OnMultimediaTimer(TIMER_SLOT_SOUND);
              return GetVariableByName("OCHR") == 1;
          },
          Do([&] { EXPECT_FALSE(SceneSoundStillPlaying(sound)); })},
         20000);
}

TEST_F(BindingsDemoTest, AnUnknownCommandIsReportedAtRow300AndWaitsForAKey) {
    uint32_t frozenAt = 0;
    auto textShown = [] {
        if (!drawPixels) return false;
        int white = 0, black = 0;
        for (int y = 300; y < 323; ++y)
            for (int x = 0; x < 200; ++x) {
                const uint16_t p = drawPixels[size_t(y) * drawPitch + x + viewX.load()];
                white += p == 0xFFFF;
                black += p == 0;
            }
        return white > 20 && black > 1000;
    };
    Play({Frames(10),
          Do([] {
              CompileSceneMacros("[T]\nINCLUDE OTHER.MCC\nLET OCHR 1\n");
              SetVariableByName("OCHR", 0);
              StartMacroByName("T");
          }),
          textShown,
          Do([&] { frozenAt = frameCounter; }),
          Polls(200),
          Do([&] {
              EXPECT_EQ(frameCounter, frozenAt) << "no frame runs during the key wait";
              EXPECT_EQ(GetVariableByName("OCHR"), 0);
              OnWindowKey({USB_ENTER, true, false});
              InputPollTick();
          }),
          Polls(5),
          Do([] {
              OnWindowKey({USB_ENTER, false, false});
              InputPollTick();
          }),
          [] { return GetVariableByName("OCHR") == 1; },
          Do([&] { EXPECT_GT(frameCounter, frozenAt); })},
         100000);
}

TEST_F(BindingsDemoTest, TheAboutPanelClosesByAClickOnOk) {
    Play(Join({{Frames(10), Do([] { menuAfterFilm = 1; })},
               ClickItem("About"),
               {[] { return menuPointerOn == 1; }},
               ClickItem("AboutOk"),
               {[] { return menuPointerOn == 0; }},
               ClickItem("Resume"),
               {Frames(3)}}),
         200000);
    EXPECT_EQ(menuPointerOn, 0);
}

// One line of the credits as it looks drawn alone: the strip rows from the
// first to the last it colours (none for an empty line).
struct CreditsLine {
    std::string text;
    std::vector<uint16_t> rows;
    size_t firstLit = 0;  // the first coloured pixel in rows
};

// The credits of the game's resource archive, line by line, each drawn
// alone by the game's own line drawing.
std::vector<CreditsLine> CreditsOfTheGame() {
    std::vector<CreditsLine> lines;
    if (LoadTextMember(resourcePak, "TEKST.COD", true) <= 0) return lines;
    const std::string text(textBuffer, size_t(textLen));
    for (size_t i = 0; i < text.size();) {
        size_t j = i;
        while (j < text.size() && uint8_t(text[j]) > 13) ++j;
        if (j > i) lines.push_back({text.substr(i, j - i), {}, 0});
        i = j + 1;
    }
    uint16_t* strip = CreditsStripPixels();
    const size_t w = CREDITS_WIDTH;
    for (CreditsLine& l : lines) {
        std::fill(strip, strip + w * CREDITS_BUFFER_ROWS, uint16_t(0));
        SetCreditsText(l.text.data(), l.text.size());
        DrawCreditsLine(0);
        int first = -1, last = -1;
        for (int r = 0; r < CREDITS_BUFFER_ROWS; ++r)
            if (std::any_of(strip + r * w, strip + (r + 1) * w, [](uint16_t p) { return p != 0; })) {
                if (first < 0) first = r;
                last = r;
            }
        if (first < 0) continue;
        l.rows.assign(strip + size_t(first) * w, strip + size_t(last + 1) * w);
        l.firstLit = size_t(std::find_if(l.rows.begin(), l.rows.end(), [](uint16_t p) { return p != 0; }) -
                            l.rows.begin());
    }
    return lines;
}

// The line shows whole in the strip above the rows the bottom fade rewrites
// (153 on) and below top (the rows the top fade darkens once it scrolls).
bool ShownWhole(const CreditsLine& l, size_t top) {
    if (l.rows.empty()) return true;
    const uint16_t* strip = CreditsStripPixels();
    const size_t w = CREDITS_WIDTH, height = l.rows.size() / w;
    for (size_t y = top; y + height <= 153; ++y) {
        const uint16_t* at = strip + y * w;
        if (at[l.firstLit] == l.rows[l.firstLit] &&
            std::equal(l.rows.begin(), l.rows.end(), at))
            return true;
    }
    return false;
}

// The about panel's credits scroll, as its worker runs them: every line of
// the text passes through the strip whole, the first eight that the panel
// draws at its opening as well as those scrolled in below them.
TEST_F(BindingsDemoTest, TheAboutPanelScrollsEveryCreditsLineWhole) {
    std::vector<CreditsLine> lines;
    std::vector<bool> seen;
    bool scrolled = false;
    Play(Join({{Frames(10), Do([&] {
                    lines = CreditsOfTheGame();
                    ASSERT_GT(lines.size(), 8u) << "more lines than the panel draws at its opening";
                    seen.assign(lines.size(), false);
                }),
                Do([] { menuAfterFilm = 1; })},
               ClickItem("About"),
               {[] { return menuPointerOn == 1 && timerSlotHandle[TIMER_SLOT_CREDITS].load() != TIMER_SLOT_FREE; },
                // The worker runs every 2 ms; its body once per game-clock
                // tick (one message poll). Until the text's last line has
                // shown whole for the first time, before any line repeats.
                [&] {
                    for (size_t k = 0; k < lines.size(); ++k)
                        if (!seen[k]) seen[k] = ShownWhole(lines[k], scrolled ? 6 : 0);
                    const TimerFunction scroll = timerSlotFunction[TIMER_SLOT_CREDITS].load();
                    for (int i = 0; i < 3 && scroll; ++i) scroll();
                    scrolled = true;
                    return seen.back();
                }},
               ClickItem("AboutOk"),
               {[] { return menuPointerOn == 0; }},
               ClickItem("Resume"),
               {Frames(3)}}),
         200000);
    for (size_t k = 0; k < lines.size(); ++k) EXPECT_TRUE(seen[k]) << "line " << k << " \"" << lines[k].text << "\"";
}

TEST_F(BindingsDemoTest, BothOptionPanelsStoreWhatThePlayerChanged) {
    const uint16_t dialogBefore = config.DialogOnOff, musicDownBefore = config.MusDownOnOff;
    const uint16_t effectsBefore = config.SFXVol;
    // The game's key, as an installation leaves it (without one nothing is
    // stored), in a store of this test's own; it starts with the values before.
    TestDir store("options-store");
    setenv("NOLT_SETTINGS_FILE", (store / "settings").c_str(), 1);
    platform::SettingsKey key;
    ASSERT_TRUE(platform::CreateSettingsKey(key, SETTINGS_KEY));
    SettingsSave();
    bool previewPlayed = false;
    Play(Join({{Frames(10), Do([] { menuAfterFilm = 1; })},
               ClickItem("GameCtrl"),
               ClickItem("DialogOnOff"),
               ClickItem("MainMenu"),
               ClickItem("AudioCtrl"),
               ClickItem("MusDownOnOff"),
               // The effects slider plays its test sound while it moves.
               DragKnob("SFXVol", [&] { previewPlayed = IsChannelPlaying(1) && IsChannelPlaying(2); }),
               ClickItem("MainMenu"),
               ClickItem("Resume"),
               {Frames(3)}}),
         300000);
    EXPECT_NE(config.DialogOnOff, dialogBefore);
    EXPECT_NE(config.MusDownOnOff, musicDownBefore);
    EXPECT_NE(config.SFXVol, effectsBefore);
    EXPECT_TRUE(previewPlayed) << "the slider's test sound";
    // What the store holds now.
    Config stored{};
    ASSERT_TRUE(SettingsReadRegistry(stored));
    EXPECT_EQ(stored.DialogOnOff, config.DialogOnOff);
    EXPECT_EQ(stored.MusDownOnOff, config.MusDownOnOff);
    EXPECT_EQ(stored.SFXVol, config.SFXVol);
    unsetenv("NOLT_SETTINGS_FILE");
}

}  // namespace
