// The names of the scene's sounds (.SSD) for the name lookup; the sound
// loader fills the table at every scene load.
#pragma once
#include <cstdint>

#include "sound/Packed.h"

constexpr int MAX_SCENE_SOUNDS = 100;
constexpr int SCENE_SOUND_NAME_SIZE = 14;  // stored with the extension "SND"

extern char sceneSoundNames[MAX_SCENE_SOUNDS][SCENE_SOUND_NAME_SIZE];
extern int16_t sceneSoundCount;

// The decoded sounds (heap records; an empty record when the file could not
// be read), in the order of the file.
extern SampleRecord* sceneSounds[MAX_SCENE_SOUNDS];
// Indices of "KROK1.SND" and "KROK2.SND"; -1 when the scene has none.
extern int16_t footstepSounds[2];

// Reads the scene's .SSD file: each NAME.x loads NAME.PSD and is known as
// NAME.SND.
void LoadSceneSounds(const char* fileName);
// Game start: count 0 and every pointer cleared, nothing freed.
void ClearSceneSounds();
// Frees the records of the last load; count := 0.
void FreeSceneSounds();

// The scene sound whose stored name equals name exactly, -1 when absent.
int16_t FindSoundByName(const char* name);
