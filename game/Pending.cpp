#include "game/Pending.h"

#include <cstdio>

#include "game/GameFlow.h"
#include "scene/FilmPlayer.h"

namespace pending {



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
    ResetMenus();
}

}  // namespace pending
