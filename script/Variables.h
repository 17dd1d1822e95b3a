// The game variables: up to 500 named signed 16-bit values, read from
// VARIABLE.ALL, addressed by index in compiled commands and by name from the
// engine. Values are stored as 16-bit words; all arithmetic on them wraps in
// 16 bits. The game clock steps the auto-increment variable on its timer
// thread, so every value is an atomic word.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int GAME_VARIABLES = 500;
constexpr int VARIABLE_NAME_SIZE = 30;  // 29 characters and the terminating zero
constexpr int16_t SPARE_VARIABLE = 499;  // where the position copies go without a name
constexpr int AUTO_INC_STEPS = 64;       // game-clock steps per increment

extern std::atomic<uint16_t> gameVariables[GAME_VARIABLES];
extern char gameVariableNames[GAME_VARIABLES][VARIABLE_NAME_SIZE];
extern int16_t gameVariableCount;

// Special indices, found by name (last occurrence) at load time.
extern int16_t gunVarIndex;     // "GUN", initially -1
extern int16_t lastVarIndex;    // "LAST", initially -1
extern int16_t randVarIndex;    // "RAND", initially 0
extern int16_t mouseXVarIndex;  // "MOUSEX", 499 when absent
extern int16_t mouseYVarIndex;  // "MOUSEY", 499 when absent
extern int16_t heroXVarIndex;   // "NOLTX", 499 when absent
extern int16_t heroYVarIndex;   // "NOLTY", 499 when absent
extern int16_t menuVarIndex;    // "MENU", initially 0
extern int16_t shootVarIndex;   // "SHOOT", initially 0
extern int16_t slapVarIndex;    // "SLAP", initially 0
extern int16_t shiftXVarIndex;  // "SHIFTX", initially -1

// The auto-increment variable (-1 for none) and its range; saved in save
// games. Set them with SetAutoIncRange so that the clock sees a whole range.
extern std::atomic<int16_t> autoIncVar;
extern std::atomic<int16_t> autoIncMin;
extern std::atomic<int16_t> autoIncMax;

// Reads VARIABLE.ALL of resourcePak and rebuilds the table. A file that lacks
// GUN, LAST, RAND, MENU, SHOOT or SLAP, holds more than 500 pairs, or a name
// longer than 29 characters is a fatal data error. A member that cannot be
// read (the archive handler declined) leaves gameVariableCount at 0.
void LoadVariables();

// The first variable named name (case-sensitive) := value; no match: nothing.
void SetVariableByName(const char* name, uint16_t value);
// The value of the last variable named name; 0 without a match.
int16_t GetVariableByName(const char* name);
// The index of the first variable named name, or -1.
int16_t FindVariableIndex(const char* name);

// Access by index; an index outside 0..499 reads 0 and writes nothing.
int16_t GetVariable(int32_t index);
void SetVariable(int32_t index, int16_t value);
// Adds delta with 16-bit wrap, as one atomic step.
void AddVariable(int32_t index, int16_t delta);

// Chooses the auto-increment variable and its range (var -1: none). The value
// of the variable is not changed.
void SetAutoIncRange(int16_t var, int16_t min, int16_t max);
// One game-clock step of the auto-increment: every 64 steps while a variable
// is chosen and the world is not frozen, the variable grows by 1 and wraps
// from above max to min.
void StepAutoIncrement(bool worldFrozen);

// Clears values, names, count, special indices and the auto-increment to
// their start values (tests).
void ResetVariables();
