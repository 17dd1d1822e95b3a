// Channel rings and their refill: memory sounds copied into a channel's ring
// piece by piece, and file streams (the music) played through a four-second
// staging ring that the same 50 ms tick refills from the file.
#pragma once
#include <cstdint>
#include <vector>

#include "sound/Device.h"

constexpr uint32_t RING_BYTES_MONO = 88200;
constexpr uint32_t RING_BYTES_STEREO = 176400;
constexpr uint32_t IMA_REFILL_PER_CHANNEL = 44032;

// The decoder state of each stream channel (5 and 6).
extern ImaDecoderState streamDecoders[2];

// Plays length bytes of 16-bit PCM at data on channel 1..6, looping from
// loopStart for loopLength bytes after the first pass (0: once). The data is
// the caller's and must stay valid while the channel may play (until the
// channel is freed or played again). 0 success, nonzero failure.
int32_t PlayChannel(int channel, const uint8_t* data, uint32_t length, uint32_t loopStart, uint32_t loopLength,
                    uint16_t flags, uint32_t rate, int volume, int pan);
// The same with data that the channel takes over and frees with itself.
int32_t PlayChannelOwned(int channel, std::vector<uint8_t> data, uint32_t length, uint32_t loopStart,
                         uint32_t loopLength, uint16_t flags, uint32_t rate, int volume, int pan);
// Byte offset in the channel's data that the play cursor has reached.
uint32_t GetChannelPlayPosition(int channel);
// Channel 5 or 6; an IMA file brings its own loop point. 0 success, 1 failure.
int32_t PlayStreamFile(int channel, const char* name, uint32_t loopStart, uint32_t loopLength, uint16_t flags,
                       uint32_t rate, int volume);
// The function of timer slot 0.
void SoundTimerTick();

// Inner steps (the tick's pieces; exposed for tests).
void PrimeChannelBuffer(int channel, uint32_t n);
void UpdateMemoryChannel(int channel);
void EndChannel(int channel);
void UpdateStreams();
void UpdateStreamChannel(int channel);
int32_t RefillStreamFromFile(int channel, uint32_t count, int mode);
void DecodeStreamBlock(int channel, const uint8_t* source, uint32_t sourceSize, uint8_t* destination,
                       uint32_t count);
