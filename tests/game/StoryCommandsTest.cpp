/*
 * Tests the story command handlers (talk, random lines, dialogue, faces, music, hero actions,
 * extras, cursor and held item, game over, default remark) by calling each registered handler
 * directly on one macro and checking the global state it leaves. The fixture resets the
 * subsystems, registers only the scene-cycle and story groups, and builds an eight-slot variable
 * table, two dialogues and one running macro at START_PC. Run reports a wait when a handler steps
 * pc back by one, then restores pc so every call starts from the same point. Talk that spans ticks
 * is finished by RunTalkToEnd, and hero action names reach the insertions log through
 * storyServices.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "engine/Shell.h"
#include "game/GameFlow.h"
#include "game/Inventory.h"
#include "game/SceneCommands.h"
#include "game/StoryCommands.h"
#include "game/WorkPool.h"
#include "scene/DialogChoice.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/HotSpots.h"
#include "scene/Scene.h"
#include "scene/Talk.h"
#include "script/Commands.h"
#include "script/Executor.h"
#include "script/Random.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "sound/Effects.h"
#include "sound/Music.h"
#include "support/DisplayFixture.h"

namespace {

// Each entry is the name, the mirror and the scale cut to five characters, so std::to_string(1.0f)
// = "1.000000" is logged as "1.000" and 0.985 as "0.985".
std::vector<std::string> insertions;
void RecordInsertion(const char* name, int16_t mirror, float scale) {
    insertions.push_back(std::string(name) + " " + std::to_string(mirror) + " " + std::to_string(scale).substr(0, 5));
}
// The game-over menu hook returns this, so each case picks its answer before running opcode 75.
int menuAnswer = 0;
int FakeGameOverMenu() { return menuAnswer; }
// The random source returns this fixed value; a test sets it before the command that draws.
int32_t fixedRandom = 0;
int32_t FixedRandom() { return fixedRandom; }

constexpr int16_t M = 0;  // the macro that runs the commands
// The pc the macro holds before every Run; a waiting handler leaves it at START_PC - 1.
constexpr int16_t START_PC = 10;

class StoryCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpWorkPool();  // the inventory bar lives there
        ResetTalk();
        ResetDialogChoice();
        ResetGameClock();
        ResetHotSpots();
        ResetRuntime();
        ResetEffects();
        ResetMusic();
        ResetInventory();
        ResetStoryCommands();
        // The handler table is cleared before the two groups register, so only their opcodes have
        // handlers during these tests.
        ResetCommandHandlers();
        RegisterSceneCycleCommands();
        RegisterStoryCommands();
        ResetVariables();
        // SLAP, SHOOT and LAST twice: the engine writes the copy of the
        // special index, the last one, as the variable loader finds it.
        const char* names[] = {"GUN", "LAST", "RAND", "SLAP", "SHOOT", "SLAP", "SHOOT", "LAST"};
        // snprintf keeps each name within its fixed buffer.
        for (int i = 0; i < 8; ++i) std::snprintf(gameVariableNames[i], sizeof gameVariableNames[i], "%s", names[i]);
        gameVariableCount = 8;
        // The special indices point at the second copies (5, 6, 7), so tests can show through
        // GetVariable(3), (4) and (1) that the first copies stay zero.
        gunVarIndex = 0;
        randVarIndex = 2;
        slapVarIndex = 5;
        shootVarIndex = 6;
        lastVarIndex = 7;
        // Seams the game leaves empty: recorded here to see what a command asks for.
        storyServices.runGlobalInsertion = RecordInsertion;
        storyServices.gameOverMenu = FakeGameOverMenu;
        insertions.clear();
        randomSource = FixedRandom;
        // Sound, dialogue and music are on, with volume 40, which the music test expects back as
        // musicVolume once a fade starts.
        config.soundOn = 1;
        config.DialogOnOff = 1;
        config.MusicVol = 40;
        musicEnabled = 1;
        sceneScrollX.store(0);
        edgeScrolling.store(0);
        // Default hero state for the action-name cases: facing 1, mirror +1, the non-W sprite set.
        heroFacing = 1;
        heroMirror = 1;
        heroSpritesW = 0;
        // One macro, active and running; talk with '-' clears macroRunning and the talk's end sets
        // it again.
        macroCount = 1;
        macros[M] = Macro{};
        macros[M].pc = START_PC;
        macros[M].active = 1;
        macroRunning[M] = 1;
        // Dialogue 0: lines 0..2; dialogue 1: line 3 alone.
        for (int i = 0; i < 4; ++i) {
            dialogLines[i] = DialogLine{};
            std::snprintf(dialogLines[i].text, sizeof dialogLines[i].text, "Line number %d.", i);
            // Every line gets the same caption width of 200.
            dialogLines[i].captionWidth = 200;
        }
        dialogLineCount = 4;
        dialogGroupFirstLine[0] = 0;
        dialogGroupSize[0] = 3;
        dialogGroupFirstLine[1] = 3;
        dialogGroupSize[1] = 1;
        dialogGroupCount = 2;
    }
    // Handlers, talk state, the random source and the counts are cleared so these globals do not
    // carry into other tests.
    void TearDown() override {
        ResetCommandHandlers();
        ResetStoryCommands();
        ResetTalk();
        ResetDialogChoice();
        randomSource = nullptr;
        dialogLineCount = dialogGroupCount = 0;
        macroCount = 0;
        ResetVariables();
    }

    // Starts from a zeroed command; name1 is copied with snprintf, so an overlong name is cut to
    // its buffer.
    static ScriptCommand Cmd(int16_t op, int16_t a0 = 0, int16_t a1 = 0, int16_t a2 = 0, char option = 0,
                             const char* name1 = "") {
        ScriptCommand c{};
        c.opcode = op;
        c.a0 = a0;
        c.a1 = a1;
        c.a2 = a2;
        c.option = option;
        std::snprintf(c.name1, sizeof c.name1, "%s", name1);
        return c;
    }
    // Runs the command as the executor would; true when it waits in place.
    static bool Run(ScriptCommand c) {
        const int16_t before = macros[M].pc;
        // EXPECT rather than ASSERT: a missing handler fails the test, and the call below is then
        // skipped instead of dereferencing null.
        EXPECT_NE(commandHandlers[c.opcode], nullptr) << c.opcode;
        if (commandHandlers[c.opcode]) commandHandlers[c.opcode](M, c);
        // A handler asks to be run again by stepping pc back by one; any other change counts as no
        // wait.
        const bool waited = macros[M].pc == before - 1;
        // Restoring pc lets the same command be run repeatedly from START_PC.
        macros[M].pc = before;
        return waited;
    }
    static void RunTalkToEnd() {
        // Capped at 10000 passes, so a talk that never ends fails the checks that follow instead
        // of hanging.
        for (int i = 0; i < 10000 && faceTalking.load(); ++i) {
            talkTicks.fetch_add(1);
            TalkingFacePass();
        }
    }

    testsupport::MemorySurface surface_;
};

TEST_F(StoryCommandsTest, EveryStoryOpcodeHasAHandler) {
    // Each of these opcodes must have a table entry and a handler after RegisterStoryCommands; on
    // failure the entry's keyword is printed.
    const int16_t opcodes[] = {9,  11, 12, 17, 20, 24, 25, 30, 32, 33, 34,  35,  37,  40,  51,  58,  63,  67, 68, 70,
                               71, 75, 83, 95, 110, 113, 114, 117, 131, 134, 136, 137, 144, 145, 146, 147, 148, 161, 162};
    for (int16_t op : opcodes) {
        SCOPED_TRACE(op);
        ASSERT_NE(FindCommandByOpcode(op), nullptr);
        EXPECT_NE(commandHandlers[op], nullptr) << FindCommandByOpcode(op)->keyword;
    }
}

TEST_F(StoryCommandsTest, TalkWithTheDashStopsTheMacroUntilTheLineEnds) {
    struct Case {
        char option;
        bool stops;
    } cases[] = {{'-', true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        macroRunning[M] = 1;
        // Run returns false in both cases: talk never rewinds pc. The dash stops the macro
        // instead, and talkNoWait records the case without it.
        EXPECT_FALSE(Run(Cmd(11, 1, 1, -10, c.option)));
        EXPECT_EQ(macroRunning[M], c.stops ? 0 : 1);
        EXPECT_STREQ(talkText, "Line number 1.");
        EXPECT_EQ(leftCaption, 1);
        EXPECT_EQ(talkOwnerMacro, M);
        EXPECT_EQ(talkNoWait, c.stops ? 0 : 1);
        EXPECT_EQ(faceTalking.load(), 1);
        // Text timing: 0.1 s a letter over 0.014 s a step.
        EXPECT_FLOAT_EQ(mouthStepTicks, 1.4f / (14 * 0.014f));
        RunTalkToEnd();
        // The end of the talk restarts the owner macro in both cases.
        EXPECT_EQ(macroRunning[M], 1);
    }
}

TEST_F(StoryCommandsTest, TalkAboveASpriteAndAtTheScriptPoint) {
    // The hero's sprite: the caption's bottom 10 pixels above its top, centred.
    testsupport::OwnedPicture hero(40, 100, 0x1234);
    // A 40x100 sprite placed at (300,200): its top is at y 200, so the caption's bottom sits at
    // 190.
    heroSprite = AddSprite(hero.pic(), 900, 16.0f, 0, 0, 1016, 480, 0);
    MoveSprite(heroSprite, 300, 200, hero.pic(), 16.0f);
    EXPECT_FALSE(Run(Cmd(11, 0, 0, HERO_PERSON, '-')));
    EXPECT_EQ(talkWithoutFace, 1);
    EXPECT_EQ(talkingSide, 'L');
    const int16_t i = FindSprite(captionSprite);
    ASSERT_GE(i, 0);
    // The caption's lines stand 24 pixels apart: one line starts 24 above the point.
    EXPECT_EQ(sprites[i].y, 190 - 24);
    // Centred on the sprite: 300 + 40 / 2 = 320.
    EXPECT_EQ(sprites[i].x + sprites[i].w / 2, 320);
    RunTalkToEnd();
    EXPECT_EQ(macroRunning[M], 1);

    // SETPOSXY keeps the point in view coordinates.
    sceneScrollX.store(100);
    // With the scene scrolled by 100, scene x 400 is view x 300; y stays 300.
    Run(Cmd(51, 400, 300));
    EXPECT_EQ(talkCaptionX, 300);
    EXPECT_EQ(talkCaptionY, 300);
    // Speaker -12 talks at the SETPOSXY point, so one caption line starts at 300 - 24.
    Run(Cmd(11, 0, 0, -12));
    const int16_t j = FindSprite(captionSprite);
    ASSERT_GE(j, 0);
    EXPECT_EQ(sprites[j].y, 300 - 24);
    EXPECT_EQ(talkWithoutFace, 1);
    // Opcode 17 removes the caption and ends the talk.
    Run(Cmd(17));
    EXPECT_EQ(captionPicture, nullptr);
    EXPECT_EQ(talkActive, 0);

    // A speaker the scene lacks still plays the line, without a caption.
    Run(Cmd(11, 0, 0, -1));
    EXPECT_EQ(captionPicture, nullptr);
    EXPECT_EQ(faceTalking.load(), 1);
}

TEST_F(StoryCommandsTest, RandomLinesAreChosenByTheFormulaAndStoredInRand) {
    struct Case {
        int32_t r;
        int16_t n;
        int16_t want;
    } cases[] = {{0, 1, 0},     {32767, 1, 0}, {0, 3, 0},     {10921, 3, 0}, {10922, 3, 1},
                 {32767, 3, 2}, {4680, 7, 0},  {4681, 7, 1},  {32767, 7, 6}, {0, 0, 0}};
    // The expected indices fit r / (32768 / n) in integer division: for n = 3 the bucket is 10922,
    // so 10921 gives 0, 10922 gives 1 and 32767 gives 2; n = 0 gives 0.
    for (const Case& c : cases) EXPECT_EQ(RandomLineIndex(c.r, c.n), c.want) << c.r << " over " << c.n;

    fixedRandom = 32767;
    SetVariable(randVarIndex, 5);
    Run(Cmd(33, 1, 1, -10));
    EXPECT_EQ(GetVariable(randVarIndex), 0);
    EXPECT_STREQ(talkText, "Line number 3.");

    fixedRandom = 20000;
    Run(Cmd(33, 0, 1, -10));
    EXPECT_EQ(GetVariable(randVarIndex), 1);
    EXPECT_STREQ(talkText, "Line number 1.");
    EXPECT_FLOAT_EQ(mouthStepTicks, 1.4f / (14 * 0.013f));

    // Opcode 136 takes the index from a3 rather than drawing, still stores it in RAND, and with
    // -11 the caption goes on the right.
    ScriptCommand indexed = Cmd(136, 0, 1, -11);
    indexed.a3 = 2;
    Run(indexed);
    EXPECT_EQ(GetVariable(randVarIndex), 2);
    EXPECT_STREQ(talkText, "Line number 2.");
    EXPECT_EQ(rightCaption, 1);
    EXPECT_EQ(talkingSide, 'R');

    // A dialogue without lines says nothing.
    dialogGroupSize[1] = 0;
    // Clears talkActive left by the previous line, so the 0 below comes from this command alone.
    HideTalkCaption();
    Run(Cmd(33, 1, 1, -10));
    EXPECT_EQ(talkActive, 0);
}

TEST_F(StoryCommandsTest, DialogAlwaysStopsTheMacroUntilTheChoiceIsSpoken) {
    EXPECT_FALSE(Run(Cmd(12, 0, 0, 0, 0, "LEFT")));
    EXPECT_EQ(macroRunning[M], 0);
    EXPECT_EQ(dialogActive, 1);
    EXPECT_EQ(talkActive, 1);
    EXPECT_EQ(dialogOptionCount, 3);
    // The first of the three options stands at 467 - 75 = 392.
    EXPECT_EQ(dialogOptions[0].y, 467 - 75);
    EXPECT_EQ(currentDialog, 0);
    EXPECT_STREQ(currentDialogSide, "LEFT");

    // The player presses and releases on the second option.
    const DialogOption o = dialogOptions[1];
    // The pointer is put 2 pixels inside the option's corner.
    hotPointX = int16_t(o.x + 2);
    hotPointY = int16_t(o.y + 2);
    // One pass with the button down and one with it up complete the choice.
    mouseLeft.store(1);
    SpeakChosenDialogueLine();
    mouseLeft.store(0);
    SpeakChosenDialogueLine();
    EXPECT_EQ(dialogActive, 0);
    // The chosen line is recorded, but the macro stays stopped until that line has been spoken.
    EXPECT_EQ(dialogAnswers[0], o.line);
    EXPECT_EQ(macroRunning[M], 0);
    RunTalkToEnd();
    EXPECT_EQ(macroRunning[M], 1);

    // SETDIALOG takes a line off and puts it back.
    Run(Cmd(58, 0, 1, 0));
    EXPECT_EQ(dialogLines[1].said, 1);
    Run(Cmd(58, 0, 1, 1));
    EXPECT_EQ(dialogLines[1].said, 0);

    // With every line said there is nothing to wait for.
    for (int i = 0; i < 3; ++i) dialogLines[i].said = 1;
    // With no unsaid line there are no options, so the macro is not stopped.
    Run(Cmd(12, 0));
    EXPECT_EQ(macroRunning[M], 1);
    EXPECT_EQ(dialogActive, 0);
}

TEST_F(StoryCommandsTest, ShowFaceWaitsWhileTheViewScrollsAndMarksTheHerosFace) {
    portraitCount = 3;
    edgeScrolling.store(1);
    leftHeroFace = 1;
    // While the view scrolls, opcode 24 waits and shows nothing, and the hero-face mark is
    // cleared.
    EXPECT_TRUE(Run(Cmd(24, 0, 0, 0, 'L')));
    EXPECT_EQ(leftHeroFace, 0);
    EXPECT_EQ(leftPortraitPerson, -1);
    edgeScrolling.store(0);
    // Once scrolling stops, portrait 0 goes on the left and is marked as the hero's face.
    EXPECT_FALSE(Run(Cmd(24, 0, 0, 0, 'L')));
    EXPECT_EQ(leftHeroFace, 1);
    EXPECT_EQ(leftPortraitPerson, 0);
    // In the W set the hero's face is the second portrait, unmirrored.
    heroSpritesW = 1;
    Run(Cmd(24, 0, 0, 0, 'R'));
    EXPECT_EQ(rightPortraitPerson, 1);
    EXPECT_EQ(rightHeroFace, 1);
    // Portrait 2 with the second argument 1 keeps its orientation and is not the hero's face.
    Run(Cmd(24, 2, 1, 0, 'L'));
    EXPECT_EQ(leftPortraitPerson, 2);
    EXPECT_EQ(leftPanelKeepsOrientation, 1);
    EXPECT_EQ(leftHeroFace, 0);
    // An unknown portrait shows nothing.
    Run(Cmd(24, -1, 0, 0, 'L'));
    EXPECT_EQ(leftPortraitPerson, 2);

    // Opcode 25 hides the right face and clears its hero mark.
    Run(Cmd(25, 0, 0, 0, 'R'));
    EXPECT_EQ(rightPortraitPerson, -1);
    EXPECT_EQ(rightHeroFace, 0);
    // Opcode 95 only records that the left face is hidden once the talk ends.
    Run(Cmd(95, 0, 0, 0, 'L'));
    EXPECT_EQ(hideFaceAfterTalk, 1);
    EXPECT_EQ(hideFaceSide, 'L');
    // The portrait count is put back for the tests that follow.
    portraitCount = FIRST_SCENE_PORTRAIT;
}

TEST_F(StoryCommandsTest, MusicWaitsForTheFadeThenStartsTheTrack) {
    std::snprintf(musicTrackName, MUSIC_NAME_SIZE, "TR01-22.PMS");
    // The same track: nothing.
    EXPECT_FALSE(Run(Cmd(63, 4, 2, 0, 0, "TR01-22.PMS")));
    EXPECT_EQ(musicFadeOut.load(), 0);
    // Another with a fade step: fade out, wait, then start.
    EXPECT_TRUE(Run(Cmd(63, 4, 2, 0, 0, "TR05-22.PMS")));
    EXPECT_EQ(musicFadeOut.load(), 1);
    EXPECT_EQ(musicFadeStep.load(), 4);
    // The fade starts from config.MusicVol, 40.
    EXPECT_EQ(musicVolume.load(), 40);
    // While the fade is still running, the command keeps waiting.
    EXPECT_TRUE(Run(Cmd(63, 4, 2, 0, 0, "TR05-22.PMS")));
    // The test sets the fade state to 2; the next run clears it, switches the track and stops
    // waiting.
    musicFadeOut.store(2);
    EXPECT_FALSE(Run(Cmd(63, 4, 2, 0, 0, "TR05-22.PMS")));
    EXPECT_EQ(musicFadeOut.load(), 0);
    EXPECT_STREQ(musicTrackName, "TR05-22.PMS");
    // Without sound only the name changes.
    config.soundOn = 0;
    EXPECT_FALSE(Run(Cmd(63, 4, 2, 0, 0, "TR07-22.PMS")));
    EXPECT_STREQ(musicTrackName, "TR07-22.PMS");
    EXPECT_EQ(musicFadeOut.load(), 0);

    // MUSICVOLUME: the factor, kept within full level.
    ScriptCommand v = Cmd(145);
    v.value = 0.5f;
    Run(v);
    EXPECT_FLOAT_EQ(musicFactor.load(), 0.5f);
    v.value = 3.0f;
    Run(v);
    // 3.0 is held at full level, 1.0.
    EXPECT_FLOAT_EQ(musicFactor.load(), 1.0f);

    channelLocked[3] = 1;
    // Opcode 134 unlocks the channel named by a0.
    Run(Cmd(134, 3));
    EXPECT_EQ(channelLocked[3], 0);
}

TEST_F(StoryCommandsTest, HeroActionNamesByFacingSetAndArgument) {
    struct Case {
        int16_t facing;
        bool w;
        int16_t mirror;
        const char* slap;
        const char* shoot;
    } cases[] = {
        {0, false, 1, "", ""},           {1, false, 1, "BOPRO", "SPPRL"}, {1, true, -1, "BWPRO", "SWPRP"},
        {3, false, -1, "BO34P", "SPSPP"}, {3, true, 1, "BW34P", "SWSPL"},  {4, false, 1, "BO34T", "SPSTP"},
        {4, true, -1, "BW34T", "SWSTL"},  {2, false, 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facing);
        // Facings 0 and 2 have neither name. The W set changes the second letter. For shoot,
        // facings 1 and 3 end in L with mirror +1 and in P with -1; facing 4 is the other way
        // round.
        EXPECT_STREQ(SlapInsertionName(c.facing, c.w), c.slap);
        EXPECT_STREQ(ShootInsertionName(c.facing, c.w, c.mirror), c.shoot);
    }
    struct Named {
        int16_t facing;
        bool w;
        int16_t a0;
        const char* pickup;
        const char* give;
    } named[] = {
        {0, false, 0, "PP_D0", "DAJE_DO_WYC_DP_D"},  {3, false, 1, "SC34P1", "CHOWA_WYC_DP_LD"},
        {3, true, 2, "PM_LD1", "STAY_DO_WYC_DM_LD"}, {4, true, 7, "PM_RU1", "OPUSZCZA_WYC_DM_RU"},
        {2, false, 0, "PP_U0", "DAJE_DO_WYC_DP_U"},
    };
    char out[40];
    for (const Named& c : named) {
        SCOPED_TRACE(c.pickup);
        // Both names are written into the 40-byte buffer and return true for a known facing;
        // facing 5 returns false.
        EXPECT_TRUE(PickupInsertionName(c.facing, c.w, c.a0, out, sizeof out));
        EXPECT_STREQ(out, c.pickup);
        EXPECT_TRUE(GiveInsertionName(c.facing, c.w, c.a0, out, sizeof out));
        EXPECT_STREQ(out, c.give);
    }
    EXPECT_FALSE(PickupInsertionName(5, false, 0, out, sizeof out));
}

TEST_F(StoryCommandsTest, WaitingActionsRunTheirInsertionAndGoOnWhenItEnds) {
    heroFacing = 0;
    // PICKUP starts the insertion with mirror 1 and scale 1 and waits while it runs.
    EXPECT_TRUE(Run(Cmd(144, 1)));  // PICKUP 1
    ASSERT_EQ(insertions.size(), 1u);
    EXPECT_EQ(insertions[0], "PP_D1 1 1.000");
    EXPECT_EQ(heroActionState, HERO_ACTION_RUNNING);
    // A second run keeps waiting without starting another insertion.
    EXPECT_TRUE(Run(Cmd(144, 1)));
    EXPECT_EQ(insertions.size(), 1u);
    heroActionState = HERO_ACTION_ENDED;  // the insertion pass
    EXPECT_FALSE(Run(Cmd(144, 1)));
    // Once the insertion has ended, the command goes on and the state returns to idle.
    EXPECT_EQ(heroActionState, HERO_ACTION_IDLE);

    // SHOOT does not wait; its mirror is always +1.
    heroFacing = 4;
    heroMirror = -1;
    EXPECT_FALSE(Run(Cmd(114)));
    // The name follows heroMirror -1 in facing 4 (SPSTL), but the insertion itself gets mirror +1.
    EXPECT_EQ(insertions.back(), "SPSTL 1 1.000");
    EXPECT_EQ(GetVariableByName("SHOOT"), 1);
    EXPECT_EQ(GetVariable(4), 0) << "the first SHOOT is not the special one";
    // SHOOTF with an argument beyond 1 starts nothing and does not wait.
    EXPECT_FALSE(Run(Cmd(147, 2)));
    EXPECT_EQ(heroActionState, HERO_ACTION_IDLE);
    // In a facing without a slap the slap does nothing.
    heroFacing = 0;
    const size_t before = insertions.size();
    EXPECT_FALSE(Run(Cmd(113)));
    EXPECT_EQ(insertions.size(), before);
}

TEST_F(StoryCommandsTest, SlapOneRepeatsUntilSlapZero) {
    heroFacing = 3;
    heroMirror = -1;
    // SLAPF 1 starts the facing-3 slap with suffix 1 and heroMirror -1, sets SLAP and does not
    // wait, leaving the repeating state.
    EXPECT_FALSE(Run(Cmd(148, 1)));
    EXPECT_EQ(heroActionState, HERO_ACTION_REPEAT_SLAP);
    EXPECT_EQ(insertions.back(), "BO34P1 -1 1.000");
    EXPECT_EQ(GetVariableByName("SLAP"), 1);
    EXPECT_EQ(GetVariable(3), 0) << "the first SLAP is not the special one";
    // Other commands go on meanwhile; SLAPF 0 starts from the repeating state and waits.
    EXPECT_TRUE(Run(Cmd(148, 0)));
    EXPECT_EQ(insertions.back(), "BO34P0 -1 1.000");
    EXPECT_EQ(heroActionState, HERO_ACTION_RUNNING);
    heroActionState = HERO_ACTION_ENDED;
    EXPECT_FALSE(Run(Cmd(148, 0)));
    EXPECT_EQ(heroActionState, HERO_ACTION_IDLE);
    // An argument other than 0 or 1 starts nothing.
    EXPECT_FALSE(Run(Cmd(148, 3)));
    EXPECT_EQ(heroActionState, HERO_ACTION_IDLE);
}

TEST_F(StoryCommandsTest, ExtraGesturesAndInventoryCompaction) {
    struct Case {
        int16_t a0, facing;
        uint8_t w;
        int32_t random;
        int16_t gun;
        const char* want;  // "" for none
    } cases[] = {
        {7, 0, 0, 0, 1, "KOLT 1 0.985"},   {7, 0, 0, 1, 1, "KLFR 1 0.970"}, {7, 0, 0, 0, 0, "KLFR 1 0.970"},
        {7, 1, 0, 0, 0, "KLPRO -1 1.000"}, {7, 2, 0, 0, 0, "KLTYL 1 0.975"}, {7, 3, 0, 0, 0, "34PKL -1 0.980"},
        {7, 3, 1, 0, 0, "MOW34 -1 1.000"}, {7, 4, 0, 0, 0, "34TKL -1 1.000"}, {7, 1, 1, 0, 0, ""},
        {9, 0, 0, 1, 0, "KOLT 1 0.985"},   {9, 3, 0, 0, 0, "MONETA -1 0.980"},
    };
    // The mirror is fixed at -1: the facing 0 and 2 gestures still record +1, the others -1.
    heroMirror = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a0) + " facing " + std::to_string(c.facing));
        insertions.clear();
        heroFacing = c.facing;
        heroSpritesW = c.w;
        fixedRandom = c.random;
        SetVariableByName("GUN", uint16_t(c.gun));
        // Gesture 7 in facing 0 gives KOLT only with random 0 and GUN 1, otherwise KLFR; gesture 9
        // in facing 0 gives KOLT even with GUN 0; facing 1 in the W set has none.
        Run(Cmd(37, c.a0));
        if (*c.want) {
            ASSERT_EQ(insertions.size(), 1u);
            EXPECT_EQ(insertions[0], c.want);
        } else {
            EXPECT_TRUE(insertions.empty());
        }
    }

    // EXTRA 11: the upper slots move into the first free ones below the split.
    inventoryUsed[0] = 1;
    std::snprintf(inventoryNames[70], INVENTORY_NAME_SIZE, "KLUCZ.BM");
    inventoryUsed[70] = 1;
    std::snprintf(inventoryNames[80], INVENTORY_NAME_SIZE, "LINA.BM");
    inventoryUsed[80] = 1;
    Run(Cmd(37, 11));
    EXPECT_EQ(inventoryUsed[70], 0);
    EXPECT_EQ(inventoryUsed[80], 0);
    EXPECT_STREQ(inventoryNames[1], "KLUCZ.BM");
    EXPECT_STREQ(inventoryNames[2], "LINA.BM");
    EXPECT_EQ(inventoryUsed[2], 1);

    // EXTRA 10: the music stops and forgets its track.
    std::snprintf(musicTrackName, MUSIC_NAME_SIZE, "TR01-22.PMS");
    Run(Cmd(37, 10));
    EXPECT_STREQ(musicTrackName, "");
}

TEST_F(StoryCommandsTest, CursorAndHeldItemCommands) {
    Run(Cmd(83));
    // Opcode 83 sets both the current and the saved mode and the action verb.
    EXPECT_EQ(currentAction, MODE_SHOOT);
    EXPECT_EQ(savedAction, MODE_SHOOT);
    EXPECT_STREQ(actionVerb, "STRZELANIE");
    Run(Cmd(68));
    // Opcode 68 returns to mode 0 and clears GUN.
    EXPECT_EQ(currentAction, 0);
    EXPECT_EQ(GetVariableByName("GUN"), 0);

    // TAKE: the element's sprite is hidden and becomes the held item and the pointer.
    testsupport::OwnedPicture key(10, 10, 0x7777);
    const uint16_t id = AddSprite(key.pic(), 5, 16.0f, 0, 0, 1016, 480, 0);
    MoveSprite(id, 50, 50, key.pic(), 16.0f);
    // a0 names the element's sprite by id.
    Run(Cmd(34, int16_t(id), -1));
    EXPECT_FALSE(sprites[FindSprite(id)].visible);
    EXPECT_EQ(cursorImage.load(), key.pic());
    EXPECT_EQ(heldItemPicture, key.pic());
    EXPECT_EQ(currentAction, MODE_ITEM);
    EXPECT_EQ(itemInUse, 1);
    EXPECT_EQ(itemTakingActive, 1);
    EXPECT_EQ(itemTakingMacro, M);
    EXPECT_EQ(macroTookItem[M], 1);

    // NOHAVETOOL of the held item drops it to the walk cursor without storing it.
    std::snprintf(itemInUseName, ITEM_NAME_SIZE, "KLUCZ.BM");
    Run(Cmd(71, 0, 0, 0, 0, "KLUCZ.BM"));
    EXPECT_EQ(itemInUse, 0);
    EXPECT_EQ(currentAction, 0);
    EXPECT_FALSE(HasInventoryItem("KLUCZ.BM"));
}

TEST_F(StoryCommandsTest, GameOverChoicesChangeTheScene) {
    struct Case {
        int answer;
        const char* scene;
        int16_t last;
    } cases[] = {{0, "SC007.CCG", 0},  {1, "SC007.CCG", 0},   {2, "SC001.CCG", 0},
                 {3, "SC032.CCG", 6}, {4, "SC075.CCG", 71}, {5, "SC100.CCG", 87}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::snprintf(sceneScriptName, SCENE_NAME_SIZE, "SC007.CCG");
        // LAST is reset each case so one case's value cannot satisfy the next.
        SetVariable(lastVarIndex, 0);
        sceneChangePending = 0;
        restoreHeroPosition = 1;
        menuAnswer = c.answer;
        Run(Cmd(75));
        EXPECT_STREQ(sceneScriptName, c.scene);
        EXPECT_EQ(GetVariableByName("LAST"), c.last);
        EXPECT_EQ(GetVariable(1), 0) << "the first LAST is not the special one";
        // Answers 0 and 1 keep the scene and request no change; 2 to 5 load fixed scenes and set
        // the special LAST to 0, 6, 71 or 87.
        EXPECT_EQ(sceneChangePending, c.answer != 0 ? 1 : 0);
        EXPECT_EQ(restoreHeroPosition, 1);
    }
    // Cleared so no scene change is left pending after the test.
    sceneChangePending = 0;
}

TEST_F(StoryCommandsTest, TheBoundDefaultRemarkShowsTheHerosFaceAndCaption) {
    portraitCount = 3;
    interfaceFlags = {};
    // Binds talk to the game before the remark hooks are set below.
    BindTalkToGame();
    uint8_t armed = 1;
    // Points at a local; interfaceFlags is cleared at the end, before armed goes out of scope.
    interfaceFlags.clickArmed = &armed;
    interfaceFlags.remark = [](int16_t) { return "Bad idea."; };
    interfaceFlags.remarkWidth = [](int16_t) -> int16_t { return 80; };
    hotPointX = 500;  // the pointer in the right half: the face on the left
    defaultRemarkPending = 1;
    SayDefaultRemark();
    EXPECT_EQ(leftPortraitPerson, 0);
    EXPECT_EQ(remarkFaceUp, 1);
    EXPECT_STREQ(talkText, "Bad idea.");
    EXPECT_NE(captionPicture, nullptr);
    EXPECT_EQ(faceTalking.load(), 1);
    RunTalkToEnd();
    // When the remark ends, the left face and its flag are removed again.
    EXPECT_EQ(leftPortraitPerson, -1);
    EXPECT_EQ(remarkFaceUp, 0);
    interfaceFlags = {};
    portraitCount = FIRST_SCENE_PORTRAIT;
}

}  // namespace
