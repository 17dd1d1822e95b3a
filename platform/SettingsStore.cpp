/*
 * Stores registry-like keys in one text file of "[section]" headers followed by "name"=typed-value
 * lines. Each open parses the whole file into a Store (section, then name, then value) and copies
 * one section into SettingsKey.values, and every read is answered from that copy. Each write
 * changes the copy, and Save then re-reads the file, replaces that one section, formats everything
 * and writes the file durably. Other sections written meanwhile survive, while this key's section
 * is overwritten by its in-memory copy.
 */
#include "platform/SettingsStore.h"

#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Reading stops once the text passes 1 MiB. Because the check follows each append, the text can
// overshoot by up to one 4096-byte chunk.
constexpr size_t MAX_STORE_SIZE = 1 << 20;

using Store = std::map<std::string, std::map<std::string, SettingValue>>;

// Returns true whenever the file opened, even if a read error ended the loop; whatever arrived is
// parsed.
bool ReadWholeFile(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // Reads interrupted by a signal are retried; end of file and other errors end the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > MAX_STORE_SIZE) break;
    }
    ::close(fd);
    return true;
}

// Returns -1 for a non-hex character, which callers use both to reject input and to stop loops.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Quoted text with \\, \" and \xHH escapes; pos starts after the opening quote.
bool ParseQuoted(const std::string& s, size_t& pos, std::string& out) {
    // On success pos lies just past the closing quote. An escape other than \x keeps the next
    // character as it is, so \n yields 'n'. A missing closing quote or a short \x returns false
    // and the line is dropped.
    out.clear();
    while (pos < s.size()) {
        char c = s[pos++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= s.size()) return false;
        char e = s[pos++];
        if (e == 'x') {
            if (pos + 2 > s.size()) return false;
            int hi = HexDigit(s[pos]), lo = HexDigit(s[pos + 1]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
        } else {
            out += e;
        }
    }
    return false;
}

// section carries over from line to line. Lines starting with ';' or '#' are comments, and a
// header takes the text between '[' and the last ']'. A value line outside any section or not
// starting with a quote is ignored. No spaces are allowed around '='.
void ParseLine(const std::string& line, std::string& section, Store& store) {
    size_t b = line.find_first_not_of(" \t\r");
    if (b == std::string::npos || line[b] == ';' || line[b] == '#') return;
    if (line[b] == '[') {
        size_t e = line.rfind(']');
        if (e != std::string::npos && e > b) {
            section = line.substr(b + 1, e - b - 1);
            // Creates the section even with no values, so OpenSettingsKey finds an empty key.
            store[section];
        }
        return;
    }
    if (line[b] != '"' || section.empty()) return;
    size_t pos = b + 1;
    std::string name;
    if (!ParseQuoted(line, pos, name) || pos >= line.size() || line[pos] != '=') return;
    ++pos;
    SettingValue v;
    if (line.compare(pos, 1, "\"") == 0) {
        ++pos;
        if (!ParseQuoted(line, pos, v.bytes)) return;
        v.type = SettingType::String;
    } else if (line.compare(pos, 6, "dword:") == 0) {
        pos += 6;
        uint32_t x = 0;
        int digits = 0;
        // Takes at most 8 hex digits and ignores any that follow. Example: "dword:0000012c" gives
        // x = 300, stored as bytes 2c 01 00 00.
        for (; pos < line.size() && HexDigit(line[pos]) >= 0 && digits < 8; ++pos, ++digits)
            x = x * 16 + static_cast<uint32_t>(HexDigit(line[pos]));
        // "dword:" with no digits drops the line.
        if (digits == 0) return;
        v.type = SettingType::Dword;
        for (int i = 0; i < 4; ++i) v.bytes += static_cast<char>((x >> (8 * i)) & 0xFF);
    } else if (line.compare(pos, 4, "hex:") == 0) {
        pos += 4;
        v.type = SettingType::Binary;
        // Reads byte pairs with optional commas and stops at the first non-hex pair. "hex:0a,ff"
        // gives bytes 0x0a 0xff, and "hex:" alone gives an empty value.
        while (pos + 1 < line.size() && HexDigit(line[pos]) >= 0 && HexDigit(line[pos + 1]) >= 0) {
            v.bytes += static_cast<char>(HexDigit(line[pos]) * 16 + HexDigit(line[pos + 1]));
            pos += 2;
            if (pos < line.size() && line[pos] == ',') ++pos;
        }
    } else {
        return;
    }
    // A later line with the same section and name replaces the earlier value.
    store[section][name] = std::move(v);
}

// Returns false only when the file cannot be opened; malformed lines are skipped silently.
bool LoadStore(const std::string& path, Store& store) {
    std::string text;
    if (!ReadWholeFile(path, text)) return false;
    std::string section;
    size_t start = 0;
    // A '\r' before '\n' does no harm: leading ones are skipped, and value parsing stops before
    // trailing ones.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ParseLine(text.substr(start, end - start), section, store);
        start = end + 1;
    }
    return true;
}

// Escapes backslash and quote, and writes control bytes and DEL as \xHH, so every value stays on
// one line. Bytes 0x80 and above are written as they are, so ParseQuoted reads back the same
// bytes.
void Quote(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buf[5];
            // buf holds backslash, 'x', two hex digits and the NUL.
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// std::map iteration orders sections and names, so the same store always formats to the same text.
std::string Format(const Store& store) {
    std::string out = "; Nolt Belvari settings\n";
    for (const auto& [section, values] : store) {
        out += "\n[" + section + "]\n";
        for (const auto& [name, v] : values) {
            Quote(out, name);
            out += '=';
            char buf[16];
            switch (v.type) {
            case SettingType::String:
                Quote(out, v.bytes);
                break;
            case SettingType::Dword: {
                uint32_t x = 0;
                // Missing bytes count as zero, so a short Dword value still formats.
                for (size_t i = 0; i < 4 && i < v.bytes.size(); ++i)
                    x |= static_cast<uint32_t>(static_cast<unsigned char>(v.bytes[i])) << (8 * i);
                // "dword:" plus 8 digits and the NUL fits the 16-byte buffer.
                std::snprintf(buf, sizeof buf, "dword:%08x", x);
                out += buf;
                break;
            }
            case SettingType::Binary:
                out += "hex:";
                for (size_t i = 0; i < v.bytes.size(); ++i) {
                    std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", static_cast<unsigned char>(v.bytes[i]));
                    out += buf;
                }
                break;
            }
            out += '\n';
        }
    }
    return out;
}

// "a/b" gives "a", "/a" gives "/", and "a" gives ".".
std::string DirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A store marked read-only stays read-only even for a superuser.
bool Writable(const std::string& path) {
    struct stat st;
    // The directory must be writable too, because the file is replaced rather than edited in
    // place.
    if (::stat(path.c_str(), &st) != 0 || (st.st_mode & 0222) == 0) return false;
    return ::access(path.c_str(), W_OK) == 0 && ::access(DirOf(path).c_str(), W_OK) == 0;
}

// Creates parents first, recursively, with mode 0700. An existing non-directory fails, and EEXIST
// is accepted in case another process created the directory meanwhile.
bool MakeDirs(const std::string& dir) {
    if (dir.empty() || dir == "/" || dir == ".") return true;
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (!MakeDirs(DirOf(dir))) return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Re-reads the file so that values other programs wrote meanwhile are kept.
bool Save(SettingsKey& key) {
    if (!key.writable) return false;
    Store store;
    // A failed load starts from an empty store, so a missing file is simply created.
    LoadStore(key.file, store);
    // This key's whole section comes from memory; every other section comes from disk.
    store[key.name] = key.values;
    const std::string text = Format(store);
    // The file is created or replaced with mode 0600.
    return WriteFileDurably(key.file, text.data(), text.size(), 0600);
}

// The type must match: a Dword read of a String value reports it as missing.
const SettingValue* Find(const SettingsKey& key, const char* value, SettingType type) {
    auto it = key.values.find(value);
    if (it == key.values.end() || it->second.type != type) return nullptr;
    return &it->second;
}

}  // namespace

// Precedence: NOLT_SETTINGS_FILE, then XDG_CONFIG_HOME, then HOME/.config, then ".config" relative
// to the working directory. An empty variable counts as unset.
std::string SettingsFilePath() {
    if (const char* f = std::getenv("NOLT_SETTINGS_FILE"); f && *f) return f;
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.config";
    else
        base = ".config";
    return base + "/nolt-belvari/settings.reg";
}

bool OpenSettingsKey(SettingsKey& key, const char* keyName, bool writeAccess) {
    // Reset first, so a failed open leaves the key empty and not writable.
    key = SettingsKey{};
    key.file = SettingsFilePath();
    key.name = keyName;
    Store store;
    if (!LoadStore(key.file, store)) return false;
    auto it = store.find(keyName);
    if (it == store.end()) return false;
    // Write access is checked only after the key was found, so a missing key reports false either
    // way.
    if (writeAccess && !Writable(key.file)) return false;
    key.values = it->second;
    key.writable = writeAccess;
    return true;
}

bool CreateSettingsKey(SettingsKey& key, const char* keyName) {
    // Any failure of the writable open falls through, and the load is repeated to tell a missing
    // file from a missing key or an unwritable store.
    if (OpenSettingsKey(key, keyName, true)) return true;
    key = SettingsKey{};
    key.file = SettingsFilePath();
    key.name = keyName;
    Store store;
    bool exists = LoadStore(key.file, store);
    if (exists && !Writable(key.file)) return false;
    if (!exists && !MakeDirs(DirOf(key.file))) return false;
    // Empty unless the key appeared after the open attempt.
    key.values = store[keyName];
    key.writable = true;
    // Saves at once, so the key exists on disk even before any value is written.
    return Save(key);
}

bool SettingExists(const SettingsKey& key, const char* value) { return key.values.count(value) != 0; }

bool ReadSettingString(const SettingsKey& key, const char* value, char* out, size_t cap) {
    const SettingValue* v = Find(key, value, SettingType::String);
    // cap must hold the bytes plus the NUL: a 5-byte string needs cap 6. A cap of 0 always fails.
    if (!v || cap == 0 || v->bytes.size() + 1 > cap) return false;
    std::memcpy(out, v->bytes.data(), v->bytes.size());
    out[v->bytes.size()] = '\0';
    return true;
}

bool ReadSettingDword(const SettingsKey& key, const char* value, uint32_t& out) {
    const SettingValue* v = Find(key, value, SettingType::Dword);
    // Requires exactly four bytes and assembles them little-endian: 2c 01 00 00 gives 300.
    if (!v || v->bytes.size() != 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) out |= static_cast<uint32_t>(static_cast<unsigned char>(v->bytes[i])) << (8 * i);
    return true;
}

bool ReadSettingBinary(const SettingsKey& key, const char* value, uint8_t* out, size_t cap, size_t& length) {
    length = 0;
    const SettingValue* v = Find(key, value, SettingType::Binary);
    // On failure length stays 0 and out is untouched.
    if (!v || v->bytes.size() > cap) return false;
    // Skipping the copy for an empty value means out is not touched when there is nothing to copy.
    if (!v->bytes.empty()) std::memcpy(out, v->bytes.data(), v->bytes.size());
    length = v->bytes.size();
    return true;
}

bool WriteSettingString(SettingsKey& key, const char* value, const char* text) {
    if (!key.writable) return false;
    // The text is stored up to its first NUL. The copy changes before Save, so if Save fails the
    // copy keeps the new value while the file does not.
    key.values[value] = {SettingType::String, text};
    return Save(key);
}

bool WriteSettingDword(SettingsKey& key, const char* value, uint32_t v) {
    if (!key.writable) return false;
    std::string b;
    // Splits v into four little-endian bytes, matching ReadSettingDword and Format.
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    key.values[value] = {SettingType::Dword, b};
    return Save(key);
}

bool WriteSettingBinary(SettingsKey& key, const char* value, const uint8_t* data, size_t length) {
    if (!key.writable) return false;
    // A length of 0 stores an empty Binary value.
    key.values[value] = {SettingType::Binary, std::string(reinterpret_cast<const char*>(data), length)};
    return Save(key);
}

}  // namespace platform
