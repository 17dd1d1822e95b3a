#include "scene/DialogChoice.h"

int16_t dialogAnswers[MAX_DIALOG_GROUPS];
