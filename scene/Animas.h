// The scene's element animations and shadow sets (.ACI) as far as the name
// lookups need them; the animation loader fills the table at every scene
// load. Shadow sets are stored after the animations, at animaCount + n.
#pragma once
#include <cstdint>

constexpr int MAX_ANIMAS = 60;  // animations and shadow sets together
constexpr int ANIMA_NAME_SIZE = 60;

extern char animaNames[MAX_ANIMAS][ANIMA_NAME_SIZE];
extern int16_t animaCount;
extern int16_t shadowSetCount;

constexpr int MAX_ANIMA_FRAMES = 300;
constexpr int MAX_REC_LISTS = 15;
constexpr int MAX_REC_VALUES = 299;  // values a REC list may hold
constexpr int MAX_SHADOW_SETS = 4;   // SHAD0 .. SHAD3

// Frame 0 is the element's own picture (borrowed); frames 1.. are heap copies
// of the frame files as stored, animaFrameBytes long (the file's size).
extern void* animaFrames[MAX_ANIMAS][MAX_ANIMA_FRAMES];
extern uint32_t animaFrameBytes[MAX_ANIMAS][MAX_ANIMA_FRAMES];
// Offsets from the element's position; a shadow set's offset pairs.
extern int16_t animaFrameDx[MAX_ANIMAS][MAX_ANIMA_FRAMES];
extern int16_t animaFrameDy[MAX_ANIMAS][MAX_ANIMA_FRAMES];
extern int16_t animaFrameCount[MAX_ANIMAS];  // shadow set: number of pairs
extern int16_t animaElement[MAX_ANIMAS];
extern int16_t animaSprite[MAX_ANIMAS];  // the element's sprite id
extern int16_t animaKind[MAX_ANIMAS];    // 8: frames are packed palette pictures
extern uint8_t animaHidden[MAX_ANIMAS];  // the element is not drawn
extern int16_t animaBufferUnits[MAX_ANIMAS];
// Work buffer of animaWorkBufferBytes: units x 200 + 2, and never less than
// the largest frame unpacked.
extern void* animaWorkBuffer[MAX_ANIMAS];
extern uint32_t animaWorkBufferBytes[MAX_ANIMAS];
extern int16_t animaPositions[MAX_ANIMAS][MAX_REC_LISTS][MAX_ANIMA_FRAMES];  // the REC lists
extern int16_t animaPositionCounts[MAX_ANIMAS][MAX_REC_LISTS];
extern int16_t animaMode[MAX_ANIMAS];
extern uint16_t animaDarkColour[MAX_ANIMAS];
extern uint8_t animaDrivesShadow[MAX_ANIMAS];
extern uint8_t animaIsFilm[MAX_ANIMAS];

// Reads the scene's .ACI file: one animation per element that has a section,
// then the shadow sets. Without the file the scene has neither.
void LoadSceneAnimas(const char* fileName);
// The section readers; the text position is just behind the section header.
void LoadElementAnima(int16_t element);
void LoadShadowSet(int16_t n);
// Game start: counts 0 and every pointer cleared, nothing freed.
void ClearAnimas();
// Frees what the last load allocated (frame 0 belongs to the element).
void FreeAnimas();

// The first animation (0 .. animaCount-1) with exactly that name, -1 when none.
int16_t FindAnimaByName(const char* name);
// The same over the shadow sets (animaCount .. animaCount+shadowSetCount-1).
int16_t FindShadowSetByName(const char* name);
