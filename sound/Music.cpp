/*
 * Keeps the single music track's name, path, class and fader state as globals and drives channel 5
 * of the sound device. PlayMusic starts a stream silent and arms fade-in, while DuckMusicForSpeech
 * and RestoreMusicAfterSpeech arm a lowering or raising toward musicDuckTarget. MusicFaderTick
 * then moves musicVolume one step per call and clears the armed flag once the level is reached.
 * Fade-out takes precedence, then fade-in, then ducking down, then up, so only one motion runs per
 * tick. ChangeSceneMusic reclassifies the scene by the number in its name and restarts the music
 * when the scene's track differs from the playing one.
 */
#include "sound/Music.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "sound/Buffering.h"
#include "sound/Device.h"

char musicTrackName[MUSIC_NAME_SIZE];
char musicPath[MUSIC_PATH_SIZE];
char sceneMusicName[MUSIC_NAME_SIZE];
uint16_t musicClass = 0;
int16_t musicTrackNumber = 0;
std::atomic<int16_t> musicVolume{0};
std::atomic<int16_t> musicFadeStep{0};
std::atomic<uint16_t> musicFadeOut{0};
std::atomic<uint16_t> musicFadeIn{0};
std::atomic<uint8_t> musicDuckDown{0};
std::atomic<uint8_t> musicDuckUp{0};
std::atomic<int16_t> musicDuckTarget{0};
std::atomic<float> musicFactor{1.0f};
uint8_t musicEnabled = 1;
uint8_t gameJustLoaded = 0;

namespace {

// snprintf truncates to MUSIC_NAME_SIZE - 1 characters and always terminates; a null source gives
// the empty name.
void CopyName(char* dst, const char* src) {
    std::snprintf(dst, MUSIC_NAME_SIZE, "%s", src ? src : "");
}

// The level the fader aims for: the configured music volume scaled by musicFactor, so MusicVol 100
// with factor 0.5 gives 50.
float FullLevel() { return static_cast<float>(config.MusicVol) * musicFactor.load(); }

}  // namespace

void MakeMusicPath(char* out, const char* file) {
    // No separator is inserted after dataDir; snprintf keeps the result within MUSIC_PATH_SIZE and
    // terminated.
    std::snprintf(out, MUSIC_PATH_SIZE, "%sMUSIC\\%s", dataDir, file ? file : "");
}

int NumberInFileName(const char* name) {
    // The first two characters are always skipped, so a name of fewer than three characters has
    // nothing to read and gives 0.
    if (name == nullptr || std::strlen(name) < 3) return 0;
    char digits[64];
    size_t n = 0;
    // Copies from the third character up to the first dot or the end, at most 63 characters:
    // "SC042.PMS" gives "042".
    for (const char* p = name + 2; *p && *p != '.' && n + 1 < sizeof digits; ++p) digits[n++] = *p;
    // A last character above '9' is dropped, so "SC12A" gives "12".
    if (n > 0 && static_cast<unsigned char>(digits[n - 1]) > '9') --n;
    digits[n] = 0;
    // The leading decimal value, as atoi reads it.
    const char* p = digits;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long v = 0;
    while (*p >= '0' && *p <= '9' && v < 1000000000L) v = v * 10 + (*p++ - '0');
    return static_cast<int>(negative ? -v : v);
}

uint16_t MusicClassOfFile(const char* name) {
    const uint16_t n = static_cast<uint16_t>(NumberInFileName(name));
    // For example, 42 gives class 2 and 150 gives class 4; a name without a number gives 0 and
    // class 1. A negative number wraps in the 16-bit cast, so "SC-1" gives 65535 and class 2.
    if (n < 31) return 1;
    if (n < 75) return 2;
    if (n < 100) return 3;
    if (n < 200) return 4;
    return 2;
}

void SetMusicClass(const char* name) { musicClass = MusicClassOfFile(name); }

void ChangeSceneMusic(const char* sceneName) {
    // Reassigns only when the class differs.
    if (musicClass != MusicClassOfFile(sceneName)) SetMusicClass(sceneName);
    const int n = NumberInFileName(sceneName);
    // Restarts only while a loaded game's first scene loads, with sound and music on, and only
    // when the scene's track differs from the one recorded as playing.
    if (std::strncmp(sceneMusicName, musicTrackName, MUSIC_NAME_SIZE) != 0 && config.soundOn && musicEnabled &&
        gameJustLoaded) {
        MakeMusicPath(musicPath, sceneMusicName);
        PlayMusic(musicPath, sceneMusicName, 0, 1);
    }
    // The track number is recorded whether or not the music changed.
    musicTrackNumber = static_cast<int16_t>(n);
}

void PlayMusic(const char* /*path*/, const char* name, int /*unused*/, int16_t step) {
    // The name is recorded even when the stream fails, so ChangeSceneMusic compares against it
    // afterwards.
    CopyName(musicTrackName, name);
    // A name without a file (a save made during the title music names one)
    // means no music, without the file layer's box.
    if (!FileExists(musicPath) ||
        PlayStreamFile(5, musicPath, 0, 0, MUSIC_STREAM_FLAGS, 44100, 0) != 0) {
        StopMusic();
        // Clearing fade-in keeps the fader from raising a channel that is not playing.
        musicFadeIn.store(0);
        return;
    }
    // The stream starts silent; MusicFaderTick raises it by step per tick up to FullLevel.
    SetChannelVolume(5, 0);
    musicFadeStep.store(step);
    musicVolume.store(0);
    musicFadeIn.store(1);  // last: the fader starts from the values above
}

void StopMusic(int) {
    FreeChannel(5);
    SetChannelVolume(5, 0);
    musicVolume.store(0);
}

void DuckMusicForSpeech(int16_t step) {
    // Does nothing when lowering music for speech is off in the settings.
    if (!config.MusDownOnOff) return;
    // Cancels a pending raise so the two motions cannot both be armed.
    musicDuckUp.store(0);
    musicFadeStep.store(step);
    const float full = FullLevel();
    // Music already below half the talk volume keeps its full level; otherwise it drops to half,
    // rounded. Full 80 with TalkVol 100 gives 40, while full 30 gives 30.
    if (full < static_cast<float>(config.TalkVol / 2))
        musicDuckTarget.store(static_cast<int16_t>(std::trunc(full + 0.5f)));
    else
        musicDuckTarget.store(static_cast<int16_t>(std::trunc(full / 2 + 0.5f)));
    musicDuckDown.store(1);
}

void RestoreMusicAfterSpeech(int16_t step) {
    if (!config.MusDownOnOff) return;
    musicDuckDown.store(0);
    musicFadeStep.store(step);
    // The target is the full level rounded to nearest, so 80.6 gives 81.
    musicDuckTarget.store(static_cast<int16_t>(std::trunc(FullLevel() + 0.5f)));
    musicDuckUp.store(1);
}

void MusicFaderTick() {
    // While sound or music is off nothing moves and the armed flags stay set, so the motion
    // resumes once both are on.
    if (!config.soundOn || !musicEnabled) return;
    const int step = musicFadeStep.load();
    const int vol = musicVolume.load();
    const int target = musicDuckTarget.load();
    auto stepTo = [](int v) {
        musicVolume.store(static_cast<int16_t>(v));
        SetChannelLevel(5, v);
    };
    if (musicFadeOut.load() == 1) {
        // A step of 0 finishes at once. Otherwise volume 10 with step 3 goes 7, 4, 1, then 0, and
        // musicFadeOut becomes 2.
        if (step == 0 || vol - step <= 0) {
            musicVolume.store(0);
            SetChannelLevel(5, 0);
            musicFadeOut.store(2);
        } else {
            stepTo(vol - step);
        }
    } else if (musicFadeIn.load() == 1) {
        const float full = FullLevel();
        // Fade-in ends by setting the channel to the truncated full level once the next step would
        // reach it.
        if (step == 0 || full <= static_cast<float>(vol + step)) {
            SetChannelLevel(5, static_cast<int>(std::trunc(full)));
            musicFadeIn.store(0);
        } else {
            stepTo(vol + step);
        }
    } else if (musicDuckDown.load() == 1 && vol > 5) {
        // Volume 60, step 10, target 30: steps to 50 and 40, then sets 30 and ends the duck.
        if (step == 0 || vol - step <= target) {
            SetChannelLevel(5, target);
            musicDuckDown.store(0);
        } else {
            stepTo(vol - step);
        }
    } else if (musicDuckUp.load() == 1 && vol > 5) {
        if (step == 0 || vol + step >= target) {
            SetChannelLevel(5, target);
            musicDuckUp.store(0);
        } else {
            stepTo(vol + step);
        }
    }
}

void ResetMusic() {
    musicTrackName[0] = musicPath[0] = sceneMusicName[0] = 0;
    musicClass = 0;
    musicTrackNumber = 0;
    musicVolume = 0;
    musicFadeStep = 0;
    musicFadeOut = 0;
    musicFadeIn = 0;
    musicDuckDown = 0;
    musicDuckUp = 0;
    musicDuckTarget = 0;
    musicFactor = 1.0f;
    musicEnabled = 1;
    gameJustLoaded = 0;
}
