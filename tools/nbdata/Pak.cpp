// nbdata pak: create, list and extract PAK archives. Reading goes through the
// game's own archive layer, so a listing shows what the game would see.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "tools/lib/Pak.h"
#include "tools/lib/ToolIo.h"
#include "tools/nbdata/Command.h"

namespace {

// Strips everything up to the last slash or backslash, so "in\\a.txt" gives "a.txt"; a path with
// neither is returned whole.
std::string BaseName(const std::string& path) {
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// argv[2] is the output, and the files start at argv[3]; if none are given, an empty member list
// is passed on. Any unreadable file stops the command before WritePak is called.
int Create(int argc, char** argv) {
    std::vector<nbtools::PakMember> members;
    for (int i = 3; i < argc; ++i) {
        nbtools::PakMember m;
        m.name = BaseName(argv[i]);
        if (!nbtools::ReadFileBytes(argv[i], m.data)) {
            std::fprintf(stderr, "nbdata pak: cannot read %s\n", argv[i]);
            return 1;
        }
        members.push_back(std::move(m));
    }
    std::string error;
    if (!nbtools::WritePak(argv[2], members, {}, &error)) {
        std::fprintf(stderr, "nbdata pak: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Opens the archive through the game's layer and prints each directory entry of the open slot as
// name, size and offset.
int List(char** argv) {
    int32_t slot = OpenPak(argv[2], nullptr);
    if (slot < 0) return 1;  // the handler has said why
    const PakArchive& a = pakTable[slot];
    for (uint32_t i = 0; i < a.count; ++i)
        std::printf("%s %u %u\n", a.directory[i].name, a.directory[i].size, a.directory[i].offset);
    ClosePak(slot);
    return 0;
}

int Extract(char** argv) {
    int32_t slot = OpenPak(argv[2], nullptr);
    if (slot < 0) return 1;
    // A negative size or load result ends with status 1 and no message of its own.
    int32_t size = GetPakFileSize(slot, argv[3]);
    if (size < 0) return 1;
    // The buffer is sized to the member's reported size, and that same size is passed to
    // LoadPakFile.
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (LoadPakFile(slot, argv[3], data.data(), static_cast<uint32_t>(size)) < 0) return 1;
    // The archive is closed before the output is written.
    ClosePak(slot);
    if (!nbtools::WriteFileBytes(argv[4], data)) {
        std::fprintf(stderr, "nbdata pak: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}

int PakMain(int argc, char** argv) {
    // Installed before dispatch, so archive errors from every action go to standard error.
    nbtools::InstallToolIoErrorHandler();
    const char* sub = argc > 1 ? argv[1] : "";
    // create needs only the output name, while list and extract take exact argument counts.
    if (std::strcmp(sub, "create") == 0 && argc >= 3) return Create(argc, argv);
    if (std::strcmp(sub, "list") == 0 && argc == 3) return List(argv);
    if (std::strcmp(sub, "extract") == 0 && argc == 5) return Extract(argv);
    std::fprintf(stderr,
                 "usage: nbdata pak create OUT.PAK FILE...\n"
                 "       nbdata pak list FILE.PAK\n"
                 "       nbdata pak extract FILE.PAK NAME OUT\n");
    return 2;
}

}  // namespace

NB_COMMAND("pak",
           "nbdata pak create OUT.PAK FILE...   archive the files (names upper-cased)\n"
           "nbdata pak list FILE.PAK            one line per member: name, size, offset\n"
           "nbdata pak extract FILE.PAK NAME OUT",
           PakMain);
