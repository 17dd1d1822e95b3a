// Test helpers for the drawing code: an in-memory back buffer that the draw
// surface globals point at, and pictures in properly aligned storage.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Pixels.h"
#include "engine/Screen.h"
#include "engine/Sprites.h"

namespace testsupport {

struct OwnedPicture {
    OwnedPicture(uint16_t w, uint16_t h, uint16_t fill = 0) : words(2 + size_t(w) * h, fill) {
        pic()->width = w;
        pic()->height = h;
    }
    Picture* pic() { return reinterpret_cast<Picture*>(words.data()); }
    uint16_t& at(int x, int y) { return pic()->pixels[size_t(y) * pic()->width + x]; }
    std::vector<uint16_t> words;
};

struct OwnedPbm {
    OwnedPbm(uint16_t w, uint16_t h) : words(PbmPictureBytes(w, h) / 2 + 1, 0) {
        pic()->width = w;
        pic()->height = h;
    }
    PbmPicture* pic() { return reinterpret_cast<PbmPicture*>(words.data()); }
    uint8_t& at(int x, int y) { return pic()->pixels[size_t(y) * pic()->width + x]; }
    std::vector<uint16_t> words;
};

// Points drawPixels at a 1024 x 480 buffer for its lifetime and gives the
// sprite list and compositor a clean start.
struct MemorySurface {
    explicit MemorySurface(uint16_t fill = 0) : pixels(size_t(BACK_BUFFER_WIDTH) * BACK_BUFFER_HEIGHT, fill) {
        drawPixels = pixels.data();
        drawPitch = BACK_BUFFER_WIDTH;
        screenIs555 = 0;
        ResetSprites();
        ResetCompositor();
    }
    ~MemorySurface() {
        ResetSprites();
        ResetCompositor();
        drawPixels = nullptr;
        drawPitch = 0;
    }
    uint16_t& at(int x, int y) { return pixels[size_t(y) * BACK_BUFFER_WIDTH + x]; }
    std::vector<uint16_t> pixels;
};

}  // namespace testsupport
