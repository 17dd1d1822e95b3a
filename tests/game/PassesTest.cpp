/*
 * Drives the per-pass actor updates on small scenes built in memory by SceneTest: PersonWalkPass,
 * PersonInsertionPass, HeroInsertionPass and ElementAnimaPass. The tests check positions, sprite
 * order, drawn pixels and macro releases. A test makes the next pass due by zeroing the actor's
 * countdown; the "not due" checks show that a pass with a nonzero countdown changes nothing. A
 * finished actor releases its owner macro once: macroPendingActions[OWNER] drops from 1 to 0 and
 * macroRunning[OWNER] becomes 1. The fixture swaps in a white 640 by 480 backdrop and its own work
 * picture, and TearDown undoes the sprites, actors and animation tables the tests touched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Sprites.h"
#include "game/HeroPass.h"
#include "game/Passes.h"
#include "game/StoryCommands.h"
#include "game/WorkPool.h"
#include "scene/Actors.h"
#include "scene/FilmPlayer.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/SceneFixture.h"
#include "script/AnimaState.h"
#include "script/Executor.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "support/DisplayFixture.h"

namespace {

// The macro index that owns the actors in these tests.
constexpr int16_t OWNER = 5;

class PassesTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ResetActors();
        ResetPasses();
        ResetHero();
        ResetHeroPass();
        ResetSceneFilmPlayer();
        ResetGameClock();
        ResetRuntime();
        screenPicture = backdropPicture = backdrop_.pic();
        savedWork_ = workPicture;
        workPicture = reinterpret_cast<Picture*>(work_.data());
        heroShadowsOn = 0;
        // One pending action and not running, so a release shows as pending 0 and running 1.
        macroPendingActions[OWNER] = 1;
        macroRunning[OWNER] = 0;
    }
    void TearDown() override {
        DropSceneActorSprites();
        ResetActors();
        ResetPasses();
        workPicture = savedWork_;
        // The animation count and frame tables are cleared because OneAnima and the film tests
        // point them at buffers the tests own.
        animaCount = 0;
        std::memset(animaFrames, 0, sizeof animaFrames);
        std::memset(animaFrameBytes, 0, sizeof animaFrameBytes);
        SceneTest::TearDown();
    }

    // One person standing at (x, y), speed 0, due to step.
    void OnePerson(float x, float y) {
        // personCount is set before ResetActorsForScene, so the reset covers person 0.
        personCount = 1;
        ResetActorsForScene();
        personX[0] = x;
        personY[0] = y;
        personSpeed[0] = 0;
        personFullScale[0] = 1;
    }

    // One animation of 4 frames with one REC list, due to step.
    void OneAnima(int16_t mode, std::vector<int16_t> rec = {}) {
        // REC list 0 gets the given entries and their count, so an empty list leaves the count at
        // 0.
        animaCount = 1;
        clockAnimaCount.store(1);
        animaFrameCount[0] = 4;
        animaSprite[0] = -1;
        animaElement[0] = -1;
        animaIsFilm[0] = 0;
        animaDarkColour[0] = 0xFFFF;
        animaMode[0] = mode;
        animaRunning[0] = 1;
        animaOwner[0] = OWNER;
        animaCountdown[0].store(0);
        animaDelay[0] = 0;
        macroPendingActions[OWNER] = 1;
        macroRunning[OWNER] = 0;
        animaStopAtPosition[0] = animaStopOnNegative[0] = 0;
        animaRecList[0] = 0;
        animaPositionCounts[0][0] = int16_t(rec.size());
        for (size_t i = 0; i < rec.size(); ++i) animaPositions[0][0][i] = rec[i];
    }

    testsupport::MemorySurface surface_{0xFFFF};
    testsupport::OwnedPicture backdrop_{640, 480, 0xFFFF};
    std::vector<uint8_t> work_ = std::vector<uint8_t>(WORK_PICTURE_BYTES);
    Picture* savedWork_ = nullptr;
};

// ---- Person walks ----

TEST_F(PassesTest, PersonArrivesWithinTheTolerance) {
    const struct {
        int dx, dy;
        bool arrives;
    } cases[] = {{-9, -4, true}, {9, 4, true}, {10, 0, false}, {0, 5, false}, {-10, -4, false}};
    for (const auto& c : cases) {
        OnePerson(300, 300);
        personTargetX[0] = int16_t(300 + c.dx);
        personTargetY[0] = int16_t(300 + c.dy);
        personWalking[0] = 1;
        personWalkOwner[0] = OWNER;
        macroPendingActions[OWNER] = 1;
        macroRunning[OWNER] = 0;
        personInsertionCountdown[0].store(0);
        PersonWalkPass();
        EXPECT_EQ(personWalking[0], c.arrives ? 0 : 1) << c.dx << "," << c.dy;
        EXPECT_EQ(macroRunning[OWNER], c.arrives ? 1 : 0);
        // Later passes release nothing more.
        personInsertionCountdown[0].store(0);
        PersonWalkPass();
        // After an arrival the pending count stays 0 instead of going lower. Without an arrival it
        // stays 1.
        EXPECT_EQ(macroPendingActions[OWNER], c.arrives ? 0 : 1);
    }
}

TEST_F(PassesTest, FastPersonStopsOnceItHasPassedItsTarget) {
    OnePerson(0, 300);
    personSpeed[0] = 40;
    // At speed 40 the first step goes from 0 to 40, past 15. Passing the target counts as
    // arriving, so the walk ends well within 5 passes.
    WalkPersonTo(0, 15, 300);
    int passes = 0;
    while (personWalking[0] && passes < 10) {
        personInsertionCountdown[0].store(0);
        PersonWalkPass();
        ++passes;
    }
    EXPECT_EQ(personWalking[0], 0);
    EXPECT_LT(passes, 5);
}

TEST_F(PassesTest, WalkingPersonMovesAndIsDrawnAtItsHotSpot) {
    nbtools::PersonDef p;
    p.name = "GUARD";
    p.framesPerDirection = 2;
    p.scaledUnits = 200;
    // One direction with two frames. As the checks below show, each frame's values place the
    // sprite at (x - 5, y - 19).
    p.directions = {{6, {{"G0.PBM", 5, 15, 19}, {"G1.PBM", 5, 15, 19}}}};
    // The same checks run for plain and scaled drawing, each on a freshly opened scene.
    for (int scaled : {0, 1}) {
        p.scaledDraw = scaled;
        OpenScene({Text("SC.PCS", nbtools::PcsText({p})), {"G0.PBM", nbtools::SolidPbm(20, 20, 1, 0x1234)},
                   {"G1.PBM", nbtools::SolidPbm(20, 20, 2, 0x4321)}});
        LoadScenePersons("SC.PCS");
        ASSERT_EQ(personCount, 1);
        AddSceneActorSprites();
        personInsertionCountdown[0].store(0);
        personX[0] = 100;
        personY[0] = 300;
        personSpeed[0] = 10;
        personFullScale[0] = 1;
        // personStepDelay is the value the countdown reloads to after a due pass.
        personStepDelay[0] = 3;
        WalkPersonTo(0, 400, 300);
        PersonWalkPass();
        // One due pass moves x by the speed, from 100 to 110, and advances the frame index to 1.
        EXPECT_FLOAT_EQ(personX[0], 110.0f);
        EXPECT_EQ(personInsertionCountdown[0].load(), 3);
        EXPECT_EQ(personFrameIndex[0], 1);
        const int16_t i = FindSprite(personSprite[0]);
        ASSERT_GE(i, 0);
        EXPECT_EQ(sprites[i].visible, 1);
        // The sprite sits at (110 - 5, 300 - 19).
        EXPECT_EQ(sprites[i].x, 105);
        EXPECT_EQ(sprites[i].y, 281);
        EXPECT_EQ(surface_.at(110, 290), 0x1234) << scaled;
        // Not due: nothing moves.
        PersonWalkPass();
        EXPECT_FLOAT_EQ(personX[0], 110.0f);
        DropSceneActorSprites();
        FreePersons();
        CloseScene();
    }
}

// ---- Element animations ----

TEST_F(PassesTest, FrameModesLoopOrEnd) {
    const struct {
        int16_t mode, frame, step, nextFrame;
        bool runs;
    } cases[] = {{2, 3, 1, 0, true}, {1, 3, 1, 3, false}, {2, 0, -1, 3, true}, {1, 0, -1, 0, false}, {1, 1, 1, 2, true}};
    for (const auto& c : cases) {
        OneAnima(c.mode);
        animaFrame[0] = c.frame;
        animaStep[0] = c.step;
        macroPendingActions[OWNER] = 1;
        macroRunning[OWNER] = 0;
        animaCountdown[0].store(0);
        ElementAnimaPass();
        EXPECT_EQ(animaRunning[0], c.runs ? 1 : 0) << c.mode << " " << c.frame;
        EXPECT_EQ(animaFrame[0], c.nextFrame) << c.mode << " " << c.frame;
        EXPECT_EQ(macroRunning[OWNER], c.runs ? 0 : 1);
    }
}

TEST_F(PassesTest, RecListsLoopEndAndStop) {
    // Looping past the end starts again; REC entries count from 1.
    OneAnima(4, {2, 3, -4});
    // The pass advances recPos before reading the entry. From 2 it passes the end of the three
    // entries, wraps to 0 and shows entry 2 as frame 1. It then reloads the countdown from
    // animaDelay, which is 7.
    animaRecPos[0] = 2;
    animaDelay[0] = 7;
    ElementAnimaPass();
    EXPECT_EQ(animaRunning[0], 1);
    EXPECT_EQ(animaRecPos[0], 0);
    EXPECT_EQ(animaFrame[0], 1);
    EXPECT_EQ(animaCountdown[0].load(), 7);

    // Once through: the end releases the macro.
    OneAnima(3, {2, 3, -4});
    // Mode 3, starting at the last entry, runs off the end and ends.
    animaRecPos[0] = 2;
    ElementAnimaPass();
    EXPECT_EQ(animaRunning[0], 0);
    EXPECT_EQ(macroRunning[OWNER], 1);

    // A negative entry stands for its value, and stops when asked to.
    OneAnima(4, {2, 3, -4});
    // From position 1 the pass reads entry -4, value 4, which counting from 1 shows as frame 3.
    animaRecPos[0] = 1;
    ElementAnimaPass();
    EXPECT_EQ(animaFrame[0], 3);
    EXPECT_EQ(animaRunning[0], 1);
    animaRecPos[0] = 1;
    // With stop-on-negative set, the same entry stops the animation, and animaSaved records
    // position 2 and mode 4.
    animaStopOnNegative[0] = 1;
    animaCountdown[0].store(0);
    ElementAnimaPass();
    EXPECT_EQ(animaRunning[0], 0);
    EXPECT_EQ(animaFrame[0], 3);
    EXPECT_EQ(animaSaved[0].recPos, 2);
    EXPECT_EQ(animaSaved[0].mode, 4);

    // A stop position stops it there with its state kept.
    OneAnima(4, {1, 2, 3});
    animaRecPos[0] = 0;
    animaStopAtPosition[0] = 1;
    // Stepping from 0 reaches position 1, the stop position. The state is saved there, and the
    // owner is not released.
    animaStopPosition[0] = 1;
    ElementAnimaPass();
    EXPECT_EQ(animaRunning[0], 0);
    EXPECT_EQ(animaSaved[0].recPos, 1);
    EXPECT_EQ(macroRunning[OWNER], 0);  // a stop is no end
}

// A film stream: the 20-byte header, then chunks.
std::vector<uint8_t> FilmStream(uint16_t frames, std::vector<std::vector<uint8_t>> chunks) {
    // The header's byte 4 holds the frame count (low byte only), and bytes 6 and 8 are set to
    // fixed values. The chunks follow as given.
    std::vector<uint8_t> s(20, 0);
    s[4] = uint8_t(frames);
    s[6] = 4;
    s[8] = 2;
    for (auto& c : chunks) s.insert(s.end(), c.begin(), c.end());
    return s;
}
// A zeroed chunk of len bytes, with its type in byte 0 and len stored little-endian in bytes 2 and
// 3. The stored length is therefore the chunk's full size.
std::vector<uint8_t> Chunk(uint8_t type, uint32_t len) {
    std::vector<uint8_t> c(len, 0);
    c[0] = type;
    c[2] = uint8_t(len);
    c[3] = uint8_t(len >> 8);
    return c;
}

TEST_F(PassesTest, FilmAnimationStopsInModeFiveAndLoopsInModeSix) {
    // Two frames: a type 4 chunk of 518 bytes, then two type 0 chunks of 6 bytes each.
    std::vector<uint8_t> stream = FilmStream(2, {Chunk(4, 6 + 512), Chunk(0, 6), Chunk(0, 6)});
    for (int16_t mode : {5, 6}) {
        OneAnima(mode);
        animaIsFilm[0] = 1;
        animaFrames[0][1] = stream.data();
        animaFrameBytes[0][1] = uint32_t(stream.size());
        // The frame total read from the header must be 2 before any pass runs.
        StartFilmAnima(0, 0);
        ASSERT_EQ(filmAnimaFrameTotal, 2);
        for (int pass = 0; pass < 2; ++pass) {
            animaCountdown[0].store(0);
            ElementAnimaPass();
        }
        if (mode == 5) {
            EXPECT_EQ(animaRunning[0], 0);
            EXPECT_EQ(macroRunning[OWNER], 1);
        } else {
            EXPECT_EQ(animaRunning[0], 1);
            EXPECT_EQ(filmAnimaFrameCounter, 0);
            // Mode 6 wraps to frame counter 0 and read position 20, just past the header.
            EXPECT_EQ(filmAnimaReadPos, 20u);
        }
    }

    // A chunk longer than the stream ends it instead of reading past it.
    std::vector<uint8_t> cut = FilmStream(5, {Chunk(0, 6), Chunk(1, 6)});
    // Byte 28 is the low length byte of the second chunk (20 header bytes + 6 for the first chunk
    // + 2). A length of 200 claims far more than the 6 bytes left.
    cut[20 + 6 + 2] = 200;
    OneAnima(5);
    animaIsFilm[0] = 1;
    animaFrames[0][1] = cut.data();
    animaFrameBytes[0][1] = uint32_t(cut.size());
    StartFilmAnima(0, 0);
    // Three passes are enough for the animation to end, although the header claims five frames.
    for (int pass = 0; pass < 3; ++pass) {
        animaCountdown[0].store(0);
        ElementAnimaPass();
    }
    EXPECT_EQ(animaRunning[0], 0);
}

// ---- Hero insertions ----

TEST_F(PassesTest, SceneInsertionPlaysItsLinesAndReleasesItsMacroOnce) {
    nbtools::InsertionDef wave{"WAVE",
                               {{{}, "W1.PBM", {10, 20, 30, 1000, 0, 1000, 0}}, {{}, "W2.PBM", {4, 5, 6, 1000, 0, 1000, 0}}}};
    OpenScene({Text("SC.ICS", nbtools::IcsText({wave})), {"W1.PBM", nbtools::SolidPbm(40, 40, 1, 0x1111)},
               {"W2.PBM", nbtools::SolidPbm(40, 40, 1, 0x2222)}});
    LoadSceneInsertions("SC.ICS");
    AddSceneActorSprites();
    heroX = 300;
    heroY = 400;
    heroScale = 1.0f;
    heroStepDelay = 4;
    // Sets the hero's range for WAVE: two lines, W1 then W2, each shown for one due pass.
    ASSERT_EQ(SetInsertionRange(0, "WAVE", OWNER, 1), 1);
    heroInsertionIsScene = 1;
    heroInsertionMirror = 1;
    heroInsertionRunning = 1;
    heroInsertionOwner = OWNER;

    HeroInsertionPass();
    const int16_t i = FindSprite(heroSprite);
    ASSERT_GE(i, 0);
    EXPECT_EQ(sprites[i].x, 290);
    EXPECT_EQ(sprites[i].y, 370);
    // The countdown reloads from heroStepDelay, which is 4, so the next pass is not due.
    EXPECT_EQ(heroStepCountdown.load(), 4);
    EXPECT_EQ(surface_.at(300, 400), 0x1111);
    HeroInsertionPass();  // not due
    EXPECT_EQ(surface_.at(300, 400), 0x1111);
    heroStepCountdown.store(0);
    HeroInsertionPass();
    EXPECT_EQ(surface_.at(300, 400), 0x2222);
    EXPECT_EQ(heroInsertionRunning, 1);
    heroStepCountdown.store(0);
    // The third due pass finds no line left, stops the insertion and releases OWNER once. The
    // fourth pass leaves pending at 0.
    HeroInsertionPass();
    EXPECT_EQ(heroInsertionRunning, 0);
    EXPECT_EQ(macroRunning[OWNER], 1);
    EXPECT_EQ(macroPendingActions[OWNER], 0);
    heroStepCountdown.store(0);
    HeroInsertionPass();
    EXPECT_EQ(macroPendingActions[OWNER], 0);

    // INITFIRST shows the first frame and stops without a release.
    SetInsertionRange(0, "WAVE", OWNER, 1);
    // With heroInsertionFirstOnly set, one due pass shows the first frame and stops, leaving
    // macroRunning at 0.
    macroRunning[OWNER] = 0;
    heroInsertionRunning = heroInsertionFirstOnly = 1;
    heroStepCountdown.store(0);
    HeroInsertionPass();
    EXPECT_EQ(heroInsertionRunning, 0);
    EXPECT_EQ(macroRunning[OWNER], 0);
}

// The hero's frame over a person who stands lower on the screen: the hero
// goes behind the person, unless SETCHKPRIOR NOLT 0 turned the re-sort off.
TEST_F(PassesTest, HeroFrameGoesBehindALowerPersonWhenReSortingIsOn) {
    nbtools::PersonDef guard;
    guard.name = "GUARD";
    guard.framesPerDirection = 1;
    guard.scaledUnits = 200;
    guard.directions = {{0, {{"G0.PBM", 10, 20, 20}}}};
    nbtools::InsertionDef wave{"WAVE", {{{}, "W1.PBM", {10, 20, 30, 1000, 0, 1000, 0}}}};
    for (uint8_t check : {1, 0}) {
        SCOPED_TRACE(int(check));
        OpenScene({Text("SC.PCS", nbtools::PcsText({guard})), Text("SC.ICS", nbtools::IcsText({wave})),
                   {"G0.PBM", nbtools::SolidPbm(20, 20, 1, 0x1234)}, {"W1.PBM", nbtools::SolidPbm(40, 40, 1, 0x1111)}});
        LoadScenePersons("SC.PCS");
        LoadSceneInsertions("SC.ICS");
        AddSceneActorSprites();
        personFullScale[0] = 1;
        personX[0] = 300;
        personY[0] = 420;
        // One walk pass places the standing person's sprite at (300, 420).
        PersonWalkPass();
        heroCheckPriority = check;
        heroX = 300;
        heroY = 400;
        heroScale = 1.0f;
        ASSERT_EQ(SetInsertionRange(0, "WAVE", OWNER, 1), 1);
        heroInsertionIsScene = heroInsertionMirror = heroInsertionRunning = 1;
        heroStepCountdown.store(0);
        // Before the pass the hero's sprite comes after the person's in the sprite list. With
        // re-sorting on, the pass moves it before the person at y 420, who stands lower than the
        // hero at y 400.
        ASSERT_GT(FindSprite(heroSprite), FindSprite(personSprite[0]));
        HeroInsertionPass();
        if (check)
            EXPECT_LT(FindSprite(heroSprite), FindSprite(personSprite[0]));
        else
            EXPECT_GT(FindSprite(heroSprite), FindSprite(personSprite[0]));
        DropSceneActorSprites();
        FreePersons();
        CloseScene();
    }
}

TEST_F(PassesTest, GlobalInsertionEndStartsTheFightEndingByFacing) {
    std::vector<nbtools::InsertionDef> sections;
    for (const char* n : {"BOPRO1", "BO34P1", "BO34T1"}) sections.push_back({n, {{{}, "F.PBM", {}}}});
    OpenScene({Text("GLOBAL.ICS", nbtools::IcsText(sections))}, true);
    const struct {
        int16_t facing;
        const char* ending;
    } cases[] = {{1, "BOPRO1"}, {3, "BO34P1"}, {4, "BO34T1"}, {0, nullptr}, {2, nullptr}};
    for (const auto& c : cases) {
        heroFacing = c.facing;
        heroActionState = HERO_ACTION_REPEAT_SLAP;
        heroInsertionRunning = 1;
        heroInsertionIsScene = 0;
        // Line equal to end means the global insertion has no lines left, so this pass handles its
        // end.
        heroInsertionLine = heroInsertionEnd = 0;
        idleAnimationRunning = 1;
        heroStepCountdown.store(0);
        HeroInsertionPass();
        // Every case clears the idle animation.
        EXPECT_EQ(idleAnimationRunning, 0);
        EXPECT_EQ(heroInsertionRunning, c.ending ? 1 : 0) << c.facing;
        if (c.ending) {
            // The started section's name is read at index insertionSectionCount.
            EXPECT_STREQ(insertionSections[insertionSectionCount].name, c.ending);
        }
    }
    // Any other state ends the action, and SLAP and SHOOT fall back to 0.
    slapVarIndex = 3;
    // SLAP and SHOOT get variable slots 3 and 4, and both are set to 1 so that their reset to 0
    // can be seen.
    shootVarIndex = 4;
    SetVariable(slapVarIndex, 1);
    SetVariable(shootVarIndex, 1);
    heroActionState = HERO_ACTION_RUNNING;
    heroInsertionRunning = 1;
    heroInsertionIsScene = 0;
    heroInsertionLine = heroInsertionEnd = 0;
    heroStepCountdown.store(0);
    HeroInsertionPass();
    // Any state other than repeat-slap ends the action and sets heroInsertionIsScene back to 1.
    EXPECT_EQ(heroActionState, HERO_ACTION_ENDED);
    EXPECT_EQ(heroInsertionIsScene, 1);
    EXPECT_EQ(GetVariable(3), 0);
    EXPECT_EQ(GetVariable(4), 0);
    // Variables are cleared so that later tests start from 0.
    ResetVariables();
}

// PICKUP waits for its global insertion; a section GLOBAL.ICS lacks plays
// nothing and lets the macro go on at the next pass, as an ended one does.
TEST_F(PassesTest, WaitingActionWithoutItsGlobalSectionGoesOn) {
    nbtools::InsertionDef other{"KLFR", {{{}, "K1.PBM", {}}}};
    OpenScene({Text("GLOBAL.ICS", nbtools::IcsText({other}))}, true);
    ResetStoryCommands();
    AddSceneActorSprites();  // binds the game's global insertion
    // Handlers are cleared and the story commands registered, so the handler at the test's opcode
    // is the one under test.
    ResetCommandHandlers();
    RegisterStoryCommands();
    constexpr int16_t M = 0;
    macroCount = 1;
    macros[M] = Macro{};
    macros[M].active = 1;
    ScriptCommand pickup{};
    pickup.opcode = 144;
    pickup.a0 = 1;
    // Each call starts at pc 10. run() reports a wait when the handler leaves pc at 9, one below
    // where it started.
    auto run = [&] {
        macros[M].pc = 10;
        commandHandlers[pickup.opcode](M, pickup);
        return macros[M].pc == 9;  // waits in place
    };
    heroFacing = 0;
    EXPECT_TRUE(run());
    // The first call starts the action and its global insertion.
    EXPECT_EQ(heroActionState, HERO_ACTION_RUNNING);
    EXPECT_EQ(heroInsertionRunning, 1);
    heroStepCountdown.store(0);
    // With no section to play, one due pass ends the insertion.
    HeroInsertionPass();
    EXPECT_EQ(heroInsertionRunning, 0);
    EXPECT_FALSE(run()) << "the macro goes on";
    // The second call finds the action over, returns the hero to idle and lets pc move on.
    EXPECT_EQ(heroActionState, HERO_ACTION_IDLE);
    ResetCommandHandlers();
    ResetStoryCommands();
    macroCount = 0;
}

TEST_F(PassesTest, PersonInsertionRunsToItsEnd) {
    nbtools::InsertionDef bow{"BOW", {{{}, "B1.PBM", {}}, {{}, "B2.PBM", {}}}};
    OpenScene({Text("SC.ICS", nbtools::IcsText({bow})), {"B1.PBM", nbtools::SolidPbm(10, 10)},
               {"B2.PBM", nbtools::SolidPbm(10, 10)}});
    LoadSceneInsertions("SC.ICS");
    OnePerson(200, 300);
    // A last argument of 0 sets person 0's range. Two lines take three due passes: one per line,
    // and one that ends the insertion and releases the owner.
    ASSERT_EQ(SetInsertionRange(0, "BOW", OWNER, 0), 1);
    personInsertionRunning[0] = 1;
    personInsertionOwner[0] = OWNER;
    int passes = 0;
    while (personInsertionRunning[0] && passes < 10) {
        personInsertionCountdown[0].store(0);
        PersonInsertionPass();
        ++passes;
    }
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(macroRunning[OWNER], 1);
}

// An insertion frame whose header its stream cannot fill is not drawn and
// does not grow the person's frame buffer, scaled or not.
TEST_F(PassesTest, LyingInsertionFrameDoesNotGrowThePersonsBuffer) {
    std::vector<uint8_t> lying = nbtools::SolidPbm(10, 10);
    // The width and height claim far more pixels than the 10 by 10 stream holds.
    lying[0] = lying[1] = lying[2] = lying[3] = 0xFF;  // 65535 x 65535
    for (uint8_t scaled : {0, 1}) {
        SCOPED_TRACE(int(scaled));
        nbtools::PersonDef p;
        p.name = "GUARD";
        p.framesPerDirection = 1;
        p.scaledDraw = scaled;
        p.directions = {{0, {{"G0.PBM", 10, 10, 20}}}};
        nbtools::InsertionDef bow{"BOW", {{{}, "B1.PBM", {}}}};
        OpenScene({Text("SC.PCS", nbtools::PcsText({p})), Text("SC.ICS", nbtools::IcsText({bow})),
                   {"G0.PBM", nbtools::SolidPbm(20, 20)}, {"B1.PBM", lying}});
        LoadScenePersons("SC.PCS");
        LoadSceneInsertions("SC.ICS");
        AddSceneActorSprites();
        personX[0] = 200;
        personY[0] = 300;
        personFullScale[0] = 1;
        // Records the scaled buffer size before the pass. The bad frame must leave it unchanged in
        // both the scaled and the plain case.
        const uint32_t before = personScaledBufferBytes[0];
        ASSERT_EQ(SetInsertionRange(0, "BOW", OWNER, 0), 1);
        personInsertionRunning[0] = 1;
        personInsertionOwner[0] = OWNER;
        personInsertionCountdown[0].store(0);
        PersonInsertionPass();
        EXPECT_EQ(personScaledBufferBytes[0], before);
        DropSceneActorSprites();
        FreePersons();
        CloseScene();
    }
}

TEST_F(PassesTest, StandingPersonIsDrawnWhereTheScriptPutsItUnlessHidden) {
    nbtools::PersonDef p;
    p.name = "GUARD";
    p.framesPerDirection = 1;
    p.scaledUnits = 200;
    p.directions = {{0, {{"G0.PBM", 10, 10, 20}}}};
    OpenScene({Text("SC.PCS", nbtools::PcsText({p})), {"G0.PBM", nbtools::SolidPbm(20, 20, 1, 0x1234)}});
    LoadScenePersons("SC.PCS");
    AddSceneActorSprites();
    personFullScale[0] = 1;
    personX[0] = 200;  // SETPOSITION
    personY[0] = 300;
    // A standing person is placed by the walk pass too, so its sprite goes to (200 - 10, 300 -
    // 20).
    PersonWalkPass();
    int16_t i = FindSprite(personSprite[0]);
    ASSERT_GE(i, 0);
    EXPECT_EQ(sprites[i].visible, 1);
    EXPECT_EQ(sprites[i].x, 190);
    EXPECT_EQ(sprites[i].y, 280);
    // Moved again: drawn there.
    personX[0] = 250;
    PersonWalkPass();
    EXPECT_EQ(sprites[FindSprite(personSprite[0])].x, 240);
    // Hidden by the script: a new place does not show it again.
    HideSprite(personSprite[0]);
    personX[0] = 300;
    PersonWalkPass();
    i = FindSprite(personSprite[0]);
    EXPECT_EQ(sprites[i].visible, 0);
}

TEST_F(PassesTest, PaletteAndDarkeningFramesAreDrawnOnTheElementsSprite) {
    // The buffer is static so it outlives the pass that hands it to the sprite.
    static uint8_t work[PbmPictureBytes(8, 8) + 16];
    std::vector<uint8_t> f1 = nbtools::SolidPbm(8, 8, 1, 0x1234);
    testsupport::OwnedPbm f0(8, 8);  // the element's own picture, unpacked
    elementCount = 1;
    elementX[0] = 50;
    elementY[0] = 60;
    // The element's sprite starts on f0, its own unpacked picture.
    const uint16_t id = AddSprite(f0.pic(), 0, 1.0f, 0, 0, 640, 480, 0);
    OneAnima(2);
    animaElement[0] = 0;
    animaSprite[0] = int16_t(id);
    animaKind[0] = ELEMENT_KIND_PBM;
    animaFrameCount[0] = 2;
    animaFrames[0][0] = f0.pic();
    animaFrames[0][1] = f1.data();
    animaFrameBytes[0][1] = uint32_t(f1.size());
    // Frame 1 is offset 3 to the right, so the sprite goes to x = 50 + 3 = 53.
    animaFrameDx[0][1] = 3;
    animaWorkBuffer[0] = work;
    animaWorkBufferBytes[0] = sizeof work;
    animaFrame[0] = 1;
    ElementAnimaPass();
    int16_t i = FindSprite(id);
    ASSERT_GE(i, 0);
    // The frame was unpacked into the work buffer, and the sprite now shows that buffer.
    EXPECT_EQ(sprites[i].picture, work);
    EXPECT_EQ(sprites[i].x, 53);
    EXPECT_EQ(surface_.at(54, 61), 0x1234);
    EXPECT_EQ(animaFrame[0], 0);  // looped
    EXPECT_EQ(animaShownFrame[0], 1);

    // Darkening: the scene under the frame tinted toward the colour.
    static uint8_t tinted[PictureBytes(8, 8)];
    // An 8 by 8 picture: width and height first, then 64 zero pixels.
    static uint16_t blank[2 + 64] = {8, 8};
    // A second sprite at scale 16 over a blank picture. With animaDarkColour 0, the pass writes
    // the scene beneath the frame, tinted toward black, into the tinted buffer.
    const uint16_t pictureId = AddSprite(blank, 0, 16.0f, 0, 0, 640, 480, 0);
    animaSprite[0] = int16_t(pictureId);
    animaWorkBuffer[0] = tinted;
    animaWorkBufferBytes[0] = sizeof tinted;
    animaDarkColour[0] = 0x0000;
    animaFrame[0] = 1;
    animaShownFrame[0] = -1;
    animaCountdown[0].store(0);
    ElementAnimaPass();
    i = FindSprite(pictureId);
    EXPECT_EQ(sprites[i].picture, tinted);
    const auto* pic = reinterpret_cast<const Picture*>(tinted);
    EXPECT_EQ(pic->width, 8);
    EXPECT_NE(pic->pixels[0], 0xFFFF);  // darker than the white scene
    // A 16-bit picture never goes to a palette sprite.
    animaSprite[0] = int16_t(id);
    // Frame 0 is f0, the element's 16-bit picture. On the palette sprite id it is not shown, and
    // the sprite keeps the work buffer.
    animaFrame[0] = 0;
    animaShownFrame[0] = -1;
    animaCountdown[0].store(0);
    ElementAnimaPass();
    EXPECT_EQ(sprites[FindSprite(id)].picture, work);
    // The static buffers are unhooked and the element count is cleared, so TearDown and later
    // tests do not use them.
    animaWorkBuffer[0] = nullptr;
    animaWorkBufferBytes[0] = 0;
    elementCount = 0;
}

}  // namespace
