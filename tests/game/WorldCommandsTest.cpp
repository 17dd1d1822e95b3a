/*
 * Checks that the script's world commands change the hero's and the persons' global scene state as
 * intended: placing, scaling, moving, walking, turning, frame choice, footsteps and insertions.
 * SetUp clears every piece of scene state, registers the commands and gives every figure the same
 * perspective. Each test either runs a macro T to its end or starts it and steps it with
 * ExecuteMacroStep. Stepping shows whether a command stops the macro (macroRunning 0) and how many
 * actions it leaves pending. The walk tests then call HeroPass frame by frame until the walk hands
 * its macro back.
 */
#include "game/WorldCommands.h"

#include <cmath>
#include <string>

#include "game/GameFlow.h"
#include "game/HeroPass.h"
#include "scene/Actors.h"
#include "scene/FilmPlayer.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/Insertions.h"
#include "scene/Path.h"
#include "scene/SceneSounds.h"
#include "scene/WalkArea.h"
#include "script/RuntimeFixture.h"

namespace {

// A constant tick source, installed as pathTickSource, so path timing in these tests never depends
// on the real clock.
int32_t FrozenTicks() { return 500; }

class WorldCommandsTest : public RuntimeTest {
protected:
    // The base SetUp runs first, and RegisterWorldCommands runs after every reset, so the commands
    // are registered into a cleared runtime.
    void SetUp() override {
        RuntimeTest::SetUp();
        ResetHero();
        ResetHeroPass();
        ResetHeroDrawing();
        ResetWalkArea();
        ResetPath();
        ResetActors();
        ResetSceneFilmPlayer();
        ResetInsertions();
        ResetGameClock();
        pathTickSource = FrozenTicks;
        restoreHeroPosition = 0;
        RegisterWorldCommands();
        // NOLTX and NOLTY after the fixture's variables.
        SetName(gameVariableNames[6], "NOLTX");
        SetName(gameVariableNames[7], "NOLTY");
        // With eight variables, SETPOSITION can write the hero's position back into NOLTX and
        // NOLTY at indices 6 and 7.
        gameVariableCount = 8;
        heroXVarIndex = 6;
        heroYVarIndex = 7;
        // Scale 0.5 at y 250, 1.0 from y 400 on, 0.1 near the horizon.
        horizonY = 100;
        perspectiveRefY = 400;
        perspectiveK = 1.0f;
        // Both persons get the hero's perspective, so a person at y 250 also scales to (250 - 100)
        // / (400 - 100) = 0.5.
        for (int p = 0; p < 2; ++p) {
            personHorizonY[p] = 100;
            personRefY[p] = 400;
            personPerspectiveK[p] = 1.0f;
        }
    }
    // The scene state is global and outlives the fixture, so the clock hook and the hero, actor
    // and insertion state are cleared before the base teardown.
    void TearDown() override {
        pathTickSource = nullptr;
        restoreHeroPosition = 0;
        ResetHero();
        ResetActors();
        ResetInsertions();
        RuntimeTest::TearDown();
    }
    // Compiles the source and starts T (nothing run yet).
    void Start(const std::string& source, const char* name = "T") {
        Load(source);
        StartMacroByName(name);
    }
    // Wraps the body as macro T and runs it until it ends or stops.
    void Run(const std::string& body) {
        Start("[T] " + body);
        RunToEnd("T");
    }
    // Splits the rectangle along its diagonal from (x0, y1) to (x1, y0) into two walk triangles;
    // the y ranges are recomputed after every addition.
    static void AddRect(int x0, int y0, int x1, int y1) {
        walkTriangles[walkTriangleCount++] = WalkTriangle{{MakePoint(x0, y0), MakePoint(x0, y1), MakePoint(x1, y0)}};
        walkTriangles[walkTriangleCount++] = WalkTriangle{{MakePoint(x0, y1), MakePoint(x1, y0), MakePoint(x1, y1)}};
        ComputeWalkTriangleYRanges();
    }
    static void AddInsertion(const char* name, int16_t lines) {
        InsertionSection& s = insertionSections[insertionSectionCount++];
        SetName(s.name, name);
        s.firstLine = insertionLineCount;
        s.lineCount = lines;
        insertionLineCount = static_cast<int16_t>(insertionLineCount + lines);
    }
};

TEST_F(WorldCommandsTest, SetPositionPlacesTheHeroAndRescales) {
    struct Case {
        const char* body;
        int16_t a, b;
        uint8_t freeze;
        float x, y, scale;
    };
    // Worked scales: y 700 gives (700 - 100) / 300 = 2.0, capped to 1.0; y 110 gives 10 / 300 ≈
    // 0.03, raised to 0.1.
    const Case cases[] = {
        {"SETPOSITION NOLT 320 250", 0, 0, 0, 320, 250, 0.5f},
        {"SETPOSITION NOLT *A *B", -30, 700, 0, -30, 700, 1.0f},  // from variables; scale at most 1.0
        {"SETPOSITION NOLT 5 110", 0, 0, 0, 5, 110, 0.1f},        // at least 0.1
        {"SETPOSITION NOLT 320 250", 0, 0, 1, 320, 250, 0.75f},   // a frozen scale stays
    };
    for (const Case& c : cases) {
        // Reset on every case, so the frozen case can show that 0.75 stays while the others
        // replace it.
        heroScale = 0.75f;
        freezeHeroScale = c.freeze;
        // Variables 4 and 5 are read by the *A and *B arguments.
        SetVariable(4, c.a);
        SetVariable(5, c.b);
        Run(c.body);
        EXPECT_EQ(heroX, c.x) << c.body;
        EXPECT_EQ(heroY, c.y) << c.body;
        EXPECT_FLOAT_EQ(heroScale, c.scale) << c.body;
        // The position is also stored, truncated to int16, in NOLTX and NOLTY.
        EXPECT_EQ(GetVariable(6), static_cast<int16_t>(c.x)) << c.body;
        EXPECT_EQ(GetVariable(7), static_cast<int16_t>(c.y)) << c.body;
    }
}

TEST_F(WorldCommandsTest, SetPositionOfAPersonFollowsItsScaleFlags) {
    struct Case {
        uint8_t fixed, full;
        float scale;
    };
    // A fixed perspective keeps the old 0.3 whatever the full flag says. The full flag alone gives
    // 1.0, and neither flag gives the perspective value 0.5.
    const Case cases[] = {{0, 0, 0.5f}, {0, 1, 1.0f}, {1, 0, 0.3f}, {1, 1, 0.3f}};
    for (const Case& c : cases) {
        personScale[0] = 0.3f;
        personFixedPerspective[0] = c.fixed;
        personFullScale[0] = c.full;
        Run("SETPOSITION KOWAL 40 250");
        EXPECT_EQ(personX[0], 40);
        EXPECT_EQ(personY[0], 250);
        EXPECT_FLOAT_EQ(personScale[0], c.scale) << int(c.fixed) << int(c.full);
    }
}

// When a saved game restores the hero, INIT's SETPOSITION, WALKTO, STAY and hero RUNINSERTION
// leave the hero where it is and leave nothing pending.
TEST_F(WorldCommandsTest, PlacementGuardKeepsARestoredHeroInInit) {
    const char* source = "[INIT] SETPOSITION NOLT 1 2 WALKTO NOLT 3 4 - STAY L RUNINSERTION NOLT WAVE 1.0 0 - "
                         "[T] SETPOSITION NOLT 5 6";
    AddInsertion("WAVE", 2);
    heroX = 100, heroY = 300;
    restoreHeroPosition = 1;
    Start(source, "INIT");
    RunToEnd("INIT");
    EXPECT_EQ(heroX, 100);
    EXPECT_EQ(heroY, 300);
    EXPECT_EQ(heroPlaced, 0);
    EXPECT_EQ(heroInsertionRunning, 0);
    EXPECT_EQ(macroPendingActions[Index("INIT")], 0);
    // Another macro places the hero; and without a loaded game INIT does too.
    Start(source, "T");
    RunToEnd("T");
    EXPECT_EQ(heroX, 5);
    // Without a restore, a single step of INIT runs its first SETPOSITION, so the hero moves to x
    // 1.
    restoreHeroPosition = 0;
    Start(source, "INIT");
    ExecuteMacroStep(static_cast<uint16_t>(Index("INIT")));
    EXPECT_EQ(heroX, 1);
}

TEST_F(WorldCommandsTest, SetPersonDataValueWords) {
    heroY = 250;
    heroScale = 0.8f;
    // The arguments are the step delay, the scale factor, the reference y and the speed. A factor
    // of 3.0 freezes the scale and keeps 0.8.
    Run("SETPERSONDATA NOLT 7 3.0 300 9");
    EXPECT_EQ(heroStepDelay, 7);
    EXPECT_EQ(perspectiveRefY, 300);
    EXPECT_EQ(walkSpeed, 9);
    EXPECT_EQ(freezeHeroScale, 1);
    EXPECT_FLOAT_EQ(heroScale, 0.8f);
    fullHeroScale = 0;
    // A factor of 2.0 sets full scale and stores 1.0 as the factor.
    Run("SETPERSONDATA NOLT 4 2.0 400 12");
    EXPECT_EQ(freezeHeroScale, 0);
    EXPECT_EQ(fullHeroScale, 1);
    EXPECT_FLOAT_EQ(perspectiveK, 1.0f);
    // A factor of 0.5 gives 0.5 × (250 - 100) / (400 - 100) = 0.25.
    Run("SETPERSONDATA NOLT 4 0.5 400 12");
    EXPECT_EQ(fullHeroScale, 0);
    EXPECT_FLOAT_EQ(perspectiveK, 0.5f);
    EXPECT_FLOAT_EQ(heroScale, 0.25f);

    // A person's scale is not limited here.
    personY[1] = 1000;
    // At y 1000 the person scales to (1000 - 100) / 300 = 3.0, with no cap at 1.0.
    Run("SETPERSONDATA BABA 3 1.0 400 6");
    EXPECT_EQ(personStepDelay[1], 3);
    EXPECT_EQ(personRefY[1], 400);
    EXPECT_EQ(personSpeed[1], 6);
    EXPECT_FLOAT_EQ(personScale[1], 3.0f);
    Run("SETPERSONDATA BABA 3 3.0 400 6");
    EXPECT_EQ(personFixedPerspective[1], 1);
    Run("SETPERSONDATA BABA 3 2.0 400 6");
    EXPECT_EQ(personFixedPerspective[1], 0);
    EXPECT_EQ(personFullScale[1], 1);
    // A reference on the horizon keeps the scale instead of dividing by zero.
    personRefY[1] = personHorizonY[1];
    Run("SETPERSONDATA BABA 3 1.0 100 6");
    EXPECT_EQ(personFullScale[1], 0);
    EXPECT_FLOAT_EQ(personScale[1], 3.0f);
}

TEST_F(WorldCommandsTest, MoveArSignByMirrors) {
    struct Case {
        int16_t word, mirror, prevMirror;
        float dx;
    };
    const Case cases[] = {
        {0, -1, -1, 10}, {1, 1, 1, -10}, {2, 1, -1, 10},  {2, -1, 1, -10}, {3, 1, 1, 10},   {3, 1, -1, -10},
        {4, -1, 1, 10},  {4, 1, -1, -10}, {-3, 1, -1, 10}, {-3, 1, 1, -10}, {7, -1, -1, 10},
    };
    // MOVEAR multiplies its offsets by the scale: 20 × 0.5 = 10 across and 100 × 0.5 = 50 down to
    // y 300, where the new scale is (300 - 100) / 300 = 2/3. Words 0 and 1 fix the sign. Words 2,
    // 3, 4 and -3 take it from the mirrors, and their paired cases flip one mirror to show which
    // one counts.
    for (const Case& c : cases) {
        heroX = 100, heroY = 250, heroScale = 0.5f;
        heroMirror = c.mirror, heroPrevMirror = c.prevMirror;
        Run("MOVEAR NOLT 20 100 " + std::to_string(c.word));
        EXPECT_FLOAT_EQ(heroX, 100 + c.dx) << c.word << " " << c.mirror << " " << c.prevMirror;
        EXPECT_FLOAT_EQ(heroY, 300);
        EXPECT_FLOAT_EQ(heroScale, 2.0f / 3.0f);  // rescaled at the new y
    }
    // Persons are not moved by MOVEAR, but by MOVEP.
    personX[0] = 10, personY[0] = 20;
    // MOVEAR leaves KOWAL in place, and MOVEP adds its offsets unscaled: (10, 20) becomes (13,
    // 16). The hero stood at 110 after the last case, so MOVEP NOLT brings it to 111.
    Run("MOVEAR KOWAL 5 5 0 MOVEP KOWAL 3 -4 MOVEP NOLT 1 2");
    EXPECT_EQ(personX[0], 13);
    EXPECT_EQ(personY[0], 16);
    EXPECT_FLOAT_EQ(heroX, 111);
}

TEST_F(WorldCommandsTest, SetFrameModes) {
    struct Case {
        const char* body;
        int16_t mirror, prevMirror;
        int32_t frame;
        int16_t prevAfter;
    };
    // In mode 2 a mirror of -1 gives another frame for the same number: 4 becomes 10, 8 becomes 2,
    // and for a person 1 becomes 7.
    const Case cases[] = {
        {"SETFRAME NOLT 4 0", -1, 1, 4, 1},
        {"SETFRAME NOLT 4 2", 1, 1, 4, 1},
        {"SETFRAME NOLT 4 2", -1, 1, 10, 1},
        {"SETFRAME NOLT 8 2", -1, 1, 2, 1},
        // Mode 4 counts heroPrevMirror down at every run.
        {"SETFRAME NOLT 4 4", 1, 1, 4, 0},
        {"SETFRAME NOLT 4 4", 1, -1, 10, -2},
        {"SETFRAME NOLT 4 4 SETFRAME NOLT 4 4", 1, 1, 10, -1},
    };
    for (const Case& c : cases) {
        // Cleared on every case so that one case's frame cannot carry over to the next.
        heroSpriteSet = 0;
        heroMirror = c.mirror, heroPrevMirror = c.prevMirror;
        Run(c.body);
        EXPECT_EQ(heroSpriteSet, c.frame) << c.body << " " << c.mirror << " " << c.prevMirror;
        EXPECT_EQ(heroPrevMirror, c.prevAfter) << c.body;
    }
    // A person's mode 4 leaves personPrevMirror at 1 and keeps frame 1, unlike the hero's
    // countdown.
    personMirror[0] = -1, personPrevMirror[0] = 1;
    Run("SETFRAME KOWAL 1 2");
    EXPECT_EQ(personFixedFrame[0], 7);
    Run("SETFRAME KOWAL 1 4");
    EXPECT_EQ(personFixedFrame[0], 1);
    EXPECT_EQ(personPrevMirror[0], 1);
    Run("SHOWFRAME KOWAL 5");
    EXPECT_EQ(personShowsFixedFrame[0], 1);
    EXPECT_EQ(personFixedFrame[0], 5);
}

TEST_F(WorldCommandsTest, PersonAndWalkSettings) {
    // Only the named figure changes: KOWAL's priority drops to 0 while BABA keeps 1. NOLT's
    // SETPERSPY sets the scene horizon, and NOLT's RELATIVEMULP sets the shadow factor rather than
    // a scale factor.
    Run("SETCHKPRIOR KOWAL 0 SETCHKPRIOR NOLT 0 SETPERSPY NOLT 50 SETPERSPY BABA 60 RELATIVEMULP NOLT 0.5 RELATIVEMULP KOWAL 1.5 "
        "SETDIRWALK BABA 3 CHKDISTANCE KOWAL 1 NOLTTEMPO FREE POINTROTATE 1 LOCKWALK");
    EXPECT_EQ(personCheckPriority[0], 0);
    EXPECT_EQ(personCheckPriority[1], 1);
    EXPECT_EQ(heroCheckPriority, 0);
    EXPECT_EQ(horizonY, 50);
    EXPECT_EQ(personHorizonY[1], 60);
    EXPECT_FLOAT_EQ(heroShadowFactor, 0.5f);
    EXPECT_FLOAT_EQ(personScaleFactor[0], 1.5f);
    EXPECT_EQ(personWalkDirection[1], 3);
    EXPECT_EQ(personKeepsDistance[0], 1);
    EXPECT_EQ(heroTempoFixed, 0);
    EXPECT_EQ(rotateAtPathPoints, 1);
    EXPECT_EQ(savedRotateAtPathPoints, 1);
    EXPECT_EQ(walkAllowed, 0);
    Run("NOLTTEMPO FIXED UNLOCKWALK POINTROTATE 0");
    EXPECT_EQ(heroTempoFixed, 1);
    EXPECT_EQ(walkAllowed, 1);
    EXPECT_EQ(rotateAtPathPoints, 0);
    // Unknown persons are ignored.
    Run("SETCHKPRIOR NIKT 1 SETPERSPY NIKT 1 RELATIVEMULP NIKT 2.0 SETDIRWALK NIKT 1 CHKDISTANCE NIKT 0 "
        "MOVEP NIKT 1 1 SETFRAME NIKT 1 0 SHOWFRAME NIKT 1 SETPOSITION NIKT 1 1 SETPERSONDATA NIKT 1 1.0 1 1");
    EXPECT_EQ(personKeepsDistance[0], 1);
}

TEST_F(WorldCommandsTest, WalkEffectSetsFootsteps) {
    // Both are set to -1 first, so the checks show that the commands wrote them. Sound numbers
    // come in order of first use: X.SND gets 0, and DOOR.SND gets 1 each time.
    footstepSounds[0] = footstepSounds[1] = -1;
    // The hero takes only the sound; a person's entry the sound and two numbers.
    Run("WALKEFFECT NOLT 0 X.SND WALKEFFECT NOLT 1 DOOR.SND WALKEFFECT KOWAL 3 DOOR.SND 40 1 7 "
        "WALKEFFECT KOWAL 4 DOOR.SND 40 0 7 WALKEFFECT KOWAL 18 DOOR.SND 40 1 7");
    EXPECT_EQ(footstepSounds[0], 0);
    EXPECT_EQ(footstepSounds[1], 1);
    EXPECT_EQ(personFrameCues[0][3].sound, 1);
    EXPECT_EQ(personFrameCues[0][3].volume, 40);
    EXPECT_EQ(personFrameCues[0][3].value, 7);
    // A person's cue whose middle number is 0 keeps no sound.
    EXPECT_EQ(personFrameCues[0][4].sound, -1);
}

TEST_F(WorldCommandsTest, WalkToWaitsOnlyForARealStep) {
    AddRect(0, 200, 640, 470);
    heroX = 100, heroY = 300, heroScale = 1.0f;
    heroPlaced = 1;
    // To where the hero stands: no step, nothing counted, the macro goes on.
    Start("[T] WALKTO NOLT 100 300 - CURSORAS after");
    const int16_t t = Index("T");
    // A walk to the current spot still records T as the walk's owner, but it leaves
    // walkOwnedByMacro at 0, so nothing waits for it.
    ExecuteMacroStep(static_cast<uint16_t>(t));
    EXPECT_EQ(macroRunning[t], 1);
    EXPECT_EQ(macroPendingActions[t], 0);
    EXPECT_EQ(walkOwnerMacro, t);
    EXPECT_EQ(walkOwnedByMacro, 0);

    // Across the floor: the macro stops until the hero pass ends the walk.
    Start("[T] WALKTO NOLT 400 300 - CURSORAS after");
    // Set to 7 so the check can show that starting a leg resets the step countdown.
    heroStepCountdown.store(7);
    ExecuteMacroStep(static_cast<uint16_t>(t));
    EXPECT_EQ(macroRunning[t], 0);
    EXPECT_EQ(macroPendingActions[t], 1);
    EXPECT_EQ(walkOwnedByMacro, 1);
    EXPECT_EQ(walkLegActive, 1);
    EXPECT_EQ(heroStepCountdown.load(), 0);
    int frames = 0;
    // The countdown is cleared before each pass. The 500-frame cap makes a walk that never ends
    // fail instead of hanging.
    while (macroRunning[t] == 0 && frames < 500) {
        heroStepCountdown.store(0);
        HeroPass();
        ++frames;
    }
    EXPECT_EQ(macroRunning[t], 1) << "the walk never released its macro";
    EXPECT_EQ(macroPendingActions[t], 0);
    EXPECT_NEAR(heroX, 400, 1.0f);
    // Nothing after the WALKTO has run while the macro waited.
    EXPECT_TRUE(macroTrace.empty());
    RunToEnd("T");
    EXPECT_EQ(macroTrace, "after");
}

TEST_F(WorldCommandsTest, WalkToWithoutWaitGoesOnAndFirstWalkFacesTheTarget) {
    AddRect(0, 200, 640, 470);
    heroX = 300, heroY = 300, heroScale = 1.0f;
    heroFacing = FACING_FRONT, heroMirror = 1;
    // With "+" the walk is still counted as pending, but the macro keeps running. The first walk
    // places the hero and turns it to profile toward the target.
    Start("[T] WALKTO NOLT 100 300 + CURSORAS after");
    const int16_t t = Index("T");
    ExecuteMacroStep(static_cast<uint16_t>(t));
    EXPECT_EQ(heroPlaced, 1);
    EXPECT_EQ(heroFacing, FACING_PROFILE);
    EXPECT_EQ(macroRunning[t], 1);
    EXPECT_EQ(macroPendingActions[t], 1);
    ExecuteMacroStep(static_cast<uint16_t>(t));
    EXPECT_EQ(macroTrace, "after");
}

TEST_F(WorldCommandsTest, WalkToOffTheFloorWalksStraight) {
    // No walk triangles: the hero walks straight to the target.
    heroX = 100, heroY = 300, heroScale = 1.0f, heroPlaced = 1;
    Run("WALKTO NOLT 300 300 -");
    EXPECT_EQ(heroTargetX, 300);
    EXPECT_EQ(heroWalking, 1);
    EXPECT_EQ(macroRunning[Index("T")], 0);
}

TEST_F(WorldCommandsTest, PersonWalksCountForTheirOwner) {
    personX[0] = 100, personY[0] = 300, personSpeed[0] = 4;
    // KOWAL's walk with "-" stops T. BABA's walk with "+" only adds a second pending count, and
    // NIKT adds nothing.
    Start("[T] WALKTO KOWAL 300 300 - WALKTODIR BABA 10 20 2 + WALKTO NIKT 1 1 -");
    const int16_t t = Index("T");
    ExecuteMacroStep(static_cast<uint16_t>(t));
    EXPECT_EQ(personWalking[0], 1);
    EXPECT_EQ(personTargetX[0], 300);
    EXPECT_EQ(personWalkOwner[0], t);
    EXPECT_EQ(macroRunning[t], 0);
    EXPECT_EQ(macroPendingActions[t], 1);
    // Restarted by hand, because the first walk stopped the macro.
    macroRunning[t] = 1;
    ExecuteMacroStep(static_cast<uint16_t>(t));
    EXPECT_EQ(personWalking[1], 1);
    EXPECT_EQ(personWalkOwner[1], t);
    EXPECT_EQ(forcedWalkDirection, 0);
    EXPECT_EQ(macroPendingActions[t], 2);
    // An unknown person starts nothing and counts nothing.
    ExecuteMacroStep(static_cast<uint16_t>(t));
    EXPECT_EQ(macroRunning[t], 1);
    EXPECT_EQ(macroPendingActions[t], 2);
}

TEST_F(WorldCommandsTest, WalkToDirForcesTheDirectionOfTheWalk) {
    heroX = 100, heroY = 300, heroScale = 1.0f, heroPlaced = 1;
    // Code 2 is U, though the target lies to the right.
    Run("WALKTODIR NOLT 300 300 2 -");
    EXPECT_EQ(heroFacing, FACING_BACK);
    EXPECT_EQ(forcedWalkDirection, 0);
    EXPECT_EQ(walkOwnedByMacro, 1);
    EXPECT_EQ(macroPendingActions[Index("T")], 1);
    EXPECT_EQ(macroRunning[Index("T")], 0);
    // A target where the hero stands starts no leg, so the macro does not wait.
    heroX = 300, heroWalking = 0;
    Run("WALKTODIR NOLT 300 300 2 -");
    EXPECT_EQ(macroPendingActions[Index("T")], 0);
    EXPECT_EQ(macroRunning[Index("T")], 1);
}

TEST_F(WorldCommandsTest, StayLookToAndRotateTo) {
    heroX = 320, heroY = 300, heroScale = 1.0f;
    heroFacing = FACING_FRONT, heroMirror = 1, heroPlaced = 1;
    // STAY waits for its turn whatever the option.
    Start("[T] STAY L CURSORAS after");
    const int16_t t = Index("T");
    ExecuteMacroStep(static_cast<uint16_t>(t));
    EXPECT_EQ(heroTurning, 1);
    EXPECT_EQ(turnOwnerMacro, t);
    EXPECT_EQ(macroRunning[t], 0);
    EXPECT_EQ(macroPendingActions[t], 1);

    // LOOKTO turns without waiting (the STAY turn is dropped, not replaced).
    heroTurning = 0, turnOwnedByMacro = 0, heroFacing = FACING_FRONT, heroMirror = 1;
    // The target at x 100 lies left of the hero at 320 and gives mirror 1. ROTATETO toward x 600
    // below gives mirror -1.
    Start("[T] LOOKTO 100 300 CURSORAS after");
    macroRunning[t] = 1;
    ExecuteMacroStep(static_cast<uint16_t>(t));
    EXPECT_EQ(heroFacing, FACING_PROFILE);
    EXPECT_EQ(heroMirror, 1);
    EXPECT_EQ(heroTurning, 1);
    EXPECT_EQ(macroRunning[t], 1);
    EXPECT_EQ(macroPendingActions[t], 0);

    // ROTATETO waits when its turn plays, from variables here.
    heroTurning = 0, turnOwnedByMacro = 0, heroFacing = FACING_FRONT, heroMirror = 1;
    SetVariable(4, 600);
    SetVariable(5, 300);
    Start("[T] ROTATETO *A *B CURSORAS after");
    ExecuteMacroStep(static_cast<uint16_t>(t));
    EXPECT_EQ(heroFacing, FACING_PROFILE);
    EXPECT_EQ(heroMirror, -1);
    EXPECT_EQ(macroRunning[t], 0);
    EXPECT_EQ(macroPendingActions[t], 1);
    EXPECT_EQ(turnOwnedByMacro, 1);
    // Already facing there: nothing to wait for.
    macroRunning[t] = 1;
    heroTurning = 0, turnOwnedByMacro = 0;
    Start("[T] ROTATETO *A *B CURSORAS after");
    ExecuteMacroStep(static_cast<uint16_t>(t));
    EXPECT_EQ(macroRunning[t], 1);
    // Before the hero's first pose ROTATETO does nothing.
    heroPlaced = 0;
    heroFacing = FACING_FRONT, heroMirror = 1;
    Start("[T] ROTATETO *A *B");
    ExecuteMacroStep(static_cast<uint16_t>(t));
    EXPECT_EQ(heroFacing, FACING_FRONT);
}

TEST_F(WorldCommandsTest, HeroInsertionsByDirectionWord) {
    AddInsertion("WAVE", 3);
    struct Case {
        int16_t word, mirror, prevMirror;
        int16_t direction;
    };
    // These directions match the signs MOVEAR gave for the same word and mirrors, case for case.
    const Case cases[] = {
        {0, -1, -1, 1},  {1, 1, 1, -1},  {2, 1, -1, 1},   {2, -1, 1, -1},  {3, 1, 1, 1},   {3, 1, -1, -1},
        {4, -1, 1, 1},   {4, 1, -1, -1}, {-3, 1, -1, 1},  {-3, 1, 1, -1},
    };
    for (const Case& c : cases) {
        heroMirror = c.mirror, heroPrevMirror = c.prevMirror;
        heroInsertionRunning = 0;
        Run("RUNINSERTION NOLT WAVE 1.0 " + std::to_string(c.word) + " -");
        EXPECT_EQ(heroInsertionMirror, c.direction) << c.word << " " << c.mirror << " " << c.prevMirror;
        EXPECT_EQ(heroInsertionRunning, 1);
    }
    // Another word keeps the direction.
    heroInsertionMirror = -1;
    Run("RUNINSERTION NOLT WAVE 1.0 9 -");
    EXPECT_EQ(heroInsertionMirror, -1);
    const int16_t t = Index("T");
    EXPECT_EQ(heroInsertionOwner, t);
    EXPECT_EQ(heroInsertionIsScene, 1);
    EXPECT_EQ(heroInsertionLine, 0);
    EXPECT_EQ(heroInsertionEnd, 3);
    EXPECT_EQ(heroInsertionFirstOnly, 0);
    EXPECT_EQ(macroRunning[t], 0);
    EXPECT_EQ(macroPendingActions[t], 1);
}

TEST_F(WorldCommandsTest, MissingInsertionStartsNothing) {
    AddInsertion("WAVE", 3);
    // Naming an insertion that does not exist starts nothing and counts nothing, so the macro
    // reaches CURSORAS.
    Start("[T] RUNINSERTION NOLT NIC 1.0 0 - RUNINSERTION KOWAL NIC 1.0 0 - INITFIRST NOLT NIC 0 CURSORAS on");
    RunToEnd("T");
    EXPECT_EQ(heroInsertionRunning, 0);
    EXPECT_EQ(personInsertionRunning[0], 0);
    EXPECT_EQ(macroPendingActions[Index("T")], 0);
    EXPECT_EQ(macroTrace, "on");
}

TEST_F(WorldCommandsTest, PersonInsertionAndFirstFrames) {
    AddInsertion("WAVE", 3);
    AddInsertion("BOW", 2);
    personMirror[0] = -1;
    personY[0] = 250;
    Start("[T] RUNINSERTION KOWAL BOW 1.0 2 - CURSORAS after");
    const int16_t t = Index("T");
    ExecuteMacroStep(static_cast<uint16_t>(t));
    EXPECT_EQ(personInsertionRunning[0], 1);
    EXPECT_EQ(personInsertionLine[0], 3);
    EXPECT_EQ(personInsertionEnd[0], 5);
    EXPECT_EQ(personInsertionMirror[0], -1);
    EXPECT_EQ(personInsertionOwner[0], t);
    EXPECT_EQ(macroRunning[t], 0);
    EXPECT_EQ(macroPendingActions[t], 1);

    // INITFIRST shows a first frame and never waits.
    personInsertionRunning[1] = 0;
    personInsertionCountdown[1].store(5);
    personY[1] = 250;
    personScale[1] = 0.9f;
    // INITFIRST marks the insertion to show its first frame only, clears the person's countdown,
    // rescales at y 250 to 0.5 and leaves nothing pending.
    Start("[T] INITFIRST BABA WAVE 0 INITFIRST NOLT BOW 2 CURSORAS after");
    // The previous step stopped T with one pending action, so that state is cleared before the
    // run.
    macroRunning[t] = 1;
    macroPendingActions[t] = 0;
    heroMirror = -1;
    RunToEnd("T");
    EXPECT_EQ(personInsertionRunning[1], 1);
    EXPECT_EQ(personInsertionFirstOnly[1], 1);
    EXPECT_EQ(personInsertionCountdown[1].load(), 0);
    EXPECT_EQ(personInsertionMirror[1], 1);
    EXPECT_FLOAT_EQ(personScale[1], 0.5f);
    EXPECT_EQ(heroInsertionRunning, 1);
    EXPECT_EQ(heroInsertionFirstOnly, 1);
    EXPECT_EQ(heroInsertionMirror, -1);
    EXPECT_EQ(heroInsertionLine, 3);
    EXPECT_EQ(macroPendingActions[t], 0);
    EXPECT_EQ(macroTrace, "after");
}

}  // namespace
