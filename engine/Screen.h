// Screen state shared by the display and the pixel, sprite and compositor code.
#pragma once
#include <atomic>
#include <cstdint>

// The locked draw surface (the 1024x480 back buffer); null and 0 while not locked.
extern uint16_t* drawPixels;
extern int32_t drawPitch;  // in pixels
// 1 when the display's pixels are RGB555; every buffer in memory stays RGB565.
extern int32_t screenIs555;
// Top-left of the 640x480 view inside the back buffer; moved by the scroll timer.
extern std::atomic<int32_t> viewX;
extern std::atomic<int32_t> viewY;

constexpr int32_t BACK_BUFFER_WIDTH = 1024;
constexpr int32_t BACK_BUFFER_HEIGHT = 480;
constexpr int32_t VIEW_WIDTH = 640;
constexpr int32_t VIEW_HEIGHT = 480;
