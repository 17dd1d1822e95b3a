/*
 * Builds a PAK archive in memory and writes it out. The archive is a 16-byte header (tag, member
 * count, eight zero bytes), then one directory entry per member (data offset, data size, name
 * length with its NUL, the name and a NUL), then all member data in the same order.
 * PakEntryPosition gives both the directory layout BuildPak writes and the start of the data. Raw
 * whole-file read and write helpers sit beside it.
 */
#include "tools/lib/Pak.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/Files.h"
#include "tools/lib/Bytes.h"

namespace nbtools {
namespace {

// Only ASCII a–z change, so the length never changes. That keeps PakEntryPosition, which measures
// the given names, in step with the stored ones.
std::string StoredName(const std::string& name, const PakWriteOptions& options) {
    std::string s = name;
    if (options.upperCaseNames)
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

}  // namespace

size_t PakEntryPosition(const std::vector<PakMember>& members, size_t i) {
    size_t pos = PAK_HEADER_SIZE;
    // Each entry is 12 bytes of fields plus the name and its NUL. For example, names "A" and "BC"
    // put entry 0 at 16, entry 1 at 30 and the data at 45. An i past the end gives the directory's
    // end.
    for (size_t k = 0; k < i && k < members.size(); ++k) pos += 12 + members[k].name.size() + 1;
    return pos;
}

std::vector<uint8_t> BuildPak(const std::vector<PakMember>& members, const PakWriteOptions& options,
                              std::string* error) {
    // Member data begins right after the directory, so the first offset is this value.
    uint64_t dataPos = PakEntryPosition(members, members.size());
    uint64_t total = dataPos;
    for (const PakMember& m : members) {
        // The length field counts the NUL, so the name plus one must fit PAK_NAME_MAX.
        if (m.name.size() + 1 > static_cast<size_t>(PAK_NAME_MAX)) {
            if (error) *error = "member name longer than 259 bytes: " + m.name;
            return {};
        }
        total += m.data.size();
    }
    // Offsets and sizes are 32-bit fields, so the whole archive must fit in them.
    if (total > UINT32_MAX) {
        if (error) *error = "archive larger than 4 GB";
        return {};
    }
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(total));
    PutTag(out, "PAK\0");
    Put32(out, static_cast<uint32_t>(members.size()));
    out.insert(out.end(), 8, 0);
    uint64_t offset = dataPos;
    for (const PakMember& m : members) {
        std::string name = StoredName(m.name, options);
        Put32(out, static_cast<uint32_t>(offset));
        Put32(out, static_cast<uint32_t>(m.data.size()));
        Put32(out, static_cast<uint32_t>(name.size() + 1));
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
        offset += m.data.size();
    }
    for (const PakMember& m : members) out.insert(out.end(), m.data.begin(), m.data.end());
    return out;
}

bool WritePak(const std::string& path, const std::vector<PakMember>& members, const PakWriteOptions& options,
              std::string* error) {
    std::string e;
    std::vector<uint8_t> bytes = BuildPak(members, options, &e);
    // Failure is told by the message rather than by size, since zero members still give a 16-byte
    // header.
    if (!e.empty()) {
        if (error) *error = e;
        return false;
    }
    if (!WriteFileBytes(path, bytes)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

std::vector<uint8_t> BytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // One unbuffered write: the fuzz targets write a file per input.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    std::setvbuf(out, nullptr, _IONBF, 0);
    // An empty vector skips fwrite. A failing fclose still makes the result false.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file sets only eof and fail, so only bad counts as a read error.
    return !in.bad();
}

}  // namespace nbtools
