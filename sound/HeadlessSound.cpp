/*
 * Brings the sound stack up from a clean state on the headless backend, choosing the backend and
 * manual time before any reset or start runs.
 */
#include "sound/HeadlessSound.h"

#include "engine/Files.h"
#include "engine/Settings.h"
#include "engine/Timers.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "sound/Device.h"

bool StartHeadlessSound(PumpCallback pump) {
    platform::SelectBackend(platform::Backend::Headless);
    platform::SetManualTime(true);
    platform::AudioHeadlessEnable(true);
    ResetSound();
    ResetTimers();
    ResetSettings();
    ResetFiles();
    // The && short-circuits, so when the timers fail to start the sound device is never started.
    return InitTimers(pump) == 0 && InitSound(nullptr, pump, 44100) == 0;
}
