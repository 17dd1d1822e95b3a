// The portrait names (.FCC) for the name lookup. Entries 0 and 1 are the
// hero's two faces loaded at the game start; the scene's portraits follow
// from entry 2.
#pragma once
#include <cstdint>

constexpr int MAX_PORTRAITS = 16;
constexpr int PORTRAIT_NAME_SIZE = 20;
constexpr int16_t FIRST_SCENE_PORTRAIT = 2;

extern char portraitNames[MAX_PORTRAITS][PORTRAIT_NAME_SIZE];
extern int16_t portraitCount;

constexpr int PORTRAIT_EYES = 3;
constexpr int PORTRAIT_MOUTHS = 5;

// Heap copies of the picture files as stored, with their file sizes.
extern void* portraitFace[MAX_PORTRAITS];
extern uint32_t portraitFaceBytes[MAX_PORTRAITS];
extern int16_t portraitEyeX[MAX_PORTRAITS];  // offsets inside the face
extern int16_t portraitEyeY[MAX_PORTRAITS];
extern void* portraitEyes[MAX_PORTRAITS][PORTRAIT_EYES];
extern uint32_t portraitEyeBytes[MAX_PORTRAITS][PORTRAIT_EYES];
extern int16_t portraitMouthX[MAX_PORTRAITS];
extern int16_t portraitMouthY[MAX_PORTRAITS];
extern void* portraitMouths[MAX_PORTRAITS][PORTRAIT_MOUTHS];
extern uint32_t portraitMouthBytes[MAX_PORTRAITS][PORTRAIT_MOUTHS];

// Frees the scene portraits (entries 2..) and reads the scene's .FCC file
// into entries from 2 on.
void LoadScenePortraits(const char* fileName);

// The first portrait with exactly that name, -1 when none.
int16_t FindNamedEntry20(const char* name);
