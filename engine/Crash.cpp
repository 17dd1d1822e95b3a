/*
 * Reports a fatal fault once and then ends the program. CrashFilter lets only the first fault
 * through and stops sound, input and timers. It builds the report from the exception name, the
 * faulting address and a map location, writes it to the log file, closes every file and shows it
 * in a box that takes the display down. LookupMapLocationIn supplies the location: it reads the
 * build's map word by word through MapReader, with the file error handler swapped for QuietEnd,
 * and shifts the map's addresses by the distance between the anchor function's real and mapped
 * address.
 */
#include "engine/Crash.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/Display.h"
#include "engine/Files.h"
#include "engine/Shell.h"
#include "engine/Timers.h"
#include "platform/MessageBox.h"

namespace {

// Set by the first fault on any thread and never cleared except by ResetCrashHandler, so the
// report is made once per run.
std::atomic<bool> crashEntered{false};
// Tells a fault raised inside the handler itself apart from a fault on another thread while the
// handler is running.
thread_local bool crashOnThisThread = false;

struct ExceptionNameEntry {
    uint32_t code;
    const char* name;
};
constexpr ExceptionNameEntry EXCEPTION_NAMES[] = {
    {0xC0000005, "ACCESS VIOLATION"},         {0x80000002, "DATATYPE MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},               {0x80000004, "SINGLE STEP"},
    {0xC000008C, "ARRAY BOUNDS EXCEEDED"},    {0xC000008D, "FLOAT DENORMAL OPERAND"},
    {0xC000008E, "FLOAT DIVIDE BY ZERO"},     {0xC000008F, "FLOAT INEXACT RESULT"},
    {0xC0000090, "FLOAT INVALID OPERATION"},  {0xC0000091, "FLOAT OVERFLOW"},
    {0xC0000092, "FLOAT STACK CHECK"},        {0xC0000093, "FLOAT UNDERFLOW"},
    {0xC0000094, "INTEGER DIVIDE BY ZERO"},   {0xC0000095, "INTEGER OVERFLOW"},
    {0xC0000096, "PRIVILEGED INSTRUCTION"},   {0xC0000006, "IN PAGE ERROR"},
    {0xC000001D, "ILLEGAL INSTRUCTION"},      {0xC0000025, "NONCONTINUABLE EXCEPTION"},
    {0xC00000FD, "STACK OVERFLOW"},           {0xC0000026, "INVALID DISPOSITION"},
    {0x80000001, "GUARD PAGE VIOLATION"},     {0xC0000008, "INVALID HANDLE"},
};

// Buffer size for one map word; every ReadText call is bounded by it, so longer words are cut.
constexpr size_t WORD_CAP = 512;
constexpr size_t NAME_CAP = 64;
constexpr size_t SOURCE_CAP = 128;

struct MapSymbol {
    uint64_t address;
    // One extra byte for the terminator that CopyPrefix always writes.
    char name[NAME_CAP + 1];
};

// The words of the map, through the file layer (read without its boxes).
class MapReader {
public:
    explicit MapReader(int32_t slot) : slot_(slot) {}
    // Reads the next word with a "%s" format, into out or, when the word is only to be passed
    // over, into scratch_. It succeeds only when ReadText returns 0.
    bool Word(char* out = nullptr) {
        char* dst = out ? out : scratch_;
        return ReadText(slot_, "%s", dst, WORD_CAP) == 0;
    }
    // Stops at the first failed read, so callers can abandon the lookup at once.
    bool Skip(int n) {
        for (int i = 0; i < n; ++i)
            if (!Word()) return false;
        return true;
    }

private:
    int32_t slot_;
    char scratch_[WORD_CAP];
};

// Declines every error without a box (nothing is tried again).
uint8_t QuietEnd(int32_t, const char*) { return 0; }

// The first n characters of word (a word is never longer than WORD_CAP).
void CopyPrefix(char* out, const char* word, size_t n) {
    // Example: word "0001:00001234" with n 4 gives "0001". out must have room for n + 1 bytes.
    const size_t len = std::min(std::strlen(word), n);
    std::memcpy(out, word, len);
    out[len] = 0;
}

// Example: "?Foo@@YAXXZ" becomes " Foo": the leading '?' turns into a space and everything from
// the first '@' is cut. This is why CRASH_ANCHOR_NAME begins with a space.
void DecodedName(const char* word, char (&out)[NAME_CAP + 1]) {
    CopyPrefix(out, word, NAME_CAP);
    if (out[0] == '?') out[0] = ' ';
    if (char* at = std::strchr(out, '@')) *at = 0;
}

// "ssss:oooooooo" into its section and offset.
void SectionOffset(const char* word, uint32_t& section, uint32_t& offset) {
    // Up to 8 digits plus the terminator.
    char part[9];
    CopyPrefix(part, word, 4);
    section = ParseHex(part);
    const char* colon = std::strchr(word, ':');
    // A word without ':' parses "" for the offset, which ParseHex turns into 0.
    CopyPrefix(part, colon ? colon + 1 : "", 8);
    offset = ParseHex(part);
}

}  // namespace

const char* ExceptionName(uint32_t code) {
    for (const auto& e : EXCEPTION_NAMES)
        if (e.code == code) return e.name;
    return "UNKNOWN EXCEPTION";
}

uint32_t ParseHex(const char* text) {
    const size_t n = std::strlen(text);
    // An empty string, or one longer than 8 digits, gives 0, so the result always fits 32 bits.
    if (n == 0 || n > 8) return 0;
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        uint32_t d = 0;
        // Any non-hex character still shifts the value and adds a digit of 0. Example: "1:2" gives
        // 1*16+0 = 16, then 16*16+2 = 0x102.
        if (c >= '0' && c <= '9')
            d = uint32_t(c - '0');
        else if (c >= 'A' && c <= 'F')
            d = uint32_t(c - 'A' + 10);
        v = v * 16 + d;
    }
    return v;
}

std::string LookupMapLocationIn(const char* mapName, uint64_t address, uint64_t anchorAddress) {
    // A missing map returns before the error handler is touched.
    if (!FileExists(mapName)) return "";
    // Quiet from the first read on: the crash handler runs this, and a box
    // about the map (whose CANCEL ends the program) would come before the
    // report exists. A map that ends early gives no location.
    const IoErrorHandler previous = fileErrorHandler.load();
    SetFileErrorHandler(QuietEnd);
    const int32_t slot = OpenFile(mapName, "rb");
    if (slot < 0) {
        SetFileErrorHandler(previous);
        return "";
    }
    MapReader in(slot);
    char w[WORD_CAP];
    // Every return after a successful open goes through this, which closes the map and restores
    // the caller's error handler.
    auto done = [&](std::string result) {
        CloseFile(slot);
        SetFileErrorHandler(previous);
        return result;
    };

    bool found = false;
    // The header is searched within 200 words: first for "Class", then for "Address", checking
    // only every fourth word. The 5 words after "Address" are then skipped.
    for (int i = 0; i < 200 && !found; ++i) {
        if (!in.Word(w)) return done("");
        found = std::strcmp(w, "Class") == 0;
    }
    if (!found) return done("");
    found = false;
    for (int i = 0; i < 200 && !found; ++i) {
        if (!in.Word(w)) return done("");
        found = std::strcmp(w, "Address") == 0;
        if (!found && !in.Skip(3)) return done("");
    }
    if (!found || !in.Skip(5)) return done("");

    std::vector<MapSymbol> symbols;
    uint64_t sectionBase[CRASH_MAX_SECTIONS] = {};
    // No anchor in the map leaves the delta at 0.
    int64_t delta = 0;
    bool anchorSeen = false;
    for (;;) {
        if (!in.Word(w)) return done("");
        if (std::strcmp(w, "entry") == 0) break;
        // A map holding more than CRASH_MAX_SYMBOLS publics gives no location at all, not a
        // partial one.
        if (symbols.size() >= size_t(CRASH_MAX_SYMBOLS)) return done("");
        uint32_t section, offset;
        SectionOffset(w, section, offset);
        MapSymbol s{};
        char name[WORD_CAP];
        if (!in.Word(name) || !in.Word(w)) return done("");
        DecodedName(name, s.name);
        char rva[9];
        CopyPrefix(rva, w, 8);
        s.address = ParseHex(rva);
        if (!in.Word(w)) return done("");
        // A one-character fourth word is followed by one more word, which is consumed too, so each
        // row ends on the same boundary.
        if (std::strlen(w) == 1 && !in.Word(w)) return done("");
        // The base is the address minus the offset, so line entries given as section:offset can be
        // turned into addresses later. Example: address 0x401234 at offset 0x234 gives base
        // 0x401000. Each later symbol of the same section overwrites the base.
        if (section < uint32_t(CRASH_MAX_SECTIONS)) sectionBase[section] = s.address - offset;
        if (!anchorSeen && std::strcmp(s.name, CRASH_ANCHOR_NAME) == 0) {
            // The unsigned difference, read as signed, shifts every map address to where the
            // program is really loaded. A negative delta works through wraparound when it is added
            // back.
            delta = int64_t(anchorAddress - s.address);
            anchorSeen = true;
        }
        symbols.push_back(s);
    }
    // point, at and the entry address; a map without line information (a
    // build without debug data) ends here and still names the function.
    if (!in.Skip(3)) return done("");
    bool more = in.Word(w);

    size_t function = 0;
    uint64_t functionAt = 0;
    // Picks the symbol with the greatest shifted address not above the fault and skips address 0.
    // Example: symbols at 0x1000 and 0x2000 with a fault at 0x1800 choose 0x1000. If none
    // qualifies, function stays 0 and the first symbol is named.
    for (size_t i = 0; i < symbols.size(); ++i) {
        if (symbols[i].address == 0) continue;
        const uint64_t at = symbols[i].address + uint64_t(delta);
        if (at <= address && at > functionAt) {
            functionAt = at;
            function = i;
        }
    }

    std::vector<std::string> sources;
    size_t bestBlock = 0;
    int32_t bestLine = 0;
    uint64_t bestAt = 0;
    // Each block has 2 words, the source name, then 2 more words, followed by pairs of line number
    // and section:offset until the word "Line" starts the next block. The end of the file or a
    // short header ends the scan and keeps the best match so far.
    while (more && sources.size() < size_t(CRASH_MAX_BLOCKS)) {
        char source[WORD_CAP];
        if (!in.Skip(2) || !in.Word(source) || !in.Skip(2)) break;
        // Source names are cut to SOURCE_CAP - 1 characters.
        source[SOURCE_CAP - 1] = 0;
        sources.emplace_back(source);
        for (;;) {
            if (!in.Word(w)) {
                more = false;
                break;
            }
            if (std::strcmp(w, "Line") == 0) break;
            const int32_t line = std::atoi(w);
            if (!in.Word(w)) {
                more = false;
                break;
            }
            uint32_t section, offset;
            SectionOffset(w, section, offset);
            // An entry with an unknown section is passed over; both of its words are already
            // consumed.
            if (section >= uint32_t(CRASH_MAX_SECTIONS)) continue;
            const uint64_t at = sectionBase[section] + offset + uint64_t(delta);
            // The nearest line at or below the fault wins across all blocks. bestAt starting at 0
            // means an entry at address 0 never matches.
            if (at <= address && at > bestAt) {
                bestAt = at;
                bestLine = line;
                bestBlock = sources.size() - 1;
            }
        }
    }

    char text[WORD_CAP * 2];
    std::snprintf(text, sizeof text, "At: %s\nIn Function:  %s,  Line: %d",
                  bestBlock < sources.size() ? sources[bestBlock].c_str() : "",
                  symbols.empty() ? "" : symbols[function].name, bestLine);
    return done(text);
}

std::string LookupMapLocation(uint64_t address) {
    // The running address of InstallCrashHandler is compared with the map's entry for
    // CRASH_ANCHOR_NAME to get the load delta.
    return LookupMapLocationIn(CRASH_MAP_NAME, address, uint64_t(reinterpret_cast<uintptr_t>(&InstallCrashHandler)));
}

std::string BuildCrashReport(const platform::CrashInfo& info, const std::string& location) {
    char line[160];
    std::snprintf(line, sizeof line, "Exception at EIP=$%08llX: * %s *\n", static_cast<unsigned long long>(info.pc),
                  ExceptionName(info.code));
    std::string report = line;
    report += location;
    report += " ";
    // Only an access violation adds a second line with the direction of the access and the address
    // touched.
    if (info.code == platform::EXC_ACCESS_VIOLATION) {
        std::snprintf(line, sizeof line, "while attempting to %s memory at $%08llX\n",
                      info.accessWrite ? "write" : "read", static_cast<unsigned long long>(info.accessAddress));
        report += line;
    }
    return report;
}

int32_t CrashFilter(const platform::CrashInfo& info) {
    // exchange makes exactly one caller do the report, even when faults arrive on several threads
    // at once.
    if (crashEntered.exchange(true)) {
        // A fault inside the handler ends at once; a fault on another thread
        // waits while the first one reports and ends the program.
        if (crashOnThisThread) _exit(3);
        for (;;) pause();
    }
    crashOnThisThread = true;
    // Sound and input are stopped only when their hooks are set.
    if (shellHooks.shutdownSound) shellHooks.shutdownSound();
    if (shellHooks.shutdownInput) shellHooks.shutdownInput();
    ShutdownTimers();

    // The map is read after the other work has been stopped, so the map read competes with nothing
    // else.
    const std::string report = BuildCrashReport(info, LookupMapLocation(info.pc));
    const int32_t log = OpenFile(CRASH_LOG_NAME, "w");
    // A log file that cannot be opened is passed over; the box still shows the report.
    if (log >= 0) {
        WriteText(log, "%s", report.c_str());
        CloseFile(log);
    }
    CloseAllPaks();
    CloseAllFiles();
    // The display goes down where the box is shown: on the window's thread,
    // which takes the box over from a worker.
    platform::ShowUrgentMessageBox(ShutdownVideo, report.c_str(), CRASH_BOX_CAPTION,
                                   platform::MB_OK | platform::MB_ICONEXCLAMATION | platform::MB_SYSTEMMODAL |
                                       platform::MB_SETFOREGROUND | platform::MB_TOPMOST);
    // The lambda in InstallCrashHandler discards this value.
    return EXCEPTION_EXECUTE_HANDLER;
}

void InstallCrashHandler() {
    platform::InstallCrashSignals([](const platform::CrashInfo& info) { CrashFilter(info); });
}

void ResetCrashHandler() { crashEntered.store(false); }
