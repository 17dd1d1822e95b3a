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

// The first animation (0 .. animaCount-1) with exactly that name, -1 when none.
int16_t FindAnimaByName(const char* name);
// The same over the shadow sets (animaCount .. animaCount+shadowSetCount-1).
int16_t FindShadowSetByName(const char* name);
