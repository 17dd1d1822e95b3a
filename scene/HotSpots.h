// The action model and the hot spots: which scene area or sprite lies under
// the cursor's hot point, the macro a click starts there ("<verb>-<target>"),
// the hero's default remark for an item that nothing takes, and the hover
// tests the cursor uses to show whether anything would answer.
#pragma once
#include <cstdint>

#include "engine/Pixels.h"
#include "scene/Areas.h"
#include "scene/Persons.h"

// currentAction values.
constexpr int16_t MODE_WALK = 0;
constexpr int16_t MODE_LOOK = 1;
constexpr int16_t MODE_HIT = 2;
constexpr int16_t MODE_SHOOT = 3;
constexpr int16_t MODE_TAKE = 4;
constexpr int16_t MODE_ITEM = 5;
constexpr int16_t MODE_EXIT_LEFT = 10;
constexpr int16_t MODE_EXIT_RIGHT = 11;
constexpr int16_t MODE_EXIT_DOWN = 13;
constexpr int16_t MODE_EXIT_IN = 14;
constexpr int16_t MODE_EXIT_UP = 15;
constexpr int16_t MODE_EXIT_OUT = 17;
constexpr int16_t MODE_SCROLL_LEFT = 20;
constexpr int16_t MODE_SCROLL_RIGHT = 21;

constexpr int ITEM_NAME_SIZE = 30;
constexpr int16_t DEFAULT_REMARK_COUNT = 3;

extern int16_t currentAction;
extern int16_t savedAction;
extern const char* actionVerb;
extern uint8_t itemInUse;
extern char itemInUseName[ITEM_NAME_SIZE];
extern uint8_t walkRequested;
extern uint8_t defaultRemarkPending;
extern uint8_t itemMacroStarted;
extern int16_t hotPointX;
extern int16_t hotPointY;
extern uint8_t hoverHit;
extern uint8_t cursorInactive;
extern int32_t openInventoryRequest;
extern int16_t remarkIndex;
// "NOLTISMENU" was 1 at scene entry: a click on the hero asks for the inventory.
extern uint8_t heroMenuFlag;

// Per area, set by the scripts (SETSPECAREA, SETAREA, IGNOREAREA): a disabled
// area is never hit; a closed one is not hit in walk mode and is no open exit;
// an ignored one is skipped by the hover test in walk mode.
extern uint8_t sceneAreaEnabled[MAX_AREAS];
extern uint8_t sceneAreaOpen[MAX_AREAS];
extern uint8_t sceneAreaIgnored[MAX_AREAS];

// The sprites that name a clicked person or the hero; the scene entry fills
// them when it adds the actors' sprites (NO_SPRITE: none).
extern uint16_t namedPersonSprites[MAX_PERSONS];
extern uint16_t namedHeroSprite;

// The remark chosen last: its text, side ('L' or 'R', the face's panel) and
// speech file. The talk layer shows and speaks it.
extern const char* remarkText;
extern char remarkSide;
extern const char* remarkSpeech;

// The interface state of the game layer that the hot spots and the cursor
// read or change. The game binds what exists; an empty entry reads as 0 and
// is never written.
struct InterfaceFlags {
    uint8_t* clickArmed;     // the left button was released since the last click
    uint8_t* pointerActive;  // the pointer is enabled
    const uint8_t* talkActive;
    const uint8_t* dialogActive;
    const uint8_t* inventoryStripOpen;
    const uint8_t* remarkFaceUp;
    const uint8_t* gameMenuOpen;
    const uint8_t* actionPopupOpen;
    const uint8_t* actionPanelOpen;
    const uint8_t* aboutBoxOpen;
    const uint8_t* nameCaptionShown;  // the caption strip shows a name (not the quick-save caption)
    const Picture* const* heldItemPicture;
    const uint16_t* heldItemSprite;
    // The default remarks of the game's language (0..2) and their caption widths.
    const char* (*remark)(int16_t index);
    int16_t (*remarkWidth)(int16_t index);
    // The talk layer: shows the remark's face and caption and plays its speech.
    void (*sayRemark)(const char* text, int16_t width, char side, const char* speech);
};
extern InterfaceFlags interfaceFlags;

void SetActionVerb(int16_t action);
bool IsExitCursor(int16_t action);
bool IsOpenExitArea(int16_t area);
bool IsPointInSceneArea(int16_t area, int16_t x, int16_t y);
// A macro started for the area under (x, y); walkRequested tells whether the
// area was "WALKAREA".
bool ClickArea(int16_t x, int16_t y);
// A sprite under the hot point was hit (whether or not a macro answered).
bool ClickSprite();
// A click on the hero asked for the inventory screen; the request is taken.
bool TakeInventoryRequest();
// A macro exists for the thing under the pointer.
bool HoverArea(int16_t x, int16_t y);
bool HoverSprite();
// The topmost open exit area under the hot point, or twelve blanks.
const char* AreaNameUnderMouse();
void SayDefaultRemark();
bool IsMouseInRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ResetActionCursor();

// Every area enabled, open and not ignored.
void ResetSceneAreaFlags();
// Scene entry: the area flags, the pending remark and walk request, the
// remark rotation, the actor sprite names and the walk arrow's tilt.
void ResetHotSpotsForScene();

// Tests: the action model back to its start values (hooks kept).
void ResetHotSpots();
