// The start menu: one fixed form with a picture, the button that starts the
// installed game, the close button and the window-mode check box. It finds the
// game through the settings key the game itself reads and writes only the
// "InWindow" and "EasyVer" values that the installer created.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* GAME_SETTINGS_KEY = "Software\\Larkmor\\Nolt Belvari Demo Full";
constexpr const char* GAME_PROGRAM = "NoltBelvari";
constexpr const char* SETUP_PROGRAM = ".\\Setup.exe";
constexpr const char* OPEN_ERROR_TEXT = "Fehler - Datei kann nicht ge\x94" "ffnet werden!";

// ---- Unit state ----
extern std::string installDir;
extern bool windowModeAllowed;
extern bool inWindowFlag;
extern bool easyVersionFlag;
extern bool isNT;
extern std::string applicationTitle;

bool FindInstalledGame();
void ReadGameSettings();
void WriteGameSettings();

// ---- The form and its controls ----
struct TControl {
    int16_t left = 0, top = 0, width = 0, height = 0;
    std::string caption;  // '&' marks the access key
    bool enabled = true;
    bool visible = true;
    bool Contains(int32_t x, int32_t y) const {
        return visible && x >= left && x < left + width && y >= top && y < top + height;
    }
};

struct TFMain;
using TNotifyEvent = void (TFMain::*)();

struct TButton : TControl {
    bool isDefault = false;  // Enter
    bool isCancel = false;   // Esc
    TNotifyEvent onClick = nullptr;
};

struct TCheckBox : TControl {
    bool checked = false;
    TNotifyEvent onClick = nullptr;
};

struct TImage : TControl {
    std::vector<uint16_t> pixels;  // width x height, RGB565
};

struct TTimer {
    bool enabled = false;
    uint32_t interval = 500;  // ms
    TNotifyEvent onTimer = nullptr;
};

constexpr int16_t FORM_CLIENT_WIDTH = 385;
constexpr int16_t FORM_CLIENT_HEIGHT = 200;

struct TFMain {
    std::string caption = "FMain";
    TImage Image1;
    TButton Button1, Button2, Button3, Button4;
    TCheckBox CheckBox1, CheckBox2;
    TTimer Timer1;
    bool closed = false;
    bool changed = true;  // something shown changed since the last paint

    TFMain();  // the design settings
    void FormCreate();
    void Timer1Timer();
    void CheckBox1Click();
    void CheckBox2Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

    // A click on a control, as the form delivers it: a check box flips and
    // runs its handler, a button runs its handler; disabled or hidden
    // controls take no click.
    void Click(TButton& b);
    void Click(TCheckBox& c);
    // Setting Checked to a new state runs the click handler, as the form's
    // check boxes do.
    void SetChecked(TCheckBox& c, bool on);
    void Close() { closed = true; }
};

extern TFMain* FMain;

// Runs the shell's open of a program; tests may replace it.
using ShellOpenFn = int32_t (*)(const char* file, const char* workDir);
extern ShellOpenFn shellOpen;

// Back to the start values (tests).
void ResetStartMenu();
