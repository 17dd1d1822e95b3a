// The "=" inside the program's texts is a thin gap of the text drawing: the
// quit box that F10 opens shows "...=?" with no ink for it, in each of the
// three languages, as the screen shows it.
#include <gtest/gtest.h>

#include "engine/Gui.h"
#include "engine/Screen.h"
#include "game/GameFlow.h"
#include "game/Texts.h"
#include "platform/Display.h"
#include "support/DemoPlay.h"
#include "support/DemoPlayer.h"
#include "support/SessionDriver.h"
#include "support/TextInk.h"

namespace {

using namespace session;
using namespace demoplay;

constexpr int QUIT_TEXT = 31;  // the quit question; its box draws it in the large font

class TextGapsDemoTest : public DemoSessionTest {
protected:
    void TearDown() override {
        if (!IsSkipped()) {
            ResetGui();
            FillLanguageTexts(languageCode);
        }
        DemoSessionTest::TearDown();
    }
};

// The one line of the open box, from its top row (13 below the window's).
void ExpectTheQuitLineDrawnWithGaps(char language) {
    const uint16_t* view = platform::LastPresentedView();
    ASSERT_NE(view, nullptr);
    uint16_t item = 0;
    const GuiWindow* box = GuiWindowWithItem("BtCl", item);
    ASSERT_NE(box, nullptr);
    const int left = box->x - viewX.load(), top = box->y + 13 - viewY.load();
    SCOPED_TRACE(testing::Message() << "language " << language);
    textink::ExpectTheMarksDrawnAsGaps(
        view, left, left + box->w, top, FONT_LARGE, [](uint16_t c) { return c == guiColours[1]; },
        messageTexts[QUIT_TEXT]);
}

TEST_F(TextGapsDemoTest, TheQuitBoxShowsNoEqualsSignInAnyLanguage) {
    Player p;
    p.Add(Frames(10));
    p.Add(MoveTo(320, 300));  // the pointer below the box's text
    p.Add(Frames(3));
    p.WaitReady();
    for (char language : {'D', 'E', 'P'}) {
        p.Check([language] { FillLanguageTexts(language); });
        p.Add(Tap(SCAN_F10));
        p.Add([] { return GuiItemShown("BtCl"); });
        p.Add(Polls(20));
        p.Check([language] { ExpectTheQuitLineDrawnWithGaps(language); });
        p.ClickGuiItemByTheArrowTip("BtCl", LowerRightCorner);
        p.Add([] { return guiWindowCount == 0; });
        p.WaitReady();
        p.Add(MoveTo(320, 300));
        p.Add(Frames(3));
    }
    Play(std::move(p.steps), 300000);
}

}  // namespace
