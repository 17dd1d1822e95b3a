// One game from the main menu's choice to its end: the session start-up
// (archives, the pictures and sounds kept for the game, texts, timers,
// variables, the first scene), the scene cycle (entry, exit, films, scene
// changes, the end of the game) and the frame loop that runs between a
// scene's entry and its exit.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

// ---- Session start-up ----
extern uint32_t firstSession;  // 1 until the first game's loop starts
constexpr size_t SCENE_NAME_SIZE = 15;
// The characters of a scene name before ".CCG" that the scene cycle and a
// save game keep.
constexpr int SCENE_STEM_MAX = int(SCENE_NAME_SIZE) - 5;
// A scene name that GOTOSCENE goes to and a save game holds: 1 to
// SCENE_STEM_MAX letters, digits, '_' or '-', then an optional '.' and up to
// three more.
bool SceneNameFits(const char* name);
constexpr size_t SCENE_PATH_SIZE = 600;
extern char sceneScriptName[SCENE_NAME_SIZE];  // "SC001.CCG"
extern char sceneArchiveName[SCENE_NAME_SIZE];  // "SC001.PHK"
extern char sceneDataName[SCENE_NAME_SIZE];     // "SC001.PH2"
extern char sceneArchivePath[SCENE_PATH_SIZE];  // <dir>ACTION\SC001.PHK
extern char sceneDataPath[SCENE_PATH_SIZE];     // <dataDir>DATA\SC001.PH2
extern uint8_t sceneDataPakOpen;
extern uint8_t loadRequested;  // the first frame opens the load dialog
extern uint16_t heldItemLayer;  // sprite of the held-item frame (depth 1999)

// Runs one game after the main menu chose a new game (2) or a load (3).
void StartGameSession();
// Scene names and paths for a scene script name ("SC001" or "SC001.CCG").
void BuildSceneNames(const char* name);

// ---- Scene cycle ----
extern uint8_t sceneChangePending;
extern uint8_t gameOver;
extern uint8_t filmRequested;
constexpr size_t FILM_NAME_SIZE = 40;
extern char filmName[FILM_NAME_SIZE];
extern char filmSecondName[FILM_NAME_SIZE];
extern uint8_t restoreHeroPosition;
extern float restoreHeroX, restoreHeroY, restoreHeroScale;
extern uint16_t restoreHeroFacing;
extern int16_t restoreHeroMirror;
extern uint8_t noControlScene;
extern uint8_t saveAllowed;
extern uint8_t quitToClosingScene;
extern uint8_t quitConfirmed;
extern uint8_t menuAfterFilm;

// The film path at a scene exit: dir + "MOVIES\" + name with the part from
// its first '.' (searched from the second character) replaced by "16.AVX".
void MakeFilmPath(char* out, size_t size, const char* dir, const char* name);
// The film ends the game: "OUTRO.AVX" in any case.
bool IsGameOverFilm(const char* name);

// Runs one game from the first scene to its end.
void GameMainLoop();
// Requests the scroll to go home and waits until it is there; also ends when
// the program must quit. A raised lower bound is dropped first, so the view
// can reach 0.
void ScrollHomeAndWait();

// The frame's ways out of its scene: the action and cursor reset, the
// element sprites removed and the scene change requested. A script names the
// next scene, entered without the kept hero position; null enters the scene
// of a game just loaded.
void LeaveScene(const char* script);
// After the load dialog or the game menu: a loaded game or a new game leaves
// the scene (false: neither was chosen).
bool LeaveForLoadOrNewGame();
// The quit's way to the closing scene: the view scrolled home first.
void LeaveForClosingScene();

// Steps of the cycle, exposed for tests.
void EnterScene();
void ExitScene();
// Scene entry after a load: the hero stands where the save left it (place,
// scale, facing, mirror); a wide scene starts scrolled so that the hero is in
// view.
void RestoreHero();

// ---- Frame loop ----
extern uint8_t pointerActive;
extern uint8_t clickArmed;
extern uint32_t idleFrames;
extern uint32_t quickCaptionShown;
extern uint8_t autosaveDone;
extern uint32_t frameCounter;
extern float heroSnapshotX, heroSnapshotY, heroSnapshotScale;
extern uint16_t heroSnapshotFacing;
extern int16_t heroSnapshotMirror;
constexpr int16_t FRAME_WAIT_MS = 5;
extern int16_t frameWaitMs;

// Scan codes the frame loop tests (250 stands for either Alt).
constexpr uint8_t SCAN_ESC = 1;
constexpr uint8_t SCAN_F1 = 59;
constexpr uint8_t SCAN_F2 = 60;
constexpr uint8_t SCAN_F3 = 61;
constexpr uint8_t SCAN_F4 = 62;
constexpr uint8_t SCAN_F5 = 63;
constexpr uint8_t SCAN_F6 = 64;
constexpr uint8_t SCAN_F10 = 68;
constexpr uint8_t SCAN_ALT = 250;

// The keyboard as the frame loop reads it; the program's bindings connect
// these to the input layer. An empty entry reads as no key.
struct FrameKeyboard {
    bool (*keyPressedOnce)(uint8_t scan);
    bool (*isKeyDown)(uint8_t scan);
};
extern FrameKeyboard frameKeyboard;

// One frame; false when the frame loop ends (a scene change or a quit).
bool RunFrame();
// Frames until a scene change or a quit.
void RunFrameLoop();

// The quick-load key of a save name made by MakeSaveFileName: (year - 1900)
// x 525600 + month x 43200 + day x 1440 + hour x 60 + minute, from the text
// 20 characters before the end of the name; -1 for a name that does not hold
// a date there.
int64_t QuickLoadKey(const char* fileName);
// Of the names, the one with the largest key (the first on a tie); -1 when no
// name holds a date.
int PickQuickLoad(const char* const* names, int count);

// Tests: every flag of the game flow to its start value.
void ResetGameFlow();
