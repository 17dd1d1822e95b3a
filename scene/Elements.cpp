/*
 * Defines the scene's element tables as parallel arrays indexed by element number, with two linear
 * lookups over the first elementCount entries: one by exact, case-sensitive name and one by sprite
 * id.
 */
#include "scene/Elements.h"

#include <cstring>

char elementNames[MAX_ELEMENTS][ELEMENT_NAME_SIZE];
int16_t elementSpriteIds[MAX_ELEMENTS];
int16_t elementSpriteIdCopy[MAX_ELEMENTS];
int16_t elementCount = 0;
int16_t elementX[MAX_ELEMENTS];
int16_t elementY[MAX_ELEMENTS];
int16_t elementType[MAX_ELEMENTS];
float elementParam[MAX_ELEMENTS];
void* elementPictures[MAX_ELEMENTS];
uint32_t elementPictureBytes[MAX_ELEMENTS];
uint8_t elementNotDrawn[MAX_ELEMENTS];
uint8_t elementIsFilm[MAX_ELEMENTS];
uint8_t elementHasAnima[MAX_ELEMENTS];

int16_t FindElementByName(const char* name) {
    for (int16_t i = 0; i < elementCount && i < MAX_ELEMENTS; ++i)
        if (std::strcmp(elementNames[i], name) == 0) return i;
    return -1;
}

int16_t FindElementById(uint16_t spriteId) {
    for (int16_t i = 0; i < elementCount && i < MAX_ELEMENTS; ++i)
        if (uint16_t(elementSpriteIdCopy[i]) == spriteId) return i;
    return -1;
}
