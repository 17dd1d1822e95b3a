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

// "NOLT" gives HERO_PERSON (even when a person of that name exists); else the
// first person with exactly that name; -1 when none.
int16_t FindPersonByName(const char* name);
