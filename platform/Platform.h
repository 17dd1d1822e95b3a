// Backend selection of the platform layer.
#pragma once

namespace platform {

enum class Backend { Sdl, Headless };

// The backend in force: the one a test selected with SelectBackend, else
// NOLT_PLATFORM ("headless" or "sdl"), else SDL.
Backend CurrentBackend();
void SelectBackend(Backend b);
bool IsHeadless();

}  // namespace platform
