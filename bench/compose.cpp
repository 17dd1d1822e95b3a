// Recomposing the whole 640 x 480 view with 30 sprites, against memcpy of the frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Pixels.h"
#include "engine/Screen.h"
#include "engine/Sprites.h"

namespace {

// Sets up the sprites in interleaved layers: the 16-bit pictures on even layers 0 to 28, the
// palette pictures on odd layers 1 to 29, and the pointer on layer 2000 above all of them. The "|
// 1" on pixel values keeps every drawn pixel non-zero, so only the holes are zero.
struct Scene {
    Scene() : surface(size_t(BACK_BUFFER_WIDTH) * BACK_BUFFER_HEIGHT) {
        backdrop.assign(2 + 1016 * 480, 0);
        auto* bg = reinterpret_cast<Picture*>(backdrop.data());
        bg->width = 1016;
        bg->height = 480;
        for (int i = 0; i < 1016 * 480; ++i) bg->pixels[i] = uint16_t(i * 7 | 1);
        drawPixels = surface.data();
        drawPitch = BACK_BUFFER_WIDTH;
        ResetSprites();
        ResetCompositor();
        screenPicture = backdropPicture = bg;
        softenEdges = 0;
        // 15 holed 16-bit pictures of 120 x 90 and 15 palette pictures of
        // 160 x 200 drawn at scales 0.4 to 1.0, some mirrored.
        for (int k = 0; k < 15; ++k) {
            pictures.emplace_back(2 + 120 * 90);
            auto* p = reinterpret_cast<Picture*>(pictures.back().data());
            p->width = 120;
            p->height = 90;
            // Columns fall into groups of ten, and every third group is a hole (columns 0-9,
            // 30-39, 60-69, 90-99), which leaves 40 of the 120 columns transparent.
            for (int i = 0; i < 120 * 90; ++i) p->pixels[i] = (i % 120) / 10 % 3 == 0 ? 0 : uint16_t(i | 1);
            const uint16_t id = AddSprite(p, int16_t(k * 2), 16.0f, 0, 0, 1016, 480, 0);
            MoveSprite(id, int16_t(k * 37 % 560), int16_t(k * 53 % 400), p, 16.0f);
        }
        for (int k = 0; k < 15; ++k) {
            // The picture's byte count is turned into 16-bit words, and the +1 rounds an odd count
            // up.
            pbms.emplace_back(PbmPictureBytes(160, 200) / 2 + 1);
            auto* p = reinterpret_cast<PbmPicture*>(pbms.back().data());
            p->width = 160;
            p->height = 200;
            for (int i = 0; i < 128; ++i) p->palette[i] = uint16_t(i * 517 | 1);
            p->palette[0] = 0;
            // Each run of 9 pixels shares one even byte value from 0 to 254, and the runs cycle
            // every 128.
            for (int i = 0; i < 160 * 200; ++i) p->pixels[i] = uint8_t((i / 9 % 128) * 2);
            // A negative scale mirrors the sprite. k = 0, 3, 6, 9 and 12 are mirrored, so k = 0
            // gives -0.4, k = 5 gives 0.6 and k = 14 gives 0.96.
            const float scale = (0.4f + 0.04f * float(k)) * (k % 3 == 0 ? -1.0f : 1.0f);
            const uint16_t id = AddSprite(p, int16_t(k * 2 + 1), 0.5f, 0, 0, 1016, 480, 0);
            MoveSprite(id, int16_t(k * 41 % 540), int16_t(k * 29 % 300), p, scale);
        }
        cursor.assign(2 + 32 * 32, 0xFFFF);
        auto* c = reinterpret_cast<Picture*>(cursor.data());
        c->width = c->height = 32;
        const uint16_t pointer = AddSprite(c, 2000, 16.0f, 0, 0, 1016, 480, 0);
        MovePointerSprite(pointer, 320, 240, c, 16.0f);
    }
    // The surface dies with the Scene, so the sprites and compositor are reset and the draw target
    // is cleared.
    ~Scene() {
        ResetSprites();
        ResetCompositor();
        drawPixels = nullptr;
    }
    std::vector<uint16_t> surface, backdrop, cursor;
    std::vector<std::vector<uint16_t>> pictures, pbms;
};

// The baseline copies one 640 x 480 view of 16-bit pixels, 614,400 bytes.
void BM_MemcpyView(benchmark::State& state) {
    std::vector<uint16_t> src(640 * 480, 3), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * 2);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyView);

void BM_ComposeView30Sprites(benchmark::State& state) {
    Scene scene;
    // Arg 0 and Arg 1 run the same composition with softenEdges off and on.
    softenEdges = uint32_t(state.range(0));
    // Recompose the view around the bottom sprite, as when it moves in place.
    currentSprite = 0;
    const Sprite& s = sprites[0];
    spriteRequest = ComposeRequest{s.x, s.y, s.w, s.h, s.stepFraction, s.stepWhole, s.picture, 0, 0, 0, 0};
    for (auto _ : state) {
        ComposeRect(0, 0, 640, 480, 1);
        benchmark::ClobberMemory();
    }
    // 15 + 15 sprites plus the pointer are added; taking one off the count reports the 30 scene
    // sprites.
    state.counters["sprites"] = double(spriteCount - 1);
}
BENCHMARK(BM_ComposeView30Sprites)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
