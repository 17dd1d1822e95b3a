#include "scene/Refresh.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Files.h"
#include "engine/Screen.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "engine/Timers.h"
#include "scene/Animas.h"
#include "scene/Elements.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/Scene.h"
#include "script/AnimaState.h"
#include "sound/Music.h"

std::atomic<uint8_t> altFadeIn{0};

Picture* refreshComposeArea = nullptr;
uint32_t refreshComposeBytes = 0;
Picture* fadePicture = nullptr;
uint32_t fadePictureBytes = 0;
Picture* emblemPicture = nullptr;
uint32_t emblemPictureBytes = 0;

char emblemFrameNames[EMBLEM_FRAMES][EMBLEM_NAME_SIZE];

namespace {

constexpr int FADE_STEPS = 32;
constexpr uint32_t FADE_STEP_MS = 70;
constexpr int16_t EMBLEM_X = 304;
constexpr int16_t EMBLEM_Y = 61;

int ElementLimit() { return std::clamp<int>(elementCount, 0, MAX_ELEMENTS); }

void ShowElement(int e) {
    if (!elementPictures[e]) return;
    MoveSprite(static_cast<uint16_t>(elementSpriteIds[e]), elementX[e], elementY[e], elementPictures[e], 16.0f);
}

// The current frame of every shown animation, at the element's position plus
// the frame's offset; packed frames go through the animation's work buffer.
void ShowAnimationFrames() {
    const int n = std::clamp<int>(animaCount, 0, MAX_ANIMAS);
    for (int a = 0; a < n; ++a) {
        if (animaHidden[a]) continue;
        const int e = animaElement[a];
        if (e < 0 || e >= ElementLimit()) continue;
        const int f = animaFrame[a];
        if (f < 0 || f >= MAX_ANIMA_FRAMES || f >= std::max<int>(animaFrameCount[a], 1) || !animaFrames[a][f]) continue;
        const int16_t x = static_cast<int16_t>(elementX[e] + animaFrameDx[a][f]);
        const int16_t y = static_cast<int16_t>(elementY[e] + animaFrameDy[a][f]);
        const void* picture = animaFrames[a][f];
        if (animaKind[a] == ELEMENT_KIND_PBM) {
            if (!animaWorkBuffer[a]) continue;
            if (UnpackRlePbm(static_cast<const uint8_t*>(animaFrames[a][f]), animaFrameBytes[a][f],
                             static_cast<uint8_t*>(animaWorkBuffer[a]), animaWorkBufferBytes[a]) < 0)
                continue;
            picture = animaWorkBuffer[a];
        }
        MoveSprite(static_cast<uint16_t>(animaSprite[a]), x, y, picture, 16.0f);
    }
}

// A standing hero placed by PRE was drawn before the background covered the
// surface; it is shown again with the scene.
void ShowPlacedHero() {
    if (heroShownInScene && heroSprite != NO_SPRITE) DrawHeroStanding(heroFacing);
}

void PlainRefresh() {
    {
        DisplayLockGuard lock;
        DrawPictureToScreen(0, 0, sceneBackground);
    }
    for (int e = 0; e < ElementLimit(); ++e)
        if (!elementNotDrawn[e] && !elementHasAnima[e]) ShowElement(e);
    ShowAnimationFrames();
    ShowPlacedHero();
}

void LoadEmblem(int n) {
    if (!emblemPicture || globalPak < 0) return;
    const int32_t size = GetPakFileSize(globalPak, emblemFrameNames[n]);
    if (size < 4 || static_cast<uint32_t>(size) > emblemPictureBytes) return;
    if (LoadPakFile(globalPak, emblemFrameNames[n], emblemPicture, static_cast<uint32_t>(size)) < 0) return;
    if (PictureBytes(emblemPicture->width, emblemPicture->height) > static_cast<size_t>(size)) return;
    DisplayLockGuard lock;
    DrawPictureToScreen(EMBLEM_X, EMBLEM_Y, emblemPicture);
}

// The scene is composed off screen, then the shown picture steps toward it.
// A wide scene fades the 640-pixel window at its start scroll, drawn where
// the view is.
void FadedRefresh() {
    const size_t sceneBytes = PictureBytes(sceneBackground->width, sceneBackground->height);
    const size_t viewBytes = PictureBytes(VIEW_WIDTH, VIEW_HEIGHT);
    if (!refreshComposeArea || !fadePicture || sceneBytes > refreshComposeBytes || viewBytes > fadePictureBytes) {
        PlainRefresh();
        return;
    }
    composeBuffer = refreshComposeArea;
    altFadeIn.store(0);
    worldFrozen.store(1);
    std::memcpy(composeBuffer, sceneBackground, sceneBytes);
    composeOffscreen.store(1);
    for (int e = 0; e < ElementLimit(); ++e)
        if (!elementNotDrawn[e]) ShowElement(e);
    ShowPlacedHero();

    const int16_t scroll = static_cast<int16_t>(sceneScrollX.load());
    {
        DisplayLockGuard lock;
        GrabScreenRect(scroll, 0, VIEW_WIDTH, VIEW_HEIGHT, VIEW_WIDTH, 0, 0, fadePicture->pixels);
    }
    fadePicture->width = VIEW_WIDTH;
    fadePicture->height = VIEW_HEIGHT;

    // The target: the composed scene itself, or for a wide scene its view
    // window in a picture of the fade picture's shape (its own heap buffer:
    // the work pool has no room beside the composed scene).
    const Picture* target = composeBuffer;
    const int32_t cw = composeBuffer->width, ch = composeBuffer->height;
    if (cw != VIEW_WIDTH || ch != VIEW_HEIGHT) {
        static std::vector<uint16_t> windowWords;
        windowWords.assign(viewBytes / 2, 0);
        Picture* window = reinterpret_cast<Picture*>(windowWords.data());
        window->width = VIEW_WIDTH;
        window->height = VIEW_HEIGHT;
        const int32_t left = std::clamp<int32_t>(scroll, 0, std::max<int32_t>(cw - VIEW_WIDTH, 0));
        const int32_t w = std::min<int32_t>(cw - left, VIEW_WIDTH), h = std::min<int32_t>(ch, VIEW_HEIGHT);
        for (int y = 0; y < h && w > 0; ++y)
            std::memcpy(window->pixels + size_t(y) * VIEW_WIDTH, composeBuffer->pixels + size_t(y) * cw + left,
                        size_t(w) * 2);
        target = window;
    }

    for (int n = 0; n < FADE_STEPS; ++n) {
        MarkTime();
        const uint32_t mark = tickCount.load();
        FadeStepToward(target, fadePicture);
        {
            DisplayLockGuard lock;
            DrawPictureToScreen(scroll, 0, fadePicture);
        }
        if (musicTrackNumber == EMBLEM_SCENE) LoadEmblem(n);
        if (PumpMessages()) ExitProgram("Oh!");
        // 70 ms since the mark, on the 5 ms tick counter.
        while (timersRunning.load() && tickCount.load() - mark < FADE_STEP_MS / 5) {
            if (PumpMessages()) ExitProgram("Oh!");
        }
    }
    composeOffscreen.store(0);
    // What the fade showed becomes the screen's own picture: the scene with
    // its drawn elements.
    {
        DisplayLockGuard lock;
        DrawPictureToScreen(0, 0, composeBuffer);
    }
}

}  // namespace

void RefreshScene() {
    screenUpdateEnabled.store(0);
    sceneScrollX.store(sceneStartScrollX.load());
    viewX.store(sceneStartScrollX.load());
    worldFrozen.store(1);
    if (altFadeIn.load())
        FadedRefresh();
    else
        PlainRefresh();
    worldFrozen.store(0);
    screenUpdateEnabled.store(1);
}

void CopySubstring(char* dst, const char* src, int32_t start, int32_t length) {
    int32_t n = 0;
    if (start >= 0 && length > 0) {
        const size_t len = std::strlen(src);
        for (; n < length && size_t(start) + size_t(n) < len; ++n) dst[n] = src[start + n];
    }
    dst[n] = 0;
}

void EmptyGameHook(const char*) {}

void ResetRefresh() {
    altFadeIn.store(0);
    refreshComposeArea = fadePicture = emblemPicture = nullptr;
    refreshComposeBytes = fadePictureBytes = emblemPictureBytes = 0;
    std::memset(emblemFrameNames, 0, sizeof emblemFrameNames);
}
