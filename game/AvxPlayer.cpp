#include "game/AvxPlayer.h"

FilmPlayer filmPlayer;
uint8_t* filmWorkArea = nullptr;
uint8_t* filmOverlay = nullptr;
Picture* filmUnpack = nullptr;
uint8_t* filmRing = nullptr;
uint8_t* filmDecodeBuffer = nullptr;
uint8_t* filmFrameCopy = nullptr;
PbmPicture* filmCredits = nullptr;
PbmPicture* filmCycle[3] = {};
uint16_t* filmBackground = nullptr;

int FilmOpen(const char*, int) { return -1; }
int FilmStep() { return 0; }
int FilmClose() { return 1; }
int32_t FilmPresentFrame() { return 1; }
void FilmDecodeFrame() {}
void FilmDrawOverlay() {}
void FilmFeedAudio() {}
int32_t FilmReadData(uint32_t, uint32_t) { return 0; }
int32_t FilmReadBlockSize() { return 0; }
int32_t FilmTimeToNextFrame() { return 0; }
bool FilmDeltaFits(const uint8_t*, size_t, uint32_t) { return false; }
void ResetFilmPlayer() { filmPlayer = FilmPlayer{}; }
