/*
 * Tests the macro compiler against the fixture's fake scene. Each test compiles small sources
 * through CompileSource and checks the dumped records, the printed fatal message and exit code,
 * the table sizes, or the trace hook. Each compile replaces the global macros, commands and
 * macroCount, so every row or test reads only what its own compile produced. Failing sources go
 * through CompileFailing, which depends on the fixture's SetUp having pointed fatalExitHook at
 * ThrowFatalExit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/script/CompilerFixture.h"

namespace {

// Builds the long sources of the table-size tests. An n of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Compiles source expecting a fatal error; returns what it printed and sets code.
std::string CompileFailing(const std::string& source, int& code) {
    // Minus one stays only when the compile returns without a FatalExit, so a row that expects a
    // fatal error fails on the code instead of reading a value left from an earlier row.
    code = -1;
    // Capture has to start before the compile, because the message is printed before the fatal
    // exit throws.
    testing::internal::CaptureStdout();
    try {
        // The only early way out is FatalExit, thrown by the ThrowFatalExit hook that SetUp
        // installs. Any other exception leaves the test without ending the capture.
        CompileSource(source);
    } catch (const FatalExit& e) {
        code = e.code;
    }
    // Reached on both the normal and the fatal path, so the capture started above always ends
    // here.
    return testing::internal::GetCapturedStdout();
}

}  // namespace

// Each row is one command under a header, followed by HIDETALK: the dump of
// the first record shows the fields, and the second record being HIDETALK
// shows that the reader took exactly its words.
TEST_F(CompilerTest, SpecialReaders) {
    // The source holds one command's words without a header. The dump is the exact DumpCommand
    // text expected for record 0.
    struct Row {
        const char* source;
        const char* dump;
    } rows[] = {
        // ANIMA reads the sub-sequence only for the modes 3 to 6.
        {"ANIMA OGIEN 1 5 1 -", "0 5 ANIMA name1=OGIEN name2= a=1,5,1,1,0,0,0 value=0 option=-"},
        {"ANIMA OGIEN 1 5 4 7 -", "0 5 ANIMA name1=OGIEN name2= a=1,5,4,1,7,0,0 value=0 option=-"},
        {"ANIMA DRZWI 0 3 6 2 L", "0 5 ANIMA name1=DRZWI name2= a=0,3,6,0,2,0,0 value=0 option=L"},
        // WALKEFFECT reads three more words only for a person other than the hero.
        {"WALKEFFECT NOLT 3 X.SND", "0 66 WALKEFFECT name1=NOLT name2=X.SND a=3,0,0,102,0,0,0 value=0 option=-"},
        {"WALKEFFECT BABA 3 DOOR.SND 4 5 6",
         "0 66 WALKEFFECT name1=BABA name2=DOOR.SND a=3,4,5,1,1,6,0 value=0 option=-"},
        // IFF: '>' 0, '=' 1, '<' 2 in a3; a1 holds the IF depth.
        {"IFF COUNT > 3", "0 91 IFF name1=COUNT name2=> a=3,0,1,0,0,0,0 value=0 option=-"},
        {"IFF FLAG = -2", "0 91 IFF name1=FLAG name2== a=-2,0,0,1,0,0,0 value=0 option=-"},
        {"IFF X <= 7", "0 91 IFF name1=X name2=<= a=7,0,3,2,0,0,0 value=0 option=-"},
        {"IFANSWER 700 2", "0 14 IFANSWER name1= name2= a=2,0,1,0,0,0,0 value=0 option=-"},
        // MUSIC: cut after the first hyphen from the second character, + "22.PMS".
        {"MUSIC TR202-XX 1 2", "0 63 MUSIC name1=TR202-22.PMS name2= a=1,2,0,0,0,0,0 value=0 option=-"},
        {"MUSIC SPOKOJ 0 0", "0 63 MUSIC name1=SPOKOJ22.PMS name2= a=0,0,0,0,0,0,0 value=0 option=-"},
        {"MUSIC -A-B 0 0", "0 63 MUSIC name1=-A-22.PMS name2= a=0,0,0,0,0,0,0 value=0 option=-"},
        // The longest name that the playing track's name and a save keep.
        {"MUSIC ABCDEF 0 0", "0 63 MUSIC name1=ABCDEF22.PMS name2= a=0,0,0,0,0,0,0 value=0 option=-"},
        {"SETPOSSCROLL LEFT 10 20", "0 150 SETPOSSCROLL name1=LEFT name2= a=10,20,0,0,0,0,0 value=0 option=-"},
        {"SETPOSSCROLL R 10 20", "0 150 SETPOSSCROLL name1=R name2= a=10,20,1,0,0,0,0 value=0 option=-"},
        {"NOLTTEMPO FREE", "0 132 NOLTTEMPO name1=FREE name2= a=0,0,0,0,0,0,0 value=0 option=-"},
        {"NOLTTEMPO free", "0 132 NOLTTEMPO name1=free name2= a=1,0,0,0,0,0,0 value=0 option=-"},
        {"SHOWFACE KOWAL L*", "0 24 SHOWFACE name1=KOWAL name2= a=2,1,0,0,0,0,0 value=0 option=L"},
        {"SHOWFACE KOWAL R", "0 24 SHOWFACE name1=KOWAL name2= a=2,0,0,0,0,0,0 value=0 option=R"},
        // EFFECT drops p2 and puts p3 in a2 and a3; EFFECTVOLUME drops p1.
        {"EFFECT X.SND 1 2 3", "0 30 EFFECT name1=X.SND name2= a=1,0,3,3,0,0,0 value=0 option=-"},
        {"EFFECTVOLUME DOOR.SND 1 2", "0 32 EFFECTVOLUME name1=DOOR.SND name2= a=2,1,2,0,0,0,0 value=0 option=-"},
        // TAKE keeps the element's sprite id; an unknown element gives -1 for both.
        {"TAKE KLUCZ", "0 34 TAKE name1=KLUCZ name2= a=12,1,0,0,0,0,0 value=0 option=-"},
        {"TAKE NIC", "0 34 TAKE name1=NIC name2= a=-1,-1,0,0,0,0,0 value=0 option=-"},
        // Speakers: LEFT and RIGHT override the channel read after them.
        {"TALK LEFT 11 0 -", "0 11 TALK name1=LEFT name2= a=1,1,-10,0,0,0,0 value=0 option=-"},
        {"TALK RIGHT 10 0 -", "0 11 TALK name1=RIGHT name2= a=0,2,-11,0,0,0,0 value=0 option=-"},
        {"TALK POS 11 3 W", "0 11 TALK name1=POS name2= a=1,3,-12,0,0,0,0 value=0 option=W"},
        {"TALK NOLT 11 3 -", "0 11 TALK name1=NOLT name2= a=1,3,102,0,0,0,0 value=0 option=-"},
        {"TALKRANDOM LEFT 700 4 -", "0 33 TALKRANDOM name1=LEFT name2= a=1,1,-10,0,0,0,0 value=0 option=-"},
        {"TALKRANDOMINDEX RIGHT 700 4 0 -",
         "0 136 TALKRANDOMINDEX name1=RIGHT name2= a=1,2,-11,4,0,0,0 value=0 option=-"},
        // Areas by name and occurrence; no such area gives -1.
        {"SETAREA DOOR 1 1", "0 85 SETAREA name1=DOOR name2= a=2,1,0,0,0,0,0 value=0 option=-"},
        {"SETAREA OKNO 0 1", "0 85 SETAREA name1=OKNO name2= a=-1,1,0,0,0,0,0 value=0 option=-"},
        {"SETSPECAREA DOOR 2 1", "0 118 SETSPECAREA name1=DOOR name2= a=-1,1,0,0,0,0,0 value=0 option=-"},
        {"IGNOREAREA LEWO 0", "0 160 IGNOREAREA name1=LEWO name2= a=1,0,0,0,0,0,0 value=0 option=-"},
        {"PINAREA KOWAL LEWO 0 COUNT", "0 123 PINAREA name1=COUNT name2= a=0,1,1,0,0,0,0 value=0 option=-"},
        // EXTRA and NULL.
        {"SHOWSHADOW EXTRA 1 2 0.5", "0 155 SHOWSHADOW name1=EXTRA name2= a=-1,1,2,0,0,0,0 value=0.5 option=-"},
        // A real of any length.
        {"SHOWSHADOW EXTRA 1 2 0.500000000000000000001",
         "0 155 SHOWSHADOW name1=EXTRA name2= a=-1,1,2,0,0,0,0 value=0.5 option=-"},
        {"HIDESHADOW BABA", "0 157 HIDESHADOW name1=BABA name2= a=1,0,0,0,0,0,0 value=0 option=-"},
        {"ANIMASHADOW OGIEN KOWAL NULL 4",
         "0 142 ANIMASHADOW name1=NULL name2= a=1,0,-1,4,0,0,0 value=0 option=-"},
        {"ANIMASHADOW OGIEN BABA SHAD0 4",
         "0 142 ANIMASHADOW name1=SHAD0 name2= a=1,1,2,4,0,0,0 value=0 option=-"},
        // Number-or-variable operands: first variable of the name, 0 when none.
        {"SETPOSITION KOWAL *NOPE *FLAG", "0 2 SETPOSITION name1=KOWAL name2=FLAG a=0,0,0,1,1,0,0 value=0 option=-"},
        {"LET FLAG *X", "0 26 LET name1=FLAG name2=X a=3,0,0,0,1,0,0 value=0 option=-"},
        {"WALKTODIR BABA 10 *X 3 -", "0 23 WALKTODIR name1=BABA name2=X a=10,3,3,1,0,1,0 value=0 option=-"},
        {"LOOKTO *COUNT 17", "0 97 LOOKTO name1= name2= a=1,17,1,0,0,0,0 value=0 option=-"},
        {"SETPOSITIONEMIX DRZWI 5 *COUNT 9 KLUCZ",
         "0 164 SETPOSITIONEMIX name1=KLUCZ name2= a=1,9,0,1,0,5,1 value=0 option=-"},
        {"ANIMAEFFECT OGIEN 1 2 DOOR.SND 3 4 5",
         "0 84 ANIMAEFFECT name1=OGIEN name2=DOOR.SND a=2,3,4,1,1,1,5 value=0 option=-"},
        {"ITEMPRESENT KLUCZ COUNT", "0 159 ITEMPRESENT name1=KLUCZ name2=COUNT a=1,0,0,0,0,0,0 value=0 option=-"},
        {"ANYKEY X", "0 163 ANYKEY name1= name2=X a=3,0,0,0,0,0,0 value=0 option=-"},
        // Unknown dialogue numbers give the first entry.
        {"DIALOG LEFT 999", "0 12 DIALOG name1=LEFT name2= a=0,0,0,0,0,0,0 value=0 option=-"},
        // A word that is no keyword is DONOTHING and takes the next word as its number.
        {"SKACZ 12", "0 111 DONOTHING name1= name2= a=12,0,0,0,0,0,0 value=0 option=-"},
        {"skacz KOWAL", "0 111 DONOTHING name1= name2= a=0,0,0,0,0,0,0 value=0 option=-"},
        {"SKACZ PATRZENIE-DRZWI-ZAMKNIETE", "0 111 DONOTHING name1= name2= a=0,0,0,0,0,0,0 value=0 option=-"},
        {"DONOTHING 70000", "0 111 DONOTHING name1= name2= a=4464,0,0,0,0,0,0 value=0 option=-"},
    };
    // Every row is compiled as "[M]", the row, then HIDETALK. If the reader left words behind,
    // they would compile as extra DONOTHING commands, as the SKACZ rows show, and commandCount
    // would exceed 2. If it took too many words, the second record would not be opcode 17.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source);
        CompileSource(std::string("[M]\n") + r.source + "\nHIDETALK\n");
        ASSERT_EQ(macroCount, 1);
        EXPECT_EQ(DumpCommand(0, commands[0]), r.dump);
        EXPECT_EQ(macros[0].commandCount, 2);
        EXPECT_EQ(commands[1].opcode, 17);
    }
}

// The flag is 1 for a word starting with '*'. The value is then the index of the first variable of
// that name, so *FLAG gives 0 rather than 2, *X gives 3, and an unknown name gives 0. Plain words
// keep their leading digits ("12ab" gives 12, "abc" gives 0) and wrap to 16 bits: 70000 − 65536 =
// 4464, and −32769 + 65536 = 32767.
TEST_F(CompilerTest, ParseScriptOperand) {
    struct Row {
        const char* word;
        uint8_t flag;
        int16_t value;
    } rows[] = {
        {"*FLAG", 1, 0}, {"*X", 1, 3}, {"*NOPE", 1, 0}, {"*flag", 1, 0}, {"-17", 0, -17},
        {"12ab", 0, 12}, {"abc", 0, 0}, {"70000", 0, 4464}, {"-32769", 0, 32767},
    };
    for (const Row& r : rows) {
        // Starting at 99 proves the call writes v on every row, the unknown and non-numeric words
        // included.
        int16_t v = 99;
        EXPECT_EQ(ParseScriptOperand(r.word, v), r.flag) << r.word;
        EXPECT_EQ(v, r.value) << r.word;
    }
}

// Every malformed file ends with its message and exit code, and none of them
// runs on past the end of its text.
TEST_F(CompilerTest, CompileErrors) {
    // One character past the 39-character word limit that several rows below exercise.
    const std::string long40(40, 'A');
    struct Row {
        const char* what;
        std::string source;
        std::string output;  // the start of what is printed
        int code;
    } rows[] = {
        {"ENDIF without IF", "[A] IF FLAG 1 ENDIF ENDIF", "Brak If do EndIf\n", 1},
        {"1500 commands", "[A]" + Repeat(" HIDETALK", 1500), "Macros Error\nKomend : 1500\nMakr   : 1\n", 1},
        {"1500 commands over two macros", "[A]" + Repeat(" HIDETALK", 1000) + " [B]" + Repeat(" HIDETALK", 500),
         "Macros Error\nKomend : 1500\nMakr   : 2\n", 1},
        {"150 empty headers", Repeat("[M] ", 150), "Macros Error\nKomend : 0\nMakr   : 150\n", 1},
        {"150 macros with commands", Repeat("[M] LOCK ", 150), "Macros Error\nKomend : 149\nMakr   : 150\n", 1},
        {"unclosed leading comment", "/ never closed [A] HIDETALK", "Comment without its closing / in SC001.MCC\n", 1},
        {"unclosed second leading comment", "/ a / /* never closed", "Comment without its closing */ in SC001.MCC\n",
         1},
        {"unclosed comment between commands", "[A] HIDETALK /* HIDETALK", "Comment without its closing */ in SC001.MCC\n",
         1},
        {"keyword of 40 characters", "[A] " + long40, "Word longer than 39 characters in SC001.MCC", 1},
        {"header of 40 characters", "[A] LOCK [" + std::string(39, 'B'), "Word longer than 39 characters in SC001.MCC",
         1},
        {"name of 40 characters", "[A] HIDE " + long40, "Word longer than 39 characters in SC001.MCC", 1},
        {"integer of 40 characters", "[A] EXTRA " + std::string(40, '7'), "Word longer than 39 characters in SC001.MCC",
         1},
        {"option word of 4 characters", "[A] HIDEFACE LEFT", "Word longer than 3 characters in SC001.MCC", 1},
        {"variable name of 30 characters", "[A] INC " + std::string(30, 'V'),
         "Variable name longer than 29 characters: " + std::string(30, 'V') + " in SC001.MCC\n", 1},
        {"operand variable of 30 characters", "[A] LET FLAG *" + std::string(30, 'V'),
         "Variable name longer than 29 characters: " + std::string(30, 'V') + " in SC001.MCC\n", 1},
        {"IFF with another operator", "[A] IFF FLAG ! 3", "IFF operator is none of < = >: '!' in SC001.MCC\n", 1},
        {"music name past the field", "[A] MUSIC " + std::string(34, 'T') + " 0 0",
         "Music track name longer than 12 characters or with a folder: " + std::string(34, 'T') +
             "22.PMS in SC001.MCC\n",
         1},
        {"music name of 13 characters", "[A] MUSIC ABCDEFG 0 0",
         "Music track name longer than 12 characters or with a folder: ABCDEFG22.PMS in SC001.MCC\n", 1},
        {"music name with a folder", "[A] MUSIC A\\T-1 0 0",
         "Music track name longer than 12 characters or with a folder: A\\T-22.PMS in SC001.MCC\n", 1},
        {"music name with a drive", "[A] MUSIC C:T-1 0 0",
         "Music track name longer than 12 characters or with a folder: C:T-22.PMS in SC001.MCC\n", 1},
    };
    // Only the start of the output is compared, so anything printed after the named message does
    // not matter. The "150 macros with commands" row reports 149 commands because the limit hits
    // at the 150th header, before its LOCK is read.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        int code = 0;
        const std::string out = CompileFailing(r.source, code);
        EXPECT_EQ(code, r.code);
        EXPECT_THAT(out, testing::StartsWith(r.output));
    }
}

// Files that end where the reader might run on: each compiles and stops.
TEST_F(CompilerTest, EndsOfText) {
    // Each row must compile without a fatal error. Because CompileSource is called directly, a
    // FatalExit would escape and fail the test. The dump is the whole DumpMacros text, which is
    // empty when there are no macros. Header names come out upper-cased ("[only]" gives ONLY), and
    // "[]" gives an empty name.
    struct Row {
        const char* what;
        std::string source;
        std::string dump;
    } rows[] = {
        {"empty file", "", ""},
        {"separators only", " \t\r\n \x01\x1f ", ""},
        {"leading comments only", "/ a b / /* c */", ""},
        {"a header as the last word", "[A] LOCK [B]", "macro 0 A first=0 count=1\nmacro 1 B first=1 count=0\n"
                                                       "0 94 LOCK name1= name2= a=0,0,0,0,0,0,0 value=0 option=-\n"},
        {"a lone header", "[only]", "macro 0 ONLY first=0 count=0\n"},
        {"consecutive empty headers", "[A] [B]\n[C]",
         "macro 0 A first=0 count=0\nmacro 1 B first=0 count=0\nmacro 2 C first=0 count=0\n"},
        {"comments after the last command", "[A] LOCK / x / /* y */",
         "macro 0 A first=0 count=1\n0 94 LOCK name1= name2= a=0,0,0,0,0,0,0 value=0 option=-\n"},
        {"arguments cut by the end", "[A] WALKTO KOWAL",
         "macro 0 A first=0 count=1\n0 7 WALKTO name1=KOWAL name2= a=0,0,0,0,0,0,0 value=0 option=-\n"},
        {"header of two characters", "[] LOCK", "macro 0  first=0 count=1\n"
                                                "0 94 LOCK name1= name2= a=0,0,0,0,0,0,0 value=0 option=-\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A source cut short leaves missing arguments at zero. The WALKTO row keeps only KOWAL,
        // and all its a fields are 0.
        CompileSource(r.source);
        EXPECT_EQ(DumpMacros(), r.dump);
    }
}

// These sizes sit one below the failing rows of CompileErrors. There, 1500 commands or 150 macros
// end in the Macros Error report, so 1499 commands and 149 macros are the largest tables that
// compile.
TEST_F(CompilerTest, LargestTablesCompile) {
    CompileSource("[A]" + Repeat(" HIDETALK", 1499));
    EXPECT_EQ(macroCount, 1);
    EXPECT_EQ(macros[0].commandCount, 1499);

    std::string many;
    // Each header M<i> carries one LOCK, so macro i starts at command i. That puts macro 148 at
    // command 148 with a count of 1.
    for (int i = 0; i < 149; ++i) many += "[M" + std::to_string(i) + "] LOCK ";
    CompileSource(many);
    EXPECT_EQ(macroCount, 149);
    EXPECT_STREQ(macros[148].name, "M148");
    EXPECT_EQ(macros[148].firstCommand, 148);
    EXPECT_EQ(macros[148].commandCount, 1);
}

TEST_F(CompilerTest, RecompileReplacesThePreviousScene) {
    // Leaves three commands and two macros, plus whatever IF state the compiler keeps, for the
    // second compile to replace.
    CompileSource("[A] INC FLAG INC X [B] LOCK");
    CompileSource("[C] UNLOCK");
    EXPECT_EQ(macroCount, 1);
    EXPECT_EQ(DumpMacros(), "macro 0 C first=0 count=1\n"
                            "0 82 UNLOCK name1= name2= a=0,0,0,0,0,0,0 value=0 option=-\n");
    // Slot 1 held INC X from the first compile. Opcode 0 shows the slots past the new scene's
    // commands are cleared, not left over.
    EXPECT_EQ(commands[1].opcode, 0);
    EXPECT_EQ(compileIfDepth, 0);
}

TEST_F(CompilerTest, TraceHookSeesEveryCommand) {
    // Static because the hook is a lambda without captures, so it cannot refer to a local.
    static std::vector<std::string> seen;
    seen.clear();
    macroCompileTraceHook = [](const char* macro, const char* keyword) {
        seen.push_back(std::string(macro) + " ---> " + keyword);
    };
    // The trace reports names upper-cased ("[a] lock" gives A and LOCK). It reports an unknown
    // word such as BOGUS by its own spelling, although BOGUS compiles as DONOTHING.
    CompileSource("[a] lock [B] BOGUS 1");
    // Cleared before the checks, so a failing expectation cannot leave later tests calling into
    // this test's vector.
    macroCompileTraceHook = nullptr;
    EXPECT_THAT(seen, testing::ElementsAre("A ---> LOCK", "B ---> BOGUS"));
}
