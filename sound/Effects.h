// Effects, speech and footsteps on the four mono side channels (1 and 3 hard
// left, 2 and 4 hard right): channel choice, the per-channel marks, the
// player's volumes and reverse stereo. The marks are kept on the channel
// number before reverse stereo; every play goes to the mapped channel.
#pragma once
#include <cstdint>

constexpr int EFFECT_MARKS = 16;  // indexed by any request's channel number
constexpr int16_t CHANNEL_SOUND_SPEECH = static_cast<int16_t>(0xFFFE);

extern uint8_t channelLocked[EFFECT_MARKS];
extern uint8_t channelSpeech[EFFECT_MARKS];
extern uint8_t channelTakeover[EFFECT_MARKS];
extern int16_t channelSound[EFFECT_MARKS];
extern uint8_t channelFound;
extern uint8_t soundChannelOf[100];  // per scene sound: the side channel it last started on
extern uint8_t effectsEnabled;
extern float talkDuration;  // seconds of the speech sample just started
extern uint8_t footstepToggle;

int MapStereoChannel(int channel);
void ChooseEffectChannel(uint8_t& channel, int16_t keep);
void ChooseSpeechChannel(uint8_t& channel);
// Plays scene sound index (sceneSounds of the scene layer) at level 0..64.
// Mode 1 marks it as one the next effect may take over (footsteps).
void PlaySoundEffect(uint8_t request, int16_t index, uint16_t level, uint16_t mode);
// 1 when a sample was started, else 0. Not direct: name gets the extension
// "S22" (in place when the name has one) and is unpacked from the scene
// archive, or with a level of 101 and above (less 100) from GLOBAL.PAK when
// the scene archive lacks it. Direct: a sample record member of GLOBAL.PAK.
int PlaySpeech(uint8_t& request, char* name, uint16_t level, uint8_t direct);
void PlayFootstep(float loudness);
// A sound cue's channel (films, insertions, animations): 0 is both side
// channels, left then right; play(side) runs once per side.
template <typename Play>
void ForEachCueSide(uint16_t channel, Play&& play) {
    if (channel != 0) return play(uint8_t(channel));
    play(uint8_t(1));
    play(uint8_t(2));
}
// Effects are on and the side channel scene sound index last started on
// still plays it (WAITWHILEEFFECT).
bool SceneSoundStillPlaying(int16_t index);
void ToggleEffectChannelsPause();
void ClearStoppedChannels();

// Tests: every mark and setting of this module back to its start.
void ResetEffects();
