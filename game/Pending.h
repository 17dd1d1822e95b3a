// The operations and state of the modules above the game flow, gathered in
// one namespace under the names the flow calls them by: the cursor and hot
// spots, hero walking and drawing, talk and dialogue captions, the action
// panel and inventory, the in-game menus, save games, the film player and the
// actor passes. Each entry names the module that owns it.
#pragma once
#include <cstdint>

#include "engine/Pixels.h"
#include "game/AvxPlayer.h"
#include "game/HeroPass.h"
#include "game/Interface.h"
#include "game/Menus.h"
#include "game/Passes.h"
#include "game/SaveGame.h"
#include "game/Inventory.h"
#include "scene/Actors.h"
#include "scene/Cursor.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/DialogChoice.h"
#include "scene/HotSpots.h"
#include "scene/Talk.h"

namespace pending {

// ---- Cursor, hot spots and the action model: in scene/HotSpots and
// scene/Cursor; the names stay reachable here for the game flow.
using ::currentAction;
using ::savedAction;
using ::cursorHidden;
using ::cursorInactive;
using ::itemInUse;
using ::defaultRemarkPending;
using ::itemMacroStarted;
using ::walkRequested;
using ::heroMenuFlag;
using ::UpdateCursorHotPoint;
using ::AnimateCursor;
using ::ResetCursorAnimation;
using ::SetActionVerb;
using ::ResetActionCursor;
using ::SayDefaultRemark;
// True when a macro was started; hitWalkArea: the hit was the area "WALKAREA".
inline bool ClickArea(int16_t x, int16_t y, bool& hitWalkArea) {
    const bool started = ::ClickArea(x, y);
    hitWalkArea = ::walkRequested != 0;
    return started;
}
inline bool ClickSprite(int16_t, int16_t) { return ::ClickSprite(); }
// A click on the hero asked for the inventory screen (taken once).
inline bool InventoryRequestedByClick() {
    const bool asked = ::openInventoryRequest != 0;
    ::openInventoryRequest = 0;
    return asked;
}

// ---- Hero facing, walking and drawing (scene/Hero) ----
using ::heroScale;
using ::heroMirror;
using ::heroTurning;
using ::walkAllowed;
using ::steppingAside;
using ::walkOwnedByMacro;
using ::heroShownInScene;
using ::heroShadowsOn;
// The per-scene walk, turn and hero-pass values; the scroll walks close the
// action panel through the game's interface.
inline void ResetHeroForScene() {
    ::ResetHeroForScene();
    ResetHeroPassForScene();
    heroFlowHooks.hideInterfaceSprites = HideInterfaceSprites;
}
using ::IsPersonNearHero;
using ::WalkHeroTo;
using ::StartPathWalk;
using ::WalkToLeftExit;
using ::WalkToRightExit;
using ::DrawHeroStandingSorted;
using ::AddSceneActorSprites;   // hero, person and shadow sprites of a scene
using ::DropSceneActorSprites;  // the same, without a redraw

// ---- Talk, captions and dialogue choices: in scene/Talk and scene/DialogChoice ----
using ::talkActive;
using ::dialogActive;
inline uint16_t& captionShown = ::captionStripUp;
inline uint8_t& captionFadeState = ::captionState;  // 1 fading in, 2 shown and fading out
// Either side shows a portrait; reads like the flag it stands for.
struct PortraitShownFlag {
    operator bool() const { return ::PortraitShown(); }
};
inline constexpr PortraitShownFlag portraitShown{};
using ::FadeInCaption;
using ::FadeOutCaption;
using ::HideTalkCaption;
using ::ShowQuickCaption;
using ::ResetTalkForScene;
using ::DropTalkSprites;  // talk caption, portraits, dialogue options
// The chosen line is spoken (the dialogue-choice step of the frame).
using ::SpeakChosenDialogueLine;

// ---- Action panel, inventory and popups: in game/Interface and game/Inventory ----
using ::actionPanelOpen;
using ::CreateInterfaceSprites;
using ::RemoveInterfaceSprites;
using ::HideInterfaceSprites;
using ::ParkInterfaceSprites;
using ::InterfacePanelStep;
using ::MoveHeldItemFrame;
using ::ClearInventory;
using ::ResetAction;
using ::AddCursorItemToInventory;
using ::RunInGameMenu;
using ::RunInventoryScreen;
using ::InventoryScreenRequested;

// ---- In-game menus (game/Menus) ----
using ::newGameRequested;
using ::optionsMenuRequested;
using ::QuitConfirm;
using ::GameMenu;  // the in-game menu itself

// ---- Save games (game/SaveGame) ----
using ::WriteSaveGame;
using ::CopyTempSave;
using ::MakeSaveFileName;
using ::LoadSaveGame;
using ::SaveGameAction;
using ::LoadGameAction;

// ---- Hero, idle, blinking and actor passes (game/HeroPass, game/Passes) ----
using ::IdleStep;
using ::HeroAndBlinkPass;
using ::ActorPasses;

// ---- Film player (game/AvxPlayer) ----
using ::FilmOpen;
using ::FilmStep;
using ::FilmClose;

// Everything above to its start value (tests).
void ResetPending();

}  // namespace pending
