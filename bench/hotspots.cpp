// The cursor's work at every present and every frame on a crowded scene: 30
// areas of 15 triangles (none under the pointer, so every triangle is tried),
// 60 element sprites under the pointer (each tried by pixel and overlap) and
// 149 macros whose names the hover tests look up; the look cursor's lens is
// rebuilt from the scene each frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "scene/Areas.h"
#include "scene/Cursor.h"
#include "scene/Elements.h"
#include "scene/GameClock.h"
#include "scene/HotSpots.h"
#include "scene/Scene.h"
#include "script/Compiler.h"
#include "script/Runtime.h"

namespace {

std::vector<uint8_t> MakePicture(int w, int h, uint16_t fill) {
    std::vector<uint8_t> bytes(PictureBytes(uint32_t(w), uint32_t(h)));
    auto* p = reinterpret_cast<Picture*>(bytes.data());
    p->width = uint16_t(w);
    p->height = uint16_t(h);
    for (int i = 0; i < w * h; ++i) p->pixels[i] = (i % w) < w / 2 ? 0 : fill;  // left halves transparent
    return bytes;
}

struct CrowdedScene {
    std::vector<uint8_t> screen = MakePicture(1024, 480, 0x0841);
    std::vector<uint8_t> element = MakePicture(40, 40, 0xF800);
    std::vector<uint8_t> pointer = MakePicture(32, 32, 0xFFFF);
    std::vector<uint8_t> mask = MakePicture(40, 40, 0x8410);
    std::vector<uint8_t> lens = MakePicture(46, 46, 0xFFFF);
    uint8_t clickArmed = 1, pointerActive = 1;

    CrowdedScene() {
        ResetSprites();
        ResetCompositor();
        ResetRuntime();
        ResetHotSpots();
        screenPicture = backdropPicture = reinterpret_cast<const Picture*>(screen.data());
        sceneAreaLastIndex = MAX_AREAS - 1;
        for (int a = 0; a < MAX_AREAS; ++a) {
            std::snprintf(sceneAreaNames[a], AREA_NAME_SIZE, "AREA%d", a);
            sceneAreaTriangleCount[a] = MAX_AREA_TRIANGLES;
            for (int t = 0; t < MAX_AREA_TRIANGLES; ++t) {
                const int16_t x = int16_t(600 + t * 20), y = int16_t(10 + a * 14);
                sceneAreaTriangles[a][t] = WalkTriangle{{{x, y}, {int16_t(x + 8), int16_t(y + 12)}, {int16_t(x + 16), y}}};
            }
        }
        elementCount = MAX_ELEMENTS;
        for (int e = 0; e < MAX_ELEMENTS; ++e) {
            std::snprintf(elementNames[e], ELEMENT_NAME_SIZE, "EL%d", e);
            const uint16_t id = AddSprite(element.data(), int16_t(e), 16.0f, 0, 0, 1024, 480, 0);
            MoveSprite(id, int16_t(180 + e % 6), int16_t(180 + e / 6), element.data(), 16.0f);
            elementSpriteIdCopy[e] = int16_t(id);
        }
        cursorLayer = AddSprite(pointer.data(), 2000, 16.0f, 0, 0, 1024, 480, 0);
        macroCount = MAX_MACROS;
        for (int m = 0; m < MAX_MACROS; ++m) std::snprintf(macros[m].name, MACRO_NAME_SIZE, "BRANIE-X%d", m);
        for (int i = 0; i < CURSOR_LOOK_FRAMES; ++i) {
            cursorFrames.mask[i] = reinterpret_cast<const Picture*>(mask.data());
            cursorFrames.lens[i] = reinterpret_cast<const Picture*>(lens.data());
        }
        interfaceFlags = InterfaceFlags{};
        interfaceFlags.clickArmed = &clickArmed;
        interfaceFlags.pointerActive = &pointerActive;
        hideSystemCursor.store(1);
        screenUpdateEnabled.store(1);
        mouseX.store(205);
        mouseY.store(205);
        currentAction = MODE_LOOK;
        SetActionVerb(MODE_LOOK);
        ResetCursorAnimation();
        cursorImage.store(reinterpret_cast<const Picture*>(pointer.data()));
    }
    ~CrowdedScene() {
        interfaceFlags = InterfaceFlags{};
        cursorFrames = CursorFrameSets{};
        cursorLayer = NO_SPRITE;
        macroCount = 0;
        elementCount = 0;
        sceneAreaLastIndex = -1;
        ResetSprites();
        ResetCompositor();
    }
};

// The after-present hook: the pointer sprite moved, then the hover tests.
void BM_DrawCursorHover(benchmark::State& state) {
    CrowdedScene scene;
    int32_t x = 200;
    for (auto _ : state) {
        x = x == 200 ? 201 : 200;
        mouseX.store(x);
        DrawCursor();
        benchmark::DoNotOptimize(cursorInactive);
    }
    state.counters["hits"] = pointerHitCount;
}
BENCHMARK(BM_DrawCursorHover);

// The frame's cursor step in look mode: the hot point and the lens rebuilt.
void BM_LookCursorHotPoint(benchmark::State& state) {
    CrowdedScene scene;
    for (auto _ : state) {
        UpdateCursorHotPoint();
        benchmark::DoNotOptimize(lookCursorPicture->pixels[0]);
    }
}
BENCHMARK(BM_LookCursorHotPoint);

}  // namespace
