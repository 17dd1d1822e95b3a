/*
 * Plays films frame by frame in a window over the composed scene. PlayFilm and PlayFilmEx select a
 * film through SelectFilm, stop screen updates, hide the cursor and size and place the window from
 * a loaded frame. They then draw a frame or a shadow around it and hand a per-frame drawer to
 * RunFrames, which plays the due sound cues, shows a frame and waits the film's delay. When the
 * frames run out, the area is recomposed from the scene sprites and screen updates resume. Frames
 * are packed palette pictures unpacked one at a time into a fixed store. PlayFilmEx keeps its
 * first frame as a base picture and draws the later frames over it with colour 0 transparent.
 */
#include "scene/FilmPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/Compositor.h"
#include "engine/Drawing.h"
#include "engine/Files.h"
#include "engine/Geometry.h"
#include "engine/Gui.h"
#include "engine/Pixels.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "engine/Timers.h"
#include "scene/Films.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/Insertions.h"
#include "scene/Scene.h"
#include "sound/Effects.h"

// These start values are the ones ResetSceneFilmPlayer restores.
uint8_t heroInsertionIsScene = 1;
int16_t heroInsertionMirror = 1;
uint8_t heroInsertionRunning = 0;
float heroInsertionScale = 1.0f;
int16_t heroInsertionOwner = -1;
uint8_t heroInsertionStop = 0;
uint8_t heroInsertionFirstOnly = 0;

FilmSoftEdgeSource filmSoftEdges;
void (*filmHideHeldItem)() = nullptr;

namespace {

constexpr int FRAME_PAD = 4;  // width of the bevelled frame
// The largest window: what the back buffer can show.
constexpr int MAX_WINDOW_W = 1000;
constexpr int MAX_WINDOW_H = 470;
// The scratch holds the largest framed window: 1000 + 2 * 4 = 1008 is at most 1024, and 470 + 2 *
// 4 = 478 is at most 480.
constexpr int SCRATCH_W = 1024;
constexpr int SCRATCH_H = 480;
// A frame file larger than this is cut to this many bytes before it is unpacked.
constexpr uint32_t FRAME_FILE_BYTES = 400000;

alignas(4) uint8_t frameFile[FRAME_FILE_BYTES];
// There is only one frame store, so each LoadFrame overwrites the previously unpacked frame.
alignas(4) uint8_t frameStore[PbmPictureBytes(640, 480) + 4096];
alignas(4) uint8_t shadowStore[PbmPictureBytes(400, 400)];
uint16_t scratch[SCRATCH_W * SCRATCH_H];
uint16_t windowPixels[MAX_WINDOW_W * MAX_WINDOW_H];
uint16_t basePixels[SCRATCH_W * SCRATCH_H];
// The size of the base picture in basePixels; it stays 0 x 0 when the first frame failed to load.
uint16_t baseW = 0, baseH = 0;
// The name of the frame now in frameStore, which lets PlayFilm skip reloading a name that repeats.
char lastFrameName[FILM_FRAME_NAME_SIZE];

// This view of the store is valid only after a successful LoadFrame.
PbmPicture* Frame() { return reinterpret_cast<PbmPicture*>(frameStore); }

// Loads and unpacks one frame file of the archive; false when it is missing
// or broken (the frame is then not shown).
bool LoadFrame(int32_t pak, const char* name) {
    const int32_t size = GetPakFileSize(pak, name);
    if (size <= 0) return false;
    const uint32_t n = std::min<uint32_t>(uint32_t(size), FRAME_FILE_BYTES);
    if (LoadPakFile(pak, name, frameFile, n) != 0) return false;
    // The load counts as a success only if at least a whole header was unpacked.
    return UnpackRlePbm(frameFile, n, frameStore, sizeof frameStore) >= int32_t(PBM_HEADER_BYTES);
}

const char* FrameName(int16_t i) {
    // An index outside the frame table yields an empty name.
    if (i < 0 || i >= MAX_FILM_FRAMES) return "";
    return filmFrameNames[i];
}

// Draws a palette picture into a w x h buffer (pitch w), clipped to it;
// step -1 mirrors it; keyed: palette colour 0 leaves the pixel.
void DrawFrameInto(const PbmPicture* f, uint16_t* dst, int w, int h, int step, bool keyed) {
    // Rows are clipped to h here, and columns one by one in the inner loop.
    const int fw = f->width, rows = std::min<int>(f->height, h);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* s = f->pixels + size_t(y) * fw;
        uint16_t* d = dst + size_t(y) * w;
        for (int x = 0; x < fw; ++x) {
            // When mirrored, source column x lands at fw - 1 - x: with fw = 300, column 0 goes to
            // 299, and it is skipped if 299 is at or past w.
            const int dx = step < 0 ? fw - 1 - x : x;
            if (dx < 0 || dx >= w) continue;
            // The palette index is the pixel byte shifted right by one and masked to the palette
            // size.
            const uint16_t c = f->palette[(s[x] >> 1) & (PBM_PALETTE_SIZE - 1)];
            if (keyed && c == 0) continue;
            d[dx] = c;
        }
    }
}

// The scene sprites below depth 2000 composed into the scratch for the
// rectangle, optionally framed, and copied to the screen; the part outside
// the back buffer is left out.
void ShowComposed(int x, int y, int w, int h, bool framed) {
    // The rectangle is clamped to the scratch, which is its pitch and size limit.
    w = std::min(w, SCRATCH_W);
    h = std::min(h, SCRATCH_H);
    if (w <= 0 || h <= 0) return;
    DisplayLockGuard lock;
    // Only sprites below depth 2000 are redrawn, into the scratch with pitch w.
    RedrawSpritesInRect(int16_t(x), int16_t(y), int16_t(w), int16_t(h), 1999, 0, 0, uint16_t(w), scratch, -1);
    if (framed) GuiDrawFrame(uint16_t(w), uint16_t(h), FRAME_PAD, scratch);
    // Off-screen parts are clipped: for x = -4, the copy starts at screen x 0 and scratch column
    // 4, and is 4 pixels narrower.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    CopyRectToScreen(int16_t(x0), int16_t(y0), int16_t(w - (x0 - x)), int16_t(h - (y0 - y)), uint16_t(w),
                     int16_t(x0 - x), int16_t(y0 - y), scratch);
}

// Sizes are clamped to at least 1, so an empty frame still gives a 1 x 1 window.
int16_t ClampWindow(int v, int most) { return int16_t(std::clamp(v, 1, most)); }

// Plays every cue of the current film that is due at cue tick t and not
// played yet (cues are stored in frame order).
void PlayDueCues(int& next, int t, bool global) {
    const int slot = currentFilm;
    if (slot < 0 || slot >= MAX_FILM_SLOTS) return;
    while (next < MAX_FILM_CUES) {
        const FilmSoundCue& c = filmSoundCues[slot][next];
        // Cues are kept in frame order, so scanning stops at the first free cue or the first cue
        // later than t. next persists between calls, so each cue plays once.
        if (c.frame == FREE_FILM_CUE || c.frame > t) break;
        ++next;
        ForEachCueSide(uint16_t(c.channel), [&](uint8_t side) {
            if (global) {
                char name[FILM_FRAME_NAME_SIZE];
                // Global cues are played by name, copied and cut to the frame-name size. Scene
                // cues are played by sound index, and a scene cue whose sound was not found (index
                // below 0) plays nothing.
                std::snprintf(name, sizeof name, "%s", c.soundName);
                PlaySpeech(side, name, c.volume, 1);
            } else if (c.soundIndex >= 0) {
                PlaySoundEffect(side, c.soundIndex, c.volume, 0);
            }
        });
    }
}

void HideCursorSprites() {
    if (cursorLayer != NO_SPRITE) HideSprite(cursorLayer);
    if (filmHideHeldItem) filmHideHeldItem();
}

// One step of the timed loop: the mark, the cue tick, the cues, the frame,
// the next frame and the wait. The frame advances even while the world is
// frozen: a film started by a frozen script would otherwise never end.
template <class Show>
void RunFrames(bool global, Show show) {
    // The cue tick t starts at 1 for the first frame shown, so cues numbered 0 and 1 both play
    // before that frame appears.
    int t = 0, nextCue = 0;
    while (currentFilmFrame < currentFilmEnd) {
        MarkTime();
        ++t;
        PlayDueCues(nextCue, t, global);
        show(currentFilmFrame);
        ++currentFilmFrame;
        // The wait is measured from the mark at the start of the step, so loading and drawing
        // count toward the delay; a negative delay waits 0.
        WaitSinceMark(uint32_t(std::max<int16_t>(currentFilmDelay, 0)));
    }
    // The last frame stays on screen for three delays before the window is removed.
    WaitMs(3 * uint32_t(std::max<int16_t>(currentFilmDelay, 0)));
}

}  // namespace

void PlaceFilmWindow(int16_t w, int16_t h, int16_t cx, int16_t cy, bool ex, int16_t& left, int16_t& top) {
    // The window is centred first, then clamped. The right limit is scroll + 640 - w - 10, and the
    // left limit of 6 is applied after it, so it wins. Example: w = 300, cx = 100 gives l = -50,
    // which becomes 6. Example: h = 200, cy = 450 gives t = 350, which is above 270, so t becomes
    // 270 when ex is set and 276 when it is not.
    int l = cx - (w >> 1), t = cy - (h >> 1);
    const int right = int(sceneScrollX.load()) + 640 - w - 10;
    if (l > right) l = right;
    if (l < 6) l = 6;
    if (t > 480 - h - 10) t = ex ? 480 - h - 10 : 480 - h - 4;
    if (t < 6) t = 6;
    left = int16_t(l);
    top = int16_t(t);
}

int FilmEdgeTableForWidth(int16_t w) {
    // Any width other than those listed uses table 0.
    switch (w) {
        case 220: return 0;
        case 240: return 1;
        case 260: return 2;
        case 280: return 3;
        case 300: return 4;
        case 310: return 5;
        case 316: return 6;
        default: return 0;
    }
}

void PlayFilm(const char* name, int16_t cx, int16_t cy, int16_t mode) {
    // useLast 0 searches only the scene films.
    SelectFilm(name, 0);
    // Screen updates stay off while the film owns the screen, and every return path switches them
    // back on.
    screenUpdateEnabled.store(0);
    HideCursorSprites();
    lastFrameName[0] = 0;
    // An empty film, or one whose first frame cannot be loaded, shows nothing.
    if (currentFilmFrame >= currentFilmEnd || !LoadFrame(scenePak, FrameName(currentFilmFrame))) {
        screenUpdateEnabled.store(1);
        return;
    }
    std::snprintf(lastFrameName, sizeof lastFrameName, "%s", FrameName(currentFilmFrame));
    // The window is sized from the first frame; later frames are drawn clipped to it.
    const int16_t w = ClampWindow(Frame()->width, MAX_WINDOW_W), h = ClampWindow(Frame()->height, MAX_WINDOW_H);
    int16_t left, top;
    PlaceFilmWindow(w, h, cx, cy, false, left, top);
    // The framed rectangle grows by FRAME_PAD on each side, so w = 300 gives 308.
    ShowComposed(left - FRAME_PAD, top - FRAME_PAD, w + 2 * FRAME_PAD, h + 2 * FRAME_PAD, true);
    const int step = mode == 1 ? -1 : 1;

    RunFrames(false, [&](int16_t i) {
        const char* frame = FrameName(i);
        if (std::strcmp(frame, lastFrameName) != 0) {
            // A frame that fails to load is skipped, but RunFrames still advances and waits, so
            // the previous picture stays up for that step.
            if (!LoadFrame(scenePak, frame)) return;
            std::snprintf(lastFrameName, sizeof lastFrameName, "%s", frame);
        }
        // Mirrored frames are drawn keyed, so the window is cleared first and colour 0 shows as
        // black.
        if (step < 0) std::fill_n(windowPixels, size_t(w) * h, uint16_t(0));
        DrawFrameInto(Frame(), windowPixels, w, h, step, step < 0);
        DisplayLockGuard lock;
        CopyRectToScreen(left, top, w, h, uint16_t(w), 0, 0, windowPixels);
    });

    // Recomposing the same rectangle without the frame restores the scene under the window.
    ShowComposed(left - FRAME_PAD, top - FRAME_PAD, w + 2 * FRAME_PAD, h + 2 * FRAME_PAD, false);
    screenUpdateEnabled.store(1);
}

void PlayFilmEx(const char* name, int16_t cx, int16_t cy, int16_t mode, uint8_t global) {
    const bool soft = mode == 2 || mode == 3;
    // Modes 2 and 3 become 0 and 1 with the soft flag set.
    if (soft) mode = int16_t(mode - 2);
    const int step = mode == 1 ? -1 : 1;
    // A global film is first loaded into the slot after the scene films, which SelectFilm with
    // useLast then picks.
    if (global) LoadGlobalFilm(name);
    SelectFilm(name, global);
    const int32_t pak = global ? globalPak : scenePak;
    screenUpdateEnabled.store(0);
    HideCursorSprites();

    // The base picture.
    baseW = baseH = 0;
    // The first frame becomes the base picture, drawn unkeyed and clipped to the scratch size.
    if (currentFilmFrame < currentFilmEnd && LoadFrame(pak, FrameName(currentFilmFrame))) {
        baseW = uint16_t(std::min<int>(Frame()->width, SCRATCH_W));
        baseH = uint16_t(std::min<int>(Frame()->height, SCRATCH_H));
        std::fill_n(basePixels, size_t(baseW) * baseH, uint16_t(0));
        DrawFrameInto(Frame(), basePixels, baseW, baseH, step, false);
    }
    // The base frame is passed over even when it failed to load, so the shown frames start at the
    // second.
    ++currentFilmFrame;
    // A film with fewer than two frames, or with a second frame that cannot be loaded, shows
    // nothing and is marked as finished.
    if (currentFilmFrame >= currentFilmEnd || !LoadFrame(pak, FrameName(currentFilmFrame))) {
        currentFilmFrame = currentFilmEnd;
        screenUpdateEnabled.store(1);
        return;
    }
    // The window is sized from the second frame, not from the base.
    const int16_t w = ClampWindow(Frame()->width, MAX_WINDOW_W), h = ClampWindow(Frame()->height, MAX_WINDOW_H);
    const int table = soft ? FilmEdgeTableForWidth(w) : 0;
    int16_t left, top;
    PlaceFilmWindow(w, h, cx, cy, true, left, top);

    // The window's surroundings: a frame, or the soft drop shadow.
    int sx = left, sy = top, sw = w, sh = h;  // what the removal recomposes
    if (!soft) {
        ShowComposed(left - FRAME_PAD, top - FRAME_PAD, w + 2 * FRAME_PAD, h + 2 * FRAME_PAD, true);
    } else {
        const void* src = filmSoftEdges.shadows[table];
        const uint32_t bytes = filmSoftEdges.shadowBytes[table];
        const auto* shadow = reinterpret_cast<const PbmPicture*>(shadowStore);
        // The shadow is drawn only when its slot holds at least 4 bytes, unpacks and fits the
        // scratch. Otherwise a soft film gets neither a shadow nor a frame.
        if (src && bytes >= 4 &&
            UnpackRlePbm(static_cast<const uint8_t*>(src), bytes, shadowStore, sizeof shadowStore) >=
                int32_t(PBM_HEADER_BYTES) &&
            shadow->width > 0 && shadow->height > 0 && shadow->width <= SCRATCH_W && shadow->height <= SCRATCH_H) {
            // The same margin is used on both axes: a 320-wide shadow around a 300-wide window
            // gives a margin of 10, so the shadow starts at (left - 10, top - 10).
            const int margin = (shadow->width - w) / 2;
            const int x = left - margin, y = top - margin;
            DisplayLockGuard lock;
            RedrawSpritesInRect(int16_t(x), int16_t(y), int16_t(shadow->width), int16_t(shadow->height), 1999, 0, 0,
                                shadow->width, scratch, -1);
            // The scene under the shadow is tinted according to the shadow picture before it goes
            // to the screen.
            TintByPbmAlpha(BlendColor565(0xFFFF, 0x0000, 1.5f), shadow, scratch);
            const int x0 = std::max(x, 0), y0 = std::max(y, 0);
            CopyRectToScreen(int16_t(x0), int16_t(y0), int16_t(shadow->width - (x0 - x)),
                             int16_t(shadow->height - (y0 - y)), shadow->width, int16_t(x0 - x), int16_t(y0 - y),
                             scratch);
            // The removal covers the window and the shadow together.
            sx = std::min<int>(left, x);
            sy = std::min<int>(top, y);
            sw = std::max<int>(left + w, x + shadow->width) - sx;
            sh = std::max<int>(top + h, y + shadow->height) - sy;
        }
    }
    // edges is null when the game bound no tables, and then no corners are cut.
    const uint16_t(*edges)[FILM_EDGE_TABLE_ROWS] = filmSoftEdges.edges;

    RunFrames(global != 0, [&](int16_t i) {
        // Every frame is reloaded here, and a frame that fails to load is skipped for that step.
        if (!LoadFrame(pak, FrameName(i))) return;
        if (!currentFilmHasOffsets) {
            std::fill_n(windowPixels, size_t(w) * h, uint16_t(0));
            // Without offsets, the base sits at the window's top-left, and any part of the window
            // it does not cover stays 0.
            const int cw = std::min<int>(w, baseW), ch = std::min<int>(h, baseH);
            if (cw > 0 && ch > 0) CopyRect(0, 0, int16_t(cw), int16_t(ch), baseW, basePixels, 0, 0, uint16_t(w), windowPixels);
        } else {
            // The window's part of the base, zero where it lies outside it.
            const int dx = filmFrameDx[i], dy = filmFrameDy[i];
            // Mirrored, the window's part of the base is taken from the other side: baseW = 640, w
            // = 300 and dx = 20 give bx = 320, against 20 unmirrored.
            const int bx = step < 0 ? baseW - w - dx : dx;
            for (int r = 0; r < h; ++r) {
                uint16_t* d = windowPixels + size_t(r) * w;
                const int by = dy + r;
                for (int c = 0; c < w; ++c) {
                    const int x = bx + c;
                    d[c] = (by >= 0 && by < baseH && x >= 0 && x < baseW) ? basePixels[size_t(by) * baseW + x] : 0;
                }
            }
            if (soft && edges) {
                // Rows r and h - 1 - r lose e pixels at both ends, with e capped at w / 2. This
                // covers only the top and bottom halves up to 160 rows, and happens only on the
                // offset path.
                for (int r = 0; r < h / 2 && r < FILM_EDGE_TABLE_ROWS; ++r) {
                    const int e = std::min<int>(edges[table][r], w / 2);
                    for (const int row : {r, h - 1 - r}) {
                        uint16_t* d = windowPixels + size_t(row) * w;
                        std::fill_n(d, e, uint16_t(0));
                        std::fill_n(d + (w - e), e, uint16_t(0));
                    }
                }
            }
        }
        // The frame is drawn keyed, so its colour 0 pixels leave the base or cleared pixels
        // underneath.
        DrawFrameInto(Frame(), windowPixels, w, h, step, true);
        DisplayLockGuard lock;
        CopyRectToScreenKeyed(left, top, w, h, uint16_t(w), 0, 0, windowPixels);
    });

    if (!soft)
        ShowComposed(left - FRAME_PAD, top - FRAME_PAD, w + 2 * FRAME_PAD, h + 2 * FRAME_PAD, false);
    else
        ShowComposed(sx, sy, sw, sh, false);
    screenUpdateEnabled.store(1);
}

void RunGlobalInsertion(const char* name, int16_t mirror, float scale) {
    // The insertion uses the section slot at insertionSectionCount; an out-of-range slot does
    // nothing.
    const int16_t slot = insertionSectionCount;
    if (slot < 0 || slot >= MAX_INSERTION_SECTIONS) return;
    LoadGlobalInsertion(name);
    // A section GLOBAL.ICS lacks has no lines: the insertion pass ends it at
    // once, and a macro that waits for it goes on.
    const InsertionSection& s = insertionSections[slot];
    heroInsertionLine = s.firstLine;
    // The end is exclusive: firstLine + lineCount.
    heroInsertionEnd = int16_t(s.firstLine + s.lineCount);
    heroInsertionIsScene = 0;
    heroInsertionMirror = mirror;
    heroInsertionRunning = 1;
    heroInsertionScale = scale;
    // The hero step countdown is reloaded from heroStepDelay.
    heroStepCountdown.store(heroStepDelay);
}

void ResetSceneFilmPlayer() {
    heroInsertionIsScene = 1;
    heroInsertionMirror = 1;
    heroInsertionRunning = 0;
    heroInsertionScale = 1.0f;
    heroInsertionOwner = -1;
    heroInsertionStop = heroInsertionFirstOnly = 0;
    // Clearing the cached name makes the next PlayFilm load its frames afresh.
    lastFrameName[0] = 0;
}
