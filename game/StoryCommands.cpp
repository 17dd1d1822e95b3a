#include "game/StoryCommands.h"

uint8_t heroActionState = HERO_ACTION_IDLE;
StoryServices storyServices{};

const char* SlapInsertionName(int16_t, bool) { return ""; }
const char* ShootInsertionName(int16_t, bool, int16_t) { return ""; }
bool PickupInsertionName(int16_t, bool, int16_t, char* out, size_t) { out[0] = 0; return false; }
bool GiveInsertionName(int16_t, bool, int16_t, char* out, size_t) { out[0] = 0; return false; }
int16_t RandomLineIndex(int32_t, int16_t) { return 0; }
void BindTalkToGame() {}
void RegisterStoryCommands() {}
void ResetStoryCommands() {}
