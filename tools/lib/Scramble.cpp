/*
 * Scrambles text bytes in place: each byte is bitwise complemented and SCRAMBLE_KEY is added,
 * wrapping modulo 256. The Scrambled overloads copy their input into a new vector and scramble
 * that copy, so the input is left untouched.
 */
#include "tools/lib/Scramble.h"

#include "engine/Text.h"

namespace nbtools {

void ScrambleText(uint8_t* buffer, size_t length) {
    for (size_t i = 0; i < length; ++i)
        buffer[i] = static_cast<uint8_t>(static_cast<uint8_t>(~buffer[i]) + SCRAMBLE_KEY);
}

std::vector<uint8_t> Scrambled(std::string_view plain) {
    std::vector<uint8_t> out(plain.begin(), plain.end());
    ScrambleText(out.data(), out.size());
    return out;
}

std::vector<uint8_t> Scrambled(const std::vector<uint8_t>& plain) {
    std::vector<uint8_t> out = plain;
    ScrambleText(out.data(), out.size());
    return out;
}

}  // namespace nbtools
