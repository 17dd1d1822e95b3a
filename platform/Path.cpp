/*
 * Maps DOS-style names to host paths. MapPath turns backslashes into slashes and returns the name
 * at once when it already exists. Otherwise it walks the name one component at a time and swaps
 * each missing component for a case-insensitive match in its parent directory, using
 * MatchComponent and EqualNoCase. After the first component that cannot be found, the rest are
 * appended as given, with no further directory reads.
 */
#include "platform/Path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

namespace platform {
namespace {

// lstat rather than stat, so a dangling symlink still counts as existing.
bool Exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Only ASCII letters fold (lowercase minus 32); bytes 0x80 and above must match exactly. The
// result is true only when both strings end at the same index, so "ab" does not match "abc".
bool EqualNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return i == a.size() && b[i] == 0;
}

// The entry of dir whose name equals comp ignoring case, or comp itself.
std::string MatchComponent(const std::string& dir, const std::string& comp) {
    // An empty dir means the first component of a relative path, which is looked up in the current
    // directory.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return comp;
    std::string found = comp;
    // When several entries differ only in case, the first one in readdir order wins.
    while (struct dirent* e = ::readdir(d)) {
        if (EqualNoCase(comp, e->d_name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

std::string MapPath(const std::string& name) {
    std::string p = name;
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty() || Exists(p)) return p;

    std::string out;
    size_t pos = 0;
    if (p[0] == '/') {
        out = "/";
        pos = 1;
    }
    bool resolved = true;  // every component so far exists
    // The `<=` lets the final component run even after a trailing slash. Example: "DATA\\Map.DAT"
    // with only "data/map.dat" on disk: "DATA" becomes "data", then "Map.DAT" is looked up in
    // "data/" and becomes "map.dat".
    while (pos <= p.size()) {
        size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        std::string comp = p.substr(pos, next - pos);
        // Empty and dot components are copied without any lookup.
        if (comp.empty() || comp == "." || comp == "..") {
            if (!comp.empty()) out += comp;
        } else {
            std::string dir = out;
            // dir ends in '/' here, so dir + comp is the full candidate path.
            if (resolved && !Exists(dir + comp)) {
                comp = MatchComponent(dir, comp);
                if (!Exists(dir + comp)) resolved = false;
            }
            out += comp;
        }
        if (next < p.size()) out += '/';
        pos = next + 1;
    }
    return out;
}

}  // namespace platform
