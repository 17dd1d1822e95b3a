/*
 * Tests how VARIABLE.ALL is loaded from a resource archive written fresh for each case, and the
 * variable store it fills. Each case writes its text with UseFile and then calls LoadVariables.
 * SetUp points fatalExitHook at a thrower, so fatal data errors reach the test as a FatalExit. The
 * checks cover duplicate names, 16-bit wrapping, the special indices, the name-length and count
 * limits, a missing file, the auto-increment counter and bad indices.
 */
#include "script/Variables.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Fatal.h"
#include "engine/Files.h"
#include "engine/Text.h"
#include "support/IoRecorder.h"
#include "tools/lib/Pak.h"

namespace {

// Thrown by the hook set in SetUp, so a fatal exit returns to the test with its code instead of
// ending the process.
struct FatalExit {
    int code;
};

// These six names take indices 0 to 5 in every file built from it, so added names start at 6. The
// fatal cases show that a file lacking GUN or SLAP is refused.
const std::string REQUIRED = "GUN 1 LAST 0 RAND 0 MENU 0 SHOOT 0 SLAP 0\n";

class VariablesTest : public ::testing::Test {
protected:
    TestDir dir{"vars"};
    IoRecorder rec;
    // Numbers the archives, so each UseFile writes to a new path.
    int serial = 0;

    void SetUp() override {
        ResetVariables();
        ResetText();
        fatalExitHook = [](int code) { throw FatalExit{code}; };
    }
    void TearDown() override {
        fatalExitHook = nullptr;
        ResetFiles();
        resourcePak = -1;
    }
    // Opens a fresh resource archive holding the given VARIABLE.ALL.
    void UseFile(const std::string& text) {
        if (resourcePak >= 0) ClosePak(resourcePak);
        const std::string number = std::to_string(serial++);
        std::string path = dir / ("R" + number + ".PAK");
        ASSERT_TRUE(nbtools::WritePak(path, {{"VARIABLE.ALL", nbtools::BytesOf(text)}}));
        resourcePak = OpenPak(path.c_str(), nullptr);
        ASSERT_GE(resourcePak, 0);
    }
    // Captures stdout, where the fatal message is printed, and returns it so the caller can look
    // for the file name. A load that ends without a fatal exit leaves code at 0 and fails the
    // check.
    std::string LoadExpectingFatal() {
        testing::internal::CaptureStdout();
        int code = 0;
        try {
            LoadVariables();
        } catch (const FatalExit& e) {
            code = e.code;
        }
        EXPECT_EQ(code, 1);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(VariablesTest, NamesValuesDuplicatesAndSpecialIndices) {
    // The indices run FLAG 6, COUNT 7, FLAG 8, BIG 9, NOLTX 10, GUN 11, Flag 12 and LONG 13,
    // giving a count of 14. CR, LF and tab all separate words.
    UseFile(REQUIRED + "FLAG 7\r\nCOUNT -5 FLAG 9\tBIG 70000 NOLTX 3 GUN 0 Flag 11 LONG 000000000000000000000012");
    LoadVariables();
    EXPECT_EQ(gameVariableCount, 14);
    EXPECT_EQ(GetVariableByName("LONG"), 12);  // a number word of any length
    EXPECT_STREQ(gameVariableNames[6], "FLAG");

    EXPECT_EQ(GetVariableByName("FLAG"), 9);  // the last of the name
    EXPECT_EQ(GetVariableByName("Flag"), 11);  // names are case-sensitive
    EXPECT_EQ(FindVariableIndex("FLAG"), 6);  // the first, as script operands use it
    SetVariableByName("FLAG", 100);
    EXPECT_EQ(GetVariable(6), 100);
    EXPECT_EQ(GetVariable(8), 9);

    // -5 is stored as its 16-bit pattern 0xFFFB (65536 - 5) and read back signed.
    EXPECT_EQ(gameVariables[7].load(), 0xFFFB);
    EXPECT_EQ(GetVariableByName("COUNT"), -5);
    // 70000 wraps to 70000 - 65536 = 4464.
    EXPECT_EQ(GetVariableByName("BIG"), 4464);

    EXPECT_EQ(gunVarIndex, 11);  // the last GUN
    EXPECT_EQ(GetVariable(gunVarIndex), 0);
    EXPECT_EQ(lastVarIndex, 1);
    // NOLTX, at index 10, sets heroXVarIndex.
    EXPECT_EQ(heroXVarIndex, 10);
    EXPECT_EQ(mouseXVarIndex, SPARE_VARIABLE);  // no MOUSEX: the copy goes to 499
    EXPECT_EQ(heroYVarIndex, SPARE_VARIABLE);
    EXPECT_EQ(shiftXVarIndex, -1);

    EXPECT_EQ(GetVariableByName("NONE"), 0);
    SetVariableByName("NONE", 5);  // ignored
    EXPECT_EQ(FindVariableIndex("NONE"), -1);
    // When the file is found, the recorder sees no call.
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(VariablesTest, ReloadKeepsSomeSpecialIndicesAndResetsThePositionCopies) {
    UseFile(REQUIRED + "SHIFTX 4 MOUSEX 1 TAIL 8");
    LoadVariables();
    EXPECT_EQ(shiftXVarIndex, 6);
    EXPECT_EQ(mouseXVarIndex, 7);
    EXPECT_EQ(GetVariable(8), 8);

    // A new game: SHIFTX keeps its index, MOUSEX goes back to 499, and a final
    // name without a value keeps what its slot held.
    UseFile(REQUIRED + "A 1 B 2 TAIL");
    LoadVariables();
    // This counts REQUIRED as 0 to 5, A 6, B 7 and TAIL 8. TAIL's slot still holds the 8 from the
    // first load.
    EXPECT_EQ(gameVariableCount, 9);
    EXPECT_EQ(shiftXVarIndex, 6);
    EXPECT_EQ(mouseXVarIndex, SPARE_VARIABLE);
    EXPECT_STREQ(gameVariableNames[8], "TAIL");
    EXPECT_EQ(GetVariable(8), 8);
}

TEST_F(VariablesTest, BadFilesAreFatalDataErrors) {
    // These two lengths bracket the limit: a 29-character name loads, a 30-character name is
    // fatal.
    const std::string name29(29, 'N'), name30(30, 'N');
    std::string pairs500 = REQUIRED, pairs501 = REQUIRED;
    // Indices 6 to 499 add 494 pairs to the six required ones, 500 in all.
    for (int i = 6; i < 500; ++i) {
        const std::string number = std::to_string(i);
        pairs500 += "V" + number + " " + number + "\n";
    }
    pairs501 = pairs500 + "ONEMORE 1";
    struct Case {
        std::string text;
        bool fatal;
    };
    const Case cases[] = {
        {REQUIRED + name29 + " 1", false},
        {pairs500, false},
        {REQUIRED + name30 + " 1", true},
        {pairs501, true},
        {"LAST 0 RAND 0 MENU 0 SHOOT 0 SLAP 0", true},  // no GUN
        {"GUN 1 LAST 0 RAND 0 MENU 0 SHOOT 0", true},   // no SLAP
        {"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        UseFile(c.text);
        if (c.fatal) {
            std::string line = LoadExpectingFatal();
            EXPECT_NE(line.find("VARIABLE.ALL"), std::string::npos) << line;
            // The 501st pair is refused before anything is stored for it.
            if (c.text == pairs501) {
                EXPECT_EQ(gameVariableCount, GAME_VARIABLES);
            }
        } else {
            LoadVariables();
            EXPECT_GT(gameVariableCount, 6);
        }
    }
}

TEST_F(VariablesTest, MissingFileGoesToTheArchiveHandler) {
    std::string path = dir / "EMPTY.PAK";
    ASSERT_TRUE(nbtools::WritePak(path, {}));
    resourcePak = OpenPak(path.c_str(), nullptr);
    LoadVariables();
    EXPECT_EQ(gameVariableCount, 0);
    EXPECT_EQ(rec.calls, (std::vector<IoCall>{{IO_OPEN_FILE, "VARIABLE.ALL"}}));
}

TEST_F(VariablesTest, AutoIncrementStepsEvery64ClockStepsAndWraps) {
    UseFile(REQUIRED + "OCHR 5 OTHER 0");
    LoadVariables();
    const int16_t ochr = FindVariableIndex("OCHR");

    StepAutoIncrement(false);  // none chosen: nothing counts
    SetAutoIncRange(ochr, 3, 6);
    EXPECT_EQ(GetVariable(ochr), 5);  // the range alone keeps the value
    struct Step {
        int steps;
        bool frozen;
        int16_t value;
    };
    // Starting from 5 in the range 3..6: 63 steps leave 5, the 64th gives 6, 500 frozen steps
    // count nothing, the next 64 wrap 6 to 3, and three more periods give 6.
    for (const Step& s : {Step{63, false, 5}, Step{1, false, 6}, Step{500, true, 6}, Step{64, false, 3},
                          Step{64 * 3, false, 6}}) {
        for (int i = 0; i < s.steps; ++i) StepAutoIncrement(s.frozen);
        EXPECT_EQ(GetVariable(ochr), s.value) << s.steps;
    }

    SetAutoIncRange(ochr, 0, 60);
    SetVariable(ochr, 0);
    for (int i = 1; i <= 61; ++i) {
        for (int k = 0; k < AUTO_INC_STEPS; ++k) StepAutoIncrement(false);
        // The range 0..60 holds 61 values, so the 61st period wraps the value back to 0.
        EXPECT_EQ(GetVariable(ochr), i % 61);
    }
    // Index -1 chooses no variable. The value stays 0 where the live 0..60 range would have made
    // it 1.
    SetAutoIncRange(-1, 0, 0);
    for (int k = 0; k < AUTO_INC_STEPS; ++k) StepAutoIncrement(false);
    EXPECT_EQ(GetVariable(ochr), 0);
}

TEST_F(VariablesTest, IndexAccessWrapsAndIgnoresBadIndices) {
    SetVariable(5, 32767);
    AddVariable(5, 1);
    // 32767 + 1 wraps to -32768, and subtracting 1 wraps it back.
    EXPECT_EQ(GetVariable(5), -32768);
    AddVariable(5, -1);
    EXPECT_EQ(GetVariable(5), 32767);
    // Writes to -1, 500 and 40000 are ignored, and reading them gives 0.
    for (int32_t bad : {-1, 500, 40000}) {
        SetVariable(bad, 9);
        AddVariable(bad, 9);
        EXPECT_EQ(GetVariable(bad), 0);
    }
    // SPARE_VARIABLE is an ordinary slot that can be written and read.
    SetVariable(SPARE_VARIABLE, -3);
    EXPECT_EQ(GetVariable(SPARE_VARIABLE), -3);
}

}  // namespace
