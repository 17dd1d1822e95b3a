// The demo's AVX films and the pictures of the closing film's credits mode,
// written into DIR/MOVIES once the data directory exists.
#pragma once
#include <string>

namespace demo {

void WriteFilms(const std::string& out);

}  // namespace demo
