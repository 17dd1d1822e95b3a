/*
 * Holds the single-instance lock. InstanceLockPath gives the path, and the descriptor holding the
 * flock stays in lockFd until ReleaseInstanceLock.
 */
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace platform {
namespace {
std::atomic<int> lockFd{-1};
}

std::string InstanceLockPath(const char* name) {
    if (const char* f = std::getenv("NOLT_LOCK_FILE"); f && *f) return f;
    std::string file;
    // Spaces and slashes become dashes: "My Game" gives My-Game.lock under the runtime folder, or
    // /tmp/My-Game-1000.lock for uid 1000.
    for (const char* p = name; *p; ++p) file += (*p == ' ' || *p == '/') ? '-' : *p;
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) return std::string(r) + "/" + file + ".lock";
    return "/tmp/" + file + "-" + std::to_string(::getuid()) + ".lock";
}

bool AcquireInstanceLock(const char* name) {
    // If this process already holds the lock, calling again is a no-op that succeeds.
    if (lockFd.load() >= 0) return true;
    std::string path = InstanceLockPath(name);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd.store(fd);
    return true;
}

void ReleaseInstanceLock() {
    int fd = lockFd.exchange(-1);
    if (fd < 0) return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

}  // namespace platform
