/*
 * Checks IoErrorDialog, the handler the file layer calls with an I/O error code and the name
 * involved. Provider stands in for the message box: it records each box with timersPaused as read
 * at that moment, runs duringBox, and answers from the front of answers, or with IDCANCEL once
 * they run out. SetUp installs both the provider and the handler and TearDown removes them,
 * closing paks and files. The death tests run the exiting paths in child processes, and the last
 * test shows the headless box with no provider.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/IoErrorDialog.h"
#include "engine/Timers.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"
#include "support/IoRecorder.h"
#include "tools/lib/Pak.h"

namespace {

// paused is timersPaused as read while the box is shown.
struct Box {
    std::string text, caption;
    uint32_t style;
    uint32_t paused;
};
std::vector<Box> boxes;
std::vector<int32_t> answers;
void (*duringBox)() = nullptr;

// answers is consumed front first, one per box, so a test queues the replies in the order the
// boxes will come.
int32_t Provider(const char* text, const char* caption, uint32_t style) {
    boxes.push_back({text, caption, style, timersPaused.load()});
    if (duringBox) duringBox();
    int32_t a = answers.empty() ? platform::IDCANCEL : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return a;
}

class IoErrorDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetManualTime(true);
        ResetTimers();
        ResetFiles();
        // The pump never quits; the timers must be running so the dialog can pause and resume
        // them.
        ASSERT_EQ(InitTimers([]() -> int32_t { return 0; }), 0);
        boxes.clear();
        answers.clear();
        duringBox = nullptr;
        platform::SetMessageBoxProvider(Provider);
        InstallIoErrorHandler(IoErrorDialog);
    }
    void TearDown() override {
        InstallIoErrorHandler(nullptr);
        platform::SetMessageBoxProvider(nullptr);
        CloseAllPaks();
        CloseAllFiles();
        ShutdownTimers();
        ResetTimers();
        platform::SetManualTime(false);
    }
};

// Codes -9 to -1 each get their own kind, and -6 names a function instead of a file. A style whose
// low four bits equal MB_RETRYCANCEL is answered RETRY and must return 1; the others are answered
// OK and return 0.
TEST_F(IoErrorDialogTest, TextsAndButtonsPerCode) {
    struct Case {
        int32_t code;
        const char* kind;
        const char* label;
        uint32_t style;
    } cases[] = {
        {-9, "Format Data", "File: ", 0x51031}, {-8, "Write", "File: ", 0x51035},
        {-7, "EOF", "File: ", 0x51031},         {-6, "Handle", "In Function: ", 0x51031},
        {-5, "Close", "File: ", 0x51035},       {-4, "Open Pak", "File: ", 0x51035},
        {-3, "Open File", "File: ", 0x51035},   {-2, "Seek", "File: ", 0x51035},
        {-1, "Read", "File: ", 0x51035},
    };
    for (const auto& c : cases) {
        boxes.clear();
        bool retry = (c.style & 0xF) == platform::MB_RETRYCANCEL;
        answers = {retry ? platform::IDRETRY : platform::IDOK};
        uint8_t r = IoErrorDialog(c.code, "DATA\\SC001.PH2");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text,
                  std::string("    >> > ") + c.kind + " Error!  < <<    \n \n" + c.label + "DATA\\SC001.PH2");
        EXPECT_EQ(boxes[0].caption, "Nolt Belvari: I/O Error");
        EXPECT_EQ(boxes[0].style, c.style) << c.code;
        EXPECT_EQ(boxes[0].paused, 1u) << "game time stands still while the box is open";
        EXPECT_EQ(r, retry ? 1 : 0) << c.code;
        EXPECT_EQ(timersPaused.load(), 0u) << "resumed after the box";
    }
}

// Twenty tick callbacks during the box leave tickCount at 10, because the box keeps the timers
// paused.
TEST_F(IoErrorDialogTest, TickCountStandsStillWhileTheBoxIsOpen) {
    tickCount.store(10);
    duringBox = [] {
        for (int i = 0; i < 20; ++i) OnMultimediaTimer(TIMER_SLOT_TICK);
    };
    answers = {platform::IDRETRY};
    IoErrorDialog(-1, "X");
    EXPECT_EQ(tickCount.load(), 10u);
}

// The player puts the missing file in place and answers RETRY: the read
// that failed succeeds.
TEST_F(IoErrorDialogTest, RetryReadsWhatAppearedMeanwhile) {
    // static so the capture-less lambda assigned to the plain function pointer duringBox can reach
    // them.
    static TestDir dir("ioretry");
    static std::string pak = dir / "GLOBAL.PAK";
    static std::string plain = dir / "TEXT.TXT";
    duringBox = [] {
        nbtools::WritePak(pak, {{"MEMBER.BIN", nbtools::BytesOf("hello")}});
        nbtools::WriteFileBytes(plain, nbtools::BytesOf("plain"));
    };
    answers = {platform::IDRETRY};
    // The pak is absent, so the open fails and the box appears; duringBox writes the pak, and the
    // RETRY answer repeats the open, which then succeeds.
    int32_t slot = OpenPak(pak.c_str(), nullptr);
    ASSERT_GE(slot, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Open Pak Error!"), std::string::npos);
    char buf[16] = {};
    EXPECT_EQ(LoadPakFile(slot, "MEMBER.BIN", buf, 0), 0);
    EXPECT_STREQ(buf, "hello");

    // Removing the file makes the first LoadFile attempt fail; duringBox writes it back during the
    // single box, so the retry reads its 5 bytes.
    std::remove(plain.c_str());
    boxes.clear();
    answers = {platform::IDRETRY};
    char text[16] = {};
    EXPECT_EQ(LoadFile(plain.c_str(), text, sizeof text - 1), 5);
    EXPECT_STREQ(text, "plain");
    EXPECT_EQ(boxes.size(), 1u);
}

// The threadsafe style re-runs the test binary for each death test. Cancel ends the process with
// code 1 before std::exit(7) is reached; for the unknown code -10 the exit code is also 1, and a
// provider that would exit with 8 shows that no box was asked for.
TEST(IoErrorDialogDeath, CancelAndUnknownCodesEndTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::SetMessageBoxProvider(
                [](const char*, const char*, uint32_t) -> int32_t { return platform::IDCANCEL; });
            IoErrorDialog(-3, "MISSING.PAK");
            std::exit(7);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            platform::SetMessageBoxProvider([](const char*, const char*, uint32_t) -> int32_t {
                std::exit(8);  // no box may be shown
            });
            IoErrorDialog(-10, "X");
            std::exit(7);
        },
        ::testing::ExitedWithCode(1), "");
}

// Without a provider a headless box writes itself on stderr and answers its
// last button, so that unattended runs end instead of hanging.
TEST(MessageBoxHeadless, UnansweredBoxTakesItsLastButton) {
    platform::SelectBackend(platform::Backend::Headless);
    platform::SetMessageBoxProvider(nullptr);
    ::testing::internal::CaptureStderr();
    // The caption and the text go to stderr on separate lines, the text converted to UTF-8, and
    // RETRYCANCEL's last button, Cancel, is the answer.
    EXPECT_EQ(platform::ShowMessageBox("Za\x92" "aduj", "Cap", platform::MB_RETRYCANCEL), platform::IDCANCEL);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Cap\nZa\xC5\x82" "aduj\n") << "shown as UTF-8";
    struct Case {
        uint32_t style;
        int32_t answer;
    } cases[] = {{platform::MB_OK, platform::IDOK},       {platform::MB_OKCANCEL, platform::IDCANCEL},
                 {platform::MB_YESNO, platform::IDNO},    {platform::MB_ABORTRETRYIGNORE, platform::IDIGNORE},
                 {0x51035, platform::IDCANCEL},           {platform::MB_YESNOCANCEL, platform::IDCANCEL}};
    // LastButtonOf answers the rightmost button of each style's set, as the table pairs them.
    for (const auto& c : cases) EXPECT_EQ(platform::LastButtonOf(c.style), c.answer) << c.style;
}

}  // namespace
