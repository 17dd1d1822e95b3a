/*
 * Puts the state of the modules reached through this namespace back to its start values, one
 * module reset after another, for tests.
 */
#include "game/Pending.h"

#include <cstdio>

#include "game/GameFlow.h"
#include "scene/FilmPlayer.h"

namespace pending {

void ResetPending() {
    ResetHotSpots();
    cursorHidden = 0;
    ResetHero();
    ResetHeroPass();
    heroShownInScene = 0;
    ResetActors();
    ResetPasses();
    ResetSceneFilmPlayer();
    // captionFadeState and captionShown are references to Talk's captionState and captionStripUp,
    // so these assignments clear those values directly.
    talkActive = dialogActive = captionFadeState = 0;
    captionShown = 0;
    ResetInterface();
    ResetInventory();
    ResetMenus();
}

}  // namespace pending
