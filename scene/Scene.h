// The scene loader: a scene named by its description file (SC001.CCG) turned
// into the world tables. The description fills the elements, walk triangles,
// perspective, light points and caption colours; the companion files of the
// same stem follow in a fixed order, and the macro file is compiled last.
// Every file comes scrambled from the scene archive scenePak.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/Pixels.h"
#include "scene/Elements.h"
#include "scene/WalkArea.h"

constexpr int MAX_FILM_PLACEHOLDERS = 10;
constexpr int MAX_LIGHTS = 15;
constexpr int CAPTION_COLOUR_COUNT = 6;

constexpr int16_t SCENE_VIEW_WIDTH = 640;
constexpr int16_t SCENE_WIDE_WIDTH = 1016;
constexpr int16_t SCENE_HEIGHT = 480;
// The largest scroll position of a wide scene (1016 - 640).
constexpr int16_t SCENE_MAX_SCROLL = 376;
// Room of the background buffer: a Picture of 1016 x 480.
constexpr uint32_t SCENE_BACKGROUND_BYTES = 975364;

// The background picture. The session start-up points it at its work-pool
// area (SCENE_BACKGROUND_BYTES); until then it is a buffer of this module.
extern Picture* sceneBackground;

extern int16_t lightX[MAX_LIGHTS];
extern int16_t lightY[MAX_LIGHTS];
extern int16_t lightCount;

// 0: dialogue choices; 4 and 5: talk captions; the others are not used.
extern uint16_t captionColourSet[CAPTION_COLOUR_COUNT];

// Film placeholder pictures: a 4 x 1 Picture of zeroes each, never freed.
extern uint16_t filmPlaceholderPictures[MAX_FILM_PLACEHOLDERS][6];
extern int16_t filmPlaceholderCount;

// Clip window of the scene sprites: (0, 0, 640, 480), or to 1016 when wide.
extern int16_t sceneViewLeft;
extern int16_t sceneViewTop;
extern int16_t sceneViewRight;
extern int16_t sceneViewBottom;
// Scroll state; the 14 ms scroll tick reads and moves it on its thread.
extern std::atomic<uint8_t> wideBackground;
extern std::atomic<uint16_t> sceneStartScrollX;  // applied by the next refresh
extern std::atomic<int16_t> minScrollX;
extern std::atomic<int16_t> maxScrollX;
extern std::atomic<uint16_t> sceneScrollX;
extern std::atomic<int16_t> scrollDirection;

// The pointer hook may draw the pointer over the backdrop while this is set
// (together with sceneBackdropReady): during the animation load only.
extern std::atomic<uint8_t> loadingCursor;

// Sprite id of the mouse pointer (the session start-up adds it); NO_SPRITE
// until then.
extern uint16_t cursorLayer;

// Called with the name of every step of LoadScene as it begins: each file
// name, then "FREECHANNELS", "MACROS" and "MUSIC". Null by default.
extern void (*sceneLoadStepHook)(const char* step);

// Loads the scene named by its description file. The name is changed in
// place: upper case, and the middle letter of the extension made 'C'.
void LoadScene(char* name);
// Reads one description file into the tables above.
void LoadSceneDescription(const char* fileName);

// elementCount := 0 without freeing (game start).
void ResetElements();
// Frees every element picture except the film placeholders; count := 0.
void FreeElements();
// One hidden sprite per element, at depth = element index, clipped to the
// scene view; the ids go to elementSpriteIds and elementSpriteIdCopy.
void AddElementSprites();
// Drops every element sprite from the list without a redraw.
void RemoveElementSprites();

// Tests: frees the elements and puts every table of the description back to
// its first-scene state (defaults, empty tables).
void ResetSceneDescription();
