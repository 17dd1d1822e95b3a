/*
 * Wraps POSIX descriptor calls for the file layer, retrying open, read, write and fsync on EINTR
 * and folding failures into -1. WriteFileDurably builds on FdWrite and FdClose, plus a private
 * Sync that fsyncs and reports each synced path to fileSyncedHook. With them it replaces a file
 * through a synced temporary and a rename.
 */
#include "platform/File.h"

#include <cerrno>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int FdOpenRead(const std::string& path, bool sequential) {
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    // Opening a folder read-only succeeds, so folders are turned away here; a failed fstat is
    // turned away the same way.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (sequential) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

int FdOpenCreate(const std::string& path, bool truncate) {
    int fd;
    do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0644);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? -1 : fd;
}

int64_t FdRead(int fd, void* buf, size_t n) {
    char* p = static_cast<char*>(buf);
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, p + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            // An error after some bytes have been read returns the partial count rather than -1.
            return got ? static_cast<int64_t>(got) : -1;
        }
        // r == 0 is the end of the file, and the short count is returned.
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(got);
}

int64_t FdWrite(int fd, const void* buf, size_t n) {
    const char* p = static_cast<const char*>(buf);
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::write(fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(n);
}

int64_t FdSeek(int fd, int64_t offset, Whence whence) {
    int w = whence == Whence::Set ? SEEK_SET : whence == Whence::Current ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(fd, static_cast<off_t>(offset), w);
    return r < 0 ? -1 : static_cast<int64_t>(r);
}

int64_t FdSize(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

int FdClose(int fd) {
    // Linux releases the descriptor even when close reports EINTR: never retry.
    return ::close(fd) == 0 ? 0 : -1;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void (*fileSyncedHook)(const std::string& path) = nullptr;

namespace {

bool Sync(int fd, const std::string& path) {
    int r;
    do r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    if (r != 0) return false;
    if (fileSyncedHook) fileSyncedHook(path);
    return true;
}

// a/b gives a, /b gives /, and a bare name gives the current folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool WriteFileDurably(const std::string& path, const void* data, size_t n, unsigned mode) {
    if (path.empty()) return false;
    // The temporary is named after the process: save.dat with pid 4242 writes save.dat.tmp4242, so
    // two processes do not share one temporary.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    int fd;
    do fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode_t(mode));
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    // The file is synced before the rename, so the new name never points at unwritten data.
    const bool written = FdWrite(fd, data, n) == int64_t(n) && Sync(fd, temp);
    const bool closed = FdClose(fd) == 0;
    // The rename is skipped when the write, the sync or the close failed.
    if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is only durable once the folder is on disk; when
    // that fails, the new file is still the one in place.
    const std::string folder = FolderOf(path);
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return true;
    Sync(dfd, folder);
    ::close(dfd);
    return true;
}

}  // namespace platform
