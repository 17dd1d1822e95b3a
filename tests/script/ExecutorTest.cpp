/*
 * Tests the macro executor on the RuntimeFixture. Each test loads a source with Load, starts a
 * macro with StartMacroByName, and drives it step by step with ExecuteMacroStep, frame by frame
 * with Frame, or to its end with RunToEnd. Results are read from variables, from macroTrace (which
 * CURSORAS commands extend), or from executor globals. The variables A and B sit at indices 4 and
 * 5, and COUNT and X at 1 and 3. Tests replace executorServices callbacks, randomSource and
 * command handlers with recording lambdas, so each resets those it changed or relies on the
 * fixture.
 */
#include "script/Executor.h"

#include <set>
#include <vector>

#include "scene/DialogChoice.h"
#include "scene/Hero.h"
#include "scene/HotSpots.h"
#include "scene/Path.h"
#include "scene/Persons.h"
#include "scene/WalkArea.h"
#include "script/AnimaState.h"
#include "script/RuntimeFixture.h"

namespace {

using ExecutorTest = RuntimeTest;

// A macro T run to its end with the variables set before.
struct BlockCase {
    // a and b are written to A and B before the start, and hotX to hotPointX. trace is the exact
    // macroTrace expected once the macro ends.
    const char* source;
    int16_t a, b;
    int16_t hotX;
    const char* trace;
};

TEST_F(ExecutorTest, FalseBlocksAreSkippedToTheirEndif) {
    // In the first case A is 0, so the outer IF is false. The skip counts the inner IF and its
    // ENDIF and stops at the outer ENDIF, leaving only "yes".
    const BlockCase cases[] = {
        // The inner block of a false outer block is counted, not run.
        {"[T] IF A 1 IF B 0 CURSORAS no ENDIF CURSORAS no2 ENDIF CURSORAS yes", 0, 0, 0, "yes"},
        {"[T] IF A 1 IF B 1 CURSORAS no ENDIF CURSORAS in ENDIF CURSORAS yes", 1, 0, 0, "in yes"},
        {"[T] IF A 1 IF B 1 CURSORAS both ENDIF ENDIF CURSORAS yes", 1, 1, 0, "both yes"},
        // Every block opener counts.
        {"[T] IF A 1 IFF B > 0 IFANSWER 500 1 IFMOUSEXM 5 IFMOUSEXW 5 ENDIF ENDIF ENDIF ENDIF CURSORAS no "
         "ENDIF CURSORAS yes",
         0, 0, 0, "yes"},
        // Without its ENDIF a false block skips the rest of the macro.
        {"[T] CURSORAS a IF A 1 CURSORAS no CURSORAS no2 [U] CURSORAS u ENDIF", 0, 0, 0, "a"},
        {"[T] CURSORAS a IF A 1", 0, 0, 0, "a"},
        // IFF operators: '>' 0, '=' 1, '<' 2.
        {"[T] IFF A > 4 CURSORAS gt ENDIF IFF A = 5 CURSORAS eq ENDIF IFF A < 6 CURSORAS lt ENDIF", 5, 0, 0,
         "gt eq lt"},
        {"[T] IFF A > 4 CURSORAS gt ENDIF IFF A = 4 CURSORAS eq ENDIF IFF A < 5 CURSORAS lt ENDIF", 5, 0, 0,
         "gt"},
        {"[T] IFF A > -2 CURSORAS gt ENDIF IFF A < -2 CURSORAS lt ENDIF", -3, 0, 0, "lt"},
        // The hot point at, left of and right of 320.
        {"[T] IFMOUSEXM 320 CURSORAS m ENDIF IFMOUSEXW 320 CURSORAS w ENDIF", 0, 0, 320, "m w"},
        {"[T] IFMOUSEXM 320 CURSORAS m ENDIF IFMOUSEXW 320 CURSORAS w ENDIF", 0, 0, 319, "m"},
        {"[T] IFMOUSEXM 320 CURSORAS m ENDIF IFMOUSEXW 320 CURSORAS w ENDIF", 0, 0, 321, "w"},
    };
    for (const BlockCase& c : cases) {
        Load(c.source);
        // Cleared after Load, so the trace holds only what this case's run appends.
        macroTrace.clear();
        SetVariable(4, c.a);
        SetVariable(5, c.b);
        // With the limit at 320, IFMOUSEXM holds for a hot point of 320 or less and IFMOUSEXW for
        // 320 or more. That is why 320 gives "m w", 319 gives "m" and 321 gives "w".
        hotPointX = c.hotX;
        StartMacroByName("T");
        RunToEnd("T");
        EXPECT_EQ(macroTrace, c.trace) << c.source;
        EXPECT_FALSE(M("T").active) << c.source;
    }
}

TEST_F(ExecutorTest, IfAnswerComparesTheStoredChoice) {
    Load("[T] IFANSWER 700 2 CURSORAS two ENDIF IFANSWER 500 2 CURSORAS other ENDIF");
    // IFANSWER 500 2 stays false because the answer stored for the first group is 1, not 2.
    dialogAnswers[0] = 1;
    dialogAnswers[1] = 2;  // the group with first line 700
    StartMacroByName("T");
    RunToEnd("T");
    EXPECT_EQ(macroTrace, "two");
}

TEST_F(ExecutorTest, DoNothingHoldsTheMacroForItsFrames) {
    struct Case {
        int frames;
        int runs;
    };
    // The macro stays on its DONOTHING for the given number of extra steps and moves on at the
    // next one. A count of 3 takes four steps, while zero and negative counts take one. Afterwards
    // the wait counter is back at -1.
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{3, 4}, Case{-5, 1}}) {
        Load("[T] DONOTHING " + std::to_string(c.frames) + " CURSORAS after");
        StartMacroByName("T");
        int runs = 0;
        while (Pos("T") == 0 && runs < 20) {
            ExecuteMacroStep(Index("T"));
            ++runs;
        }
        EXPECT_EQ(runs, c.runs) << c.frames;
        EXPECT_EQ(macroWaitFrames[Index("T")], -1);
    }

    // One counter per macro: a restart during a count goes on with it at the
    // next DONOTHING.
    Load("[T] CURSORAS a DONOTHING 5 DONOTHING 9 CURSORAS b");
    StartMacroByName("T");
    for (int i = 0; i < 3; ++i) ExecuteMacroStep(Index("T"));  // a, 5 -> 4, 4 -> 3
    // Restarting resets the position but not macroWaitFrames. The next DONOTHING 5 therefore goes
    // on from the 3 left over instead of loading 5.
    StartMacroByName("T");
    ExecuteMacroStep(Index("T"));  // a
    int runs = 0;
    while (Pos("T") == 1 && runs < 20) {
        ExecuteMacroStep(Index("T"));
        ++runs;
    }
    EXPECT_EQ(runs, 4);  // 3 -> 2 -> 1 -> 0 -> goes on
}

TEST_F(ExecutorTest, VariableCommandsWrapInSixteenBits) {
    struct Case {
        const char* source;
        int16_t before, expected;
    };
    // Additions wrap in 16 bits: 32767 + 1 gives −32768, and −32768 + (−1) gives 32767.
    const Case cases[] = {
        {"[T] INC A", 32767, -32768},
        {"[T] INCC A -1", -32768, 32767},
        {"[T] INCC A 300", 100, 400},
        {"[T] LET A 17", 0, 17},
        {"[T] LET A *B", 0, -9},  // from the variable B
        {"[T] LET A -32768", 5, -32768},
    };
    for (const Case& c : cases) {
        Load(c.source);
        SetVariable(4, c.before);
        SetVariable(5, -9);
        StartMacroByName("T");
        RunToEnd("T");
        EXPECT_EQ(GetVariable(4), c.expected) << c.source;
    }
}

TEST_F(ExecutorTest, RandomDrawsFromTheGeneratorWithinItsRange) {
    struct Case {
        const char* source;
        int32_t r;
        int16_t expected;
    };
    // Every expected value equals low + r % (high − low + 1). For example, 32767 % 6 + 1 is 2, −3
    // + 4 % 3 is −2, and −32768 + 32767 % 65536 is −1. An empty or reversed range gives its low
    // bound.
    const Case cases[] = {
        {"[T] RANDOM A 1 6", 0, 1},
        {"[T] RANDOM A 1 6", 5, 6},
        {"[T] RANDOM A 1 6", 32767, 32767 % 6 + 1},
        {"[T] RANDOM A -3 -1", 4, -2},
        {"[T] RANDOM A 5 5", 999, 5},
        {"[T] RANDOM A 5 4", 999, 5},  // empty range: its low bound
        {"[T] RANDOM A 5 -20", 999, 5},
        {"[T] RANDOM A -32768 32767", 32767, -1},
    };
    // Static so that the lambda without captures given to randomSource can read the value each
    // case sets.
    static int32_t fixed;
    randomSource = [] { return fixed; };
    for (const Case& c : cases) {
        Load(c.source);
        fixed = c.r;
        StartMacroByName("T");
        RunToEnd("T");
        EXPECT_EQ(GetVariable(4), c.expected) << c.source << " r=" << c.r;
    }

    // The real generator, seeded: every face of a die, nothing outside it.
    randomSource = nullptr;
    SeedRandom(12345);
    Load("[T] RANDOM A 1 6");
    std::set<int16_t> seen;
    // 600 draws of a die are expected to produce all six faces and nothing else.
    for (int i = 0; i < 600; ++i) {
        StartMacroByName("T");
        RunToEnd("T");
        seen.insert(GetVariable(4));
    }
    EXPECT_EQ(seen, (std::set<int16_t>{1, 2, 3, 4, 5, 6}));
    // The same seed must give the same first number, so seeded runs repeat.
    SeedRandom(12345);
    int32_t first = RandomNumber();
    SeedRandom(12345);
    EXPECT_EQ(RandomNumber(), first);
    for (int i = 0; i < 10000; ++i) {
        int32_t r = RandomNumber();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, RANDOM_MAX);
    }
}

// The variable is set to the low bound at once (100 becomes 3). The variable index and the bounds
// are kept in the globals read with load().
TEST_F(ExecutorTest, AutoIncRangeSetsTheVariableAndTheRange) {
    Load("[T] AUTOINCRANGE B 3 8");
    SetVariable(5, 100);
    StartMacroByName("T");
    RunToEnd("T");
    EXPECT_EQ(GetVariable(5), 3);
    EXPECT_EQ(autoIncVar.load(), 5);
    EXPECT_EQ(autoIncMin.load(), 3);
    EXPECT_EQ(autoIncMax.load(), 8);
}

TEST_F(ExecutorTest, PersonPositionsAreTruncated) {
    Load("[T] GETPERSONX NOLT A GETPERSONY NOLT B [P] GETPERSONX BABA A GETPERSONY BABA B "
         "[MISSING] GETPERSONX NOBODY A GETPERSONY NOBODY B");
    // Positions are truncated toward zero: −3.7 gives −3, 410.9 gives 410, 120.5 gives 120 and
    // −0.5 gives 0. NOLT reads heroX and heroY, and BABA reads person slot 1.
    heroX = -3.7f, heroY = 410.9f;
    personX[1] = 120.5f, personY[1] = -0.5f;
    StartMacroByName("T");
    RunToEnd("T");
    EXPECT_EQ(GetVariable(4), -3);
    EXPECT_EQ(GetVariable(5), 410);
    StartMacroByName("P");
    RunToEnd("P");
    EXPECT_EQ(GetVariable(4), 120);
    EXPECT_EQ(GetVariable(5), 0);
    SetVariable(4, 77);
    SetVariable(5, 78);
    StartMacroByName("MISSING");  // person -1: nothing changes
    RunToEnd("MISSING");
    EXPECT_EQ(GetVariable(4), 77);
    EXPECT_EQ(GetVariable(5), 78);
}

TEST_F(ExecutorTest, QueriesOfTheWorldSetTheirVariable) {
    static std::vector<std::string> asked;
    asked.clear();
    // Records each query as area@x,y. The expected list shows the hero's 10.9, 20.2 passed as 10,
    // 20, DOOR with occurrence 1 passed as area 2, and KOWAL's LEWO as area 1.
    executorServices.isPointInSceneArea = [](int16_t area, int16_t x, int16_t y) {
        asked.push_back(std::to_string(area) + "@" + std::to_string(x) + "," + std::to_string(y));
        return area == 2;
    };
    executorServices.hasInventoryItem = [](const char* name) { return std::strcmp(name, "KLUCZ") == 0; };
    heroX = 10.9f, heroY = 20.2f;
    personX[0] = 30.0f, personY[0] = 40.0f;

    Load("[T] PINAREA NOLT DOOR 1 A PINAREA KOWAL LEWO 0 B [MISSING] PINAREA NOLT NOAREA 0 A "
         "PINAREA NOBODY DOOR 0 B");
    StartMacroByName("T");
    RunToEnd("T");
    EXPECT_EQ(GetVariable(4), 1);
    EXPECT_EQ(GetVariable(5), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"2@10,20", "1@30,40"}));
    SetVariable(4, 9);
    SetVariable(5, 9);
    StartMacroByName("MISSING");
    RunToEnd("MISSING");
    EXPECT_EQ(GetVariable(4), 9);
    EXPECT_EQ(GetVariable(5), 9);
    // Still two queries: an unknown area or person asks nothing and leaves the variable at 9.
    EXPECT_EQ(asked.size(), 2u);

    Load("[T] ITEMPRESENT KLUCZ A ITEMPRESENT MIECZ B");
    StartMacroByName("T");
    RunToEnd("T");
    EXPECT_EQ(GetVariable(4), 1);
    EXPECT_EQ(GetVariable(5), 0);

    struct KeyCase {
        uint8_t ch;
        uint32_t buttons;
        int16_t expected;
    };
    Load("[T] ANYKEY A");
    // The variable is 1 for any typed character or for buttons 1 or 2. Button value 4 and no input
    // both give 0.
    for (KeyCase c : {KeyCase{0, 0, 0}, KeyCase{'x', 0, 1}, KeyCase{0, 1, 1}, KeyCase{0, 2, 1},
                      KeyCase{0, 4, 0}}) {
        lastChar.store(c.ch);
        mouseButtons.store(c.buttons);
        StartMacroByName("T");
        EXPECT_EQ(RunToEnd("T"), 2);  // never waits
        EXPECT_EQ(GetVariable(4), c.expected) << int{c.ch} << " " << c.buttons;
    }
}

TEST_F(ExecutorTest, WaitsHoldThePcWhileTheirConditionHolds) {
    static bool playing;
    // Static so the callback, a lambda without captures, can read it. Only scene sound 1 counts as
    // playing.
    executorServices.sceneSoundStillPlaying = [](int16_t sound) { return sound == 1 && playing; };
    struct Case {
        const char* source;
        void (*hold)();
        void (*release)();
    };
    const Case cases[] = {
        {"[T] WAITWHILE A 3 CURSORAS go", [] { SetVariable(4, 3); }, [] { SetVariable(4, 4); }},
        {"[T] WAITWHILEANIMA OGIEN CURSORAS go", [] { animaRunning[1] = 1; }, [] { animaRunning[1] = 0; }},
        {"[T] WAITTOANIMAFRAME OGIEN 7 CURSORAS go", [] { animaFrame[1] = 6; }, [] { animaFrame[1] = 7; }},
        {"[T] WAITWHILEEFFECT DOOR.SND CURSORAS go", [] { playing = true; }, [] { playing = false; }},
    };
    // While the hold condition is set, three frames leave the macro active at its first command.
    // After release, two frames let the wait pass and run CURSORAS.
    for (const Case& c : cases) {
        Load(c.source);
        macroTrace.clear();
        c.hold();
        StartMacroByName("T");
        for (int i = 0; i < 3; ++i) Frame();
        EXPECT_EQ(Pos("T"), 0) << c.source;
        EXPECT_TRUE(M("T").active) << c.source;
        c.release();
        Frame();
        Frame();
        EXPECT_EQ(macroTrace, "go") << c.source;
    }

    // Names the scene lacks (-1) wait for nothing.
    animaRunning[0] = 1;
    macroTrace.clear();
    Load("[T] WAITWHILEANIMA NOANIMA WAITTOANIMAFRAME NOANIMA 3 WAITWHILEEFFECT NOSOUND CURSORAS go");
    StartMacroByName("T");
    EXPECT_EQ(RunToEnd("T"), 5);
    EXPECT_EQ(macroTrace, "go");
}

TEST_F(ExecutorTest, PauseStopsEveryOtherMacroUntilEnter) {
    Load("[P] PAUSE CURSORAS after [A] DONOTHING 50 [B] DONOTHING 50");
    StartMacroByName("A");
    StartMacroByName("B");
    StartMacroByName("P");
    // Any character other than 13 keeps PAUSE waiting. Each frame stops every other macro,
    // including A when it is started again, until 13 arrives.
    lastChar.store('x');
    Frame();
    EXPECT_FALSE(M("A").active);
    EXPECT_FALSE(M("B").active);
    EXPECT_EQ(Pos("P"), 0);
    StartMacroByName("A");  // stopped again at the next run
    Frame();
    EXPECT_FALSE(M("A").active);
    lastChar.store(13);
    Frame();
    Frame();
    EXPECT_EQ(macroTrace, "after");

    // Enter typed before: the others stop, and the macro goes on at once.
    macroTrace.clear();
    // lastChar still holds 13 from above, so the pause ends in its first frame: A is stopped and P
    // already stands at position 1.
    Load("[P] PAUSE CURSORAS after [A] DONOTHING 50");
    StartMacroByName("A");
    StartMacroByName("P");
    Frame();
    EXPECT_FALSE(M("A").active);
    EXPECT_EQ(Pos("P"), 1);
}

TEST_F(ExecutorTest, ReactiveSelfLoopsUntilDeactivated) {
    Load("[L] CURSORAS l REACTIVESELF [STOP] DEACTIVEMACRO L");
    StartMacroByName("L");
    // With two actions pending, six frames trace "l" three times and use up the count. Afterwards
    // the macro keeps looping until STOP deactivates it, with one more "l" traced on the way.
    macroPendingActions[Index("L")] = 2;
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(macroTrace, "l l l");
    EXPECT_EQ(macroPendingActions[Index("L")], 0);
    StartMacroByName("STOP");
    Frame();
    Frame();
    EXPECT_FALSE(M("L").active);
    EXPECT_EQ(macroTrace, "l l l l");
}

TEST_F(ExecutorTest, MacroControlCommands) {
    Load("[SELF] CURSORAS s1 CURSORAS s2 ACTIVEMACRO SELF "
         "[X] CURSORAS x [X] CURSORAS x2 [~X] CURSORAS ~x "
         "[CTL] BLOCKMACRO X DEACTIVEMACRO X MACRODESTRUCTOR BYE OUTMACRO DEACTIVESELF CURSORAS never "
         "[ALL] BLOCKMACRO ALL UNBLOCKMACRO SELF "
         "[FLAGS] UNLOCK LOCK OUTMACRO NORMALMACRO");

    // A macro that starts itself starts over at its first command.
    StartMacroByName("SELF");
    // The third step is ACTIVEMACRO SELF, which sends the macro back to its first command. Five
    // steps therefore trace "s1 s2 s1 s2".
    for (int i = 0; i < 5; ++i) ExecuteMacroStep(Index("SELF"));
    EXPECT_EQ(macroTrace, "s1 s2 s1 s2");

    // DEACTIVEMACRO: the first of the name, blocked or not, no destructor.
    macroTrace.clear();
    int16_t x = Index("X");
    // Set active by hand so that DEACTIVEMACRO has a running first X to stop.
    macros[x].active = 1;
    StartMacroByName("CTL");
    RunToEnd("CTL");
    EXPECT_EQ(macroBlocked[x], 1);
    EXPECT_FALSE(macros[x].active);
    EXPECT_FALSE(M("~X").active);
    int16_t ctl = Index("CTL");
    EXPECT_EQ(macroHasDestructor[ctl], 1);
    EXPECT_STREQ(macroDestructorNames[ctl], "BYE");
    EXPECT_FALSE(macros[ctl].active);
    EXPECT_EQ(macroTrace, "");
    StartMacroByName("X");
    EXPECT_EQ(currentMacro, x + 1);  // the blocked first X is passed over

    // BLOCKMACRO ALL blocks every macro, ALL itself included. UNBLOCKMACRO SELF then clears only
    // the macro named SELF.
    StartMacroByName("ALL");
    RunToEnd("ALL");
    for (int16_t i = 0; i < macroCount; ++i) EXPECT_EQ(macroBlocked[i], i == Index("SELF") ? 0 : 1) << i;

    int16_t f = Index("FLAGS");
    // FLAGS was blocked by ALL above and must be unblocked before it can start.
    macroBlocked[f] = 0;
    StartMacroByName("FLAGS");
    struct Flags {
        uint8_t unlocked, interruptible;
    };
    std::vector<Flags> seen;
    while (macros[f].active) {
        ExecuteMacroStep(static_cast<uint16_t>(f));
        seen.push_back({macros[f].unlocked, macros[f].interruptible});
    }
    // Five steps: four commands plus the step that ends the macro. Only the flags after the four
    // commands are compared: UNLOCK sets unlocked, LOCK clears it, OUTMACRO sets both flags, and
    // NORMALMACRO clears both.
    ASSERT_EQ(seen.size(), 5u);
    const Flags expected[] = {{1, 0}, {0, 0}, {1, 1}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i].unlocked, expected[i].unlocked) << i;
        EXPECT_EQ(seen[i].interruptible, expected[i].interruptible) << i;
    }
}

TEST_F(ExecutorTest, ActiveMacroAtReplacesAPendingStart) {
    Load("[T] ACTIVEMACROAT FIRST 5 ACTIVEMACROAT SECOND 2 [FIRST] CURSORAS first [SECOND] CURSORAS second");
    periodicHookCountdown.store(2999);
    StartMacroByName("T");
    Frame();
    EXPECT_STREQ(delayedMacroName, "FIRST");
    EXPECT_EQ(delayedMacroFrames, 5);
    Frame();
    // The second ACTIVEMACROAT replaces the pending FIRST and resets delayedMacroCounter, so only
    // SECOND ever runs.
    EXPECT_STREQ(delayedMacroName, "SECOND");
    EXPECT_EQ(delayedMacroCounter, 0);
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(macroTrace, "second");
}

TEST_F(ExecutorTest, UnknownOpcodesAreReportedAndTheMacroGoesOn) {
    static std::vector<std::string> printed;
    static int waits;
    printed.clear();
    waits = 0;
    // Each unknown opcode prints one message at 0,300 and waits for a character. The waitForChar
    // lambda returns 13 and counts its calls, so the run goes on.
    executorServices.printAt = [](int16_t x, int16_t y, const char* text) {
        printed.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + text);
    };
    executorServices.waitForChar = []() -> uint8_t {
        ++waits;
        return 13;
    };
    Load("[A] CURSORAS a [T] INCLUDE OTHER.MCC CURSORAS after HIDETALK");
    StartMacroByName("T");
    RunToEnd("T");
    EXPECT_EQ(macroTrace, "after");
    // INCLUDE has no handler; HIDETALK has none until the story commands are
    // registered.
    EXPECT_EQ(printed, (std::vector<std::string>{"0,300:Nierozpoznana komenda : 96 w 1\n",
                                                 "0,300:Nierozpoznana komenda : 17 w 1\n"}));
    EXPECT_EQ(waits, 2);

    // Opcodes no keyword gives and values outside the table.
    printed.clear();
    for (int16_t op : {int16_t{0}, int16_t{31}, int16_t{165}, int16_t{-4}}) {
        StartMacroByName("A");
        commands[M("A").firstCommand].opcode = op;
        RunToEnd("A");
    }
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_EQ(printed[2], "0,300:Nierozpoznana komenda : 165 w 0\n");

    // A registered handler takes the opcode over.
    printed.clear();
    // Registration is accepted for 17 but refused for 0 and 165. Afterwards T reports only
    // INCLUDE, and HIDETALK appends " hidden" after the traced "after".
    EXPECT_TRUE(RegisterCommandHandler(17, [](int16_t, ScriptCommand&) { macroTrace += " hidden"; }));
    EXPECT_FALSE(RegisterCommandHandler(0, TraceCommand));
    EXPECT_FALSE(RegisterCommandHandler(165, TraceCommand));
    StartMacroByName("T");
    RunToEnd("T");
    EXPECT_EQ(printed.size(), 1u);
    EXPECT_EQ(macroTrace, "after after hidden");
}

TEST_F(ExecutorTest, EndAfterAHeroWalkShowsTheHeroStanding) {
    static std::vector<int16_t> drawn;
    drawn.clear();
    executorServices.drawHeroStanding = [](int16_t facing) { drawn.push_back(facing); };
    // An empty handler keeps WALKTO from being reported as unknown and from moving anyone.
    RegisterCommandHandler(7, [](int16_t, ScriptCommand&) {});  // WALKTO of the walk commands
    Load("[HERO] WALKTO NOLT 100 200 - IF A 1 ENDIF [PERSON] WALKTO KOWAL 100 200 - "
         "[LATER] WALKTO NOLT 1 2 - CURSORAS x");
    heroFacing = 3;
    StartMacroByName("HERO");
    RunToEnd("HERO");  // IF and ENDIF leave WALKTO the last command
    // The hero is drawn standing with heroFacing when the macro ends right after a hero WALKTO. A
    // person's WALKTO, or a later command after the walk, draws nothing.
    EXPECT_EQ(drawn, (std::vector<int16_t>{3}));
    StartMacroByName("PERSON");
    RunToEnd("PERSON");
    StartMacroByName("LATER");
    RunToEnd("LATER");
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_EQ(macroLastOpcode[Index("LATER")], OP_CURSORAS);
    EXPECT_EQ(macroLastPc[Index("HERO")], M("HERO").firstCommand);
}

TEST_F(ExecutorTest, StepClearsTheTakeFlagAndTheEndReleasesTheHeldItem) {
    Load("[T] CURSORAS a [INIT] CURSORAS i");
    int16_t t = Index("T");
    StartMacroByName("T");
    macroTookItem[t] = 1;
    itemTakingActive = 1;
    itemTakingMacro = t;
    // The step clears the macro's take flag but leaves itemTakingActive set. Only the end of T,
    // which is itemTakingMacro, releases the held item.
    ExecuteMacroStep(t);
    EXPECT_EQ(macroTookItem[t], 0);
    EXPECT_EQ(itemTakingActive, 1);
    EXPECT_FALSE(executingInitMacro);
    ExecuteMacroStep(t);
    EXPECT_FALSE(M("T").active);
    EXPECT_EQ(itemTakingActive, 0);

    static bool sawInit;
    // The handler records executingInitMacro during a step of the INIT macro, which must be true
    // there.
    RegisterCommandHandler(OP_CURSORAS, [](int16_t, ScriptCommand&) { sawInit = executingInitMacro; });
    StartMacroByName("INIT");
    ExecuteMacroStep(Index("INIT"));
    EXPECT_TRUE(sawInit);
}

TEST_F(ExecutorTest, PointTestsReadTheWalkAreaAndTheObstacles) {
    ResetWalkArea();
    // The point 100,20 lies inside this triangle. The obstacle quad is placed with element 1 at
    // 300,100, and the test expects 350,150 inside it, while 250,50 is in neither.
    walkTriangles[0] = WalkTriangle{{{0, 0}, {100, 200}, {200, 0}}};  // ascending x
    walkTriangleCount = 1;
    ComputeWalkTriangleYRanges();
    elementX[1] = 300, elementY[1] = 100;
    obstacleQuads[1] = ObstacleQuad{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}};
    PrepareObstacle(1, false);
    obstacleActive[1] = 1;

    Load("[T] POINTINWALKAREA A B COUNT POINTINSECAREA A B X");
    struct Case {
        int16_t x, y, walk, obstacle;
    };
    for (Case c : {Case{100, 20, 1, 0}, Case{350, 150, 0, 1}, Case{250, 50, 0, 0}}) {
        SetVariable(4, c.x);
        SetVariable(5, c.y);
        StartMacroByName("T");
        RunToEnd("T");
        EXPECT_EQ(GetVariable(1), c.walk) << c.x << "," << c.y;
        EXPECT_EQ(GetVariable(3), c.obstacle) << c.x << "," << c.y;
    }
    // Reset again so later tests do not inherit this walk area.
    ResetWalkArea();
}

}  // namespace
