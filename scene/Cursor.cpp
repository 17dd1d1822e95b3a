/*
 * Drives the mouse cursor each frame. UpdateCursorHotPoint turns the mouse position into the
 * current mode's hot point, writes it to the script variables and, in look mode, rebuilds the lens
 * picture. AnimateCursor steps the mode's frame animation whenever cursorCountdown has run down
 * and stores the picture in cursorImage. DrawCursor moves the pointer sprite to that picture, runs
 * a shrink-then-grow zoom when the action changes, and sets cursorInactive from the hover tests.
 * The state they share sits in globals that ResetCursorAnimation sets back to their start values.
 */
#include "scene/Cursor.h"

#include <algorithm>
#include <cstring>

#include "engine/Compositor.h"
#include "engine/Drawing.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "scene/GameClock.h"
#include "scene/HotSpots.h"
#include "scene/Scene.h"
#include "script/Variables.h"

CursorFrameSets cursorFrames{};

int16_t cursorLean = 4;
int16_t lookFrame = 9;
int16_t cursorDirection = 1;
int16_t lookDirection = 1;
int32_t cursorStepCounter = 0;
int32_t lastMouseX = 0;
uint8_t cursorZooming = 0;
float cursorZoom = 1.0f;
float cursorZoomStep = -0.08f;
const Picture* zoomPicture = nullptr;
const Picture* previousCursorPicture = nullptr;
int16_t previousCursorAction = 0;
uint32_t cursorPresentCount = 0;
uint8_t cursorHidden = 0;
uint8_t cursorParked = 0;

namespace {

constexpr size_t CURSOR_PIXELS = size_t(CURSOR_MAX_SIDE) * CURSOR_MAX_SIDE;
// The look cursor and the zoom are built in fixed storage sized for the largest cursor side;
// lookScratch holds the scene pixels under the lens.
alignas(4) uint8_t lookStorage[PictureBytes(CURSOR_MAX_SIDE, CURSOR_MAX_SIDE)];
alignas(4) uint8_t zoomStorage[PictureBytes(CURSOR_MAX_SIDE, CURSOR_MAX_SIDE)];
uint16_t lookScratch[CURSOR_PIXELS];

constexpr int16_t LOOK_ALPHA = 9;
constexpr int32_t LENS_OFFSET = 12;  // the lens shows the scene from 12 pixels up and left of the mouse
// The scene image sits 3 pixels in from the lens picture's top-left corner.
constexpr int16_t LENS_INSET = 3;
constexpr int32_t CURSOR_STEP_DELAY = 2;
// The zoom falls from 1.0 by 0.08 per present until it reaches 0.25, then climbs back by the same
// step.
constexpr float ZOOM_STEP = 0.08f;
constexpr float ZOOM_TURN = 0.25f;

Picture* const zoomBuffer = reinterpret_cast<Picture*>(zoomStorage);

bool Flag(const uint8_t* f) { return f && *f; }

bool Fits(const Picture* p) {
    return p && p->width > 0 && p->height > 0 && p->width <= CURSOR_MAX_SIDE && p->height <= CURSOR_MAX_SIDE;
}

void Show(const Picture* p) {
    if (p) cursorImage.store(p);
}

// Each call moves cursorLean one step toward 8 when the mouse went right and toward 0 when it went
// left. When the mouse is still, it moves back toward the upright 4; for example, a lean of 6
// becomes 5.
void LeanWithMouse() {
    const int32_t mx = mouseX.load();
    if (mx > lastMouseX)
        cursorLean = int16_t(std::min<int>(cursorLean + 1, 8));
    else if (mx < lastMouseX)
        cursorLean = int16_t(std::max<int>(cursorLean - 1, 0));
    else if (cursorLean < 4)
        ++cursorLean;
    else if (cursorLean > 4)
        --cursorLean;
    lastMouseX = mx;
}

void ShowWalkArrow() { Show(cursorFrames.walk[cursorLean % CURSOR_WALK_FRAMES]); }

// Moves v by dir between lo and hi, turning at the ends.
void Swing(int16_t& v, int16_t& dir, int16_t lo, int16_t hi) {
    // Unlike Pulse, an end frame shows only once. Going up from 7 with hi 8, v becomes 8 and turns
    // there, and the next call gives 7.
    v = int16_t(v + dir);
    if (v > hi - 1) {
        v = hi;
        dir = -1;
    } else if (v < lo + 1) {
        v = lo;
        dir = 1;
    }
}

// The look lens pulses between lo and hi and shows each end frame twice: it
// turns only once it has gone past an end.
void Pulse(int16_t& v, int16_t& dir, int16_t lo, int16_t hi) {
    v = int16_t(v + dir);
    if (v > hi) {
        v = hi;
        dir = -1;
    } else if (v < lo) {
        v = lo;
        dir = 1;
    }
}

// Hit, take and shoot: moves on `moving` steps of every `period` while
// actionable or until back at rest.
void AnimateFrames(bool actionable, int16_t last, int16_t rest, int32_t period, int32_t moving,
                   const Picture* const* frames, int count) {
    int16_t f = cursorFrame.load();
    if (actionable || f != rest) {
        ++cursorStepCounter;
        // The frame moves only on the first `moving` counts of each `period`: with period 4 and
        // moving 3, counts 0, 1 and 2 move the frame and count 3 pauses.
        if (cursorStepCounter % period < moving) Swing(f, cursorDirection, 0, last);
    } else {
        // At rest and with no target, the direction resets, so the next animation starts forward.
        cursorDirection = 1;
    }
    cursorFrame.store(f);
    // The double modulo keeps the index in range even when cursorFrame holds a negative value or a
    // frame number from another mode.
    Show(frames[((f % count) + count) % count]);
}

void BuildLookCursor(int32_t mx, int32_t my) {
    // With no target under it, the look cursor uses a lean frame (0..8) rather than a pulse frame.
    const int f = cursorInactive ? cursorLean : lookFrame;
    if (f < 0 || f >= CURSOR_LOOK_FRAMES) return;
    const Picture* mask = cursorFrames.mask[f];
    const Picture* lens = cursorFrames.lens[f];
    if (!Fits(mask) || !Fits(lens)) return;
    const int mw = mask->width, mh = mask->height;
    std::memset(lookScratch, 0, size_t(mw) * mh * 2);
    // Only the scene itself is read: the parts of the rectangle beyond its
    // edges stay empty.
    const int32_t sceneW = sceneBackground && sceneBackground->width ? sceneBackground->width : SCENE_VIEW_WIDTH;
    // The clipping shifts the drawing into the scratch: at mouse x 5, x0 is -7, cx0 is 0, and
    // drawing starts at column 7 of the scratch.
    const int32_t x0 = mx - LENS_OFFSET, y0 = my - LENS_OFFSET;
    const int32_t cx0 = std::max<int32_t>(x0, 0), cy0 = std::max<int32_t>(y0, 0);
    const int32_t cx1 = std::min<int32_t>(x0 + mw, sceneW), cy1 = std::min<int32_t>(y0 + mh, SCENE_HEIGHT);
    if (cx1 > cx0 && cy1 > cy0)
        RedrawSpritesInRect(int16_t(cx0), int16_t(cy0), int16_t(cx1 - cx0), int16_t(cy1 - cy0), 1999,
                            int16_t(cx0 - x0), int16_t(cy0 - y0), uint16_t(mw), lookScratch, -1);
    // The mask is blended over the captured scene pixels at LOOK_ALPHA.
    DrawPictureTranslucent(LOOK_ALPHA, mask, lookScratch);
    const int lw = lens->width, lh = lens->height;
    lookCursorPicture->width = uint16_t(lw);
    lookCursorPicture->height = uint16_t(lh);
    std::memset(lookCursorPicture->pixels, 0, size_t(lw) * lh * 2);
    // The tinted scene is copied into the lens picture 3 pixels in, clipped to the lens size less
    // the inset, and the lens frame is then laid over it with a keyed copy.
    const int cw = std::min(mw, lw - LENS_INSET), ch = std::min(mh, lh - LENS_INSET);
    if (cw > 0 && ch > 0)
        CopyRect(0, 0, int16_t(cw), int16_t(ch), uint16_t(mw), lookScratch, LENS_INSET, LENS_INSET, uint16_t(lw),
                 lookCursorPicture->pixels);
    CopyRectKeyed(0, 0, int16_t(lw), int16_t(lh), uint16_t(lw), lens->pixels, 0, 0, uint16_t(lw),
                  lookCursorPicture->pixels);
}

void MovePointer(int32_t x, int32_t y, const Picture* p) {
    // When there is no pointer sprite, nothing is moved.
    if (cursorLayer == NO_SPRITE) return;
    MovePointerSprite(cursorLayer, int16_t(x), int16_t(y), p, 16.0f);
}

bool CursorWanted() {
    const bool updates = screenUpdateEnabled.load() != 0;
    const bool pointer = Flag(interfaceFlags.pointerActive);
    // While the about box is open, only screen updates and the active pointer count; the hidden
    // and parked flags and the loading case are ignored.
    if (Flag(interfaceFlags.aboutBoxOpen)) return updates && pointer;
    return (sceneBackdropReady.load() && loadingCursor.load()) ||
           (pointer && updates && !cursorHidden && !cursorParked);
}

}  // namespace

Picture* const lookCursorPicture = reinterpret_cast<Picture*>(lookStorage);

void CursorHotPointOffset(int32_t& ox, int32_t& oy) {
    const bool strip = Flag(interfaceFlags.inventoryStripOpen);
    ox = oy = 0;
    switch (currentAction) {
    // The offsets are added to the mouse position: in walk mode, a mouse at (100,50) gives a hot
    // point of (91,38).
    case MODE_WALK: ox = -9, oy = -12; break;
    case MODE_LOOK: ox = -4, oy = -4; break;
    case MODE_HIT: ox = -7, oy = -10; break;
    case MODE_SHOOT: break;
    case MODE_TAKE:
        if (strip) ox = -9, oy = -12;
        else ox = -10, oy = 8;
        break;
    default:
        if (IsExitCursor(currentAction) || strip) ox = -9, oy = -12;
        break;
    }
}

void UpdateCursorHotPoint() {
    // During the zoom, the hot point and its script variables keep their last values.
    if (cursorZooming) return;
    const int32_t mx = mouseX.load(), my = mouseY.load();
    int32_t ox = 0, oy = 0;
    CursorHotPointOffset(ox, oy);
    hotPointX = int16_t(mx + ox);
    hotPointY = int16_t(my + oy);
    // The lens is rebuilt at every update, so the scene seen through it follows the mouse.
    if (currentAction == MODE_LOOK) BuildLookCursor(mx, my);
    SetVariable(mouseXVarIndex, hotPointX);
    SetVariable(mouseYVarIndex, hotPointY);
}

void AnimateCursor() {
    // The animation runs only when cursorCountdown has dropped below 1 and then rearms it, so it
    // steps once per CURSOR_STEP_DELAY counts.
    if (cursorCountdown.load() >= 1) return;
    cursorCountdown.store(CURSOR_STEP_DELAY);
    const bool actionable = !cursorInactive;
    if (Flag(interfaceFlags.dialogActive) || Flag(interfaceFlags.talkActive)) {
        LeanWithMouse();
        ShowWalkArrow();
        return;
    }
    // While the backdrop is loading, the busy disc frames advance at every step in place of the
    // mode's own animation.
    if (sceneBackdropReady.load()) {
        const int16_t f = int16_t(cursorFrame.load() + 1);
        cursorFrame.store(f);
        Show(discCursorFrames[(f % CURSOR_WAIT_FRAMES + CURSOR_WAIT_FRAMES) % CURSOR_WAIT_FRAMES].picture());
        return;
    }
    switch (currentAction) {
    case MODE_WALK:
        // The walk arrow rocks across the full 0..8 range only while it has a target and no menu
        // or panel is open; otherwise it follows the mouse.
        if (actionable && !Flag(interfaceFlags.gameMenuOpen) && !Flag(interfaceFlags.actionPanelOpen))
            Swing(cursorLean, cursorDirection, 0, 8);
        else
            LeanWithMouse();
        ShowWalkArrow();
        break;
    case MODE_LOOK:
        if (actionable) {
            ++cursorStepCounter;
            // The lens pulses on every second step, through frames 9..13.
            if (cursorStepCounter % 2 == 0) Pulse(lookFrame, lookDirection, 9, 13);
        } else {
            LeanWithMouse();
        }
        // Until a lens is built, its width is 0; Show ignores null, so the previous image stays.
        Show(lookCursorPicture->width ? lookCursorPicture : nullptr);
        break;
    case MODE_HIT:
        // Hit uses frames 0..9 and rests at 4. Take rests at 0 and also animates while the caption
        // shows a name. Shoot uses frames 0..3 and moves on 9 of every 10 steps.
        AnimateFrames(actionable, 9, 4, 4, 3, cursorFrames.hit, CURSOR_HIT_FRAMES);
        break;
    case MODE_TAKE:
        AnimateFrames(actionable || Flag(interfaceFlags.nameCaptionShown), 9, 0, 4, 3, cursorFrames.take,
                      CURSOR_TAKE_FRAMES);
        break;
    case MODE_SHOOT:
        AnimateFrames(actionable, 3, 0, 10, 9, cursorFrames.shoot, CURSOR_SHOOT_FRAMES);
        break;
    case MODE_ITEM:
        if (interfaceFlags.heldItemPicture) Show(*interfaceFlags.heldItemPicture);
        break;
    default:
        if (IsExitCursor(currentAction) || currentAction == MODE_SCROLL_LEFT ||
            currentAction == MODE_SCROLL_RIGHT) {
            int16_t f = cursorFrame.load();
            Swing(f, cursorDirection, 0, 14);
            cursorFrame.store(f);
            // Scroll modes pick their set by their offset from MODE_SCROLL_LEFT; exit cursors pick
            // theirs by action - 10.
            const Picture* const* set = currentAction >= MODE_SCROLL_LEFT
                                            ? cursorFrames.scroll[currentAction - MODE_SCROLL_LEFT]
                                            : cursorFrames.exits[currentAction - 10];
            Show(set[f % CURSOR_EXIT_FRAMES]);
        }
        break;
    }
}

void DrawCursor() {
    // While the system cursor is shown or a file dialog is open, the pointer sprite is hidden and
    // nothing else is done.
    if (!hideSystemCursor.load() || (shellHooks.fileDialogOpen && shellHooks.fileDialogOpen())) {
        if (screenUpdateEnabled.load() && cursorLayer != NO_SPRITE) HideSprite(cursorLayer);
        return;
    }
    ++cursorPresentCount;
    // With the game menu or the action popup open in walk mode, the arrow leans on every third
    // present.
    if ((Flag(interfaceFlags.gameMenuOpen) || Flag(interfaceFlags.actionPopupOpen)) && currentAction == MODE_WALK &&
        cursorPresentCount % 3 == 0) {
        LeanWithMouse();
        ShowWalkArrow();
    }
    if (!CursorWanted()) return;
    // A change of action starts the zoom, which first shrinks the picture shown before the change.
    if (currentAction != previousCursorAction) {
        cursorZooming = 1;
        cursorZoom = 1.0f;
        cursorZoomStep = -ZOOM_STEP;
        zoomPicture = previousCursorPicture;
    }
    const int32_t mx = mouseX.load(), my = mouseY.load();
    const Picture* shown = cursorImage.load();
    if (!cursorZooming) {
        if (!shown || shown->width == 0) return;
        MovePointer(mx - shown->width / 2, my - shown->height / 2, shown);
        hoverHit = 0;
        // hoverHit is cleared before the hover tests, and the item case reads it after them.
        // cursorInactive is cleared only when the cursor has a target: in item mode over a hit, or
        // in walk through take modes over a sprite or an area.
        const bool hover = HoverSprite() || HoverArea(hotPointX, hotPointY);
        const bool answers = (currentAction == MODE_ITEM && hoverHit) ||
                             (currentAction >= MODE_WALK && currentAction <= MODE_TAKE && hover);
        cursorInactive = answers ? 0 : 1;
    } else {
        cursorInactive = 1;
        cursorZoom += cursorZoomStep;
        // The zoom takes about ten presents to shrink to 0.2. From there the step turns positive,
        // and the new picture grows back until the zoom reaches 1.0, which ends the zoom.
        if (cursorZoom <= ZOOM_TURN) cursorZoomStep = ZOOM_STEP;
        if (cursorZoomStep > 0) zoomPicture = shown;
        if (cursorZoom < 1.0f) {
            if (Fits(zoomPicture)) {
                // The reciprocal of the zoom in 16.16 fixed point, split into its fraction and
                // whole parts: a zoom of 0.5 gives 131070, which is fraction 65534 and whole part
                // 1.
                const uint32_t step = uint32_t(65535.0f / cursorZoom);
                const int32_t w = int32_t(float(zoomPicture->width) * cursorZoom);
                const int32_t h = int32_t(float(zoomPicture->height) * cursorZoom);
                if (w > 0 && h > 0) {
                    ShrinkPicture(int16_t(w), int16_t(h), uint16_t(step & 0xFFFF), int16_t(step >> 16), zoomPicture,
                                  zoomBuffer->pixels);
                    zoomBuffer->width = uint16_t(w);
                    zoomBuffer->height = uint16_t(h);
                    MovePointer(mx - w / 2, my - h / 2, zoomBuffer);
                }
            }
        } else {
            cursorZooming = 0;
        }
    }
    previousCursorPicture = shown;
    previousCursorAction = currentAction;
}

void ResetCursorAnimation() {
    cursorLean = 4;
    lookFrame = 9;
    cursorDirection = lookDirection = 1;
    cursorStepCounter = 0;
    lastMouseX = mouseX.load();
    cursorFrame.store(0);
    cursorZooming = 0;
    cursorZoom = 1.0f;
    cursorZoomStep = -ZOOM_STEP;
    zoomPicture = nullptr;
    previousCursorPicture = nullptr;
    previousCursorAction = currentAction;
    cursorPresentCount = 0;
    // A width of 0 marks the lens as not built, so look mode shows nothing new until
    // UpdateCursorHotPoint builds it.
    lookCursorPicture->width = lookCursorPicture->height = 0;
}
