// The sound device on the headless backend in manual time, for programs that
// drive the device themselves (the sound tests, the fuzz targets): nothing
// mixes and no refill runs unless the caller moves a cursor and calls
// SoundTimerTick.
#pragma once
#include "engine/Shell.h"

// Headless backend, manual time, sound, timers, settings and files reset,
// then the timers and a 44100 Hz device started with pump. False when either
// does not start.
bool StartHeadlessSound(PumpCallback pump);
