// The AVX player's frame decoding: a 640 x 480 film played from a file onto
// an in-memory draw surface (sound off), in frames per second; and the
// repaint of a frame from the frame copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Timers.h"
#include "game/AvxPlayer.h"
#include "tools/lib/Avx.h"
#include "tools/lib/Pak.h"

namespace {

constexpr int W = 640, H = 480, FRAMES = 60;

// Frames with a moving band of change over a fixed picture (about a fifth
// of the pixels change from frame to frame), or wholly new frames.
std::string FilmFile(bool whole) {
    const std::string path =
        (std::filesystem::temp_directory_path() / (whole ? "bench-avx-whole.avx" : "bench-avx-delta.avx")).string();
    nbtools::AvxFilm film;
    nbtools::AvxGroup g;
    g.width = W;
    g.height = H;
    g.framesPerSecond = 15;
    for (int f = 0; f < FRAMES; ++f) {
        nbtools::AvxFrame fr;
        fr.indices.resize(size_t(W) * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool band = whole || (y + f * 8) % H < 96;
                fr.indices[size_t(y) * W + x] = uint8_t(band ? (x + y + f * 13) % 251 : (x / 8 + y / 8) % 200);
            }
        if (f == 0) {
            fr.palette.resize(256);
            for (int i = 0; i < 256; ++i) fr.palette[i] = uint16_t(i * 257);
        }
        g.frames.push_back(std::move(fr));
    }
    film.groups.push_back(std::move(g));
    film.blockBytes = 900000;
    nbtools::WriteFileBytes(path, nbtools::EncodeAvx(film));
    return path;
}

void PlayFilm(benchmark::State& state, bool whole) {
    const std::string path = FilmFile(whole);
    std::vector<uint16_t> surface(size_t(BACK_BUFFER_WIDTH) * BACK_BUFFER_HEIGHT);
    drawPixels = surface.data();
    drawPitch = BACK_BUFFER_WIDTH;
    config.soundOn = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        if (FilmOpen(path.c_str(), 0) != 1) {
            state.SkipWithError("film does not open");
            break;
        }
        int r = 1;
        while (r == 1) {
            r = FilmStep();
            TickCounterTick();  // time moves on so that every frame comes due
        }
        frames += filmPlayer.frameInGroup;
        FilmClose();
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    drawPixels = nullptr;
    std::remove(path.c_str());
}

void BM_FilmPlayDeltaFrames(benchmark::State& state) { PlayFilm(state, false); }
BENCHMARK(BM_FilmPlayDeltaFrames)->Unit(benchmark::kMillisecond);

void BM_FilmPlayWholeFrames(benchmark::State& state) { PlayFilm(state, true); }
BENCHMARK(BM_FilmPlayWholeFrames)->Unit(benchmark::kMillisecond);

void BM_FilmRepaintFromFrameCopy(benchmark::State& state) {
    const std::string path = FilmFile(false);
    std::vector<uint16_t> surface(size_t(BACK_BUFFER_WIDTH) * BACK_BUFFER_HEIGHT);
    drawPixels = surface.data();
    drawPitch = BACK_BUFFER_WIDTH;
    config.soundOn = 0;
    FilmOpen(path.c_str(), 0);
    while (filmPlayer.frameInGroup == 0 && FilmStep() == 1) TickCounterTick();
    for (auto _ : state) {
        FilmPresentFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    FilmClose();
    drawPixels = nullptr;
    std::remove(path.c_str());
}
BENCHMARK(BM_FilmRepaintFromFrameCopy);

}  // namespace
