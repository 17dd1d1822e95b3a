// Music: one IMA stereo stream (.PMS) at a time on channel 5, from the folder
// MUSIC under the data directory; scene classes by number; and the fader stepped
// by the 14 ms game timer (fade out, fade in, lowering during speech).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr size_t MUSIC_NAME_SIZE = 13;
constexpr size_t MUSIC_PATH_SIZE = 600;
constexpr uint16_t MUSIC_STREAM_FLAGS = 0x1016;  // volume control, 16-bit, IMA ADPCM, stereo

extern char musicTrackName[MUSIC_NAME_SIZE];
extern char musicPath[MUSIC_PATH_SIZE];
extern char sceneMusicName[MUSIC_NAME_SIZE];
extern uint16_t musicClass;
extern int16_t musicTrackNumber;
// The fader's state: written by the main thread, stepped on the timer thread.
extern std::atomic<int16_t> musicVolume;
extern std::atomic<int16_t> musicFadeStep;
extern std::atomic<uint16_t> musicFadeOut;  // 0 idle, 1 fading out, 2 faded out
extern std::atomic<uint16_t> musicFadeIn;
extern std::atomic<uint8_t> musicDuckDown;
extern std::atomic<uint8_t> musicDuckUp;
extern std::atomic<int16_t> musicDuckTarget;
extern std::atomic<float> musicFactor;
extern uint8_t musicEnabled;
// Set by the save-game loader while the first scene of a loaded game loads.
extern uint8_t gameJustLoaded;

void MakeMusicPath(char* out, const char* file);  // out: MUSIC_PATH_SIZE bytes
// A track name that the playing name and a save game keep whole: at most
// MUSIC_NAME_SIZE - 1 characters and no folder part. The script's MUSIC
// refuses other names and the save loader takes no other (inline: the
// compiler checks with it without linking the sound library).
inline bool MusicNameFits(const char* name) {
    if (!name || !*name || std::strlen(name) >= MUSIC_NAME_SIZE) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (const char* c = name; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':' || uint8_t(*c) < 32) return false;
    return true;
}
int NumberInFileName(const char* name);
uint16_t MusicClassOfFile(const char* name);
void SetMusicClass(const char* name);
void ChangeSceneMusic(const char* sceneName);
// Streams musicPath (the first and third arguments are not used) and fades
// it in from silence by step per tick. A track without a file means no music.
void PlayMusic(const char* path, const char* name, int unused, int16_t step);
void StopMusic(int unused = 0);
void DuckMusicForSpeech(int16_t step);
void RestoreMusicAfterSpeech(int16_t step);
// One step of the fader; GameScrollTick calls it at the start of every tick.
void MusicFaderTick();

// Tests: the module's state as at program start.
void ResetMusic();
