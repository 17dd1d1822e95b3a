#include "scene/FilmPlayer.h"

uint8_t heroInsertionIsScene = 1;
int16_t heroInsertionMirror = 1;
uint8_t heroInsertionRunning = 0;
float heroInsertionScale = 1.0f;
int16_t heroInsertionOwner = -1;
uint8_t heroInsertionStop = 0;
uint8_t heroInsertionFirstOnly = 0;
uint8_t heroFightState = 0;
FilmSoftEdgeSource filmSoftEdges;
void (*filmHideHeldItem)() = nullptr;

void PlayFilm(const char*, int16_t, int16_t, int16_t) {}
void PlayFilmEx(const char*, int16_t, int16_t, int16_t, uint8_t) {}
void RunGlobalInsertion(const char*, int16_t, float) {}
void PlaceFilmWindow(int16_t, int16_t, int16_t, int16_t, bool, int16_t& left, int16_t& top) { left = top = 6; }
int FilmEdgeTableForWidth(int16_t) { return 0; }
void ResetFilmPlayer() {}
