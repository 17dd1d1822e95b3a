/*
 * Runs a macro one command per call. ExecuteMacroStep first checks whether the macro's pc has left
 * its command range; otherwise it looks up the command's opcode in commandHandlers, calls the
 * handler and then moves pc on by one. Because that increment always follows the handler, a
 * handler that stays on its command (WaitInPlace) or restarts the macro sets pc one below the
 * target. Conditional handlers either fall into their block or pass it to SkipFalseBlock, which
 * counts nested IF-type opcodes up to the matching ENDIF. Handlers reach modules above the engine
 * only through executorServices, and an empty entry there gives a default.
 */
#include "script/Executor.h"

#include <cstdio>
#include <cstring>

#include "engine/Geometry.h"
#include "engine/Input.h"
#include "engine/Shell.h"
#include "scene/DialogChoice.h"
#include "scene/Hero.h"
#include "scene/HotSpots.h"
#include "scene/Path.h"
#include "scene/Persons.h"
#include "script/AnimaState.h"
#include "script/Random.h"
#include "script/Runtime.h"
#include "script/Variables.h"

ExecutorServices executorServices{};
bool executingInitMacro = false;
ScriptCommand* currentCommand = nullptr;

namespace {

constexpr int16_t OP_IFANSWER = 14;
constexpr int16_t OP_ENDIF = 15;
constexpr int16_t OP_IF = 27;
constexpr int16_t OP_WALKTO = 7;
constexpr int16_t OP_IFMOUSEXM = 45;
constexpr int16_t OP_IFMOUSEXW = 46;
constexpr int16_t OP_IFF = 91;

// Clamps macroCount to 0..MAX_MACROS, so a negative or oversized count cannot index past the macro
// table.
int16_t MacroLimit() { return macroCount < 0 ? 0 : (macroCount > MAX_MACROS ? MAX_MACROS : macroCount); }

int16_t V(int16_t index) { return GetVariable(index); }

// The first macro of that name, blocked or not; -1 when none.
int16_t FindMacro(const char* name) {
    for (int16_t i = 0; i < MacroLimit(); ++i)
        if (std::strncmp(macros[i].name, name, MACRO_NAME_SIZE) == 0) return i;
    return -1;
}

// A person's feet point; false for an index the scene has no person at.
bool PersonPosition(int16_t person, float& x, float& y) {
    // The hero's position is kept apart from the person arrays, so HERO_PERSON is tested before
    // the range check.
    if (person == HERO_PERSON) {
        x = heroX, y = heroY;
        return true;
    }
    if (person < 0 || person >= MAX_PERSONS) return false;
    x = personX[person], y = personY[person];
    return true;
}

bool ValidAnima(int16_t a) { return a >= 0 && a < MAX_ANIMAS; }

// Blocks.

void RunBlockIf(int16_t macro, bool condition) {
    // A true condition needs nothing: the pc + 1 after the step simply enters the block.
    if (!condition) SkipFalseBlock(macro);
}

void CmdIf(int16_t m, ScriptCommand& c) { RunBlockIf(m, V(c.a2) == c.a0); }

void CmdIff(int16_t m, ScriptCommand& c) {
    int16_t v = V(c.a2);
    // a3 picks how the variable is compared with a0: 0 greater, 1 equal, 2 less. Any other a3
    // fails and skips the block. With a0 5 and the variable 7, a3 0 enters, while a3 1 and a3 2
    // skip.
    RunBlockIf(m, (c.a3 == 0 && v > c.a0) || (c.a3 == 1 && v == c.a0) || (c.a3 == 2 && v < c.a0));
}

void CmdIfAnswer(int16_t m, ScriptCommand& c) {
    // A group index outside the answers table counts as a false condition and is not read.
    bool known = c.a2 >= 0 && c.a2 < MAX_DIALOG_GROUPS;
    RunBlockIf(m, known && dialogAnswers[c.a2] == c.a0);
}

// Both mouse tests compare the hot point's x with the literal a0, inclusively: MXM enters at or
// below it, MXW at or above it.
void CmdIfMouseXM(int16_t m, ScriptCommand& c) { RunBlockIf(m, hotPointX <= c.a0); }
void CmdIfMouseXW(int16_t m, ScriptCommand& c) { RunBlockIf(m, hotPointX >= c.a0); }

void CmdNothing(int16_t, ScriptCommand&) {}

// Variables.

void CmdLet(int16_t, ScriptCommand& c) { SetVariable(c.a1, c.a4 == 1 ? V(c.a0) : c.a0); }
void CmdInc(int16_t, ScriptCommand& c) { AddVariable(c.a1, 1); }
void CmdIncc(int16_t, ScriptCommand& c) { AddVariable(c.a1, c.a0); }

void CmdRandom(int16_t, ScriptCommand& c) {
    // An empty or reversed range has only its low bound.
    int32_t range = int32_t{c.a2} - c.a1 + 1;
    // With a1 3 and a2 5 the range is 3, so the value is 3 plus RandomNumber() % 3, which gives
    // 3..5. The sum is done in 32 bits, so extreme 16-bit bounds cannot overflow before the cast.
    int32_t value = c.a1;
    if (range > 0) value += RandomNumber() % range;
    SetVariable(c.a0, static_cast<int16_t>(value));
}

void CmdAutoIncRange(int16_t, ScriptCommand& c) {
    // The variable starts at the low bound a0 before the range a0..a1 is registered for it.
    SetVariable(c.a2, c.a0);
    SetAutoIncRange(c.a2, c.a0, c.a1);
}

void CmdGetPersonX(int16_t, ScriptCommand& c) {
    float x, y;
    // For an index with no person, the target variable keeps its old value.
    if (PersonPosition(c.a0, x, y)) SetVariable(c.a1, TruncToI16(x));
}

void CmdGetPersonY(int16_t, ScriptCommand& c) {
    float x, y;
    if (PersonPosition(c.a0, x, y)) SetVariable(c.a1, TruncToI16(y));
}

void CmdPInArea(int16_t, ScriptCommand& c) {
    float x, y;
    // A negative area or an unknown person leaves a2 untouched; with no isPointInSceneArea
    // service, a2 becomes 0.
    if (c.a1 < 0 || !PersonPosition(c.a0, x, y)) return;
    bool inside = executorServices.isPointInSceneArea &&
                  executorServices.isPointInSceneArea(c.a1, TruncToI16(x), TruncToI16(y));
    SetVariable(c.a2, inside ? 1 : 0);
}

void CmdPointInSecArea(int16_t, ScriptCommand& c) {
    // Unlike PINAREA, both coordinates are read from the variables a0 and a1, not taken as
    // literals.
    SetVariable(c.a2, FindObstacleAtPoint(V(c.a0), V(c.a1), nullptr) ? 1 : 0);
}

void CmdPointInWalkArea(int16_t, ScriptCommand& c) {
    SetVariable(c.a2, FindWalkTriangle(V(c.a0), V(c.a1), 0) != 0 ? 1 : 0);
}

void CmdItemPresent(int16_t, ScriptCommand& c) {
    // Without the hasInventoryItem service, every item counts as absent.
    bool present = executorServices.hasInventoryItem && executorServices.hasInventoryItem(c.name1);
    SetVariable(c.a0, present ? 1 : 0);
}

void CmdAnyKey(int16_t, ScriptCommand& c) {
    // True for any typed character or for either of the two lowest mouse button bits.
    bool any = lastChar.load() != 0 || (mouseButtons.load() & 3u) != 0;
    SetVariable(c.a0, any ? 1 : 0);
}

// Waits.

void CmdWaitWhile(int16_t m, ScriptCommand& c) {
    // Holds the macro on this command for as long as variable a1 equals a0.
    if (V(c.a1) == c.a0) WaitInPlace(m);
}

void CmdWaitWhileAnima(int16_t m, ScriptCommand& c) {
    if (ValidAnima(c.a3) && animaRunning[c.a3]) WaitInPlace(m);
}

void CmdWaitToAnimaFrame(int16_t m, ScriptCommand& c) {
    // Waits until anima a3 shows exactly frame a0; an anima index outside the table does not wait.
    if (ValidAnima(c.a3) && animaFrame[c.a3] != c.a0) WaitInPlace(m);
}

void CmdWaitWhileEffect(int16_t m, ScriptCommand& c) {
    // A negative sound or a missing service gives no wait.
    if (c.a1 >= 0 && executorServices.sceneSoundStillPlaying && executorServices.sceneSoundStillPlaying(c.a1))
        WaitInPlace(m);
}

void CmdDoNothing(int16_t m, ScriptCommand& c) {
    // macroWaitFrames is -1 while no delay is counting. The first visit loads a0 and each visit
    // spends one. With a0 2 it goes 2→1 (wait), 1→0 (wait), then 0→-1 and the macro moves on, so
    // it holds for a0 steps. An a0 of 0 or below passes at once.
    int16_t& frames = macroWaitFrames[m];
    if (frames < 0) frames = c.a0;
    if (frames >= 1) {
        frames = static_cast<int16_t>(frames - 1);
        WaitInPlace(m);
    } else {
        frames = -1;
    }
}

void CmdPause(int16_t m, ScriptCommand&) {
    // Every other macro is deactivated, not just paused, so they stay stopped after the pause
    // ends.
    for (int16_t i = 0; i < MacroLimit(); ++i)
        if (i != m) macros[i].active = 0;
    // The macro is held until the last typed character is 13 (carriage return).
    if (lastChar.load() != 13) WaitInPlace(m);
}

// Macro control.

void CmdActiveMacro(int16_t m, ScriptCommand& c) {
    // StartMacroByName leaves currentMacro on the macro it started, or -1 when none started.
    StartMacroByName(c.name1);
    // A macro that starts itself goes on at its first command, not behind it.
    if (currentMacro == m) macros[m].pc = static_cast<int16_t>(macros[m].firstCommand - 1);
}

void CmdActiveMacroAt(int16_t, ScriptCommand& c) {
    // Only one delayed start is kept, so a second ACTIVEMACROAT replaces the first.
    // RunPeriodicMacros counts frames and starts the name when the counter equals a0.
    delayedMacroPending = 1;
    delayedMacroCounter = 0;
    delayedMacroFrames = c.a0;
    std::snprintf(delayedMacroName, MACRO_NAME_SIZE, "%s", c.name1);
}

// The anima comes from a1, the frame from a0 and the sub argument from a2.
void CmdActiveMacroAnima(int16_t, ScriptCommand& c) { RegisterAnimFrameTrigger(c.name1, c.a1, c.a0, c.a2); }

void CmdDeactiveSelf(int16_t m, ScriptCommand&) { macros[m].active = 0; }

void CmdDeactiveMacro(int16_t, ScriptCommand& c) {
    // A blocked macro is still found and deactivated.
    int16_t target = FindMacro(c.name1);
    if (target >= 0) macros[target].active = 0;
}

void CmdReactiveSelf(int16_t m, ScriptCommand&) {
    // Sets pc one below firstCommand, so the step's pc + 1 restarts the macro at its first
    // command. It also clears the pending action count, as ActivateMacroByName does.
    macros[m].pc = static_cast<int16_t>(macros[m].firstCommand - 1);
    macroPendingActions[m] = 0;
}

void SetBlocked(const char* name, uint8_t blocked) {
    // "ALL" blocks or unblocks every macro index below macroCount; any other name affects only the
    // first macro of that name.
    if (std::strcmp(name, "ALL") == 0) {
        for (int16_t i = 0; i < MacroLimit(); ++i) macroBlocked[i] = blocked;
        return;
    }
    int16_t target = FindMacro(name);
    if (target >= 0) macroBlocked[target] = blocked;
}

void CmdBlockMacro(int16_t, ScriptCommand& c) { SetBlocked(c.name1, 1); }
void CmdUnblockMacro(int16_t, ScriptCommand& c) { SetBlocked(c.name1, 0); }

void CmdMacroDestructor(int16_t m, ScriptCommand& c) {
    // InterruptMacros then starts this name instead of the default "~" plus the macro's name.
    std::snprintf(macroDestructorNames[m], MACRO_NAME_SIZE, "%s", c.name1);
    macroHasDestructor[m] = 1;
}

void CmdUnlock(int16_t m, ScriptCommand&) { macros[m].unlocked = 1; }
void CmdLock(int16_t m, ScriptCommand&) { macros[m].unlocked = 0; }

void CmdOutMacro(int16_t m, ScriptCommand&) {
    // OUTMACRO lets InterruptMacros stop this macro and keeps it from locking input in
    // UpdateInputLock; NORMALMACRO undoes both.
    macros[m].interruptible = 1;
    macros[m].unlocked = 1;
}

void CmdNormalMacro(int16_t m, ScriptCommand&) {
    macros[m].interruptible = 0;
    macros[m].unlocked = 0;
}

// Evaluated at compile time; opcodes left out stay null and are reported as unknown when run.
constexpr std::array<CommandHandler, OPCODE_MAX + 1> BuiltinHandlers() {
    std::array<CommandHandler, OPCODE_MAX + 1> t{};
    t[OP_IFANSWER] = CmdIfAnswer;
    t[OP_ENDIF] = CmdNothing;
    t[OP_IF] = CmdIf;
    t[OP_IFMOUSEXM] = CmdIfMouseXM;
    t[OP_IFMOUSEXW] = CmdIfMouseXW;
    t[OP_IFF] = CmdIff;
    t[26] = CmdLet;
    t[72] = CmdInc;
    t[100] = CmdIncc;
    t[125] = CmdRandom;
    t[92] = CmdAutoIncRange;
    t[98] = CmdGetPersonX;
    t[99] = CmdGetPersonY;
    t[123] = CmdPInArea;
    t[135] = CmdPointInSecArea;
    t[152] = CmdPointInWalkArea;
    t[159] = CmdItemPresent;
    t[163] = CmdAnyKey;
    t[73] = CmdWaitWhile;
    t[77] = CmdWaitWhileAnima;
    t[86] = CmdWaitToAnimaFrame;
    t[103] = CmdWaitWhileEffect;
    t[OPCODE_DONOTHING] = CmdDoNothing;
    t[116] = CmdPause;
    t[13] = CmdActiveMacro;
    t[69] = CmdActiveMacroAt;
    t[115] = CmdActiveMacroAnima;
    t[61] = CmdDeactiveSelf;
    t[126] = CmdDeactiveMacro;
    t[149] = CmdReactiveSelf;
    t[121] = CmdBlockMacro;
    t[122] = CmdUnblockMacro;
    t[120] = CmdMacroDestructor;
    t[82] = CmdUnlock;
    t[94] = CmdLock;
    t[89] = CmdOutMacro;
    t[90] = CmdNormalMacro;
    t[80] = CmdNothing;   // SHOWFRAMEDIR
    t[108] = CmdNothing;  // MESSAGE
    t[133] = CmdNothing;  // CLEARMENUBAR
    return t;
}

// Writes the opcode and macro index to standard error, then at screen position 0,300 when printAt
// is bound. It then waits for a key when waitForChar is bound.
void ReportUnknownCommand(int16_t opcode, uint16_t macro) {
    char text[64];
    std::snprintf(text, sizeof text, "Nierozpoznana komenda : %d w %d\n", opcode, macro);
    std::fputs(text, stderr);
    if (executorServices.printAt) executorServices.printAt(0, 300, text);
    if (executorServices.waitForChar) executorServices.waitForChar();
}

}  // namespace

// constinit fills the table during static initialization, before any dynamic initializer in
// another module can call RegisterCommandHandler, so the built-in table cannot overwrite a
// registration.
constinit std::array<CommandHandler, OPCODE_MAX + 1> commandHandlers = BuiltinHandlers();

bool RegisterCommandHandler(int16_t opcode, CommandHandler handler) {
    // Opcode 0 is refused; a null handler is accepted and makes the opcode report as unknown.
    if (opcode < 1 || opcode > OPCODE_MAX) return false;
    commandHandlers[opcode] = handler;
    return true;
}

// Handlers that other modules registered are dropped too.
void ResetCommandHandlers() { commandHandlers = BuiltinHandlers(); }

// Undoes the pc + 1 that ExecuteMacroStep applies after the handler returns.
void WaitInPlace(int16_t macro) { macros[macro].pc = static_cast<int16_t>(macros[macro].pc - 1); }

void SkipFalseBlock(int16_t macro) {
    Macro& m = macros[macro];
    // The scan stops at the macro's last command, clamped to the command table.
    int32_t last = int32_t{m.firstCommand} + m.commandCount - 1;
    if (last >= MAX_COMMANDS) last = MAX_COMMANDS - 1;
    int32_t pc = m.pc;
    // depth starts at 1 for the failed condition; each IF-type opcode opens a level and each ENDIF
    // closes one. With IF at 10, IF at 11 and ENDIFs at 12 and 13, depth goes 2, 1, 0 and pc stops
    // on 13, so the step's pc + 1 runs 14 next.
    int32_t depth = 1;
    while (depth > 0 && pc < last) {
        ++pc;
        switch (commands[pc].opcode) {
        case OP_IFANSWER:
        case OP_IF:
        case OP_IFMOUSEXM:
        case OP_IFMOUSEXW:
        case OP_IFF: ++depth; break;
        case OP_ENDIF: --depth; break;
        default: break;
        }
    }
    // Without a matching ENDIF, pc rests on the last command, so the next step finds pc past the
    // end and ends the macro.
    m.pc = static_cast<int16_t>(pc);
}

void ExecuteMacroStep(uint16_t i) {
    if (i >= MAX_MACROS) return;
    Macro& m = macros[i];
    const int16_t macro = static_cast<int16_t>(i);
    executingInitMacro = std::strcmp(m.name, "INIT") == 0;
    // A take flag set during this macro's previous step stays visible until its next step begins.
    if (macroTookItem[i] == 1) macroTookItem[i] = 0;

    int32_t pc = m.pc;
    // End test: a pc past firstCommand + commandCount - 1, or outside the command table, ends the
    // macro and runs nothing.
    if (pc - m.firstCommand >= m.commandCount || pc < 0 || pc >= MAX_COMMANDS) {
        m.active = 0;
        // Releases the item-taking state if this macro held it.
        if (itemTakingMacro == macro) itemTakingActive = 0;
        int16_t lastPc = macroLastPc[i];
        // When the last recorded command was a WALKTO whose name1 is "NOLT", the hero is drawn
        // standing in its current facing as the macro ends.
        if (macroLastOpcode[i] == OP_WALKTO && lastPc >= 0 && lastPc < MAX_COMMANDS &&
            std::strcmp(commands[lastPc].name1, "NOLT") == 0 && executorServices.drawHeroStanding)
            executorServices.drawHeroStanding(heroFacing);
    } else {
        ScriptCommand& c = commands[pc];
        currentCommand = &c;
        // IF and ENDIF are not recorded, so a trailing IF or ENDIF does not hide the WALKTO before
        // it from the end test.
        if (c.opcode != OP_ENDIF && c.opcode != OP_IF) {
            macroLastOpcode[i] = c.opcode;
            macroLastPc[i] = static_cast<int16_t>(pc);
        }
        // Opcodes outside 1..OPCODE_MAX are not looked up and go to the unknown report.
        CommandHandler handler = c.opcode >= 1 && c.opcode <= OPCODE_MAX ? commandHandlers[c.opcode] : nullptr;
        if (handler)
            handler(macro, c);
        else
            ReportUnknownCommand(c.opcode, i);
        currentCommand = nullptr;
    }
    m.pc = static_cast<int16_t>(m.pc + 1);
    executingInitMacro = false;
}
