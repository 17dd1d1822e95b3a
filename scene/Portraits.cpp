/*
 * Keeps the portrait table: names plus face, eye and mouth pictures as heap copies, with the eye
 * and mouth offsets. It is filled per scene from the scene's portrait text, while entries below
 * FIRST_SCENE_PORTRAIT stay as they are.
 */
#include "scene/Portraits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Files.h"
#include "engine/Text.h"
#include "scene/LoaderSupport.h"

char portraitNames[MAX_PORTRAITS][PORTRAIT_NAME_SIZE];
int16_t portraitCount = 0;

int16_t FindNamedEntry20(const char* name) {
    for (int16_t i = 0; i < portraitCount && i < MAX_PORTRAITS; ++i)
        if (std::strcmp(portraitNames[i], name) == 0) return i;
    return -1;
}

// ---- The portrait file ----

void* portraitFace[MAX_PORTRAITS];
uint32_t portraitFaceBytes[MAX_PORTRAITS];
int16_t portraitEyeX[MAX_PORTRAITS];
int16_t portraitEyeY[MAX_PORTRAITS];
void* portraitEyes[MAX_PORTRAITS][PORTRAIT_EYES];
uint32_t portraitEyeBytes[MAX_PORTRAITS][PORTRAIT_EYES];
int16_t portraitMouthX[MAX_PORTRAITS];
int16_t portraitMouthY[MAX_PORTRAITS];
void* portraitMouths[MAX_PORTRAITS][PORTRAIT_MOUTHS];
uint32_t portraitMouthBytes[MAX_PORTRAITS][PORTRAIT_MOUTHS];

namespace {

// Frees the slot's old picture before reading the next word, so a reload never loses a block; when
// no word is left the slot stays empty with 0 bytes.
void LoadPortraitPicture(void*& picture, uint32_t& bytes) {
    char name[PAK_NAME_MAX];
    std::free(picture);
    picture = nullptr;
    bytes = 0;
    if (ReadWord(textBuffer, name) == 0) return;
    UpperCaseInPlace(name);
    picture = LoadMemberCopy(scenePak, name, bytes);
}

void FreePicture(void*& picture, uint32_t& bytes) {
    std::free(picture);
    picture = nullptr;
    bytes = 0;
}

}  // namespace

void LoadScenePortraits(const char* fileName) {
    // The clamp keeps the hero entries: with portraitCount at or below 2 the loop frees nothing,
    // and it never goes past MAX_PORTRAITS.
    const int n = std::clamp<int>(portraitCount, FIRST_SCENE_PORTRAIT, MAX_PORTRAITS);
    for (int i = FIRST_SCENE_PORTRAIT; i < n; ++i) {
        FreePicture(portraitFace[i], portraitFaceBytes[i]);
        for (int k = 0; k < PORTRAIT_EYES; ++k) FreePicture(portraitEyes[i][k], portraitEyeBytes[i][k]);
        for (int k = 0; k < PORTRAIT_MOUTHS; ++k) FreePicture(portraitMouths[i][k], portraitMouthBytes[i][k]);
    }
    portraitCount = FIRST_SCENE_PORTRAIT;
    // Without the file, only the hero's two faces remain.
    if (!LoadSceneText(scenePak, fileName)) return;
    char word[256];
    // A portrait line reads: name, face, eye x and y, three eye pictures, mouth x and y, five
    // mouth pictures.
    while (ReadWordCut(word) > 0) {
        if (AtTextEnd()) break;  // a lone last word is no portrait
        if (portraitCount >= MAX_PORTRAITS) TableOverflow("portraits", fileName);
        const int i = portraitCount++;  // counted at once, so that the next load frees it
        StripFirstAndLast(word);
        CopyCut(portraitNames[i], word);
        LoadPortraitPicture(portraitFace[i], portraitFaceBytes[i]);
        // Offsets are zeroed first, so a slot never starts a read with the numbers of an earlier
        // portrait.
        portraitEyeX[i] = portraitEyeY[i] = 0;
        ReadWordU16(textBuffer, portraitEyeX[i]);
        ReadWordU16(textBuffer, portraitEyeY[i]);
        for (int k = 0; k < PORTRAIT_EYES; ++k) LoadPortraitPicture(portraitEyes[i][k], portraitEyeBytes[i][k]);
        portraitMouthX[i] = portraitMouthY[i] = 0;
        ReadWordU16(textBuffer, portraitMouthX[i]);
        ReadWordU16(textBuffer, portraitMouthY[i]);
        for (int k = 0; k < PORTRAIT_MOUTHS; ++k)
            LoadPortraitPicture(portraitMouths[i][k], portraitMouthBytes[i][k]);
    }
}
