// A music stream (.PMS, IMA ADPCM stereo) played on channel 5 of the
// headless sound device, its staging ring refilled from the file.
#include <string>

#include "engine/Files.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Audio.h"
#include "sound/Buffering.h"
#include "sound/Device.h"
#include "sound/HeadlessSound.h"
#include "sound/Music.h"

namespace {

int32_t NoPump() { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = StartHeadlessSound(NoPump);
    if (!ready) return 0;
    ResetFiles();
    const std::string path = fuzz::WriteScratch("TRACK.PMS", data, size);
    if (PlayStreamFile(5, path.c_str(), 0, 0, MUSIC_STREAM_FLAGS, 44100, 127) == 0) {
        // Each tick refills what the cursor passed: a third of the ring a
        // tick wraps the staging ring twice, and decodes no more than that.
        const uint32_t step = soundChannels[5].ringSize / 3;
        for (int i = 0; i < 7 && IsChannelPlaying(5); ++i) {
            uint32_t cursor = 0;
            platform::AudioGetCurrentPosition(soundChannels[5].buffer, &cursor, nullptr);
            SetChannelPosition(5, (cursor + step) % soundChannels[5].ringSize);
            SoundTimerTick();
        }
    }
    FreeChannel(5);
    ResetFiles();
    return 0;
}
