#include "game/Pending.h"

#include <cstdio>

#include "game/GameFlow.h"

namespace pending {

float heroScale = 1.0f;
int16_t heroMirror = 1;
uint8_t heroTurning = 0;
uint8_t walkAllowed = 1;
uint8_t steppingAside = 0;
uint8_t walkOwnedByMacro = 0;
uint8_t heroShadowsOn = 1;
int16_t pathIndex = 0;
void ResetHeroForScene() {}
bool IsPersonNearHero() { return false; }
int WalkHeroTo(int16_t, int16_t) { return 0; }
void WalkToLeftExit() {}
void WalkToRightExit() {}
void AddSceneActorSprites() {}
void DropSceneActorSprites() {}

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

void IdleStep() {}
void HeroAndBlinkPass() {}
void ActorPasses() {}

int FilmOpen(const char*, int) { return -1; }
int FilmStep() { return 0; }
void FilmClose() {}

void ResetPending() {
    ResetHotSpots();
    cursorHidden = 0;
    heroScale = 1.0f;
    heroMirror = 1;
    heroTurning = steppingAside = walkOwnedByMacro = heroShownInScene = 0;
    walkAllowed = heroShadowsOn = 1;
    talkActive = dialogActive = captionFadeState = 0;
    captionShown = 0;
    ResetInterface();
    ResetInventory();
    newGameRequested = optionsMenuRequested = 0;
}

}  // namespace pending
