// The scene's persons (.PCS) as far as the name lookups need them; the
// person loader fills the table at every scene load.
#pragma once
#include <cstdint>

constexpr int MAX_PERSONS = 17;
constexpr int PERSON_NAME_SIZE = 20;  // 19 characters and the terminating zero
// The hero's number wherever a person is given by index.
constexpr int16_t HERO_PERSON = 102;

extern char personNames[MAX_PERSONS][PERSON_NAME_SIZE];
extern int16_t personCount;
// Feet points in scene coordinates.
extern float personX[MAX_PERSONS];
extern float personY[MAX_PERSONS];

constexpr int PERSON_DIRECTIONS = 8;
constexpr int MAX_PERSON_FRAMES = 18;  // per direction
// Shadow buffer of a person whose shadow number asks for less: the shadow
// can be switched on later by the scripts.
constexpr uint32_t PERSON_SHADOW_MIN_BYTES = 12000;

extern int16_t personFramesPerDirection[MAX_PERSONS];
// Heap copies of the frame files as stored (packed palette pictures), and the
// size of each file.
extern void* personFrames[MAX_PERSONS][PERSON_DIRECTIONS][MAX_PERSON_FRAMES];
extern uint32_t personFrameSizes[MAX_PERSONS][PERSON_DIRECTIONS][MAX_PERSON_FRAMES];
// Per frame: hot-spot x, hot-spot x when mirrored, hot-spot y.
extern int16_t personFrameInfo[MAX_PERSONS][PERSON_DIRECTIONS][MAX_PERSON_FRAMES][3];
// The scaled frame: the header's units x 20 bytes, and never less than a
// 16-bit picture of the person's largest frame.
extern void* personScaledBuffer[MAX_PERSONS];
extern uint32_t personScaledBufferBytes[MAX_PERSONS];
extern void* personShadowBuffer[MAX_PERSONS];
extern uint32_t personShadowBufferBytes[MAX_PERSONS];
extern uint8_t personShadowOn[MAX_PERSONS];
extern float personScaleFactor[MAX_PERSONS];
extern uint8_t personScaledDraw[MAX_PERSONS];
extern int16_t personHorizonY[MAX_PERSONS];

// Reads the scene's .PCS file; horizonY := perspectiveHorizonY in any case.
void LoadScenePersons(const char* fileName);
// Game start: count 0 and every pointer cleared, nothing freed.
void ClearPersons();
// Frees the frames and buffers of the last load; count := 0.
void FreePersons();

// "NOLT" gives HERO_PERSON (even when a person of that name exists); else the
// first person with exactly that name; -1 when none.
int16_t FindPersonByName(const char* name);
