// The scene's dialogue lines and option groups (.DCN); the dialogue loader
// fills them at every scene load.
#pragma once
#include <cstdint>

constexpr int MAX_DIALOG_LINES = 800;
constexpr int MAX_DIALOG_GROUPS = 250;
constexpr int DIALOG_TEXT_SIZE = 260;
constexpr int DIALOG_SPEECH_SIZE = 14;

struct DialogLine {
    char text[DIALOG_TEXT_SIZE];  // underscores of the file made blanks
    char speech[DIALOG_SPEECH_SIZE];
    int16_t captionWidth;
    int16_t id;    // the line's number, by which scripts name it
    uint8_t said;  // set and cleared by SETDIALOG only
};

extern DialogLine dialogLines[MAX_DIALOG_LINES];
extern int16_t dialogLineCount;

extern int32_t dialogGroupFirstId[MAX_DIALOG_GROUPS];
extern int16_t dialogGroupSize[MAX_DIALOG_GROUPS];
extern int16_t dialogGroupFirstLine[MAX_DIALOG_GROUPS];  // index in dialogLines
extern int16_t dialogGroupCount;

// Characters of line text that the file may give; longer texts are cut.
constexpr int DIALOG_TEXT_MAX = DIALOG_TEXT_SIZE - 1;

// Reads the scene's .DCN file; an absent file leaves no lines and no groups.
void LoadSceneDialogLines(const char* fileName);

// Index of the first line with that id; 0 when there is none.
int16_t FindDialogLineById(int32_t id);
// Index of the first option group whose first id equals id; 0 when none.
int16_t FindIdInList(int32_t id);
