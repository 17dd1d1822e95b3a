// Test films made with the AVX writer: frames with a moving pattern, a
// palette per group, and a sound of tones, plus the expected screen pixels.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/lib/Avx.h"
#include "tools/lib/Picture.h"

namespace avxtest {

inline std::vector<uint16_t> Palette(int seed) {
    std::vector<uint16_t> p(256);
    for (int i = 0; i < 256; ++i)
        p[i] = nbtools::Rgb565(uint8_t(i * 7 + seed * 40), uint8_t(255 - i), uint8_t((i * 3 + seed * 90) & 0xFF));
    return p;
}

// Frame f of a group: a background gradient with a block that moves.
inline std::vector<uint8_t> Frame(uint16_t w, uint16_t h, int f) {
    std::vector<uint8_t> v(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool block = x >= (f * 5) % w && x < (f * 5) % w + 12 && y >= (f * 3) % h && y < (f * 3) % h + 9;
            v[size_t(y) * w + x] = block ? uint8_t(200 + f % 50) : uint8_t(1 + (x / 4 + y / 3) % 150);
        }
    return v;
}

struct Spec {
    int groups = 2;
    int framesPerGroup = 6;
    uint16_t width = 96, height = 40;
    uint16_t fps = 15;
    bool pack = true;
    bool rgb = false;
    uint32_t blockBytes = 200000;
    bool sound = false;
};

inline nbtools::AvxFilm MakeFilm(const Spec& s) {
    nbtools::AvxFilm film;
    film.packDeltas = s.pack;
    film.blockBytes = s.blockBytes;
    int n = 0;
    for (int g = 0; g < s.groups; ++g) {
        nbtools::AvxGroup group;
        group.width = s.width;
        group.height = s.height;
        group.framesPerSecond = s.fps;
        group.rgbPalette = s.rgb;
        for (int f = 0; f < s.framesPerGroup; ++f, ++n) {
            nbtools::AvxFrame frame;
            frame.indices = Frame(s.width, s.height, n);
            if (f == 0) frame.palette = Palette(g);
            group.frames.push_back(std::move(frame));
        }
        film.groups.push_back(std::move(group));
    }
    if (s.sound) {
        const size_t frames = 44100 * 4;
        for (size_t i = 0; i < frames; ++i) {
            film.sound.push_back(int16_t(((i / 50) % 2 ? 6000 : -6000)));
            film.sound.push_back(int16_t(((i / 73) % 2 ? 4000 : -4000)));
        }
    }
    return film;
}

// The RGB565 pixels (width x height) that frame n of the film shows.
inline std::vector<uint16_t> ExpectedFrame(const Spec& s, int n) {
    const std::vector<uint16_t> pal = Palette(n / s.framesPerGroup);
    const std::vector<uint8_t> idx = Frame(s.width, s.height, n);
    std::vector<uint16_t> out(idx.size());
    for (size_t i = 0; i < idx.size(); ++i) out[i] = pal[idx[i]];
    return out;
}

}  // namespace avxtest
