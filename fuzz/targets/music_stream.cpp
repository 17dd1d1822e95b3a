// A music stream (.PMS, IMA ADPCM stereo) played on channel 5 of the
// headless sound device, its staging ring refilled from the file.
#include <string>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "engine/Timers.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "sound/Buffering.h"
#include "sound/Device.h"
#include "sound/Music.h"

namespace {

int32_t NoPump() { return 0; }

bool StartDevice() {
    platform::SelectBackend(platform::Backend::Headless);
    platform::SetManualTime(true);
    platform::AudioHeadlessEnable(true);
    ResetSound();
    ResetTimers();
    ResetSettings();
    return InitTimers(NoPump) == 0 && InitSound(nullptr, NoPump, 44100) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = StartDevice();
    if (!ready) return 0;
    ResetFiles();
    const std::string path = fuzz::WriteScratch("TRACK.PMS", data, size);
    if (PlayStreamFile(5, path.c_str(), 0, 0, MUSIC_STREAM_FLAGS, 44100, 127) == 0) {
        // Enough ticks to wrap the staging ring a few times.
        for (int i = 0; i < 24 && IsChannelPlaying(5); ++i) {
            uint32_t cursor = 0;
            platform::AudioGetCurrentPosition(soundChannels[5].buffer, &cursor, nullptr);
            SetChannelPosition(5, (cursor + 44100) % soundChannels[5].ringSize);
            SoundTimerTick();
        }
    }
    FreeChannel(5);
    ResetFiles();
    return 0;
}
