// Blits and unpackers against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/Pixels.h"

namespace {

// W x H is the measured area. PITCH is the row stride of every buffer, so each 640-pixel row sits
// inside a 1024-pixel row and the blits copy a rectangle rather than one contiguous block.
constexpr int W = 640, H = 480, PITCH = 1024;

// Pixels come from a fixed seed and are ORed with 1, so none is zero. With holes, each index whose
// quotient by 7 is a multiple of 3 becomes zero: indices 0–6 are zero, 7–20 keep their value,
// 21–27 are zero, and so on.
std::vector<uint16_t> Frame(bool holes) {
    std::vector<uint16_t> v(size_t(PITCH) * H);
    std::mt19937 rng(1);
    for (auto& p : v) p = uint16_t(rng() | 1);
    if (holes)
        for (size_t i = 0; i < v.size(); ++i)
            if ((i / 7) % 3 == 0) v[i] = 0;
    return v;
}

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint16_t> src = Frame(false), dst(src.size());
    for (auto _ : state) {
        // The baseline copies the same W*H*2 bytes contiguously. CopyRect walks them row by row at
        // PITCH, so the byte rates compare like for like.
        std::memcpy(dst.data(), src.data(), size_t(W) * H * 2);
        benchmark::ClobberMemory();
    }
    // Each iteration counts 640*480*2 = 614400 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 2);
}
BENCHMARK(BM_MemcpyFrame);

void BM_CopyRect640x480(benchmark::State& state) {
    std::vector<uint16_t> src = Frame(false), dst(src.size());
    for (auto _ : state) {
        CopyRect(0, 0, W, H, PITCH, src.data(), 0, 0, PITCH, dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 2);
}
BENCHMARK(BM_CopyRect640x480);

void BM_CopyRectKeyed640x480(benchmark::State& state) {
    std::vector<uint16_t> src = Frame(true), dst(src.size());
    for (auto _ : state) {
        CopyRectKeyed(0, 0, W, H, PITCH, src.data(), 0, 0, PITCH, dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 2);
}
BENCHMARK(BM_CopyRectKeyed640x480);

// A 640 x 480 palette picture of short runs and literals, as scene pictures are.
std::vector<uint8_t> PackedPbm() {
    // The header is PBM_HEADER_BYTES zeros, with width and height little-endian in its first four
    // bytes: 640 becomes 0x80 0x02 and 480 becomes 0xE0 0x01.
    std::vector<uint8_t> v(PBM_HEADER_BYTES, 0);
    v[0] = W & 0xFF;
    v[1] = W >> 8;
    v[2] = H & 0xFF;
    v[3] = H >> 8;
    std::mt19937 rng(2);
    size_t n = size_t(W) * H;
    while (n > 0) {
        // n counts the pixels still to cover. A step writes either an odd byte followed by a count
        // k of 2..41, capped at n, or a single even byte covering one pixel. The stream therefore
        // describes exactly W*H pixels.
        if (rng() % 2) {
            const size_t k = std::min<size_t>(n, 2 + rng() % 40);
            v.push_back(uint8_t((rng() % 128) * 2 + 1));
            v.push_back(uint8_t(k));
            n -= k;
        } else {
            v.push_back(uint8_t((rng() % 128) * 2));
            --n;
        }
    }
    return v;
}

void BM_MemcpyPbmPixels(benchmark::State& state) {
    // The baseline is 307200 one-byte pixels, the same count the unpacker produces.
    std::vector<uint8_t> src(size_t(W) * H, 7), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H);
}
BENCHMARK(BM_MemcpyPbmPixels);

void BM_UnpackRlePbm640x480(benchmark::State& state) {
    const std::vector<uint8_t> packed = PackedPbm();
    // The destination is sized by PbmPictureBytes rather than W*H, but throughput still counts
    // only W*H bytes.
    std::vector<uint8_t> dst(PbmPictureBytes(W, H));
    for (auto _ : state) {
        benchmark::DoNotOptimize(UnpackRlePbm(packed.data(), packed.size(), dst.data(), dst.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H);
    state.counters["packed_bytes"] = double(packed.size());
}
BENCHMARK(BM_UnpackRlePbm640x480);

// A film block of the same size: literals with escaped runs between them.
void BM_UnpackRleBlock300K(benchmark::State& state) {
    // total is the 8-byte header plus 307200 pixels, which is 307208. Its low three bytes are
    // stored little-endian and the other five header bytes are zero.
    const uint32_t total = 8 + W * H;
    std::vector<uint8_t> src = {uint8_t(total), uint8_t(total >> 8), uint8_t(total >> 16), 0, 0, 0, 0, 0};
    std::mt19937 rng(3);
    for (uint32_t n = W * H; n > 0;) {
        // One step in four writes 0xFF, a value byte and a count of 3..62, capped at the pixels
        // left. Every other step writes one literal in 0..254, so a literal never equals the 0xFF
        // escape.
        if (rng() % 4 == 0) {
            const uint32_t k = std::min<uint32_t>(n, 3 + rng() % 60);
            src.insert(src.end(), {0xFF, uint8_t(rng()), uint8_t(k)});
            n -= k;
        } else {
            src.push_back(uint8_t(rng() % 255));
            --n;
        }
    }
    // dst holds total bytes, header included, while the bytes-processed figure counts only the W*H
    // pixels.
    std::vector<uint8_t> dst(total);
    for (auto _ : state) {
        benchmark::DoNotOptimize(UnpackRleBlock(src.data(), src.size(), dst.data(), dst.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H);
}
BENCHMARK(BM_UnpackRleBlock300K);

}  // namespace
