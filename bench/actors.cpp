// The per-frame actor work: a hero shadow drawn (render, darken, move) and a
// person stepped through its walk (tint, unpack, shrink, move, shadow).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Screen.h"
#include "engine/Sprites.h"
#include "game/Passes.h"
#include "game/WorkPool.h"
#include "scene/Actors.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "tools/lib/SceneFiles.h"

namespace {

struct World {
    // The backdrop holds 2 + 1016 * 480 words: the two header words (width and height, set through
    // the Picture cast below) and then the pixels, every one filled with 0x7BEF.
    World() : surface(size_t(BACK_BUFFER_WIDTH) * BACK_BUFFER_HEIGHT), backdrop(2 + 1016 * 480, 0x7BEF),
              work(WORK_PICTURE_BYTES) {
        auto* bg = reinterpret_cast<Picture*>(backdrop.data());
        bg->width = 1016;
        bg->height = 480;
        // The global draw target points into this World's own surface vector, so it is valid only
        // while the World lives; the destructor clears it again.
        drawPixels = surface.data();
        drawPitch = BACK_BUFFER_WIDTH;
        ResetSprites();
        ResetCompositor();
        screenPicture = backdropPicture = bg;
        workPicture = reinterpret_cast<Picture*>(work.data());
        ResetActors();
        shadow = nbtools::SolidPbm(110, 30, 1, 0x0001);
        // plainShadowFile only points at the bytes of shadow, so those bytes have to stay alive
        // for as long as a shadow can be drawn; the World owns them.
        plainShadowFile = ShadowPictureFile{shadow.data(), uint32_t(shadow.size())};
        frame = nbtools::SolidPbm(110, 270, 3, 0x4321);
        // One person walking right with 4 frames, drawn scaled, with a shadow.
        personCount = 1;
        personFramesPerDirection[0] = 4;
        for (int f = 0; f < 4; ++f) {
            // All four frames of direction slot 6 point at the one 110 x 270 picture, so every
            // step of the walk unpacks the same data.
            personFrames[0][6][f] = frame.data();
            personFrameSizes[0][6][f] = uint32_t(frame.size());
        }
        // The scaled buffer is sized for a picture of the whole 110 x 270 frame, and each buffer
        // is registered together with its byte size.
        scaled.assign(PictureBytes(110, 270), 0);
        personScaledBuffer[0] = scaled.data();
        personScaledBufferBytes[0] = uint32_t(scaled.size());
        shadowBuffer.assign(12000, 0);
        personShadowBuffer[0] = shadowBuffer.data();
        personShadowBufferBytes[0] = uint32_t(shadowBuffer.size());
        personScaledDraw[0] = 1;
        personShadowOn[0] = 1;
        heroShadowsOn = 1;
        // The person tables, scale and shadow flags are all filled in before these two calls.
        ResetActorsForScene();
        AddActorSprites();
        heroShadowShown[0] = 1;
        heroScale = 0.8f;
    }
    // Each benchmark builds its own World, so the actor sprites are dropped and every pointer into
    // the vectors that die here is cleared, leaving the next World with no person and no stale
    // frames.
    ~World() {
        DropActorSprites();
        personCount = 0;
        std::memset(personFrames, 0, sizeof personFrames);
        personScaledBuffer[0] = personShadowBuffer[0] = nullptr;
        drawPixels = nullptr;
    }
    std::vector<uint16_t> surface, backdrop;
    std::vector<uint8_t> work, shadow, frame, scaled, shadowBuffer;
};

void BM_HeroShadow(benchmark::State& state) {
    World w;
    int16_t x = 100;
    for (auto _ : state) {
        DrawHeroShadow(16, 1, x, 400, 0, -1, -1, -1);
        // The shadow moves 4 pixels per iteration: 100, 104, ..., 900, then back to 100, which is
        // 201 positions.
        x = int16_t(x >= 900 ? 100 : x + 4);
    }
}
BENCHMARK(BM_HeroShadow);

void BM_PersonWalkStep(benchmark::State& state) {
    World w;
    personX[0] = 100;
    personY[0] = 400;
    personFullScale[0] = 1;
    personSpeed[0] = 4;
    // The target x of 30000 is never reached, so the walk never finishes, and resetting x past 900
    // keeps the person on the backdrop.
    WalkPersonTo(0, 30000, 400);
    for (auto _ : state) {
        if (personX[0] > 900) personX[0] = 100;
        personInsertionCountdown[0].store(0);
        PersonWalkPass();
    }
}
BENCHMARK(BM_PersonWalkStep);

}  // namespace
