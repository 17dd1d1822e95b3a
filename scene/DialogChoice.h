// What the player chose in the scene's dialogues. The dialogue-choice code
// extends this module.
#pragma once
#include <cstdint>

#include "scene/Dialogue.h"

// Per dialogue (option group): the position, within the group's lines, of the
// option chosen last in it. IFANSWER compares with it.
extern int16_t dialogAnswers[MAX_DIALOG_GROUPS];
