/*
 * Tests the start menu on the headless backend, with the settings key kept in a per-test file
 * named by NOLT_SETTINGS_FILE and the desktop depth taken from NOLT_DESKTOP_BITS. Program starts
 * go through shellOpen, which is replaced by FakeShell to record each call and return shellResult,
 * and message boxes are recorded as strings instead of shown. Install writes the key an installer
 * would leave and can place a runnable game program, and Created builds a form through FormCreate.
 * Tests then click, press keys or paint, and check captions, enabled controls, stored values,
 * shell calls and boxes. The last test runs the real platform::ShellOpen.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "platform/SettingsStore.h"
#include "startmenu/FormView.h"
#include "startmenu/Umain.h"
#include "support/IoRecorder.h"

namespace {

struct ShellCall {
    std::string file, dir;
};
// Each launch the form asks for, in order; cleared in SetUp.
std::vector<ShellCall> shellCalls;
// The value the fake launch returns. 42 lets the start succeed without a box; tests set 2 to make
// it fail.
int32_t shellResult = 42;
std::vector<std::string> boxes;

int32_t FakeShell(const char* file, const char* dir) {
    // A null directory is recorded as "(none)", so a launch without a directory can be told apart
    // from one with an empty directory.
    shellCalls.push_back({file, dir ? dir : "(none)"});
    return shellResult;
}

int32_t RecordBox(const char* text, const char* caption, uint32_t style) {
    // Records caption, text and style joined by '|', and answers as if OK were pressed.
    boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(style));
    return platform::IDOK;
}

class StartMenuTest : public ::testing::Test {
protected:
    TestDir dir{"startmenu"};
    std::string store = dir / "settings.reg";
    std::string game = dir / "game";

    void SetUp() override {
        platform::SelectBackend(platform::Backend::Headless);
        setenv("NOLT_SETTINGS_FILE", store.c_str(), 1);
        setenv("NOLT_DESKTOP_BITS", "16", 1);
        ResetStartMenu();
        ResetFormInput();
        // Every launch in these tests goes to the fake unless a test calls platform::ShellOpen
        // directly.
        shellOpen = FakeShell;
        shellCalls.clear();
        boxes.clear();
        shellResult = 42;
        platform::SetMessageBoxProvider(RecordBox);
        std::filesystem::create_directories(game);
    }
    void TearDown() override {
        platform::SetMessageBoxProvider(nullptr);
        unsetenv("NOLT_SETTINGS_FILE");
        unsetenv("NOLT_DESKTOP_BITS");
        ResetStartMenu();
    }
    // The key as an installer leaves it; values given as -1 are left out.
    void Install(const std::string& directory, int inWindow, int easy, bool program = true) {
        platform::SettingsKey key;
        ASSERT_TRUE(platform::CreateSettingsKey(key, GAME_SETTINGS_KEY));
        ASSERT_TRUE(platform::WriteSettingString(key, "Directory", directory.c_str()));
        if (inWindow >= 0) {
            ASSERT_TRUE(platform::WriteSettingDword(key, "InWindow", uint32_t(inWindow)));
        }
        if (easy >= 0) {
            ASSERT_TRUE(platform::WriteSettingDword(key, "EasyVer", uint32_t(easy)));
        }
        if (program) {
            // A tiny executable script under the name the form checks for and launches.
            std::ofstream(game + "/NoltBelvari") << "#!/bin/sh\n";
            chmod((game + "/NoltBelvari").c_str(), 0755);
        }
    }
    // Folds every outcome into one string (missing key, absent value, number or non-number), so a
    // test compares them all the same way.
    std::string Stored(const char* value) {
        platform::SettingsKey key;
        if (!platform::OpenSettingsKey(key, GAME_SETTINGS_KEY, false)) return "no key";
        uint32_t v;
        if (!platform::SettingExists(key, value)) return "absent";
        return platform::ReadSettingDword(key, value, v) ? std::to_string(v) : "not a number";
    }
    TFMain Created() {
        TFMain f;
        // FMain points at the local form only while FormCreate runs and is cleared before the form
        // is returned, so it is never left pointing at that local.
        FMain = &f;
        f.FormCreate();
        FMain = nullptr;
        return f;
    }
};

TEST_F(StartMenuTest, FormShowsOnlyGermanTextsAndHidesTheInstallButtons) {
    Install(game, 1, 0);
    TFMain f = Created();
    EXPECT_EQ(f.caption, "Nolt Belvari Demo Episode I");
    EXPECT_EQ(f.Button1.caption, "&Spiel starten");
    EXPECT_EQ(f.Button2.caption, "Abbrechen");
    EXPECT_EQ(f.CheckBox1.caption, "Im &Fenster Modus");
    EXPECT_EQ(f.CheckBox2.caption, "&Leichte Version");
    EXPECT_FALSE(f.Button3.visible);
    EXPECT_FALSE(f.Button4.visible);
    EXPECT_FALSE(f.CheckBox2.visible);
    EXPECT_TRUE(f.Timer1.enabled);
    // InWindow 1 in the key shows as a checked box, and installDir is taken from the Directory
    // value.
    EXPECT_TRUE(f.CheckBox1.checked);
    EXPECT_EQ(installDir, game);
}

// Which controls the timer enables, by installation and desktop depth.
TEST_F(StartMenuTest, TimerEnablesControlsByInstallationAndDepth) {
    struct Case {
        const char* what;
        bool key, program, emptyDir;
        const char* bits;
        bool button1, checkBox1;
    } cases[] = {
        {"installed, 16 bits", true, true, false, "16", true, true},
        {"installed, 15 bits", true, true, false, "15", true, true},
        {"installed, 32 bits", true, true, false, "32", true, false},
        {"no program in the directory", true, false, false, "16", false, false},
        {"empty directory value", true, true, true, "16", false, false},
        {"no key", false, false, false, "16", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from no stored key and no program, so earlier rows cannot enable
        // controls.
        std::filesystem::remove(store);
        std::filesystem::remove(game + "/NoltBelvari");
        ResetStartMenu();
        shellOpen = FakeShell;
        setenv("NOLT_DESKTOP_BITS", c.bits, 1);
        // An empty Directory value disables the start as fully as a missing key does.
        if (c.key) Install(c.emptyDir ? "" : game, 1, 0, c.program);
        TFMain f = Created();
        EXPECT_EQ(f.Button1.enabled, c.button1);
        // At 32 bits only the window box is disabled; the start button stays enabled.
        EXPECT_EQ(f.CheckBox1.enabled, c.checkBox1);
        EXPECT_EQ(f.Button1.caption, "&Spiel starten");
    }
}

TEST_F(StartMenuTest, DisabledCheckBoxKeepsTheStoredState) {
    setenv("NOLT_DESKTOP_BITS", "32", 1);
    Install(game, 1, 0);
    TFMain f = Created();
    EXPECT_FALSE(f.CheckBox1.enabled);
    EXPECT_TRUE(f.CheckBox1.checked);
    f.Click(f.CheckBox1);  // a disabled box takes no click
    EXPECT_TRUE(f.CheckBox1.checked);
    EXPECT_EQ(Stored("InWindow"), "1");
}

TEST_F(StartMenuTest, CheckBoxWritesOnlyValuesThatExist) {
    // InWindow starts at 0 and EasyVer is left out, so a click may write InWindow but must not
    // create EasyVer.
    Install(game, 0, -1);
    TFMain f = Created();
    f.Click(f.CheckBox1);
    EXPECT_EQ(Stored("InWindow"), "1");
    EXPECT_EQ(Stored("EasyVer"), "absent");
    f.Click(f.CheckBox1);
    EXPECT_EQ(Stored("InWindow"), "0");

    std::filesystem::remove(store);
    Install(game, -1, -1);
    TFMain g = Created();
    g.Click(g.CheckBox1);
    // Without a stored value the click still sets the in-memory flag but creates no InWindow
    // value.
    EXPECT_TRUE(inWindowFlag);
    EXPECT_EQ(Stored("InWindow"), "absent");
}

TEST_F(StartMenuTest, StartButtonStartsTheGameInItsDirectoryAndCloses) {
    Install(game, 1, 0);
    TFMain f = Created();
    f.Click(f.Button1);
    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].file, "NoltBelvari");
    EXPECT_EQ(shellCalls[0].dir, game);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(f.closed);

    shellCalls.clear();
    shellResult = 2;
    TFMain g = Created();
    g.Click(g.Button1);
    ASSERT_EQ(boxes.size(), 1u);
    // A failed launch shows one box with the form's caption, the open error text and style 16.
    EXPECT_EQ(boxes[0], std::string("Nolt Belvari Demo Episode I|") + OPEN_ERROR_TEXT + "|16");
    EXPECT_TRUE(g.closed);  // a failed start closes the menu too
}

TEST_F(StartMenuTest, WithoutTheGameTheStartRunsSetupAndStays) {
    TFMain f = Created();
    // With no install the timer never enables the button, so the test enables it by hand.
    f.Button1.enabled = true;  // as a click would reach it while the timer is behind
    shellResult = 2;
    f.Click(f.Button1);
    ASSERT_EQ(shellCalls.size(), 1u);
    // Without an installed game the start launches the setup program with no directory, and the
    // form stays open after the failure box.
    EXPECT_EQ(shellCalls[0].file, SETUP_PROGRAM);
    EXPECT_EQ(shellCalls[0].dir, "(none)");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(f.closed);
}

TEST_F(StartMenuTest, KeysAndMouseReachTheControls) {
    Install(game, 0, 0);
    TFMain f = Created();
    // Alt+F toggles the window mode; F alone does nothing.
    EXPECT_FALSE(FormKey(f, AccessKeyScan("Im &Fenster Modus"), false));
    EXPECT_TRUE(FormKey(f, 0x21, true));
    EXPECT_TRUE(f.CheckBox1.checked);
    // A press that leaves the control before the release is no click.
    FormMouseDown(f, 240, 20);
    FormMouseUp(f, 10, 10);
    EXPECT_TRUE(shellCalls.empty());
    // Esc is the cancel button.
    EXPECT_TRUE(FormKey(f, 0x01, false));
    EXPECT_TRUE(f.closed);

    TFMain g = Created();
    FormMouseDown(g, 240, 20);
    // A release one pixel away still counts as a click on the start button, so the game is
    // launched and the form closes.
    FormMouseUp(g, 241, 21);
    EXPECT_EQ(shellCalls.size(), 1u);
    EXPECT_TRUE(g.closed);
}

TEST_F(StartMenuTest, PaintedFormShowsPictureAndButtons) {
    Install(game, 1, 0);
    TFMain f = Created();
    DrawFormPicture(f.Image1);
    std::vector<uint16_t> canvas;
    PaintForm(f, canvas);
    // The canvas is row-major with FORM_CANVAS_PITCH pixels per row.
    auto at = [&](int x, int y) { return canvas[size_t(y) * FORM_CANVAS_PITCH + x]; };
    EXPECT_NE(at(20, 20), COLOUR_BUTTON_FACE);  // the picture
    EXPECT_EQ(at(300, 150), COLOUR_BUTTON_FACE);  // the bare form
    int dark = 0;  // the caption of Button1 is drawn
    // Counts text-coloured pixels inside the start button's area; more than 20 shows its caption
    // was drawn.
    for (int y = 10; y < 31; ++y)
        for (int x = 240; x < 370; ++x) dark += at(x, y) == COLOUR_TEXT;
    EXPECT_GT(dark, 20);
}

// The real start: a program in the install directory runs there.
TEST_F(StartMenuTest, ShellOpenStartsAProgramInItsDirectory) {
    const std::string program = game + "/NoltBelvari";
    // The script writes its working directory to started.txt, which shows where ShellOpen ran it.
    std::ofstream(program) << "#!/bin/sh\npwd > started.txt\n";
    chmod(program.c_str(), 0755);
    EXPECT_GT(platform::ShellOpen("NoltBelvari", game.c_str()), 32);
    const std::string marker = game + "/started.txt";
    // The script runs in another process, so the test polls up to 500 × 10 ms for the marker file,
    // then again until it has content.
    for (int i = 0; i < 500 && !std::filesystem::exists(marker); ++i) platform::SleepMs(10);
    std::string line;
    for (int i = 0; i < 100 && line.empty(); ++i) {
        std::ifstream(marker) >> line;
        if (line.empty()) platform::SleepMs(10);
    }
    // Canonical paths make the comparison hold even when the temp directory is reached through a
    // symlink.
    EXPECT_EQ(std::filesystem::canonical(line), std::filesystem::canonical(game));

    // Expects 2 when there is no such file, and 5 for a file without execute permission.
    EXPECT_EQ(platform::ShellOpen("missing", game.c_str()), 2);
    std::ofstream(game + "/plain") << "data";
    chmod((game + "/plain").c_str(), 0644);
    EXPECT_EQ(platform::ShellOpen("plain", game.c_str()), 5);
}

}  // namespace
