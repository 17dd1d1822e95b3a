/*
 * Chooses the backend once, from NOLT_PLATFORM unless SelectBackend set it earlier, and caches the
 * choice in an atomic.
 */
#include "platform/Platform.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {
// -1 = not decided yet
std::atomic<int> chosen{-1};
}

Backend CurrentBackend() {
    int v = chosen.load();
    if (v < 0) {
        const char* env = std::getenv("NOLT_PLATFORM");
        // Any value other than "headless", including unset, selects SDL.
        v = (env && std::strcmp(env, "headless") == 0) ? 1 : 0;
        int expected = -1;
        // If another thread or SelectBackend stored first, the reload returns that value instead.
        chosen.compare_exchange_strong(expected, v);
        v = chosen.load();
    }
    return v == 1 ? Backend::Headless : Backend::Sdl;
}

void SelectBackend(Backend b) { chosen.store(b == Backend::Headless ? 1 : 0); }

bool IsHeadless() { return CurrentBackend() == Backend::Headless; }

}  // namespace platform
