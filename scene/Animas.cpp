/*
 * Loads a scene's animation file into shared tables and answers name lookups on them.
 * LoadSceneAnimas frees the previous scene's entries, then loads one animation entry for each
 * element that has a [name] section and one shadow set for each [SHADn] section found. Animations
 * fill indices 0..animaCount-1, and shadow sets follow them in the same names, offsets and count
 * tables. An animation's frame 0 is its element's own picture, so only frames 1 and up, plus the
 * work buffer, are freed here. Each entry is counted before its data is read, so that FreeAnimas
 * can release a load that a fatal error stops part way.
 */
#include "scene/Animas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Fatal.h"
#include "engine/Files.h"
#include "engine/Pixels.h"
#include "engine/Text.h"
#include "scene/Elements.h"
#include "scene/LoaderSupport.h"

// Holds animation names first, then shadow-set names such as SHAD3.
char animaNames[MAX_ANIMAS][ANIMA_NAME_SIZE];
int16_t animaCount = 0;
int16_t shadowSetCount = 0;

// Searches only the animation part of the table; returns -1 when the name is absent.
int16_t FindAnimaByName(const char* name) {
    for (int16_t i = 0; i < animaCount && i < MAX_ANIMAS; ++i)
        if (std::strcmp(animaNames[i], name) == 0) return i;
    return -1;
}

// Searches only past the animations, so the result is a table index (animaCount + position), not
// the set number n.
int16_t FindShadowSetByName(const char* name) {
    for (int16_t i = animaCount; i < animaCount + shadowSetCount && i < MAX_ANIMAS; ++i)
        if (i >= 0 && std::strcmp(animaNames[i], name) == 0) return i;
    return -1;
}

// ---- The animation file ----

void* animaFrames[MAX_ANIMAS][MAX_ANIMA_FRAMES];
uint32_t animaFrameBytes[MAX_ANIMAS][MAX_ANIMA_FRAMES];
int16_t animaFrameDx[MAX_ANIMAS][MAX_ANIMA_FRAMES];
int16_t animaFrameDy[MAX_ANIMAS][MAX_ANIMA_FRAMES];
int16_t animaFrameCount[MAX_ANIMAS];
int16_t animaElement[MAX_ANIMAS];
int16_t animaSprite[MAX_ANIMAS];
int16_t animaKind[MAX_ANIMAS];
uint8_t animaHidden[MAX_ANIMAS];
int16_t animaBufferUnits[MAX_ANIMAS];
void* animaWorkBuffer[MAX_ANIMAS];
uint32_t animaWorkBufferBytes[MAX_ANIMAS];
int16_t animaPositions[MAX_ANIMAS][MAX_REC_LISTS][MAX_ANIMA_FRAMES];
int16_t animaPositionCounts[MAX_ANIMAS][MAX_REC_LISTS];
int16_t animaMode[MAX_ANIMAS];
uint16_t animaDarkColour[MAX_ANIMAS];
uint8_t animaDrivesShadow[MAX_ANIMAS];
uint8_t animaIsFilm[MAX_ANIMAS];

namespace {

// The entry's frames and work buffer freed (frame 0 is the element's).
void FreeEntry(int k) {
    // Starts at 1 because frame 0 is the element's picture and not owned by this entry.
    const int n = std::clamp<int>(animaFrameCount[k], 0, MAX_ANIMA_FRAMES);
    for (int f = 1; f < n; ++f) std::free(animaFrames[k][f]);
    for (int f = 0; f < n; ++f) {
        animaFrames[k][f] = nullptr;
        animaFrameBytes[k][f] = 0;
    }
    std::free(animaWorkBuffer[k]);
    animaWorkBuffer[k] = nullptr;
    animaWorkBufferBytes[k] = 0;
    animaFrameCount[k] = 0;
}

}  // namespace

// Forgets every pointer without freeing it; FreeAnimas is the call that releases memory.
void ClearAnimas() {
    std::memset(animaFrames, 0, sizeof animaFrames);
    std::memset(animaFrameBytes, 0, sizeof animaFrameBytes);
    std::memset(animaWorkBuffer, 0, sizeof animaWorkBuffer);
    std::memset(animaWorkBufferBytes, 0, sizeof animaWorkBufferBytes);
    std::memset(animaFrameCount, 0, sizeof animaFrameCount);
    animaCount = 0;
    shadowSetCount = 0;
}

void FreeAnimas() {
    const int n = std::clamp<int>(animaCount, 0, MAX_ANIMAS);
    for (int k = 0; k < n; ++k) FreeEntry(k);
    // Shadow sets own no memory, but a scene without them must not keep the
    // previous scene's.
    for (int k = n; k < MAX_ANIMAS && k < n + shadowSetCount; ++k) animaFrameCount[k] = 0;
    animaCount = 0;
    shadowSetCount = 0;
}

void LoadElementAnima(int16_t e) {
    if (e < 0 || e >= MAX_ELEMENTS) return;
    const char* file = textFileName;
    // Animations and shadow sets share MAX_ANIMAS slots, so both counts are checked.
    if (animaCount + shadowSetCount >= MAX_ANIMAS) TableOverflow("animations", file);
    // Counted at once, so that FreeAnimas also frees a section that a fatal
    // error interrupts.
    const int k = animaCount++;
    elementHasAnima[e] = 1;
    animaFrames[k][0] = elementPictures[e];
    animaFrameBytes[k][0] = elementPictureBytes[e];
    animaFrameDx[k][0] = animaFrameDy[k][0] = 0;
    CopyCut(animaNames[k], elementNames[e]);
    std::memset(animaPositionCounts[k], 0, sizeof animaPositionCounts[k]);
    animaSprite[k] = elementSpriteIds[e];
    animaMode[k] = 3;
    animaElement[k] = e;
    animaKind[k] = elementType[e];
    animaHidden[k] = elementNotDrawn[e];
    animaDarkColour[k] = 0xFFFF;
    animaDrivesShadow[k] = 0;
    // Marks entries whose name begins with "FLX".
    animaIsFilm[k] = std::strncmp(animaNames[k], "FLX", 3) == 0;

    int16_t units = 0;
    // The section's first word is the work-buffer size in units of 200 bytes.
    ReadWordU16(textBuffer, units);
    animaBufferUnits[k] = units;

    int frame = 1;
    animaFrameCount[k] = 1;
    char word[PAK_NAME_MAX];
    bool more = ReadWordCut(word) > 0;
    // Each pass reads any REC lists, then one frame name with its dx and dy, until the next
    // section header or the end of the text.
    while (more && word[0] != '[') {
        int list = 0;
        while (more && std::strcmp(word, "REC") == 0) {
            if (list >= MAX_REC_LISTS) TableOverflow("REC lists", file);
            int16_t& count = animaPositionCounts[k][list];
            char value[32];
            for (;;) {
                if (ReadWordCut(value) == 0 || std::strcmp(value, "END") == 0) break;
                int16_t v = WordToI16(value);
                // Only a list's first value is made positive: "REC -5 -3 END" stores 5, -3.
                if (count == 0 && v < 0) v = static_cast<int16_t>(-v);
                if (count >= MAX_REC_VALUES)
                    FatalError("Too many positions in " + std::to_string(list) + " REC section");
                animaPositions[k][list][count++] = v;
            }
            more = ReadWordCut(word) > 0;
            // Consecutive REC keywords fill lists 0, 1, 2 and so on.
            ++list;
        }
        // REC lists closed by the end of the section: no frame line follows.
        if (!more || word[0] == '[') break;
        if (std::strlen(word) + 1 >= sizeof word) FatalError(std::string("Bad frame name in ") + file);
        if (frame >= MAX_ANIMA_FRAMES) TableOverflow("animation frames", file);
        uint32_t bytes = 0;
        const bool packed = animaKind[k] == ELEMENT_KIND_PBM;
        // Picks the loader by kind: packed for the PBM kind, a raw copy for hidden elements,
        // otherwise a picture member.
        void* p = packed           ? LoadPackedPbmMember(scenePak, word, bytes, PBM_HEADER_BYTES)
                  : animaHidden[k] ? LoadMemberCopy(scenePak, word, bytes, 4)
                                   : LoadPictureMember(scenePak, word, bytes);
        animaFrames[k][frame] = p;
        animaFrameBytes[k][frame] = bytes;
        // Counted before its offsets are read, so that a fatal error there still frees it.
        animaFrameCount[k] = static_cast<int16_t>(frame + 1);
        // The two words after a frame name are its offsets.
        ReadWordU16(textBuffer, animaFrameDx[k][frame]);
        ReadWordU16(textBuffer, animaFrameDy[k][frame]);
        ++frame;
        more = ReadWordCut(word) > 0;
    }

    // Kind-8 frames are unpacked into the work buffer when shown.
    uint32_t need = units > 0 ? uint32_t(units) * 200 + 2 : 2;
    if (animaKind[k] == ELEMENT_KIND_PBM)
        for (int f = 0; f < frame; ++f) need = std::max(need, UnpackedPbmBytes(animaFrames[k][f], animaFrameBytes[k][f]));
    animaWorkBuffer[k] = std::calloc(need, 1);
    if (!animaWorkBuffer[k])
        FatalError(std::string("Memory allocation error (") + animaNames[k] + ")\nRemove residends or exit from Windows");
    animaWorkBufferBytes[k] = need;
}

void LoadShadowSet(int16_t n) {
    const char* file = textFileName;
    if (animaCount + shadowSetCount >= MAX_ANIMAS) TableOverflow("animations", file);
    const int k = animaCount + shadowSetCount;
    // The set is named from its section number, so a lookup of "SHAD3" finds [SHAD3].
    std::snprintf(animaNames[k], ANIMA_NAME_SIZE, "SHAD%d", n);
    int16_t count = 0;
    char word[32];
    for (;;) {
        // Lines are dx dy pairs; a header or a missing dy ends the set.
        if (ReadWordCut(word) == 0 || word[0] == '[') break;
        int16_t dy = 0;
        if (!ReadWordU16(textBuffer, dy)) break;
        if (count >= MAX_ANIMA_FRAMES) TableOverflow("shadow offsets", file);
        animaFrameDx[k][count] = WordToI16(word);
        animaFrameDy[k][count] = dy;
        ++count;
    }
    animaFrameCount[k] = count;
    // Counted only after reading, since a set owns no memory to free.
    ++shadowSetCount;
}

void LoadSceneAnimas(const char* fileName) {
    FreeAnimas();
    // Freeing first means a missing or empty file leaves the scene with no animations.
    if (!LoadSceneText(scenePak, fileName) || textLen == 0) return;
    const int n = std::clamp<int>(elementCount, 0, MAX_ELEMENTS);
    for (int e = 0; e < n; ++e) {
        const std::string header = std::string("[") + elementNames[e] + "]";
        if (FindTextSection(header.c_str())) LoadElementAnima(static_cast<int16_t>(e));
    }
    shadowSetCount = 0;
    // Sets load after every animation, so their indices follow the animations' indices.
    for (int16_t s = 0; s < MAX_SHADOW_SETS; ++s) {
        const std::string header = "[SHAD" + std::to_string(s) + "]";
        if (FindTextSection(header.c_str())) LoadShadowSet(s);
    }
}
