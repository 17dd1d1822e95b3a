#include "scene/Dialogue.h"

DialogLine dialogLines[MAX_DIALOG_LINES];
int16_t dialogLineCount = 0;

int32_t dialogGroupFirstId[MAX_DIALOG_GROUPS];
int16_t dialogGroupSize[MAX_DIALOG_GROUPS];
int16_t dialogGroupFirstLine[MAX_DIALOG_GROUPS];
int16_t dialogGroupCount = 0;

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
