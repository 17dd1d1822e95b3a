// The program's texts are Mazovia byte strings; the system wants UTF-8.
#pragma once
#include <string>

namespace platform {

std::string MazoviaToUtf8(const char* text);
// Characters without a Mazovia byte become '?'.
std::string Utf8ToMazovia(const char* text);

}  // namespace platform
