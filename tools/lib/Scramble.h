// The scrambler of the text files that the game reads scrambled: the inverse
// of DescrambleText, with the same key (SCRAMBLE_KEY in engine/Text.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace nbtools {

// Every plain byte p becomes (~p + SCRAMBLE_KEY) modulo 256, in place.
void ScrambleText(uint8_t* buffer, size_t length);
std::vector<uint8_t> Scrambled(std::string_view plain);
std::vector<uint8_t> Scrambled(const std::vector<uint8_t>& plain);

}  // namespace nbtools
