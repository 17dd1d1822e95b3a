// Descriptor-level file access for the file layer. Paths are host paths
// (already mapped with MapPath). Every call retries interrupted system calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A descriptor, or -1. sequential hints the kernel that reads go forward.
int FdOpenRead(const std::string& path, bool sequential = false);
// Opens for writing, creating the file (mode 0644) and emptying it when
// truncate is set. A descriptor, or -1.
int FdOpenCreate(const std::string& path, bool truncate = true);
// Reads until n bytes, the end of the file or an error. The bytes read, or -1
// when an error came before any byte.
int64_t FdRead(int fd, void* buf, size_t n);
// Writes all n bytes. n, or -1.
int64_t FdWrite(int fd, const void* buf, size_t n);
enum class Whence { Set, Current, End };
// The new position, or -1.
int64_t FdSeek(int fd, int64_t offset, Whence whence = Whence::Set);
// The file's length, or -1.
int64_t FdSize(int fd);
// 0, or -1.
int FdClose(int fd);
// True when path names a regular file (links followed).
bool IsRegularFile(const std::string& path);

// Replaces path by the n bytes so that a crash or power loss at any moment
// leaves either the old file or the whole new one: the bytes go to a
// temporary file next to it (created with mode, links not followed), which is
// synced, renamed over path, and then the folder is synced. False, with
// path untouched, when a step up to the rename fails. True once path holds
// the new bytes, also when the folder cannot be synced after the rename:
// the new file is in place, only its rename is then left to the system to
// put on the disk.
bool WriteFileDurably(const std::string& path, const void* data, size_t n, unsigned mode = 0644);
// Test hook: called with each path WriteFileDurably synced (the temporary
// file, then the folder).
extern void (*fileSyncedHook)(const std::string& path);

}  // namespace platform
