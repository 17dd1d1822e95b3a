/*
 * Tests the text reader that works on the shared textBuffer, textPos and textLen. It covers
 * splitting words on bytes up to 32, converting words to 16-bit and float values, finding
 * sections, descrambling, the small string helpers, and loading a pak member into the buffer. The
 * fixture resets the text state around each test and swaps the fatal exit hook for one that throws
 * FatalExit, so a fatal data error unwinds back into the test instead of ending it. ExpectFatal
 * captures standard output around such a call and checks that the exit code is 1.
 */
#include "engine/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/IoRecorder.h"
#include "engine/Fatal.h"
#include "engine/Files.h"
#include "tools/lib/Pak.h"
#include "tools/lib/Scramble.h"

namespace {

// Carries the exit code from the replaced hook up to ExpectFatal's catch.
struct FatalExit {
    int code;
};

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetText();
        // Throwing means no engine code after the fatal call runs, so the test sees the state as
        // it was at the error.
        fatalExitHook = [](int code) { throw FatalExit{code}; };
    }
    void TearDown() override {
        // Cleared so the throwing hook does not outlive this fixture.
        fatalExitHook = nullptr;
        ResetText();
    }
    // The string must fit in textBuffer. No terminator is written, and only textLen marks the end
    // of the text.
    void SetText(const std::string& s) {
        std::memcpy(textBuffer, s.data(), s.size());
        textLen = static_cast<int32_t>(s.size());
        textPos = 0;
    }
    // Runs f, expects a fatal data error; returns the line on standard output.
    template <class F>
    std::string ExpectFatal(F f) {
        // Capture starts before f runs so that the line printed on the fatal path is collected.
        testing::internal::CaptureStdout();
        // Stays 0 if f returns normally, so the check below fails when no fatal error happened.
        int code = 0;
        try {
            f();
        } catch (const FatalExit& e) {
            code = e.code;
        }
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, 1);
        return out;
    }
};

TEST_F(TextTest, ReadWordSplitsOnBytesUpTo32) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    // Every byte from 0 to 32 separates words. Bytes above 32, including 0x7f and high code-page
    // bytes, are part of words.
    const Case cases[] = {
        {"", {}},
        {" \t\r\n\x01\x1f ", {}},
        {"ABC", {"ABC"}},  // ends at the end of the text
        {"  one\x01two\x1f\x20three  ", {"one", "two", "three"}},
        {"\xa5\x86z\x7f !", {"\xa5\x86z\x7f", "!"}},  // code-page letters belong to words
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetText(c.text);
        for (const std::string& w : c.words) {
            // Pre-filled so the final read can show that ReadWord leaves the output untouched when
            // nothing is left.
            char out[16] = "untouched";
            EXPECT_EQ(ReadWord(textBuffer, out), static_cast<int32_t>(w.size()));
            EXPECT_EQ(std::string(out), w);
            // Always at the next word or at the end.
            EXPECT_TRUE(textPos == textLen || static_cast<unsigned char>(textBuffer[textPos]) > 32);
        }
        // Past the last word, ReadWord returns 0, writes nothing and leaves textPos at textLen.
        char out[16] = "untouched";
        EXPECT_EQ(ReadWord(textBuffer, out), 0);
        EXPECT_STREQ(out, "untouched");
        EXPECT_EQ(textPos, textLen);
    }
}

TEST_F(TextTest, WordLongerThanTheOutputIsFatalAndNamesTheFile) {
    std::strcpy(textFileName, "SC001.CCG");
    SetText("short exactly muchlongerword");
    // Eight bytes hold seven letters and the terminator: "exactly" just fits, and the 14-letter
    // word does not.
    char out[8];
    ReadWord(textBuffer, out);
    ReadWord(textBuffer, out);
    EXPECT_STREQ(out, "exactly");
    // The fatal message names textFileName.
    std::string line = ExpectFatal([&] { ReadWord(textBuffer, out); });
    EXPECT_NE(line.find("SC001.CCG"), std::string::npos) << line;
    EXPECT_STREQ(out, "exactly");  // nothing written
}

TEST_F(TextTest, ReadWordU16ConvertsLikeAtoiToLow16Bits) {
    struct Case {
        const char* word;
        uint16_t value;
    };
    // atoi-style parsing stops at the first non-digit and then keeps the low 16 bits. For example,
    // 70000 is 65536 + 4464, giving 4464, and -5 gives 65531, or 0xFFFB.
    const Case cases[] = {
        {"12abc", 12},   {"abc", 0},      {"70000", 4464},          {"-1", 0xFFFF},
        {"-5", 0xFFFB},  {"+7", 7},       {"1-2", 1},               {"-", 0},
        {"0032767", 32767}, {"1234567890123", static_cast<uint16_t>(1234567890123LL)},
        // Longer words convert whole: the low 16 bits of the value.
        {"12345678901234", 12274}, {"000000000000000000000000042", 42},
        {"-0000000000000000000007", 65529}, {"99999999999999999999999", 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // The surrounding spaces check that leading separators are skipped.
        SetText(std::string(" ") + c.word + " ");
        // A sentinel value that every successful read overwrites.
        uint16_t v = 0xABCD;
        EXPECT_TRUE(ReadWordU16(textBuffer, v));
        EXPECT_EQ(v, c.value);
    }
    // The same call fills an int16_t, where the low 16 bits of -5 read back as -5.
    SetText("-5");
    int16_t s = 0;
    EXPECT_TRUE(ReadWordU16(textBuffer, s));
    EXPECT_EQ(s, -5);

    // With only separators in the text, the call returns false and leaves the target at 77.
    SetText("  \n ");
    uint16_t untouched = 77;
    EXPECT_FALSE(ReadWordU16(textBuffer, untouched));
    EXPECT_EQ(untouched, 77);
}

TEST_F(TextTest, ReadWordFloatConvertsLikeAtofWithoutLocale) {
    struct Case {
        const char* word;
        float value;
    };
    // The decimal point is '.', and 1e39 is above the float range, so it gives infinity. The exact
    // float comparison requires the same rounding as the float literal.
    const Case cases[] = {
        {"0.5", 0.5f}, {"-2.25", -2.25f}, {"1e3", 1000.0f}, {".5", 0.5f},     {"+1.5", 1.5f},
        {"3.7xyz", 3.7f}, {"abc", 0.0f},  {"7", 7.0f},      {"0.1", 0.1f},    {"-0.000001", -0.000001f},
        {"1e39", std::numeric_limits<float>::infinity()},
        // Longer words convert whole.
        {"0.12345678901234567", 0.12345678901234567f}, {"1.000000000000000e5", 100000.0f},
        {"0000000000000000000000001.5", 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        SetText(c.word);
        float v = -99.0f;
        EXPECT_TRUE(ReadWordFloat(textBuffer, v));
        EXPECT_EQ(v, c.value);
    }
}

TEST_F(TextTest, FindTextSectionIgnoresCaseAndNeverMatchesAPrefix) {
    // A 100-byte word that is longer than every section name searched for.
    const std::string longWord(100, 'Q');  // longer words than any section name are harmless
    SetText("[Intro] a " + longWord + " [SECTION] x [SectionLong] y LAST");
    struct Case {
        const char* name;
        int found;
        const char* next;  // the word behind it
    };
    const Case cases[] = {
        {"[section]", 1, "x"},
        {"[SECTIONLONG]", 1, "y"},
        {"[intro]", 1, "a"},
        {"[sect", 0, nullptr},
        {"last", 0, nullptr},  // the very last word counts as not found
        {"missing", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // textPos is placed inside the first word before each search, yet "[intro]" is still
        // found, so the search does not continue from textPos.
        textPos = 5;
        // Names compare case-insensitively against whole words only, so "[sect" misses
        // "[SECTION]". On success textPos sits right after the match, and a miss leaves it at
        // textLen.
        EXPECT_EQ(FindTextSection(c.name), c.found);
        if (c.next) {
            char out[128];
            ReadWord(textBuffer, out);
            EXPECT_STREQ(out, c.next);
        } else {
            EXPECT_EQ(textPos, textLen);
        }
    }
}

// Covers all 256 byte values, so no byte is left out of the round trip.
TEST_F(TextTest, DescrambleInvertsTheScramblerForEveryByte) {
    std::vector<uint8_t> plain(256);
    for (int i = 0; i < 256; ++i) plain[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> s = nbtools::Scrambled(plain);
    // Pinned: p is stored as (~p + K).
    EXPECT_EQ(s['A'], static_cast<uint8_t>(0xBE + SCRAMBLE_KEY));
    EXPECT_EQ(s[0], static_cast<uint8_t>(0xFF + SCRAMBLE_KEY));
    // Works in place over exactly the given byte count.
    DescrambleText(reinterpret_cast<char*>(s.data()), static_cast<int32_t>(s.size()));
    EXPECT_EQ(s, plain);
}

TEST_F(TextTest, StringHelpers) {
    struct Cut {
        const char* in;
        char c;
        int drop;
        const char* out;
    };
    // The string is cut at the last occurrence of the character. drop 1 removes the character and
    // drop 0 keeps it. A match at index 0, as in "-AB", or no match at all leaves the string
    // unchanged.
    for (const Cut& t : {Cut{"AB-CD", '-', 1, "AB"}, Cut{"AB-CD", '-', 0, "AB-"}, Cut{"-A-B", '-', 1, "-A"},
                         Cut{"-AB", '-', 1, "-AB"}, Cut{"ABC", '-', 0, "ABC"}, Cut{"", '-', 1, ""}}) {
        char s[16];
        std::strcpy(s, t.in);
        CutStringAtChar(s, t.c, t.drop);
        EXPECT_STREQ(s, t.out) << t.in;
    }

    // Only the letters a to z change: '{' and the byte 0xE1 stay as they are.
    char up[] = "abz{\xe1Q";
    UpperCaseInPlace(up);
    EXPECT_STREQ(up, "ABZ{\xe1Q");

    char spaced[] = "A_B__C";
    ReplaceCharWithSpace(spaced, '_');
    EXPECT_STREQ(spaced, "A B  C");

    struct Between {
        const char* src;
        const char* out;
    };
    // Copies from after the first opener up to the first closer after it. With no opener the
    // result is empty, and with no closer the copy runs to the end.
    for (const Between& t : {Between{"[WORD]", "WORD"}, Between{"WORD", ""}, Between{"[WORD", "WORD"},
                             Between{"x[a]b]", "a"}, Between{"[]", ""}}) {
        char d[16] = "junk";
        ExtractBetween(d, t.src, '[', ']');
        EXPECT_STREQ(d, t.out) << t.src;
    }
    // The copy is cut to the four-byte destination: three letters and the terminator.
    char small[4];
    ExtractBetween(small, "[ABCDEFG]", '[', ']');
    EXPECT_STREQ(small, "ABC");

    // Strings shorter than three characters come out empty.
    for (const Between& t : {Between{"\"ab\"", "ab"}, Between{"x", ""}, Between{"", ""}, Between{"ab", ""}}) {
        char s[8];
        std::strcpy(s, t.src);
        StripFirstAndLast(s);
        EXPECT_STREQ(s, t.out) << t.src;
    }

    struct Ext {
        const char* name;
        const char* ext;
        const char* out;
    };
    // The extension replaces everything after the first dot. Without a dot it is appended
    // directly, and a trailing dot is kept.
    for (const Ext& t : {Ext{"DOOR.SND", "PSD", "DOOR.PSD"}, Ext{"A.B.SND", "PSD", "A.PSD"},
                         Ext{"NAME", "PSD", "NAMEPSD"}, Ext{"X.", "S22", "X.S22"}}) {
        char s[16];
        std::strcpy(s, t.name);
        ReplaceExtension(s, t.ext);
        EXPECT_STREQ(s, t.out) << t.name;
    }
    // Eight bytes leave room for "ABCD.", two letters of the new extension and the terminator.
    char tight[8] = "ABCD.S";
    ReplaceExtension(tight, "LONGEXT");
    EXPECT_STREQ(tight, "ABCD.LO");
}

TEST_F(TextTest, LoadTextMemberFollowsTheReaderContract) {
    TestDir dir("text");
    // Members cover a scrambled one, a plain one, an empty one, one of exactly TEXT_CAPACITY bytes
    // and one a byte over it.
    std::vector<nbtools::PakMember> members = {
        {"SC001.CCG", nbtools::Scrambled(std::string_view("Hello  scrambled\nworld"))},
        {"VARIABLE.ALL", nbtools::BytesOf("GUN 1")},
        {"EMPTY.TXT", {}},
        {"BIG.TXT", std::vector<uint8_t>(TEXT_CAPACITY + 1, 'x')},
        {"FULL.TXT", std::vector<uint8_t>(TEXT_CAPACITY, 'y')},
    };
    ASSERT_TRUE(nbtools::WritePak(dir / "T.PAK", members));
    // Records the I/O error reports, which must stay empty while every load succeeds.
    IoRecorder rec;
    int32_t slot = OpenPak((dir / "T.PAK").c_str(), nullptr);
    ASSERT_GE(slot, 0);

    // The name matches case-insensitively, true descrambles, the result is the length, and
    // textFileName keeps the name as it was passed.
    EXPECT_EQ(LoadTextMember(slot, "sc001.ccg", true), 22);
    EXPECT_EQ(textLen, 22);
    EXPECT_EQ(std::string(textBuffer, 22), "Hello  scrambled\nworld");
    EXPECT_STREQ(textFileName, "sc001.ccg");

    EXPECT_EQ(LoadTextMember(slot, "VARIABLE.ALL", false), 5);
    EXPECT_EQ(std::string(textBuffer, 5), "GUN 1");

    EXPECT_EQ(LoadTextMember(slot, "EMPTY.TXT", true), 0);
    EXPECT_EQ(textLen, 0);
    EXPECT_EQ(LoadTextMember(slot, "FULL.TXT", false), TEXT_CAPACITY);
    EXPECT_TRUE(rec.calls.empty());

    // One byte over capacity is a fatal error, and the message names the member.
    std::string line = ExpectFatal([&] { LoadTextMember(slot, "BIG.TXT", false); });
    EXPECT_NE(line.find("BIG.TXT"), std::string::npos);

    // A missing member returns IO_OPEN_PAK, reports IO_OPEN_FILE with the name, and leaves textLen
    // at 0.
    EXPECT_EQ(LoadTextMember(slot, "NONE.TXT", false), IO_OPEN_PAK);
    EXPECT_EQ(rec.calls, (std::vector<IoCall>{{IO_OPEN_FILE, "NONE.TXT"}}));
    EXPECT_EQ(textLen, 0);
    ResetFiles();
}

}  // namespace
