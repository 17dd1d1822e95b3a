// The executor: one command of one macro per call. Every opcode has one entry
// in commandHandlers; the control, variable and macro commands are built in,
// and the modules of the other command groups register theirs with
// RegisterCommandHandler. An opcode without a handler is reported on screen.
#pragma once
#include <array>
#include <cstdint>

#include "script/Commands.h"
#include "script/Compiler.h"

// Runs cmd, a command of macro `macro`. On return the step moves the macro's
// pc on by one; a handler that waits in place calls WaitInPlace.
using CommandHandler = void (*)(int16_t macro, ScriptCommand& cmd);

// The dispatch table, by opcode (0 and the unused opcodes stay null).
extern std::array<CommandHandler, OPCODE_MAX + 1> commandHandlers;
// Installs or replaces the handler of an opcode; false outside 1..164.
bool RegisterCommandHandler(int16_t opcode, CommandHandler handler);
// Back to the built-in handlers only (tests).
void ResetCommandHandlers();

// Services of modules above the script engine or not linked into it, bound
// by the game; an empty entry gives the stated default.
struct ExecutorServices {
    // The report of an unknown opcode on screen, and the key wait after it
    // (default: the report goes to standard error only, no wait).
    void (*printAt)(int16_t x, int16_t y, const char* text);
    uint8_t (*waitForChar)();
    // The hero shown standing in a facing (default: nothing).
    void (*drawHeroStanding)(int16_t facing);
    // PINAREA (default: false).
    bool (*isPointInSceneArea)(int16_t area, int16_t x, int16_t y);
    // ITEMPRESENT (default: false).
    bool (*hasInventoryItem)(const char* name);
    // WAITWHILEEFFECT: effects are on and the channel that last played scene
    // sound `sound` still plays it (default: false).
    bool (*sceneSoundStillPlaying)(int16_t sound);
};
extern ExecutorServices executorServices;

// Set during a step of the macro named "INIT" and cleared after it (the placement guard of the
// commands that place the hero reads it).
extern bool executingInitMacro;
// The command of the step under way.
extern ScriptCommand* currentCommand;

// One step of macro i: the end test, the command at its pc, pc + 1.
void ExecuteMacroStep(uint16_t i);

// Leaves the macro's pc on the running command, so that it runs again at the
// macro's next step.
void WaitInPlace(int16_t macro);
// The rest of a block whose condition failed: pc moves to the matching ENDIF,
// or to the macro's last command when there is none.
void SkipFalseBlock(int16_t macro);
