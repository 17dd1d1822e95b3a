// Listing of a folder: the regular files whose names start with a prefix.
#pragma once
#include <string>
#include <vector>

namespace platform {

// Names (without the folder) of the regular files in dir (a host path) that
// start with prefix, ASCII case ignored, sorted by name; empty when the folder
// cannot be read.
std::vector<std::string> ListDirectory(const std::string& dir, const std::string& prefix);

}  // namespace platform
