/*
 * Keeps sound channels 1 to 6 playing from ring buffers of the platform audio layer. PlayImpl
 * creates a ring, fills it from the sound and starts it. SoundTimerTick then calls
 * UpdateMemoryChannel, which measures how far the play cursor has moved past writeCursor and
 * rewrites that many bytes. The bytes come from the current segment, from the loop, or are silence
 * while a drain count runs down to EndChannel. Channels 5 and 6 can also stream a file:
 * PlayStreamFile plays an owned staging buffer as a looping memory sound, and UpdateStreamChannel
 * refills that staging from the file, raw or IMA-decoded. A recursive soundChannelLock per channel
 * guards its state, and nested calls take it again.
 */
#include "sound/Buffering.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/Files.h"

ImaDecoderState streamDecoders[2];

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

thread_local bool inTick = false;

// Forward distance from a to b in a ring of n bytes.
uint32_t Forward(uint32_t a, uint32_t b, uint32_t n) { return a < b ? b - a : n - (a - b); }
// Wrap subtracts n at most once, so pos must be below 2n. Equal positions make Forward return a
// whole ring (n), which is why callers test for equality first.
uint32_t Wrap(uint32_t pos, uint32_t n) { return pos >= n ? pos - n : pos; }

// Copies count bytes (silence without a source) into the ring at a wrapped offset.
void Put(int c, const uint8_t* src, uint32_t offset, uint32_t count) {
    const SoundChannel& ch = soundChannels[c];
    // Before a ring exists, ringSize is 0 and the offset is passed unwrapped.
    WriteChannelBuffer(c, src, ch.ringSize ? offset % ch.ringSize : offset, count);
}

uint32_t PlayCursor(const SoundChannel& ch) {
    uint32_t play = 0;
    // A failed position query reads as cursor 0.
    if (platform::AudioGetCurrentPosition(ch.buffer, &play, nullptr) != platform::AUDIO_OK) play = 0;
    return play;
}

// playPos advanced by d bytes, wrapped into the current segment.
uint32_t PositionAfter(const SoundChannel& ch, uint32_t d) {
    // Example: segStart 0, segLen 1000, a loop set, playPos 900 and d 300. The sum 1200 passes the
    // end, so the position wraps to 0 + 200 % 1000 = 200. Without a loop the position becomes
    // segLen. A position exactly at segEnd is kept.
    const uint32_t segEnd = ch.segStart + ch.segLen;
    uint32_t pos = ch.playPos + d;
    if (pos > segEnd) {
        if (ch.loopLen == 0 || ch.segLen == 0)
            pos = ch.segLen;
        else
            pos = ch.segStart + (pos - segEnd) % ch.segLen;
    }
    return pos;
}

// The rest of a refill from the loop: the segment becomes the loop and the
// loop is copied as often as remain needs; readPos ends after the last byte.
void FillFromLoop(int c, uint32_t remain) {
    SoundChannel& ch = soundChannels[c];
    // Needs a nonzero loopLen, which both callers check; with a zero loopLen the while loop never
    // ends. Example: loopStart 100, loopLen 50, remain 120. Two passes copy 50 bytes each, 20 more
    // follow, and readPos ends at 120.
    ch.segStart = ch.loopStart;
    ch.segLen = ch.loopLen;
    ch.readPos = ch.loopStart;
    const uint32_t end = ch.loopStart + ch.loopLen;
    while (ch.readPos + remain >= end) {
        const uint32_t part = end - ch.readPos;
        Put(c, ch.data + ch.readPos, ch.writeCursor, part);
        remain -= part;
        ch.readPos = ch.loopStart;
        ch.writeCursor = Wrap(ch.writeCursor + part, ch.ringSize);
    }
    Put(c, ch.data + ch.readPos, ch.writeCursor, remain);
    ch.readPos += remain;
    ch.writeCursor = Wrap(ch.writeCursor + remain, ch.ringSize);
}

int32_t PlayImpl(int c, const uint8_t* data, uint32_t length, uint32_t loopStart, uint32_t loopLength,
                 uint16_t flags, uint32_t rate, int volume, int pan, std::vector<uint8_t>* owned) {
    // Returns 1 for a bad argument or a failed write, the platform code when the buffer cannot be
    // created, and 0 once playing.
    if (!soundDevice.load() || length == 0 || c < 1 || c > 6 || data == nullptr) return 1;
    const uint16_t channels = flags & CH_COUNT_MASK;
    if (channels != 1 && channels != 2) return 1;
    FreeChannel(c);
    // Whole frames only, and a loop that lies inside the sound.
    const uint32_t block = 2u * channels;
    length -= length % block;
    loopStart -= loopStart % block;
    loopLength -= loopLength % block;
    if (length == 0) return 1;
    if (loopStart >= length) loopLength = 0;
    loopLength = std::min(loopLength, length - std::min(loopStart, length));
    if (loopLength == 0) loopStart = 0;

    const uint32_t ring = channels == 2 ? RING_BYTES_STEREO : RING_BYTES_MONO;
    uint32_t controls = 0;
    if (flags & CH_CTRL_PAN) controls |= platform::AUDIO_CTRL_PAN;
    if (flags & CH_CTRL_FREQUENCY) controls |= platform::AUDIO_CTRL_FREQUENCY;
    if (flags & CH_CTRL_VOLUME) controls |= platform::AUDIO_CTRL_VOLUME;

    SoundLock();
    Guard g(soundChannelLock[c]);
    SoundChannel& ch = soundChannels[c];
    platform::AudioBufferId id = 0;
    const int32_t r = platform::AudioCreateBuffer(platform::AudioFormat{channels, 16, rate}, ring, controls, &id);
    if (r != platform::AUDIO_OK) {
        SoundUnlock();
        return r;
    }
    ch.buffer = id;
    ch.ringSize = ring;
    // On failure the buffer is released, the channel state returns to its default and 1 is
    // returned.
    auto fail = [&]() {
        platform::AudioReleaseBuffer(id);
        ch = SoundChannel{};
        SoundUnlock();
        return 1;
    };
    if (WriteChannelBuffer(c, nullptr, 0, ring) != 0) return fail();
    SetChannelPan(c, pan);
    SetChannelVolume(c, volume);
    SetChannelFrequency(c, rate);
    platform::AudioSetCurrentPosition(id, 0);
    ch.flags = flags;
    ch.refillSize = 0;
    ch.file = -1;
    ch.playPos = 0;
    ch.writeCursor = 0;
    ch.drainLeft = 0;
    // With owned data the channel keeps the vector, and data is re-read so it points into the
    // channel's own storage.
    if (owned) {
        ch.owned = std::move(*owned);
        data = ch.owned.data();
    }
    ch.data = data;
    ch.segStart = 0;
    ch.segLen = length;
    ch.loopStart = loopStart;
    ch.loopLen = loopLength;
    // A sound longer than the ring fills it from the start and continues at readPos ring. A
    // shorter one is written whole by PrimeChannelBuffer, followed by loop copies or silence.
    if (length > ring) {
        ch.readPos = ring;
        if (WriteChannelBuffer(c, data, 0, ring) != 0) return fail();
    } else {
        ch.readPos = 0;
        PrimeChannelBuffer(c, ring);
    }
    platform::AudioPlay(id, true);
    ch.flags |= CH_PLAYING;
    SoundUnlock();
    return 0;
}

// The stream's file, read without the file layer's error box: the refill runs
// on the worker thread, where a failure only ends the stream.
bool QuietSeek(int32_t slot, int64_t offset) {
    if (slot < 0 || slot >= FILE_SLOTS || !fileTable[slot].inUse.load() || !fileTable[slot].stream) return false;
    return std::fseek(fileTable[slot].stream, static_cast<long>(offset), SEEK_SET) == 0;
}

uint32_t QuietRead(int32_t slot, uint8_t* buf, uint32_t n) {
    if (slot < 0 || slot >= FILE_SLOTS || !fileTable[slot].inUse.load() || !fileTable[slot].stream) return 0;
    return static_cast<uint32_t>(std::fread(buf, 1, n, fileTable[slot].stream));
}

// A failed read: what is left of the stream is silence, and it drains and ends.
void FailStream(SoundChannel& ch) {
    // After this, every later refill writes zeros. The drain count of one staging length ends the
    // channel after that much more has been refilled. A drain that is already running keeps its
    // count.
    ch.streamFailed = true;
    if (!(ch.flags & CH_STREAM_DRAINING)) {
        ch.flags |= CH_STREAM_DRAINING;
        ch.streamDrainLeft = static_cast<uint32_t>(ch.owned.size());
    }
}

void Decode(ImaDecoderState& st, bool stereo, const uint8_t* src, uint32_t srcSize, uint8_t* dst, uint32_t count) {
    st.source = src;
    st.sourceSize = srcSize;
    st.sourcePos = 0;
    st.destination = dst;
    st.outputCount = count;
    if (stereo)
        ImaDecodeStereo(st, true);
    else
        ImaDecodeMono(st, true);
}

}  // namespace

bool InSoundTick() { return inTick; }

int32_t PlayChannel(int c, const uint8_t* data, uint32_t length, uint32_t loopStart, uint32_t loopLength,
                    uint16_t flags, uint32_t rate, int volume, int pan) {
    return PlayImpl(c, data, length, loopStart, loopLength, flags, rate, volume, pan, nullptr);
}

int32_t PlayChannelOwned(int c, std::vector<uint8_t> data, uint32_t length, uint32_t loopStart, uint32_t loopLength,
                         uint16_t flags, uint32_t rate, int volume, int pan) {
    // length is cut to the vector's size, so PlayImpl never reads past the owned bytes.
    length = std::min<uint32_t>(length, static_cast<uint32_t>(data.size()));
    const uint8_t* p = data.data();
    return PlayImpl(c, p, length, loopStart, loopLength, flags, rate, volume, pan, &data);
}

void PrimeChannelBuffer(int c, uint32_t n) {
    Guard g(soundChannelLock[c]);
    SoundChannel& ch = soundChannels[c];
    const uint32_t segEnd = ch.segStart + ch.segLen;
    // Requires readPos inside the segment and n of at least rest. Example without a loop: a ring
    // of 4000 and a sound of 1000 give 1000 bytes of sound and 3000 of silence, and the channel
    // ends once 1000 bytes have played.
    const uint32_t rest = segEnd - ch.readPos;
    Put(c, ch.data + ch.readPos, ch.writeCursor, rest);
    ch.readPos = segEnd;
    if (ch.loopLen == 0) {
        Put(c, nullptr, ch.writeCursor + rest, n - rest);
        ch.flags |= CH_DRAINING;
        ch.drainLeft = ch.segLen;
    } else {
        ch.writeCursor = Wrap(ch.writeCursor + rest, ch.ringSize);
        FillFromLoop(c, n - rest);
    }
    // The ring was written from offset 0, so the next tick measures what played from there.
    ch.writeCursor = 0;
}

void UpdateMemoryChannel(int c) {
    Guard g(soundChannelLock[c]);
    SoundChannel& ch = soundChannels[c];
    if (ch.buffer == 0 || ch.ringSize == 0) return;
    const uint32_t p = PlayCursor(ch);
    // An unmoved cursor means nothing has played; Forward would report a whole ring instead.
    if (p == ch.writeCursor) return;
    // Example: ring 4000, writeCursor 3000, cursor at 500. Then d is 1500, and those bytes just
    // behind the cursor are rewritten.
    const uint32_t d = Forward(ch.writeCursor, p, ch.ringSize);
    ch.playPos = PositionAfter(ch, d);
    if (ch.flags & CH_DRAINING) {
        // While draining, the channel ends as soon as the bytes played reach what was left.
        if (ch.drainLeft <= d) {
            EndChannel(c);
            return;
        }
        ch.drainLeft -= d;
    }
    const uint32_t segEnd = ch.segStart + ch.segLen;
    if (ch.readPos + d < segEnd) {
        Put(c, ch.data + ch.readPos, ch.writeCursor, d);
        ch.readPos += d;
        ch.writeCursor += d;
    } else {
        const uint32_t rest = segEnd - std::min(ch.readPos, segEnd);
        Put(c, ch.data + ch.readPos, ch.writeCursor, rest);
        ch.readPos = segEnd;
        ch.writeCursor = Wrap(ch.writeCursor + rest, ch.ringSize);
        const uint32_t remain = d - rest;
        // Without a loop, the rest is silence. A drain of one whole ring lets the last sound bytes
        // still in the ring play out first.
        if (ch.loopLen == 0) {
            Put(c, nullptr, ch.writeCursor, remain);
            ch.writeCursor += remain;
            if (!(ch.flags & CH_DRAINING)) {
                ch.flags |= CH_DRAINING;
                ch.drainLeft = ch.ringSize;
            }
        } else {
            FillFromLoop(c, remain);
        }
    }
    // writeCursor can pass the ring end in the branches above and is wrapped once here.
    ch.writeCursor = Wrap(ch.writeCursor, ch.ringSize);
}

void EndChannel(int c) {
    Guard g(soundChannelLock[c]);
    SoundChannel& ch = soundChannels[c];
    if (ch.buffer == 0) return;
    platform::AudioStop(ch.buffer);
    ch.flags &= static_cast<uint16_t>(~(CH_PLAYING | CH_PAUSED));
    // Only a stream channel has a nonzero refillSize. Swapping with empty vectors frees their
    // storage, and refillSize 0 makes UpdateStreams skip the channel.
    if (ch.refillSize != 0) {
        // The staging ring and the compressed buffer go now; the file is
        // closed by the main thread when the channel is freed or played again,
        // as the file table belongs to it.
        std::vector<uint8_t>().swap(ch.owned);
        std::vector<uint8_t>().swap(ch.compressed);
        ch.data = nullptr;
        ch.refillSize = 0;
    }
}

uint32_t GetChannelPlayPosition(int c) {
    if (c < 0 || c >= SOUND_CHANNEL_COUNT) return 0;
    Guard g(soundChannelLock[c]);
    const SoundChannel& ch = soundChannels[c];
    if (ch.buffer == 0 || ch.ringSize == 0) return 0;
    // A cursor that has not moved since the last refill has played nothing more
    // (not a whole ring).
    const uint32_t p = PlayCursor(ch);
    // The result is the byte offset inside the sound, computed as the tick does but not stored.
    // For a stream channel it is an offset into staging.
    return PositionAfter(ch, p == ch.writeCursor ? 0 : Forward(ch.writeCursor, p, ch.ringSize));
}

void DecodeStreamBlock(int c, const uint8_t* source, uint32_t sourceSize, uint8_t* destination, uint32_t count) {
    // 5 uses streamDecoders[0] and 6 uses streamDecoders[1].
    if (c != 5 && c != 6) return;
    Decode(streamDecoders[c - 5], (soundChannels[c].flags & CH_COUNT_MASK) == 2, source, sourceSize, destination,
           count);
}

int32_t RefillStreamFromFile(int c, uint32_t count, int mode) {
    Guard g(soundChannelLock[c]);
    SoundChannel& ch = soundChannels[c];
    if (ch.buffer == 0) return 1;
    const uint32_t size = static_cast<uint32_t>(ch.owned.size());
    if (count == 0 || size == 0) return 0;
    // count bytes go into staging at stagingWrite, split where staging wraps. Example: size 1000,
    // stagingWrite 900 and count 300 give 100 bytes at 900 and 200 at 0. The caller advances
    // stagingWrite.
    const uint32_t first = std::min(count, size - ch.stagingWrite);
    const uint32_t parts[2] = {first, count - first};
    uint8_t* dest[2] = {ch.owned.data() + ch.stagingWrite, ch.owned.data()};
    const bool ima = (ch.flags & CH_IMA) != 0;
    // mode -1 writes silence. Mode 1 seeks to streamFilePos before reading. Mode 0 seeks only when
    // streamNeedSeek is set; otherwise it reads on from where the last read stopped. For IMA the
    // file offset is a quarter of the decoded position, after the header.
    if (mode >= 0 && !ch.streamFailed && (mode == 1 || ch.streamNeedSeek)) {
        ch.streamNeedSeek = false;
        if (!QuietSeek(ch.file, ima ? int64_t(ch.streamFilePos / 4) + PACKED_HEADER_SIZE : ch.streamFilePos))
            FailStream(ch);
    }
    for (int i = 0; i < 2; ++i) {
        const uint32_t n = parts[i];
        if (n == 0) continue;
        if (mode < 0 || ch.streamFailed) {
            std::memset(dest[i], 0, n);
            continue;
        }
        if (ima) {
            // n decoded bytes need n/4 compressed bytes, capped at the compressed buffer. A short
            // read fails the stream, but the bytes that arrived are still decoded.
            const uint32_t want = std::min<uint32_t>(n / 4, static_cast<uint32_t>(ch.compressed.size()));
            const uint32_t got = QuietRead(ch.file, ch.compressed.data(), want);
            if (got < want) FailStream(ch);
            DecodeStreamBlock(c, ch.compressed.data(), got, dest[i], n);
        } else {
            const uint32_t got = QuietRead(ch.file, dest[i], n);
            if (got < n) {
                std::memset(dest[i] + got, 0, n - got);
                FailStream(ch);
            }
        }
    }
    return 0;
}

void UpdateStreamChannel(int c) {
    Guard g(soundChannelLock[c]);
    SoundChannel& ch = soundChannels[c];
    const uint32_t t = static_cast<uint32_t>(ch.owned.size());
    const uint32_t u = ch.refillSize;
    if (ch.buffer == 0 || u == 0 || t == 0) return;
    const uint32_t pos = GetChannelPlayPosition(c);
    if (pos == ch.stagingWrite) return;
    const uint32_t d = Forward(ch.stagingWrite, pos, t);
    // At least one refill unit must have played past stagingWrite.
    if (d < u) return;
    // Example: with u 100, d 250 refills 200, d 150 refills 100, and d 80 waits. A tick catches up
    // by at most two units.
    const uint32_t n = d > 2 * u ? 2 * u : u;
    // The drain counts refilled bytes, not played ones.
    if (ch.flags & CH_STREAM_DRAINING) {
        if (ch.streamDrainLeft <= n) {
            EndChannel(c);
            return;
        }
        ch.streamDrainLeft -= n;
    }
    const uint32_t segEnd = ch.streamSegStart + ch.streamSegLen;
    // Same steps as UpdateMemoryChannel, but with file positions: finish the segment, then write
    // silence or the loop. Mode 1 seeks back to the loop start.
    if (ch.streamFilePos + n < segEnd) {
        RefillStreamFromFile(c, n, 0);
        ch.streamFilePos += n;
        ch.stagingWrite += n;
    } else {
        const uint32_t rest = segEnd - std::min(ch.streamFilePos, segEnd);
        RefillStreamFromFile(c, rest, 0);
        ch.streamFilePos = segEnd;
        ch.stagingWrite = Wrap(ch.stagingWrite + rest, t);
        uint32_t remain = n - rest;
        if (ch.streamLoopLen == 0) {
            RefillStreamFromFile(c, remain, -1);
            ch.stagingWrite += remain;
            if (!(ch.flags & CH_STREAM_DRAINING)) {
                ch.flags |= CH_STREAM_DRAINING;
                ch.streamDrainLeft = t;
            }
        } else {
            ch.streamSegStart = ch.streamLoopStart;
            ch.streamSegLen = ch.streamLoopLen;
            ch.streamFilePos = ch.streamLoopStart;
            const uint32_t end = ch.streamLoopStart + ch.streamLoopLen;
            while (ch.streamFilePos + remain >= end) {
                const uint32_t part = end - ch.streamFilePos;
                RefillStreamFromFile(c, part, 1);
                remain -= part;
                ch.streamFilePos = ch.streamLoopStart;
                ch.stagingWrite = Wrap(ch.stagingWrite + part, t);
            }
            RefillStreamFromFile(c, remain, 1);
            ch.stagingWrite += remain;
            ch.streamFilePos += remain;
        }
    }
    ch.stagingWrite = Wrap(ch.stagingWrite, t);
}

void UpdateStreams() {
    for (int c = 5; c <= 6; ++c) {
        Guard g(soundChannelLock[c]);
        if (IsChannelPlaying(c) && soundChannels[c].refillSize != 0) UpdateStreamChannel(c);
    }
}

void SoundTimerTick() {
    {
        // soundApiBusy is checked and soundTickRunning is set under the same gate, so code using
        // that gate cannot change either in between.
        std::lock_guard<std::mutex> g(SoundGate());
        if (soundApiBusy.load()) return;
        soundTickRunning.store(1);
    }
    // inTick is per thread, so InSoundTick is true only on the thread that runs this tick.
    inTick = true;
    // Stream channels are updated here too, since their staging buffer feeds the ring like any
    // memory sound. UpdateStreams then refills the staging.
    for (int c = 1; c <= 6; ++c) {
        Guard g(soundChannelLock[c]);
        if (GetChannelStatus(c) & CH_PLAYING) UpdateMemoryChannel(c);
    }
    UpdateStreams();
    inTick = false;
    soundTickRunning.store(0);
}

int32_t PlayStreamFile(int c, const char* name, uint32_t loopStart, uint32_t loopLength, uint16_t flags,
                       uint32_t rate, int volume) {
    if (!soundDevice.load() || (c != 5 && c != 6) || name == nullptr) return 1;
    if (GetChannelStatus(c) & (CH_PLAYING | CH_PAUSED)) FreeChannel(c);
    const uint32_t channels = flags & CH_COUNT_MASK;
    if (channels != 1 && channels != 2) return 1;
    const bool ima = (flags & CH_IMA) != 0;
    // s is the staging size: rate times 4 frames of the given sample size and channel count. For
    // example, 22050 with 16-bit stereo gives 352800 bytes. A raw file refills a quarter of it per
    // unit.
    const uint32_t s = rate * 4 * ((flags & CH_16BIT) ? 2 : 1) * (channels == 2 ? 2 : 1);
    const uint32_t u = ima ? channels * IMA_REFILL_PER_CHANNEL : s / 4;
    const uint32_t unit = ima ? 16 * channels : 2 * channels;
    // The staging must hold whole units: 16 bytes per channel for IMA, one frame otherwise.
    if (s == 0 || s % unit != 0 || u == 0) return 1;
    std::vector<uint8_t> staging, compressed;
    try {
        staging.assign(s, 0);
        compressed.assign(3 * size_t(u), 0);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    const int32_t file = OpenFile(name, "rb");
    if (file < 0) return 1;
    auto fail = [&]() {
        CloseFile(file);
        return 1;
    };
    const int64_t fileSize = GetFileSizeByName(name);
    if (fileSize < 0) return fail();

    uint32_t length = 0;
    bool shortStream = false;
    ImaDecoderState& st = streamDecoders[c - 5];
    if (!ima) {
        // A raw file must hold at least one staging of bytes; those bytes become the start of the
        // sound.
        if (fileSize < int64_t(s)) return fail();
        if (ReadFile(file, staging.data(), static_cast<int32_t>(s)) != 0) return fail();
        std::memset(staging.data(), 0, 70);  // the file's WAV header
        // The length is the file size rounded down to whole 16-bit frames, with the loop clipped
        // into it as in PlayImpl.
        length = static_cast<uint32_t>(std::min<int64_t>(fileSize, UINT32_MAX)) & ~(2 * channels - 1);
        if (loopStart >= length) loopLength = 0;
        loopLength = std::min(loopLength, length - std::min(loopStart, length));
    } else {
        st = ImaDecoderState{};
        uint8_t raw[PACKED_HEADER_SIZE];
        if (ReadFile(file, raw, PACKED_HEADER_SIZE) != 0) return fail();
        st.header = ReadPackedSoundHeader(raw);
        const uint32_t codec = channels == 2 ? CODEC_IMA_STEREO : CODEC_IMA_MONO;
        // The header must name the IMA codec for this channel count, have a nonzero body and pass
        // ValidatePackedSoundHeader against the bytes after the header.
        if (st.header.codec != codec || st.header.compressedLength == 0 ||
            !ValidatePackedSoundHeader(st.header, static_cast<size_t>(fileSize - PACKED_HEADER_SIZE)))
            return fail();
        length = st.header.decodedLength;
        // The loop runs from 4 times loopPoint to the end of the decoded sound.
        loopStart = 4 * st.header.loopPoint;
        loopLength = length - loopStart;
        const uint32_t first = std::min(s / 4, st.header.compressedLength);
        if (ReadFile(file, compressed.data(), static_cast<int32_t>(first)) != 0) return fail();
        // A body shorter than the staging ring repeats its loop inside it
        // (the whole body is in hand), or is followed by silence.
        Decode(st, channels == 2, compressed.data(), first, staging.data(), s);
        shortStream = length < s;
    }
    // Staging plays as a memory sound that loops over its whole length at pan 127. On failure the
    // file is closed.
    if (PlayChannelOwned(c, std::move(staging), s, 0, s, flags, rate, volume, 127) != 0) return fail();

    SoundLock();
    {
        Guard g(soundChannelLock[c]);
        SoundChannel& ch = soundChannels[c];
        ch.refillSize = u;
        ch.file = file;
        ch.compressed = std::move(compressed);
        ch.streamSegStart = 0;
        ch.streamSegLen = length;
        ch.streamLoopStart = loopStart;
        ch.streamLoopLen = loopLength;
        // The first s bytes are already in staging, so the file continues at s.
        ch.streamFilePos = s;
        ch.stagingWrite = 0;
        ch.streamDrainLeft = 0;
        // Example with a loop: length 1000, a loop from 400, and s 1500. The staging ended 500
        // bytes into the loop, so reading resumes at 900 after a seek. Without a loop, the channel
        // drains once one more staging length has been refilled.
        if (shortStream) {
            if (loopLength > 0) {
                ch.streamSegStart = loopStart;
                ch.streamSegLen = loopLength;
                ch.streamFilePos = loopStart + (s - length) % loopLength;
                ch.streamNeedSeek = true;
            } else {
                ch.streamFilePos = length;
                ch.flags |= CH_STREAM_DRAINING;
                ch.streamDrainLeft = s;
            }
        }
    }
    SoundUnlock();
    return 0;
}
