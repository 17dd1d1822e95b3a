/*
 * Keeps the scene's persons in parallel arrays indexed by person number and fills them from the
 * scene's person text. LoadScenePersons first calls FreePersons, then reads one header per person
 * followed by direction lines. It loads each frame into its own heap block and allocates a scaled
 * buffer and a shadow buffer per person. FindPersonByName maps a name to an index into these
 * arrays. ClearPersons zeroes the pointers without freeing them, so it belongs before any load.
 */
#include "scene/Persons.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Fatal.h"
#include "engine/Files.h"
#include "engine/Pixels.h"
#include "engine/Text.h"
#include "scene/LoaderSupport.h"
#include "scene/WalkArea.h"

char personNames[MAX_PERSONS][PERSON_NAME_SIZE];
int16_t personCount = 0;
float personX[MAX_PERSONS];
float personY[MAX_PERSONS];

int16_t FindPersonByName(const char* name) {
    if (std::strcmp(name, "NOLT") == 0) return HERO_PERSON;
    for (int16_t i = 0; i < personCount && i < MAX_PERSONS; ++i)
        if (std::strcmp(personNames[i], name) == 0) return i;
    return -1;
}

// ---- The person file ----

int16_t personFramesPerDirection[MAX_PERSONS];
void* personFrames[MAX_PERSONS][PERSON_DIRECTIONS][MAX_PERSON_FRAMES];
uint32_t personFrameSizes[MAX_PERSONS][PERSON_DIRECTIONS][MAX_PERSON_FRAMES];
int16_t personFrameInfo[MAX_PERSONS][PERSON_DIRECTIONS][MAX_PERSON_FRAMES][3];
void* personScaledBuffer[MAX_PERSONS];
uint32_t personScaledBufferBytes[MAX_PERSONS];
void* personShadowBuffer[MAX_PERSONS];
uint32_t personShadowBufferBytes[MAX_PERSONS];
uint8_t personShadowOn[MAX_PERSONS];
float personScaleFactor[MAX_PERSONS];
uint8_t personScaledDraw[MAX_PERSONS];
int16_t personHorizonY[MAX_PERSONS];

namespace {

void* AllocateOrDie(uint32_t bytes, const char* what) {
    void* p = std::calloc(bytes, 1);
    if (!p) FatalError(std::string("Memory allocation error (") + what + ")\nRemove residends or exit from Windows");
    return p;
}

}  // namespace

// Drops the pointers without freeing them; called after a load it would lose the blocks, since
// FreePersons would then find nothing to free.
void ClearPersons() {
    std::memset(personFrames, 0, sizeof personFrames);
    std::memset(personFrameSizes, 0, sizeof personFrameSizes);
    std::memset(personScaledBuffer, 0, sizeof personScaledBuffer);
    std::memset(personScaledBufferBytes, 0, sizeof personScaledBufferBytes);
    std::memset(personShadowBuffer, 0, sizeof personShadowBuffer);
    std::memset(personShadowBufferBytes, 0, sizeof personShadowBufferBytes);
    personCount = 0;
}

void FreePersons() {
    // Every slot: buffers may outlive a smaller person count of a later scene.
    for (int p = 0; p < MAX_PERSONS; ++p) {
        std::free(personScaledBuffer[p]);
        std::free(personShadowBuffer[p]);
        personScaledBuffer[p] = personShadowBuffer[p] = nullptr;
        personScaledBufferBytes[p] = personShadowBufferBytes[p] = 0;
        for (auto& direction : personFrames[p])
            for (void*& frame : direction) {
                std::free(frame);
                frame = nullptr;
            }
        std::memset(personFrameSizes[p], 0, sizeof personFrameSizes[p]);
    }
    personCount = 0;
}

void LoadScenePersons(const char* fileName) {
    FreePersons();
    horizonY = perspectiveHorizonY;
    if (!LoadSceneText(scenePak, fileName) || textLen == 0) return;

    char word[PAK_NAME_MAX];
    // The first word heads the first person; each later header is the '[' word that ends the
    // previous person's direction lines.
    bool more = ReadWordCut(word) > 0;
    while (more) {
        if (personCount >= MAX_PERSONS) TableOverflow("persons", fileName);
        const int p = personCount++;  // counted at once: FreePersons frees a half-read person
        StripFirstAndLast(word);
        CopyCut(personNames[p], word);
        // After the name, a header carries five numbers in this order: units, frames per
        // direction, shadow number, scale factor and the scaled-draw flag.
        int16_t units = 0, frames = 0, shadow = 0, scaled = 0;
        float factor = 1.0f;
        ReadWordU16(textBuffer, units);
        ReadWordU16(textBuffer, frames);
        ReadWordU16(textBuffer, shadow);
        ReadWordFloat(textBuffer, factor);
        ReadWordU16(textBuffer, scaled);
        if (frames > MAX_PERSON_FRAMES) TableOverflow("frames per direction", fileName);
        if (frames < 0) frames = 0;
        personFramesPerDirection[p] = frames;
        personScaleFactor[p] = factor;
        personScaledDraw[p] = static_cast<uint8_t>(scaled);
        personHorizonY[p] = perspectiveHorizonY;
        uint32_t shadowBytes = 0;
        // Shadow 0 or 1 asks 12000 bytes and is itself the on flag; 2 asks 4 bytes and is off; a
        // larger n asks 2 x n bytes and is on. The floor below lifts 2 or 500 to 12000, while 7000
        // keeps 14000.
        if (shadow < 2) {
            shadowBytes = 12000;
            personShadowOn[p] = static_cast<uint8_t>(shadow);
        } else if (shadow == 2) {
            shadowBytes = 4;
            personShadowOn[p] = 0;
        } else {
            shadowBytes = 2 * static_cast<uint32_t>(shadow);
            personShadowOn[p] = 1;
        }
        personShadowBufferBytes[p] = std::max(shadowBytes, PERSON_SHADOW_MIN_BYTES);
        personShadowBuffer[p] = AllocateOrDie(personShadowBufferBytes[p], personNames[p]);

        uint32_t scaledNeed = units > 0 ? uint32_t(units) * 20 : 0;
        // Cleared here so that the end of the text ends the outer loop; only a header word found
        // below continues it.
        more = false;
        while (ReadWordCut(word) > 0) {
            if (word[0] == '[') {
                more = true;  // the next person's header
                break;
            }
            // Each direction line is a direction number from 0 to PERSON_DIRECTIONS - 1, then for
            // each frame a member name and three info numbers.
            const int d = WordToI16(word);
            if (d < 0 || d >= PERSON_DIRECTIONS)
                FatalError(std::string("Bad direction ") + word + " in " + fileName);
            for (int f = 0; f < frames; ++f) {
                if (ReadWord(textBuffer, word) == 0) break;
                UpperCaseInPlace(word);
                uint32_t bytes = 0;
                // Cleared before the load: a refused member ends in FreePersons.
                std::free(personFrames[p][d][f]);
                // Freeing first also means a direction listed twice in the file replaces its
                // earlier frames without losing their blocks.
                personFrames[p][d][f] = nullptr;
                personFrames[p][d][f] = LoadPackedPbmMember(scenePak, word, bytes, 4);
                personFrameSizes[p][d][f] = bytes;
                for (int16_t& v : personFrameInfo[p][d][f]) ReadWordU16(textBuffer, v);
                // A frame too short for a palette picture is never drawn.
                if (bytes >= PBM_HEADER_BYTES)
                    scaledNeed = std::max(scaledNeed, PictureBytesOf(personFrames[p][d][f], bytes));
            }
        }
        // At least 4 bytes; units 250 start the need at 5000, and a larger frame picture raises
        // it.
        personScaledBufferBytes[p] = std::max<uint32_t>(scaledNeed, 4);
        personScaledBuffer[p] = AllocateOrDie(personScaledBufferBytes[p], personNames[p]);
    }
}
