// The file layer: named members of PAK archives and plain files below the
// data directory, as small integer handles into three fixed slot tables.
// Every failure is reported to an error handler that is asked whether to try
// again; functions return 0 or a non-negative value on success, else one of
// the codes below.
//
// PAK archive (little-endian): "PAK\0", u32 count, 8 unused bytes, then count
// directory entries {u32 offset, u32 size, u32 nameLen, nameLen name bytes,
// the NUL included}. Member data lies at its absolute offset.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>

// Error codes of the file layer.
constexpr int32_t IO_READ = -1;
constexpr int32_t IO_SEEK = -2;
constexpr int32_t IO_OPEN_FILE = -3;
constexpr int32_t IO_OPEN_PAK = -4;
constexpr int32_t IO_CLOSE = -5;
constexpr int32_t IO_HANDLE = -6;
constexpr int32_t IO_EOF = -7;
constexpr int32_t IO_WRITE = -8;
constexpr int32_t IO_FORMAT = -9;

constexpr int PAK_SLOTS = 10;
constexpr int PAK_FILE_SLOTS = 100;
constexpr int FILE_SLOTS = 10;
constexpr int PAK_NAME_MAX = 260;   // directory name bytes, the NUL included
constexpr int PAK_HEADER_SIZE = 16;
// LoadPakFile and LoadFile read in pieces of this size: large enough that the
// system calls cost little beside the copy.
constexpr uint32_t PAK_PIECE = 4u << 20;

// Given an error code and a file, member or function name; nonzero = try again.
using IoErrorHandler = uint8_t (*)(int32_t code, const char* name);

// The handler of archives and members, and the one of plain files. Both start
// null (a null handler declines at once); the shell installs IoErrorDialog in
// both with InstallIoErrorHandler. Plain-file reads run on the sound worker
// too, hence atomics.
extern std::atomic<IoErrorHandler> pakErrorHandler;
extern std::atomic<IoErrorHandler> fileErrorHandler;
// What SetFileErrorHandler(nullptr) restores.
extern std::atomic<IoErrorHandler> defaultIoErrorHandler;

// defaultIoErrorHandler, pakErrorHandler and fileErrorHandler := h.
void InstallIoErrorHandler(IoErrorHandler h);

// The word of an error kind as the boxes name it ("Read", "Seek", "Open File",
// "Open Pak", "Close", "Handle", "EOF", "Write", "Format Data"); "" for
// any other code.
const char* IoErrorWord(int32_t code);

struct PakDirEntry {
    uint32_t offset;  // absolute position of the member's first byte
    uint32_t size;
    uint32_t nameLen;  // name bytes in the archive, the NUL included
    char name[PAK_NAME_MAX];
};

struct PakArchive {
    uint8_t header[PAK_HEADER_SIZE];  // the slot is in use while this reads "PAK"
    int32_t fd;
    int64_t filePos;  // where the layer last left the descriptor; -1 = must seek
    char path[260];
    IoErrorHandler handler;
    PakDirEntry* directory;  // count records, heap
    uint32_t count;
    uint64_t fileSize;
};

struct PakFile {
    PakDirEntry entry;
    uint32_t pos;  // read position inside the member
    uint32_t archiveSlot;
    uint8_t* dest;  // where the next read without a destination continues
    uint8_t inUse;  // own flag, so that an empty member is a valid handle
};

struct FileSlot {
    std::FILE* stream;
    std::atomic<uint32_t> inUse;
    char name[260];
};

extern PakArchive pakTable[PAK_SLOTS];
extern PakFile pakFileTable[PAK_FILE_SLOTS];
extern FileSlot fileTable[FILE_SLOTS];

// The four archives in use, as slots of pakTable (-1 while not open): the
// game session start-up and the scene cycle open them.
extern int32_t resourcePak;
extern int32_t globalPak;
extern int32_t scenePak;
extern int32_t sceneDataPak;

// ---- Archives and members (main thread only) ----

// Archive slot 0..9, or -4 (open failed, no free slot) / -1 (header or
// directory unreadable or malformed). handler null = pakErrorHandler.
int32_t OpenPak(const char* path, IoErrorHandler handler);
// 0, -5, -6. Closes the archive's members too.
int32_t ClosePak(int32_t slot);
// Closes every archive without error handling and zeroes both tables.
void CloseAllPaks();
// The exit step that calls CloseAllPaks.
void ReleasePakFiles();

// Member handle 0..99, -3 (not in the archive), -6. The name is looked up
// upper-cased (ASCII); the caller's string is not changed.
int32_t OpenPakFile(int32_t slot, const char* name);
// 0, -6.
int32_t ClosePakFile(int32_t handle);
// 0, -1, -2, -6, -7. A non-null dest sets the continuation pointer first;
// n = 0 only sets it. Reads never go past the member's end.
int32_t ReadPakFile(int32_t handle, void* dest, uint32_t n);
// The member's size, or -4 when it cannot be opened.
int32_t GetPakFileSize(int32_t slot, const char* name);
// 0, -4 (open failed), -1 (a read failed). The whole member (max 0 or larger
// than the size) or its first max bytes into dest. An empty member reads 0
// bytes.
int32_t LoadPakFile(int32_t slot, const char* name, void* dest, uint32_t max);
// 1 when the directory holds the name (upper-cased), 0 when not, -6 when the
// slot is not an open archive. A missing name asks no handler.
int32_t PakFileExists(int32_t slot, const char* name);

// ---- Plain files (stdio streams; names go through platform::MapPath) ----

// fileErrorHandler := h, or defaultIoErrorHandler when h is null.
void SetFileErrorHandler(IoErrorHandler h);
// Slot 0..9 or -3. mode is an fopen mode ("rb", "wb", "r", ...).
int32_t OpenFile(const char* name, const char* mode);
// 0, -5, -6.
int32_t CloseFile(int32_t slot);
// Closes every open stream without error handling (exit path only).
void CloseAllFiles();
// 0, -1, -2, -6; n below 1 reads nothing. A retried short read starts again
// where the failed read began.
int32_t ReadFile(int32_t slot, void* buf, int32_t n);
// Formatted reading; 0, -6, -7, -9. The format is walked once: a newline drops
// the rest of the current line; %c (char*), %d (int32_t*), %x (uint32_t*),
// %f (float*), %ld (int32_t*), %lx (uint32_t*) read one field; %s reads one
// blank-separated word and %ls one line (newline included, at most 4096
// bytes): both take a char* followed by its size_t capacity, and a longer word
// or line is cut to fit (the rest of a word is skipped). Letters in either
// case. Other characters are skipped.
int32_t ReadText(int32_t slot, const char* format, ...);
// vfprintf; 0, -6, -8.
int32_t WriteText(int32_t slot, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// fseek; 0, -2, -6. whence: SEEK_SET, SEEK_CUR, SEEK_END.
int32_t SeekFile(int32_t slot, int64_t offset, int whence);
// Nonzero when the end-of-file indicator is set, 0 when not, -6 bad slot.
int32_t IsEndOfFile(int32_t slot);
// Length in bytes, -3 (open failed), -5 (close failed).
int64_t GetFileSizeByName(const char* name);
// 1 when name is a regular file that can be opened for reading, else 0.
// Never asks a handler.
int32_t FileExists(const char* name);
// The file's whole length, -3 (open failed), -1 (a read failed). Reads
// min(max, length) bytes (max 0: the whole file) into dest.
int64_t LoadFile(const char* name, void* dest, uint32_t max);

// Closes every archive and plain file and clears all three tables (tests).
void ResetFiles();
