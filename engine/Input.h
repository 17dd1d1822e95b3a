// Keyboard state read by the game. The input layer extends this module.
#pragma once
#include <atomic>
#include <cstdint>

// The character of the latest key event; 0 when that event was a release or
// gave no single character. Written by the keyboard poll thread.
extern std::atomic<uint8_t> lastChar;
