// Insertions: named runs of frame pictures played over the hero or a person
// (.ICS of the scene, and sections of GLOBAL.ICS read one at a time into the
// scratch slot after the scene's sections).
#pragma once
#include <cstdint>

#include "scene/Persons.h"

constexpr int MAX_INSERTION_SECTIONS = 60;  // the slot after the scene's sections is the scratch slot
constexpr int MAX_SCENE_INSERTION_SECTIONS = MAX_INSERTION_SECTIONS - 1;
constexpr int MAX_INSERTION_LINES = 1000;
constexpr int INSERTION_LINE_LIMIT = 999;  // lines a scene and a global section may hold together
constexpr int INSERTION_NAME_SIZE = 30;
constexpr int INSERTION_FRAME_NAME_SIZE = 14;

struct InsertionSection {
    char name[INSERTION_NAME_SIZE];  // upper case
    int16_t firstLine;
    int16_t lineCount;
};

struct InsertionLine {
    char frameName[INSERTION_FRAME_NAME_SIZE];  // upper case
    int16_t offsetX;          // mirror +1
    int16_t offsetXMirrored;  // mirror -1
    int16_t offsetY;
    int16_t figure0X, figure0Y;  // 1000 or more: the figure part is not drawn
    int16_t figure1X, figure1Y;
    int16_t effectSound;  // scene sound index, or 0 for a global cue; -1 none
    uint16_t effectChannel;  // 0: channels 1 and 2
    uint16_t effectVolume;
    // A global section's cue sample, per line: a section may cue more than
    // one sample.
    char cueName[INSERTION_FRAME_NAME_SIZE];
};

extern InsertionSection insertionSections[MAX_INSERTION_SECTIONS];
extern int16_t insertionSectionCount;
extern InsertionLine insertionLines[MAX_INSERTION_LINES];
extern int16_t insertionLineCount;
// The cue sample of the last cue line of the global section read last.
extern char insertionCueName[INSERTION_FRAME_NAME_SIZE];

// The insertion ranges that SetInsertionRange writes (the insertion pass
// plays them): line index and end index.
extern int16_t heroInsertionLine;
extern int16_t heroInsertionEnd;
extern int16_t personInsertionLine[MAX_PERSONS];
extern int16_t personInsertionEnd[MAX_PERSONS];

// Reads the scene's .ICS file; an absent file leaves no sections.
void LoadSceneInsertions(const char* fileName);
// Reads section [name] of GLOBAL.ICS (globalPak) into the scratch slot
// insertionSectionCount, its lines from insertionLineCount on; the counts
// stay. A name that the file lacks gives the scratch slot no lines.
void LoadGlobalInsertion(const char* name);

// Finds the scene section of exactly that name; when found, its range goes to
// the hero (forHero) or to person slot `slot`. macro is not used. 1 when
// found, 0 when not (nothing changes).
uint8_t SetInsertionRange(int16_t slot, const char* name, int16_t macro, uint8_t forHero);

// Tests: no sections, no lines.
void ResetInsertions();
