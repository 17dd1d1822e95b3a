/*
 * Reads insertion text (.ICS) into one flat line table that named sections divide into ranges, and
 * hands a section's range to the hero or a person slot. LoadSceneInsertions fills sections from
 * slot 0 and lines from index 0, then writes a closing line whose effectSound is -1.
 * LoadGlobalInsertion appends one section into the slot at insertionSectionCount and lines from
 * insertionLineCount on, without raising either count, so the next global or scene load writes
 * over it. ReadInsertionLines is the parser both share: each line is an optional EFFECT cue
 * followed by a frame name and seven numbers.
 */
#include "scene/Insertions.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Fatal.h"
#include "engine/Files.h"
#include "engine/Text.h"
#include "scene/LoaderSupport.h"
#include "scene/SceneSounds.h"

InsertionSection insertionSections[MAX_INSERTION_SECTIONS];
int16_t insertionSectionCount = 0;
InsertionLine insertionLines[MAX_INSERTION_LINES];
int16_t insertionLineCount = 0;
char insertionCueName[INSERTION_FRAME_NAME_SIZE];

int16_t heroInsertionLine = 0;
int16_t heroInsertionEnd = 0;
int16_t personInsertionLine[MAX_PERSONS];
int16_t personInsertionEnd[MAX_PERSONS];

namespace {

constexpr size_t WORD_ROOM = 256;

// The limit shown is INSERTION_FRAME_NAME_SIZE - 1, that is 13 characters, because the array also
// holds the terminator.
[[noreturn]] void NameTooLong(const char* what, const char* word) {
    FatalError(std::string(what) + " longer than " + std::to_string(INSERTION_FRAME_NAME_SIZE - 1) +
               " characters in " + textFileName + ": " + word);
}

// Insertion lines from the text position into the slots from `line` on,
// until a word beginning with '[' (copied to header) or the end of the text
// (header empty). Returns the index after the last line read.
int16_t ReadInsertionLines(int16_t line, bool global, char (&header)[WORD_ROOM]) {
    char word[WORD_ROOM];
    header[0] = 0;
    for (;;) {
        // The end of the text ends the run with header still empty, which callers read as no
        // further section.
        if (ReadWordCut(word) == 0) return line;
        UpperCaseInPlace(word);
        InsertionLine& l = insertionLines[line];
        // These defaults mark a line without a cue. They are also set when the word proves to be a
        // header, so the slot after the last line always reads as having no cue.
        l.effectSound = -1;
        l.cueName[0] = 0;
        if (std::strcmp(word, "EFFECT") == 0) {
            char sound[WORD_ROOM];
            ReadWordCut(sound);
            UpperCaseInPlace(sound);
            // A global cue keeps the sample's name as text, with effectSound 0 as its mark. A
            // scene cue is resolved to a scene sound index, and an unknown name is fatal.
            if (global) {
                if (std::strlen(sound) >= INSERTION_FRAME_NAME_SIZE) NameTooLong("Sound name", sound);
                CopyCut(insertionCueName, sound);
                CopyCut(l.cueName, sound);
                l.effectSound = 0;
            } else {
                l.effectSound = FindSoundByName(sound);
                if (l.effectSound < 0) FatalError(std::string("No SOUND ") + sound + " in INS file");
            }
            // Three numbers follow the sound: the channel, one that is read and dropped, and the
            // volume.
            int16_t unused = 0;
            ReadWordU16(textBuffer, l.effectChannel);
            ReadWordU16(textBuffer, unused);
            ReadWordU16(textBuffer, l.effectVolume);
            // Only one cue line belongs to a line: the next word is the frame.
            if (ReadWordCut(word) == 0) return line;
            UpperCaseInPlace(word);
        }
        // A word beginning with '[' starts the next section. It is copied whole to header, and the
        // current slot is not counted as a line.
        if (word[0] == '[') {
            std::memcpy(header, word, sizeof header);
            return line;
        }
        // The check comes before anything is written. With the limit at 999, the most a run can
        // return is 999, which leaves index 999 of the 1000 slots for the closing line the callers
        // write.
        if (line >= INSERTION_LINE_LIMIT) FatalError("Too many lines in INS file");
        if (std::strlen(word) >= INSERTION_FRAME_NAME_SIZE) NameTooLong("Frame name", word);
        std::memcpy(l.frameName, word, std::strlen(word) + 1);
        // Seven fields in file order. Each is cleared first, so it stays 0 unless ReadWordU16
        // writes it.
        int16_t* fields[] = {&l.offsetX, &l.offsetXMirrored, &l.offsetY, &l.figure0X,
                             &l.figure0Y, &l.figure1X,       &l.figure1Y};
        for (int16_t* f : fields) {
            *f = 0;
            ReadWordU16(textBuffer, *f);
        }
        ++line;
    }
}

// The name is upper-cased here. Because SetInsertionRange compares exactly, callers must pass
// upper-case names.
void SectionName(InsertionSection& s, const char* header) {
    ExtractBetween(s.name, header, '[', ']');
    UpperCaseInPlace(s.name);
}

}  // namespace

// The person ranges are left as they are.
void ResetInsertions() {
    insertionSectionCount = 0;
    insertionLineCount = 0;
    insertionCueName[0] = 0;
    std::memset(insertionSections, 0, sizeof insertionSections);
    std::memset(insertionLines, 0, sizeof insertionLines);
    heroInsertionLine = heroInsertionEnd = 0;
}

void LoadSceneInsertions(const char* fileName) {
    insertionSectionCount = 0;
    insertionLineCount = 0;
    if (!LoadSceneText(scenePak, fileName)) return;
    int16_t line = 0;
    if (textLen > 0) {
        char header[WORD_ROOM];
        // The first word of the text is taken as the first section's header.
        bool more = ReadWordCut(header) > 0;
        while (more) {
            // The scratch slot after the scene's sections must stay free.
            if (insertionSectionCount >= MAX_SCENE_INSERTION_SECTIONS)
                FatalError("Too many insertions in INS file");
            InsertionSection& s = insertionSections[insertionSectionCount];
            SectionName(s, header);
            s.firstLine = line;
            line = ReadInsertionLines(line, false, header);
            s.lineCount = static_cast<int16_t>(line - s.firstLine);
            ++insertionSectionCount;
            more = header[0] != 0;
        }
    }
    // The closing line after the last line read. It is written even when there is no file, at
    // index 0.
    insertionLines[line].effectSound = -1;
    insertionLineCount = line;
}

void LoadGlobalInsertion(const char* name) {
    // The scratch slot and its lines sit just past the scene's counts, which are not raised. The
    // scene's sections therefore stay intact, and each global load replaces the one before it.
    InsertionSection& s = insertionSections[insertionSectionCount];
    CopyCut(s.name, name);
    UpperCaseInPlace(s.name);
    s.firstLine = insertionLineCount;
    s.lineCount = 0;
    // Without the file the section has no lines either.
    if (!LoadSceneText(globalPak, "GLOBAL.ICS") || textLen == 0) return;
    // Appended: "[" + std::string(name) makes g++ 12 warn (-Wrestrict) inside std::string.
    std::string header = "[";
    header.append(name).append("]");
    // A section the file does not hold gets no lines.
    if (!FindTextSection(header.c_str())) return;
    char next[WORD_ROOM];
    // next receives the following section's header, which is not needed here. global is true, so
    // cue lines keep their sample names.
    const int16_t end = ReadInsertionLines(insertionLineCount, true, next);
    s.lineCount = static_cast<int16_t>(end - s.firstLine);
    // Closing line after the appended lines, as for the scene file.
    insertionLines[end].effectSound = -1;
}

uint8_t SetInsertionRange(int16_t slot, const char* name, int16_t /*macro*/, uint8_t forHero) {
    // Only scene sections are searched. The scratch slot lies at index insertionSectionCount, so
    // the loop bound excludes it.
    for (int16_t i = 0; i < insertionSectionCount && i < MAX_SCENE_INSERTION_SECTIONS; ++i) {
        const InsertionSection& s = insertionSections[i];
        if (std::strcmp(s.name, name) != 0) continue;
        if (forHero) {
            heroInsertionLine = s.firstLine;
            // The end is one past the last line; for example, firstLine 3 with lineCount 4 gives
            // 7.
            heroInsertionEnd = static_cast<int16_t>(s.firstLine + s.lineCount);
        } else if (slot >= 0 && slot < MAX_PERSONS) {
            personInsertionLine[slot] = s.firstLine;
            personInsertionEnd[slot] = static_cast<int16_t>(s.firstLine + s.lineCount);
        }
        return 1;
    }
    return 0;
}
