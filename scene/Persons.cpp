#include "scene/Persons.h"

#include <cstring>

char personNames[MAX_PERSONS][PERSON_NAME_SIZE];
int16_t personCount = 0;
float personX[MAX_PERSONS];
float personY[MAX_PERSONS];

int16_t FindPersonByName(const char* name) {
    if (std::strcmp(name, "NOLT") == 0) return HERO_PERSON;
    for (int16_t i = 0; i < personCount && i < MAX_PERSONS; ++i)
        if (std::strcmp(personNames[i], name) == 0) return i;
    return -1;
}
