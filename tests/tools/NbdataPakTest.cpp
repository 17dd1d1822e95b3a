// The built nbdata on good and malformed archives and scrambled text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/IoRecorder.h"
#include "tools/lib/Pak.h"
#include "tools/lib/Scramble.h"

namespace {

const std::string NBDATA = NOLT_BINARY_DIR "/tools/nbdata";

struct ToolRun {
    int exitCode;  // -1 when killed by a signal
    std::string out, err;
};

// Reads the whole file as bytes. A file that cannot be opened reads as the empty string, which the
// checks then see as no output.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the tool through the shell, with standard output and error sent to two files of dir that
// every run overwrites. For example, exit(2) gives status 0x200: its low seven bits are 0, so the
// code is 2.
ToolRun Nbdata(const TestDir& dir, const std::string& args) {
    const std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
    int status = std::system((NBDATA + " " + args + " >" + out + " 2>" + err).c_str());
    // Wait status as the shell returns it: exit code in bits 8..15, signal in 0..6.
    int code = (status & 0x7f) == 0 ? (status >> 8) & 0xff : -1;
    return {code, Slurp(out), Slurp(err)};
}

TEST(NbdataPak, CreateListExtractRoundTrip) {
    TestDir dir("nbpak");
    ASSERT_TRUE(nbtools::WriteFileBytes(dir / "sc001.ccg", nbtools::BytesOf("scene text")));
    ASSERT_TRUE(nbtools::WriteFileBytes(dir / "Empty.Txt", {}));
    // The members are given in lowercase and in mixed case; the archive stores their names in
    // uppercase, in the order given.
    ToolRun r = Nbdata(dir, "pak create " + (dir / "OUT.PAK") + " " + (dir / "sc001.ccg") + " " + (dir / "Empty.Txt"));
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // The archive is what the writer makes of the same members.
    std::vector<uint8_t> made;
    ASSERT_TRUE(nbtools::ReadFileBytes(dir / "OUT.PAK", made));
    EXPECT_EQ(made, nbtools::BuildPak({{"SC001.CCG", nbtools::BytesOf("scene text")}, {"EMPTY.TXT", {}}}));

    r = Nbdata(dir, "pak list " + (dir / "OUT.PAK"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Each line is name, size and offset: the empty member starts at 70, right after the 10 bytes
    // that start at 60.
    EXPECT_EQ(r.out, "SC001.CCG 10 60\nEMPTY.TXT 0 70\n");

    // The member is found by name regardless of case, and an empty member extracts to an empty
    // file.
    r = Nbdata(dir, "pak extract " + (dir / "OUT.PAK") + " sc001.ccg " + (dir / "x.ccg"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Slurp(dir / "x.ccg"), "scene text");
    r = Nbdata(dir, "pak extract " + (dir / "OUT.PAK") + " EMPTY.TXT " + (dir / "e.txt"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Slurp(dir / "e.txt"), "");
}

TEST(NbdataPak, MalformedArchivesGiveOneLineAndExitCode1) {
    TestDir dir("nbbad");
    std::vector<uint8_t> good = nbtools::BuildPak({{"A.TXT", nbtools::BytesOf("alpha")}});
    // Three broken copies of a one-member archive: a name length past its limit, a file cut to 20
    // bytes, and a member size reaching past the end of the file.
    std::vector<uint8_t> longName = good;
    longName[16 + 8] = 0xFF;  // nameLen far beyond 260
    std::vector<uint8_t> cut(good.begin(), good.begin() + 20);
    std::vector<uint8_t> outside = good;
    outside[16 + 4] = 0x40;  // size past the end of the file
    ASSERT_TRUE(nbtools::WriteFileBytes(dir / "GOOD.PAK", good));
    for (const auto& [name, bytes] : {std::pair{"LONG.PAK", longName}, {"CUT.PAK", cut}, {"OUT.PAK", outside}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(nbtools::WriteFileBytes(dir / name, bytes));
        // Both list and extract must refuse each broken file with exit code 1, nothing on standard
        // output, and a single error line that names the file.
        for (const std::string& cmd : {"pak list " + (dir / name), "pak extract " + (dir / name) + " A.TXT " + (dir / "o")}) {
            ToolRun r = Nbdata(dir, cmd);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.out, "");
            ASSERT_FALSE(r.err.empty());
            // The only newline is the last character, so the message is exactly one terminated
            // line.
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
            EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
        }
    }
    // A good archive without the requested member also exits with 1, and the message names the
    // member.
    ToolRun r = Nbdata(dir, "pak extract " + (dir / "GOOD.PAK") + " B.TXT " + (dir / "o"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("B.TXT"), std::string::npos) << r.err;
    EXPECT_EQ(Nbdata(dir, "pak list " + (dir / "MISSING.PAK")).exitCode, 1);
}

TEST(NbdataScramble, RoundTripMatchesTheLibrary) {
    TestDir dir("nbscr");
    std::string plain;
    // All 256 byte values are used, so the tool's scrambling must agree with the library's for
    // every byte and descrambling must restore the input exactly.
    for (int i = 0; i < 256; ++i) plain += static_cast<char>(i);
    ASSERT_TRUE(nbtools::WriteFileBytes(dir / "plain", nbtools::BytesOf(plain)));
    ASSERT_EQ(Nbdata(dir, "scramble " + (dir / "plain") + " " + (dir / "s")).exitCode, 0);
    std::vector<uint8_t> s;
    ASSERT_TRUE(nbtools::ReadFileBytes(dir / "s", s));
    EXPECT_EQ(s, nbtools::Scrambled(std::string_view(plain)));
    ASSERT_EQ(Nbdata(dir, "descramble " + (dir / "s") + " " + (dir / "back")).exitCode, 0);
    EXPECT_EQ(Slurp(dir / "back"), plain);
    EXPECT_EQ(Nbdata(dir, "scramble " + (dir / "none") + " " + (dir / "x")).exitCode, 1);
}

}  // namespace
