/*
 * Keeps the current scene's sound table. Each name read from the scene's sound list becomes a heap
 * SampleRecord, unpacked from the matching .PSD entry of scenePak and stored at the next index,
 * with its name rewritten to end in SND. A load frees the previous records first, so the table
 * holds one scene's sounds at a time; ClearSceneSounds only forgets the pointers. Lookup is a
 * linear exact-match search, and the two footstep indices are noted during the load.
 */
#include "scene/SceneSounds.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Fatal.h"
#include "engine/Files.h"
#include "engine/Text.h"
#include "scene/LoaderSupport.h"

char sceneSoundNames[MAX_SCENE_SOUNDS][SCENE_SOUND_NAME_SIZE];
int16_t sceneSoundCount = 0;

int16_t FindSoundByName(const char* name) {
    // The count is also bounded by the table size, so an out-of-range count cannot read past the
    // name rows.
    for (int16_t i = 0; i < sceneSoundCount && i < MAX_SCENE_SOUNDS; ++i)
        if (std::strcmp(sceneSoundNames[i], name) == 0) return i;
    return -1;
}

// ---- The sound file ----

SampleRecord* sceneSounds[MAX_SCENE_SOUNDS];
int16_t footstepSounds[2] = {-1, -1};

void ClearSceneSounds() {
    for (SampleRecord*& s : sceneSounds) s = nullptr;
    sceneSoundCount = 0;
}

void FreeSceneSounds() {
    // Clamped so that a negative or oversized count frees nothing outside the table.
    const int n = std::clamp<int>(sceneSoundCount, 0, MAX_SCENE_SOUNDS);
    for (int i = 0; i < n; ++i) {
        delete sceneSounds[i];
        sceneSounds[i] = nullptr;
    }
    sceneSoundCount = 0;
}

void LoadSceneSounds(const char* fileName) {
    FreeSceneSounds();
    // Cleared before the early return, so a scene without a sound file has no footstep sounds.
    footstepSounds[0] = footstepSounds[1] = -1;
    if (!LoadSceneText(scenePak, fileName) || textLen == 0) return;
    char name[PAK_NAME_MAX];
    while (ReadWord(textBuffer, name) > 0) {
        if (sceneSoundCount >= MAX_SCENE_SOUNDS) TableOverflow("sounds", fileName);
        UpperCaseInPlace(name);
        ReplaceExtension(name, "PSD");
        // A record is made even when the packed file is missing or unreadable, which keeps each
        // later sound's index equal to its place in the file.
        auto* record = new SampleRecord;
        const int32_t size = GetPakFileSize(scenePak, name);
        if (size > 0) {
            std::vector<uint8_t> packed(static_cast<size_t>(size));
            if (LoadPakFile(scenePak, name, packed.data(), static_cast<uint32_t>(size)) >= 0)
                UnpackSoundRecord(packed.data(), packed.size(), *record);
        }
        ReplaceExtension(name, "SND");
        // A name row holds 13 characters plus the terminator: "FOOTSTEPS1.SND" is 14 characters
        // and is fatal.
        if (std::strlen(name) >= SCENE_SOUND_NAME_SIZE) {
            delete record;
            FatalError(std::string("Sound name longer than ") + std::to_string(SCENE_SOUND_NAME_SIZE - 1) +
                       " characters in " + fileName + ": " + name);
        }
        // The slot is taken only after the length check has passed.
        const int16_t i = sceneSoundCount++;
        sceneSounds[i] = record;
        std::memcpy(sceneSoundNames[i], name, std::strlen(name) + 1);
        if (std::strcmp(name, "KROK1.SND") == 0) footstepSounds[0] = i;
        if (std::strcmp(name, "KROK2.SND") == 0) footstepSounds[1] = i;
    }
}
