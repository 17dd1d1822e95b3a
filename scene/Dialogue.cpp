/*
 * Holds the scene's dialogue lines and option groups and fills them from the scene's dialogue
 * text. A word starting with Q or R opens a group of n consecutive lines numbered from a first id;
 * any other word is the id of a single line. Each line is stored in file order, and a group
 * records where its run of lines starts. Both lookups search linearly and return 0 when nothing
 * matches, so a result of 0 also stands for no match.
 */
#include "scene/Dialogue.h"

#include <cstdlib>

#include "engine/Files.h"
#include "engine/Text.h"
#include "scene/LoaderSupport.h"

DialogLine dialogLines[MAX_DIALOG_LINES];
int16_t dialogLineCount = 0;

int32_t dialogGroupFirstId[MAX_DIALOG_GROUPS];
int16_t dialogGroupSize[MAX_DIALOG_GROUPS];
int16_t dialogGroupFirstLine[MAX_DIALOG_GROUPS];
int16_t dialogGroupCount = 0;

// The search is bounded by both the count and the table size, so an out-of-range count cannot read
// past the array.
int16_t FindDialogLineById(int32_t id) {
    for (int16_t i = 0; i < dialogLineCount && i < MAX_DIALOG_LINES; ++i)
        if (dialogLines[i].id == id) return i;
    return 0;
}

int16_t FindIdInList(int32_t id) {
    for (int16_t i = 0; i < dialogGroupCount && i < MAX_DIALOG_GROUPS; ++i)
        if (dialogGroupFirstId[i] == id) return i;
    return 0;
}

// ---- The dialogue file ----

namespace {

// Text (cut, underscores made blanks), caption width and speech name.
void ReadDialogLine(DialogLine& line, int16_t id) {
    ReadWordCut(line.text);
    ReplaceCharWithSpace(line.text, '_');
    line.captionWidth = 0;
    ReadWordU16(textBuffer, line.captionWidth);
    line.speech[0] = 0;
    ReadWord(textBuffer, line.speech);
    line.id = id;
    // Every line loads as not yet said, whatever state it had in the previous scene.
    line.said = 0;
}

}  // namespace

void LoadSceneDialogLines(const char* fileName) {
    // The counts are cleared before the file is opened, so an absent file returns with empty
    // tables.
    dialogLineCount = 0;
    dialogGroupCount = 0;
    if (!LoadSceneText(scenePak, fileName)) return;
    char word[64];
    while (ReadWordCut(word) > 0) {
        // The word has already been read, so a word that ends the text is dropped unused, because
        // a line or a group needs the words after it.
        if (AtTextEnd()) break;  // a lone last word opens nothing
        if (word[0] == 'Q' || word[0] == 'R') {
            int16_t firstId = 0, n = 0;
            ReadWordU16(textBuffer, firstId);
            ReadWordU16(textBuffer, n);
            // A negative line count is taken as an empty group.
            if (n < 0) n = 0;
            if (dialogGroupCount >= MAX_DIALOG_GROUPS) TableOverflow("dialogue groups", fileName);
            if (dialogLineCount + n > MAX_DIALOG_LINES) TableOverflow("dialogue lines", fileName);
            dialogGroupFirstId[dialogGroupCount] = firstId;
            dialogGroupSize[dialogGroupCount] = n;
            // The group's lines follow at once in dialogLines, with ids firstId, firstId + 1 and
            // so on: for example, "Q 40 3" gives lines with ids 40, 41 and 42.
            dialogGroupFirstLine[dialogGroupCount] = dialogLineCount;
            ++dialogGroupCount;
            for (int16_t i = 0; i < n; ++i)
                ReadDialogLine(dialogLines[dialogLineCount + i], static_cast<int16_t>(firstId + i));
            dialogLineCount = static_cast<int16_t>(dialogLineCount + n);
        } else {
            if (dialogLineCount >= MAX_DIALOG_LINES) TableOverflow("dialogue lines", fileName);
            // A lone line takes its id from the word itself, so the word "12" gives a line with id
            // 12.
            ReadDialogLine(dialogLines[dialogLineCount], static_cast<int16_t>(WordToI16(word)));
            ++dialogLineCount;
        }
    }
}
