// The script commands that carry the story: talk lines, dialogue choices and
// portraits, sound effects and music, films, the inventory and cursor modes,
// the hero's fight and handling actions, the game-over menu and the ends of
// the program. RegisterStoryCommands installs them in the executor.
#pragma once
#include <cstddef>
#include <cstdint>

#include "script/Compiler.h"

// The hero's action insertion: 0 idle, 1 running, 2 ended, 3 a repeating slap.
constexpr uint8_t HERO_ACTION_IDLE = 0;
constexpr uint8_t HERO_ACTION_RUNNING = 1;
constexpr uint8_t HERO_ACTION_ENDED = 2;
constexpr uint8_t HERO_ACTION_REPEAT_SLAP = 3;
extern uint8_t heroActionState;

// Stand-ins for tests: an empty entry calls the real function
// (RunGlobalInsertion, GameOverMenu, CloseCurtain).
struct StoryServices {
    // The hero's action insertions and gestures.
    void (*runGlobalInsertion)(const char* name, int16_t mirror, float scale);
    // GAMEOVER: 0 closed, 1 continue, 2..5 the episodes.
    int (*gameOverMenu)();
    // EXITTODOS: the curtain closes before the exit.
    void (*closeCurtain)();
};
extern StoryServices storyServices;

// The names of the hero's action insertions ("" when the facing has none).
// w: the W sprite set is in use; mirror: heroMirror.
const char* SlapInsertionName(int16_t facing, bool w);
const char* ShootInsertionName(int16_t facing, bool w, int16_t mirror);
// PICKUP and GIVE names into out (at least 32 bytes); false when none.
bool PickupInsertionName(int16_t facing, bool w, int16_t a0, char* out, size_t size);
bool GiveInsertionName(int16_t facing, bool w, int16_t a0, char* out, size_t size);
// TALKRANDOM's pick of a line among n from r (0..32767).
int16_t RandomLineIndex(int32_t r, int16_t n);

// The binding of the talk layer into the game: the remark hook, the element list.
void BindTalkToGame();
void RegisterStoryCommands();
// Every state of the module back to its start (tests).
void ResetStoryCommands();
