// nbdata pic: the game's pictures from and to PNG files.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/lib/Picture.h"
#include "tools/nbdata/Command.h"

namespace {

// Picks the conversion by action and exact argument count; any other form prints usage and returns
// 2.
int PicMain(int argc, char** argv) {
    const std::string sub = argc > 1 ? argv[1] : "";
    std::string error;
    // ok is set by whichever conversion branch runs; the usage branch returns before ok is read.
    bool ok;
    if (sub == "png2bm" && argc == 4) {
        ok = nbtools::PngToBm(argv[2], argv[3], &error);
    } else if (sub == "png2pbm" && (argc == 4 || (argc == 5 && std::strcmp(argv[4], "--rle") == 0))) {
        ok = nbtools::PngToPbm(argv[2], argv[3], argc == 5, &error);
    } else if (sub == "topng" && argc == 4) {
        ok = nbtools::PictureToPng(argv[2], argv[3], &error);
    } else {
        std::fprintf(stderr,
                     "usage: nbdata pic png2bm IN.png OUT.BM\n"
                     "       nbdata pic png2pbm IN.png OUT.PBM [--rle]\n"
                     "       nbdata pic topng IN.BM|IN.PBM OUT.png\n");
        return 2;
    }
    // The library call fills error with the reason, which is printed as one line with status 1.
    if (!ok) {
        std::fprintf(stderr, "nbdata pic: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

NB_COMMAND("pic",
           "nbdata pic png2bm IN.png OUT.BM          16-bit picture (opaque black stored as 0x0001)\n"
           "nbdata pic png2pbm IN.png OUT.PBM [--rle] palette picture, at most 127 colours and transparent\n"
           "nbdata pic topng IN.BM|IN.PBM OUT.png     back to PNG",
           PicMain);
