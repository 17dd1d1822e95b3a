/*
 * Compiles a scene's macro text into the shared tables: commands[] holds one ScriptCommand per
 * command, and macros[] holds each macro's name and its run of commands. CompileMacros loads the
 * text member from the scene pack. CompileLoadedMacros resets the tables and runs MacroCompiler
 * over textBuffer from the start. The compiler reads word by word: a word starting with '[' opens
 * the next macro, and every other word is looked up in commandTable, with its arguments read by
 * ReadArg. Name arguments are resolved against the scene's persons, elements, animations, sounds,
 * portraits, dialogue and variables, so those tables must be filled before compiling. Unknown
 * names only add to compileWarnings. Overflowing tables, over-long variable names, bad IFF
 * operators, unfit music names and an ENDIF without an IF stop the game through FatalError.
 */
#include "script/Compiler.h"

#include <cstdio>
#include <cstring>

#include "engine/Fatal.h"
#include "engine/Files.h"
#include "engine/Text.h"
#include "scene/Animas.h"
#include "scene/Areas.h"
#include "scene/Dialogue.h"
#include "scene/Elements.h"
#include "scene/Persons.h"
#include "scene/Portraits.h"
#include "scene/SceneSounds.h"
#include "script/Commands.h"
#include "script/Variables.h"
#include "sound/Music.h"

ScriptCommand commands[MAX_COMMANDS];
Macro macros[MAX_MACROS];
int16_t macroCount = 0;
int16_t compileIfDepth = 0;
std::vector<std::string> compileWarnings;
// When set, it is called for every command with the current macro's name and the upper-cased
// keyword, before the keyword is checked or its arguments are read.
void (*macroCompileTraceHook)(const char* macroName, const char* keyword) = nullptr;

namespace {

// Negative codes below -1, so they cannot be taken for a person index or for the -1 of an unknown
// person.
constexpr int16_t SPEAKER_LEFT = -10;
constexpr int16_t SPEAKER_RIGHT = -11;
constexpr int16_t SPEAKER_POS = -12;
constexpr const char MUSIC_SUFFIX[] = "22.PMS";

// Words inside comments are skipped unread, so they may be of any length.
char commentWord[TEXT_CAPACITY + 1];

// When textFileName is empty, the messages say "macro file" instead.
const char* FileName() { return textFileName[0] ? textFileName : "macro file"; }

[[noreturn]] void CompileError(const std::string& what) { FatalError(what + " in " + FileName()); }

// Reports both counters at the point the limit was passed, through FatalError's second argument.
[[noreturn]] void LimitError(int commandCounter, int macroCounter) {
    char line[96];
    std::snprintf(line, sizeof line, "Macros Error\nKomend : %d\nMakr   : %d", commandCounter, macroCounter);
    FatalError(line, 1);
}

// atoi kept to its low 16 bits; the arithmetic wraps in 16 bits so that no
// word can overflow it.
int16_t WordInteger(const char* p) {
    // "-5" gives v = 5, then 0 - 5 = 65531, which reads back as -5. "70000" wraps to 4464. Reading
    // stops at the first non-digit, so "12AB" gives 12 and "" gives 0.
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint16_t v = 0;
    while (*p >= '0' && *p <= '9') v = static_cast<uint16_t>(v * 10u + static_cast<unsigned>(*p++ - '0'));
    return static_cast<int16_t>(negative ? static_cast<uint16_t>(0u - v) : v);
}

// Compiles one text in a single pass. It shares word_, the two counters and speakerCode_ between
// its methods, and it writes straight into the global commands[], macros[] and compileIfDepth.
class MacroCompiler {
public:
    void Run();

private:
    // The next word where a keyword or header may stand, comments skipped.
    // False at the end of the text.
    bool ReadKeywordWord(bool allowComments);
    void SkipComment(const char* closer);
    void OpenMacro();
    void CloseMacro();
    void CompileCommand();
    void ReadArg(ScriptCommand& c, const ArgSpec& a);

    // Every field other than FIELD_NAME2, FIELD_NONE included, maps to name1.
    char* Name(ScriptCommand& c, int8_t field) { return field == FIELD_NAME2 ? c.name2 : c.name1; }
    // Reads a name word into the record's name field; "" at the end of the text.
    const char* ReadName(ScriptCommand& c, int8_t field);
    const char* ReadVariableName(ScriptCommand& c, int8_t field);
    int16_t ReadInt();
    void Warn(const char* what, const char* name);
    // Only negative indices warn. Callers whose lookups give 0 for "unknown" test on their own.
    void WarnUnknown(const char* kind, const char* name, int16_t index) {
        if (index < 0) Warn(kind, name);
    }

    // The last keyword or header word read. Warn and the trace hook name the command by it.
    char word_[COMMAND_NAME_SIZE] = {};
    // Index of the next free record in commands[]; it rises only after a command is compiled.
    int commandCounter_ = 0;
    // Number of macros opened so far; the macro being filled is macroCounter_ - 1.
    int macroCounter_ = 0;
    // Speaker code of the current command's Speaker argument, 0 when it has none. CompileCommand
    // resets it for each command.
    int16_t speakerCode_ = 0;
};

// Integer words are read like any other word (a misspelt keyword swallows
// whatever follows it, a name as well) and converted like atoi.
int16_t MacroCompiler::ReadInt() {
    char w[COMMAND_NAME_SIZE] = {};
    ReadWord(textBuffer, w);
    return WordInteger(w);
}

void MacroCompiler::Warn(const char* what, const char* name) {
    // Produces lines such as "12 WALKTO: unknown person 'NAME' in macro" followed by the current
    // macro's stored name.
    std::string line = std::to_string(commandCounter_) + " " + word_ + ": " + what;
    if (name) line += std::string(" '") + name + "'";
    if (macroCounter_ > 0) line += std::string(" in macro ") + macros[macroCounter_ - 1].name;
    compileWarnings.push_back(line);
}

// Comment words go to commentWord, which is as large as the text buffer, so they cannot overflow.
// The closer must stand as a separate word.
void MacroCompiler::SkipComment(const char* closer) {
    for (;;) {
        if (ReadWord(textBuffer, commentWord, sizeof commentWord) == 0)
            CompileError(std::string("Comment without its closing ") + closer);
        if (std::strcmp(commentWord, closer) == 0) return;
    }
}

bool MacroCompiler::ReadKeywordWord(bool allowComments) {
    for (;;) {
        if (ReadWord(textBuffer, word_) == 0) return false;
        if (!allowComments) return true;
        if (std::strcmp(word_, "/") == 0) SkipComment("/");
        else if (std::strcmp(word_, "/*") == 0) SkipComment("*/");
        else return true;
    }
}

// The check fails when macroCounter_ + 1 would exceed MAX_MACROS - 1, so the last slot of macros[]
// is never filled.
void MacroCompiler::OpenMacro() {
    // A header opens a macro even with no command behind it, so the table is
    // checked here and not only after a command.
    if (macroCounter_ + 1 > MAX_MACROS - 1) LimitError(commandCounter_, macroCounter_ + 1);
    Macro& m = macros[macroCounter_];
    // The stored name is the header word trimmed at both ends and upper-cased. snprintf cuts it to
    // the size of m.name.
    StripFirstAndLast(word_);
    UpperCaseInPlace(word_);
    std::snprintf(m.name, sizeof m.name, "%s", word_);
    // The macro's commands start at the next record, so macros own consecutive, non-overlapping
    // runs of commands[].
    m.firstCommand = static_cast<int16_t>(commandCounter_);
    m.commandCount = 0;
    m.unlocked = 0;
    m.interruptible = 0;
    ++macroCounter_;
}

void MacroCompiler::CloseMacro() {
    Macro& m = macros[macroCounter_ - 1];
    // A header followed straight by another header leaves the first macro with zero commands.
    m.commandCount = static_cast<int16_t>(commandCounter_ - m.firstCommand);
}

const char* MacroCompiler::ReadName(ScriptCommand& c, int8_t field) {
    char* out = Name(c, field);
    // Cleared first, so at the end of the text the field holds "" rather than old contents.
    out[0] = 0;
    ReadWord(textBuffer, out, COMMAND_NAME_SIZE);
    return out;
}

const char* MacroCompiler::ReadVariableName(ScriptCommand& c, int8_t field) {
    const char* name = ReadName(c, field);
    // VARIABLE_NAME_MAX is the limit the message text gives as 29.
    if (std::strlen(name) > VARIABLE_NAME_MAX)
        CompileError(std::string("Variable name longer than 29 characters: ") + name);
    return name;
}

void MacroCompiler::ReadArg(ScriptCommand& c, const ArgSpec& a) {
    // A reference into the record. An argument whose field is FIELD_NONE or a name field stops the
    // game in CommandIntField.
    auto field = [&c](int8_t f) -> int16_t& { return CommandIntField(c, f); };
    switch (a.kind) {
    case ArgKind::Int:
        field(a.f0) = ReadInt();
        break;
    case ArgKind::Drop:
        ReadInt();
        break;
    case ArgKind::IntTwice:
        field(a.f0) = field(a.f1) = ReadInt();
        break;
    case ArgKind::Real:
        ReadWordFloat(textBuffer, c.value);
        break;
    case ArgKind::Option:
    case ArgKind::FaceOption: {
        char opt[OPTION_WORD_MAX + 1] = {};
        ReadWord(textBuffer, opt);
        c.option = opt[0];
        // "L*" gives 1, "L" gives 0, and an empty word gives 0 without reading opt[1].
        if (a.kind == ArgKind::FaceOption) field(a.f0) = opt[0] && opt[1] == '*' ? 1 : 0;
        break;
    }
    case ArgKind::Word:
        ReadName(c, a.name);
        break;
    case ArgKind::Person:
    case ArgKind::PersonOrExtra: {
        const char* name = ReadName(c, a.name);
        if (a.kind == ArgKind::PersonOrExtra && std::strcmp(name, "EXTRA") == 0) {
            field(a.f0) = -1;
            break;
        }
        // PersonOrExtra words other than EXTRA resolve exactly like Person.
        field(a.f0) = FindPersonByName(name);
        WarnUnknown("unknown person", name, field(a.f0));
        break;
    }
    case ArgKind::Speaker: {
        const char* name = ReadName(c, a.name);
        int16_t code;
        if (std::strcmp(name, "LEFT") == 0) code = SPEAKER_LEFT;
        else if (std::strcmp(name, "RIGHT") == 0) code = SPEAKER_RIGHT;
        else if (std::strcmp(name, "POS") == 0) code = SPEAKER_POS;
        else {
            code = FindPersonByName(name);
            WarnUnknown("unknown speaker", name, code);
        }
        // Remembered so that CompileCommand can override a1 once all arguments have been read.
        field(a.f0) = speakerCode_ = code;
        break;
    }
    case ArgKind::Element:
    case ArgKind::TakeElement: {
        const char* name = ReadName(c, a.name);
        const int16_t e = FindElementByName(name);
        WarnUnknown("unknown element", name, e);
        field(a.f0) = e;
        // TAKE keeps the element's sprite id as it is at compile time.
        if (a.kind == ArgKind::TakeElement) field(a.f1) = e >= 0 ? elementSpriteIdCopy[e] : -1;
        break;
    }
    case ArgKind::Anima: {
        const char* name = ReadName(c, a.name);
        field(a.f0) = FindAnimaByName(name);
        WarnUnknown("unknown animation", name, field(a.f0));
        break;
    }
    case ArgKind::ShadowSet: {
        const char* name = ReadName(c, a.name);
        if (std::strcmp(name, "NULL") == 0) {
            field(a.f0) = -1;
            break;
        }
        field(a.f0) = FindShadowSetByName(name);
        WarnUnknown("unknown shadow set", name, field(a.f0));
        break;
    }
    case ArgKind::Sound: {
        const char* name = ReadName(c, a.name);
        field(a.f0) = FindSoundByName(name);
        WarnUnknown("unknown sound", name, field(a.f0));
        break;
    }
    case ArgKind::Portrait: {
        const char* name = ReadName(c, a.name);
        field(a.f0) = FindNamedEntry20(name);
        WarnUnknown("unknown portrait", name, field(a.f0));
        break;
    }
    case ArgKind::Variable: {
        const char* name = ReadVariableName(c, a.name);
        const int16_t v = FindVariableIndex(name);
        WarnUnknown("unknown variable", name, v);
        // The warning shows the unresolved name, while the record gets index 0.
        field(a.f0) = v < 0 ? 0 : v;
        break;
    }
    case ArgKind::Line: {
        const int16_t id = ReadInt();
        const int16_t i = FindDialogLineById(id);
        // The lookup's index is stored even when the ids differ; the warning is the only sign of
        // the mismatch.
        if (dialogLineCount <= 0 || dialogLines[i].id != id) Warn("unknown dialogue line", std::to_string(id).c_str());
        field(a.f0) = i;
        break;
    }
    case ArgKind::Dialog: {
        const int16_t id = ReadInt();
        const int16_t i = FindIdInList(id);
        if (dialogGroupCount <= 0 || dialogGroupFirstId[i] != id) Warn("unknown dialogue", std::to_string(id).c_str());
        field(a.f0) = i;
        break;
    }
    case ArgKind::Area: {
        const std::string name = ReadName(c, a.name);
        const int16_t occurrence = ReadInt();
        const int16_t i = FindSceneArea(name.c_str(), occurrence);
        // An unmatched area gets -1, never its occurrence number (which would
        // be taken for another area's index).
        if (i < 0) Warn("unknown area", (name + " " + std::to_string(occurrence)).c_str());
        field(a.f0) = i;
        break;
    }
    case ArgKind::Operand:
    case ArgKind::ScriptOperand: {
        char w[COMMAND_NAME_SIZE] = {};
        ReadWord(textBuffer, w);
        // Only words with a '*' prefix are variable references, and their length excludes the '*'.
        if (w[0] == '*' && std::strlen(w + 1) > VARIABLE_NAME_MAX)
            CompileError(std::string("Variable name longer than 29 characters: ") + (w + 1));
        if (a.kind == ArgKind::Operand && w[0] == '*') std::snprintf(Name(c, a.name), COMMAND_NAME_SIZE, "%s", w + 1);
        // The returned flag is 1 for a variable and 0 for a number; the value field receives the
        // variable index or the integer.
        field(a.f1) = ParseScriptOperand(w, field(a.f0));
        if (w[0] == '*' && FindVariableIndex(w + 1) < 0) Warn("unknown variable", w + 1);
        break;
    }
    case ArgKind::IffOperator: {
        const char* op = ReadName(c, a.name);
        switch (op[0]) {
        case '>': field(a.f0) = 0; break;
        case '=': field(a.f0) = 1; break;
        case '<': field(a.f0) = 2; break;
        // Only the first character counts, so ">=" reads as '>'.
        default: CompileError(std::string("IFF operator is none of < = >: '") + op + "'");
        }
        break;
    }
    case ArgKind::MusicTrack: {
        char* out = Name(c, a.name);
        ReadName(c, a.name);
        CutStringAtChar(out, '-', 0);
        // Only a name that the playing track's name and a save keep whole.
        const std::string track = std::string(out) + MUSIC_SUFFIX;
        // The suffixed name is checked before it is appended to out.
        if (!MusicNameFits(track.c_str()))
            CompileError("Music track name longer than " + std::to_string(MUSIC_NAME_SIZE - 1) +
                         " characters or with a folder: " + track);
        std::strcat(out, MUSIC_SUFFIX);
        break;
    }
    case ArgKind::ScrollSide:
        // "LEFT" gives 0. "RIGHT", any other word and an empty word give 1.
        field(a.f0) = ReadName(c, a.name)[0] == 'L' ? 0 : 1;
        break;
    case ArgKind::Tempo:
        // Only the exact word FREE gives 0.
        field(a.f0) = std::strcmp(ReadName(c, a.name), "FREE") == 0 ? 0 : 1;
        break;
    case ArgKind::AnimaMode: {
        const int16_t mode = field(a.f0) = ReadInt();
        if (mode >= 3 && mode <= 6) field(a.f1) = ReadInt();
        break;
    }
    case ArgKind::NonHeroInts:
        // WALKEFFECT: only another person than the hero takes three more words.
        if (c.a3 != HERO_PERSON) {
            field(a.f0) = ReadInt();
            field(a.f1) = ReadInt();
            field(a.f2) = ReadInt();
        }
        break;
    }
}

void MacroCompiler::CompileCommand() {
    // Checked before the record is touched, so commands[] is never written past its end.
    if (commandCounter_ >= MAX_COMMANDS) LimitError(commandCounter_, macroCounter_);
    ScriptCommand& c = commands[commandCounter_];
    // Every field starts at zero, so arguments a row does not read stay 0.
    c = ScriptCommand{};
    UpperCaseInPlace(word_);
    const CommandSpec* spec = FindCommand(word_);
    // macros[macroCounter_ - 1] exists because Run opens a macro before the first command.
    if (macroCompileTraceHook) macroCompileTraceHook(macros[macroCounter_ - 1].name, word_);
    // An unknown keyword still takes the next word as its a0 integer, so a misspelt keyword also
    // swallows that word.
    if (!spec) {
        Warn("unknown keyword, compiled as DONOTHING", nullptr);
        c.opcode = OPCODE_DONOTHING;
        c.a0 = ReadInt();
        return;
    }
    c.opcode = spec->opcode;
    // Without this reset, a TALK's speaker would carry into the a1 of the commands after it.
    speakerCode_ = 0;
    for (int i = 0; i < spec->argCount; ++i) ReadArg(c, spec->args[i]);
    // LEFT and RIGHT choose the portrait side's channel over the one written.
    if (speakerCode_ == SPEAKER_LEFT) c.a1 = 1;
    else if (speakerCode_ == SPEAKER_RIGHT) c.a1 = 2;
    switch (spec->block) {
    case BlockKind::None:
        break;
    case BlockKind::OpenStoreDepth:
        // The stored depth is the one before the increment. An outer IF gets a1 = 0 and an IF
        // nested inside it gets a1 = 1; ENDIF brings the depth back down.
        c.a1 = compileIfDepth++;
        break;
    case BlockKind::Open:
        ++compileIfDepth;
        break;
    case BlockKind::Close:
        // An ENDIF with no open block stops compilation.
        if (--compileIfDepth < 0) FatalError("Brak If do EndIf", 1);
        break;
    }
}

void MacroCompiler::Run() {
    // Before the first header: at most one "/" comment, then one "/*" comment.
    if (!ReadKeywordWord(false)) return;
    if (std::strcmp(word_, "/") == 0) {
        SkipComment("/");
        if (!ReadKeywordWord(false)) return;
    }
    if (std::strcmp(word_, "/*") == 0) {
        SkipComment("*/");
        if (!ReadKeywordWord(false)) return;
    }
    OpenMacro();
    // From here on, comments may stand anywhere a keyword or header may.
    while (ReadKeywordWord(true)) {
        if (word_[0] == '[') {
            CloseMacro();
            OpenMacro();
            continue;
        }
        CompileCommand();
        ++commandCounter_;
        // commandCounter_ reaching MAX_COMMANDS stops the game, so commands[] keeps one slot
        // beyond the last compiled command.
        if (commandCounter_ > MAX_COMMANDS - 1 || macroCounter_ > MAX_MACROS - 1)
            LimitError(commandCounter_, macroCounter_);
    }
    // The last macro has no following header, so its count is set here.
    CloseMacro();
    // macroCount is published only after a complete pass; ResetTables leaves it 0 until then.
    macroCount = static_cast<int16_t>(macroCounter_);
    // Blocks left open only warn; they do not stop the game.
    if (compileIfDepth > 0) {
        char line[80];
        std::snprintf(line, sizeof line, "%d IF block(s) still open at the end of the file", compileIfDepth);
        compileWarnings.push_back(line);
    }
}

// Runs before every compile, so a failed load leaves empty tables and no warnings from the
// previous scene.
void ResetTables() {
    compileIfDepth = 0;
    macroCount = 0;
    compileWarnings.clear();
    std::memset(static_cast<void*>(commands), 0, sizeof commands);
    std::memset(static_cast<void*>(macros), 0, sizeof macros);
}

}  // namespace

// Maps a CommandField to its integer member. Name fields and FIELD_NONE are not integers and stop
// the game.
int16_t& CommandIntField(ScriptCommand& c, int field) {
    switch (field) {
    case FIELD_A0: return c.a0;
    case FIELD_A1: return c.a1;
    case FIELD_A2: return c.a2;
    case FIELD_A3: return c.a3;
    case FIELD_A4: return c.a4;
    case FIELD_A5: return c.a5;
    case FIELD_A6: return c.a6;
    default: FatalError("Bad command field " + std::to_string(field));
    }
}

// "*COUNT" stores COUNT's variable index (0 if unknown) and returns 1. "42" stores 42 and returns
// 0.
uint8_t ParseScriptOperand(const char* word, int16_t& out) {
    if (word[0] == '*') {
        const int16_t v = FindVariableIndex(word + 1);
        out = v < 0 ? 0 : v;
        return 1;
    }
    out = WordInteger(word);
    return 0;
}

void CompileLoadedMacros() {
    ResetTables();
    // An empty text compiles to zero macros rather than to one macro with no header.
    if (textLen < 1) return;
    // Rewinds the shared text position, because ReadWord continues from textPos.
    textPos = 0;
    MacroCompiler compiler;
    compiler.Run();
}

void CompileMacros(const char* fileName) {
    ResetTables();
    // A member that cannot be loaded, or is empty, leaves the tables as ResetTables left them.
    if (LoadTextMember(scenePak, fileName, true) < 1) return;
    CompileLoadedMacros();
}
