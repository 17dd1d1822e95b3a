// Little-endian fields of the writers' files, appended to or read from a
// byte buffer.
#pragma once
#include <cstdint>
#include <vector>

namespace nbtools {

inline void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
// A four-character tag (a chunk name, an archive's magic). Byte by byte:
// inserting a four-byte list into a short vector makes g++ 12 warn
// (-Wstringop-overflow) inside std::vector.
inline void PutTag(std::vector<uint8_t>& v, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(tag[i]));
}
inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace nbtools
