// The vocabulary of the macro language: every keyword, its opcode and the
// argument words the compiler reads after it, with the record fields that
// receive them.
#pragma once
#include <cstdint>

// Record fields an argument can write (ScriptCommand of script/Compiler.h).
enum CommandField : int8_t {
    FIELD_NONE = -1,
    FIELD_A0 = 0,
    FIELD_A1,
    FIELD_A2,
    FIELD_A3,
    FIELD_A4,
    FIELD_A5,
    FIELD_A6,
    FIELD_NAME1,
    FIELD_NAME2,
};

// How one argument is read and resolved. Unless said otherwise the word goes
// to the name field `name` and the result to field `f0`.
enum class ArgKind : uint8_t {
    Int,            // integer word into f0
    Drop,           // integer word read and thrown away
    IntTwice,       // integer word into f0 and f1
    Real,           // real word into value
    Option,         // option word (at most 3 chars): its first char into option
    Word,           // word kept as written, not resolved
    Person,         // "NOLT" 102, else scene person index, -1 unknown
    PersonOrExtra,  // as Person, but "EXTRA" gives -1 (the free shadow slot)
    Speaker,        // LEFT -10, RIGHT -11, NOLT 102, POS -12, else a person;
                    // LEFT/RIGHT also set a1 to 1/2 after the whole command is read
    Element,        // scene element index, -1 unknown
    TakeElement,    // element index into f0, its sprite id at compile time into f1
    Anima,          // animation index, -1 unknown
    ShadowSet,      // shadow set index, "NULL" and unknown -1
    Sound,          // scene sound index, -1 unknown
    Portrait,       // portrait index, -1 unknown
    Variable,       // first game variable of that exact name (0 unknown)
    Line,           // integer: index of the dialogue line with that number (0 unknown)
    Dialog,         // integer: index of the dialogue group with that first number (0 unknown)
    Area,           // two words, name then occurrence: the area index into f0 (-1 unknown)
    Operand,        // number-or-variable: value f0, flag f1; a variable name is kept in name2
    ScriptOperand,  // number-or-variable through ParseScriptOperand: value f0, flag f1
    IffOperator,    // word: '>' 0, '=' 1, '<' 2 into f0 (anything else is a compile error)
    MusicTrack,     // word cut after its first hyphen (from the second char) + "22.PMS"
    ScrollSide,     // word: f0 = 0 when it begins with 'L', else 1
    Tempo,          // word: f0 = 0 for "FREE", else 1
    FaceOption,     // option word; f0 = 1 when its second char is '*', else 0
    AnimaMode,      // integer mode into f0; for modes 3 to 6 a sub-sequence into f1
    NonHeroInts,    // three integers into f0 f1 f2, read only when a3 is not the hero
};

struct ArgSpec {
    ArgKind kind;
    int8_t name;  // CommandField of the word, FIELD_NONE when the word is not kept
    int8_t f0, f1, f2;
};

// What a keyword does to the compile-time IF depth.
enum class BlockKind : uint8_t {
    None,
    OpenStoreDepth,  // IF, IFF, IFANSWER: a1 := depth, then depth + 1
    Open,            // IFMOUSEXM, IFMOUSEXW: depth + 1
    Close,           // ENDIF: depth - 1
};

constexpr int MAX_COMMAND_ARGS = 7;

struct CommandSpec {
    const char* keyword;
    int16_t opcode;
    BlockKind block;
    uint8_t argCount;
    ArgSpec args[MAX_COMMAND_ARGS];
};

constexpr int COMMAND_KEYWORD_COUNT = 156;
constexpr int16_t OPCODE_DONOTHING = 111;
constexpr int16_t OPCODE_MAX = 164;

// The keyword table in opcode order.
extern const CommandSpec commandTable[COMMAND_KEYWORD_COUNT];

// Exact comparison with an upper-cased keyword; null when the word is no keyword.
const CommandSpec* FindCommand(const char* keyword);
// The keyword of an opcode; null for the unused opcodes and out-of-range values.
const CommandSpec* FindCommandByOpcode(int opcode);
