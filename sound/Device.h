// The sound device and the table of seven channels: 0 is the primary buffer,
// 1 and 3 sound left, 2 and 4 right, 5 carries the music stream and 6 is its
// partner under reverse stereo. Playing into a channel and refilling it is in
// sound/Buffering.h.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/Shell.h"
#include "platform/Audio.h"
#include "sound/Packed.h"
#include "sound/SNDLIB/IMAADPCM.h"

constexpr int SOUND_CHANNEL_COUNT = 7;

// Channel flag bits.
constexpr uint16_t CH_COUNT_MASK = 0x0003;  // 1 mono, 2 stereo
constexpr uint16_t CH_IMA = 0x0004;         // stream of IMA ADPCM data
constexpr uint16_t CH_8BIT = 0x0008;        // channel 0 only
constexpr uint16_t CH_16BIT = 0x0010;
constexpr uint16_t CH_PLAYING = 0x0040;
constexpr uint16_t CH_PAUSED = 0x0080;
constexpr uint16_t CH_DRAINING = 0x0100;         // memory sound written out
constexpr uint16_t CH_STREAM_DRAINING = 0x0200;  // stream read out
constexpr uint16_t CH_CTRL_FREQUENCY = 0x0400;
constexpr uint16_t CH_CTRL_PAN = 0x0800;
constexpr uint16_t CH_CTRL_VOLUME = 0x1000;

struct SoundChannel {
    uint8_t pan = 0;
    uint16_t frequency = 0;
    uint16_t flags = 0;
    uint32_t playPos = 0;
    const uint8_t* data = nullptr;
    uint32_t drainLeft = 0;
    uint32_t writeCursor = 0;
    uint32_t segStart = 0, segLen = 0;
    uint32_t loopStart = 0, loopLen = 0;
    uint32_t readPos = 0;
    uint32_t streamSegStart = 0, streamSegLen = 0;
    uint32_t streamLoopStart = 0, streamLoopLen = 0;
    uint32_t streamFilePos = 0;
    uint32_t stagingWrite = 0;
    uint32_t streamDrainLeft = 0;
    std::vector<uint8_t> compressed;
    uint32_t refillSize = 0;  // nonzero marks a stream channel
    int32_t file = -1;
    platform::AudioBufferId buffer = 0;  // 0 = the channel is free

    // Beyond the game's record: the ring's size, the sound data the channel
    // owns (a sample's copy, or a stream's staging ring), and the stream's
    // read state.
    uint32_t ringSize = 0;
    std::vector<uint8_t> owned;
    bool streamNeedSeek = false;  // the next read-on refill seeks first
    bool streamFailed = false;    // a read failed: the rest of the stream is silence
};

// Every access to a channel record holds its lock; the refill tick holds it
// while it updates the channel. Recursive, as the operations nest.
extern std::recursive_mutex soundChannelLock[SOUND_CHANNEL_COUNT];
extern SoundChannel soundChannels[SOUND_CHANNEL_COUNT];

extern std::atomic<bool> soundDevice;  // the device is open
extern std::atomic<uint32_t> soundReady;
extern PumpCallback soundPumpFn;
extern std::atomic<uint32_t> soundTickRunning;
extern std::atomic<uint32_t> soundApiBusy;
extern std::atomic<uint32_t> stereoSurround;  // 0 or 1
extern std::atomic<uint32_t> stereoSwap;      // 0 or 2

// Where the buffer-write failure boxes go (caption, text); null writes them
// on standard error. It is called with a channel lock held, also on the
// refill thread, so it must not wait for another thread.
extern void (*soundMessageBox)(const char* caption, const char* text);

// 0 success, nonzero failure. The window is not used. The output modes start
// from the stored settings (RevStereoOnOff, SurroundOnOff of config).
int32_t InitSound(const void* window, PumpCallback pump, uint32_t rate);
// Waits for a refill under way, stops and joins the refill worker, then frees
// every channel and closes the device.
void ShutdownSound();

// Waits while a refill runs (pumping messages until the pump reports a quit,
// then without pumping), then marks the API busy. Not nested.
void SoundLock();
void SoundUnlock();

void SetChannelPan(int channel, int pan);
void SetChannelVolume(int channel, int volume);
void SetChannelLevel(int channel, int level);
void SetChannelFrequency(int channel, uint32_t rate);
void SetChannelPosition(int channel, uint32_t offset);
uint16_t GetChannelStatus(int channel);
bool IsChannelPlaying(int channel);
// Pauses a playing channel, or plays a paused one again; an ended channel
// stays ended.
void ToggleChannelPause(int channel);
// Plays the buffer again when the channel is playing (not paused, not ended).
void ResumeChannel(int channel);
void HaltChannel(int channel);
void PauseAllChannels(uint16_t mode);
void FreeChannel(int channel);
void ToggleStereoSwap();
int32_t WriteChannelBuffer(int channel, const uint8_t* source, uint32_t offset, uint32_t count);
void CopySamplesStereoMode(int channel, uint8_t* destination, const uint8_t* source, uint32_t count);
// Plays a copy of the record on channel 1..4 (so the caller may reuse its own
// buffer at once): mono, 16-bit, pan and volume control, 22050 Hz, volume
// 2 x level, hard left on 1 and 3, hard right on 2 and 4. 0 success.
int32_t PlaySample(int channel, const SampleRecord& record, int level);

// The values the setters hand to the device (1/100 dB).
int32_t PanToDeviceUnits(int pan);
int32_t VolumeToDeviceUnits(int volume);

// Internals shared with sound/Buffering.cpp.
void FreeChannelUnlocked(int channel);  // FreeChannel without the API lock
bool InSoundTick();                     // on the refill tick's thread, inside the tick
// Makes the tick's test of soundApiBusy and setting of soundTickRunning, and
// the lock's test of soundTickRunning and setting of soundApiBusy, exclusive.
std::mutex& SoundGate();

// Tests: forget the device and every channel without touching the timers.
void ResetSound();
