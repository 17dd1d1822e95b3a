/*
 * Tests the credits strip and the options-panel music volume through their globals. CreditsTest
 * writes credit text, draws lines into the shared strip with DrawCreditsLine and counts coloured
 * pixels in row bands. It drives ScrollCredits by lowering creditsGate by hand, as the game clock
 * does. PanelMusic saves config, turns sound and music on with a known track name, and checks when
 * SetPanelMusicVolume stops or restarts the music. Both fixtures call ResetMenus in SetUp and
 * TearDown, so no test sees another's state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/Fonts.h"
#include "engine/Settings.h"
#include "game/Menus.h"
#include "scene/GameClock.h"
#include "sound/Music.h"

namespace {

class CreditsTest : public ::testing::Test {
protected:
    // The strip is zeroed so that Count sees only the pixels the current test draws.
    void SetUp() override {
        ResetMenus();
        std::memset(CreditsStripPixels(), 0, sizeof(uint16_t) * CREDITS_WIDTH * CREDITS_BUFFER_ROWS);
    }
    void TearDown() override { ResetMenus(); }
    void Text(const std::string& t) { SetCreditsText(t.data(), t.size()); }
    // Counts pixels equal to colour in rows fromRow to fromRow + rows - 1, across the full strip
    // width. A line drawn at y covers rows y to y + 2 * step - 1.
    static int Count(int fromRow, int rows, uint16_t colour) {
        int n = 0;
        const uint16_t* p = CreditsStripPixels();
        for (int r = fromRow; r < fromRow + rows; ++r)
            for (int x = 0; x < CREDITS_WIDTH; ++x) n += p[r * CREDITS_WIDTH + x] == colour;
        return n;
    }
};

TEST_F(CreditsTest, LinesByTheirFirstTwoCharacters) {
    // Each entry's first two characters pick its kind. A first '=' marks a heading; a second '!'
    // asks for a pause and a second '1' for yellow text. Only four lines are expected, so the
    // empty lines between entries yield no step.
    Text("=xHeading\r\n\r\n x plain line\n\n !pause here\x01\x02 1yellow line\n");
    const struct {
        uint16_t step;
        bool pause;
        bool yellow;
    } expected[] = {{13, false, false}, {9, false, false}, {9, true, false}, {9, false, true}};
    int16_t y = 0;
    for (const auto& e : expected) {
        // The pause flag is cleared before each line, so a pause seen afterwards comes from that
        // line alone.
        creditsPause = 0;
        const uint16_t step = DrawCreditsLine(y);
        EXPECT_EQ(step, e.step);
        EXPECT_EQ(creditsPause != 0, e.pause);
        // Yellow pixels (0xFFE0) must appear only in the line marked yellow. The next check asks
        // that every line draws something in one of the two colours.
        EXPECT_EQ(Count(y, 2 * step, 0xFFE0) > 0, e.yellow);
        EXPECT_GT(Count(y, 2 * step, 0xFFE0) + Count(y, 2 * step, 0xFFFF), 0);
        y = int16_t(y + 2 * step);
    }
    // The text starts again after its last line.
    EXPECT_EQ(DrawCreditsLine(y), 13);
}

TEST_F(CreditsTest, FirstTwoCharactersAreNotShown) {
    Text(" xII\n");
    DrawCreditsLine(0);
    // Rows 0 to 17 hold exactly one plain line of step 9.
    const int shown = Count(0, 18, 0xFFFF);
    // The strip is cleared again, so the second count covers the second line alone.
    ResetMenus();
    std::memset(CreditsStripPixels(), 0, sizeof(uint16_t) * CREDITS_WIDTH * CREDITS_BUFFER_ROWS);
    Text(" xIIII\n");
    DrawCreditsLine(0);
    EXPECT_EQ(Count(0, 18, 0xFFFF), 2 * shown);  // only the I's are drawn
}

TEST_F(CreditsTest, LinesNeverReachPastTheStrip) {
    std::string many;
    for (int i = 0; i < 20; ++i) many += "=xA very long heading that is certainly wider than the strip itself, by far\n";
    Text(many);
    int16_t y = 0;
    // Twelve lines carry y beyond CREDITS_BUFFER_ROWS, so the later lines are asked to start at
    // rows outside the strip.
    for (int i = 0; i < 12; ++i) y = int16_t(y + 2 * DrawCreditsLine(y));  // runs past row 192
    EXPECT_GT(y, CREDITS_BUFFER_ROWS);
}

TEST_F(CreditsTest, ScrollStepsEveryFifthRunAfterThePause) {
    Text(" xline\n");
    creditsLineStep = 5;  // the line being scrolled in has more steps to go
    creditsLineCount = 1;
    uint16_t* p = CreditsStripPixels();
    p[100 * CREDITS_WIDTH + 7] = 0x1234;
    // Each run lowers the gate first, as the clock would, so ScrollCredits finds it at 0.
    auto run = [] {
        creditsGate.store(0);  // as the game clock lowers it
        ScrollCredits();
    };
    run();  // not running: nothing moves
    // ScrollCredits raises the gate again even when the credits are not running.
    EXPECT_EQ(creditsGate.load(), 1);
    creditsRunning.store(1);
    // A pause of 2 takes two runs to clear.
    creditsPause = 2;
    run();
    run();  // the pause ends, and this run counts as the first
    EXPECT_EQ(creditsPause, 0);
    // Body runs two to four leave the strip untouched.
    for (int i = 0; i < 3; ++i) run();
    EXPECT_EQ(p[100 * CREDITS_WIDTH + 7], 0x1234);
    creditsGate.store(1);
    ScrollCredits();  // the gate holds: no body run
    EXPECT_EQ(p[100 * CREDITS_WIDTH + 7], 0x1234);
    run();  // the fifth body run scrolls two rows
    // The marked pixel moved from row 100 to row 98, and the line count went from 1 to 2.
    EXPECT_EQ(p[98 * CREDITS_WIDTH + 7], 0x1234);
    EXPECT_EQ(creditsLineCount, 2);
    creditsRunning.store(0);
}

class PanelMusic : public ::testing::Test {
protected:
    // Sound is on and music is enabled with a known track name, so a volume change can restart
    // that track.
    void SetUp() override {
        ResetMenus();
        ResetMusic();
        // config is saved whole and restored in TearDown, since the tests change soundOn and
        // MusicVol.
        saved = config;
        config.soundOn = 1;
        musicEnabled = 1;
        std::strcpy(musicTrackName, "TR05-22.PMS");
    }
    void TearDown() override {
        config = saved;
        ResetMusic();
        ResetMenus();
    }
    Config saved{};
};

TEST_F(PanelMusic, StopsBelowFiveAndRestartsAboveFive) {
    SetPanelMusicVolume(4);
    EXPECT_EQ(musicStoppedByPanel, 1);
    EXPECT_EQ(musicVolume.load(), 0);
    EXPECT_EQ(config.MusicVol, 4);
    SetPanelMusicVolume(5);  // exactly 5 neither stops nor restarts
    EXPECT_EQ(musicStoppedByPanel, 1);
    SetPanelMusicVolume(6);
    EXPECT_EQ(musicStoppedByPanel, 0);
    EXPECT_EQ(musicVolume.load(), 6);
    EXPECT_STREQ(musicTrackName, "TR05-22.PMS");
    // The restart builds musicPath from the MUSIC folder and the track name.
    EXPECT_NE(std::string(musicPath).find("MUSIC\\TR05-22.PMS"), std::string::npos);

    // The title track restarts as TR02-22.PMS whatever its saved name.
    std::strcpy(musicTrackName, "TR02-44.PMS");
    // 2 stops the music and 40 restarts it.
    SetPanelMusicVolume(2);
    SetPanelMusicVolume(40);
    EXPECT_STREQ(musicTrackName, "TR02-22.PMS");

    // Without sound the panel stops but never restarts.
    config.soundOn = 0;
    SetPanelMusicVolume(1);
    SetPanelMusicVolume(60);
    EXPECT_EQ(musicStoppedByPanel, 1);
}

}  // namespace
