// Films: named runs of frame pictures that the film player shows in a window
// (.FCM of the scene, and films of GLOBAL.FCM read one at a time into the
// slot after the scene's films), their frames and their sound cues.
#pragma once
#include <cstdint>

constexpr int MAX_SCENE_FILMS = 20;
// One slot more than a scene may fill: slot filmCount always exists for the
// global film.
constexpr int MAX_FILM_SLOTS = MAX_SCENE_FILMS + 1;
constexpr int MAX_FILM_FRAMES = 600;  // all films together, global frames included
constexpr int MAX_FILM_CUES = 20;     // per film
constexpr int FILM_NAME_SIZE = 30;
constexpr int FILM_FRAME_NAME_SIZE = 14;
constexpr int16_t FREE_FILM_CUE = -1;  // 0xFFFF: a free cue slot

struct FilmRecord {
    char name[FILM_NAME_SIZE];  // upper case
    uint8_t hasOffsets;
    int16_t delay;  // milliseconds per frame
    uint16_t firstFrame;  // index in filmFrameNames
    uint16_t frameCount;
};

struct FilmSoundCue {
    int16_t frame;  // position in the film of the frame the cue precedes; FREE_FILM_CUE
    char soundName[FILM_FRAME_NAME_SIZE];  // as written; global films: extension "S16"
    uint16_t channel;    // 0: channels 1 and 2
    int16_t soundIndex;  // scene films: the scene sound, -1 when none
    uint8_t volume;
};

extern FilmRecord films[MAX_FILM_SLOTS];
extern int16_t filmCount;
extern char filmFrameNames[MAX_FILM_FRAMES][FILM_FRAME_NAME_SIZE];
extern int16_t filmFrameDx[MAX_FILM_FRAMES];
extern int16_t filmFrameDy[MAX_FILM_FRAMES];
extern int16_t filmFrameCount;
extern FilmSoundCue filmSoundCues[MAX_FILM_SLOTS][MAX_FILM_CUES];

// The film that SelectFilm made current.
extern int16_t currentFilmFrame;  // next frame, index in filmFrameNames
extern int16_t currentFilmEnd;
extern int16_t currentFilmDelay;
extern uint8_t currentFilmHasOffsets;
extern int16_t currentFilm;  // slot whose cues play

// Reads the scene's .FCM file; an absent file leaves no films.
void LoadSceneFilms(const char* fileName);
// Reads film `name` of GLOBAL.FCM (globalPak) into slot filmCount, its frames
// after the scene's frames (the counts stay). A name the file lacks gives the
// slot no frames.
void LoadGlobalFilm(const char* name);
// useLast 1: slot filmCount (the global film just loaded); 0: the first
// scene film of exactly that name. No match ends the program ("No Film!!").
void SelectFilm(const char* name, uint8_t useLast);

// Tests: no films, no frames, free cues.
void ResetFilms();
