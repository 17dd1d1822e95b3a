// SDL side of the audio device (used by platform/Audio.cpp only).
#pragma once
#include <cstdint>

namespace platform::sdl {

using MixFunction = void (*)(int16_t* out, uint32_t frames);

// Opens the default playback device at 44100 Hz stereo 16-bit and starts
// calling mix from SDL's audio thread. False when there is no device.
bool OpenAudio(MixFunction mix);
// Stops the callback (waiting for one under way) and closes the device.
void CloseAudio();

}  // namespace platform::sdl
