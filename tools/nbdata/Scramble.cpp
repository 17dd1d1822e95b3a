// nbdata scramble / descramble: the scrambled text files of the game.
#include <cstdio>
#include <vector>

#include "engine/Text.h"
#include "tools/lib/Pak.h"
#include "tools/lib/Scramble.h"
#include "tools/nbdata/Command.h"

namespace {

// Shared by both commands: argv[0] is the command name used in messages, and argv[1] and argv[2]
// are the input and the output.
int Convert(int argc, char** argv, bool scramble) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: nbdata %s IN OUT\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!nbtools::ReadFileBytes(argv[1], bytes)) {
        std::fprintf(stderr, "nbdata %s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    if (scramble) {
        // Scrambling runs over the whole buffer at once.
        nbtools::ScrambleText(bytes.data(), bytes.size());
    } else {
        for (size_t done = 0; done < bytes.size();) {
            // DescrambleText takes an int32_t length, so the buffer goes in pieces of at most
            // 0x40000000 bytes; a 2.5 GiB file is handled as 1, 1 and 0.5 GiB.
            size_t piece = bytes.size() - done < 0x40000000u ? bytes.size() - done : 0x40000000u;
            DescrambleText(reinterpret_cast<char*>(bytes.data() + done), static_cast<int32_t>(piece));
            done += piece;
        }
    }
    // The output is written only after the whole buffer has been converted.
    if (!nbtools::WriteFileBytes(argv[2], bytes)) {
        std::fprintf(stderr, "nbdata %s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}

int ScrambleMain(int argc, char** argv) { return Convert(argc, argv, true); }
int DescrambleMain(int argc, char** argv) { return Convert(argc, argv, false); }

}  // namespace

NB_COMMAND("scramble", "nbdata scramble IN OUT     scramble a text file for the game", ScrambleMain);
NB_COMMAND("descramble", "nbdata descramble IN OUT   turn a scrambled text file back into plain text", DescrambleMain);
