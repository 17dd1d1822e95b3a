// nbdata subcommands: each file in this folder registers one with NB_COMMAND.
#pragma once

namespace nbdata {

using CommandMain = int (*)(int argc, char** argv);  // argv[0] is the subcommand

struct CommandInfo {
    const char* name;
    const char* usage;  // one or more lines, each starting "nbdata <name> ..."
    CommandMain main;
};

// Returns true; used only for its side effect at static initialisation.
bool RegisterCommand(const CommandInfo& info);

}  // namespace nbdata

#define NB_COMMAND_CAT2(a, b) a##b
#define NB_COMMAND_CAT(a, b) NB_COMMAND_CAT2(a, b)
#define NB_COMMAND(name, usage, fn) \
    static const bool NB_COMMAND_CAT(nbRegistered_, __LINE__) = ::nbdata::RegisterCommand({name, usage, fn})
