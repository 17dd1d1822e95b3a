/*
 * Runs the in-game menu and the panels it opens: game options, audio options, an About panel with
 * scrolling credits, and the quit confirmation. Each panel opens a GUI window and polls it,
 * copying each changed control into config and setting guiActive back to 1, until Esc, its
 * MainMenu button or a quit request; it then saves the settings. The credits are lines of the
 * TEKST.COD text drawn into a strip picture shown as a sprite. ScrollCredits, run by a worker
 * timer slot only while AboutPanel waits, moves the strip up and draws the next line when due.
 * AboutPanel must fill the strip and text before starting the slot, and stop the slot before
 * removing the sprite.
 */
#include "game/Menus.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/Files.h"
#include "engine/Fonts.h"
#include "engine/Gui.h"
#include "engine/GuiPoll.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "engine/Text.h"
#include "engine/Timers.h"
#include "game/GameFlow.h"
#include "game/Inventory.h"
#include "game/Resources.h"
#include "game/SaveGame.h"
#include "game/Texts.h"
#include "scene/Cursor.h"
#include "scene/GameClock.h"
#include "scene/HeroSprites.h"
#include "script/Variables.h"
#include "sound/Device.h"
#include "sound/Music.h"

// 1 after the music slider went below 5 and stopped the music; only a value above 5 restarts it.
uint16_t musicStoppedByPanel = 0;
// Ends GameMenu's loop.
uint8_t newGameRequested = 0;
uint8_t optionsMenuRequested = 0;
uint8_t menuPointerOn = 0;
// ScrollCredits scrolls only while this is 1.
std::atomic<uint16_t> creditsRunning{0};
// Calls left before scrolling resumes: CREDITS_PAUSE at start and after a line marked '!'.
uint16_t creditsPause = 0;
// Counts eligible calls; the strip moves on every fifth.
uint16_t creditsStepCount = 0;
// Scroll steps the current line occupies (13 for a heading, 9 otherwise) before the next one is
// drawn.
uint16_t creditsLineStep = 0;
uint16_t creditsLineCount = 0;
uint16_t creditsLayer = NO_SPRITE;

namespace {

constexpr uint16_t YELLOW = 0xFFE0;
constexpr uint16_t WHITE = 0xFFFF;
constexpr uint16_t OUTLINE = 1;
constexpr uint16_t CREDITS_DEPTH = 1950;
constexpr uint16_t CREDITS_PAUSE = 300;
constexpr int16_t LINE_ROWS = 40;  // room for one drawn line of either font

// Strip: the picture header (2 words) and 400 x 192 pixels.
std::vector<uint16_t> strip(2 + size_t(CREDITS_WIDTH) * CREDITS_BUFFER_ROWS, 0);
// Eight rows of pixels that are fed from the strip's lower rows and copied back a few steps later.
uint16_t side[8 * CREDITS_WIDTH];
std::vector<char> creditsText;
// Read position in creditsText, shared by ReadTextLine and DrawCreditsLine.
size_t creditsPos = 0;

// Pixel row r, past the picture's two header words.
uint16_t* Row(int r) { return strip.data() + 2 + size_t(r) * CREDITS_WIDTH; }
const Picture* StripPicture() { return reinterpret_cast<const Picture*>(strip.data()); }

// Zero pixels stay 0, so transparency survives the shading.
void ShadeRow(uint16_t* row, int level) {
    for (int x = 0; x < CREDITS_WIDTH; ++x)
        if (row[x]) row[x] = ShadeColour(row[x], level);
}

const char* Text(int slot) { return messageTexts[slot]; }

void Title(uint16_t win, int16_t y, int slot) { GuiPrint(win, 1, 0, y, OUTLINE, YELLOW, FONT_LARGE, "%s", Text(slot)); }

void Label(uint16_t win, int16_t y, int slot) {
    GuiPrint(win, 0, 15, y, guiColours[0], guiColours[1], FONT_LARGE, "%s", Text(slot));
}

// A 52 x 28 on/off control labelled with texts 25 and 24.
void Toggle(uint16_t win, uint16_t x, uint16_t y, uint16_t state, const char* name) {
    GuiAddToggle(win, x, y, 52, 28, state, 1, FONT_LARGE, Text(25), Text(24), name);
}

// Ties a control's name to the config word it writes.
struct Field {
    const char* name;
    uint16_t* value;
};

// Leaves a panel's loop: Esc, "MainMenu", or a quit request.
bool PanelDone(uint16_t win, const char* result) {
    return guiActive.load() != 1 || GuiNameIs(win, "MainMenu", result) || PumpMessages() != 0;
}

// A sample starts on channels 1 and 2 only when neither is playing; otherwise only their level
// changes, so dragging the slider does not restart the sound.
void PlayOnTestChannels(const SampleRecord& sound, uint16_t value) {
    if (!IsChannelPlaying(1) && !IsChannelPlaying(2)) {
        PlaySample(1, sound, value);
        PlaySample(2, sound, value);
    } else {
        SetChannelLevel(1, value);
        SetChannelLevel(2, value);
    }
}

}  // namespace

uint16_t* CreditsStripPixels() { return Row(0); }

// A value below 5 stops the music once and zeroes musicVolume. A value above 5, with the music
// stopped by the panel and sound and music enabled, restarts the current track. TR02 tracks
// restart as TR02-22.PMS with fade-in step 1, and others start without a fade. Example: 3 stops
// it, 4 and 5 keep it silent, and 6 restarts it.
void SetPanelMusicVolume(uint16_t value) {
    musicVolume.store(int16_t(value));
    config.MusicVol = value;
    if (value < 5 && !musicStoppedByPanel) {
        StopMusic(0);
        musicStoppedByPanel = 1;
        musicVolume.store(0);
    }
    if (config.MusicVol > 5 && musicStoppedByPanel && config.soundOn && musicEnabled) {
        char track[MUSIC_NAME_SIZE];
        std::memcpy(track, musicTrackName, sizeof track);
        // The track name is copied and cut so it always ends in a zero.
        track[MUSIC_NAME_SIZE - 1] = 0;
        if (std::strncmp(track, "TR02", 4) == 0) {
            MakeMusicPath(musicPath, "TR02-22.PMS");
            PlayMusic(musicPath, "TR02-22.PMS", 0, 1);
        } else {
            MakeMusicPath(musicPath, track);
            PlayMusic(musicPath, track, 0, 0);
        }
        musicStoppedByPanel = 0;
        musicVolume.store(int16_t(value));
    }
}

// Called while a slider is dragged, once BindMenus sets the hook. Music changes channel 5 only
// while the panel has not stopped it.
void AudioSliderMoved(const char* name, uint16_t value) {
    if (std::strcmp(name, "MusicVol") == 0) {
        if (!musicStoppedByPanel) SetChannelLevel(5, value);
    } else if (std::strcmp(name, "SFXVol") == 0) {
        PlayOnTestChannels(sfxTestSound, value);
    } else if (std::strcmp(name, "TalkVol") == 0) {
        PlayOnTestChannels(talkTestSound, value);
    }
}

// The window is left open on return, and GameMenu closes it as win + 1. Settings are saved once,
// when the loop ends.
void GameOptionsPanel() {
    const uint16_t win = GuiOpenWindow(0, 0, 500, 306, 1);
    if (!win) return;
    Title(win, 16, 20);
    Label(win, 68, 21);
    Label(win, 112, 22);
    Label(win, 156, 23);
    Label(win, 200, 37);
    GuiAddButton(win, 170, 252, 160, 32, 1, FONT_LARGE, Text(26), "MainMenu");
    GuiAddSlider(win, 253, 75, 6, config.WalkSpeed, "WalkSpeed");
    Toggle(win, 253, 110, config.TalkOnOff, "TalkOnOff");
    Toggle(win, 253, 154, config.DialogOnOff, "DialogOnOff");
    Toggle(win, 253, 198, config.BulletOnOff, "BulletOnOff");
    const Field fields[] = {{"WalkSpeed", &config.WalkSpeed},
                            {"TalkOnOff", &config.TalkOnOff},
                            {"DialogOnOff", &config.DialogOnOff},
                            {"BulletOnOff", &config.BulletOnOff}};
    for (;;) {
        const char* result = GuiPoll(win);
        for (const Field& f : fields)
            if (GuiNameIs(win, f.name, result)) {
                *f.value = GuiGetValue(win, f.name);
                // Setting guiActive back to 1 keeps a changed control from reading as leaving the
                // panel.
                guiActive.store(1);
            }
        if (PanelDone(win, result)) break;
    }
    SettingsSave();
}

void AudioOptionsPanel() {
    const uint16_t win = GuiOpenWindow(0, 0, 520, 380, 1);
    if (!win) return;
    Title(win, 16, 27);
    Label(win, 68, 28);
    Label(win, 112, 29);
    Label(win, 156, 30);
    Label(win, 200, 38);
    Label(win, 244, 45);
    Label(win, 288, 44);
    GuiAddButton(win, 180, 330, 160, 32, 1, FONT_LARGE, Text(26), "MainMenu");
    GuiAddSlider(win, 273, 75, 64, config.MusicVol, "MusicVol");
    GuiAddSlider(win, 273, 119, 64, config.SFXVol, "SFXVol");
    GuiAddSlider(win, 273, 163, 64, config.TalkVol, "TalkVol");
    Toggle(win, 370, 198, config.RevStereoOnOff, "RevStereoOnOff");
    Toggle(win, 370, 242, config.SurroundOnOff, "SurroundOnOff");
    Toggle(win, 370, 288, config.MusDownOnOff, "MusDownOnOff");
    for (;;) {
        const char* result = GuiPoll(win);
        auto is = [&](const char* name) { return GuiNameIs(win, name, result) != 0; };
        if (is("RevStereoOnOff")) {
            config.RevStereoOnOff = GuiGetValue(win, "RevStereoOnOff");
            // The reversed-stereo setting also flips the live stereo order at once.
            ToggleStereoSwap();
            guiActive.store(1);
        } else if (is("SurroundOnOff")) {
            config.SurroundOnOff = GuiGetValue(win, "SurroundOnOff");
            stereoSurround.store(config.SurroundOnOff);
            guiActive.store(1);
        } else if (is("MusDownOnOff")) {
            config.MusDownOnOff = GuiGetValue(win, "MusDownOnOff");
            guiActive.store(1);
        } else if (is("SFXVol")) {
            config.SFXVol = GuiGetValue(win, "SFXVol");
            guiActive.store(1);
        } else if (is("TalkVol")) {
            config.TalkVol = GuiGetValue(win, "TalkVol");
            guiActive.store(1);
        } else if (is("MusicVol")) {
            // Music goes through SetPanelMusicVolume, which may stop or restart the track.
            SetPanelMusicVolume(GuiGetValue(win, "MusicVol"));
            guiActive.store(1);
        }
        if (PanelDone(win, result)) break;
    }
    SettingsSave();
}

void SetCreditsText(const char* text, size_t length) {
    creditsText.assign(text, text + length);
    creditsPos = 0;
}

// Bytes below 14 separate lines. It skips separators, copies the line up to cap - 1 bytes and
// drops the rest of a longer line, then skips the following separators. Example: "AB\r\n\r\nC"
// gives "AB" and leaves the position on 'C'. It returns false when no text is left or cap is 0;
// the length always comes from creditsText.
bool ReadTextLine(const char* text, char* out, size_t cap) {
    const size_t len = creditsText.size();
    while (creditsPos < len && uint8_t(text[creditsPos]) < 14) ++creditsPos;
    if (creditsPos >= len || cap == 0) return false;
    size_t n = 0;
    while (creditsPos < len && uint8_t(text[creditsPos]) > 13) {
        if (n + 1 < cap) out[n++] = text[creditsPos];
        ++creditsPos;
    }
    out[n] = 0;
    while (creditsPos < len && uint8_t(text[creditsPos]) < 14) ++creditsPos;
    return true;
}

// The first character '=' marks a large-font heading with step 13; any other line uses font 1 and
// step 9. A second character '!' on a non-heading line starts a pause, and '1' makes the line
// yellow, else white. The text starts at the third character. Example: "=1TITLE" is a yellow
// heading "TITLE". Empty text or no line gives 9.
uint16_t DrawCreditsLine(int16_t y) {
    if (creditsText.empty()) return 9;
    if (creditsPos >= creditsText.size()) creditsPos = 0;  // the credits repeat without end
    char line[PRINT_BUFFER_SIZE] = {};
    if (!ReadTextLine(creditsText.data(), line, sizeof line)) return 9;
    const bool heading = line[0] == '=';
    const int font = heading ? FONT_LARGE : 1;
    const uint16_t step = heading ? 13 : 9;
    if (!heading && line[1] == '!') creditsPause = CREDITS_PAUSE;
    const uint16_t colour = line[1] == '1' ? YELLOW : WHITE;
    const char* shown = std::strlen(line) > 2 ? line + 2 : "";
    // Drawn into a line buffer first, so that a line never reaches past the
    // strip's rows or its width.
    static uint16_t lineRows[(LINE_ROWS + 8) * CREDITS_WIDTH * 2];
    std::memset(lineRows, 0, sizeof lineRows);
    char text[PRINT_BUFFER_SIZE];
    std::snprintf(text, sizeof text, "%s", shown);
    while (text[0] && TextWidth(font, text) > CREDITS_WIDTH) text[std::strlen(text) - 1] = 0;
    const int16_t x = int16_t(GuiCentre(CREDITS_WIDTH, TextWidth(font, text)));
    PrintInBox(x, 0, OUTLINE, colour, CREDITS_WIDTH * 2, font, lineRows, nullptr, "%s", text);
    // Rows that fall outside the strip are skipped, and only nonzero pixels are copied, so
    // overlapping lines keep each other's pixels.
    for (int r = 0; r < LINE_ROWS; ++r) {
        const int dst = y + r;
        if (dst < 0 || dst >= CREDITS_BUFFER_ROWS) continue;
        const uint16_t* src = lineRows + size_t(r) * CREDITS_WIDTH * 2;
        uint16_t* d = Row(dst);
        for (int i = 0; i < CREDITS_WIDTH; ++i)
            if (src[i]) d[i] = src[i];
    }
    return step;
}

void ScrollCredits() {
    // Runs only while creditsGate is 0 and sets it to 1, so it does nothing again until the gate
    // is cleared.
    if (creditsGate.load() > 0) return;
    creditsGate.store(1);
    const bool running = creditsRunning.load() == 1;
    if (creditsPause > 0 && running) --creditsPause;
    if (creditsPause != 0 || !running) return;
    if (++creditsStepCount <= 4 || guiBusy.load() != 0) return;
    creditsStepCount = 0;

    // Each step moves the strip up two rows and fades the top six rows, darkest at the top edge.
    std::memmove(Row(0), Row(2), sizeof(uint16_t) * CREDITS_WIDTH * 188);
    static const int topLevels[6] = {12, 10, 8, 6, 4, 2};
    for (int r = 0; r < 6; ++r) ShadeRow(Row(r), topLevels[r]);
    // The two rows at 158 enter the side buffer, its oldest six rows are written back at 153, and
    // it shifts up two rows; rows 155..159 are then faded toward the bottom edge.
    std::memcpy(side + 6 * CREDITS_WIDTH, Row(158), sizeof(uint16_t) * CREDITS_WIDTH * 2);
    std::memcpy(Row(153), side, sizeof(uint16_t) * CREDITS_WIDTH * 6);
    std::memmove(side, side + 2 * CREDITS_WIDTH, sizeof(uint16_t) * CREDITS_WIDTH * 6);
    static const int bottomLevels[5] = {4, 8, 12, 16, 20};
    for (int r = 0; r < 5; ++r) ShadeRow(Row(155 + r), bottomLevels[r]);
    // New lines are drawn at CREDITS_ROWS, the picture's height, below the shown rows. At two rows
    // a step, a 9-step line takes 18 rows and a heading 26.
    if (creditsLineCount == creditsLineStep) {
        creditsLineStep = DrawCreditsLine(CREDITS_ROWS);
        creditsLineCount = 0;
    }
    ++creditsLineCount;
    // Re-placed at viewX + 120, so the strip follows the view.
    if (creditsLayer != NO_SPRITE) MoveSprite(creditsLayer, int16_t(viewX.load() + 120), 194, StripPicture(), 16.0f);
}

void AboutPanel() {
    const uint16_t win = GuiOpenWindow(0, 0, 460, 340, 1);
    if (!win) return;
    cursorParked = 1;
    menuPointerOn = 1;
    const char* pictures[2] = {"NOLBM.BM", "COPBM.BM"};
    const int16_t at[2][2] = {{0, 16}, {26, 94}};
    for (int i = 0; i < 2; ++i) {
        void* buffer = nullptr;
        const int32_t size = LoadResourceFile(pictures[i], buffer);
        const auto* pic = static_cast<const Picture*>(buffer);
        // A picture is drawn only when the file holds all the pixels its header claims; it is
        // centred with a per-picture offset.
        if (pic && size >= 4 && size_t(size) >= 4 + size_t(pic->width) * pic->height * 2)
            GuiDrawPicture(win, int16_t(GuiCentre(460, pic->width) + at[i][0]), at[i][1], pic);
        std::free(buffer);
    }
    GuiAddButton(win, 180, 290, 100, 32, 1, FONT_LARGE, Text(35), "AboutOk");

    // Fresh strip: zero pixels and a header of CREDITS_WIDTH by CREDITS_ROWS.
    std::fill(strip.begin(), strip.end(), 0);
    strip[0] = uint16_t(CREDITS_WIDTH);
    strip[1] = uint16_t(CREDITS_ROWS);
    std::memset(side, 0, sizeof side);
    if (LoadTextMember(resourcePak, "TEKST.COD", true) > 0)
        SetCreditsText(textBuffer, size_t(textLen));
    else
        SetCreditsText("", 0);
    creditsLineStep = creditsLineCount = 0;
    creditsPause = CREDITS_PAUSE;
    int16_t y = 0;
    // The first eight lines are drawn at once, each 2 x step rows below the last, matching the two
    // rows per scroll step.
    for (int i = 0; i < 8; ++i) y = int16_t(y + 2 * DrawCreditsLine(y));

    creditsLayer = AddSprite(StripPicture(), CREDITS_DEPTH, 16.0f, 0, 0, 1016, 480, 0);
    MoveSprite(creditsLayer, int16_t(viewX.load() + 120), 194, StripPicture(), 16.0f);
    guiForcedItem.store(GuiFindItem(win, "AboutOk"));
    GuiPoll(win);

    // The gate and running flag are set before the slot starts, so scrolling begins only once the
    // gate is cleared. Scrolling is stopped right after the second poll returns, and running is
    // cleared before the slot stops so no late call scrolls.
    creditsGate.store(1);
    creditsRunning.store(1);
    StartTimerSlot(TIMER_SLOT_CREDITS, 2, ScrollCredits, TIMER_KIND_WORKER);
    GuiPoll(win);
    creditsRunning.store(0);
    StopTimerSlot(TIMER_SLOT_CREDITS);

    // Removed only after the timer slot is stopped, since ScrollCredits moves it.
    RemoveSprite(creditsLayer);
    creditsLayer = NO_SPRITE;
    GuiCloseWindow(win);
    menuPointerOn = 0;
    cursorParked = 0;
}

// The first confirmed quit ends the GUI loops and asks for the closing scene without restoring the
// hero's position. A confirmation once that is already set exits the program.
void QuitConfirm() {
    const int yes = GuiConfirmBox(Text(31), FONT_LARGE, 1, Text(32), Text(33), guiColours[0], guiColours[1]);
    if (!yes) return;
    quitConfirmed = 1;
    if (quitToClosingScene == 0) {
        guiActive.store(0);
        quitToClosingScene = 1;
        restoreHeroPosition = 0;
    } else {
        ExitProgram("OK. Bye!");
    }
}

// Loops until guiActive is 0, a game was just loaded, or a new game is requested. Load keeps the
// menu active, so only a completed load leaves. NewGame resets the action set, inventory and
// variables, and the hero sprites when they are loaded.
void GameMenu() {
    const uint16_t win = GuiOpenWindow(0, 0, 440, 380, 1);
    if (!win) return;
    Title(win, 14, 0);
    const struct {
        const char* name;
        int slot;
        uint16_t y;
    } buttons[] = {{"NewGame", 36, 55},   {"Load", 1, 92},   {"Save", 2, 129}, {"GameCtrl", 3, 166},
                   {"AudioCtrl", 4, 203}, {"About", 34, 240}, {"Quit", 5, 277}, {"Resume", 6, 325}};
    const uint16_t x = uint16_t(GuiCentre(440, 370) - 1);
    for (const auto& b : buttons) GuiAddButton(win, x, b.y, 370, 33, 1, FONT_LARGE, Text(b.slot), b.name);
    do {
        const char* result = GuiPoll(win);
        auto is = [&](const char* name) { return GuiNameIs(win, name, result) != 0; };
        if (is("Load")) {
            LoadGameAction();
            guiActive.store(1);
        } else if (is("Save")) {
            SaveGameAction();
        } else if (is("GameCtrl")) {
            GameOptionsPanel();
            // The options panel's window was opened right after this one, so it is closed here as
            // win + 1.
            GuiCloseWindow(uint16_t(win + 1));
            guiActive.store(1);
        } else if (is("AudioCtrl")) {
            AudioOptionsPanel();
            GuiCloseWindow(uint16_t(win + 1));
            guiActive.store(1);
        } else if (is("About")) {
            AboutPanel();
        } else if (is("NewGame")) {
            newGameRequested = 1;
            UseNormalActionSet();
            ClearInventory();
            LoadVariables();
            if (heroSpritesW) LoadHeroSprites();
        } else if (is("Quit")) {
            QuitConfirm();
        } else if (is("Resume") || guiActive.load() == 0) {
            guiActive.store(0);
        }
    } while (guiActive.load() != 0 && !gameJustLoaded && !newGameRequested);
    // The easy version starts every new game with the gun action set and GUN set to 1.
    if (newGameRequested && easyVersion) {
        UseGunActionSet();
        SetVariableByName("GUN", 1);
    }
    GuiCloseWindow(win);
    WaitMs(10);
}

// Must be called for the audio sliders to play their test sounds while dragged.
void BindMenus() { guiSliderMoved = AudioSliderMoved; }

// The strip and the side rows are not touched here, since AboutPanel refills both each time it
// opens.
void ResetMenus() {
    musicStoppedByPanel = 0;
    newGameRequested = optionsMenuRequested = menuPointerOn = 0;
    creditsRunning.store(0);
    creditsPause = creditsStepCount = creditsLineStep = creditsLineCount = 0;
    creditsLayer = NO_SPRITE;
    creditsText.clear();
    creditsPos = 0;
}
