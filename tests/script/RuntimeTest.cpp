#include "script/Runtime.h"

#include "scene/Hero.h"
#include "script/RuntimeFixture.h"

namespace {

TEST_F(RuntimeTest, ActivationRestartsAndSkipsBlockedMacros) {
    Load("[A] CURSORAS a1 CURSORAS a2 CURSORAS a3 [B] CURSORAS first-b [B] CURSORAS second-b [lower] CURSORAS l");
    StartMacroByName("A");
    ExecuteMacroStep(Index("A"));
    ExecuteMacroStep(Index("A"));
    EXPECT_EQ(Pos("A"), 2);

    // A restart of a running macro: back to its first command with no
    // pending actions, but its run flag and DONOTHING counter stay.
    int16_t a = Index("A");
    macroPendingActions[a] = 3;
    macroTookItem[a] = 1;
    macroRunning[a] = 0;
    macroWaitFrames[a] = 7;
    EXPECT_TRUE(ActivateMacroByName("A"));
    EXPECT_EQ(currentMacro, a);
    EXPECT_EQ(Pos("A"), 0);
    EXPECT_EQ(macroPendingActions[a], 0);
    EXPECT_EQ(macroTookItem[a], 0);
    EXPECT_EQ(macroRunning[a], 0);
    EXPECT_EQ(macroWaitFrames[a], 7);
    StartMacroByName("A");
    EXPECT_EQ(macroRunning[a], 1);

    // The first unblocked macro of a name is the one started.
    macroBlocked[Index("B")] = 1;
    StartMacroByName("B");
    ASSERT_EQ(currentMacro, 2);
    EXPECT_TRUE(macros[2].active);
    EXPECT_FALSE(macros[1].active);
    EXPECT_TRUE(MacroExists("B"));

    // Headers are upper-cased, names given to a start are not.
    EXPECT_TRUE(MacroExists("LOWER"));
    EXPECT_FALSE(MacroExists("lower"));
    EXPECT_FALSE(ActivateMacroByName("lower"));
    EXPECT_EQ(currentMacro, -1);
    EXPECT_FALSE(macros[Index("LOWER")].active);
}

TEST_F(RuntimeTest, InterruptionStartsDestructors) {
    Load("[WALK] OUTMACRO DONOTHING 50 "
         "[TALK] OUTMACRO MACRODESTRUCTOR CLEANUP DONOTHING 50 "
         "[KEEP] OUTMACRO DONOTHING 50 "
         "[STORY] DONOTHING 50 "
         "[~WALK] CURSORAS ~walk [CLEANUP] CURSORAS cleanup [~STORY] CURSORAS ~story");
    for (const char* name : {"WALK", "TALK", "KEEP", "STORY"}) StartMacroByName(name);
    Frame();
    Frame();  // OUTMACRO and MACRODESTRUCTOR ran, DONOTHING counts
    savedRotateAtPathPoints = 1;
    rotateAtPathPoints = 0;
    heroStepDelay = 9;

    InterruptMacros(Index("KEEP"));
    EXPECT_FALSE(M("WALK").active);
    EXPECT_FALSE(M("WALK").interruptible);
    EXPECT_FALSE(M("TALK").active);
    EXPECT_TRUE(M("KEEP").active);
    EXPECT_TRUE(M("STORY").active);  // not interruptible
    EXPECT_TRUE(M("~WALK").active);
    EXPECT_TRUE(M("CLEANUP").active);
    EXPECT_FALSE(M("~STORY").active);
    EXPECT_EQ(rotateAtPathPoints, 1);
    EXPECT_EQ(heroStepDelay, 5);

    Frame();
    EXPECT_EQ(macroTrace, "~walk cleanup");

    // -1 keeps none; a macro without a destructor of its own and without a
    // "~" macro just stops.
    InterruptMacros(-1);
    EXPECT_FALSE(M("KEEP").active);
}

TEST_F(RuntimeTest, PendingActionsHoldTheMacroUntilAllHaveEnded) {
    Load("[M] CURSORAS start CURSORAS second CURSORAS third CURSORAS fourth");
    StartMacroByName("M");
    int16_t m = Index("M");

    Frame();
    CountMacroAction(m, ' ');  // an action without waiting: goes on
    Frame();
    EXPECT_EQ(macroTrace, "start second");
    CountMacroAction(m, '-');  // waits for both
    EXPECT_EQ(macroPendingActions[m], 2);
    Frame();
    EXPECT_EQ(macroTrace, "start second");

    EndMacroAction(m);
    Frame();
    EXPECT_EQ(macroTrace, "start second");  // one is still under way
    EndMacroAction(m);
    EXPECT_EQ(macroRunning[m], 1);
    Frame();
    EXPECT_EQ(macroTrace, "start second third");

    // Talk lines resume their owner directly.
    macroRunning[m] = 0;
    ResumeMacro(m);
    EXPECT_EQ(macroRunning[m], 1);

    // Owners that are no macro change nothing.
    for (int16_t owner : {int16_t{-1}, NO_OWNER_MACRO, int16_t{MAX_MACROS}}) {
        CountMacroAction(owner, '-');
        EndMacroAction(owner);
        ResumeMacro(owner);
    }
}

TEST_F(RuntimeTest, PeriodicMacrosFollowTheCountdown) {
    Load("[CO60] CURSORAS 60 DONOTHING 9999 [CO30] CURSORAS 30 DONOTHING 9999 "
         "[CO10] CURSORAS 10 DONOTHING 9999");
    struct Case {
        int16_t countdown;
        const char* started;
        int16_t after;
    };
    const Case cases[] = {
        {-1, "60 30 10", 3000},  // CO60, and 3000 starts the other two
        {-200, "60 30 10", 3000},
        {0, "30 10", 0},
        {2000, "30", 2000},
        {900, "10", 900},
        {1500, "10", 1500},
        {2999, "", 2999},
        {1, "", 1},
    };
    for (const Case& c : cases) {
        ResetMacroRunState();
        macroTrace.clear();
        periodicHookCountdown.store(c.countdown);
        Frame();
        EXPECT_EQ(macroTrace, c.started) << c.countdown;
        EXPECT_EQ(periodicHookCountdown.load(), c.after) << c.countdown;
    }

    // The value is tested once per frame: while the clock has not moved,
    // the same starts repeat.
    ResetMacroRunState();
    macroTrace.clear();
    periodicHookCountdown.store(0);
    Frame();
    Frame();
    EXPECT_EQ(macroTrace, "30 10 30 10");
}

TEST_F(RuntimeTest, DelayedMacroFiresWhenItsFramesAreCounted) {
    Load("[LATER] CURSORAS later [OTHER] CURSORAS other");
    periodicHookCountdown.store(2999);
    struct Case {
        int32_t frames;
        int firesInFrame;  // 0: never within 5 frames
    };
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{3, 3}}) {
        ResetMacroRunState();
        periodicHookCountdown.store(2999);
        macroTrace.clear();
        delayedMacroPending = 1;
        delayedMacroCounter = 0;
        delayedMacroFrames = c.frames;
        std::strcpy(delayedMacroName, "LATER");
        int fired = 0;
        for (int frame = 1; frame <= 5 && !fired; ++frame) {
            Frame();
            if (!macroTrace.empty()) fired = frame;
        }
        EXPECT_EQ(fired, c.firesInFrame) << c.frames;
        EXPECT_EQ(delayedMacroPending, c.firesInFrame ? 0 : 1);
    }
}

TEST_F(RuntimeTest, StartedMacrosStepInThisPassOnlyAboveTheStarter) {
    // HIGH (index 2) started by LOW (0) runs later in the same pass.
    Load("[LOW] ACTIVEMACRO HIGH CURSORAS low-2 [MID] CURSORAS mid [HIGH] CURSORAS high");
    StartMacroByName("LOW");
    Frame();
    EXPECT_EQ(macroTrace, "high");
    Frame();
    EXPECT_EQ(macroTrace, "high low-2");

    // LOW (0) started by HIGH (2) has been passed already: next frame.
    macroTrace.clear();
    Load("[LOW] CURSORAS low [MID] CURSORAS mid [HIGH] ACTIVEMACRO LOW CURSORAS high-2");
    StartMacroByName("HIGH");
    Frame();
    EXPECT_EQ(macroTrace, "");
    EXPECT_TRUE(M("LOW").active);
    Frame();
    EXPECT_EQ(macroTrace, "low high-2");
}

TEST_F(RuntimeTest, FrozenWorldAndStoppedMacrosAreNotStepped) {
    Load("[M] CURSORAS one CURSORAS two");
    StartMacroByName("M");
    Frame(true);
    EXPECT_EQ(macroTrace, "");
    macroRunning[Index("M")] = 0;
    Frame();
    EXPECT_EQ(macroTrace, "");
    macroRunning[Index("M")] = 1;
    Frame();
    EXPECT_EQ(macroTrace, "one");
}

TEST_F(RuntimeTest, InputLockFollowsTheActiveMacros) {
    Load("[LOCKER] DONOTHING 5 [FREE] UNLOCK DONOTHING 5");
    StartMacroByName("FREE");
    Frame();  // FREE locks until its UNLOCK has run
    EXPECT_EQ(inputLockedByMacro, 0);
    StartMacroByName("LOCKER");
    Frame();
    EXPECT_EQ(inputLockedByMacro, 1);
    M("LOCKER").active = 0;
    UpdateInputLock();
    EXPECT_EQ(inputLockedByMacro, 0);
}

TEST_F(RuntimeTest, SceneEntryResetsTheRunState) {
    Load("[A] MACRODESTRUCTOR D DONOTHING 4 [D] CURSORAS d");
    StartMacroByName("A");
    Frame();
    Frame();
    int16_t a = Index("A");
    macroBlocked[a] = 1;
    macroPendingActions[a] = 2;
    macroRunning[a] = 0;
    macroTookItem[a] = 1;
    delayedMacroPending = 1;
    inputLockedByMacro = 1;
    ASSERT_TRUE(RegisterAnimFrameTrigger("D", 1, 5, 0));
    periodicHookCountdown.store(12);

    ResetMacroRunState();
    EXPECT_FALSE(macros[a].active);
    EXPECT_EQ(macroRunning[a], 1);
    EXPECT_EQ(macroPendingActions[a], 0);
    EXPECT_EQ(macroWaitFrames[a], -1);
    EXPECT_EQ(macroHasDestructor[a], 0);
    EXPECT_EQ(macroBlocked[a], 0);
    EXPECT_EQ(macroTookItem[a], 0);
    EXPECT_EQ(delayedMacroPending, 0);
    EXPECT_EQ(inputLockedByMacro, 0);
    EXPECT_EQ(animFrameTriggerSlot[1][5], -1);
    EXPECT_EQ(animFrameTriggerCount, 0);
    EXPECT_EQ(periodicHookCountdown.load(), PERIODIC_COUNTDOWN_START);
    // Kept over scenes.
    EXPECT_STREQ(macroDestructorNames[a], "D");
    EXPECT_EQ(macroLastOpcode[a], OPCODE_DONOTHING);
}

TEST_F(RuntimeTest, PreRunsToItsEndFollowingTheMacrosItStarts) {
    Load("[PRE] CURSORAS p1 ACTIVEMACRO X CURSORAS p2 [X] CURSORAS x1 DONOTHING 2 CURSORAS x2");
    RunPreMacro();
    EXPECT_EQ(macroTrace, "p1 x1 x2");  // X to its end, its DONOTHING included
    EXPECT_FALSE(M("X").active);
    EXPECT_TRUE(M("PRE").active);
    EXPECT_EQ(Pos("PRE"), 2);
    Frame();
    EXPECT_EQ(macroTrace, "p1 x1 x2 p2");

    // A start that finds nothing ends the loop; the macros started so far
    // go on under the frame loop.
    macroTrace.clear();
    Load("[PRE] ACTIVEMACRO X CURSORAS p2 [X] CURSORAS x1 ACTIVEMACRO NONE CURSORAS x2");
    RunPreMacro();
    EXPECT_EQ(macroTrace, "x1");
    Frame();
    EXPECT_EQ(macroTrace, "x1 p2 x2");

    // A scene without PRE enters directly.
    macroTrace.clear();
    Load("[INIT] CURSORAS init");
    RunPreMacro();
    EXPECT_EQ(currentMacro, -1);
    EXPECT_EQ(macroTrace, "");
}

TEST_F(RuntimeTest, PreLeavesWaitsLoopsAndQuitsToTheFrameLoop) {
    // A wait for the world: the frame loop goes on with it.
    Load("[PRE] CURSORAS p1 WAITWHILE A 0 CURSORAS p2");
    RunPreMacro();
    EXPECT_EQ(macroTrace, "p1");
    EXPECT_TRUE(M("PRE").active);
    EXPECT_EQ(Pos("PRE"), 1);
    Frame();
    EXPECT_EQ(macroTrace, "p1");
    SetVariable(4, 1);
    Frame();
    Frame();
    EXPECT_EQ(macroTrace, "p1 p2");

    // A macro that starts itself over would run for ever.
    macroTrace.clear();
    Load("[PRE] CURSORAS loop REACTIVESELF");
    RunPreMacro();
    EXPECT_EQ(macroTrace, "loop");
    EXPECT_TRUE(M("PRE").active);

    // A quit request ends it before the next step.
    macroTrace.clear();
    Load("[PRE] CURSORAS p1 CURSORAS p2");
    quitRequested.store(1);
    RunPreMacro();
    quitRequested.store(0);
    EXPECT_EQ(macroTrace, "");
}

TEST_F(RuntimeTest, FrameTriggersStartTheirMacroAtTheirFrame) {
    Load("[SETUP] ACTIVEMACROANIMA BOOM OGIEN 2 14 [BOOM] CURSORAS boom");
    StartMacroByName("SETUP");
    Frame();
    ASSERT_EQ(animFrameTriggerCount, 1);
    EXPECT_EQ(animFrameTriggerSlot[1][14], 0);
    EXPECT_EQ(animFrameTriggerArg[1][14], 2);

    FireAnimFrameTrigger(1, 14, 1);  // another sub-sequence
    FireAnimFrameTrigger(1, 13, 2);  // another frame
    FireAnimFrameTrigger(0, 14, 2);  // another animation
    EXPECT_FALSE(M("BOOM").active);
    for (int32_t frame : {-1, 300, 100000}) FireAnimFrameTrigger(1, frame, 2);
    FireAnimFrameTrigger(-1, 14, 2);
    FireAnimFrameTrigger(1, 14, 2);
    EXPECT_TRUE(M("BOOM").active);
}

TEST_F(RuntimeTest, FrameTriggersOutsideTheTablesAreRefused) {
    Load("[BOOM] CURSORAS boom");
    struct Case {
        int16_t anima, frame;
    };
    for (Case c : {Case{-1, 0}, Case{60, 0}, Case{0, -1}, Case{0, 300}})
        EXPECT_FALSE(RegisterAnimFrameTrigger("BOOM", c.anima, c.frame, 0)) << c.anima << " " << c.frame;
    EXPECT_EQ(animFrameTriggerCount, 0);
    for (int16_t i = 0; i < MAX_ANIM_TRIGGERS; ++i) EXPECT_TRUE(RegisterAnimFrameTrigger("BOOM", 0, i, 0));
    EXPECT_FALSE(RegisterAnimFrameTrigger("BOOM", 0, 299, 0));
    EXPECT_EQ(animFrameTriggerCount, MAX_ANIM_TRIGGERS);
    EXPECT_EQ(animFrameTriggerSlot[0][299], -1);
    FireAnimFrameTrigger(0, 49, 0);
    EXPECT_TRUE(M("BOOM").active);
}

TEST_F(RuntimeTest, AnyMacroTookItemScansAllFlags) {
    EXPECT_FALSE(AnyMacroTookItem());
    macroTookItem[MAX_MACROS - 1] = 1;
    EXPECT_TRUE(AnyMacroTookItem());
}

}  // namespace
