// An AVX film played to its end (or a step limit) in scene mode, the frame
// repainted between steps as the message pump does. The input is the film
// without the silent part of its sound prefix (fuzz::CompactAvx): the fuzzer
// works on the header, the prefix's sound header and the blocks.
#include <string>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "engine/Timers.h"
#include "fuzz/FuzzSupport.h"
#include "game/AvxPlayer.h"
#include "platform/Clock.h"
#include "platform/Platform.h"

namespace {

int32_t Tick() {
    TickCounterTick();
    return 0;
}

bool Start() {
    platform::SelectBackend(platform::Backend::Headless);
    platform::SetManualTime(true);
    ResetTimers();
    ResetSettings();
    ResetFilmPlayer();
    config.soundOn = 0;
    return InitTimers(Tick) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Start();
    if (!ready) return 0;
    ResetFiles();
    fuzz::UseDrawSurface();
    const std::string path = fuzz::WriteScratch("FILM.AVX", fuzz::ExpandAvx(data, size));
    if (FilmOpen(path.c_str(), FILM_MODE_SCENE) == 1) {
        // A repaint copies the whole frame: every 16th step is enough to
        // meet every state of the player.
        for (int i = 0; i < 1500; ++i) {
            const int r = FilmStep();
            if (i % 16 == 0) FilmPresentFrame();
            if (r != 1) break;
            Tick();
        }
    }
    // The player's buffers stay from one input to the next, as from one film
    // to the next: 4 MB of fresh pages an input would cost most of the time.
    FilmClose();
    ResetFiles();
    return 0;
}
