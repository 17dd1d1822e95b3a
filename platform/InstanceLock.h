// One running game at a time: an exclusive flock on a lock file
// (NOLT_LOCK_FILE, else $XDG_RUNTIME_DIR, else /tmp). The kernel drops the
// lock with the process, so a crash leaves nothing stale behind.
#pragma once
#include <string>

namespace platform {

std::string InstanceLockPath(const char* name);
// false when another process (or another open of the file) holds the lock.
bool AcquireInstanceLock(const char* name);
void ReleaseInstanceLock();

}  // namespace platform
