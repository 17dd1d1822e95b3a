/*
 * Keeps PAK archives and plain files in three fixed slot tables and hands out slot indexes as
 * handles. Opening an archive reads and checks its whole directory into the heap, and members are
 * then found by upper-cased name and read straight from the archive's descriptor at their recorded
 * offsets. Plain files are stdio streams whose slot becomes visible through an atomic flag once
 * stream and name are set. Every failing step asks the relevant error handler and loops while it
 * says yes, so a handler that always agrees keeps the call retrying. A member handle is only
 * usable while its archive slot stays open, and closing an archive clears its members first.
 */
#include "engine/Files.h"

#include <charconv>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/File.h"
#include "platform/Path.h"

// All three start null, so until InstallIoErrorHandler runs every failure is reported as declined
// and returns its code at once.
std::atomic<IoErrorHandler> pakErrorHandler{nullptr};
std::atomic<IoErrorHandler> fileErrorHandler{nullptr};
std::atomic<IoErrorHandler> defaultIoErrorHandler{nullptr};

// Static storage starts zeroed: no header reads "PAK" and no inUse flag is set, so every slot
// begins free.
PakArchive pakTable[PAK_SLOTS];
PakFile pakFileTable[PAK_FILE_SLOTS];
FileSlot fileTable[FILE_SLOTS];

// -1 never passes IsPakOpen, so a member call on one of these before its archive opens returns
// IO_HANDLE.
int32_t resourcePak = -1;
int32_t globalPak = -1;
int32_t scenePak = -1;
int32_t sceneDataPak = -1;

namespace {

// A null handler declines.
bool Ask(IoErrorHandler h, int32_t code, const char* name) { return h && h(code, name) != 0; }

// The header doubles as the in-use mark; comparing four bytes includes the NUL that follows "PAK".
bool IsPakOpen(int32_t slot) {
    return slot >= 0 && slot < PAK_SLOTS && std::memcmp(pakTable[slot].header, "PAK", 4) == 0;
}

// The acquire load pairs with the release store in OpenFile, so a thread that sees the flag also
// sees the stream and name.
bool IsFileOpen(int32_t slot) {
    return slot >= 0 && slot < FILE_SLOTS && fileTable[slot].inUse.load(std::memory_order_acquire) != 0;
}

// Little-endian decode; bytes 01 02 00 00 give 0x201 = 513.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// snprintf cuts a longer name to 259 characters and always ends it with a NUL.
void CopyName(char (&dst)[260], const char* src) { std::snprintf(dst, sizeof dst, "%s", src); }

// Sequential reads of the directory through one buffer, so that a directory of
// many short entries costs few system calls.
class DirectoryReader {
public:
    // Reads pass through a 16 KiB buffer and may run ahead of the directory into member data,
    // which is why OpenPak resets filePos.
    explicit DirectoryReader(int fd) : fd_(fd) {}
    bool Read(void* dst, size_t n) {
        uint8_t* out = static_cast<uint8_t*>(dst);
        while (n > 0) {
            // Refills only when the buffer is used up; a read that returns 0 or fails before n
            // bytes arrive makes Read false.
            if (pos_ == len_) {
                int64_t r = platform::FdRead(fd_, buf_, sizeof buf_);
                if (r <= 0) return false;
                pos_ = 0;
                len_ = static_cast<size_t>(r);
            }
            // Copies whatever is buffered up to n, so one field may span two refills.
            size_t k = len_ - pos_ < n ? len_ - pos_ : n;
            std::memcpy(out, buf_ + pos_, k);
            pos_ += k;
            out += k;
            n -= k;
        }
        return true;
    }

private:
    int fd_;
    size_t pos_ = 0, len_ = 0;
    uint8_t buf_[16384];
};

// Reads and checks header and directory. Every count, name length, offset and
// size is checked against the file before it is used; false for any archive
// that is short or malformed.
bool ReadDirectory(int fd, uint8_t (&header)[PAK_HEADER_SIZE], PakDirEntry*& dir, uint32_t& count,
                   uint64_t& fileSize) {
    int64_t size = platform::FdSize(fd);
    // A file shorter than the 16-byte header cannot be an archive.
    if (size < PAK_HEADER_SIZE) return false;
    fileSize = static_cast<uint64_t>(size);
    DirectoryReader in(fd);
    if (!in.Read(header, PAK_HEADER_SIZE) || std::memcmp(header, "PAK", 4) != 0) return false;
    count = Le32(header + 4);
    // The shortest entry is 12 bytes and a one-byte name.
    if (count > (fileSize - PAK_HEADER_SIZE) / 13) return false;
    // An empty archive has no directory array; nothrow turns a failed allocation into a false
    // return.
    dir = count ? new (std::nothrow) PakDirEntry[count] : nullptr;
    if (count && !dir) return false;
    for (uint32_t i = 0; i < count; ++i) {
        PakDirEntry& e = dir[i];
        std::memset(&e, 0, sizeof e);
        uint8_t fields[12];
        if (!in.Read(fields, sizeof fields)) break;
        e.offset = Le32(fields);
        e.size = Le32(fields + 4);
        e.nameLen = Le32(fields + 8);
        // nameLen counts the NUL, so 1..260 bytes fit name exactly.
        if (e.nameLen < 1 || e.nameLen > PAK_NAME_MAX) break;
        if (!in.Read(e.name, e.nameLen)) break;
        // The stored name must hold a NUL within its length, so strcmp in FindMember stays inside
        // the array.
        if (!std::memchr(e.name, 0, e.nameLen)) break;
        // Keeps every size representable as int32_t, which GetPakFileSize returns.
        if (e.size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) break;
        // Summed in 64 bits so offset + size cannot wrap past the check.
        if (static_cast<uint64_t>(e.offset) + e.size > fileSize) break;
        // Success is returned only after the last entry passes; any break leaves the loop and
        // frees the partial directory.
        if (i + 1 == count) return true;
    }
    if (count == 0) return true;
    delete[] dir;
    dir = nullptr;
    return false;
}

void ClearMember(PakFile& f) { std::memset(&f, 0, sizeof f); }

// The first directory entry equal to name upper-cased, or null.
const PakDirEntry* FindMember(const PakArchive& a, const char* name, char (&upper)[PAK_NAME_MAX]) {
    size_t len = std::strlen(name);
    // The copy is cut to 259 characters so upper always ends with a NUL, even for a name too long
    // to match.
    size_t n = len < PAK_NAME_MAX - 1 ? len : PAK_NAME_MAX - 1;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        upper[i] = static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c);
    }
    upper[n] = 0;
    // The upper-cased copy is still filled here, so the caller can name it in the error report.
    if (len >= PAK_NAME_MAX) return nullptr;  // longer than any stored name
    for (uint32_t i = 0; i < a.count; ++i)
        if (std::strcmp(a.directory[i].name, upper) == 0) return &a.directory[i];
    return nullptr;
}

// Space plus the control characters 9 through 13 (tab, newline, vertical tab, form feed, carriage
// return).
bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int SkipSpace(std::FILE* f) {
    int c;
    do c = std::getc(f);
    while (c != EOF && IsSpace(c));
    return c;
}

// Parses a field as unsigned and wraps a minus sign: "-5" gives 0 - 5 = 0xFFFFFFFB, which reads
// back as -5 through int32_t.
bool ScanInteger(std::FILE* f, int base, uint32_t& out) {
    int c = SkipSpace(f);
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::getc(f);
    }
    uint64_t v = 0;
    bool any = false;
    // A leading "0" already counts as a digit, so "0x" followed by no hex digit still yields 0;
    // "0x1F" gives 31.
    if (base == 16 && c == '0') {
        any = true;
        c = std::getc(f);
        if (c == 'x' || c == 'X') c = std::getc(f);
    }
    for (;; c = std::getc(f)) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        any = true;
    }
    // The first character that is not part of the number is pushed back for the next conversion.
    if (c != EOF) std::ungetc(c, f);
    if (!any) return false;
    // Only the low 32 bits of the 64-bit accumulator are kept.
    out = static_cast<uint32_t>(negative ? 0 - v : v);
    return true;
}

bool ScanFloat(std::FILE* f, float& out) {
    char text[64];
    size_t n = 0;
    int c = SkipSpace(f);
    bool digits = false, dot = false, exp = false;
    // Characters past the 63rd are dropped from text but still consumed from the stream.
    auto put = [&](int ch) {
        if (n + 1 < sizeof text) text[n++] = static_cast<char>(ch);
    };
    if (c == '+' || c == '-') {
        put(c);
        c = std::getc(f);
    }
    for (;; c = std::getc(f)) {
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !dot && !exp) {
            dot = true;
        } else if ((c == 'e' || c == 'E') && digits && !exp) {
            exp = true;
            put(c);
            c = std::getc(f);
            // The exponent letter is consumed and stored even when no digit follows; the trimming
            // below drops it from the number.
            if (c != '+' && c != '-') {
                if (c == EOF) break;
                if (c < '0' || c > '9') break;
            }
        } else {
            break;
        }
        put(c);
    }
    if (c != EOF) std::ungetc(c, f);
    if (!digits) return false;
    text[n] = 0;
    const char* p = text;
    bool negative = false;
    // The sign is stripped here because from_chars does not accept a leading '+', and it is put
    // back on the result.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    size_t len = std::strlen(p);
    // Example: "1.5e" or "2e+" trims to the mantissa, "1.5" or "2".
    if (len && (p[len - 1] == 'e' || p[len - 1] == 'E' || p[len - 1] == '+' || p[len - 1] == '-')) {
        // An exponent without digits: the number ends before it.
        const char* e = std::strpbrk(p, "eE");
        len = static_cast<size_t>(e - p);
    }
    float v = 0.0f;
    auto r = std::from_chars(p, p + len, v, std::chars_format::general);
    // Out of range maps by the exponent's sign: "1e999" becomes infinity, "1e-999" becomes 0.
    if (r.ec == std::errc::result_out_of_range) {
        const char* e = std::strpbrk(p, "eE");
        v = (e && e[1] == '-') ? 0.0f : std::numeric_limits<float>::infinity();
    }
    out = negative ? -v : v;
    return true;
}

}  // namespace

// Also resets the default, so a later SetFileErrorHandler(nullptr) returns to h.
void InstallIoErrorHandler(IoErrorHandler h) {
    defaultIoErrorHandler.store(h);
    pakErrorHandler.store(h);
    fileErrorHandler.store(h);
}

// Words of the error boxes; an unknown code gets an empty string rather than null.
const char* IoErrorWord(int32_t code) {
    switch (code) {
        case IO_READ: return "Read";
        case IO_SEEK: return "Seek";
        case IO_OPEN_FILE: return "Open File";
        case IO_OPEN_PAK: return "Open Pak";
        case IO_CLOSE: return "Close";
        case IO_HANDLE: return "Handle";
        case IO_EOF: return "EOF";
        case IO_WRITE: return "Write";
        case IO_FORMAT: return "Format Data";
        default: return "";
    }
}

// ---- Archives ----

int32_t OpenPak(const char* path, IoErrorHandler handler) {
    // Scans for a free slot; when all ten are taken the global handler is asked, and a yes rescans
    // in case another archive was closed meanwhile.
    int32_t slot;
    for (;;) {
        for (slot = 0; slot < PAK_SLOTS && IsPakOpen(slot); ++slot) {
        }
        if (slot < PAK_SLOTS) break;
        if (!Ask(pakErrorHandler.load(), IO_OPEN_PAK, path)) return IO_OPEN_PAK;
    }
    PakArchive& a = pakTable[slot];
    for (;;) {
        // Zeroing the header keeps the slot reading free while the attempt is under way or after
        // it fails.
        std::memset(a.header, 0, sizeof a.header);
        // The per-call handler wins over the global one and is kept for every later report on this
        // archive.
        a.handler = handler ? handler : pakErrorHandler.load();
        // Mapped again at each try: the file may have appeared meanwhile.
        int fd = platform::FdOpenRead(platform::MapPath(path), true);
        if (fd < 0) {
            if (Ask(a.handler, IO_OPEN_PAK, path)) continue;
            return IO_OPEN_PAK;
        }
        uint8_t header[PAK_HEADER_SIZE];
        PakDirEntry* dir = nullptr;
        uint32_t count = 0;
        uint64_t fileSize = 0;
        if (!ReadDirectory(fd, header, dir, count, fileSize)) {
            platform::FdClose(fd);
            if (Ask(a.handler, IO_OPEN_PAK, path)) continue;
            // A malformed archive reports IO_READ to the caller but IO_OPEN_PAK to the handler.
            return IO_READ;
        }
        a.fd = fd;
        // DirectoryReader left the descriptor wherever its last buffered read ended, so the first
        // member read must seek.
        a.filePos = -1;
        CopyName(a.path, path);
        a.directory = dir;
        a.count = count;
        a.fileSize = fileSize;
        // Written last: the slot turns in use only once fd, directory and size are all set.
        std::memcpy(a.header, header, sizeof header);  // the slot is in use from here
        return slot;
    }
}

int32_t ClosePak(int32_t slot) {
    if (slot < 0 || slot >= PAK_SLOTS) {
        Ask(pakErrorHandler.load(), IO_HANDLE, "ClosePak");
        return IO_HANDLE;
    }
    if (!IsPakOpen(slot)) return IO_HANDLE;
    PakArchive& a = pakTable[slot];
    // Members of this archive are cleared first, so their handles fail the inUse check rather than
    // reading a reused slot.
    for (PakFile& f : pakFileTable)
        if (f.inUse && f.archiveSlot == static_cast<uint32_t>(slot)) ClearMember(f);
    delete[] a.directory;
    a.directory = nullptr;
    a.count = 0;
    // The slot is free before the close result is known, so a failing close still releases it.
    std::memset(a.header, 0, sizeof a.header);
    int fd = a.fd;
    a.fd = -1;
    if (platform::FdClose(fd) != 0) {
        // The descriptor is gone whatever close said; a retry repeats the report.
        while (Ask(a.handler, IO_CLOSE, a.path)) {
        }
        return IO_CLOSE;
    }
    return 0;
}

void CloseAllPaks() {
    for (int s = 0; s < PAK_SLOTS; ++s) {
        if (!IsPakOpen(s)) continue;
        delete[] pakTable[s].directory;
        platform::FdClose(pakTable[s].fd);
    }
    // Zeroing both tables frees every archive and member slot at once.
    std::memset(pakTable, 0, sizeof pakTable);
    std::memset(pakFileTable, 0, sizeof pakFileTable);
}

void ReleasePakFiles() { CloseAllPaks(); }

int32_t OpenPakFile(int32_t slot, const char* name) {
    if (!IsPakOpen(slot)) {
        Ask(pakErrorHandler.load(), IO_HANDLE, "OpenPakFile");
        return IO_HANDLE;
    }
    PakArchive& a = pakTable[slot];
    int32_t h = 0;
    while (h < PAK_FILE_SLOTS && pakFileTable[h].inUse) ++h;
    if (h == PAK_FILE_SLOTS) {
        Ask(a.handler, IO_HANDLE, "OpenPakFile");
        return IO_HANDLE;
    }
    char upper[PAK_NAME_MAX];
    for (;;) {
        if (const PakDirEntry* e = FindMember(a, name, upper)) {
            PakFile& f = pakFileTable[h];
            ClearMember(f);
            f.entry = *e;
            f.archiveSlot = static_cast<uint32_t>(slot);
            f.inUse = 1;
            return h;
        }
        // The handler sees the upper-cased name; a yes repeats the lookup in the same directory.
        if (!Ask(a.handler, IO_OPEN_FILE, upper)) return IO_OPEN_FILE;
    }
}

int32_t ClosePakFile(int32_t handle) {
    if (handle < 0 || handle >= PAK_FILE_SLOTS) {
        Ask(pakErrorHandler.load(), IO_HANDLE, "ClosePakFile");
        return IO_HANDLE;
    }
    // Clearing an already free or never-opened handle is not an error.
    ClearMember(pakFileTable[handle]);
    return 0;
}

int32_t ReadPakFile(int32_t handle, void* dest, uint32_t n) {
    // A handle fails when out of range, not in use, belonging to a closed archive, or asked for
    // bytes with no destination ever given.
    if (handle < 0 || handle >= PAK_FILE_SLOTS || !pakFileTable[handle].inUse ||
        !IsPakOpen(static_cast<int32_t>(pakFileTable[handle].archiveSlot)) ||
        (!dest && !pakFileTable[handle].dest && n > 0)) {
        Ask(pakErrorHandler.load(), IO_HANDLE, "ReadPakFile");
        return IO_HANDLE;
    }
    PakFile& f = pakFileTable[handle];
    PakArchive& a = pakTable[f.archiveSlot];
    for (;;) {
        if (dest) f.dest = static_cast<uint8_t*>(dest);
        // A member at its end reports IO_EOF even for n = 0, which is why LoadPakFile returns
        // early for an empty member.
        if (f.pos >= f.entry.size) {
            Ask(a.handler, IO_EOF, f.entry.name);
            return IO_EOF;
        }
        if (n == 0) return 0;
        // Never past the member's end (the directory was checked against the file).
        uint32_t want = n < f.entry.size - f.pos ? n : f.entry.size - f.pos;
        int64_t target = static_cast<int64_t>(f.entry.offset) + f.pos;
        // filePos is shared by all members of one archive, so sequential reads of one member skip
        // the seek while reads interleaved between members seek each time.
        if (a.filePos != target) {
            if (platform::FdSeek(a.fd, target) != target) {
                a.filePos = -1;
                if (Ask(a.handler, IO_SEEK, f.entry.name)) continue;
                return IO_SEEK;
            }
            a.filePos = target;
        }
        // A short read counts as failure; pos and dest stay where they were, so a retry reads the
        // same span again.
        int64_t got = platform::FdRead(a.fd, f.dest, want);
        if (got == static_cast<int64_t>(want)) {
            a.filePos += want;
            f.pos += want;
            f.dest += want;
            return 0;
        }
        a.filePos = -1;  // so that the retry seeks again
        if (Ask(a.handler, IO_READ, f.entry.name)) continue;
        return IO_READ;
    }
}

int32_t GetPakFileSize(int32_t slot, const char* name) {
    int32_t h = OpenPakFile(slot, name);
    // Every open failure, including IO_HANDLE and IO_OPEN_FILE, is reported to the caller as
    // IO_OPEN_PAK.
    if (h < 0) return IO_OPEN_PAK;
    int32_t size = static_cast<int32_t>(pakFileTable[h].entry.size);
    ClosePakFile(h);
    return size;
}

int32_t LoadPakFile(int32_t slot, const char* name, void* dest, uint32_t max) {
    int32_t h = OpenPakFile(slot, name);
    if (h < 0) return IO_OPEN_PAK;
    uint32_t size = pakFileTable[h].entry.size;
    if (size == 0) return ClosePakFile(h);  // an empty member reads nothing
    // With n = 0 this only records dest as the continuation pointer; the piece reads below pass
    // null and advance it.
    ReadPakFile(h, dest, 0);
    // Example: a 10 MiB member with max 0 reads pieces of 4, 4 and 2 MiB; max 100 reads only the
    // first 100 bytes.
    uint32_t count = (max == 0 || max > size) ? size : max;
    while (count != 0) {
        uint32_t piece = count < PAK_PIECE ? count : PAK_PIECE;
        if (ReadPakFile(h, nullptr, piece) < 0) {
            ClosePakFile(h);
            return IO_READ;
        }
        count -= piece;
    }
    return ClosePakFile(h);
}

int32_t PakFileExists(int32_t slot, const char* name) {
    if (!IsPakOpen(slot)) {
        Ask(pakErrorHandler.load(), IO_HANDLE, "OpenPakFile");
        return IO_HANDLE;
    }
    char upper[PAK_NAME_MAX];
    // Lookup only: no member slot is taken and no handler is asked for a missing name.
    return FindMember(pakTable[slot], name, upper) ? 1 : 0;
}

// ---- Plain files ----

void SetFileErrorHandler(IoErrorHandler h) { fileErrorHandler.store(h ? h : defaultIoErrorHandler.load()); }

int32_t OpenFile(const char* name, const char* mode) {
    int32_t slot;
    for (;;) {
        // As in OpenPak, a full table asks the handler and a yes rescans.
        for (slot = 0; slot < FILE_SLOTS && IsFileOpen(slot); ++slot) {
        }
        if (slot < FILE_SLOTS) break;
        if (!Ask(fileErrorHandler.load(), IO_OPEN_FILE, name)) return IO_OPEN_FILE;
    }
    for (;;) {
        // The path is mapped again at every try, so a retry can find a file created meanwhile.
        const std::string hostPath = platform::MapPath(name);
        std::FILE* f = std::fopen(hostPath.c_str(), mode);
        // A directory opens as a stream here; it is no file of ours.
        if (f && !platform::IsRegularFile(hostPath)) {
            std::fclose(f);
            f = nullptr;
        }
        if (f) {
            FileSlot& s = fileTable[slot];
            s.stream = f;
            CopyName(s.name, name);
            // Release store after stream and name are written, so readers on another thread see a
            // complete slot.
            s.inUse.store(1, std::memory_order_release);
            return slot;
        }
        if (!Ask(fileErrorHandler.load(), IO_OPEN_FILE, name)) return IO_OPEN_FILE;
    }
}

int32_t CloseFile(int32_t slot) {
    if (!IsFileOpen(slot)) {
        Ask(fileErrorHandler.load(), IO_HANDLE, "CloseFile");
        return IO_HANDLE;
    }
    FileSlot& s = fileTable[slot];
    int r = std::fclose(s.stream);
    s.stream = nullptr;
    // The slot is freed before any report, yet its name stays readable for the handler.
    s.inUse.store(0, std::memory_order_release);
    if (r != 0) {
        // The stream is released whatever fclose said; a retry repeats the report.
        while (Ask(fileErrorHandler.load(), IO_CLOSE, s.name)) {
        }
        return IO_CLOSE;
    }
    return 0;
}

void CloseAllFiles() {
    for (FileSlot& s : fileTable) {
        // Streams are closed only for slots still marked in use; the close result is ignored.
        if (s.inUse.load() && s.stream) std::fclose(s.stream);
        s.stream = nullptr;
        s.inUse.store(0);
        s.name[0] = 0;
    }
}

int32_t ReadFile(int32_t slot, void* buf, int32_t n) {
    if (!IsFileOpen(slot)) {
        Ask(fileErrorHandler.load(), IO_HANDLE, "ReadFile");
        return IO_HANDLE;
    }
    // Zero and negative counts succeed without touching the stream.
    if (n < 1) return 0;
    FileSlot& s = fileTable[slot];
    for (;;) {
        size_t got = std::fread(buf, 1, static_cast<size_t>(n), s.stream);
        if (got == static_cast<size_t>(n)) return 0;
        if (!Ask(fileErrorHandler.load(), IO_READ, s.name)) return IO_READ;
        // Back to where the failed read began (this also clears end of file).
        if (std::fseek(s.stream, -static_cast<long>(got), SEEK_CUR) != 0) return IO_SEEK;
    }
}

int32_t ReadText(int32_t slot, const char* format, ...) {
    if (!IsFileOpen(slot)) {
        Ask(fileErrorHandler.load(), IO_HANDLE, "ReadText");
        return IO_HANDLE;
    }
    FileSlot& s = fileTable[slot];
    std::FILE* f = s.stream;
    // -7 and -9 boxes offer OK, not RETRY: both return their code.
    if (std::feof(f)) {
        Ask(fileErrorHandler.load(), IO_EOF, s.name);
        return IO_EOF;
    }
    // Static scratch space for skipped lines: fgets takes at most 4096 bytes of the line plus the
    // NUL.
    static char scratch[4097];
    va_list ap;
    va_start(ap, format);
    bool ok = true;
    // A failed conversion stops the walk, so the arguments of later conversions are never fetched.
    for (const char* p = format; *p && ok; ++p) {
        if (*p == '\n') {
            ok = std::fgets(scratch, sizeof scratch, f) != nullptr;
            continue;
        }
        if (*p != '%') continue;
        // OR-ing 0x20 lowercases an ASCII letter, so %D and %d match alike.
        char c = static_cast<char>(p[1] | 0x20);
        bool isLong = false;
        if (c == 'l') {
            char d = static_cast<char>(p[2] | 0x20);
            // "%l" followed by any other letter is no conversion; only the '%' is skipped and the
            // walk continues at the 'l'.
            if (d != 'x' && d != 'd' && d != 's') continue;
            isLong = true;
            c = d;
        }
        switch (c) {
            case 'c': {
                int ch = std::getc(f);
                if (ch == EOF)
                    ok = false;
                else
                    *va_arg(ap, char*) = static_cast<char>(ch);
                break;
            }
            case 'd':
            case 'x': {
                uint32_t v = 0;
                ok = ScanInteger(f, c == 'd' ? 10 : 16, v);
                if (c == 'd') {
                    // The pointer is fetched even when the scan fails, so the argument list stays
                    // in step with the format.
                    int32_t* out = va_arg(ap, int32_t*);
                    if (ok) *out = static_cast<int32_t>(v);
                } else {
                    uint32_t* out = va_arg(ap, uint32_t*);
                    if (ok) *out = v;
                }
                break;
            }
            case 'f': {
                float* out = va_arg(ap, float*);
                float v = 0.0f;
                ok = ScanFloat(f, v);
                if (ok) *out = v;
                break;
            }
            case 's': {
                char* out = va_arg(ap, char*);
                size_t cap = va_arg(ap, size_t);
                if (isLong) {
                    // fgets is given min(cap, 4097) bytes; a capacity of 0 or 1 fails because no
                    // character would fit.
                    int n = cap > 4097 ? 4097 : static_cast<int>(cap);
                    ok = n > 1 && std::fgets(out, n, f) != nullptr;
                    break;
                }
                int ch = SkipSpace(f);
                if (ch == EOF || cap == 0) {
                    ok = false;
                    break;
                }
                size_t n = 0;
                // Characters beyond cap - 1 are read and dropped: cap 4 and the word "ABCDEF"
                // store "ABC" and leave the stream after the F.
                for (; ch != EOF && !IsSpace(ch); ch = std::getc(f))
                    if (n + 1 < cap) out[n++] = static_cast<char>(ch);
                if (ch != EOF) std::ungetc(ch, f);
                out[n] = 0;
                break;
            }
            default:
                continue;  // not a conversion: skip the '%' only
        }
        // Skips the conversion letter, or "l" and its letter; the loop's ++p then moves past it.
        p += isLong ? 2 : 1;
    }
    va_end(ap);
    if (!ok) {
        Ask(fileErrorHandler.load(), IO_FORMAT, s.name);
        return IO_FORMAT;
    }
    return 0;
}

int32_t WriteText(int32_t slot, const char* format, ...) {
    if (!IsFileOpen(slot)) {
        Ask(fileErrorHandler.load(), IO_HANDLE, "WriteText");
        return IO_HANDLE;
    }
    FileSlot& s = fileTable[slot];
    va_list ap;
    va_start(ap, format);
    for (;;) {
        va_list copy;
        // vfprintf consumes the list it is given, so each attempt works on a fresh copy of the
        // arguments.
        va_copy(copy, ap);
        int r = std::vfprintf(s.stream, format, copy);
        va_end(copy);
        if (r >= 0) break;
        if (!Ask(fileErrorHandler.load(), IO_WRITE, s.name)) {
            va_end(ap);
            return IO_WRITE;
        }
    }
    va_end(ap);
    return 0;
}

int32_t SeekFile(int32_t slot, int64_t offset, int whence) {
    if (!IsFileOpen(slot)) {
        Ask(fileErrorHandler.load(), IO_HANDLE, "SeekFile");
        return IO_HANDLE;
    }
    FileSlot& s = fileTable[slot];
    // The loop repeats the same fseek while the handler says yes.
    while (std::fseek(s.stream, static_cast<long>(offset), whence) != 0)
        if (!Ask(fileErrorHandler.load(), IO_SEEK, s.name)) return IO_SEEK;
    return 0;
}

int32_t IsEndOfFile(int32_t slot) {
    if (!IsFileOpen(slot)) {
        Ask(fileErrorHandler.load(), IO_HANDLE, "End Of File");
        return IO_HANDLE;
    }
    // Reports the stream's end-of-file indicator, not whether the position is at the end.
    return std::feof(fileTable[slot].stream) ? 1 : 0;
}

int64_t GetFileSizeByName(const char* name) {
    int fd;
    while ((fd = platform::FdOpenRead(platform::MapPath(name))) < 0)
        if (!Ask(fileErrorHandler.load(), IO_OPEN_FILE, name)) return IO_OPEN_FILE;
    int64_t size = platform::FdSize(fd);
    // The size already read is dropped when the close fails, and the caller gets IO_CLOSE.
    if (platform::FdClose(fd) != 0) {
        while (Ask(fileErrorHandler.load(), IO_CLOSE, name)) {
        }
        return IO_CLOSE;
    }
    return size;
}

int32_t FileExists(const char* name) {
    const std::string hostPath = platform::MapPath(name);
    // The regular-file test runs first, so a directory answers 0 even though it might open.
    if (!platform::IsRegularFile(hostPath)) return 0;
    int fd = platform::FdOpenRead(hostPath);
    if (fd < 0) return 0;
    // Opening proves that the file is readable; the close result does not change the answer.
    platform::FdClose(fd);
    return 1;
}

int64_t LoadFile(const char* name, void* dest, uint32_t max) {
    int32_t slot = OpenFile(name, "rb");
    if (slot < 0) return IO_OPEN_FILE;
    std::FILE* f = fileTable[slot].stream;
    int64_t length = -1;
    // The length comes from seeking to the end; the handler is told IO_SEEK when that or the
    // return to the start fails, and the caller gets IO_READ.
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        Ask(fileErrorHandler.load(), IO_SEEK, name);
        CloseFile(slot);
        return IO_READ;
    }
    // Example: a 10-byte file with max 4 reads 4 bytes but still returns 10.
    uint64_t count = (max == 0 || max > static_cast<uint64_t>(length)) ? static_cast<uint64_t>(length) : max;
    uint8_t* p = static_cast<uint8_t*>(dest);
    while (count != 0) {
        // Pieces of at most 4 MiB always fit ReadFile's int32_t count.
        uint32_t piece = count < PAK_PIECE ? static_cast<uint32_t>(count) : PAK_PIECE;
        if (ReadFile(slot, p, static_cast<int32_t>(piece)) < 0) {
            CloseFile(slot);
            return IO_READ;
        }
        p += piece;
        count -= piece;
    }
    CloseFile(slot);
    return length;
}

void ResetFiles() {
    CloseAllPaks();
    CloseAllFiles();
}
