// The macro compiler: a scene's macro file (.MCC) into command records and a
// table of named macros. Names are resolved against the scene tables loaded
// before it, so the scene loader calls it after every other file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int MAX_COMMANDS = 1500;  // a scene holds at most 1499 of them
constexpr int MAX_MACROS = 150;     // a scene holds at most 149 of them
constexpr int COMMAND_NAME_SIZE = 40;
constexpr int MACRO_NAME_SIZE = 60;
constexpr int OPTION_WORD_MAX = 3;
constexpr int VARIABLE_NAME_MAX = 29;  // the names of the variable table

struct ScriptCommand {
    int16_t opcode;
    char name1[COMMAND_NAME_SIZE];
    char name2[COMMAND_NAME_SIZE];
    int16_t a0, a1, a2, a3, a4, a5, a6;
    float value;
    char option;
};

struct Macro {
    char name[MACRO_NAME_SIZE];  // upper case
    int16_t firstCommand;
    int16_t commandCount;
    int16_t pc;
    uint8_t active;
    uint8_t unlocked;
    uint8_t interruptible;
};

extern ScriptCommand commands[MAX_COMMANDS];
extern Macro macros[MAX_MACROS];
extern int16_t macroCount;
extern int16_t compileIfDepth;

// What the last compile found suspicious but accepted: unknown keywords (they
// compile to DONOTHING), names the scene tables lack, IF blocks left open.
// One line each, without a prefix.
extern std::vector<std::string> compileWarnings;

// Called once per command with the current macro's name and the keyword when
// set; the game points it at the debug line it draws while 'M' is the last
// key typed.
extern void (*macroCompileTraceHook)(const char* macroName, const char* keyword);

// Compiles the scrambled member fileName of the scene archive (scenePak) into
// commands, macros and macroCount, replacing what was there. An empty or
// unreadable member gives no macros. Errors in the file end the program
// (FatalError).
void CompileMacros(const char* fileName);

// Compiles the plain text already in textBuffer (textLen bytes, named
// textFileName) from its start.
void CompileLoadedMacros();

// A number-or-variable word: "*NAME" gives the index of the first game
// variable of that name (0 when none) and 1; anything else its integer
// (16 bits) and 0.
uint8_t ParseScriptOperand(const char* word, int16_t& out);

// The record field of a CommandField (FIELD_A0 .. FIELD_A6).
int16_t& CommandIntField(ScriptCommand& c, int field);
