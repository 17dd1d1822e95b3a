/*
 * Reports file-layer errors on standard error, naming the function for handle errors and giving
 * the error word and file for all others. The install function registers this handler with the
 * file layer.
 */
#include "tools/lib/ToolIo.h"

#include <cstdio>

#include "engine/Files.h"

namespace nbtools {

uint8_t ToolIoErrorHandler(int32_t code, const char* name) {
    if (code == IO_HANDLE)
        std::fprintf(stderr, "nbdata: Handle Error! In Function: %s\n", name);
    else
        std::fprintf(stderr, "nbdata: %s Error! File: %s\n", IoErrorWord(code), name);
    return 0;
}

void InstallToolIoErrorHandler() { InstallIoErrorHandler(&ToolIoErrorHandler); }

}  // namespace nbtools
