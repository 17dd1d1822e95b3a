#include "game/Pending.h"

#include <cstdio>

#include "game/GameFlow.h"
#include "scene/FilmPlayer.h"

namespace pending {


uint8_t newGameRequested = 0;
uint8_t optionsMenuRequested = 0;
void QuitConfirm() {}
void GameMenu() {}

void WriteSaveGame(const char*, int) {}
void CopyTempSave(const char*) {}
void MakeSaveFileName(char* out, size_t size, const char* prefix) { std::snprintf(out, size, "%s.sav", prefix); }
void LoadSaveGame(const char*) {}
void SaveGameAction() {}
void LoadGameAction() {}



void ResetPending() {
    ResetHotSpots();
    cursorHidden = 0;
    ResetHero();
    ResetHeroPass();
    heroShownInScene = 0;
    ResetActors();
    ResetPasses();
    ResetSceneFilmPlayer();
    talkActive = dialogActive = captionFadeState = 0;
    captionShown = 0;
    ResetInterface();
    ResetInventory();
    newGameRequested = optionsMenuRequested = 0;
}

}  // namespace pending
