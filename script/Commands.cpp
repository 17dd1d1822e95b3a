/*
 * Builds the keyword table of the macro language as a compile-time constant, together with two
 * lookups into it. Each small helper packs one ArgSpec: how the argument word is read, the name
 * field that keeps the word, and up to three integer fields that receive the result. Cmd counts
 * its arguments into argCount and refuses more than MAX_COMMAND_ARGS at compile time. The compiler
 * walks a row's args in order, so the order of arguments in a row is the order of words in the
 * macro text. FindCommand serves the compiler by keyword; FindCommandByOpcode depends on the rows
 * staying in ascending opcode order.
 */
#include "script/Commands.h"

#include <cstring>

namespace {

// Short aliases so that each table row fits on one line; NO marks a slot that is not written.
constexpr int8_t N1 = FIELD_NAME1, N2 = FIELD_NAME2, NO = FIELD_NONE;
constexpr int8_t A0 = FIELD_A0, A1 = FIELD_A1, A2 = FIELD_A2, A3 = FIELD_A3, A4 = FIELD_A4, A5 = FIELD_A5,
                 A6 = FIELD_A6;

// The word is not kept; its integer goes to field f.
constexpr ArgSpec Int(int8_t f) { return {ArgKind::Int, NO, f, NO, NO}; }
// Still reads the word, so the words after it stay aligned with the following arguments.
constexpr ArgSpec Drop() { return {ArgKind::Drop, NO, NO, NO, NO}; }
// The one integer is written to both fields. For example, EFFECT's fourth word lands in both a2
// and a3.
constexpr ArgSpec IntTwice(int8_t f, int8_t g) { return {ArgKind::IntTwice, NO, f, g, NO}; }
// Real arguments go to the record's single value field, so a row can carry only one.
constexpr ArgSpec Real() { return {ArgKind::Real, NO, NO, NO, NO}; }
// Keeps only the first character of the option word, in the record's option field.
constexpr ArgSpec Opt() { return {ArgKind::Option, NO, NO, NO, NO}; }
// The word is copied into name field n and nothing is resolved.
constexpr ArgSpec Word(int8_t n) { return {ArgKind::Word, n, NO, NO, NO}; }
// The person's scene index goes to f. A name the scene does not have gives -1 and a warning.
constexpr ArgSpec Person(int8_t n, int8_t f) { return {ArgKind::Person, n, f, NO, NO}; }
// Like Person, except that the word EXTRA gives -1 without a warning.
constexpr ArgSpec PersonOrExtra(int8_t n, int8_t f) { return {ArgKind::PersonOrExtra, n, f, NO, NO}; }
// A LEFT or RIGHT speaker also overrides a1 once the whole command is read, whatever the row put
// there.
constexpr ArgSpec Speaker(int8_t n, int8_t f) { return {ArgKind::Speaker, n, f, NO, NO}; }
constexpr ArgSpec Element(int8_t n, int8_t f) { return {ArgKind::Element, n, f, NO, NO}; }
// The third parameter receives the element's sprite id as it is at compile time.
constexpr ArgSpec TakeElement(int8_t n, int8_t f, int8_t sprite) { return {ArgKind::TakeElement, n, f, sprite, NO}; }
constexpr ArgSpec Anima(int8_t n, int8_t f) { return {ArgKind::Anima, n, f, NO, NO}; }
constexpr ArgSpec ShadowSet(int8_t n, int8_t f) { return {ArgKind::ShadowSet, n, f, NO, NO}; }
constexpr ArgSpec Sound(int8_t n, int8_t f) { return {ArgKind::Sound, n, f, NO, NO}; }
constexpr ArgSpec Portrait(int8_t n, int8_t f) { return {ArgKind::Portrait, n, f, NO, NO}; }
// An unknown variable stores index 0 and a warning, not -1.
constexpr ArgSpec Variable(int8_t n, int8_t f) { return {ArgKind::Variable, n, f, NO, NO}; }
// The integer is a dialogue line number. The line's index is stored, not the number.
constexpr ArgSpec Line(int8_t f) { return {ArgKind::Line, NO, f, NO, NO}; }
constexpr ArgSpec Dialog(int8_t f) { return {ArgKind::Dialog, NO, f, NO, NO}; }
// Area reads two words: the name, then the occurrence number.
constexpr ArgSpec Area(int8_t n, int8_t f) { return {ArgKind::Area, n, f, NO, NO}; }
// The name field is fixed to name2, where a '*'-prefixed variable name is kept. For example,
// SETPOSITION's Operand(A0, A4) puts the value in a0 and the flag in a4: 1 for a variable, 0 for a
// number.
constexpr ArgSpec Operand(int8_t value, int8_t flag) { return {ArgKind::Operand, N2, value, flag, NO}; }
// Same value and flag as Operand, but the variable name is not kept.
constexpr ArgSpec ScriptOperand(int8_t value, int8_t flag) { return {ArgKind::ScriptOperand, NO, value, flag, NO}; }
constexpr ArgSpec IffOperator(int8_t n, int8_t f) { return {ArgKind::IffOperator, n, f, NO, NO}; }
constexpr ArgSpec MusicTrack(int8_t n) { return {ArgKind::MusicTrack, n, NO, NO, NO}; }
constexpr ArgSpec ScrollSide(int8_t n, int8_t f) { return {ArgKind::ScrollSide, n, f, NO, NO}; }
constexpr ArgSpec Tempo(int8_t n, int8_t f) { return {ArgKind::Tempo, n, f, NO, NO}; }
constexpr ArgSpec FaceOption(int8_t f) { return {ArgKind::FaceOption, NO, f, NO, NO}; }
// The second integer is read only for modes 3 to 6. Other modes leave field sub at the zero of the
// fresh record.
constexpr ArgSpec AnimaMode(int8_t mode, int8_t sub) { return {ArgKind::AnimaMode, NO, mode, sub, NO}; }
// The three extra words are present in the text only when a3 is not the hero.
constexpr ArgSpec NonHeroInts(int8_t f, int8_t g, int8_t h) { return {ArgKind::NonHeroInts, NO, f, g, h}; }

// Rows that change no IF depth use this through the shorter Cmd overload.
constexpr BlockKind NB = BlockKind::None;

// Array slots past argCount are zero-filled by the aggregate initialisation. The compiler reads
// only the first argCount slots.
template <typename... Args>
constexpr CommandSpec Cmd(const char* keyword, int16_t opcode, BlockKind block, Args... args) {
    // Checked at compile time, so a row with too many arguments does not build.
    static_assert(sizeof...(Args) <= MAX_COMMAND_ARGS);
    return CommandSpec{keyword, opcode, block, static_cast<uint8_t>(sizeof...(Args)), {args...}};
}
// Rows whose third argument is not a BlockKind come here and get BlockKind::None.
template <typename... Args>
constexpr CommandSpec Cmd(const char* keyword, int16_t opcode, Args... args) {
    return Cmd(keyword, opcode, NB, args...);
}

}  // namespace

// Rows are in ascending opcode order. Opcodes without a row, such as 31, 36 and 53, are the gaps
// FindCommandByOpcode expects. Each row's argument list is also the word order of the command in
// the macro text. For example, TALK reads a speaker (name1, code in a2), a dialogue line number
// (its index in a0), an integer into a1 and an option word. Rows that give several Variable or
// Area arguments the same name field keep only the last word read there.
const CommandSpec commandTable[COMMAND_KEYWORD_COUNT] = {
    Cmd("CHWINDOW", 1, Word(N1), Int(A0), Int(A1), Int(A2), Int(A3)),
    Cmd("SETPOSITION", 2, Person(N1, A2), Operand(A0, A4), Operand(A1, A3)),
    Cmd("INITFIRST", 3, Person(N1, A1), Word(N2), Int(A0)),
    Cmd("SETPERSONDATA", 4, Person(N1, A3), Int(A0), Real(), Int(A1), Int(A2)),
    Cmd("ANIMA", 5, Anima(N1, A3), Int(A0), Int(A1), AnimaMode(A2, A4), Opt()),
    Cmd("STOPANIMA", 6, Anima(N1, A3)),
    Cmd("WALKTO", 7, Person(N1, A2), Operand(A0, A4), Operand(A1, A3), Opt()),
    Cmd("RUNINSERTION", 8, Person(N1, A1), Word(N2), Real(), Int(A0), Opt()),
    Cmd("RUNFILM", 9, Word(N1), Int(A0), Int(A1), Int(A2)),
    Cmd("HIDE", 10, Person(N1, A0)),
    Cmd("TALK", 11, Speaker(N1, A2), Line(A0), Int(A1), Opt()),
    Cmd("DIALOG", 12, Word(N1), Dialog(A0)),
    Cmd("ACTIVEMACRO", 13, Word(N1)),
    Cmd("IFANSWER", 14, BlockKind::OpenStoreDepth, Dialog(A2), Int(A0)),
    Cmd("ENDIF", 15, BlockKind::Close),
    Cmd("SHOWFRAME", 16, Person(N1, A1), Int(A0)),
    Cmd("HIDETALK", 17),
    Cmd("SHADOWBY", 18, Word(N1), Int(A0), Int(A1), Int(A2)),
    Cmd("SETSHADOW", 19, Person(N1, A1), Int(A0)),
    Cmd("GOTOSCENE", 20, Word(N1)),
    Cmd("PUNDERP", 21, Person(N1, A0), Person(N2, A1)),
    Cmd("PUNDERE", 22, Person(N1, A0), Element(N2, A1)),
    Cmd("WALKTODIR", 23, Person(N1, A3), Operand(A0, A4), Operand(A1, A5), Int(A2), Opt()),
    Cmd("SHOWFACE", 24, Portrait(N1, A0), FaceOption(A1)),
    Cmd("HIDEFACE", 25, Opt()),
    Cmd("LET", 26, Variable(N1, A1), Operand(A0, A4)),
    Cmd("IF", 27, BlockKind::OpenStoreDepth, Variable(N1, A2), Int(A0)),
    Cmd("SHOWANIMAFRAME", 28, Anima(N1, A3), Int(A0)),
    Cmd("POVERE", 29, Person(N1, A0), Element(N2, A1)),
    Cmd("EFFECT", 30, Sound(N1, A1), Int(A0), Drop(), IntTwice(A2, A3)),
    Cmd("EFFECTVOLUME", 32, Sound(N1, A1), Drop(), IntTwice(A0, A2)),
    Cmd("TALKRANDOM", 33, Speaker(N1, A2), Dialog(A0), Int(A1), Opt()),
    Cmd("TAKE", 34, TakeElement(N1, A1, A0)),
    Cmd("RUNFILMP", 35, Word(N1), Int(A0), Int(A1), Int(A2)),
    Cmd("EXTRA", 37, Int(A0)),
    Cmd("MOVEAR", 38, Person(N1, A2), Int(A0), Int(A1), Int(A3)),
    Cmd("SETFRAME", 39, Person(N1, A2), Int(A0), Int(A1)),
    Cmd("NOHAVE", 40),
    Cmd("HIDEE", 41, Element(N1, A0)),
    Cmd("SHOWE", 42, Element(N1, A0)),
    Cmd("SETSHIFTX", 43, Int(A0)),
    Cmd("SETPOSITIONE", 44, Element(N1, A2), ScriptOperand(A0, A3), ScriptOperand(A1, A4)),
    Cmd("IFMOUSEXM", 45, BlockKind::Open, Int(A0)),
    Cmd("IFMOUSEXW", 46, BlockKind::Open, Int(A0)),
    Cmd("SCROLLLEFT", 47),
    Cmd("SCROLLRIGHT", 48),
    Cmd("SETSCROLLX1", 49, Int(A0)),
    Cmd("SETSCROLLX2", 50, Int(A0)),
    Cmd("SETPOSXY", 51, Int(A0), Int(A1)),
    Cmd("SETCHKPRIOR", 52, Person(N1, A1), Int(A0)),
    Cmd("BRIGHTNESS", 54, Real()),
    Cmd("SETPERSPY", 55, Person(N1, A1), Int(A0)),
    Cmd("MOVEP", 56, Person(N1, A2), Int(A0), Int(A1)),
    Cmd("STOPANIMAFRAME", 57, Anima(N1, A3), Int(A0)),
    Cmd("SETDIALOG", 58, Dialog(A0), Int(A1), Int(A2)),
    Cmd("STOPANIMANEG", 59, Anima(N1, A3)),
    Cmd("SETANIMAFRAME", 60, Anima(N1, A3), Int(A0), Int(A1)),
    Cmd("DEACTIVESELF", 61),
    Cmd("EOVERE", 62, Element(N1, A0), Element(N2, A1)),
    Cmd("MUSIC", 63, MusicTrack(N1), Int(A0), Int(A1)),
    Cmd("MOVEE", 64, Element(N1, A2), Int(A0), Int(A1)),
    Cmd("BRIGHTNESSE", 65, Element(N1, A0), Real()),
    Cmd("WALKEFFECT", 66, Person(N1, A3), Int(A0), Sound(N2, A4), NonHeroInts(A1, A2, A5)),
    Cmd("HAVEGUN", 67),
    Cmd("NOHAVEGUN", 68),
    Cmd("ACTIVEMACROAT", 69, Word(N1), Int(A0)),
    Cmd("HAVETOOL", 70, Element(N1, A0)),
    Cmd("NOHAVETOOL", 71, Word(N1)),
    Cmd("INC", 72, Variable(N1, A1)),
    Cmd("WAITWHILE", 73, Variable(N1, A1), Int(A0)),
    Cmd("STAY", 74, Word(N1)),
    Cmd("GAMEOVER", 75),
    Cmd("MOVEEP", 76, Element(N1, A2), Int(A0), Int(A1)),
    Cmd("WAITWHILEANIMA", 77, Anima(N1, A3)),
    Cmd("SHOWFRAMEDIR", 80, Person(N1, A1), Int(A0), Int(A2)),
    Cmd("STAYDEF", 81),
    Cmd("UNLOCK", 82),
    Cmd("CURSORAS", 83, Word(N1)),
    Cmd("ANIMAEFFECT", 84, Anima(N1, A3), Int(A5), Int(A0), Sound(N2, A4), Int(A1), Int(A2), Int(A6)),
    Cmd("SETAREA", 85, Area(N1, A0), Int(A1)),
    Cmd("WAITTOANIMAFRAME", 86, Anima(N1, A3), Int(A0)),
    Cmd("SCROLLMARGINL", 87, Int(A0)),
    Cmd("SCROLLMARGINR", 88, Int(A0)),
    Cmd("OUTMACRO", 89),
    Cmd("NORMALMACRO", 90),
    Cmd("IFF", 91, BlockKind::OpenStoreDepth, Variable(N1, A2), IffOperator(N2, A3), Int(A0)),
    Cmd("AUTOINCRANGE", 92, Variable(N1, A2), Int(A0), Int(A1)),
    Cmd("CONTINUEANIMA", 93, Anima(N1, A3)),
    Cmd("LOCK", 94),
    Cmd("HIDEFACEAT", 95, Opt()),
    Cmd("INCLUDE", 96, Word(N1)),
    Cmd("LOOKTO", 97, ScriptOperand(A0, A2), ScriptOperand(A1, A3)),
    Cmd("GETPERSONX", 98, Person(N1, A0), Variable(N2, A1)),
    Cmd("GETPERSONY", 99, Person(N1, A0), Variable(N2, A1)),
    Cmd("INCC", 100, Variable(N1, A1), Int(A0)),
    Cmd("LOCKWALK", 101),
    Cmd("UNLOCKWALK", 102),
    Cmd("WAITWHILEEFFECT", 103, Sound(N1, A1)),
    Cmd("SETDARKNESSANIMA", 104, Anima(N1, A3), Real()),
    Cmd("SETDIRWALK", 106, Person(N1, A2), Int(A0)),
    Cmd("MESSAGE", 108, Word(N1)),
    Cmd("POINTROTATE", 109, Int(A0)),
    Cmd("RUNGLOBALFILMP", 110, Word(N1), Int(A0), Int(A1), Int(A2)),
    Cmd("DONOTHING", 111, Int(A0)),
    Cmd("SETPOSITIONEV", 112, Element(N1, A2), Int(A0), Int(A1)),
    Cmd("SLAP", 113),
    Cmd("SHOOT", 114),
    Cmd("ACTIVEMACROANIMA", 115, Word(N1), Anima(N2, A1), Int(A2), Int(A0)),
    Cmd("PAUSE", 116),
    Cmd("EXITGAME", 117),
    Cmd("SETSPECAREA", 118, Area(N1, A0), Int(A1)),
    Cmd("ROTATETO", 119, ScriptOperand(A0, A2), ScriptOperand(A1, A3)),
    Cmd("MACRODESTRUCTOR", 120, Word(N1)),
    Cmd("BLOCKMACRO", 121, Word(N1)),
    Cmd("UNBLOCKMACRO", 122, Word(N1)),
    Cmd("PINAREA", 123, Person(N1, A0), Area(N1, A1), Variable(N1, A2)),
    Cmd("ANIMADELAY", 124, Anima(N1, A0), Int(A1)),
    Cmd("RANDOM", 125, Variable(N1, A0), Int(A1), Int(A2)),
    Cmd("DEACTIVEMACRO", 126, Word(N1)),
    Cmd("MIXING", 128, Int(A0)),
    Cmd("REFRESHSCREEN", 129),
    Cmd("CLEARANIMABUFFER", 130, Anima(N1, A3)),
    Cmd("RUNAVX", 131, Word(N1), Word(N2)),
    Cmd("NOLTTEMPO", 132, Tempo(N1, A0)),
    Cmd("CLEARMENUBAR", 133, Int(A0)),
    Cmd("UNLOCKCANAL", 134, Int(A0)),
    Cmd("POINTINSECAREA", 135, Variable(N1, A0), Variable(N1, A1), Variable(N1, A2)),
    Cmd("TALKRANDOMINDEX", 136, Speaker(N1, A2), Dialog(A0), Int(A3), Int(A1), Opt()),
    Cmd("MOUSETOTOOL", 137),
    Cmd("RELATIVEMULP", 138, Person(N1, A0), Real()),
    Cmd("MINSHADOW", 139, Person(N1, A1), Int(A2), Int(A0)),
    Cmd("MAXSHADOW", 140, Person(N1, A1), Int(A2), Int(A0)),
    Cmd("PUTSHADOW", 141, Int(A0), Int(A1), Real()),
    Cmd("ANIMASHADOW", 142, Anima(N1, A0), Person(N1, A1), ShadowSet(N1, A2), Int(A3)),
    Cmd("SHIFTSHADOWP", 143, Person(N1, A0), Int(A1), Int(A2)),
    Cmd("PICKUP", 144, Int(A0)),
    Cmd("MUSICVOLUME", 145, Real()),
    Cmd("GIVE", 146, Int(A0)),
    Cmd("SHOOTF", 147, Int(A0)),
    Cmd("SLAPF", 148, Int(A0)),
    Cmd("REACTIVESELF", 149),
    Cmd("SETPOSSCROLL", 150, ScrollSide(N1, A2), Int(A0), Int(A1)),
    Cmd("CHKDISTANCE", 151, Person(N1, A0), Int(A1)),
    Cmd("POINTINWALKAREA", 152, Variable(N1, A0), Variable(N1, A1), Variable(N1, A2)),
    Cmd("SETSCROLL", 153, Int(A0)),
    Cmd("SETSPECSHADOW", 154, Person(N1, A0), Element(N1, A1)),
    Cmd("SHOWSHADOW", 155, PersonOrExtra(N1, A0), Int(A1), Int(A2), Real()),
    Cmd("SHADOWSTATUS", 156, Person(N1, A0), Int(A1)),
    Cmd("HIDESHADOW", 157, PersonOrExtra(N1, A0)),
    Cmd("SHADOWONE", 158, Element(N1, A0)),
    Cmd("ITEMPRESENT", 159, Word(N1), Variable(N2, A0)),
    Cmd("IGNOREAREA", 160, Area(N1, A0)),
    Cmd("SAVEABLE", 161, Int(A0)),
    Cmd("EXITTODOS", 162),
    Cmd("ANYKEY", 163, Variable(N2, A0)),
    Cmd("SETPOSITIONEMIX", 164, Element(N1, A2), Int(A5), ScriptOperand(A0, A3), ScriptOperand(A1, A4),
        Element(N1, A6)),
};

// The keyword must already be upper-cased, because strcmp is case-sensitive.
const CommandSpec* FindCommand(const char* keyword) {
    // Comparing the first character first lets most rows be passed without a full strcmp. The
    // first match wins, so a duplicated keyword would shadow the later row.
    for (const CommandSpec& c : commandTable)
        if (c.keyword[0] == keyword[0] && std::strcmp(c.keyword, keyword) == 0) return &c;
    // The compiler turns a null result into DONOTHING with a warning.
    return nullptr;
}

// Binary search over commandTable by opcode.
const CommandSpec* FindCommandByOpcode(int opcode) {
    // Opcode 0, negative values and anything above 164 are rejected before the search.
    if (opcode < 1 || opcode > OPCODE_MAX) return nullptr;
    // The table is in opcode order with gaps only at the unused opcodes.
    int lo = 0, hi = COMMAND_KEYWORD_COUNT - 1;
    // Searching for 31 narrows to the rows of 30 and 32 until lo passes hi, so the search ends
    // with a null result.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (commandTable[mid].opcode == opcode) return &commandTable[mid];
        // Correct only while every row's opcode is larger than the one before it.
        if (commandTable[mid].opcode < opcode) lo = mid + 1;
        else hi = mid - 1;
    }
    return nullptr;
}
