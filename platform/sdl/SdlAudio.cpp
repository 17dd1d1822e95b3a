/*
 * Opens SDL's default playback device as 44100 Hz stereo signed 16-bit and feeds it from the
 * registered mix function on SDL's audio thread. The device id doubles as the open flag, so a
 * second OpenAudio returns true at once and CloseAudio without a device does nothing.
 */
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

namespace platform::sdl {
namespace {

SDL_AudioDeviceID device = 0;
MixFunction mixFn = nullptr;

void Callback(void*, Uint8* stream, int len) {
    // SDL passes len in bytes, and a stereo 16-bit frame takes 4 bytes, so 4096 bytes become 1024
    // frames.
    mixFn(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / 4);
}

}  // namespace

bool OpenAudio(MixFunction mix) {
    if (device != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    mixFn = mix;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Callback;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void CloseAudio() {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform::sdl
