// Starting another program, standing in for the shell's "open" of an
// executable. The program runs with argv[0] only, never through a command
// interpreter, so nothing in a name can become a command.
#pragma once
#include <cstdint>

namespace platform {

// Starts `file` (a program path, '\' allowed) in `workDir` (null: the current
// directory); a relative file with a workDir is looked up in workDir.
// The result follows the shell's convention: above 32 the program was
// started; 2 not found, 5 access denied, 31 any other failure.
int32_t ShellOpen(const char* file, const char* workDir);

}  // namespace platform
