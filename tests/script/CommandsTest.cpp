/*
 * Checks the script command table against the opcode range: entries in strictly rising opcode
 * order, unique keywords, both lookups returning the same entry, and exactly the listed opcodes
 * left out. A second test shows that keyword lookup matches whole words only and is
 * case-sensitive.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "script/Commands.h"

TEST(CommandsTest, TableCoversEveryOpcodeButTheUnusedOnes) {
    // Opcodes with no table entry.
    const std::set<int> unused = {31, 36, 53, 78, 79, 105, 107, 127};
    std::set<std::string> keywords;
    int previous = 0;
    for (const CommandSpec& c : commandTable) {
        EXPECT_GT(c.opcode, previous) << c.keyword;  // opcode order, no repeats
        previous = c.opcode;
        EXPECT_EQ(unused.count(c.opcode), 0u) << c.keyword;
        EXPECT_TRUE(keywords.insert(c.keyword).second) << c.keyword;
        EXPECT_EQ(FindCommand(c.keyword), &c);
        EXPECT_EQ(FindCommandByOpcode(c.opcode), &c);
    }
    EXPECT_EQ(previous, OPCODE_MAX);
    // Rising opcodes ending at OPCODE_MAX, plus this count, mean every opcode from 1 to OPCODE_MAX
    // is either in the table or in the unused set.
    EXPECT_EQ(keywords.size() + unused.size(), static_cast<size_t>(OPCODE_MAX));
    for (int op : unused) EXPECT_EQ(FindCommandByOpcode(op), nullptr) << op;
    EXPECT_EQ(FindCommandByOpcode(0), nullptr);
    EXPECT_EQ(FindCommandByOpcode(165), nullptr);
}

TEST(CommandsTest, LookupIsExactOnUpperCaseWords) {
    ASSERT_NE(FindCommand("DONOTHING"), nullptr);
    EXPECT_EQ(FindCommand("DONOTHING")->opcode, OPCODE_DONOTHING);
    EXPECT_EQ(FindCommand("donothing"), nullptr);  // the compiler upper-cases first
    EXPECT_EQ(FindCommand("IFFF"), nullptr);
    // "IF", "IFF" and "IFFF" show that a prefix never matches a longer keyword.
    EXPECT_EQ(FindCommand("IF")->opcode, 27);
    EXPECT_EQ(FindCommand("IFF")->opcode, 91);
}
