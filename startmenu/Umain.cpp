/*
 * Holds the start menu's shared state and the form's behaviour. FindInstalledGame reads the
 * install directory from the game's settings key and accepts it only when the game program exists
 * there. ReadGameSettings and WriteGameSettings move the two flags between that key and the
 * globals. FormCreate relabels the controls, loads the flags into the check boxes and runs the
 * timer handler once; the timer then re-checks the install and the desktop depth on every tick.
 * Handlers start programs through the replaceable shellOpen, and clicks set changed so the form
 * repaints.
 */
#include "startmenu/Umain.h"

#include "engine/Files.h"
#include "platform/Display.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/SettingsStore.h"

std::string installDir;
bool windowModeAllowed = false;
bool inWindowFlag = false;
bool easyVersionFlag = false;
bool isNT = false;
std::string applicationTitle;
TFMain* FMain = nullptr;
ShellOpenFn shellOpen = platform::ShellOpen;

namespace {

constexpr size_t DIRECTORY_CAP = 1024;

void ErrorBox() {
    platform::ShowMessageBox(OPEN_ERROR_TEXT, applicationTitle.c_str(), platform::MB_OK | platform::MB_ICONERROR);
}

void ReadFlag(const platform::SettingsKey& key, const char* name, bool& flag) {
    uint32_t v = 0;
    // The flag keeps its value when the setting is absent or unreadable; any nonzero value reads
    // as true.
    if (platform::SettingExists(key, name) && platform::ReadSettingDword(key, name, v)) flag = v != 0;
}

void WriteFlag(platform::SettingsKey& key, const char* name, bool flag) {
    // Only values that already exist are written; a missing one is never created.
    if (platform::SettingExists(key, name)) platform::WriteSettingDword(key, name, flag ? 1 : 0);
}

}  // namespace

bool FindInstalledGame() {
    platform::SettingsKey key;
    if (!platform::OpenSettingsKey(key, GAME_SETTINGS_KEY, false)) return false;
    char dir[DIRECTORY_CAP] = {};
    // The zeroed buffer means a failed read leaves an empty string, treated like no setting.
    if (!platform::SettingExists(key, "Directory") || !platform::ReadSettingString(key, "Directory", dir, sizeof dir))
        dir[0] = 0;
    if (!dir[0]) return false;
    const std::string program = std::string(dir) + "\\" + GAME_PROGRAM;
    if (!FileExists(program.c_str())) return false;
    // installDir changes only on success; a failed search leaves the previous directory in place.
    installDir = dir;
    return true;
}

void ReadGameSettings() {
    platform::SettingsKey key;
    if (!platform::OpenSettingsKey(key, GAME_SETTINGS_KEY, false)) return;
    ReadFlag(key, "InWindow", inWindowFlag);
    ReadFlag(key, "EasyVer", easyVersionFlag);
}

void WriteGameSettings() {
    platform::SettingsKey key;
    if (!platform::OpenSettingsKey(key, GAME_SETTINGS_KEY, true)) return;
    WriteFlag(key, "InWindow", inWindowFlag);
    WriteFlag(key, "EasyVer", easyVersionFlag);
}

TFMain::TFMain() {
    Image1.left = 8, Image1.top = 8, Image1.width = 209, Image1.height = 185;
    auto place = [](TControl& c, int16_t l, int16_t t, int16_t w, int16_t h, const char* text) {
        c.left = l, c.top = t, c.width = w, c.height = h, c.caption = text;
    };
    // The design captions are the Polish ones; FormCreate replaces every one
    // that can be seen.
    place(Button1, 232, 8, 145, 25, "&Uruchom gr\x91");
    place(Button3, 16, 128, 145, 25, "Instaluj Direct&X");
    place(Button4, 16, 160, 145, 25, "Instaluj &Acrobat Reader");
    place(Button2, 232, 40, 145, 25, "Zam&knij");
    place(CheckBox1, 248, 88, 129, 17, "Uruchom w &oknie");
    place(CheckBox2, 16, 104, 137, 17, "&Wersja \x92" "atwa");
    Button1.isDefault = true;
    Button2.isCancel = true;
    CheckBox2.visible = false;
    Button1.onClick = &TFMain::Button1Click;
    Button2.onClick = &TFMain::Button2Click;
    Button3.onClick = &TFMain::Button3Click;
    Button4.onClick = &TFMain::Button4Click;
    CheckBox1.onClick = &TFMain::CheckBox1Click;
    CheckBox2.onClick = &TFMain::CheckBox2Click;
    Timer1.onTimer = &TFMain::Timer1Timer;
}

void TFMain::FormCreate() {
    applicationTitle = "Nolt Belvari Demo Episode I";
    Button3.caption = "Direct&X installieren";
    Button4.caption = "&Acrobat Reader installieren";
    CheckBox1.caption = "Im &Fenster Modus";
    CheckBox2.caption = "&Leichte Version";
    // There is no older family of systems here: every one counts as NT.
    isNT = true;
    caption = applicationTitle;
    Button2.caption = "Abbrechen";
    Button3.visible = false;
    Button4.visible = false;
    if (FindInstalledGame()) {
        ReadGameSettings();
        // SetChecked runs the box's handler when the state differs, so a stored true is written
        // straight back to the key.
        SetChecked(CheckBox1, inWindowFlag);
        SetChecked(CheckBox2, easyVersionFlag);
    }
    Timer1Timer();
    Timer1.enabled = true;
    changed = true;
}

void TFMain::Timer1Timer() {
    const int32_t bits = platform::DesktopBitsPerPixel();
    // Window mode is offered only on a 15- or 16-bit desktop, and only with the game installed.
    windowModeAllowed = bits == 16 || bits == 15;
    const bool installed = FindInstalledGame();
    Button1.caption = "&Spiel starten";
    Button1.enabled = installed;
    CheckBox1.enabled = installed && windowModeAllowed;
    CheckBox2.enabled = installed;
    changed = true;
}

void TFMain::CheckBox1Click() {
    inWindowFlag = CheckBox1.checked;
    WriteGameSettings();
}

void TFMain::CheckBox2Click() {
    easyVersionFlag = CheckBox2.checked;
    WriteGameSettings();
}

void TFMain::Button1Click() {
    // Looked up again at click time; if the game has gone since the last tick, the setup program
    // is started instead and the form stays open.
    if (FindInstalledGame()) {
        const std::string program = std::string(GAME_PROGRAM);
        // A result of 32 or less counts as failure; the form closes either way.
        if (shellOpen(program.c_str(), installDir.c_str()) <= 32) ErrorBox();
        Close();
        return;
    }
    if (shellOpen(SETUP_PROGRAM, nullptr) <= 32) ErrorBox();
}

void TFMain::Button2Click() { Close(); }

void TFMain::Button3Click() {
    if (shellOpen(isNT ? ".\\DirectX\\Dx80nt.exe" : ".\\DirectX\\Dx80.exe", nullptr) <= 32) ErrorBox();
}

void TFMain::Button4Click() {
    if (shellOpen(".\\Acrobat\\Areader.exe", nullptr) <= 32) ErrorBox();
}

void TFMain::Click(TButton& b) {
    // A missing handler makes the click do nothing, and changed is set only after a handler ran.
    if (!b.visible || !b.enabled || !b.onClick) return;
    (this->*b.onClick)();
    changed = true;
}

void TFMain::Click(TCheckBox& c) {
    if (!c.visible || !c.enabled) return;
    SetChecked(c, !c.checked);
}

void TFMain::SetChecked(TCheckBox& c, bool on) {
    // An unchanged state returns early, so the handler never runs twice for the same value.
    if (c.checked == on) return;
    c.checked = on;
    changed = true;
    if (c.onClick) (this->*c.onClick)();
}

void ResetStartMenu() {
    installDir.clear();
    windowModeAllowed = inWindowFlag = easyVersionFlag = isNT = false;
    applicationTitle.clear();
    FMain = nullptr;
    // Puts the real launcher back after tests replaced it.
    shellOpen = platform::ShellOpen;
}
