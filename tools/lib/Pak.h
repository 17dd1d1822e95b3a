// Writer of PAK archives: the 16-byte header, the directory, then the member
// data in directory order. Shared by nbdata, the demo builder and the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nbtools {

struct PakMember {
    std::string name;  // stored upper-cased (ASCII), as given otherwise
    std::vector<uint8_t> data;
};

struct PakWriteOptions {
    bool upperCaseNames = true;  // false keeps names as given (fixtures only)
};

// The archive's bytes. Names longer than 259 bytes are refused (empty result,
// and error set when given).
std::vector<uint8_t> BuildPak(const std::vector<PakMember>& members, const PakWriteOptions& options = {},
                              std::string* error = nullptr);

// BuildPak written to path. False with error set on failure.
bool WritePak(const std::string& path, const std::vector<PakMember>& members,
              const PakWriteOptions& options = {}, std::string* error = nullptr);

// Byte position of directory entry i in the archive BuildPak makes of members
// (fixtures patch fields there).
size_t PakEntryPosition(const std::vector<PakMember>& members, size_t i);

// Convenience for fixtures and tools.
std::vector<uint8_t> BytesOf(const std::string& text);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace nbtools
