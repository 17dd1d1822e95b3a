// The names of the scene's sounds (.SSD) for the name lookup; the sound
// loader fills the table at every scene load.
#pragma once
#include <cstdint>

constexpr int MAX_SCENE_SOUNDS = 100;
constexpr int SCENE_SOUND_NAME_SIZE = 14;  // stored with the extension "SND"

extern char sceneSoundNames[MAX_SCENE_SOUNDS][SCENE_SOUND_NAME_SIZE];
extern int16_t sceneSoundCount;

// The scene sound whose stored name equals name exactly, -1 when absent.
int16_t FindSoundByName(const char* name);
