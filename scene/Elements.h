// The scene's element table (.CCG) as far as the name and sprite lookups
// need it; the scene description loader fills it at every scene load.
#pragma once
#include <cstdint>

constexpr int MAX_ELEMENTS = 60;
constexpr int ELEMENT_NAME_SIZE = 14;  // 13 characters and the terminating zero

extern char elementNames[MAX_ELEMENTS][ELEMENT_NAME_SIZE];  // upper case
extern int16_t elementSpriteIds[MAX_ELEMENTS];
// The copy of the sprite ids that the lookups and the script commands search.
extern int16_t elementSpriteIdCopy[MAX_ELEMENTS];
extern int16_t elementCount;
// Element positions in scene coordinates.
extern int16_t elementX[MAX_ELEMENTS];
extern int16_t elementY[MAX_ELEMENTS];

// The first element with exactly that name, -1 when none.
int16_t FindElementByName(const char* name);
// The element whose sprite id (copy table) equals spriteId, -1 when none.
int16_t FindElementById(int16_t spriteId);
