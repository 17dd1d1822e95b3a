/*
 * Tests the world commands that drive animation state and drawing order by loading one-line
 * scripts into macro T through the RuntimeTest fixture and running T to its end. SetUp clears
 * every anima slot, then builds animation 0 on element 0 at (100,200) with four 4x4 frames offset
 * by (f, 10f), plus REC list 1. The cases cover ANIMA's start modes, stop and continue, shown and
 * set frames, darkness, buffer clearing, sound cues and sprite order. Each Run loads a fresh T, so
 * one Run reaches the next only through these globals. TearDown clears the frame pointers, which
 * point into the fixture's own pictures.
 */
#include "game/WorldCommands.h"

#include <cstring>
#include <string>

#include "engine/Geometry.h"
#include "engine/Sprites.h"
#include "game/Passes.h"
#include "scene/Actors.h"
#include "scene/Animas.h"
#include "scene/Elements.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "script/AnimaState.h"
#include "script/RuntimeFixture.h"
#include "support/DisplayFixture.h"

namespace {

using testsupport::MemorySurface;
using testsupport::OwnedPicture;

// Animation DRZWI (0) on element DRZWI: four 16-bit frames, REC list 1 =
// 2, 3, -4 (frames 1, 2, 3; the last marks a stop).
class WorldCommandsAnimaTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ResetPasses();
        ResetActors();
        ResetHero();
        ResetHeroDrawing();
        ResetGameClock();
        RegisterWorldCommands();
        // Every slot is cleared, not just 0, so an unknown name cannot reach stale frames.
        for (int a = 0; a < MAX_ANIMAS; ++a) {
            animaRunning[a] = 0, animaFrame[a] = 0, animaMode[a] = 0, animaCueCount[a] = 0;
            animaStopOnNegative[a] = animaStopAtPosition[a] = 0;
            for (int f = 0; f < MAX_ANIMA_FRAMES; ++f) animaFrames[a][f] = nullptr;
        }
        animaElement[0] = 0;
        animaKind[0] = ELEMENT_KIND_PICTURE;
        animaFrameCount[0] = 4;
        for (int f = 0; f < 4; ++f) {
            animaFrames[0][f] = frames_[f].pic();
            animaFrameDx[0][f] = static_cast<int16_t>(f);
            // With these offsets, frame 2 is drawn 2 right of and 20 below the element.
            animaFrameDy[0][f] = static_cast<int16_t>(10 * f);
        }
        animaPositionCounts[0][1] = 3;
        animaPositions[0][1][0] = 2, animaPositions[0][1][1] = 3, animaPositions[0][1][2] = -4;
        elementX[0] = 100, elementY[0] = 200;
    }
    void TearDown() override {
        for (int f = 0; f < 4; ++f) animaFrames[0][f] = nullptr;
        animaFrameCount[0] = 0;
        animaPositionCounts[0][1] = 0;
        RuntimeTest::TearDown();
    }
    // Each call replaces the loaded script with one macro T and runs it to completion.
    void Run(const std::string& body) {
        Load("[T] " + body);
        StartMacroByName("T");
        RunToEnd("T");
    }
    // Each picture has its own fill value, so a sprite's picture shows which frame it is.
    OwnedPicture frames_[4] = {{4, 4, 1}, {4, 4, 2}, {4, 4, 3}, {4, 4, 4}};
};

TEST_F(WorldCommandsAnimaTest, AnimaStartsByModeAndDirection) {
    struct Case {
        const char* body;
        int16_t mode, step, frame, recList, recPos;
        int16_t pending;
        uint8_t runFlag;
    };
    // A direction of 1 runs backwards: step -1 from frame 3, or from the last REC entry (position
    // 2). Ending modes 1 and 3 add a pending action; loops 2 and 4 do not. '-' clears the run flag
    // and '+' keeps it.
    const Case cases[] = {
        {"ANIMA DRZWI 0 5 1 -", 1, 1, 0, -1, -1, 1, 0},
        {"ANIMA DRZWI 0 5 1 +", 1, 1, 0, -1, -1, 1, 1},
        // A loop never ends: '-' stops the macro without counting.
        {"ANIMA DRZWI 0 5 2 -", 2, 1, 0, -1, -1, 0, 0},
        {"ANIMA DRZWI 0 5 2 +", 2, 1, 0, -1, -1, 0, 1},
        {"ANIMA DRZWI 1 5 1 +", 1, -1, 3, -1, -1, 1, 1},
        // REC lists start at their first or last position (entries count from 1).
        {"ANIMA DRZWI 0 5 3 1 -", 3, 1, 1, 1, 0, 1, 0},
        {"ANIMA DRZWI 0 5 4 1 +", 4, 1, 1, 1, 0, 0, 1},
        {"ANIMA DRZWI 1 5 3 1 +", 3, -1, 3, 1, 2, 1, 1},
    };
    for (const Case& c : cases) {
        // Reset so the non-REC cases can be seen leaving both at -1.
        animaRecList[0] = animaRecPos[0] = -1;
        Run(c.body);
        const int16_t t = Index("T");
        EXPECT_EQ(animaRunning[0], 1) << c.body;
        EXPECT_EQ(animaDelay[0], 5) << c.body;
        EXPECT_EQ(animaCountdown[0].load(), 5) << c.body;
        EXPECT_EQ(animaOwner[0], t) << c.body;
        EXPECT_EQ(animaMode[0], c.mode) << c.body;
        EXPECT_EQ(animaStep[0], c.step) << c.body;
        EXPECT_EQ(animaFrame[0], c.frame) << c.body;
        EXPECT_EQ(animaRecList[0], c.recList) << c.body;
        EXPECT_EQ(animaRecPos[0], c.recPos) << c.body;
        EXPECT_EQ(macroPendingActions[t], c.pending) << c.body;
        EXPECT_EQ(macroRunning[t], c.runFlag) << c.body;
    }
}

TEST_F(WorldCommandsAnimaTest, AnimaWithoutItsSubSequenceOrAnimationStartsNothing) {
    // Sub-list 7 has no positions and NIC is no animation, so neither starts or counts; CURSORAS
    // then still runs, so '-' did not stop the macro.
    Run("ANIMA DRZWI 0 5 3 7 - ANIMA NIC 0 5 1 - CURSORAS on");
    EXPECT_EQ(animaRunning[0], 0);
    EXPECT_EQ(macroPendingActions[Index("T")], 0);
    EXPECT_EQ(macroTrace, "on");
}

TEST_F(WorldCommandsAnimaTest, StopAndContinueRestoreTheState) {
    Run("ANIMA DRZWI 0 6 4 1 +");
    // The running state is changed after the start so the stop has distinct values to save.
    animaFrame[0] = 2, animaRecPos[0] = 1, animaCountdown[0].store(3);
    Run("STOPANIMA DRZWI");
    EXPECT_EQ(animaRunning[0], 0);
    // Scrambled after the stop; CONTINUEANIMA must bring back the saved values, not these.
    animaFrame[0] = 0, animaRecPos[0] = 0, animaMode[0] = 1, animaDelay[0] = 1, animaCountdown[0].store(0);
    Run("CONTINUEANIMA DRZWI");
    EXPECT_EQ(animaRunning[0], 1);
    EXPECT_EQ(animaFrame[0], 2);
    EXPECT_EQ(animaRecPos[0], 1);
    EXPECT_EQ(animaMode[0], 4);
    EXPECT_EQ(animaDelay[0], 6);
    EXPECT_EQ(animaCountdown[0].load(), 3);
    // A pending stop at the next step keeps it stopped, and is taken.
    Run("STOPANIMA DRZWI STOPANIMANEG DRZWI");
    EXPECT_EQ(animaStopOnNegative[0], 1);
    Run("CONTINUEANIMA DRZWI");
    EXPECT_EQ(animaRunning[0], 0);
    EXPECT_EQ(animaStopOnNegative[0], 0);
    // STOPANIMAFRAME arms a stop at position 2; ANIMADELAY sets the delay to 9.
    Run("STOPANIMAFRAME DRZWI 2 ANIMADELAY DRZWI 9");
    EXPECT_EQ(animaStopAtPosition[0], 1);
    EXPECT_EQ(animaStopPosition[0], 2);
    EXPECT_EQ(animaDelay[0], 9);
}

TEST_F(WorldCommandsAnimaTest, FramesShownAndSet) {
    MemorySurface surface;
    const uint16_t id = AddSprite(frames_[0].pic(), 0, 16.0f, 0, 0, 1016, 480, 0);
    animaSprite[0] = static_cast<int16_t>(id);
    Run("SHOWANIMAFRAME DRZWI 2");
    const Sprite& s = sprites[FindSprite(id)];
    EXPECT_EQ(s.picture, frames_[2].pic());
    // Element (100,200) plus frame 2's offset (2,20).
    EXPECT_EQ(s.x, 102);
    EXPECT_EQ(s.y, 220);
    EXPECT_EQ(animaFrame[0], 2);
    // A frame the animation lacks changes nothing.
    Run("SHOWANIMAFRAME DRZWI 9 SHOWANIMAFRAME DRZWI -1");
    EXPECT_EQ(animaFrame[0], 2);
    // 16-bit frames: SETANIMAFRAME takes the frame and moves nothing.
    Run("SETANIMAFRAME DRZWI 1 3");
    EXPECT_EQ(animaFrame[0], 3);
    EXPECT_EQ(sprites[FindSprite(id)].picture, frames_[2].pic());
}

TEST_F(WorldCommandsAnimaTest, DarknessBufferAndCues) {
    Run("SETDARKNESSANIMA DRZWI 0.5");
    // Darkness 0.5 is white blended halfway toward 0.
    EXPECT_EQ(animaDarkColour[0], BlendColor565(0xFFFF, 0, 0.5f));
    uint8_t buffer[450];
    std::memset(buffer, 0xAB, sizeof buffer);
    animaWorkBuffer[0] = buffer;
    animaWorkBufferBytes[0] = 402;
    // Two units clear bytes 0 to 399, not the 402 recorded, so byte 400 keeps 0xAB.
    animaBufferUnits[0] = 2;
    Run("CLEARANIMABUFFER DRZWI");
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[399], 0);
    EXPECT_EQ(buffer[400], 0xAB);
    // Unhooked before the local buffer goes out of scope.
    animaWorkBuffer[0] = nullptr;
    animaWorkBufferBytes[0] = 0;

    // ANIMAEFFECT anim sub frame sound channel unused volume.
    Run("ANIMAEFFECT DRZWI 1 4 DOOR.SND 2 0 50");
    ASSERT_EQ(animaCueCount[0], 1);
    EXPECT_EQ(animaCues[0][0].frame, 4);
    EXPECT_EQ(animaCues[0][0].recList, 1);
    EXPECT_EQ(animaCues[0][0].channel, 2);
    EXPECT_EQ(animaCues[0][0].sound, 1);
    EXPECT_EQ(animaCues[0][0].volume, 50);
    std::string many;
    // More than MAX_ANIMA_CUES additions leave the count at its limit.
    for (int i = 0; i < MAX_ANIMA_CUES + 5; ++i) many += "ANIMAEFFECT DRZWI 0 1 X.SND 0 0 10 ";
    Run(many);
    EXPECT_EQ(animaCueCount[0], MAX_ANIMA_CUES);
}

// Sprites in list order: element DRZWI, hero, person KOWAL, element KLUCZ,
// and the pointer last, as in a scene.
TEST_F(WorldCommandsAnimaTest, DrawingOrder) {
    MemorySurface surface;
    OwnedPicture pic(2, 2, 5);
    const auto add = [&](int16_t depth) { return AddSprite(pic.pic(), depth, 16.0f, 0, 0, 1016, 480, 0); };
    // Depths 0 to 3 give the list order DHPK, and the pointer at depth 3000 stays last.
    const uint16_t door = add(0), hero = add(1), kowal = add(2), key = add(3);
    add(3000);
    // Element 0 is DRZWI and element 1 KLUCZ; both id fields are set.
    elementSpriteIds[0] = elementSpriteIdCopy[0] = static_cast<int16_t>(door);
    elementSpriteIds[1] = elementSpriteIdCopy[1] = static_cast<int16_t>(key);
    heroSprite = hero;
    personSprite[0] = kowal;
    const auto order = [&] {
        std::string s;
        for (int i = 0; i < spriteCount; ++i) {
            const uint16_t id = sprites[i].id;
            s += id == door ? 'D' : id == hero ? 'H' : id == kowal ? 'P' : id == key ? 'K' : 'C';
        }
        return s;
    };
    ASSERT_EQ(order(), "DHPKC");
    // Already behind: nothing changes.
    Run("PUNDERP NOLT KOWAL");
    EXPECT_EQ(order(), "DHPKC");
    // KOWAL put under NOLT moves P just before H.
    Run("PUNDERP KOWAL NOLT");
    EXPECT_EQ(order(), "DPHKC");
    // NOLT put under DRZWI moves H just before D.
    Run("PUNDERE NOLT DRZWI");
    EXPECT_EQ(order(), "HDPKC");
    // Over KLUCZ puts H just after K; the pointer stays last.
    Run("POVERE NOLT KLUCZ");
    EXPECT_EQ(order(), "DPKHC");
    Run("POVERE NOLT DRZWI");
    EXPECT_EQ(order(), "DPKHC");
    // DRZWI over KLUCZ moves D just after K.
    Run("EOVERE DRZWI KLUCZ");
    EXPECT_EQ(order(), "PKDHC");
    // Unknown names NIKT and NIC change nothing.
    Run("PUNDERP NIKT NOLT PUNDERE NOLT NIC EOVERE NIC DRZWI");
    EXPECT_EQ(order(), "PKDHC");
}

}  // namespace
