// VARIABLE.ALL of the resource archive (plain text): the game variables.' names.
#include "engine/Files.h"
#include "engine/Text.h"
#include "fuzz/FuzzSupport.h"
#include "script/Variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetFiles();
    ResetText();
    ResetVariables();
    resourcePak = fuzz::OpenArchive("RES.PAK", {{"VARIABLE.ALL", fuzz::Bytes(data, size)}});
    if (resourcePak >= 0) fuzz::Guarded([] { LoadVariables(); });
    ResetFiles();
    resourcePak = -1;
    ResetText();
    ResetVariables();
    return 0;
}
