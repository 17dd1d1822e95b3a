// A save game file: parsed and checked whole, and a record that passes
// written back.
#include <memory>
#include <string>

#include "game/SaveGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto record = std::make_unique<SaveGameRecord>();
    std::string why;
    if (ParseSaveGame(data, size, *record, &why)) {
        SaveEditionMatches(record->header);
        SerializeSaveGame(*record);
    }
    return 0;
}
