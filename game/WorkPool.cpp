/*
 * Allocates the shared work pool once and points the game's global buffers at its fixed areas.
 * SetUpWorkPool must run before any of those pointers is used; later calls only recompute the
 * pointers from the pool that already exists. ComposeAtPoolStart and GrabBackdrop switch
 * composeBuffer between the compose area and a copy of the screen. The backdrop area overlaps the
 * GUI, fade and emblem areas.
 */
#include "game/WorkPool.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Fatal.h"
#include "engine/Sprites.h"
#include "engine/Text.h"
#include "scene/Refresh.h"
#include "scene/Scene.h"

uint8_t* workPool = nullptr;
Picture* guiBufferArea = nullptr;
uint8_t* speechBuffer = nullptr;
Picture* inventoryBar = nullptr;
Picture* rightPortraitBuffer = nullptr;
Picture* leftPortraitBuffer = nullptr;
Picture* workPicture = nullptr;

namespace {

// Treats the start of an area as a Picture header followed by its pixels.
Picture* PicAt(const PoolArea& area) { return reinterpret_cast<Picture*>(PoolAt(area)); }

static_assert(POOL_BACKGROUND.bytes == SCENE_BACKGROUND_BYTES);
static_assert(POOL_TEXT.bytes >= size_t(TEXT_CAPACITY));

}  // namespace

uint8_t* PoolAt(const PoolArea& area) { return workPool + area.offset; }

void SetUpWorkPool() {
    if (!workPool) {
        // Zeroed, so that areas read before their first write show black.
        workPool = static_cast<uint8_t*>(std::calloc(WORK_POOL_BYTES, 1));
        if (!workPool) FatalError("Not enough memory for the work pool");
        // A function-local static, so the scratch buffer is created on the first setup and lives
        // for the rest of the program.
        static std::vector<uint32_t> scratch(WORK_PICTURE_BYTES / 4);
        workPicture = reinterpret_cast<Picture*>(scratch.data());
    }
    guiBufferArea = PicAt(POOL_GUI);
    heroFrameBuffer = PicAt(POOL_HERO_FRAME);
    speechBuffer = PoolAt(POOL_SPEECH);
    inventoryBar = PicAt(POOL_INVENTORY_BAR);
    rightPortraitBuffer = PicAt(POOL_RIGHT_PORTRAIT);
    leftPortraitBuffer = PicAt(POOL_LEFT_PORTRAIT);
    sceneBackground = PicAt(POOL_BACKGROUND);
    textBuffer = reinterpret_cast<char*>(PoolAt(POOL_TEXT));
    refreshComposeArea = PicAt(POOL_COMPOSE);
    refreshComposeBytes = POOL_COMPOSE.bytes;
    fadePicture = PicAt(POOL_FADE);
    fadePictureBytes = POOL_FADE.bytes;
    emblemPicture = PicAt(POOL_EMBLEM);
    emblemPictureBytes = POOL_EMBLEM.bytes;
    composeBuffer = PicAt(POOL_COMPOSE);
}

void ComposeAtPoolStart() { composeBuffer = PicAt(POOL_COMPOSE); }

void GrabBackdrop() {
    DisplayLockGuard lock;
    Picture* p = PicAt(POOL_BACKDROP);
    uint16_t w = sceneBackground->width, h = sceneBackground->height;
    // A scene background too large for the backdrop area gives a 0 x 0 picture, and no screen copy
    // is made. composeBuffer still points at that empty picture afterwards.
    if (!FitsArea(POOL_BACKDROP, PictureBytes(w, h))) w = h = 0;
    p->width = w;
    p->height = h;
    if (w && h) GrabScreenRect(0, 0, int16_t(w), int16_t(h), w, 0, 0, p->pixels);
    composeBuffer = p;
}
