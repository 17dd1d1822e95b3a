// A save game file: parsed and checked whole, a record that passes written
// back, and applied to a session as a load does (variables, inventory and its
// bar, auto-increment, hero outfit and action set, the hero's place), then
// the clock's auto-increment run on it.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "fuzz/FuzzSupport.h"
#include "game/Inventory.h"
#include "game/SaveGame.h"
#include "game/Texts.h"
#include "game/WorkPool.h"
#include "scene/HeroSprites.h"
#include "script/Variables.h"
#include "sound/Music.h"

namespace {

// The variables of the seeds (a VARIABLE.ALL of 12 names).
const char* const NAMES[] = {"GUN", "LAST", "RAND", "MENU", "NOLTISWOJ", "DOORS",
                             "V6",  "V7",   "V8",   "V9",   "V10",       "V11"};

void StartSession() {
    ResetVariables();
    for (int i = 0; i < 12; ++i) std::snprintf(gameVariableNames[i], VARIABLE_NAME_SIZE, "%s", NAMES[i]);
    gameVariableCount = 12;
    gunVarIndex = 0;
    menuVarIndex = 3;
    ResetInventory();
    heroSpritesW = 0;
    gameJustLoaded = 0;
}

bool Start() {
    InstallIoErrorHandler([](int32_t, const char*) -> uint8_t { return 0; });  // no boxes, no retries
    SetUpWorkPool();
    FillLanguageTexts('E');
    ResetSettings();
    config.soundOn = 0;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Start();
    if (!ready) return 0;
    // One record for every input: it is larger than a whole save.
    static const auto record = std::make_unique<SaveGameRecord>();
    StartSession();
    std::string why;
    if (ParseSaveGame(data, size, *record, &why)) {
        SaveEditionMatches(record->header);
        SerializeSaveGame(*record);
        fuzz::Guarded([] {
            ApplySaveGame(*record);
            for (int i = 0; i < 3 * AUTO_INC_STEPS; ++i) StepAutoIncrement(false);
        });
    }
    ResetFiles();
    return 0;
}
