/*
 * Starts a program directly with posix_spawn. The name is mapped to a host path and joined to
 * workDir when relative. It is then checked for existence and execute permission, and spawned with
 * only argv[0] and the current environment. Errors errno reports become the shell's codes through
 * FromErrno.
 */
#include "platform/Process.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/Path.h"

extern char** environ;

namespace platform {

namespace {

// 42 is above 32, so callers read it as started.
constexpr int32_t SE_STARTED = 42;
constexpr int32_t SE_FILE_NOT_FOUND = 2;
constexpr int32_t SE_ACCESS_DENIED = 5;
constexpr int32_t SE_FAILED = 31;

int32_t FromErrno(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return SE_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return SE_ACCESS_DENIED;
    default:
        return SE_FAILED;
    }
}

}  // namespace

int32_t ShellOpen(const char* file, const char* workDir) {
    if (!file || !*file) return SE_FILE_NOT_FOUND;
    std::string path = file;
    std::string dir;
    if (workDir && *workDir) {
        dir = MapPath(workDir);
        for (char& c : path)
            if (c == '\\') c = '/';
        // The relative test runs after backslashes became '/', so "bin\\game" is joined onto dir.
        if (path[0] != '/') path = dir + "/" + path;
    }
    path = MapPath(path.c_str());
    // Existence is checked before execute permission, so not-found and access-denied come out as
    // different codes.
    if (access(path.c_str(), F_OK) != 0) return FromErrno(errno);
    if (access(path.c_str(), X_OK) != 0) return SE_ACCESS_DENIED;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child changes into dir; the caller's working directory stays as it is.
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::string arg0 = path;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child is not waited for; success only means it was spawned.
    return rc == 0 ? SE_STARTED : FromErrno(rc);
}

}  // namespace platform
