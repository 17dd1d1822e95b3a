#include "scene/Hero.h"

float heroX = 320.0f;
float heroY = 240.0f;
int16_t heroFacing = 0;
uint8_t rotateAtPathPoints = 0;
uint8_t savedRotateAtPathPoints = 0;
int32_t heroStepDelay = 5;
