// The hero frame's box-filter reduction, the translucent blends and a film
// frame's delta decode.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/Drawing.h"

namespace {

// A hero-sized palette picture: a figure of opaque pixels with a transparent
// margin, as the standing poses are.
std::vector<uint16_t> HeroPbm(uint16_t w, uint16_t h) {
    std::vector<uint16_t> words(PbmPictureBytes(w, h) / 2 + 1, 0);
    auto* p = reinterpret_cast<PbmPicture*>(words.data());
    p->width = w;
    p->height = h;
    std::mt19937 rng(5);
    for (int i = 1; i < PBM_PALETTE_SIZE; ++i) p->palette[i] = uint16_t(rng() | 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->pixels[size_t(y) * w + x] = x > w / 5 && x < 4 * w / 5 ? uint8_t(2 * (1 + rng() % 127)) : 0;
    return words;
}

// The standing pose shrunk by a perspective scale (the argument in percent).
void BM_ShrinkPbmHeroPose(benchmark::State& state) {
    const float scale = float(state.range(0)) / 100.0f;
    auto words = HeroPbm(92, 270);
    const auto* pbm = reinterpret_cast<const PbmPicture*>(words.data());
    const int32_t step = int32_t(65535.0 / double(scale));
    const int16_t w = int16_t(92 * scale), h = int16_t(270 * scale);
    std::vector<uint16_t> dst(size_t(w) * h);
    for (auto _ : state) {
        ShrinkPbm(w, h, uint16_t(step % 65535), int16_t(step / 65535), pbm, dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 92 * 270);  // source pixels
}
BENCHMARK(BM_ShrinkPbmHeroPose)->Arg(100)->Arg(50)->Arg(10);

std::vector<uint16_t> RandomPicture(uint16_t w, uint16_t h, bool holes) {
    std::vector<uint16_t> words(2 + size_t(w) * h);
    words[0] = w;
    words[1] = h;
    std::mt19937 rng(9);
    for (size_t i = 2; i < words.size(); ++i) words[i] = holes && rng() % 4 == 0 ? 0 : uint16_t(rng() | 1);
    return words;
}

// A 640 x 480 picture mixed over the scene at level 16.
void BM_DrawPictureTranslucent640x480(benchmark::State& state) {
    auto words = RandomPicture(640, 480, true);
    const auto* pic = reinterpret_cast<const Picture*>(words.data());
    auto back = RandomPicture(640, 480, false);
    for (auto _ : state) {
        DrawPictureTranslucent(16, pic, back.data() + 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_DrawPictureTranslucent640x480);

void BM_TintRect640x100(benchmark::State& state) {
    auto back = RandomPicture(640, 100, false);
    for (auto _ : state) {
        TintRect(0x0010, 20, 640, 100, 640, back.data() + 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 640 * 100);
}
BENCHMARK(BM_TintRect640x100);

// A film frame of 320 x 200 changed in runs of 40 pixels every 60.
void BM_DecodeFilmDeltaWindowed320x200(benchmark::State& state) {
    std::vector<uint8_t> delta(8, 0);
    std::mt19937 rng(3);
    for (int k = 0; k < 320 * 200 / 60; ++k) {
        delta.push_back(20);
        delta.push_back(40);
        for (int i = 0; i < 40; ++i) delta.push_back(uint8_t(rng()));
    }
    const uint32_t total = uint32_t(delta.size());
    for (int i = 0; i < 4; ++i) delta[size_t(i)] = uint8_t(total >> (8 * i));
    std::vector<uint16_t> palette(256), surface(size_t(1024) * 480);
    for (int i = 0; i < 256; ++i) palette[size_t(i)] = uint16_t(i * 257);
    for (auto _ : state) {
        DecodeFilmDeltaWindowed(320, 200, delta.data(), delta.size(), 160, 140, 1024, surface.data(), palette.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(delta.size()));
}
BENCHMARK(BM_DecodeFilmDeltaWindowed320x200);

}  // namespace
