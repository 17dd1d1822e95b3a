// Text dump of the compiled macro tables: what `nbdata mcc` prints and what
// the golden tests compare.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ScriptCommand;

// "<index> <opcode> <KEYWORD> name1=<s> name2=<s> a=<a0>,...,<a6> value=<float> option=<char or ->"
std::string DumpCommand(int index, const ScriptCommand& c);

// One "macro <index> <name> first=<n> count=<n>" line per macro, then one
// line per command of the macros, then a "warning: ..." line per compile
// warning. Every line ends with '\n'.
std::string DumpMacros();

// Puts a macro file's bytes into the shared text buffer as the compiler's
// loader would (descrambled when scrambled), named name. False when the file
// is larger than the buffer.
bool LoadMacroSource(const std::vector<uint8_t>& bytes, const char* name, bool scrambled);
