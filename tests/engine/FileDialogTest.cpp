/*
 * Tests the modal file chooser. ListDialogFiles lists a folder's files by extension, and
 * RunFileDialog runs the dialog until it closes, returning 1 with the chosen path in the caller's
 * buffer or 0 otherwise. Each test first queues keystrokes, clicks and probes on a GuiUser, then
 * calls RunFileDialog, which plays that script while the window is open. A probe runs inside the
 * dialog, so only there can it read fileDialogWindow or guiWindows. The fixture gives every test a
 * fresh folder holding the same files; in these tests item 1 accepts, item 2 cancels and item 4
 * scrolls.
 */
#include "engine/FileDialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/GuiPoll.h"
#include "support/GuiUser.h"

namespace fs = std::filesystem;
using testsupport::GuiUser;

namespace {

struct FileDialogFixture : ::testing::Test {
    fs::path dir;
    // Request hands out folder.c_str(), so this string must stay unchanged while each
    // RunFileDialog call runs.
    std::string folder;
    void SetUp() override {
        // The process id and the test name make the folder unique, so concurrent runs never share
        // files.
        dir = fs::temp_directory_path() /
              ("nolt-filedialog-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first drops files an aborted earlier run may have left, which would change the
        // listings.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Two SAV files differ in the extension's case and one name has blanks, while .svl and
        // .txt files are decoys; ListDialogFiles with "SAV" yields three of these.
        for (const char* n : {"a.SAV", "b.sav", "c.svl", "d.txt", "Quick Save 2001-03-05 09-07.sav"}) Touch(n);
        fs::create_directories(dir / "sub.sav");  // a folder is not listed
        folder = dir.string();
    }
    void TearDown() override { fs::remove_all(dir); }
    void Touch(const std::string& n) { std::ofstream(dir / n) << "x"; }

    // The fields are the title, the folder, the default extension "SAV", whether the typed file
    // must exist, and the labels of items 1 and 2.
    FileDialogRequest Request(bool mustExist) { return {"Save the game", folder.c_str(), "SAV", mustExist, "OK", "Cancel"}; }
    GuiUser& TypeText(GuiUser& u, const char* s) {
        // Each character gets its own frame, and the cast keeps bytes above 127 from turning
        // negative.
        for (; *s; ++s) u.Type(uint8_t(*s)).Wait();
        return u;
    }
    // Clicks an item of the chooser once it is open.
    GuiUser& ClickItem(GuiUser& u, uint16_t item) {
        // The position is shared so that the first probe, which can find the item only once the
        // window exists, hands it to the second probe, which presses the button.
        auto pos = std::make_shared<std::pair<int, int>>();
        u.Probe([pos, item] { GuiUser::ItemCentre(uint16_t(fileDialogWindow.load()), item, pos->first, pos->second); });
        u.Probe([pos] {
            mouseX = pos->first;
            mouseY = pos->second;
            mouseLeft = 1;
        });
        // A click is a press held for one frame, followed by a release.
        return u.Wait().Release().Wait();
    }
};

TEST_F(FileDialogFixture, ListsTheFilesOfTheExtensionInAnyCase) {
    const auto names = ListDialogFiles(folder.c_str(), "SAV");
    // Byte order puts the capitalised name before "a.SAV" and "b.sav"; the folder sub.sav and
    // d.txt are left out.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Quick Save 2001-03-05 09-07.sav");
    EXPECT_EQ(names[1], "a.SAV");
    EXPECT_EQ(names[2], "b.sav");
    EXPECT_EQ(ListDialogFiles(folder.c_str(), "SVL").size(), 1u);
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(ListDialogFiles((folder + "/missing").c_str(), "SAV").empty());
}

TEST_F(FileDialogFixture, TypedNameGetsTheDefaultExtension) {
    GuiUser user;
    uint32_t openWindow = 0;
    // This records the window while the dialog is up, to show that a window was opened and later
    // destroyed.
    user.Probe([&] { openWindow = fileDialogWindow.load(); });
    // Enter (13) accepts the typed name; it has no extension, so the default SAV is appended.
    TypeText(user, "my/game").Type(13).Wait();
    char out[250];
    EXPECT_EQ(RunFileDialog(Request(false), out, sizeof out), 1);
    EXPECT_STREQ(out, (folder + "\\mygame.SAV").c_str());  // the separator was not taken
    EXPECT_NE(openWindow, 0u);
    // After the run, neither the dialog nor any GUI window is left open.
    EXPECT_EQ(FileDialogOpen(), 0);
    EXPECT_EQ(guiWindowCount, 0);

    GuiUser again;
    TypeText(again, "x.old").Type(8).Type(8).Type(8).Type(8).Wait();  // "x.old" edited back to "x"
    // Item 1 accepts the name, just as Enter does.
    ClickItem(again, 1);
    EXPECT_EQ(RunFileDialog(Request(false), out, sizeof out), 1);
    EXPECT_STREQ(out, (folder + "\\x.SAV").c_str());
}

TEST_F(FileDialogFixture, BlanksAroundANameAreDroppedAndAListedNameIsThatFile) {
    struct Case {
        const char* typed;
        bool mustExist;
        const char* file;
    };
    // Blanks at either end are trimmed. When the file must exist, a name matching a listed file in
    // any case returns that file's own spelling, with or without the extension typed.
    for (const Case& c : {Case{"  lead ", false, "lead.SAV"}, Case{"A", true, "a.SAV"}, Case{" b", true, "b.sav"},
                          Case{"QUICK SAVE 2001-03-05 09-07", true, "Quick Save 2001-03-05 09-07.sav"}}) {
        SCOPED_TRACE(c.typed);
        GuiUser user;
        TypeText(user, c.typed).Type(13).Wait();
        char out[250];
        EXPECT_EQ(RunFileDialog(Request(c.mustExist), out, sizeof out), 1);
        EXPECT_EQ(std::string(out), folder + "\\" + c.file);
    }
}

// Letters typed as the window delivers them: a text event with no key press
// of its own (a composed letter, or a key the layout gives no scan code).
TEST_F(FileDialogFixture, TypedUmlautsReachTheNameInTheGamesCodePage) {
    // The keyboard layer is reset and started so that OnWindowText input flows through
    // PollKeyboard into the dialog.
    ResetInput();
    ASSERT_EQ(InitInput(nullptr), 0);
    ASSERT_EQ(InitKeyboard(), 0);
    AcquireInput(1);
    GuiUser user;
    // Each text event is handed over and polled in a frame of its own.
    for (const char* ch : {"M", "\xC3\xBC", "l", "l", "e", "r", "\xC3\x9F"}) {
        user.Probe([ch] {
            OnWindowText(ch);
            PollKeyboard();
        });
        user.Wait();
    }
    user.Type(13).Wait();
    char out[250];
    EXPECT_EQ(RunFileDialog(Request(false), out, sizeof out), 1);
    EXPECT_EQ(std::string(out), folder + "\\M\xC3\xBCller\xC3\x9F.SAV");  // UTF-8 again in the path
    // This leaves the input layer reset for the tests that follow.
    ResetInput();
}

TEST_F(FileDialogFixture, PickingAListedFileAndOpeningIt) {
    GuiUser user;
    auto row = std::make_shared<std::pair<int, int>>();
    // Rows start 46 + 4 pixels below the window's top and are 18 pixels tall, and 8 more lands
    // inside a row, so the third row is at 46 + 4 + 36 + 8 = 94. That row holds b.sav, the third
    // name of the listing.
    user.Probe([row] {
        const GuiWindow& w = guiWindows[fileDialogWindow.load()];
        row->first = w.x + 40;
        row->second = w.y + 46 + 4 + 2 * 18 + 8;  // the third row
    });
    user.Probe([row] {
        mouseX = row->first;
        mouseY = row->second;
        mouseLeft = 1;
    });
    user.Wait().Release().Wait();
    // Accepting with the row selected and mustExist set returns the listed b.sav.
    ClickItem(user, 1);
    char out[250];
    EXPECT_EQ(RunFileDialog(Request(true), out, sizeof out), 1);
    EXPECT_STREQ(out, (folder + "\\b.sav").c_str());
}

// A name typed in another letter case opens the file it matched.
TEST_F(FileDialogFixture, OpenGivesTheMatchedFileForANameInAnotherCase) {
    for (const char* typed : {"B", "A.sav", "quick save 2001-03-05 09-07"}) {
        GuiUser user;
        TypeText(user, typed).Type(13).Wait();
        char out[250];
        EXPECT_EQ(RunFileDialog(Request(true), out, sizeof out), 1) << typed;
        // The result splits at its last backslash into the folder and the file name.
        const std::string got = out, file = got.substr(got.rfind('\\') + 1);
        EXPECT_EQ(got.substr(0, got.rfind('\\')), folder) << typed;
        // Finding the file on disk shows that the returned name has the spelling that exists, not
        // the case that was typed.
        EXPECT_TRUE(fs::exists(dir / file)) << typed << " gave " << file;
    }
}

// The system's arrow is the pointer: no pointer sprite lists what lies
// under it, and the buttons still take clicks.
TEST_F(FileDialogFixture, ButtonsTakeClicksWithoutAPointerSprite) {
    GuiUser user(false);
    // Without Enter the name only sits in the field, so the click on item 1 must reach the button.
    TypeText(user, "arrow");
    ClickItem(user, 1);
    char out[250];
    EXPECT_EQ(RunFileDialog(Request(false), out, sizeof out), 1);
    EXPECT_STREQ(out, (folder + "\\arrow.SAV").c_str());
    EXPECT_EQ(guiSystemPointer.load(), 0);
}

TEST_F(FileDialogFixture, OpenRefusesAMissingFileAndStaysOpen) {
    GuiUser user;
    bool stillOpen = false;
    TypeText(user, "nothere").Type(13).Wait();
    // The probe runs after Enter was refused; Escape (27) then closes the dialog.
    user.Probe([&] { stillOpen = FileDialogOpen() != 0; }).Type(27).Wait();
    char out[250] = "junk";
    EXPECT_EQ(RunFileDialog(Request(true), out, sizeof out), 0);
    EXPECT_TRUE(stillOpen);
    // A dialog that ends without a choice still leaves an empty string in the output.
    EXPECT_STREQ(out, "");
    EXPECT_EQ(guiWindowCount, 0);
}

TEST_F(FileDialogFixture, CancelQuitAndAPathTooLong) {
    char out[250];
    {
        GuiUser user;
        TypeText(user, "abc");
        // Item 2 cancels, so the typed name is discarded and 0 is returned.
        ClickItem(user, 2);
        EXPECT_EQ(RunFileDialog(Request(false), out, sizeof out), 0);
    }
    {
        GuiUser user;  // nothing scripted: the idle callback asks to quit
        EXPECT_EQ(RunFileDialog(Request(false), out, sizeof out), 0);
        EXPECT_EQ(FileDialogOpen(), 0);
    }
    {
        GuiUser user;
        TypeText(user, "abc").Type(13).Wait();
        // The folder plus "\\abc.SAV" needs more than these eight bytes.
        char small[8];
        EXPECT_EQ(RunFileDialog(Request(false), small, sizeof small), 0);  // refused, then the script ran out
    }
}

TEST_F(FileDialogFixture, ScrollingShowsLaterFiles) {
    // Fifteen more names, n10.sav to n24.sav, bring the listing to 18.
    for (int i = 0; i < 15; ++i) {
        const std::string number = std::to_string(10 + i);
        Touch("n" + number + ".sav");
    }
    const auto names = ListDialogFiles(folder.c_str(), "sav");
    ASSERT_EQ(names.size(), 18u);
    GuiUser user;
    ClickItem(user, 4);  // "+": nine rows further, as far as the list goes
    auto row = std::make_shared<std::pair<int, int>>();
    // The first visible row lies 46 + 4 + 8 = 58 pixels below the window's top.
    user.Probe([row] {
        const GuiWindow& w = guiWindows[fileDialogWindow.load()];
        row->first = w.x + 40;
        row->second = w.y + 46 + 4 + 8;  // the first row shown
    });
    user.Probe([row] {
        mouseX = row->first;
        mouseY = row->second;
        mouseLeft = 1;
    });
    // The click selects the row and Enter accepts it.
    user.Wait().Release().Type(13).Wait();
    char out[250];
    // The first row shown is names[8], not names[9], because the scroll stops short of the nine
    // rows asked for.
    EXPECT_EQ(RunFileDialog(Request(true), out, sizeof out), 1);
    EXPECT_STREQ(out, (folder + "\\" + names[8]).c_str());  // as far as the list goes
}

}  // namespace
