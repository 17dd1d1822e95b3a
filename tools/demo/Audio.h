// Sounds of the demo: spoken lines through espeak-ng, synthesised effects
// and music. All samples are 16-bit; speech and effects at 22050 Hz mono,
// music at 44100 Hz stereo (interleaved).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/demo/Build.h"

namespace demo {

enum class Voice { Hero, Guard, Narrator };

// The words (UTF-8) spoken in the build's language; a short tone when
// espeak-ng is missing or fails (reported once on standard error).
std::vector<int16_t> Speak(const std::string& utf8, Voice voice, const Options& options);

// Linear interpolation from rate to 22050 Hz.
std::vector<int16_t> ResampleTo22050(const std::vector<int16_t>& in, uint32_t rate);

std::vector<int16_t> Footstep(int variant);
std::vector<int16_t> DoorSound();
std::vector<int16_t> BirdSound();
std::vector<int16_t> TickSound();
std::vector<int16_t> ChimeSound();
std::vector<int16_t> ThudSound();

// Music pieces: the title theme and the tavern tune; both loop whole.
std::vector<int16_t> TitleMusic();
std::vector<int16_t> TavernMusic();

}  // namespace demo
