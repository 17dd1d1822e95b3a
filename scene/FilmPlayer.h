// Frame-sequence films played inside the running scene (RUNFILM in a framed
// window; RUNFILMP and RUNGLOBALFILMP over a base picture, optionally
// mirrored and with soft rounded edges and a drop shadow), and the start of a
// global insertion as the hero's current insertion. A film blocks its caller:
// it runs its own timed frame loop (the waits pump the messages) and returns
// when its last frame has been shown and the window removed.
#pragma once
#include <cstdint>

// ---- The hero's current insertion (the insertion pass plays it). The range
// is heroInsertionLine / heroInsertionEnd of Insertions.h.
extern uint8_t heroInsertionIsScene;  // 1: scene sounds; 0: global cue names
extern int16_t heroInsertionMirror;   // +1 or -1
extern uint8_t heroInsertionRunning;
extern float heroInsertionScale;
extern int16_t heroInsertionOwner;       // the macro waiting for it, -1 none
extern uint8_t heroInsertionStop;        // a macro asked the insertion to end
extern uint8_t heroInsertionFirstOnly;   // INITFIRST: show the first frame, then stop


// ---- Soft edges of PlayFilmEx, bound by the game start: 7 edge tables of
// 160 numbers (pixels cleared at both ends of row r and h-1-r) and 7 shadow
// pictures as stored (packed palette pictures; slot 0 empty).
constexpr int FILM_EDGE_TABLE_COUNT = 7;
constexpr int FILM_EDGE_TABLE_ROWS = 160;
struct FilmSoftEdgeSource {
    const uint16_t (*edges)[FILM_EDGE_TABLE_ROWS];  // FILM_EDGE_TABLE_COUNT tables, or null
    const void* shadows[FILM_EDGE_TABLE_COUNT];
    uint32_t shadowBytes[FILM_EDGE_TABLE_COUNT];
};
extern FilmSoftEdgeSource filmSoftEdges;

// Hooks of the film player into modules above the scene (null: nothing).
// The held item frame is hidden with the cursor while a film plays.
extern void (*filmHideHeldItem)();

// RUNFILM: scene film `name` centred at (cx, cy) in scene coordinates; mode 1
// shows the frames mirrored. A film the scene lacks ends the program.
void PlayFilm(const char* name, int16_t cx, int16_t cy, int16_t mode);
// RUNFILMP (global 0) and RUNGLOBALFILMP (global 1): mode 0 plain, 1
// mirrored, 2 soft edges, 3 soft edges and mirrored.
void PlayFilmEx(const char* name, int16_t cx, int16_t cy, int16_t mode, uint8_t global);
// Starts section `name` of GLOBAL.ICS as the hero's insertion.
void RunGlobalInsertion(const char* name, int16_t mirror, float scale);

// The window's top-left for a w x h window centred at (cx, cy); ex: the
// bottom rule of PlayFilmEx.
void PlaceFilmWindow(int16_t w, int16_t h, int16_t cx, int16_t cy, bool ex, int16_t& left, int16_t& top);
// The soft-edge table of a window width (0 for widths without a table).
int FilmEdgeTableForWidth(int16_t w);

// Tests: the insertion state to its start values.
void ResetSceneFilmPlayer();
