/*
 * Chooses the side channel (1..4) for each effect or speech sample, keeps the per-channel marks,
 * and hands the sample to PlaySample on the channel that reverse stereo maps to. Marks are indexed
 * by the unmapped number, while IsChannelPlaying is always asked about the mapped one.
 * PlaySoundEffect either chooses a channel or forces one. PlaySpeech loads the sample from the
 * scene or global archive before playing it. PlayFootstep plays one step on both sides at levels
 * set by the hero's position. ClearStoppedChannels drops the lock and takeover marks of channels
 * that have finished.
 */
#include "sound/Effects.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "scene/Hero.h"
#include "scene/Scene.h"
#include "scene/SceneSounds.h"
#include "sound/Device.h"

uint8_t channelLocked[EFFECT_MARKS];
uint8_t channelSpeech[EFFECT_MARKS];
uint8_t channelTakeover[EFFECT_MARKS];
int16_t channelSound[EFFECT_MARKS];
uint8_t channelFound = 0;
uint8_t soundChannelOf[100];
uint8_t effectsEnabled = 0;
float talkDuration = 0.0f;
uint8_t footstepToggle = 0;

namespace {

// The same side is searched first, then the other side.
constexpr uint8_t LEFT_FIRST[4] = {1, 3, 2, 4};
constexpr uint8_t RIGHT_FIRST[4] = {2, 4, 1, 3};

// Any channel other than 1 or 3, including 0, gets the right-first order.
const uint8_t* OrderFor(int channel) { return (channel == 1 || channel == 3) ? LEFT_FIRST : RIGHT_FIRST; }

bool Mark(const uint8_t* marks, int c) { return c >= 0 && c < EFFECT_MARKS && marks[c]; }

// name with its extension replaced by ext (or added when it has none).
std::string WithExtension(const char* name, const char* ext) {
    std::string n(name);
    const size_t dot = n.rfind('.');
    if (dot == std::string::npos) return n + "." + ext;
    return n.substr(0, dot + 1) + ext;
}

// A whole archive member, or false when it is not there.
bool LoadMember(int32_t pak, const char* name, std::vector<uint8_t>& out) {
    if (pak < 0 || PakFileExists(pak, name) != 1) return false;
    const int32_t size = GetPakFileSize(pak, name);
    if (size <= 0) return false;
    out.assign(static_cast<size_t>(size), 0);
    return LoadPakFile(pak, name, out.data(), static_cast<uint32_t>(size)) == 0;
}

}  // namespace

int MapStereoChannel(int channel) {
    if (!config.RevStereoOnOff) return channel;
    switch (channel) {
        case 1: return 2;
        case 2: return 1;
        case 3: return 4;
        case 4: return 3;
        case 5: return 6;
        case 6: return 5;
        default: return channel;
    }
}

void ChooseEffectChannel(uint8_t& channel, int16_t keep) {
    channelFound = 0;
    const uint8_t* order = OrderFor(channel);
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = order[i];
        // The first channel in order that is idle and carries neither mark wins, unless a takeover
        // mark lets a busy one win first. For example, with request 1, channel 1 playing, 3 locked
        // and 2 idle, the choice is 2. When nothing qualifies, channel keeps the request and
        // channelFound stays 0.
        if ((!IsChannelPlaying(MapStereoChannel(c)) && !channelLocked[c] && !channelSpeech[c]) || channelTakeover[c]) {
            channel = c;
            channelFound = 1;
            if (keep == 0) channelTakeover[c] = 0;
            break;
        }
    }
    // These two passes look only at the marks and not at playing, so they may settle on a channel
    // that is still sounding.
    if (Mark(channelLocked, channel)) {
        const uint8_t* o = OrderFor(channel);
        for (int i = 0; i < 4; ++i)
            if (!channelLocked[o[i]]) {
                channel = o[i];
                channelFound = 1;
                break;
            }
    }
    if (Mark(channelSpeech, channel)) {
        const uint8_t* o = OrderFor(channel);
        for (int i = 0; i < 4; ++i)
            if (!channelSpeech[o[i]]) {
                channel = o[i];
                channelFound = 1;
                break;
            }
    }
}

void ChooseSpeechChannel(uint8_t& channel) {
    const uint8_t* order = OrderFor(channel);
    // Only the first two entries are tried, both on the request's side. When both are busy or
    // locked, the request stays as it is.
    for (int i = 0; i < 2; ++i) {
        const uint8_t c = order[i];
        if (!IsChannelPlaying(MapStereoChannel(c)) && !channelLocked[c]) {
            channel = c;
            return;
        }
    }
}

void PlaySoundEffect(uint8_t request, int16_t index, uint16_t level, uint16_t mode) {
    // A level above 64 is rejected here, which is how PlayFootstep's 65 silences a side.
    if (index < 0 || !effectsEnabled || level > 64) return;
    if (index >= sceneSoundCount || index >= MAX_SCENE_SOUNDS || sceneSounds[index] == nullptr) return;
    // The level is doubled and capped: 20 becomes 40, while 40 becomes 64. With SFXVol 64, a level
    // of 20 reaches PlaySample as 40, and PlaySample doubles it again to volume 80.
    level = static_cast<uint16_t>(std::min(2 * level, 64));
    uint8_t channel = request;
    if (request <= 10) {
        ChooseEffectChannel(channel, static_cast<int16_t>(mode));
        // Mode 1 plays only on a channel that was actually found, and marks it so that the next
        // effect may take it over.
        if (mode == 1) {
            if (!channelFound) return;
            channelTakeover[channel] = 1;
        }
    } else {
        // Requests 11..14 force side channels 1..4 and lock them until ClearStoppedChannels sees
        // them stop.
        channel = static_cast<uint8_t>(request - 10);
        if (channel > 4) return;  // no side channel of that number
        channelLocked[channel] = 1;
    }
    PlaySample(MapStereoChannel(channel), *sceneSounds[index], level * config.SFXVol / 64);
    soundChannelOf[index] = channel;
    if (channel < EFFECT_MARKS) channelSound[channel] = index;
}

bool SceneSoundStillPlaying(int16_t index) {
    if (!effectsEnabled || index < 0 || size_t(index) >= sizeof soundChannelOf) return false;
    const uint8_t channel = soundChannelOf[index];
    // This turns false once another sound has started on that channel, because channelSound then
    // holds the other sound's index.
    return channel >= 1 && channel < EFFECT_MARKS && channelSound[channel] == index &&
           IsChannelPlaying(MapStereoChannel(channel));
}

int PlaySpeech(uint8_t& request, char* name, uint16_t level, uint8_t direct) {
    if (!effectsEnabled || name == nullptr) return 0;
    ChooseSpeechChannel(request);
    const uint8_t channel = request;
    std::vector<uint8_t> file;
    if (!direct) {
        // The speech mark is set before loading, and it stays set even when loading fails.
        if (channel < EFFECT_MARKS) channelSpeech[channel] = 1;
        const std::string s22 = WithExtension(name, "S22");
        // The new extension is written back only when the length is unchanged. For example,
        // "HELLO.WAV" becomes "HELLO.S22", while "HELLO" stays as it is, so the caller's buffer is
        // never overrun.
        if (s22.size() == std::strlen(name)) std::memcpy(name, s22.c_str(), s22.size());
        bool found;
        if (level <= 100) {
            found = LoadMember(scenePak, s22.c_str(), file);
        } else {
            level = static_cast<uint16_t>(level - 100);
            found = LoadMember(scenePak, s22.c_str(), file) || LoadMember(globalPak, s22.c_str(), file);
        }
        SampleRecord rec;
        if (!found || !UnpackSoundRecord(file.data(), file.size(), rec)) return 0;
        PlaySample(MapStereoChannel(channel), rec, level * config.TalkVol / 64);
        if (channel < EFFECT_MARKS) channelSound[channel] = CHANNEL_SOUND_SPEECH;
        // The sample plays as 16-bit mono at 22050 Hz, which is 44100 bytes a second, so a length
        // of 88200 gives 2 seconds.
        talkDuration = static_cast<float>(rec.length / 44100.0);
        return 1;
    }
    SampleRecord rec;
    // The direct path uses the effects volume and sets no speech mark.
    if (!LoadMember(globalPak, name, file) || !ParseSampleRecord(file.data(), file.size(), rec)) return 0;
    PlaySample(MapStereoChannel(channel), rec, level * config.SFXVol / 64);
    if (channel < EFFECT_MARKS) channelSound[channel] = CHANNEL_SOUND_SPEECH;
    return 1;
}

void PlayFootstep(float loudness) {
    const int16_t sound = footstepToggle ? footstepSounds[0] : footstepSounds[1];
    const float scroll = static_cast<float>(sceneScrollX.load());
    const float x = heroX;
    // A level outside 0..64 (the hero beyond the view) plays nothing on that side.
    auto level = [](float v) {
        const float t = std::trunc(v);
        return (t < 0.0f || t > 64.0f) ? uint16_t{65} : static_cast<uint16_t>(t);
    };
    // Request 2 (right side) scales with x and request 1 (left side) with the remaining width.
    // With scroll 0, x 160 and loudness 1, the right level is 16 and the left level is 48.
    PlaySoundEffect(2, sound, level(64.0f * loudness * x / (scroll + 640.0f)), 1);
    PlaySoundEffect(1, sound, level(64.0f * loudness * (640.0f - x + scroll) / (scroll + 640.0f)), 1);
    footstepToggle ^= 1;
}

void ToggleEffectChannelsPause() {
    for (int c = 1; c <= 4; ++c) ToggleChannelPause(c);
}

void ClearStoppedChannels() {
    for (int c = 1; c <= 4; ++c)
        if (!IsChannelPlaying(MapStereoChannel(c))) {
            // Speech marks are not cleared here.
            channelLocked[c] = 0;
            channelTakeover[c] = 0;
        }
}

void ResetEffects() {
    std::memset(channelLocked, 0, sizeof channelLocked);
    std::memset(channelSpeech, 0, sizeof channelSpeech);
    std::memset(channelTakeover, 0, sizeof channelTakeover);
    std::memset(channelSound, 0, sizeof channelSound);
    std::memset(soundChannelOf, 0, sizeof soundChannelOf);
    channelFound = 0;
    effectsEnabled = 0;
    talkDuration = 0.0f;
    footstepToggle = 0;
}
