/*
 * Keeps every audio buffer in one id-keyed map guarded by a single recursive timed lock, and mixes
 * the playing secondary buffers into interleaved 16-bit stereo at the output rate. Callers create
 * buffers, fill them through lock and unlock (which copy between a scratch copy and the data), and
 * set play, volume, pan and frequency. AudioMix, driven by the SDL callback or by
 * AudioHeadlessAdvance, walks each playing buffer with a 32.32 fixed-point cursor, interpolates
 * linearly between neighbouring frames, applies 16.16 gains and saturates the sum. Open and close
 * hold the lock only around their own state, never while SDL opens or closes.
 */
#include "platform/Audio.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/CrashSignals.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlAudio.h"

namespace platform {
namespace {

// One buffer's samples, playback cursor and controls. The mixer reads only 16-bit little-endian
// samples, so Block is two bytes per channel.
struct Buffer {
    bool primary = false;
    AudioFormat format;
    uint32_t controls = 0;
    std::vector<uint8_t> data;
    std::vector<uint8_t> scratch;  // what a lock hands out; stored back by the unlock
    bool locked = false;
    bool playing = false;
    bool looping = false;
    uint32_t frame = 0;  // next frame the mixer consumes
    uint32_t frac = 0;   // fraction of a frame already consumed, 1/2^32
    // Source rate in Hz that the cursor advances by; starts at the format's rate, changed only
    // through AudioSetFrequency.
    uint32_t frequency = 0;
    // Volume in 1/100 dB from AUDIO_VOLUME_MIN to 0 and pan from left to right; UpdateGains folds
    // both into gainL and gainR, which are all the mixer reads.
    int32_t volume = 0;
    int32_t pan = 0;
    int32_t gainL = 65536, gainR = 65536;  // 16.16

    uint32_t Block() const { return format.channels * 2u; }
    // Rounds down, but AudioCreateBuffer accepts only whole frames, so no bytes are dropped; the
    // primary buffer has no data and so 0 frames.
    uint32_t Frames() const { return static_cast<uint32_t>(data.size() / Block()); }
};

// Recursive: the crash handler may stop the sound on the mixer's own thread,
// inside a mix that holds it. Timed: during a crash it may be held for good.
std::recursive_timed_mutex deviceMutex;
bool deviceOpen = false;
bool usingSdl = false;
bool headlessEnabled = false;
// Ids start at 1 because 0 means no buffer.
uint32_t nextId = 1;
std::map<AudioBufferId, std::unique_ptr<Buffer>> buffers;
std::vector<int16_t> headlessOutput;
// Reused by every mix so its storage is not reallocated each callback.
std::vector<int32_t> mixScratch;

Buffer* Find(AudioBufferId id) {
    auto it = buffers.find(id);
    return it == buffers.end() ? nullptr : it->second.get();
}

// Converts 1/100 dB to linear amplitude as 10^(x/2000): -600 gives 10^-0.3, about 0.501. At or
// below the minimum it returns exactly 0, so the minimum is true silence.
double Amplitude(int32_t hundredthsDb) {
    if (hundredthsDb <= AUDIO_VOLUME_MIN) return 0.0;
    return std::pow(10.0, hundredthsDb / 2000.0);
}

// Pan only attenuates the opposite side: pan +1000 keeps right at 1.0 and scales left by 10^-0.5,
// about 0.316. With volume 0 and pan 0 both gains are 65536, which is 1.0 in 16.16.
void UpdateGains(Buffer& b) {
    const double amp = Amplitude(b.volume);
    const double left = b.pan > 0 ? Amplitude(-b.pan) : 1.0;
    const double right = b.pan < 0 ? Amplitude(b.pan) : 1.0;
    b.gainL = static_cast<int32_t>(std::lround(amp * left * 65536.0));
    b.gainR = static_cast<int32_t>(std::lround(amp * right * 65536.0));
}

// Assembles a signed little-endian 16-bit sample byte by byte, independent of host byte order.
inline int32_t Sample(const uint8_t* p) { return static_cast<int16_t>(uint16_t(p[0] | p[1] << 8)); }

// Adds n output frames of one buffer into acc (stereo pairs).
void MixBuffer(Buffer& b, int32_t* acc, uint32_t n) {
    const uint32_t frames = b.Frames();
    // A buffer with no frames or a cursor at or past its end stops here instead of reading outside
    // its data.
    if (frames == 0 || b.frame >= frames) {
        b.playing = false;
        return;
    }
    // Source frames per output frame in 32.32: 22050 Hz gives 0x80000000, half a frame each output
    // frame; 44100 Hz gives exactly one.
    const uint64_t step = (uint64_t(b.frequency) << 32) / AUDIO_OUTPUT_RATE;
    const uint32_t block = b.Block();
    const uint8_t* data = b.data.data();
    const bool stereo = b.format.channels == 2;
    const int64_t gl = b.gainL, gr = b.gainR;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t next = b.frame + 1;
        // At the last frame the interpolation partner is frame 0 when looping, otherwise the last
        // frame itself, so a one-shot never reads past its data.
        if (next == frames) next = b.looping ? 0 : b.frame;
        const uint8_t* p0 = data + size_t(b.frame) * block;
        const uint8_t* p1 = data + size_t(next) * block;
        // Keeping the weight to 15 bits keeps (difference x weight) inside int32: a difference of
        // up to 65535 times at most 32767.
        const int32_t t = static_cast<int32_t>(b.frac >> 17);  // 15-bit weight
        int32_t l = Sample(p0);
        l += ((Sample(p1) - l) * t) >> 15;
        // A mono source feeds the same sample to both sides before the gains.
        int32_t r = l;
        if (stereo) {
            r = Sample(p0 + 2);
            r += ((Sample(p1 + 2) - r) * t) >> 15;
        }
        // Sample times 16.16 gain is computed in 64 bits and shifted back; sums stay unclipped in
        // acc until MixLocked clamps them.
        acc[2 * i] += static_cast<int32_t>((l * gl) >> 16);
        acc[2 * i + 1] += static_cast<int32_t>((r * gr) >> 16);
        // The low 32 bits stay as the fraction and the carry moves the frame: with step 0x80000000
        // the frame advances every second output frame.
        const uint64_t pos = uint64_t(b.frac) + step;
        b.frac = static_cast<uint32_t>(pos);
        b.frame += static_cast<uint32_t>(pos >> 32);
        // One step can cross several frames at high rates, so a looping buffer wraps by modulo; a
        // one-shot rewinds to 0, stops, and leaves the rest of acc untouched.
        if (b.frame >= frames) {
            if (b.looping) {
                b.frame %= frames;
            } else {
                b.frame = 0;
                b.frac = 0;
                b.playing = false;
                return;
            }
        }
    }
}

// Sums every playing secondary buffer into 32-bit accumulators, then clamps each to the int16
// range, so loud overlaps saturate instead of wrapping. The caller must hold deviceMutex.
void MixLocked(int16_t* out, uint32_t frames) {
    mixScratch.assign(size_t(frames) * 2, 0);
    for (auto& [id, b] : buffers)
        if (!b->primary && b->playing) MixBuffer(*b, mixScratch.data(), frames);
    for (size_t i = 0; i < size_t(frames) * 2; ++i) {
        const int32_t v = mixScratch[i];
        out[i] = static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
    }
}

// The callback handed to SDL goes through AudioMix so that it takes the device lock.
void SdlMix(int16_t* out, uint32_t frames) { AudioMix(out, frames); }

}  // namespace

// Opening twice just returns success. In headless mode the device opens without SDL only once
// enabled, and starts with empty output.
int32_t AudioOpenDevice() {
    {
        std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
        if (deviceOpen) return AUDIO_OK;
        if (IsHeadless()) {
            if (!headlessEnabled) return AUDIO_ERR_NODEVICE;
            usingSdl = false;
            deviceOpen = true;
            headlessOutput.clear();
            return AUDIO_OK;
        }
    }
    // Not under the device lock: SDL holds its own lock around the callback,
    // which takes ours.
    if (!sdl::OpenAudio(SdlMix)) return AUDIO_ERR_NODEVICE;
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    usingSdl = true;
    deviceOpen = true;
    return AUDIO_OK;
}

void AudioCloseDevice() {
    if (CrashInProgress()) {
        // The SDL callback may be the faulting thread, or wait for one that
        // holds the lock: silence what can be silenced and wait for nothing.
        std::unique_lock<std::recursive_timed_mutex> g(deviceMutex, std::defer_lock);
        // Waits at most one second; if the lock is not obtained nothing is cleared. Clearing the
        // buffers leaves the mixer nothing to play, and deviceOpen stays set.
        if (g.try_lock_for(std::chrono::seconds(1))) buffers.clear();
        return;
    }
    bool sdlOpen;
    {
        std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
        if (!deviceOpen) return;
        sdlOpen = usingSdl;
    }
    // Closing waits for a callback under way, which needs the lock: not held here.
    if (sdlOpen) sdl::CloseAudio();
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    // With SDL closed no callback can run, so the buffers and flags are reset together.
    buffers.clear();
    deviceOpen = false;
    usingSdl = false;
}

bool AudioDeviceIsOpen() {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    return deviceOpen;
}

// The capabilities are fixed: stereo and 16-bit.
AudioCaps AudioGetCaps() { return AudioCaps{}; }

// The primary buffer takes an id from the same counter but holds no data; MixLocked skips it.
int32_t AudioCreatePrimaryBuffer(AudioBufferId* out) {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    if (!out) return AUDIO_ERR_INVALIDPARAM;
    *out = 0;
    if (!deviceOpen) return AUDIO_ERR_NODEVICE;
    auto b = std::make_unique<Buffer>();
    b->primary = true;
    b->frequency = AUDIO_OUTPUT_RATE;
    const AudioBufferId id = nextId++;
    buffers[id] = std::move(b);
    *out = id;
    return AUDIO_OK;
}

int32_t AudioSetFormat(AudioBufferId id, const AudioFormat& format) {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    Buffer* b = Find(id);
    if (!b) return AUDIO_ERR_INVALIDPARAM;
    if (!b->primary) return AUDIO_ERR_INVALIDCALL;
    // Only the primary accepts a format, and it allows 8 bits because the format is only recorded.
    if (format.channels < 1 || format.channels > 2 || (format.bits != 8 && format.bits != 16) || format.rate == 0)
        return AUDIO_ERR_INVALIDPARAM;
    b->format = format;
    return AUDIO_OK;
}

int32_t AudioCreateBuffer(const AudioFormat& format, uint32_t bytes, uint32_t controls, AudioBufferId* out) {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    if (!out) return AUDIO_ERR_INVALIDPARAM;
    *out = 0;
    if (!deviceOpen) return AUDIO_ERR_NODEVICE;
    // Secondary buffers must be 16-bit and whole frames: stereo sizes must be multiples of 4, mono
    // of 2.
    if (format.channels < 1 || format.channels > 2 || format.bits != 16 || format.rate == 0 || bytes == 0 ||
        bytes % (format.channels * 2u) != 0)
        return AUDIO_ERR_INVALIDPARAM;
    auto b = std::make_unique<Buffer>();
    b->format = format;
    b->controls = controls;
    b->frequency = format.rate;
    b->data.assign(bytes, 0);
    b->scratch.assign(bytes, 0);
    // Gains start at volume 0 and pan 0, so a buffer created without volume or pan controls plays
    // at full level.
    UpdateGains(*b);
    const AudioBufferId id = nextId++;
    buffers[id] = std::move(b);
    *out = id;
    return AUDIO_OK;
}

// Erasing an unknown id does nothing; the map's unique_ptr frees the buffer.
void AudioReleaseBuffer(AudioBufferId id) {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    buffers.erase(id);
}

// Copies the requested range of data into scratch and hands out scratch pointers, so the mixer
// keeps reading the old data until unlock. Example: size 1000, offset 900, bytes 300 gives 100
// bytes at scratch+900 and 200 at scratch's start.
int32_t AudioLock(AudioBufferId id, uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2,
                  uint32_t* n2) {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    Buffer* b = Find(id);
    if (!b || !p1 || !n1) return AUDIO_ERR_INVALIDPARAM;
    if (b->primary) return AUDIO_ERR_PRIOLEVELNEEDED;
    if (b->locked) return AUDIO_ERR_INVALIDCALL;
    const uint32_t size = static_cast<uint32_t>(b->data.size());
    // Limiting bytes to the size keeps the wrapped second region from overlapping the first.
    if (offset >= size || bytes == 0 || bytes > size) return AUDIO_ERR_INVALIDPARAM;
    const uint32_t first = bytes < size - offset ? bytes : size - offset;
    const uint32_t second = bytes - first;
    std::memcpy(b->scratch.data() + offset, b->data.data() + offset, first);
    if (second) std::memcpy(b->scratch.data(), b->data.data(), second);
    *p1 = b->scratch.data() + offset;
    *n1 = first;
    if (p2) *p2 = second ? b->scratch.data() : nullptr;
    if (n2) *n2 = second;
    // When the range wraps but the caller gave nowhere to return the second region, the call fails
    // without marking the buffer locked.
    if (second && (!p2 || !n2)) return AUDIO_ERR_INVALIDPARAM;
    b->locked = true;
    return AUDIO_OK;
}

// Copies each region back from scratch to the same offset in data; a pointer outside scratch or a
// length past its end rejects the region, and a rejected first region also skips the second. The
// buffer is unlocked either way.
int32_t AudioUnlock(AudioBufferId id, void* p1, uint32_t n1, void* p2, uint32_t n2) {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    Buffer* b = Find(id);
    if (!b) return AUDIO_ERR_INVALIDPARAM;
    if (!b->locked) return AUDIO_ERR_INVALIDCALL;
    uint8_t* base = b->scratch.data();
    const size_t size = b->scratch.size();
    auto store = [&](void* p, uint32_t n) {
        if (!p || n == 0) return true;
        uint8_t* q = static_cast<uint8_t*>(p);
        if (q < base || q > base + size || n > size - size_t(q - base)) return false;
        std::memcpy(b->data.data() + (q - base), q, n);
        return true;
    };
    const bool ok = store(p1, n1) && store(p2, n2);
    b->locked = false;
    return ok ? AUDIO_OK : AUDIO_ERR_INVALIDPARAM;
}

int32_t AudioRestore(AudioBufferId id) {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    // Contents are never lost here, so restore only checks that the id exists.
    return Find(id) ? AUDIO_OK : AUDIO_ERR_INVALIDPARAM;
}

// Play keeps the cursor; a one-shot that ran to its end has already rewound to 0 in MixBuffer.
int32_t AudioPlay(AudioBufferId id, bool looping) {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    Buffer* b = Find(id);
    if (!b) return AUDIO_ERR_INVALIDPARAM;
    b->playing = true;
    b->looping = looping;
    return AUDIO_OK;
}

int32_t AudioStop(AudioBufferId id) {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    Buffer* b = Find(id);
    if (!b) return AUDIO_ERR_INVALIDPARAM;
    b->playing = false;
    return AUDIO_OK;
}

int32_t AudioGetStatus(AudioBufferId id, uint32_t* status) {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    Buffer* b = Find(id);
    if (!b || !status) return AUDIO_ERR_INVALIDPARAM;
    *status = (b->playing ? AUDIO_STATUS_PLAYING : 0) | (b->playing && b->looping ? AUDIO_STATUS_LOOPING : 0);
    return AUDIO_OK;
}

int32_t AudioGetCurrentPosition(AudioBufferId id, uint32_t* play, uint32_t* write) {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    Buffer* b = Find(id);
    if (!b || b->primary) return AUDIO_ERR_INVALIDPARAM;
    // Reports the start of the current frame in bytes; the fraction is dropped, and play and write
    // are the same.
    const uint32_t pos = b->frame * b->Block();
    if (play) *play = pos;
    if (write) *write = pos;
    return AUDIO_OK;
}

int32_t AudioSetCurrentPosition(AudioBufferId id, uint32_t play) {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    Buffer* b = Find(id);
    if (!b || b->primary || play >= b->data.size()) return AUDIO_ERR_INVALIDPARAM;
    // Rounds the byte offset down to a frame: stereo offset 10 becomes frame 2 (byte 8), with the
    // fraction cleared.
    b->frame = play / b->Block();
    b->frac = 0;
    return AUDIO_OK;
}

namespace {
// Shared path for the control-gated setters and getters: unknown ids, the primary buffer and
// buffers created without the control fail before f runs.
template <typename F>
int32_t WithControl(AudioBufferId id, uint32_t control, F f) {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    Buffer* b = Find(id);
    if (!b || b->primary) return AUDIO_ERR_INVALIDPARAM;
    if (!(b->controls & control)) return AUDIO_ERR_CONTROLUNAVAIL;
    return f(*b);
}
}  // namespace

int32_t AudioSetVolume(AudioBufferId id, int32_t v) {
    return WithControl(id, AUDIO_CTRL_VOLUME, [v](Buffer& b) {
        if (v < AUDIO_VOLUME_MIN || v > 0) return AUDIO_ERR_INVALIDPARAM;
        b.volume = v;
        UpdateGains(b);
        return AUDIO_OK;
    });
}

int32_t AudioGetVolume(AudioBufferId id, int32_t* v) {
    return WithControl(id, AUDIO_CTRL_VOLUME, [v](Buffer& b) {
        if (!v) return AUDIO_ERR_INVALIDPARAM;
        *v = b.volume;
        return AUDIO_OK;
    });
}

int32_t AudioSetPan(AudioBufferId id, int32_t pan) {
    return WithControl(id, AUDIO_CTRL_PAN, [pan](Buffer& b) {
        if (pan < AUDIO_PAN_LEFT || pan > AUDIO_PAN_RIGHT) return AUDIO_ERR_INVALIDPARAM;
        b.pan = pan;
        UpdateGains(b);
        return AUDIO_OK;
    });
}

int32_t AudioGetPan(AudioBufferId id, int32_t* pan) {
    return WithControl(id, AUDIO_CTRL_PAN, [pan](Buffer& b) {
        if (!pan) return AUDIO_ERR_INVALIDPARAM;
        *pan = b.pan;
        return AUDIO_OK;
    });
}

int32_t AudioSetFrequency(AudioBufferId id, uint32_t rate) {
    return WithControl(id, AUDIO_CTRL_FREQUENCY, [rate](Buffer& b) {
        // At 200000 Hz the cursor moves about 4.5 source frames per output frame.
        if (rate < 100 || rate > 200000) return AUDIO_ERR_INVALIDPARAM;
        b.frequency = rate;
        return AUDIO_OK;
    });
}

// Needs no frequency control and also answers for the primary buffer, which reports the output
// rate.
int32_t AudioGetFrequency(AudioBufferId id, uint32_t* rate) {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    Buffer* b = Find(id);
    if (!b || !rate) return AUDIO_ERR_INVALIDPARAM;
    *rate = b->frequency;
    return AUDIO_OK;
}

void AudioMix(int16_t* out, uint32_t frames) {
    // The lock is held for the whole block, so setters on other threads wait until the mix is
    // done.
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    MixLocked(out, frames);
}

void AudioHeadlessEnable(bool enabled) {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    headlessEnabled = enabled;
}

void AudioHeadlessAdvance(uint32_t frames) {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    // Mixes only for an open headless device; each call appends frames x 2 samples, so successive
    // calls build one continuous record.
    if (!deviceOpen || usingSdl) return;
    const size_t at = headlessOutput.size();
    headlessOutput.resize(at + size_t(frames) * 2);
    MixLocked(headlessOutput.data() + at, frames);
}

std::vector<int16_t> AudioHeadlessTakeOutput() {
    std::lock_guard<std::recursive_timed_mutex> g(deviceMutex);
    std::vector<int16_t> out;
    // Swapping leaves the store empty, so the next take returns only what was mixed after this
    // one.
    out.swap(headlessOutput);
    return out;
}

}  // namespace platform
