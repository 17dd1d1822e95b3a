/*
 * Exercises the dialogue option menu: offering a group's unsaid lines as sprites, choosing one by
 * press and release, hit testing, speaking the chosen line, fading the caption strip, and finding
 * element display names. SetUp resets talk, dialogue choice, clock, hot spots, runtime and
 * effects, zeroes both scroll positions, turns dialogues on in config and releases the mouse.
 * Group fills group 0 with lines whose ids start at 200. ChooseDialogOption is driven one frame at
 * a time: a test sets mouseLeft and the hot point, then calls it again, since a choice needs a
 * pressed frame followed by a released one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Fonts.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Text.h"
#include "scene/DialogChoice.h"
#include "scene/GameClock.h"
#include "scene/HotSpots.h"
#include "scene/Scene.h"
#include "scene/Talk.h"
#include "script/Runtime.h"
#include "sound/Effects.h"
#include "support/DisplayFixture.h"

namespace {

class DialogChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTalk();
        ResetDialogChoice();
        ResetGameClock();
        ResetHotSpots();
        ResetRuntime();
        ResetEffects();
        viewX.store(0);
        sceneScrollX.store(0);
        config.DialogOnOff = 1;
        mouseLeft.store(0);
        dialogLineCount = 0;
        dialogGroupCount = 0;
    }
    void TearDown() override {
        ResetTalk();
        ResetDialogChoice();
        dialogLineCount = dialogGroupCount = 0;
        mouseLeft.store(0);
        elementListText = nullptr;
        elementListLength = 0;
    }

    // Group 0: lines 0..n-1 with the given texts.
    static void Group(const std::vector<std::string>& texts) {
        for (size_t i = 0; i < texts.size(); ++i) {
            DialogLine& l = dialogLines[i];
            // Each line is reset so said flags from earlier tests do not carry over.
            l = DialogLine{};
            std::snprintf(l.text, sizeof l.text, "%s", texts[i].c_str());
            l.captionWidth = 300;
            l.id = int16_t(200 + i);
        }
        dialogLineCount = int16_t(texts.size());
        dialogGroupFirstLine[0] = 0;
        dialogGroupSize[0] = int16_t(texts.size());
        dialogGroupFirstId[0] = 200;
        dialogGroupCount = 1;
    }
    static void PointAt(const DialogOption& o) {
        // The offset (3, 5) puts the point just inside the option's top-left corner.
        hotPointX = int16_t(o.x + 3);
        hotPointY = int16_t(o.y + 5);
    }
    static const Sprite* SpriteOf(uint16_t id) {
        const int16_t i = FindSprite(id);
        // Returns null once a sprite is gone, so tests can check that options were removed.
        return i >= 0 ? &sprites[i] : nullptr;
    }

    testsupport::MemorySurface surface_;
};

TEST_F(DialogChoiceTest, UnsaidLinesAreOfferedNarrowestFirstAtTheBottomLeft) {
    Group({"A much longer question, this one", "Short", "Said already", "Middle sized one"});
    dialogLines[2].said = 1;
    viewX.store(100);
    // The first option's y is 467 - 75 = 392, and the x margin 6 is added to viewX 100.
    ShowDialogOptions(6, 467 - 25 * 3, 0, 4, 0x0001, 0xFFE0);
    ASSERT_EQ(dialogOptionCount, 3);
    const int16_t want[] = {1, 3, 0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const DialogOption& o = dialogOptions[i];
        EXPECT_EQ(o.line, want[i]);
        EXPECT_EQ(o.x, 106);
        // Options step down by 24 rows although each picture is 25 tall.
        EXPECT_EQ(o.y, 467 - 75 + 24 * i);
        int w = TextWidth(0, dialogLines[want[i]].text) + 4;
        // The width is the text width plus 4, rounded up to even: 57 + 4 = 61 would become 62.
        EXPECT_EQ(o.picture->width, w + (w & 1));
        EXPECT_EQ(o.picture->height, 25);
        const Sprite* s = SpriteOf(o.sprite);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->visible);
        EXPECT_EQ(s->depth, 1600 + i);
        EXPECT_EQ(s->x, o.x);
    }
    EXPECT_EQ(pressedOption, NO_PRESSED_OPTION);
    RemoveDialogOptions();
    EXPECT_EQ(dialogOptionCount, 0);
}

TEST_F(DialogChoiceTest, AGroupWhoseLinesAreAllSaidOffersNothing) {
    Group({"One", "Two"});
    dialogLines[0].said = dialogLines[1].said = 1;
    ShowDialogOptions(6, 417, 0, 2, 0x0001, 0xFFE0);
    EXPECT_EQ(dialogOptionCount, 0);
    mouseLeft.store(1);
    // With no options, neither a pressed frame nor a released one chooses anything.
    EXPECT_EQ(ChooseDialogOption(3, 0xFFE0, 3, 0xFFFF), -1);
    mouseLeft.store(0);
    EXPECT_EQ(ChooseDialogOption(3, 0xFFE0, 3, 0xFFFF), -1);
}

TEST_F(DialogChoiceTest, PressDragAndReleaseElsewhereChoosesNothingPressAndReleaseChooses) {
    Group({"Who are you?", "Where is the key?"});
    ShowDialogOptions(6, 417, 0, 2, 0x0001, 0xFFE0);
    ASSERT_EQ(dialogOptionCount, 2);
    // Press on the first option: drawn pressed.
    PointAt(dialogOptions[0]);
    mouseLeft.store(1);
    EXPECT_EQ(ChooseDialogOption(3, 0xFFE0, 3, 0xFFFF), -1);
    EXPECT_EQ(pressedOption, 0);
    // Dragged onto the second while held: the first is raised again.
    PointAt(dialogOptions[1]);
    EXPECT_EQ(ChooseDialogOption(3, 0xFFE0, 3, 0xFFFF), -1);
    // Moving onto another option while held clears the pressed state, so the release chooses
    // nothing.
    EXPECT_EQ(pressedOption, NO_PRESSED_OPTION);
    mouseLeft.store(0);
    EXPECT_EQ(ChooseDialogOption(3, 0xFFE0, 3, 0xFFFF), -1);
    EXPECT_EQ(dialogOptionCount, 2);

    // Press and release on one option: its line, and the options are gone.
    const int16_t line = dialogOptions[1].line;
    const uint16_t sprite = dialogOptions[1].sprite;
    mouseLeft.store(1);
    EXPECT_EQ(ChooseDialogOption(3, 0xFFE0, 3, 0xFFFF), -1);
    mouseLeft.store(0);
    // Only a release on the same option that was pressed returns its line; the options and their
    // sprites are then removed.
    EXPECT_EQ(ChooseDialogOption(3, 0xFFE0, 3, 0xFFFF), line);
    EXPECT_EQ(dialogOptionCount, 0);
    EXPECT_EQ(FindSprite(sprite), -1);
    // The line stays on offer: only the script marks lines as said.
    EXPECT_EQ(dialogLines[line].said, 0);
}

TEST_F(DialogChoiceTest, TheHitTestWantsThePointInsideTheWholeOption) {
    Group({"First line", "Second line"});
    ShowDialogOptions(6, 417, 0, 2, 0x0001, 0xFFE0);
    // Inside the lower option, which the upper one's top-left also precedes.
    hotPointX = int16_t(dialogOptions[1].x + 2);
    hotPointY = int16_t(dialogOptions[1].y + 20);
    // The result counts options from 1: the point inside the second option gives 2, and 0 means no
    // option.
    EXPECT_EQ(HitTestDialogOption(dialogOptions, dialogOptionCount), 2);
    hotPointX = 2;
    EXPECT_EQ(HitTestDialogOption(dialogOptions, dialogOptionCount), 0);
}

TEST_F(DialogChoiceTest, TheChosenLineIsStoredAndSpokenOnTheSideOfTheDialogue) {
    Group({"Who are you?", "Goodbye."});
    currentDialog = 0;
    std::snprintf(currentDialogSide, sizeof currentDialogSide, "LEFT");
    dialogActive = 1;
    ShowDialogOptions(6, 417, 0, 2, 0x0001, 0xFFE0);
    const DialogOption chosen = dialogOptions[1];
    PointAt(chosen);
    mouseLeft.store(1);
    SpeakChosenDialogueLine();
    // While the button is held nothing is spoken yet.
    EXPECT_EQ(dialogActive, 1);
    mouseLeft.store(0);
    SpeakChosenDialogueLine();
    EXPECT_EQ(dialogActive, 0);
    EXPECT_EQ(dialogAnswers[0], chosen.line);
    EXPECT_STREQ(talkText, dialogLines[chosen.line].text);
    EXPECT_EQ(talkActive, 1);
    // The side is taken from the first letter of currentDialogSide.
    EXPECT_EQ(talkingSide, 'L');
    EXPECT_EQ(faceTalking.load(), 1);
    EXPECT_NE(captionPicture, nullptr);
    // The talk time is 3 ticks per character plus 200, so a 12-character line gives 236.
    EXPECT_EQ(talkTimer.load(), 3 * std::strlen(talkText) + 200);
}

TEST_F(DialogChoiceTest, CaptionStripFadesInThenOut) {
    ShowCaption(460, "Key");
    ASSERT_EQ(captionStripUp, 1);
    EXPECT_EQ(captionState, 1);
    EXPECT_EQ(captionAlpha, 1);
    const int w = TextWidth(1, "Key");
    // The strip's width is the text width rounded up to even, and the strip is centred in the
    // 640-wide screen.
    EXPECT_EQ(captionStripWidth, w + (w & 1));
    EXPECT_EQ(captionStripX, (640 - captionStripWidth) / 2);
    std::vector<int> alphas;
    for (int frame = 1; frame <= 16; ++frame) {
        FadeInCaption();
        if (captionState == 1) alphas.push_back(captionAlpha);
        else EXPECT_EQ(frame, 16);
    }
    ASSERT_EQ(alphas.size(), 15u);
    EXPECT_EQ(alphas.front(), 3);
    // The fade-in steps alpha by 2 from 3 to 31, which is 15 frames; the 16th call moves to state
    // 2.
    EXPECT_EQ(alphas.back(), 31);
    EXPECT_EQ(captionState, 2);
    const Sprite* s = SpriteOf(captionStripSprite);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->y, 460);
    EXPECT_EQ(s->depth, 1600);

    int frames = 0;
    while (captionStripUp && frames < 100) {
        FadeOutCaption();
        ++frames;
        if (captionStripUp) {
            // Each fade-out call lowers alpha by 1 from 32. The 33rd call removes the strip, frees
            // its picture and sets the slot to -1.
            EXPECT_EQ(captionAlpha, 33 - frames);
        }
    }
    EXPECT_EQ(frames, 33);
    EXPECT_EQ(captionState, 0);
    EXPECT_EQ(captionSlot, -1);
    EXPECT_EQ(captionStripPicture, nullptr);
}

TEST_F(DialogChoiceTest, ElementNamesComeFromTheListWithBlanksForUnderscores) {
    // Each entry gives a number, the display name and the file name.
    static const char list[] = "1 Rusty_old_key KLUCZ.BM\n2 Barrel BECZKA.BM\n";
    elementListText = list;
    elementListLength = int32_t(std::strlen(list));
    // The shared tokenizer's place is put back after a lookup.
    textPos = 7;
    textLen = 11;
    char name[ELEMENT_DISPLAY_NAME_SIZE];
    LookupElementName("KLUCZ.BM", name);
    EXPECT_STREQ(name, "Rusty old key");
    LookupElementName("BECZKA.BM", name);
    EXPECT_STREQ(name, "Barrel");
    LookupElementName("DRZWI.BM", name);
    EXPECT_STREQ(name, "???");
    LookupElementName("klucz.bm", name);
    // File names match case-sensitively, so the lower-case name is not found.
    EXPECT_STREQ(name, "???");
    // The lookup uses the shared tokenizer and restores textPos and textLen afterwards.
    EXPECT_EQ(textPos, 7);
    EXPECT_EQ(textLen, 11);
}

}  // namespace
