// Text dump of the compiled macro tables: what `nbdata mcc` prints and what
// the golden tests compare.
#pragma once
#include <string>

struct ScriptCommand;

// "<index> <opcode> <KEYWORD> name1=<s> name2=<s> a=<a0>,...,<a6> value=<float> option=<char or ->"
std::string DumpCommand(int index, const ScriptCommand& c);

// One "macro <index> <name> first=<n> count=<n>" line per macro, then one
// line per command of the macros, then a "warning: ..." line per compile
// warning. Every line ends with '\n'.
std::string DumpMacros();
