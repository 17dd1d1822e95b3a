// The in-game menus: the game menu (F4 or the options button), the game and
// audio control panels that edit Config and store it when they close, the
// about panel with its scrolling credits, and the two-step quit.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

extern uint16_t musicStoppedByPanel;  // the audio panel stopped the music (volume below 5)
extern uint8_t newGameRequested;
extern uint8_t optionsMenuRequested;  // the options button asked for the game menu
extern uint8_t menuPointerOn;         // the pointer is drawn over the about panel

// Credits state (the strip scrolls on the worker of timer slot 3).
constexpr int16_t CREDITS_WIDTH = 400;
constexpr int16_t CREDITS_ROWS = 160;        // shown
constexpr int16_t CREDITS_BUFFER_ROWS = 192;  // with the staging rows below
extern std::atomic<uint16_t> creditsRunning;  // read by the worker while it runs
extern uint16_t creditsPause;
extern uint16_t creditsStepCount;
extern uint16_t creditsLineStep;
extern uint16_t creditsLineCount;
extern uint16_t creditsLayer;  // the strip's sprite
// The strip: a 16-bit picture of 400 x 160 whose pixels run on into the
// staging rows.
uint16_t* CreditsStripPixels();

void GameMenu();
void GameOptionsPanel();
void AudioOptionsPanel();
void AboutPanel();
void QuitConfirm();

// The audio panel's music volume: stops the music below 5, restarts it above
// 5 once the panel has stopped it.
void SetPanelMusicVolume(uint16_t value);
// Live feedback of the audio sliders while they move.
void AudioSliderMoved(const char* name, uint16_t value);

// The credits text (TEKST.COD, descrambled) and its reading.
void SetCreditsText(const char* text, size_t length);
// The next line into out (cap bytes); false when no text is left.
bool ReadTextLine(const char* text, char* out, size_t cap);
// Draws the next line at row y of the strip; the line takes 2 x step rows.
uint16_t DrawCreditsLine(int16_t y);
void ScrollCredits();

// Binds the menus' hooks into the GUI (slider feedback).
void BindMenus();
// Tests: every flag and the credits state to its start value.
void ResetMenus();
