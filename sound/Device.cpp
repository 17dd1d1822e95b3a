/*
 * Opens the audio device and keeps the seven channel records, each guarded by its own recursive
 * lock, together with the setters, pause, free and write operations that the game and the refill
 * tick use. InitSound opens the device, makes channel 0 the primary buffer in the format the
 * device's caps allow, and starts SoundTimerTick as a 50 ms worker. ShutdownSound stops that
 * worker and tears every channel down. SoundLock and SoundUnlock keep API calls and the tick apart
 * through the soundTickRunning and soundApiBusy flags, which are tested and set under SoundGate.
 * Ring writes go through WriteChannelBuffer, which applies the surround and swap output modes as
 * it copies.
 */
#include "sound/Device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "engine/Timers.h"
#include "platform/Clock.h"
#include "platform/CrashSignals.h"
#include "sound/Buffering.h"

std::recursive_mutex soundChannelLock[SOUND_CHANNEL_COUNT];
SoundChannel soundChannels[SOUND_CHANNEL_COUNT];

std::atomic<bool> soundDevice{false};
std::atomic<uint32_t> soundReady{0};
PumpCallback soundPumpFn = nullptr;
std::atomic<uint32_t> soundTickRunning{0};
std::atomic<uint32_t> soundApiBusy{0};
std::atomic<uint32_t> stereoSurround{0};
std::atomic<uint32_t> stereoSwap{0};
void (*soundMessageBox)(const char* caption, const char* text) = nullptr;

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

bool ValidChannel(int c) { return c >= 0 && c < SOUND_CHANNEL_COUNT; }

void ShowBox(const char* text) {
    if (soundMessageBox)
        soundMessageBox("Message", text);
    else
        std::fprintf(stderr, "Message: %s\n", text);
}

// Stops and releases the channel's buffer and everything the record owns.
void TearDown(int c) {
    Guard g(soundChannelLock[c]);
    SoundChannel& ch = soundChannels[c];
    // A buffer id of 0 means the channel is already free, so tearing down twice is harmless.
    if (ch.buffer == 0) return;
    platform::AudioStop(ch.buffer);
    platform::AudioReleaseBuffer(ch.buffer);
    if (ch.file >= 0) CloseFile(ch.file);  // a stream, or one that ended with its file still open
    // Resetting to the defaults drops the owned sample copy and the compressed data, and sets the
    // buffer back to 0 and the file back to -1.
    ch = SoundChannel{};
}

}  // namespace

// As a function-local static, the mutex is constructed on first use, so it is ready whichever
// caller reaches it first.
std::mutex& SoundGate() {
    static std::mutex gate;
    return gate;
}

// Maps 1..255 onto a log scale around centre 128, using 0.007874 as about 1/127. For pan 64: 1600
// × ln(0.5039) = -1096.5, truncated to -1096. Pan 192 mirrors this through 256 - pan to +1096. Pan
// 0 or 256 would take the log of 0.
int32_t PanToDeviceUnits(int pan) {
    if (pan == 128) return 0;
    if (pan < 128) return static_cast<int32_t>(std::trunc(1600.0 * std::log(pan * 0.007874)));
    return static_cast<int32_t>(std::trunc(-1600.0 * std::log((256 - pan) * 0.007874)));
}

// Volume 127 gives about 0 (full level) and 64 gives -1096. Volume 0 or below goes straight to the
// device minimum, which avoids log(0).
int32_t VolumeToDeviceUnits(int volume) {
    if (volume > 127) volume = 127;
    if (volume <= 0) return platform::AUDIO_VOLUME_MIN;
    return static_cast<int32_t>(std::trunc(1600.0 * std::log(volume * 0.007874)));
}

int32_t InitSound(const void* /*window*/, PumpCallback pump, uint32_t rate) {
    soundPumpFn = pump;
    if (platform::AudioOpenDevice() != platform::AUDIO_OK) return 1;
    // Every record is cleared before channel 0 is claimed, so stale buffer ids from an earlier run
    // cannot look like live channels.
    for (int c = 0; c < SOUND_CHANNEL_COUNT; ++c) {
        Guard g(soundChannelLock[c]);
        soundChannels[c] = SoundChannel{};
    }
    platform::AudioBufferId primary = 0;
    int32_t r = platform::AudioCreatePrimaryBuffer(&primary);
    const platform::AudioCaps caps = platform::AudioGetCaps();
    const uint16_t bits = caps.bits16 ? 16 : 8;
    const uint16_t chans = caps.stereo ? 2 : 1;
    if (r == platform::AUDIO_OK) r = platform::AudioSetFormat(primary, platform::AudioFormat{chans, bits, rate});
    // The refill runs on a timer slot, so a device without running timers counts as a failure (1).
    if (r == platform::AUDIO_OK && timersRunning.load() == 0) r = 1;
    if (r != platform::AUDIO_OK) {
        if (primary) platform::AudioReleaseBuffer(primary);
        platform::AudioCloseDevice();
        return r;
    }
    {
        Guard g(soundChannelLock[0]);
        soundChannels[0].buffer = primary;
        // The low bits hold the channel count. For example, a stereo 16-bit device gives 2 | 0x10
        // | 0x40 = 0x52.
        soundChannels[0].flags = static_cast<uint16_t>(chans | (bits == 16 ? CH_16BIT : CH_8BIT) | CH_PLAYING);
    }
    platform::AudioPlay(primary, true);
    // Swap is stored as 2 and surround as 1, so that their sum picks one of four modes (0..3) in
    // CopySamplesStereoMode.
    stereoSwap.store(config.RevStereoOnOff ? 2 : 0);
    stereoSurround.store(config.SurroundOnOff ? 1 : 0);
    soundTickRunning.store(0);
    soundApiBusy.store(0);
    // Both flags are set before the worker starts and are cleared again if it cannot start.
    soundDevice.store(true);
    soundReady.store(1);
    // Without its refill worker no channel could play; the game then runs silent.
    if (StartTimerSlot(TIMER_SLOT_SOUND, 50, SoundTimerTick, TIMER_KIND_WORKER) != 0) {
        soundReady.store(0);
        soundDevice.store(false);
        TearDown(0);
        platform::AudioCloseDevice();
        return 1;
    }
    return 0;
}

void ShutdownSound() {
    // Does nothing when InitSound never succeeded or shutdown already ran.
    if (!soundReady.load()) return;
    SoundLock();
    // StopTimerSlot joins the worker: after it no tick can start or run.
    StopTimerSlot(TIMER_SLOT_SOUND);
    if (soundDevice.load()) {
        // Channels are torn down in reverse order, so the primary buffer (channel 0) goes last.
        for (int c = SOUND_CHANNEL_COUNT - 1; c >= 0; --c) TearDown(c);
        soundDevice.store(false);
        platform::AudioCloseDevice();
    }
    SoundUnlock();
    soundReady.store(0);
}

void SoundLock() {
    // Inside the tick (the crash handler shuts sound down there) the refill
    // it would wait for is the caller's own.
    if (InSoundTick()) {
        soundApiBusy.store(1);
        return;
    }
    bool pumping = true;
    const uint64_t start = platform::MonotonicNs();
    for (;;) {
        {
            // The test of soundTickRunning and the setting of busy happen under the gate, so a
            // tick cannot start between them.
            std::lock_guard<std::mutex> g(SoundGate());
            if (!soundTickRunning.load()) {
                soundApiBusy.store(1);
                return;
            }
        }
        // A crash on another thread may hold what the tick waits for.
        if (platform::CrashInProgress() && platform::MonotonicNs() - start > platform::CRASH_WAIT_LIMIT_NS) {
            soundApiBusy.store(1);
            return;
        }
        // After a quit the pump is not called again, but the wait goes on:
        // nothing may be torn down under a running refill.
        if (pumping && soundPumpFn && soundPumpFn() != 0) pumping = false;
        // While the pump is being called, the loop retries straight after each call; otherwise it
        // sleeps 1 ms per try.
        if (!pumping || !soundPumpFn) platform::SleepMs(1);
    }
}

// A single flag rather than a count: the first unlock ends every lock taken.
void SoundUnlock() { soundApiBusy.store(0); }

void SetChannelPan(int c, int pan) {
    if (!ValidChannel(c)) return;
    Guard g(soundChannelLock[c]);
    SoundChannel& ch = soundChannels[c];
    if (ch.buffer == 0) return;
    // Clamping to 1..255 keeps both pan and 256 - pan nonzero for the logarithm.
    if (pan <= 0) pan = 1;
    if (pan > 255) pan = 255;
    ch.pan = static_cast<uint8_t>(pan);
    platform::AudioSetPan(ch.buffer, PanToDeviceUnits(pan));
}

void SetChannelVolume(int c, int volume) {
    if (!ValidChannel(c)) return;
    Guard g(soundChannelLock[c]);
    if (soundChannels[c].buffer == 0) return;
    platform::AudioSetVolume(soundChannels[c].buffer, VolumeToDeviceUnits(volume));
}

// A level of 0..64 doubles to 0..128, and VolumeToDeviceUnits caps that at 127.
void SetChannelLevel(int c, int level) { SetChannelVolume(c, 2 * level); }

void SetChannelFrequency(int c, uint32_t rate) {
    if (!ValidChannel(c)) return;
    Guard g(soundChannelLock[c]);
    SoundChannel& ch = soundChannels[c];
    if (ch.buffer == 0) return;
    ch.frequency = static_cast<uint16_t>(rate);
    platform::AudioSetFrequency(ch.buffer, rate);
}

void SetChannelPosition(int c, uint32_t offset) {
    if (!ValidChannel(c)) return;
    Guard g(soundChannelLock[c]);
    if (soundChannels[c].buffer == 0) return;
    platform::AudioSetCurrentPosition(soundChannels[c].buffer, offset);
}

uint16_t GetChannelStatus(int c) {
    if (!ValidChannel(c)) return 0;
    Guard g(soundChannelLock[c]);
    const SoundChannel& ch = soundChannels[c];
    if (ch.buffer == 0) return 0;
    uint32_t status = 0;
    platform::AudioGetStatus(ch.buffer, &status);
    // Reports CH_PLAYING only while the device plays, and CH_PAUSED only while it is stopped. For
    // example, flags 0x51 on a stopped buffer give 0x51 & 0x80 = 0, so an ended channel reads as
    // idle.
    return (status & platform::AUDIO_STATUS_PLAYING) ? (ch.flags & CH_PLAYING) : (ch.flags & CH_PAUSED);
}

bool IsChannelPlaying(int c) { return (GetChannelStatus(c) & CH_PLAYING) != 0; }

void ToggleChannelPause(int c) {
    // The first check, made without SoundLock, spares a free channel the wait. The second check,
    // made under SoundLock, covers a channel freed in between.
    if (!ValidChannel(c)) return;
    {
        Guard g(soundChannelLock[c]);
        if (soundChannels[c].buffer == 0) return;
    }
    SoundLock();
    {
        Guard g(soundChannelLock[c]);
        SoundChannel& ch = soundChannels[c];
        if (ch.buffer != 0) {
            if (ch.flags & CH_PAUSED) {
                platform::AudioPlay(ch.buffer, true);
                ch.flags = static_cast<uint16_t>((ch.flags & ~CH_PAUSED) | CH_PLAYING);
            } else if (ch.flags & CH_PLAYING) {
                platform::AudioStop(ch.buffer);
                ch.flags = static_cast<uint16_t>((ch.flags & ~CH_PLAYING) | CH_PAUSED);
            }
            // An ended channel stays ended: its ring holds only a stale tail.
        }
    }
    SoundUnlock();
}

void ResumeChannel(int c) {
    if (!ValidChannel(c)) return;
    Guard g(soundChannelLock[c]);
    SoundChannel& ch = soundChannels[c];
    // Only the device buffer is restarted and the flags are left alone. This undoes HaltChannel,
    // which also stops only the buffer.
    if (ch.buffer != 0 && !(ch.flags & CH_PAUSED) && (ch.flags & CH_PLAYING)) platform::AudioPlay(ch.buffer, true);
}

void HaltChannel(int c) {
    if (!ValidChannel(c)) return;
    Guard g(soundChannelLock[c]);
    if (soundChannels[c].buffer != 0) platform::AudioStop(soundChannels[c].buffer);
}

void PauseAllChannels(uint16_t mode) {
    if (!soundDevice.load()) return;
    if (mode == 0) {
        // Mode 0 sets busy without waiting for the tick and leaves it set until mode 1 or 2 clears
        // it. Any other mode does nothing.
        soundApiBusy.store(1);
        for (int c = SOUND_CHANNEL_COUNT - 1; c >= 0; --c) HaltChannel(c);
    } else if (mode == 1 || mode == 2) {
        for (int c = 0; c < SOUND_CHANNEL_COUNT; ++c) ResumeChannel(c);
        SoundUnlock();
    }
}

// For callers already inside the tick or already holding the API lock.
void FreeChannelUnlocked(int c) {
    if (!ValidChannel(c)) return;
    TearDown(c);
}

void FreeChannel(int c) {
    if (!ValidChannel(c)) return;
    {
        Guard g(soundChannelLock[c]);
        if (soundChannels[c].buffer == 0) return;
    }
    SoundLock();
    TearDown(c);
    SoundUnlock();
}

// Flips stereoSwap between 0 and 2.
void ToggleStereoSwap() { stereoSwap.fetch_xor(2); }

void CopySamplesStereoMode(int c, uint8_t* dst, const uint8_t* src, uint32_t count) {
    // Mode 1 negates the left sample, mode 2 swaps left and right, and mode 3 swaps and negates
    // the new right. For example, L=1000, R=-200 in mode 3 gives L=-200, R=-1000. Only two-channel
    // records are changed; mono data is copied as it is.
    const uint32_t mode = stereoSurround.load() + stereoSwap.load();
    const bool stereo = ValidChannel(c) && (soundChannels[c].flags & CH_COUNT_MASK) == 2;
    if (!stereo || mode == 0) {
        std::memcpy(dst, src, count);
        return;
    }
    auto get = [](const uint8_t* p) { return static_cast<int16_t>(uint16_t(p[0] | p[1] << 8)); };
    auto put = [](uint8_t* p, int16_t v) {
        p[0] = static_cast<uint8_t>(uint16_t(v) & 0xFF);
        p[1] = static_cast<uint8_t>(uint16_t(v) >> 8);
    };
    // The negation is done in unsigned arithmetic, so -32768 maps to itself without signed
    // overflow.
    auto neg = [](int16_t v) { return static_cast<int16_t>(static_cast<uint16_t>(-static_cast<uint16_t>(v))); };
    const uint32_t frames = count / 4;
    for (uint32_t i = 0; i < frames; ++i, src += 4, dst += 4) {
        const int16_t l = get(src), r = get(src + 2);
        switch (mode) {
            case 1: put(dst, neg(l)); put(dst + 2, r); break;
            case 2: put(dst, r); put(dst + 2, l); break;
            default: put(dst, r); put(dst + 2, neg(l)); break;
        }
    }
    // A trailing partial frame (count not a multiple of 4) is copied unchanged.
    if (count % 4) std::memcpy(dst, src, count % 4);
}

int32_t WriteChannelBuffer(int c, const uint8_t* source, uint32_t offset, uint32_t count) {
    if (!ValidChannel(c)) return 1;
    Guard g(soundChannelLock[c]);
    SoundChannel& ch = soundChannels[c];
    if (ch.buffer == 0) return 1;
    if (count == 0) return 0;
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    int32_t r = platform::AudioLock(ch.buffer, offset, count, &p1, &n1, &p2, &n2);
    // After an error the box is shown, then the buffer is restored and the lock retried once. An
    // invalid parameter returns at once without a retry.
    if (r != platform::AUDIO_OK) {
        switch (r) {
            case platform::AUDIO_ERR_BUFFERLOST: ShowBox("DSERR_BUFFERLOST"); break;
            case platform::AUDIO_ERR_INVALIDCALL: ShowBox(" DSERR_INVALIDCALL"); break;
            case platform::AUDIO_ERR_INVALIDPARAM: ShowBox("DSERR_INVALIDPARAM"); return r;
            case platform::AUDIO_ERR_PRIOLEVELNEEDED: ShowBox("DSERR_PRIOLEVELNEEDED"); break;
            default: break;
        }
        platform::AudioRestore(ch.buffer);
        r = platform::AudioLock(ch.buffer, offset, count, &p1, &n1, &p2, &n2);
        if (r != platform::AUDIO_OK) return r;
    }
    // A null source writes silence into both pieces.
    if (source == nullptr) {
        std::memset(p1, 0, n1);
        if (p2) std::memset(p2, 0, n2);
    } else {
        CopySamplesStereoMode(c, static_cast<uint8_t*>(p1), source, n1);
        // The second piece takes the source bytes that follow the n1 bytes written into the first.
        if (p2) CopySamplesStereoMode(c, static_cast<uint8_t*>(p2), source + n1, n2);
    }
    r = platform::AudioUnlock(ch.buffer, p1, n1, p2, n2);
    if (r != platform::AUDIO_OK) {
        ShowBox("unlock err");
        return r;
    }
    return 0;
}

int32_t PlaySample(int c, const SampleRecord& record, int level) {
    if (c < 1 || c > 4) return 1;
    // The length is capped to the body size, so the copy never reads past the record.
    const uint32_t length = std::min<uint32_t>(record.length, static_cast<uint32_t>(record.body.size()));
    std::vector<uint8_t> copy(record.body.begin(), record.body.begin() + length);
    const int pan = (c == 1 || c == 3) ? 0 : 255;
    return PlayChannelOwned(c, std::move(copy), length, record.loopStart, record.loopLength,
                            CH_CTRL_VOLUME | CH_CTRL_PAN | CH_16BIT | 1, 22050, 2 * level, pan);
}

// Resets every record without releasing buffers or closing files; the device is closed afterwards.
void ResetSound() {
    for (int c = 0; c < SOUND_CHANNEL_COUNT; ++c) {
        Guard g(soundChannelLock[c]);
        soundChannels[c] = SoundChannel{};
    }
    platform::AudioCloseDevice();
    soundDevice.store(false);
    soundReady.store(0);
    soundTickRunning.store(0);
    soundApiBusy.store(0);
    stereoSurround.store(0);
    stereoSwap.store(0);
    soundPumpFn = nullptr;
}
