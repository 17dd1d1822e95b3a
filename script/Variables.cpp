/*
 * Builds the game-variable table and gives access to it. LoadVariables parses VARIABLE.ALL as
 * pairs of a name word and a value word into parallel name and value arrays, and records the index
 * of each special name. The functions below then read and write by name or by index.
 * StepAutoIncrement writes from the game clock's thread while the main thread uses the same cells,
 * so each cell is an atomic word.
 */
#include "script/Variables.h"

#include <cstring>
#include <string>

#include "engine/Fatal.h"
#include "engine/Files.h"
#include "engine/Text.h"

static_assert(std::atomic<uint16_t>::is_always_lock_free, "a game variable must be a plain word");

std::atomic<uint16_t> gameVariables[GAME_VARIABLES];
char gameVariableNames[GAME_VARIABLES][VARIABLE_NAME_SIZE];
int16_t gameVariableCount = 0;

int16_t gunVarIndex = -1;
int16_t lastVarIndex = -1;
int16_t randVarIndex = 0;
int16_t mouseXVarIndex = SPARE_VARIABLE;
int16_t mouseYVarIndex = SPARE_VARIABLE;
int16_t heroXVarIndex = SPARE_VARIABLE;
int16_t heroYVarIndex = SPARE_VARIABLE;
int16_t menuVarIndex = 0;
int16_t shootVarIndex = 0;
int16_t slapVarIndex = 0;
int16_t shiftXVarIndex = -1;

std::atomic<int16_t> autoIncVar{-1};
std::atomic<int16_t> autoIncMin{0};
std::atomic<int16_t> autoIncMax{0};

namespace {

// Only the game clock steps it.
int16_t autoIncCounter = 0;

const char* const VARIABLE_FILE = "VARIABLE.ALL";

struct Special {
    const char* name;
    int16_t* index;
    bool required;  // the engine writes it by index
};

const Special SPECIALS[] = {
    {"GUN", &gunVarIndex, true},        {"LAST", &lastVarIndex, true},
    {"RAND", &randVarIndex, true},      {"MOUSEX", &mouseXVarIndex, false},
    {"MOUSEY", &mouseYVarIndex, false}, {"NOLTX", &heroXVarIndex, false},
    {"NOLTY", &heroYVarIndex, false},   {"MENU", &menuVarIndex, true},
    {"SHOOT", &shootVarIndex, true},    {"SLAP", &slapVarIndex, true},
    {"SHIFTX", &shiftXVarIndex, false},
};

bool ValidIndex(int32_t index) { return index >= 0 && index < GAME_VARIABLES; }

}  // namespace

void LoadVariables() {
    gameVariableCount = 0;
    // Only the four position indices fall back to 499 here. The other special indices keep their
    // earlier values until a matching name overwrites them.
    mouseXVarIndex = mouseYVarIndex = heroXVarIndex = heroYVarIndex = SPARE_VARIABLE;
    // When the member cannot be read, the function returns before the required-name check, so no
    // fatal error is raised.
    if (LoadTextMember(resourcePak, VARIABLE_FILE, false) < 0) return;

    bool seen[std::size(SPECIALS)] = {};
    while (textPos < textLen) {
        // This check runs before the next word is read. Any text still left after 500 pairs is
        // fatal, even if it holds only separators.
        if (gameVariableCount == GAME_VARIABLES)
            FatalError(std::string(VARIABLE_FILE) + ": more than " + std::to_string(GAME_VARIABLES) +
                       " variables");
        const int16_t i = gameVariableCount;
        // A name longer than 29 characters stops here as a fatal data error.
        char name[VARIABLE_NAME_SIZE];
        if (ReadWord(textBuffer, name) == 0) break;  // only separators were left
        std::memset(gameVariableNames[i], 0, VARIABLE_NAME_SIZE);
        std::strcpy(gameVariableNames[i], name);
        // At the end of the text this writes nothing: a final name keeps the old value.
        uint16_t value = 0;
        if (ReadWordU16(textBuffer, value)) gameVariables[i].store(value);
        // A repeated name reassigns the special index, so the last occurrence wins.
        for (size_t s = 0; s < std::size(SPECIALS); ++s) {
            if (std::strcmp(gameVariableNames[i], SPECIALS[s].name) == 0) {
                *SPECIALS[s].index = i;
                seen[s] = true;
            }
        }
        ++gameVariableCount;
    }
    for (size_t s = 0; s < std::size(SPECIALS); ++s)
        if (SPECIALS[s].required && !seen[s])
            FatalError(std::string(VARIABLE_FILE) + ": the variable " + SPECIALS[s].name + " is missing");
}

void SetVariableByName(const char* name, uint16_t value) {
    for (int16_t i = 0; i < gameVariableCount; ++i) {
        if (std::strcmp(gameVariableNames[i], name) == 0) {
            gameVariables[i].store(value);
            return;
        }
    }
}

int16_t GetVariableByName(const char* name) {
    // Searches backwards. With duplicate names it reads the cell the special indices point at,
    // while SetVariableByName and FindVariableIndex hit the first one.
    for (int16_t i = static_cast<int16_t>(gameVariableCount - 1); i >= 0; --i)
        if (std::strcmp(gameVariableNames[i], name) == 0) return static_cast<int16_t>(gameVariables[i].load());
    return 0;
}

int16_t FindVariableIndex(const char* name) {
    for (int16_t i = 0; i < gameVariableCount; ++i)
        if (std::strcmp(gameVariableNames[i], name) == 0) return i;
    return -1;
}

int16_t GetVariable(int32_t index) {
    // The stored word is read as signed, so 0xFFFF reads as -1.
    return ValidIndex(index) ? static_cast<int16_t>(gameVariables[index].load()) : 0;
}

void SetVariable(int32_t index, int16_t value) {
    if (ValidIndex(index)) gameVariables[index].store(static_cast<uint16_t>(value));
}

void AddVariable(int32_t index, int16_t delta) {
    // fetch_add on the unsigned word wraps modulo 65536. For example, 32767 plus 1 reads back as
    // -32768, and a delta of -1 becomes 0xFFFF and subtracts 1.
    if (ValidIndex(index)) gameVariables[index].fetch_add(static_cast<uint16_t>(delta));
}

void SetAutoIncRange(int16_t var, int16_t min, int16_t max) {
    // Clearing var first makes the clock skip its steps while min and max change.
    autoIncVar.store(-1);
    autoIncMin.store(min);
    autoIncMax.store(max);
    autoIncVar.store(var);  // last, so that the clock never sees a half-set range
}

void StepAutoIncrement(bool worldFrozen) {
    const int16_t var = autoIncVar.load();
    // The counter advances only while a variable is chosen and the world runs, so frozen time does
    // not count toward the 64 steps.
    if (var < 0 || worldFrozen) return;
    if (++autoIncCounter < AUTO_INC_STEPS) return;
    autoIncCounter = 0;
    if (!ValidIndex(var)) return;
    const int16_t min = autoIncMin.load(), max = autoIncMax.load();
    std::atomic<uint16_t>& cell = gameVariables[var];
    uint16_t old = cell.load();
    // The loop retries when the main thread changed the cell in between; on failure
    // compare_exchange_weak reloads old. Example: with min 2 and max 5, a value of 5 gives 6,
    // which exceeds max, so 2 is stored. A value below min is not clamped: -3 becomes -2.
    for (;;) {
        int16_t v = static_cast<int16_t>(static_cast<uint16_t>(old + 1));
        if (v > max) v = min;
        if (cell.compare_exchange_weak(old, static_cast<uint16_t>(v))) break;
    }
}

void ResetVariables() {
    for (auto& v : gameVariables) v.store(0);
    std::memset(gameVariableNames, 0, sizeof gameVariableNames);
    gameVariableCount = 0;
    gunVarIndex = lastVarIndex = shiftXVarIndex = -1;
    randVarIndex = menuVarIndex = shootVarIndex = slapVarIndex = 0;
    mouseXVarIndex = mouseYVarIndex = heroXVarIndex = heroYVarIndex = SPARE_VARIABLE;
    autoIncVar.store(-1);
    autoIncMin.store(0);
    autoIncMax.store(0);
    autoIncCounter = 0;
}
