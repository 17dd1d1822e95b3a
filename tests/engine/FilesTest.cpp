/*
 * Tests the engine's file layer. Archives open into a fixed table of slots (pakTable), their
 * members into handles from pakFileTable, and plain files into slots of their own. Every failure
 * goes to an error handler with a code and a name, and the handler's answer decides the outcome: 1
 * tries the call again, while 0 makes it return the negative code. IoRecorder is installed as that
 * handler; it logs each call and answers from the list it is given. Archives are written to disk
 * with the nbtools helpers, and TearDown calls ResetFiles so each test starts with every slot
 * free.
 */
#include "engine/Files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/IoRecorder.h"
#include "tools/lib/Pak.h"

namespace {

using nbtools::BytesOf;
using nbtools::PakMember;
using Calls = std::vector<IoCall>;

// A slot is in use while its header holds "PAK" plus the terminator, and a failed open must leave
// no slot marked this way.
bool AllPakSlotsFree() {
    for (const PakArchive& a : pakTable)
        if (std::memcmp(a.header, "PAK", 4) == 0) return false;
    return true;
}

class FilesTest : public ::testing::Test {
protected:
    TestDir dir{"files"};
    void TearDown() override { ResetFiles(); }

    // EXPECT rather than ASSERT lets the path still be returned, so the test goes on and checks
    // how the open fails.
    std::string Archive(const std::string& name, const std::vector<PakMember>& members,
                        const nbtools::PakWriteOptions& options = {}) {
        std::string path = dir / name;
        EXPECT_TRUE(nbtools::WritePak(path, members, options));
        return path;
    }
    std::string Plain(const std::string& name, const std::string& text) {
        std::string path = dir / name;
        EXPECT_TRUE(nbtools::WriteFileBytes(path, BytesOf(text)));
        return path;
    }
    // The empty member checks zero-length loads, and the repeated SC001.CCG with different
    // contents shows which duplicate a lookup finds.
    std::vector<PakMember> Sample() {
        return {{"SC001.CCG", BytesOf("scene one")},
                {"Menu.bm", BytesOf("0123456789")},
                {"EMPTY.TXT", {}},
                {"SC001.CCG", BytesOf("second copy")}};
    }
};

TEST_F(FilesTest, OpenPakReportsEachFailureAndLeavesTheSlotFree) {
    const std::string good = Archive("GOOD.PAK", Sample());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(nbtools::ReadFileBytes(good, bytes));
    std::vector<uint8_t> pax = bytes;
    // Changing the third header byte spoils the signature, and SHORT.PAK keeps only 30 bytes,
    // which cuts off its directory.
    pax[2] = 'X';
    ASSERT_TRUE(nbtools::WriteFileBytes(dir / "PAX.PAK", pax));
    std::vector<uint8_t> shortDir(bytes.begin(), bytes.begin() + 30);
    ASSERT_TRUE(nbtools::WriteFileBytes(dir / "SHORT.PAK", shortDir));

    struct Case {
        std::string path;
        std::vector<int> answers;
        int32_t result;
        size_t calls;
    };
    // Each case lists the handler's answers in order, and an answer of 1 retries the open, so {1,
    // 1, 0} gives three calls and {1, 0} gives two. Every report carries IO_OPEN_PAK and the path,
    // while the return is IO_READ for a damaged archive and IO_OPEN_PAK for a missing one.
    const Case cases[] = {
        {dir / "PAX.PAK", {}, IO_READ, 1},
        {dir / "SHORT.PAK", {}, IO_READ, 1},
        {dir / "MISSING.PAK", {}, IO_OPEN_PAK, 1},
        {dir / "MISSING.PAK", {1, 1, 0}, IO_OPEN_PAK, 3},
        {dir / "PAX.PAK", {1, 0}, IO_READ, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        IoRecorder rec(c.answers);
        EXPECT_EQ(OpenPak(c.path.c_str(), nullptr), c.result);
        // Calls(n, entry) is n copies of the same recorded call.
        EXPECT_EQ(rec.calls, Calls(c.calls, IoCall{IO_OPEN_PAK, c.path}));
        EXPECT_TRUE(AllPakSlotsFree());
    }
    IoRecorder rec;
    // The same archive may be open twice; the second open takes the next free slot.
    EXPECT_EQ(OpenPak(good.c_str(), nullptr), 0);
    EXPECT_EQ(OpenPak(good.c_str(), nullptr), 1);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(FilesTest, OpenPakRetryFindsAnArchiveThatAppearedMeanwhile) {
    // The handler is a capture-less lambda, so its state lives in statics.
    static std::string source, target;
    static int asked;
    source = Archive("SRC.PAK", Sample());
    std::filesystem::create_directory(dir / "resource");
    target = dir / "resource/resource.pak";
    asked = 0;
    // The handler makes the archive appear on the first failure and asks for a retry only when the
    // failure is an open.
    IoErrorHandler insertDisc = [](int32_t code, const char*) -> uint8_t {
        ++asked;
        std::filesystem::copy_file(source, target);
        return code == IO_OPEN_PAK;
    };
    // A name written with backslashes and in upper case finds the lower-case file
    // resource/resource.pak, and the slot keeps the name as it was given.
    const std::string dosName = dir.path() + "\\RESOURCE\\RESOURCE.PAK";
    int32_t slot = OpenPak(dosName.c_str(), insertDisc);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_STREQ(pakTable[0].path, dosName.c_str());
    EXPECT_EQ(PakFileExists(slot, "MENU.BM"), 1);
}

TEST_F(FilesTest, ArchiveWithItsOwnHandler) {
    IoRecorder rec;  // pakErrorHandler
    static Calls own;
    own.clear();
    IoErrorHandler mine = [](int32_t code, const char* name) -> uint8_t {
        own.push_back({code, name});
        return 0;
    };
    int32_t slot = OpenPak(Archive("A.PAK", Sample()).c_str(), mine);
    ASSERT_GE(slot, 0);
    // A member error in this archive goes to the archive's own handler, not to the global one.
    EXPECT_EQ(OpenPakFile(slot, "NOPE"), IO_OPEN_FILE);
    EXPECT_EQ(OpenPakFile(slot + 1, "NOPE"), IO_HANDLE);  // no archive there: the global handler
    EXPECT_EQ(own, (Calls{{IO_OPEN_FILE, "NOPE"}}));
    EXPECT_EQ(rec.calls, (Calls{{IO_HANDLE, "OpenPakFile"}}));
}

TEST_F(FilesTest, LookupUpperCasesTheQueryAndTheFirstDuplicateWins) {
    IoRecorder rec;
    int32_t slot = OpenPak(Archive("A.PAK", Sample()).c_str(), nullptr);
    nbtools::PakWriteOptions keepCase;
    keepCase.upperCaseNames = false;
    // keepCase writes the name in lower case into the directory, where an upper-cased query can
    // never match it.
    int32_t lower = OpenPak(Archive("B.PAK", {{"lower.txt", BytesOf("x")}}, keepCase).c_str(), nullptr);
    ASSERT_GE(lower, 0);

    char buf[32] = {};
    char query[] = "sc001.ccg";
    // The query is matched in upper case, and the first of the two SC001.CCG entries wins; max 0
    // loads the whole member.
    EXPECT_EQ(LoadPakFile(slot, query, buf, 0), 0);
    EXPECT_STREQ(buf, "scene one");
    EXPECT_STREQ(query, "sc001.ccg");  // the caller's string is left alone
    EXPECT_EQ(GetPakFileSize(slot, "menu.BM"), 10);
    EXPECT_EQ(PakFileExists(slot, "Menu.Bm"), 1);
    EXPECT_TRUE(rec.calls.empty());

    EXPECT_EQ(PakFileExists(lower, "lower.txt"), 0);
    EXPECT_TRUE(rec.calls.empty());  // a missing name asks nobody
    // Unlike PakFileExists, a size query reports the miss to the handler, with the name in upper
    // case.
    EXPECT_EQ(GetPakFileSize(lower, "lower.txt"), IO_OPEN_PAK);
    EXPECT_EQ(rec.calls, (Calls{{IO_OPEN_FILE, "LOWER.TXT"}}));
}

TEST_F(FilesTest, ReadPakFileEndOfMemberAndBadHandles) {
    // Each handler call is answered with 1 here.
    IoRecorder rec({1, 1, 1, 1, 1, 1});  // -6 and -7 return their code whatever the answer
    int32_t slot = OpenPak(Archive("A.PAK", Sample()).c_str(), nullptr);
    int32_t h = OpenPakFile(slot, "MENU.BM");
    ASSERT_GE(h, 0);
    char buf[16] = {};
    // This loads 4 of the member's 10 bytes, "0123".
    EXPECT_EQ(ReadPakFile(h, buf, 4), 0);
    EXPECT_EQ(ReadPakFile(h, nullptr, 4), 0);  // continues behind the first piece
    EXPECT_EQ(std::string(buf), "01234567");
    // Only "89" remains, so the request for 100 bytes is cut to 2.
    EXPECT_EQ(ReadPakFile(h, nullptr, 100), 0);  // cut at the member's end
    EXPECT_EQ(std::string(buf), "0123456789");
    EXPECT_TRUE(rec.calls.empty());
    // At the member's end every read, even one of zero bytes, gives IO_EOF and calls the handler
    // with the member's name.
    EXPECT_EQ(ReadPakFile(h, nullptr, 0), IO_EOF);
    EXPECT_EQ(ReadPakFile(h, nullptr, 1), IO_EOF);
    EXPECT_EQ(rec.calls, (Calls{{IO_EOF, "MENU.BM"}, {IO_EOF, "MENU.BM"}}));
    rec.calls.clear();

    EXPECT_EQ(ClosePakFile(h), 0);
    // After closing, h is as invalid as an index out of range, and each bad call names its
    // function to the handler.
    for (int32_t bad : {-1, 100, h}) EXPECT_EQ(ReadPakFile(bad, buf, 1), IO_HANDLE);
    EXPECT_EQ(ClosePakFile(100), IO_HANDLE);
    EXPECT_EQ(ClosePakFile(-1), IO_HANDLE);
    EXPECT_EQ(rec.calls, (Calls{{IO_HANDLE, "ReadPakFile"},
                                {IO_HANDLE, "ReadPakFile"},
                                {IO_HANDLE, "ReadPakFile"},
                                {IO_HANDLE, "ClosePakFile"},
                                {IO_HANDLE, "ClosePakFile"}}));
}

TEST_F(FilesTest, LoadPakFileHonoursMaxAndLoadsAnEmptyMemberWithoutABox) {
    IoRecorder rec;
    int32_t slot = OpenPak(Archive("A.PAK", Sample()).c_str(), nullptr);
    struct Case {
        uint32_t max;
        std::string expect;
    };
    // With max 0, or with any max of at least the member's size, all 10 bytes load; a smaller max
    // cuts the load to that many bytes.
    for (const Case& c : {Case{0, "0123456789"}, Case{11, "0123456789"}, Case{10, "0123456789"},
                          Case{9, "012345678"}, Case{1, "0"}}) {
        char buf[16];
        std::memset(buf, 0, sizeof buf);
        EXPECT_EQ(LoadPakFile(slot, "MENU.BM", buf, c.max), 0);
        EXPECT_EQ(std::string(buf), c.expect) << c.max;
    }
    char buf[4] = "abc";
    EXPECT_EQ(GetPakFileSize(slot, "EMPTY.TXT"), 0);
    // A zero-length member loads nothing, leaves the buffer alone and calls no handler.
    EXPECT_EQ(LoadPakFile(slot, "EMPTY.TXT", buf, 0), 0);
    EXPECT_STREQ(buf, "abc");
    EXPECT_TRUE(rec.calls.empty());
    // No member handle stays behind.
    for (const PakFile& f : pakFileTable) EXPECT_EQ(f.inUse, 0);
}

TEST_F(FilesTest, SlotExhaustion) {
    IoRecorder rec;
    const std::string path = Archive("A.PAK", Sample());
    // Opening the same path again and again fills the slots in order: 0, 1, 2 and so on.
    for (int i = 0; i < PAK_SLOTS; ++i) ASSERT_EQ(OpenPak(path.c_str(), nullptr), i);
    EXPECT_EQ(OpenPak(path.c_str(), nullptr), IO_OPEN_PAK);
    // A full table is reported once, with IO_OPEN_PAK and the path.
    EXPECT_EQ(rec.calls, (Calls{{IO_OPEN_PAK, path}}));
    rec.calls.clear();

    // Every member handle comes from one shared table, which this loop fills from archive 3.
    for (int i = 0; i < PAK_FILE_SLOTS; ++i) ASSERT_EQ(OpenPakFile(3, "EMPTY.TXT"), i);
    EXPECT_EQ(OpenPakFile(3, "MENU.BM"), IO_HANDLE);
    EXPECT_EQ(rec.calls, (Calls{{IO_HANDLE, "OpenPakFile"}}));
    rec.calls.clear();

    // Closing the archive frees its members and the slot.
    EXPECT_EQ(ClosePak(3), 0);
    EXPECT_EQ(ClosePak(3), IO_HANDLE);  // not open: no box
    EXPECT_EQ(ClosePak(10), IO_HANDLE);
    EXPECT_EQ(rec.calls, (Calls{{IO_HANDLE, "ClosePak"}}));
    // Handle 0 is free again, so closing archive 3 released every member handle it held.
    EXPECT_EQ(OpenPakFile(0, "MENU.BM"), 0);
    // Freed slot 3 is the lowest free slot, so it is reused.
    EXPECT_EQ(OpenPak(path.c_str(), nullptr), 3);

    // Plain files fill a table of their own, with FILE_SLOTS entries, while all archive slots are
    // taken.
    for (int i = 0; i < FILE_SLOTS; ++i) ASSERT_EQ(OpenFile(path.c_str(), "rb"), i);
    rec.calls.clear();
    EXPECT_EQ(OpenFile(path.c_str(), "rb"), IO_OPEN_FILE);
    EXPECT_EQ(rec.calls, (Calls{{IO_OPEN_FILE, path}}));
}

TEST_F(FilesTest, ReadRetryReadsAgainOnceTheArchiveIsWhole) {
    std::vector<PakMember> members = {{"BIG.BIN", std::vector<uint8_t>(200000)}};
    // The bytes follow i * 7 modulo 256, so a read from the wrong place shows up in the
    // comparison.
    for (size_t i = 0; i < members[0].data.size(); ++i) members[0].data[i] = static_cast<uint8_t>(i * 7);
    const std::string path = Archive("A.PAK", members);
    std::vector<uint8_t> whole;
    ASSERT_TRUE(nbtools::ReadFileBytes(path, whole));

    // The handler must be capture-less, so it reaches the reaction that changes through a static
    // std::function.
    static std::function<uint8_t(int32_t, const char*)> react;
    static Calls seen;
    seen.clear();
    IoErrorHandler handler = [](int32_t code, const char* name) -> uint8_t {
        seen.push_back({code, name});
        return react(code, name);
    };
    int32_t slot = OpenPak(path.c_str(), handler);
    ASSERT_GE(slot, 0);
    // The archive was opened whole, so its directory stays valid, but reading past 100000 bytes
    // fails.
    std::filesystem::resize_file(path, 100000);  // the disc goes bad under the reader

    int repairs = 0;
    // The first retry still meets the cut file; before the second answer the file is rewritten
    // whole, so the next attempt succeeds.
    react = [&](int32_t, const char*) -> uint8_t {
        if (++repairs == 2) nbtools::WriteFileBytes(path, whole);
        return 1;
    };
    std::vector<uint8_t> out(members[0].data.size());
    EXPECT_EQ(LoadPakFile(slot, "BIG.BIN", out.data(), 0), 0);
    // There are two IO_READ reports, one for each attempt that failed before the repair.
    EXPECT_EQ(seen, (Calls{{IO_READ, "BIG.BIN"}, {IO_READ, "BIG.BIN"}}));
    EXPECT_EQ(out, members[0].data);

    std::filesystem::resize_file(path, 100000);
    seen.clear();
    react = [](int32_t, const char*) -> uint8_t { return 0; };
    // Giving up returns IO_READ after a single report.
    EXPECT_EQ(LoadPakFile(slot, "BIG.BIN", out.data(), 0), IO_READ);
    EXPECT_EQ(seen, (Calls{{IO_READ, "BIG.BIN"}}));
    for (const PakFile& f : pakFileTable) EXPECT_EQ(f.inUse, 0);
}

// Crafted directories: each must be refused as a whole with the Open Pak box.
TEST_F(FilesTest, MalformedArchivesAreRefused) {
    const std::vector<PakMember> members = {{"A.TXT", BytesOf("alpha")}, {"B.TXT", BytesOf("beta")}};
    const std::vector<uint8_t> good = nbtools::BuildPak(members);
    // Entry 1 starts at byte e1. The cases put its offset at e1, its size at e1 + 4, its name
    // length at e1 + 8 and its name at e1 + 12, while the entry count sits at byte 4 of the
    // header.
    const size_t e1 = nbtools::PakEntryPosition(members, 1);
    // Stores v low byte first, in four bytes.
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // "B.TXT" has five letters, so e1 + 12 + 5 is its terminator. "beta" is four bytes, so a size
    // of 5 runs one byte past. 0xFFFFFFF0 + 0x20 exceeds 32 bits and would wrap to 0x10, and
    // 0x80000000 does not fit a signed 32-bit size.
    const Case cases[] = {
        {"header cut short", [](auto& b) { b.resize(10); }},
        {"directory cut in a name", [&](auto& b) { b.resize(e1 + 14); }},
        {"count beyond the file", [&](auto& b) { put32(b, 4, 1000); }},
        {"count near 2^32", [&](auto& b) { put32(b, 4, 0xFFFFFFFFu); }},
        {"nameLen 0", [&](auto& b) { put32(b, e1 + 8, 0); }},
        {"nameLen 261", [&](auto& b) { put32(b, e1 + 8, 261); }},
        {"nameLen 0xFFFFFFFF", [&](auto& b) { put32(b, e1 + 8, 0xFFFFFFFFu); }},
        {"name without NUL", [&](auto& b) { b[e1 + 12 + 5] = 'X'; }},
        {"offset past the end", [&](auto& b) { put32(b, e1, static_cast<uint32_t>(b.size())); }},
        {"size past the end", [&](auto& b) { put32(b, e1 + 4, 5); }},
        {"offset plus size wraps", [&](auto& b) {
             put32(b, e1, 0xFFFFFFF0u);
             put32(b, e1 + 4, 0x20);
         }},
        {"member size above 2 GB", [&](auto& b) { put32(b, e1 + 4, 0x80000000u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        const std::string path = dir / "BAD.PAK";
        ASSERT_TRUE(nbtools::WriteFileBytes(path, bytes));
        IoRecorder rec;
        // Every damaged archive fails with IO_READ after one report coded IO_OPEN_PAK, and no slot
        // stays taken.
        EXPECT_EQ(OpenPak(path.c_str(), nullptr), IO_READ);
        EXPECT_EQ(rec.calls, (Calls{{IO_OPEN_PAK, path}}));
        EXPECT_TRUE(AllPakSlotsFree());
    }
    // The undamaged archive and an empty one open.
    IoRecorder rec;
    ASSERT_TRUE(nbtools::WriteFileBytes(dir / "OK.PAK", good));
    ASSERT_TRUE(nbtools::WriteFileBytes(dir / "NONE.PAK", nbtools::BuildPak({})));
    EXPECT_EQ(OpenPak((dir / "OK.PAK").c_str(), nullptr), 0);
    // An archive with no members opens in the next slot and holds nothing.
    EXPECT_EQ(OpenPak((dir / "NONE.PAK").c_str(), nullptr), 1);
    EXPECT_EQ(PakFileExists(1, "A.TXT"), 0);
    EXPECT_TRUE(rec.calls.empty());
}

// Random damage to a good archive: whatever opens must read within bounds.
TEST_F(FilesTest, MutatedArchivesNeverReadOutOfBounds) {
    // The six members are 0, 37, and so on up to 185 bytes long, each with its own byte pattern.
    std::vector<PakMember> members;
    for (int i = 0; i < 6; ++i) {
        PakMember m;
        m.name = "MEMBER" + std::to_string(i) + ".DAT";
        m.data.resize(static_cast<size_t>(i * 37));
        for (size_t k = 0; k < m.data.size(); ++k) m.data[k] = static_cast<uint8_t>(k + i);
        members.push_back(m);
    }
    const std::vector<uint8_t> good = nbtools::BuildPak(members);
    // A fixed seed makes every run apply the same damage.
    std::mt19937 rng(20240601);
    const std::string path = dir / "MUT.PAK";
    IoRecorder rec;
    int opened = 0;
    for (int iter = 0; iter < 3000; ++iter) {
        std::vector<uint8_t> bytes = good;
        // Kind 0 truncates at a random length, kind 1 writes random bytes anywhere, kind 2 writes
        // random bytes in the header and directory, and kind 3 writes 0x00 or 0xFF bytes there.
        int kind = static_cast<int>(rng() % 4);
        if (kind == 0) {
            bytes.resize(rng() % bytes.size());
        } else {
            int n = 1 + static_cast<int>(rng() % 4);
            // Most damage in the header and directory, where it matters.
            size_t span = kind == 1 ? bytes.size() : nbtools::PakEntryPosition(members, members.size());
            for (int k = 0; k < n; ++k) {
                uint8_t v = kind == 3 ? static_cast<uint8_t>(0xFF * (rng() % 2)) : static_cast<uint8_t>(rng());
                bytes[rng() % span] = v;
            }
        }
        // A fresh file each time: rewriting a truncated one can force it to disk.
        std::filesystem::remove(path);
        ASSERT_TRUE(nbtools::WriteFileBytes(path, bytes));
        rec.calls.clear();
        int32_t slot = OpenPak(path.c_str(), nullptr);
        // An archive that is refused must be reported exactly once and must leave its slot free.
        if (slot < 0) {
            ASSERT_EQ(rec.calls.size(), 1u);
            ASSERT_TRUE(AllPakSlotsFree());
            continue;
        }
        ++opened;
        const PakArchive& a = pakTable[slot];
        for (uint32_t i = 0; i < a.count; ++i) {
            const PakDirEntry e = a.directory[i];
            // Every directory entry kept must lie inside the file; the check uses 64 bits so the
            // sum cannot wrap.
            ASSERT_LE(static_cast<uint64_t>(e.offset) + e.size, bytes.size());
            int32_t size = GetPakFileSize(slot, e.name);
            if (size < 0) continue;  // a name with lower-case letters is never found
            // One extra byte holding 0xEE must survive the load, which shows the load wrote no
            // more than size bytes.
            std::vector<uint8_t> out(static_cast<size_t>(size) + 1, 0xEE);
            ASSERT_EQ(LoadPakFile(slot, e.name, out.data(), 0), 0);
            ASSERT_EQ(out.back(), 0xEE);
            uint32_t first = 0;  // damage may make two names equal: the first wins
            while (std::strcmp(a.directory[first].name, e.name) != 0) ++first;
            ASSERT_EQ(static_cast<uint32_t>(size), a.directory[first].size);
            // The loaded bytes must equal the file's bytes at the offset of the first matching
            // entry.
            ASSERT_TRUE(std::equal(out.begin(), out.end() - 1, bytes.begin() + a.directory[first].offset));
        }
        ASSERT_EQ(ClosePak(slot), 0);
    }
    EXPECT_GT(opened, 100);  // the loop exercises the readers too
}

TEST_F(FilesTest, PlainFileReadRetryStartsWhereTheFailedReadBegan) {
    const std::string path = Plain("ABC.TXT", "ABCDE");
    // The first failure is answered with 1, the second with 0.
    IoRecorder rec({1, 0});
    int32_t s = OpenFile(path.c_str(), "rb");
    ASSERT_EQ(s, 0);
    char buf[8] = {};
    EXPECT_EQ(ReadFile(s, buf, 3), 0);
    EXPECT_EQ(ReadFile(s, buf, 0), 0);
    // Only "DE" remains of the five bytes asked for, so the read fails. The retry starts again at
    // offset 3 and puts "DE" at the start of buf, fails the same way, and the answer 0 makes the
    // call return IO_READ.
    EXPECT_EQ(ReadFile(s, buf, 5), IO_READ);
    EXPECT_EQ(std::string(buf, 2), "DE");
    EXPECT_EQ(rec.calls, (Calls{{IO_READ, path}, {IO_READ, path}}));
    EXPECT_EQ(CloseFile(s), 0);
}

TEST_F(FilesTest, PlainFilesMapPathsAndReportBadSlotsByFunction) {
    std::filesystem::create_directory(dir / "SaveGame");
    Plain("SaveGame/tempqv", "0123456789");
    IoRecorder rec;
    // The name written with backslashes and in upper case finds SaveGame/tempqv.
    const std::string dosName = dir.path() + "\\SAVEGAME\\TEMPQV";
    EXPECT_EQ(FileExists(dosName.c_str()), 1);
    EXPECT_EQ(FileExists((dir / "SaveGame").c_str()), 0);  // a directory is no file
    EXPECT_EQ(FileExists((dir / "nothing").c_str()), 0);
    EXPECT_EQ(GetFileSizeByName(dosName.c_str()), 10);
    char buf[16] = {};
    // LoadFile returns the file's whole size even when max cuts the load to 4 bytes.
    EXPECT_EQ(LoadFile(dosName.c_str(), buf, 4), 10);
    EXPECT_STREQ(buf, "0123");
    EXPECT_EQ(LoadFile(dosName.c_str(), buf, 0), 10);
    EXPECT_STREQ(buf, "0123456789");
    EXPECT_TRUE(rec.calls.empty());

    const std::string missing = dir / "MISSING.TXT";
    EXPECT_EQ(GetFileSizeByName(missing.c_str()), IO_OPEN_FILE);
    EXPECT_EQ(LoadFile(missing.c_str(), buf, 0), IO_OPEN_FILE);
    // A directory cannot be opened as a file.
    EXPECT_EQ(OpenFile((dir / "SaveGame").c_str(), "rb"), IO_OPEN_FILE);
    EXPECT_EQ(rec.calls, (Calls{{IO_OPEN_FILE, missing}, {IO_OPEN_FILE, missing}, {IO_OPEN_FILE, dir / "SaveGame"}}));
    rec.calls.clear();

    int32_t w = OpenFile((dir / "out.txt").c_str(), "w");
    ASSERT_GE(w, 0);
    EXPECT_EQ(WriteText(w, "%s=%d\n", "x", 42), 0);
    EXPECT_EQ(CloseFile(w), 0);
    int32_t r = OpenFile((dir / "OUT.TXT").c_str(), "rb");
    ASSERT_GE(r, 0);
    // The file holds "x=42\n", so offset 2 starts at "42".
    EXPECT_EQ(SeekFile(r, 2, SEEK_SET), 0);
    EXPECT_EQ(ReadFile(r, buf, 3), 0);
    EXPECT_EQ(std::string(buf, 3), "42\n");
    // Reading up to the last byte does not yet set end of file.
    EXPECT_EQ(IsEndOfFile(r), 0);
    EXPECT_EQ(CloseFile(r), 0);
    EXPECT_TRUE(rec.calls.empty());

    EXPECT_EQ(ReadFile(r, buf, 1), IO_HANDLE);
    EXPECT_EQ(CloseFile(r), IO_HANDLE);
    EXPECT_EQ(SeekFile(-1, 0, SEEK_SET), IO_HANDLE);
    EXPECT_EQ(IsEndOfFile(10), IO_HANDLE);
    EXPECT_EQ(ReadText(r, "%s", buf, sizeof buf), IO_HANDLE);
    EXPECT_EQ(WriteText(r, "x"), IO_HANDLE);
    // IsEndOfFile reports under "End Of File" rather than under its function name.
    EXPECT_EQ(rec.calls, (Calls{{IO_HANDLE, "ReadFile"},
                                {IO_HANDLE, "CloseFile"},
                                {IO_HANDLE, "SeekFile"},
                                {IO_HANDLE, "End Of File"},
                                {IO_HANDLE, "ReadText"},
                                {IO_HANDLE, "WriteText"}}));
}

TEST_F(FilesTest, ReadTextWalksTheFormat) {
    const std::string path = Plain("wmap.map",
                                   "  Start Length Name Class\n"
                                   " 0001:00000000 00001234H .text CODE\n"
                                   "-12 0x1f 3.5e1 Zrest of the line\n"
                                   "averyveryverylongword end\n");
    IoRecorder rec;
    int32_t s = OpenFile(path.c_str(), "rb");
    ASSERT_GE(s, 0);
    char w1[16], w2[16], line[64], small[5], tail[8];
    int32_t d = 0;
    uint32_t x = 0;
    float f = 0;
    char c = 0;
    // %s and %S each take a buffer and its size, and the newline in the format passes the rest of
    // the line, so the next call starts on the second line.
    EXPECT_EQ(ReadText(s, "%s %S\n", w1, sizeof w1, w2, sizeof w2), 0);
    EXPECT_STREQ(w1, "Start");
    EXPECT_STREQ(w2, "Length");
    // %ls copies a whole line, its leading blank and its newline included.
    EXPECT_EQ(ReadText(s, "%ls", line, sizeof line), 0);
    EXPECT_STREQ(line, " 0001:00000000 00001234H .text CODE\n");
    // %lX reads hex with its 0x prefix, %f reads 3.5e1 as 35, and %c gets the blank that follows.
    EXPECT_EQ(ReadText(s, "%d %lX %f %c", &d, &x, &f, &c), 0);
    EXPECT_EQ(d, -12);
    EXPECT_EQ(x, 0x1fu);
    EXPECT_EQ(f, 35.0f);
    EXPECT_EQ(c, ' ');
    // The leading newline passes the rest of the third line, "Zrest of the line".
    EXPECT_EQ(ReadText(s, "\n%s %s", small, sizeof small, tail, sizeof tail), 0);
    EXPECT_STREQ(small, "aver");  // cut to fit, the rest of the word skipped
    EXPECT_STREQ(tail, "end");
    EXPECT_TRUE(rec.calls.empty());

    EXPECT_EQ(ReadText(s, "%s", w1, sizeof w1), IO_FORMAT);  // nothing left to convert
    EXPECT_EQ(ReadText(s, "%s", w1, sizeof w1), IO_EOF);     // the indicator is set now
    EXPECT_EQ(rec.calls, (Calls{{IO_FORMAT, path}, {IO_EOF, path}}));
    EXPECT_EQ(IsEndOfFile(s), 1);
}

TEST_F(FilesTest, FileHandlerFallsBackToTheDefault) {
    IoRecorder rec;  // installs itself as the default too
    // A handler set here replaces the recorder, and by answering 0 it makes the call give up
    // without the recorder seeing it.
    SetFileErrorHandler([](int32_t, const char*) -> uint8_t { return 0; });
    EXPECT_EQ(OpenFile((dir / "NONE").c_str(), "rb"), IO_OPEN_FILE);
    EXPECT_TRUE(rec.calls.empty());
    // Setting nullptr brings back the default handler.
    SetFileErrorHandler(nullptr);
    EXPECT_EQ(OpenFile((dir / "NONE").c_str(), "rb"), IO_OPEN_FILE);
    EXPECT_EQ(rec.calls.size(), 1u);
    // IoErrorWord gives a code's display text, which is empty for 0.
    EXPECT_STREQ(IoErrorWord(IO_FORMAT), "Format Data");
    EXPECT_STREQ(IoErrorWord(0), "");
}

}  // namespace
