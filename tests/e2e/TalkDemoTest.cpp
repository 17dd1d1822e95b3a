// The demo game runs headless in this process: a click on the guard starts
// his greeting, which shows its caption in the guard's colour with both portraits up, the talk waits for
// its line to end, and the dialogue that follows offers its questions, takes
// the player's press and release on one and speaks the guard's answer to it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Screen.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "scene/Cursor.h"
#include "scene/DialogChoice.h"
#include "scene/Dialogue.h"
#include "scene/HotSpots.h"
#include "scene/Actors.h"
#include "scene/Persons.h"
#include "scene/Portraits.h"
#include "scene/Scene.h"
#include "scene/Talk.h"
#include "script/Runtime.h"
#include "platform/Audio.h"
#include "sound/Device.h"
#include "sound/Effects.h"
#include "support/DemoPlay.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"

namespace {

using namespace session;
using namespace demoplay;

const char* LineText(int32_t id) {
    for (int16_t i = 0; i < dialogLineCount; ++i)
        if (dialogLines[i].id == id) return dialogLines[i].text;
    return "\x01no such line";
}

bool Saying(int32_t id) { return captionPicture && std::strcmp(talkText, LineText(id)) == 0; }

bool CaptionHasColour(uint16_t colour) {
    if (!captionPicture) return false;
    const size_t n = size_t(captionPicture->width) * captionPicture->height;
    return std::find(captionPicture->pixels, captionPicture->pixels + n, colour) != captionPicture->pixels + n;
}

class TalkDemoTest : public DemoSessionTest {
protected:
    void SetUp() override {
        DemoSessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        config.DialogOnOff = 1;  // subtitles on
        config.TalkOnOff = 1;
        config.soundOn = 1;
        // A headless sound device, so that the lines' speech plays.
        platform::AudioHeadlessEnable(true);
        ASSERT_EQ(InitSound(nullptr, PumpMessages, 44100), 0);
    }
    void TearDown() override {
        if (!IsSkipped()) ShutdownSound();
        DemoSessionTest::TearDown();
    }
};

TEST_F(TalkDemoTest, TheGuardsGreetingAndTheDialogueThatFollows) {
    int16_t guardMacro = -1;
    int32_t greetingStartFrame = 0;
    DialogOption keyQuestion{};
    int32_t guardX = 0, guardY = 0, optionX = 0, optionY = 0;
    const std::string failure = PlaySession(
        {
            Frames(10),
            MoveTo(320, 240),
            Frames(3),
            // The walk cursor's click on the guard's body.
            Do([&] {
                const int16_t guard = FindNamedEntry20("STRAZNIK");
                ASSERT_GE(guard, FIRST_SCENE_PORTRAIT);
                int16_t person = -1;
                for (int16_t p = 0; p < personCount; ++p)
                    if (std::strcmp(personNames[p], "STRAZNIK") == 0) person = p;
                ASSERT_GE(person, 0);
                ASSERT_TRUE(OpaquePointOf(personSprite[person], guardX, guardY));
                ASSERT_EQ(currentAction, MODE_WALK);
                guardMacro = MacroIndex("POKAZANIE-STRAZNIK");
                ASSERT_GE(guardMacro, 0);
            }),
            AimAt(&guardX, &guardY),
            Do([] { EXPECT_EQ(cursorInactive, 0) << "the guard answers the walk cursor"; }),
            Click(),
            Do([&] { EXPECT_TRUE(macros[guardMacro].active) << "the click started the greeting"; }),
            // The hero walks over, both faces come up and the guard speaks.
            [] { return Saying(101); },
            Do([&] {
                greetingStartFrame = int32_t(frameCounter);
                const int16_t guard = FindNamedEntry20("STRAZNIK");
                ASSERT_GE(guard, FIRST_SCENE_PORTRAIT);
                EXPECT_EQ(rightPortraitPerson, guard);
                EXPECT_EQ(leftPortraitPerson, 0);
                EXPECT_EQ(rightCaption, 1);
                EXPECT_EQ(talkingSide, 'R');
                EXPECT_EQ(faceTalking.load(), 1);
                // The guard's colour, at the caption row, inside the view's right edge.
                EXPECT_TRUE(CaptionHasColour(speakerColours[guard]));
                const int16_t i = FindSprite(captionSprite);
                ASSERT_GE(i, 0);
                EXPECT_EQ(sprites[i].y, 140);
                EXPECT_LE(sprites[i].x + sprites[i].w, int32_t(sceneScrollX.load()) + 640);
                EXPECT_EQ(sprites[i].depth, CAPTION_DEPTH);
                // The panel sprite stands at the right top corner.
                const int16_t p = FindSprite(rightPanelSprite);
                ASSERT_GE(p, 0);
                EXPECT_TRUE(sprites[p].visible);
                EXPECT_EQ(sprites[p].x, int32_t(sceneScrollX.load()) + 506);
                EXPECT_EQ(sprites[p].y, 2);
                // With speech the lip sync follows the letters: two closed steps, then ten at the end.
                EXPECT_EQ(effectsEnabled, 1);
                // On a right side channel (2, or 4 when an effect holds 2).
                EXPECT_TRUE((channelSpeech[2] && channelSound[2] == CHANNEL_SOUND_SPEECH) ||
                            (channelSpeech[4] && channelSound[4] == CHANNEL_SOUND_SPEECH));
                EXPECT_GT(lipSyncLength, std::strlen(talkText));
                EXPECT_GT(talkDuration, 0.5f);
                EXPECT_EQ(macroRunning[guardMacro], 0) << "the macro waits for the line";
            }),
            // The mouth moves while the line plays.
            [] { return talkStep > 3; },
            // The hero answers on the left; the guard's line ended and released the macro.
            [] { return Saying(102); },
            Do([&] {
                EXPECT_GT(int32_t(frameCounter), greetingStartFrame);
                EXPECT_EQ(talkingSide, 'L');
                EXPECT_EQ(leftCaption, 1);
                EXPECT_TRUE(CaptionHasColour(speakerColours[0]));
                // The end of the guard's line freed its speech channel.
                EXPECT_EQ(channelSpeech[2] + channelSpeech[4], 0);
            }),
            // The dialogue offers its three questions.
            [] { return dialogActive && dialogOptionCount == 3; },
            Frames(2),
            Do([&] {
                EXPECT_EQ(macroRunning[guardMacro], 0);
                for (uint16_t k = 0; k < dialogOptionCount; ++k) {
                    const int16_t s = FindSprite(dialogOptions[k].sprite);
                    ASSERT_GE(s, 0);
                    EXPECT_TRUE(sprites[s].visible);
                    EXPECT_EQ(dialogOptions[k].x, 6 + viewX.load());
                    EXPECT_EQ(dialogOptions[k].y, 467 - 75 + 24 * k + viewY.load());
                    if (dialogOptions[k].line == 1) keyQuestion = dialogOptions[k];
                }
                ASSERT_NE(keyQuestion.picture, nullptr);
                EXPECT_STREQ(keyQuestion.text, LineText(201));
                optionX = keyQuestion.x + 8;
                optionY = keyQuestion.y + 12;
            }),
            AimAt(&optionX, &optionY),
            Do([&] {
                const uint16_t hit = HitTestDialogOption(dialogOptions, dialogOptionCount);
                ASSERT_GT(hit, 0);
                EXPECT_EQ(dialogOptions[hit - 1].line, 1);
                PressButton(Button::Left);
            }),
            Frames(3),
            Do([] {
                ASSERT_NE(pressedOption, NO_PRESSED_OPTION);
                EXPECT_EQ(dialogOptions[pressedOption].line, 1);
                ReleaseButton(Button::Left);
            }),
            // The hero says the chosen question; IFANSWER then picks the guard's answer.
            [] { return Saying(201); },
            Do([] {
                const int16_t group = FindIdInList(200);
                EXPECT_EQ(dialogAnswers[group], 1);
                EXPECT_EQ(dialogActive, 0);
                EXPECT_EQ(dialogOptionCount, 0);
            }),
            [] { return Saying(211); },
            Do([] { EXPECT_EQ(rightCaption, 1); }),
        },
        60000);
    EXPECT_EQ(failure, "");
}

}  // namespace
