/*
 * Parses film definitions from the scene's film text and from GLOBAL.FCM into film records, a
 * shared frame-name table with per-frame offsets, and per-slot sound cue tables. A film is a
 * bracketed name and a delay, then frame names mixed with EFFECT cues. A negative delay means the
 * frames carry dx/dy offsets and the first frame is a base picture. Scene films fill slots from 0;
 * a global film takes the slot after them, with its frames appended after the scene's, so each
 * global load replaces the previous one. SelectFilm copies one record's frame range, delay and
 * offset flag into the current-film variables that the player steps through.
 */
#include "scene/Films.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Fatal.h"
#include "engine/Files.h"
#include "engine/Text.h"
#include "scene/LoaderSupport.h"
#include "scene/SceneSounds.h"

FilmRecord films[MAX_FILM_SLOTS];
int16_t filmCount = 0;
char filmFrameNames[MAX_FILM_FRAMES][FILM_FRAME_NAME_SIZE];
int16_t filmFrameDx[MAX_FILM_FRAMES];
int16_t filmFrameDy[MAX_FILM_FRAMES];
int16_t filmFrameCount = 0;
FilmSoundCue filmSoundCues[MAX_FILM_SLOTS][MAX_FILM_CUES];

// These are set by SelectFilm; the player advances currentFilmFrame toward currentFilmEnd.
int16_t currentFilmFrame = 0;
int16_t currentFilmEnd = 0;
int16_t currentFilmDelay = 0;
uint8_t currentFilmHasOffsets = 0;
int16_t currentFilm = 0;

namespace {

constexpr size_t WORD_ROOM = 256;

void ClearCues(int slot) {
    // A free cue marks the end of a slot's list, and a cleared cue has sound index -1.
    for (FilmSoundCue& c : filmSoundCues[slot]) c = FilmSoundCue{FREE_FILM_CUE, {}, 0, -1, 0};
}

[[noreturn]] void NameTooLong(const char* what, const char* word) {
    FatalError(std::string(what) + " longer than " + std::to_string(FILM_FRAME_NAME_SIZE - 1) +
               " characters in " + textFileName + ": " + word);
}

void AddFrame(int& frameIndex, const char* name, bool withOffsets) {
    if (frameIndex >= MAX_FILM_FRAMES) TableOverflow("film frames", textFileName);
    // A name of FILM_FRAME_NAME_SIZE characters or more is a fatal error.
    if (std::strlen(name) >= FILM_FRAME_NAME_SIZE) NameTooLong("Frame name", name);
    std::memcpy(filmFrameNames[frameIndex], name, std::strlen(name) + 1);
    filmFrameDx[frameIndex] = filmFrameDy[frameIndex] = 0;
    if (withOffsets) {
        ReadWordU16(textBuffer, filmFrameDx[frameIndex]);
        ReadWordU16(textBuffer, filmFrameDy[frameIndex]);
    }
    ++frameIndex;
}

// Words are upper-cased, so EFFECT and the frame names match whatever case the file uses.
bool NextUpperWord(char (&word)[WORD_ROOM]) {
    if (ReadWordCut(word) == 0) return false;
    UpperCaseInPlace(word);
    return true;
}

// The film of slot `slot` from its delay on, its frames from frameIndex on.
// next receives the word that begins the next film ('['), or "" at the end.
void ReadFilm(int slot, int& frameIndex, bool global, char (&next)[WORD_ROOM]) {
    FilmRecord& f = films[slot];
    f.firstFrame = static_cast<uint16_t>(frameIndex);
    f.hasOffsets = 0;
    f.frameCount = 0;
    int16_t delay = 0;
    ReadWordU16(textBuffer, delay);
    int position = 0;
    char word[WORD_ROOM];
    next[0] = 0;
    if (delay < 0) {
        f.hasOffsets = 1;
        // Negating INT16_MIN would overflow, so it maps to INT16_MAX; otherwise -80 gives a delay
        // of 80 with offsets.
        delay = delay == INT16_MIN ? INT16_MAX : static_cast<int16_t>(-delay);
        // The base picture: the first frame, without offsets.
        if (!NextUpperWord(word)) {
            f.delay = delay;
            return;
        }
        AddFrame(frameIndex, word, false);
        // position counts this film's frames, base included, and numbers the cues.
        position = 1;
    }
    f.delay = delay;
    int cue = 0;
    for (;;) {
        bool more = NextUpperWord(word);
        while (more && std::strcmp(word, "EFFECT") == 0) {
            if (cue >= MAX_FILM_CUES) TableOverflow("film sound cues", textFileName);
            FilmSoundCue& c = filmSoundCues[slot][cue++];
            // A cue takes the number of frames read so far in this film.
            c.frame = static_cast<int16_t>(position);
            char sound[WORD_ROOM];
            ReadWordCut(sound);
            // Global sounds get the S16 extension and are played by name; scene sounds are looked
            // up by index here.
            if (global) ReplaceExtension(sound, "S16");
            if (std::strlen(sound) >= FILM_FRAME_NAME_SIZE) NameTooLong("Sound name", sound);
            std::memcpy(c.soundName, sound, std::strlen(sound) + 1);
            c.soundIndex = global ? int16_t(-1) : FindSoundByName(sound);
            uint16_t volume = 0;
            int16_t unused = 0;
            ReadWordU16(textBuffer, c.channel);
            // The second number is read and dropped.
            ReadWordU16(textBuffer, unused);
            ReadWordU16(textBuffer, volume);
            c.volume = static_cast<uint8_t>(volume);
            more = NextUpperWord(word);
        }
        if (!more) break;
        // A word starting with '[' opens the next film and is handed back through next.
        if (word[0] == '[') {
            std::memcpy(next, word, sizeof next);
            break;
        }
        AddFrame(frameIndex, word, f.hasOffsets != 0);
        ++position;
    }
    // The frame count includes the base frame.
    f.frameCount = static_cast<uint16_t>(position);
}

}  // namespace

void ResetFilms() {
    std::memset(films, 0, sizeof films);
    for (int s = 0; s < MAX_FILM_SLOTS; ++s) ClearCues(s);
    filmCount = 0;
    filmFrameCount = 0;
    currentFilmFrame = currentFilmEnd = currentFilmDelay = currentFilm = 0;
    currentFilmHasOffsets = 0;
}

void LoadSceneFilms(const char* fileName) {
    // The cue tables of every slot are cleared, including the global one, even when the file is
    // absent.
    for (int s = 0; s < MAX_FILM_SLOTS; ++s) ClearCues(s);
    if (!LoadSceneText(scenePak, fileName)) {
        filmCount = 0;
        return;
    }
    filmCount = 0;
    int frameIndex = 0;
    char header[WORD_ROOM];
    bool more = NextUpperWord(header);
    // An optional INCLUDE and the word after it are skipped; nothing is loaded from that word
    // here.
    if (more && std::strcmp(header, "INCLUDE") == 0) {
        ReadWordCut(header);
        more = NextUpperWord(header);
    }
    while (more) {
        if (filmCount >= MAX_SCENE_FILMS) TableOverflow("films", fileName);
        // header holds the bracketed word, and ReadFilm then reuses it for the next film's word or
        // "".
        ExtractBetween(films[filmCount].name, header, '[', ']');
        ReadFilm(filmCount, frameIndex, false, header);
        ++filmCount;
        more = header[0] != 0;
    }
    filmFrameCount = static_cast<int16_t>(frameIndex);
}

void LoadGlobalFilm(const char* name) {
    // The slot is filmCount clamped to 0..MAX_SCENE_FILMS, the same slot SelectFilm uses with
    // useLast.
    const int slot = filmCount < 0 ? 0 : (filmCount > MAX_SCENE_FILMS ? MAX_SCENE_FILMS : filmCount);
    ClearCues(slot);
    // When GLOBAL.FCM is missing or empty, only the cleared cues change.
    if (!LoadSceneText(globalPak, "GLOBAL.FCM") || textLen == 0) return;
    FilmRecord& f = films[slot];
    char word[WORD_ROOM];
    bool found = false;
    // Bracketed names are upper-cased before the comparison, so only an upper-case name can match.
    while (!found && ReadWordCut(word) > 0) {
        ExtractBetween(f.name, word, '[', ']');
        UpperCaseInPlace(f.name);
        found = std::strcmp(f.name, name) == 0;
    }
    // Global frames go after the scene's frames, and filmFrameCount is not raised, so the next
    // global load overwrites them.
    int frameIndex = filmFrameCount;
    if (!found) {
        // A film the file does not hold: no frames.
        CopyCut(f.name, name);
        f.hasOffsets = 0;
        f.delay = 0;
        f.firstFrame = static_cast<uint16_t>(frameIndex);
        f.frameCount = 0;
        return;
    }
    char next[WORD_ROOM];
    ReadFilm(slot, frameIndex, true, next);
}

void SelectFilm(const char* name, uint8_t useLast) {
    int slot = -1;
    if (useLast) {
        slot = filmCount < 0 ? 0 : (filmCount > MAX_SCENE_FILMS ? MAX_SCENE_FILMS : filmCount);
    } else {
        for (int i = 0; i < filmCount && i < MAX_SCENE_FILMS; ++i)
            if (std::strcmp(films[i].name, name) == 0) {
                slot = i;
                break;
            }
    }
    // A film name the scene lacks is fatal.
    if (slot < 0) FatalError("No Film!!");
    const FilmRecord& f = films[slot];
    currentFilmFrame = static_cast<int16_t>(f.firstFrame);
    // The end is exclusive: firstFrame 12 and frameCount 5 give frames 12 to 16 and an end of 17.
    currentFilmEnd = static_cast<int16_t>(f.firstFrame + f.frameCount);
    currentFilmDelay = f.delay;
    currentFilmHasOffsets = f.hasOffsets;
    currentFilm = static_cast<int16_t>(slot);
}
