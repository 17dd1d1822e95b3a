// The audio device: secondary buffers shaped like the game expects them
// (looping rings with a play cursor, lock regions that wrap into two parts,
// play and stop keeping the cursor, volume in 1/100 dB, pan, frequency),
// mixed to 44100 Hz stereo 16-bit with saturation.
//
// Backends: SDL mixes in its audio callback; the headless device mixes only
// when a test calls AudioHeadlessAdvance, and keeps what it mixed readable.
// The headless device exists only after AudioHeadlessEnable(true), so a
// headless run of the program is silent unless a test asks for sound.
// Every function may be called from any thread; buffer state is guarded by
// one device lock that the mixer holds while it mixes.
#pragma once
#include <cstdint>
#include <vector>

namespace platform {

constexpr uint32_t AUDIO_OUTPUT_RATE = 44100;

// Results: 0 success, else one of these.
constexpr int32_t AUDIO_OK = 0;
constexpr int32_t AUDIO_ERR_GENERIC = 1;
constexpr int32_t AUDIO_ERR_NODEVICE = 2;
constexpr int32_t AUDIO_ERR_INVALIDPARAM = 3;
constexpr int32_t AUDIO_ERR_INVALIDCALL = 4;
constexpr int32_t AUDIO_ERR_BUFFERLOST = 5;
constexpr int32_t AUDIO_ERR_PRIOLEVELNEEDED = 6;
constexpr int32_t AUDIO_ERR_CONTROLUNAVAIL = 7;
constexpr int32_t AUDIO_ERR_OUTOFMEMORY = 8;

// Controls a secondary buffer is created with; a setter of a control the
// buffer lacks fails with AUDIO_ERR_CONTROLUNAVAIL and changes nothing.
constexpr uint32_t AUDIO_CTRL_FREQUENCY = 0x1;
constexpr uint32_t AUDIO_CTRL_PAN = 0x2;
constexpr uint32_t AUDIO_CTRL_VOLUME = 0x4;

// Status bits.
constexpr uint32_t AUDIO_STATUS_PLAYING = 0x1;
constexpr uint32_t AUDIO_STATUS_LOOPING = 0x4;

constexpr int32_t AUDIO_VOLUME_MIN = -10000;  // silence
constexpr int32_t AUDIO_PAN_LEFT = -10000;
constexpr int32_t AUDIO_PAN_RIGHT = 10000;

struct AudioFormat {
    uint16_t channels = 2;  // 1 or 2
    uint16_t bits = 16;     // secondary buffers: 16 only
    uint32_t rate = AUDIO_OUTPUT_RATE;
};

struct AudioCaps {
    bool stereo = true;
    bool bits16 = true;
};

// 0 = no buffer.
using AudioBufferId = uint32_t;

// Opens the backend's device. AUDIO_ERR_NODEVICE when there is none (SDL
// could not open one, or the headless device is not enabled).
int32_t AudioOpenDevice();
// Stops mixing (an SDL callback under way is waited for) and releases every
// buffer. During a crash it only silences the buffers and waits for nothing.
void AudioCloseDevice();
bool AudioDeviceIsOpen();
AudioCaps AudioGetCaps();

// The primary buffer stands for the device output: it has no data, and its
// format, play and stop are recorded only.
int32_t AudioCreatePrimaryBuffer(AudioBufferId* out);
int32_t AudioSetFormat(AudioBufferId id, const AudioFormat& format);

// A secondary buffer of bytes bytes (whole frames), silent, stopped at 0.
int32_t AudioCreateBuffer(const AudioFormat& format, uint32_t bytes, uint32_t controls, AudioBufferId* out);
void AudioReleaseBuffer(AudioBufferId id);

// Locks bytes at offset: the first region runs to the buffer's end at most,
// the second (or none: null, 0) continues at its start. The regions hold the
// buffer's contents; AudioUnlock stores what was written. One lock at a time.
int32_t AudioLock(AudioBufferId id, uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2,
                  uint32_t* n2);
int32_t AudioUnlock(AudioBufferId id, void* p1, uint32_t n1, void* p2, uint32_t n2);
int32_t AudioRestore(AudioBufferId id);

int32_t AudioPlay(AudioBufferId id, bool looping);
int32_t AudioStop(AudioBufferId id);  // the cursor stays where it is
int32_t AudioGetStatus(AudioBufferId id, uint32_t* status);
// play: the first byte not yet consumed by the mixer; write: where it is safe
// to write (the same here: the mixer reads no data ahead of the play cursor).
int32_t AudioGetCurrentPosition(AudioBufferId id, uint32_t* play, uint32_t* write);
int32_t AudioSetCurrentPosition(AudioBufferId id, uint32_t play);
int32_t AudioSetVolume(AudioBufferId id, int32_t hundredthsDb);
int32_t AudioGetVolume(AudioBufferId id, int32_t* hundredthsDb);
int32_t AudioSetPan(AudioBufferId id, int32_t pan);
int32_t AudioGetPan(AudioBufferId id, int32_t* pan);
int32_t AudioSetFrequency(AudioBufferId id, uint32_t rate);
int32_t AudioGetFrequency(AudioBufferId id, uint32_t* rate);

// The mixer: frames of interleaved stereo output from every playing buffer,
// resampled to 44100 Hz, saturated. The backends call it.
void AudioMix(int16_t* out, uint32_t frames);

// Headless device.
void AudioHeadlessEnable(bool enabled);
// Mixes frames more output (when the device is open) and keeps it.
void AudioHeadlessAdvance(uint32_t frames);
// The output mixed since the last take (interleaved left, right).
std::vector<int16_t> AudioHeadlessTakeOutput();

}  // namespace platform
