// nbdata: the data tool. Dispatches to the registered subcommands.
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/nbdata/Command.h"

namespace nbdata {
namespace {
// The function-local static is built on first use, so NB_COMMAND initialisers in other files can
// register before main whatever their initialisation order.
std::vector<CommandInfo>& Commands() {
    static std::vector<CommandInfo> list;
    return list;
}
}  // namespace

bool RegisterCommand(const CommandInfo& info) {
    Commands().push_back(info);
    return true;
}

}  // namespace nbdata

static void Usage(FILE* out) {
    std::fprintf(out, "usage:\n");
    for (const auto& c : nbdata::Commands()) std::fprintf(out, "%s\n", c.usage);
}

int main(int argc, char** argv) {
    // With no arguments, usage goes to stderr with exit status 2; --help or -h prints it to stdout
    // with exit status 0.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        Usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    // The first registered command whose name matches runs, given argv from the subcommand name
    // on.
    for (const auto& c : nbdata::Commands())
        if (std::strcmp(c.name, argv[1]) == 0) return c.main(argc - 1, argv + 1);
    std::fprintf(stderr, "nbdata: unknown command '%s'\n", argv[1]);
    Usage(stderr);
    return 2;
}
