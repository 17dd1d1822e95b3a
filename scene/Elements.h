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

// Picture kinds of the element table.
constexpr int16_t ELEMENT_KIND_PBM = 8;       // PbmPicture, unpacked at load
constexpr int16_t ELEMENT_KIND_PICTURE = 16;  // Picture (also the film placeholder)

extern int16_t elementType[MAX_ELEMENTS];
// Sprite scale of kind-8 elements (the first float of the element line).
extern float elementParam[MAX_ELEMENTS];
// The element's picture: a heap buffer of elementPictureBytes bytes, a film
// placeholder header, or null (a kind the loader does not know, or a load
// that failed).
extern void* elementPictures[MAX_ELEMENTS];
extern uint32_t elementPictureBytes[MAX_ELEMENTS];
extern uint8_t elementNotDrawn[MAX_ELEMENTS];  // lines of kind -8
extern uint8_t elementIsFilm[MAX_ELEMENTS];    // film placeholder ("FLX..." in [grafiki])
extern uint8_t elementHasAnima[MAX_ELEMENTS];  // an animation is built on the element

// The first element with exactly that name, -1 when none.
int16_t FindElementByName(const char* name);
// The element whose sprite id (copy table) equals spriteId, -1 when none.
int16_t FindElementById(uint16_t spriteId);
