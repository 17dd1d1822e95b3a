// Mapping of the game's DOS-style file names onto the host file system.
#pragma once
#include <string>

namespace platform {

// '\' becomes '/'; when the exact path does not exist, each component is
// looked up case-insensitively (ASCII only) in its parent directory. A name
// that matches nothing is returned with only the separators mapped, so that
// creating a new file uses the name as given.
std::string MapPath(const std::string& name);

}  // namespace platform
