/*
 * Lists a folder with readdir and keeps the entries whose names match the prefix, ignoring ASCII
 * case, and that stat (links followed) shows to be regular files, then sorts them.
 */
#include "platform/Directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace platform {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool HasPrefix(const std::string& name, const std::string& prefix) {
    if (name.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(name[i]) != Lower(prefix[i])) return false;
    return true;
}

}  // namespace

std::vector<std::string> ListDirectory(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> out;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // An empty prefix matches every name; '.' and '..' then fall to the regular-file test.
        if (!HasPrefix(name, prefix)) continue;
        struct stat st {};
        const std::string full = (dir.empty() ? std::string(".") : dir) + "/" + name;
        // A name that cannot be stat'ed is left out.
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(name);
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace platform
