#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/Fonts.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "scene/DialogChoice.h"
#include "scene/GameClock.h"
#include "scene/HeroSprites.h"
#include "scene/HotSpots.h"
#include "scene/Portraits.h"
#include "scene/Scene.h"
#include "scene/Talk.h"
#include "script/Runtime.h"
#include "sound/Effects.h"
#include "support/DisplayFixture.h"

namespace {

// A stored palette picture: the unpacked form with even pixel bytes is also
// a valid packed stream. colour(x, y) gives the palette index (0 transparent).
template <class F>
void* MakePortraitPicture(int w, int h, uint32_t& bytes, F colour) {
    bytes = uint32_t(PbmPictureBytes(uint32_t(w), uint32_t(h)));
    auto* p = static_cast<PbmPicture*>(std::calloc(1, bytes));
    p->width = uint16_t(w);
    p->height = uint16_t(h);
    p->palette[1] = 0x1111;
    p->palette[2] = 0x2222;
    p->palette[3] = 0x3333;
    p->palette[4] = 0x4444;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p->pixels[y * w + x] = uint8_t(2 * colour(x, y));
    return p;
}

std::vector<uint8_t> Sequence() { return {lipSyncSequence, lipSyncSequence + lipSyncLength}; }

class TalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTalk();
        ResetDialogChoice();
        ResetGameClock();
        ResetHotSpots();
        ResetRuntime();
        ResetEffects();
        sceneScrollX.store(0);
        config.DialogOnOff = 1;
        config.TalkOnOff = 1;
        config.MusDownOnOff = 0;
        mouseLeft.store(0);
        // The talk alone: the click flag the game binds is the test's own.
        interfaceFlags = {};
        interfaceFlags.clickArmed = &armed_;
        heroSpritesW = 0;
        // Portrait 2: a 128 x 128 face, left half colour 1, right half colour
        // 2; 3 x 3 eyes of colour 3 and 4 x 4 mouths of colour 4.
        portraitCount = 3;
        portraitFace[2] = MakePortraitPicture(128, 128, portraitFaceBytes[2], [](int x, int) { return x < 64 ? 1 : 2; });
        for (int k = 0; k < PORTRAIT_EYES; ++k)
            portraitEyes[2][k] = MakePortraitPicture(3, 3, portraitEyeBytes[2][k], [](int, int) { return 3; });
        for (int k = 0; k < PORTRAIT_MOUTHS; ++k)
            portraitMouths[2][k] = MakePortraitPicture(4, 4, portraitMouthBytes[2][k], [](int, int) { return 4; });
        portraitEyeX[2] = 30;
        portraitEyeY[2] = 40;
        portraitMouthX[2] = 50;
        portraitMouthY[2] = 70;
    }
    void TearDown() override {
        ResetTalk();
        ResetDialogChoice();
        std::free(portraitFace[2]);
        portraitFace[2] = nullptr;
        for (auto& e : portraitEyes[2]) std::free(std::exchange(e, nullptr));
        for (auto& m : portraitMouths[2]) std::free(std::exchange(m, nullptr));
        portraitCount = FIRST_SCENE_PORTRAIT;
        interfaceFlags = {};
        mouseLeft.store(0);
    }

    static const Sprite* SpriteOf(uint16_t id) {
        const int16_t i = FindSprite(id);
        return i >= 0 ? &sprites[i] : nullptr;
    }
    static bool CaptionHasColour(uint16_t colour) {
        if (!captionPicture) return false;
        const size_t n = size_t(captionPicture->width) * captionPicture->height;
        return std::find(captionPicture->pixels, captionPicture->pixels + n, colour) != captionPicture->pixels + n;
    }
    // Runs the frame loop's face pacing until the talk ends (at most limit passes).
    static int RunTalkToEnd(int limit = 5000) {
        int passes = 0;
        while (faceTalking.load() && passes < limit) {
            talkTicks.fetch_add(1);
            TalkingFacePass();
            ++passes;
        }
        return passes;
    }

    testsupport::MemorySurface surface_;
    uint8_t armed_ = 0;
};

TEST_F(TalkTest, LipSyncFromLengthAndFromLetters) {
    BuildLipSyncFromLength("Tak.");
    EXPECT_EQ(Sequence(), (std::vector<uint8_t>{0, 2, 4, 0}));
    EXPECT_FLOAT_EQ(talkDuration, 0.4f);

    BuildLipSyncFromText("Tak.");
    const std::vector<uint8_t> want{0, 0, 1, 4, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Sequence(), want);

    BuildLipSyncFromLength("");
    EXPECT_EQ(lipSyncLength, 0);
    BuildLipSyncFromText("");
    EXPECT_EQ(lipSyncLength, 12);

    // Accented letters of the font's code page: e with ogonek and l with stroke.
    BuildLipSyncFromText("\x91\x92");
    EXPECT_EQ(Sequence(), (std::vector<uint8_t>{0, 0, 4, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // The longest text of vowels gives the longest sequence.
    const std::string vowels(400, 'a');
    BuildLipSyncFromText(vowels.c_str());
    EXPECT_EQ(lipSyncLength, 532);
}

TEST_F(TalkTest, WrapCutsAtTheWidthKeepsTheLastWordAndStopsAtFiveLines) {
    const int16_t w = int16_t(TextWidth(0, "aaa ") + 1);
    EXPECT_EQ(WrapCaptionText(w, "aaa bbb ccc", 0), 3);
    EXPECT_STREQ(captionLines[0], "aaa");
    EXPECT_STREQ(captionLines[2], "ccc");
    EXPECT_EQ(WrapCaptionText(1000, "aaa bbb ccc", 0), 1);
    EXPECT_STREQ(captionLines[0], "aaa bbb ccc");
    EXPECT_EQ(WrapCaptionText(int16_t(TextWidth(0, "a ") + 1), "a a a a a a a a", 0), 5);
    // A word wider than the line stands alone.
    EXPECT_EQ(WrapCaptionText(5, "wordy", 0), 1);
    EXPECT_STREQ(captionLines[0], "wordy");
}

TEST_F(TalkTest, CaptionPlacementClampsToTheView) {
    const int16_t w = int16_t(TextWidth(0, "aaa ") + 1);
    ShowTalkCaption(320, 470, w, "aaa bbb ccc");
    const Sprite* s = SpriteOf(captionSprite);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->y, 407);
    EXPECT_EQ(s->depth, CAPTION_DEPTH);
    EXPECT_EQ(captionPicture->height, 3 * 25);

    // At the very left of a scrolled view the left edge is 1 pixel inside.
    sceneScrollX.store(200);
    ShowTalkCaption(200, 140, 100, "hello");
    s = SpriteOf(captionSprite);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->x, 201);
    EXPECT_EQ(s->y, 140);
    // At the right edge the right edge stays inside.
    ShowTalkCaption(840, 140, 100, "hello");
    EXPECT_EQ(SpriteOf(captionSprite)->x, 200 + 639 - 100);

    // With its bottom at y: above the top it is moved down to 1.
    ShowTalkCaptionAt(400, 10, 100, "hello");
    EXPECT_EQ(SpriteOf(captionSprite)->y, 1);
    ShowTalkCaptionAt(400, 300, 100, "hello");
    EXPECT_EQ(SpriteOf(captionSprite)->y, 300 - 24);

    HideTalkCaption();
    EXPECT_EQ(captionPicture, nullptr);
    EXPECT_EQ(FindSprite(captionSprite), -1);
}

TEST_F(TalkTest, CaptionColourFollowsTheSpeakerAndTheHerosOwnFace) {
    leftPortraitPerson = 3;
    rightPortraitPerson = 4;
    ShowTalkCaption(0, 140, 200, "Hello there");
    EXPECT_TRUE(CaptionHasColour(speakerColours[3]));
    EXPECT_EQ(speakerColours[3], 0xFC88);

    ShowTalkCaption(640, 140, 200, "Hello there");
    EXPECT_TRUE(CaptionHasColour(0x9F71));

    // The hero's face on the caption's side: entry 0.
    leftCaption = 1;
    leftHeroFace = 1;
    ShowTalkCaption(0, 140, 200, "Hello there");
    EXPECT_TRUE(CaptionHasColour(0xFFFF));
    EXPECT_FALSE(CaptionHasColour(0xFC88));

    // Subtitles off: no caption.
    HideTalkCaption();
    config.DialogOnOff = 0;
    ShowTalkCaption(0, 140, 200, "Hello there");
    EXPECT_EQ(captionPicture, nullptr);
}

TEST_F(TalkTest, FacesAreAnchoredBottomRightAndMirroredOnTheLeft) {
    ShowFace(2, 'L', 0);
    const Sprite* s = SpriteOf(leftPanelSprite);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->visible);
    EXPECT_EQ(s->x, 2);
    EXPECT_EQ(s->y, 2);
    EXPECT_EQ(s->depth, PORTRAIT_PANEL_DEPTH);
    auto at = [](Picture* p, int x, int y) { return p->pixels[y * PANEL_SIZE + x]; };
    // The face covers (2, 2) .. (129, 129); mirrored, its right half is on the left.
    EXPECT_EQ(at(leftPanelPicture, 10, 64), 0x2222);
    EXPECT_EQ(at(leftPanelPicture, 120, 64), 0x1111);
    EXPECT_EQ(leftPortraitPerson, 2);
    // The idle blink's eye place on a mirrored panel.
    EXPECT_EQ(leftPanelEyeX, 130 - 3 - 30);
    EXPECT_EQ(leftPanelEyeY, 42);

    ShowFace(2, 'L', 1);
    EXPECT_EQ(at(leftPanelPicture, 10, 64), 0x1111);

    sceneScrollX.store(100);
    ShowFace(2, 'R', 0);
    s = SpriteOf(rightPanelSprite);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->x, 606);
    EXPECT_EQ(at(rightPanelPicture, 10, 64), 0x1111);

    HideFace('R');
    EXPECT_EQ(rightPortraitPerson, -1);
    EXPECT_FALSE(SpriteOf(rightPanelSprite)->visible);
    EXPECT_TRUE(PortraitShown());
    HideFace('L');
    EXPECT_FALSE(PortraitShown());
}

// A face larger than the panel keeps its bottom-right corner; its first rows
// and columns are cut off, and on a mirrored panel its columns run backwards.
TEST_F(TalkTest, AFaceLargerThanThePanelIsCutAtThePanelsEdges) {
    std::free(portraitFace[2]);
    // 140 x 140: column 10 colour 1, column 129 colour 2, rows above 10 colour 4.
    portraitFace[2] = MakePortraitPicture(140, 140, portraitFaceBytes[2],
                                          [](int x, int y) { return y < 10 ? 4 : x == 10 ? 1 : x == 129 ? 2 : 3; });
    struct Case {
        char side;
        uint16_t atLeft, atRight;  // panel columns 0 and 119
    };
    for (const Case& c : {Case{'R', 0x1111, 0x2222}, Case{'L', 0x2222, 0x1111}}) {
        SCOPED_TRACE(c.side);
        ShowFace(2, c.side, 0);
        const Picture* pic = c.side == 'R' ? rightPanelPicture : leftPanelPicture;
        ASSERT_NE(pic, nullptr);
        for (int y : {0, 100}) {
            EXPECT_EQ(pic->pixels[y * PANEL_SIZE + 0], c.atLeft);
            EXPECT_EQ(pic->pixels[y * PANEL_SIZE + 119], c.atRight);
            EXPECT_EQ(pic->pixels[y * PANEL_SIZE + 129], 0x3333);
        }
        EXPECT_EQ(std::count(pic->pixels, pic->pixels + PANEL_SIZE * PANEL_SIZE, 0x4444), 0);
        HideFace(c.side);
    }
}

TEST_F(TalkTest, TalkingFaceMovesTheMouthAndReleasesAWaitingOwnerAtTheEnd) {
    ShowFace(2, 'R', 0);
    PrepareTalk("Tak.", nullptr, 2, 64, 0.013f);
    EXPECT_EQ(talkActive, 1);
    EXPECT_EQ(talkTimer.load(), 3 * 4 + 200);
    EXPECT_FLOAT_EQ(mouthStepTicks, 0.4f / (4 * 0.013f));
    rightCaption = 1;
    ShowTalkCaption(640, 140, 200, talkText);
    BeginTalk('R');
    macroRunning[5] = 0;
    talkOwnerMacro = 5;
    talkNoWait = 0;

    // The first step draws mouth shape 0 at the mouth offset + 2, and the blink's first eye.
    talkTicks.store(int32_t(nextMouthTick) + 1);
    TalkingFacePass();
    EXPECT_EQ(rightPanelPicture->pixels[72 * PANEL_SIZE + 52], 0x4444);
    EXPECT_EQ(rightPanelPicture->pixels[42 * PANEL_SIZE + 32], 0x3333);
    EXPECT_EQ(talkStep, 1);
    EXPECT_EQ(macroRunning[5], 0);

    RunTalkToEnd();
    EXPECT_EQ(faceTalking.load(), 0);
    EXPECT_EQ(talkStep, 4);
    EXPECT_EQ(macroRunning[5], 1);
    EXPECT_EQ(talkActive, 0);
    EXPECT_EQ(captionPicture, nullptr);
    EXPECT_EQ(rightPanelTalking, 0);
    // The panel stays up after the talk.
    EXPECT_EQ(rightPortraitPerson, 2);

    // A talk that its owner does not wait for releases nothing.
    PrepareTalk("Tak.", nullptr, 2, 64, 0.013f);
    BeginTalk('R');
    macroRunning[6] = 0;
    talkOwnerMacro = 6;
    talkNoWait = 1;
    RunTalkToEnd();
    EXPECT_EQ(macroRunning[6], 0);
}

TEST_F(TalkTest, AClickSkipsOnlyWithTalkOnOffAndAMissingPortraitEndsAtOnce) {
    struct Case {
        uint16_t talkOnOff;
        int wantStepAfterClick;  // talkStep after the first step
    } cases[] = {{1, TALK_STEP_SKIPPED}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.talkOnOff);
        config.TalkOnOff = c.talkOnOff;
        ShowFace(2, 'L', 0);
        PrepareTalk("A long line to say here.", nullptr, 1, 64, 0.013f);
        BeginTalk('L');
        mouseLeft.store(1);
        armed_ = 1;
        UpdateTalkingFace();
        EXPECT_EQ(talkStep, c.wantStepAfterClick);
        EXPECT_EQ(faceTalking.load() == 0, c.talkOnOff != 0);
        EXPECT_EQ(armed_, c.talkOnOff ? 0 : 1);
        mouseLeft.store(0);
        RunTalkToEnd();
    }

    // No portrait on the talking side: the first step ends the talk.
    HideFace('L');
    PrepareTalk("Something", nullptr, 1, 64, 0.013f);
    BeginTalk('L');
    UpdateTalkingFace();
    EXPECT_EQ(faceTalking.load(), 0);

    // Without a face (a caption above a sprite) the steps are counted all the same.
    PrepareTalk("Tak.", nullptr, 1, 64, 0.013f);
    BeginTalk('L');
    talkWithoutFace = 1;
    EXPECT_GT(RunTalkToEnd(), 4);
    EXPECT_EQ(talkStep, 4);
}

TEST_F(TalkTest, ANewTalkReleasesTheMacroWaitingForTheOneItCutsOff) {
    PrepareTalk("A first long line.", nullptr, 1, 64, 0.013f);
    BeginTalk('L');
    macroRunning[3] = 0;
    talkOwnerMacro = 3;
    talkNoWait = 0;
    SayRemark("Bad idea.", 80, 'R', nullptr);
    EXPECT_EQ(macroRunning[3], 1);
    EXPECT_EQ(talkOwnerMacro, -1);
}

TEST_F(TalkTest, AnEmptyLineEndsAtTheFirstStep) {
    PrepareTalk("", nullptr, 1, 64, 0.014f);
    EXPECT_EQ(mouthStepTicks, 0.0f);
    BeginTalk('L');
    talkWithoutFace = 1;
    macroRunning[2] = 0;
    talkOwnerMacro = 2;
    talkNoWait = 0;
    EXPECT_EQ(RunTalkToEnd(), 1);
    EXPECT_EQ(macroRunning[2], 1);
}

TEST_F(TalkTest, DefaultRemarkShowsTheHerosFaceAndHidesItAtItsEnd) {
    portraitFace[0] = MakePortraitPicture(128, 128, portraitFaceBytes[0], [](int, int) { return 1; });
    defaultRemarkPending = 1;
    SayRemark("Bad idea.", 80, 'R', "N030.SND");
    EXPECT_EQ(rightPortraitPerson, 0);
    EXPECT_EQ(rightHeroFace, 1);
    EXPECT_EQ(remarkFaceUp, 1);
    EXPECT_EQ(rightCaption, 1);
    EXPECT_STREQ(talkText, "Bad idea.");
    ASSERT_NE(captionPicture, nullptr);
    EXPECT_TRUE(CaptionHasColour(speakerColours[0]));
    EXPECT_EQ(talkingSide, 'R');
    RunTalkToEnd();
    EXPECT_EQ(remarkFaceUp, 0);
    EXPECT_EQ(defaultRemarkPending, 0);
    EXPECT_EQ(rightPortraitPerson, -1);
    std::free(std::exchange(portraitFace[0], nullptr));
}

TEST_F(TalkTest, HideAfterTalkHidesThatSideWhenTheTalkEnds) {
    ShowFace(2, 'L', 0);
    ShowFace(2, 'R', 0);
    leftHeroFace = 1;
    PrepareTalk("Tak.", nullptr, 2, 64, 0.013f);
    BeginTalk('R');
    hideFaceAfterTalk = 1;
    hideFaceSide = 'L';
    RunTalkToEnd();
    EXPECT_EQ(leftPortraitPerson, -1);
    EXPECT_EQ(leftHeroFace, 0);
    EXPECT_EQ(rightPortraitPerson, 2);
    EXPECT_EQ(hideFaceAfterTalk, 0);
}

TEST_F(TalkTest, SceneExitDropsCaptionPanelsAndOptions) {
    ShowFace(2, 'L', 0);
    ShowTalkCaption(0, 140, 200, "words");
    DropTalkSprites();
    EXPECT_EQ(captionPicture, nullptr);
    EXPECT_EQ(leftPortraitPerson, -1);
    EXPECT_FALSE(SpriteOf(leftPanelSprite)->visible);
    EXPECT_EQ(talkActive, 0);
}

}  // namespace
