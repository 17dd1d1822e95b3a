/*
 * Runs the per-frame actor passes: the hero's insertion frames, each person's walk and insertion
 * frames, and the element animations, including one streamed film animation at a time. ActorPasses
 * calls them in a fixed order and clears the one-frame shadow redraw request after all of them
 * have seen it. Each pass acts only when its countdown is at or below zero, then reloads it from
 * its delay. Frames are read into the shared workPicture and unpacked through module buffers such
 * as unpackStore, so each frame is used before the next read. The scene setup functions create and
 * drop the actor sprites and reset this state.
 */
#include "game/Passes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Compositor.h"
#include "engine/Drawing.h"
#include "engine/Files.h"
#include "engine/Geometry.h"
#include "engine/Pixels.h"
#include "engine/Sprites.h"
#include "game/GameFlow.h"
#include "game/HeroPass.h"
#include "game/Resources.h"
#include "game/StoryCommands.h"
#include "game/WorkPool.h"
#include "scene/Actors.h"
#include "scene/Elements.h"
#include "scene/FilmPlayer.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/HotSpots.h"
#include "scene/Insertions.h"
#include "scene/Path.h"
#include "scene/Scene.h"
#include "scene/WalkArea.h"
#include "script/AnimaState.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "sound/Effects.h"

// Sound cues of each animation, filled in order by AddAnimaSoundCue; animaCueCount is the number
// in use, set back to 0 for each scene.
AnimaSoundCue animaCues[MAX_ANIMAS][MAX_ANIMA_CUES];
int16_t animaCueCount[MAX_ANIMAS];
// The value animaCountdown is reloaded with after each step of the animation.
int16_t animaDelay[MAX_ANIMAS];
// Direction of frame and position stepping: a negative value steps by -1, any other value by +1;
// reset to 1 per scene.
int16_t animaStep[MAX_ANIMAS];
// The recorded position list used by modes 3 and 4 and matched by sound cues; for a film, frame
// recList + 1 holds the stream.
int16_t animaRecList[MAX_ANIMAS];
int16_t animaRecPos[MAX_ANIMAS];
// Macro action ended when the animation is released; -1 when there is none.
int16_t animaOwner[MAX_ANIMAS];
// Frame last drawn, so an unchanged frame is not redrawn; -1 forces the next draw.
int16_t animaShownFrame[MAX_ANIMAS];
// One-shot stop: when the next list position equals animaStopPosition, the animation stops with
// its state saved and the flag clears.
uint8_t animaStopAtPosition[MAX_ANIMAS];
int16_t animaStopPosition[MAX_ANIMAS];
// One-shot stop at the next negative entry of the position list.
uint8_t animaStopOnNegative[MAX_ANIMAS];
AnimaSavedState animaSaved[MAX_ANIMAS];
// Index of the only animation the film state below belongs to; FilmAnimaStep does nothing for any
// other, and -1 means none.
int16_t filmAnima = -1;
// The stream is borrowed from the animation's frame table, not owned here.
const uint8_t* filmAnimaStream = nullptr;
uint32_t filmAnimaStreamBytes = 0;
uint32_t filmAnimaReadPos = 0;
int32_t filmAnimaFrameCounter = 0;
int32_t filmAnimaFrameTotal = 0;
int16_t filmAnimaWidth = 0, filmAnimaHeight = 0;
int16_t filmAnimaRectX = 0, filmAnimaRectY = 0, filmAnimaRectW = 0, filmAnimaRectH = 0;
// Mix level 0..32 passed to DrawPictureAt while a fade runs; 32 is full.
int16_t filmMixLevel = 32;
// Added to the level on each drawn frame while fading: -8 takes 32 to 0 in four frames.
int16_t filmMixStep = 0;
uint8_t filmMixFading = 0;
// Requests a fade out over the film's last frames; cleared when the level reaches 0.
uint8_t filmMixOutAtEnd = 0;
// One-frame request to redraw standing shadows at their last places; ActorPasses clears it after
// every pass has run.
uint8_t shadowRedrawRequested = 0;

namespace {

// Caps on the film size: the header's width and height are clamped to these.
constexpr int FILM_MAX_W = 640;
constexpr int FILM_MAX_H = 480;
// Header: frame count at byte 4, width at 6, height at 8, as little-endian 16-bit values; the
// first chunk follows at byte 20.
constexpr size_t FILM_HEADER_BYTES = 20;
// Chunk header: the type in byte 0 and a 32-bit length at byte 2 that includes these 6 bytes.
constexpr size_t CHUNK_HEADER_BYTES = 6;

// Scratch for unpacked palette pictures, shared by person and animation drawing; 4096 bytes of
// slack past a 640 x 480 picture.
alignas(4) uint8_t unpackStore[PbmPictureBytes(640, 480) + 4096];
// The film's current 16-bit frame, rows filmAnimaWidth wide; delta chunks change it in place, so
// it carries over from frame to frame.
uint16_t filmFrame[FILM_MAX_W * FILM_MAX_H];
uint16_t filmPalette[256];
// A run-length chunk is unpacked here before its delta decode.
alignas(4) uint8_t filmUnpack[FILM_MAX_W * FILM_MAX_H * 2 + 65536];

PbmPicture* Unpacked() { return reinterpret_cast<PbmPicture*>(unpackStore); }

// Counts are clamped so every loop stays inside the fixed arrays, even when a count is negative or
// too large.
int PersonTotal() { return std::clamp<int>(personCount, 0, MAX_PERSONS); }
int AnimaTotal() { return std::clamp<int>(animaCount, 0, MAX_ANIMAS); }

// Little-endian reads at any byte offset.
uint16_t U16At(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The light factor of an actor at (x, y) drawn at scale s: the nearest light
// within 300 x s brightens it above brightnessBase.
float ActorLightFactor(float x, float y, float s) {
    // Starts at 1000, so with no light a scale above 3.33 is still brightened. Example at s = 1:
    // threshold 300, a light 100 away gives brightnessBase + 200 / 300.
    int32_t nearest = 1000;
    const int n = std::clamp<int>(lightCount, 0, MAX_LIGHTS);
    for (int i = 0; i < n; ++i)
        nearest = std::min(nearest, PerspectiveDistance(TruncToI32(x), TruncToI32(y), lightX[i], lightY[i]));
    const int32_t threshold = TruncToI32(double(s) * 300.0);
    if (threshold > 0 && nearest < threshold) return brightnessBase + float(threshold - nearest) / float(threshold);
    return brightnessBase;
}

// The stored frame copied into workPicture and its palette darkened; null
// when the frame is missing or does not fit.
PbmPicture* TintedCopy(const void* frame, uint32_t bytes, float factor) {
    // Rejects a missing frame, one shorter than a header, or one too large for workPicture.
    if (!frame || !workPicture || bytes < PBM_HEADER_BYTES || bytes > WORK_PICTURE_BYTES) return nullptr;
    // The copy keeps the stored frame's palette unchanged when it is darkened.
    std::memcpy(workPicture, frame, bytes);
    auto* pbm = reinterpret_cast<PbmPicture*>(workPicture);
    // A factor of 1 or more leaves the palette as stored.
    if (factor < 1.0f) DarkenPalette(pbm, factor);
    return pbm;
}

// An archive member read into workPicture; its size, or 0.
uint32_t ReadIntoWork(int32_t pak, const char* name) {
    // Overwrites workPicture; 0 when the archive is closed, the member is missing, too small or
    // too large, or the load reports a non-zero result.
    if (pak < 0 || !workPicture) return 0;
    const int32_t size = GetPakFileSize(pak, name);
    if (size < int32_t(PBM_HEADER_BYTES) || size_t(size) > WORK_PICTURE_BYTES) return 0;
    return LoadPakFile(pak, name, workPicture, uint32_t(size)) == 0 ? uint32_t(size) : 0;
}

// The archive of a scene's insertion frames: the data archive when open.
int32_t SceneFramePak() { return sceneDataPakOpen && sceneDataPak >= 0 ? sceneDataPak : scenePak; }

// The step of a scale as the shrinking routines take it, mirrored by sign.
void ShrinkStep(float s, int16_t mirror, uint16_t& fraction, int16_t& whole) {
    // The step is 65535 / s. Example: s = 0.5 gives 131070, fraction 0, whole 2; s = 0.8 gives
    // 81918, fraction 16383, whole 1. A negative mirror negates whole.
    const uint32_t step = uint32_t(TruncToI32(65535.0 / double(s)));
    fraction = uint16_t(step % 65535u);
    whole = int16_t(int32_t(step / 65535u) * (mirror < 0 ? -1 : 1));
}

// Shrinks an unpacked palette picture into a 16-bit picture buffer of the
// given capacity; false when it does not fit.
bool ShrinkInto(const PbmPicture* pbm, float s, int16_t mirror, Picture* dst, size_t capacity) {
    // Written as !(s > 0) so zero, negative and NaN scales are all rejected.
    if (!(s > 0.0f)) return false;
    // Target size is the source size times s, truncated: 200 x 100 at 0.5 gives 100 x 50.
    const int32_t w = TruncToI32(double(pbm->width) * s), h = TruncToI32(double(pbm->height) * s);
    if (w <= 0 || h <= 0 || PictureBytes(uint32_t(w), uint32_t(h)) > capacity) return false;
    uint16_t fraction;
    int16_t whole;
    ShrinkStep(s, mirror, fraction, whole);
    dst->width = uint16_t(w);
    dst->height = uint16_t(h);
    ShrinkPbm(int16_t(w), int16_t(h), fraction, whole, pbm, dst->pixels);
    return true;
}

// A negative effectSound means the line has no sound. Scene lines play it as an effect; other
// lines play the speech named by cueName, and nothing when that name is empty.
void PlayLineSound(const InsertionLine& line, bool scene) {
    if (line.effectSound < 0) return;
    // Both kinds of sound are capped at volume 64.
    const uint16_t volume = std::min<uint16_t>(line.effectVolume, 64);
    if (!scene && !line.cueName[0]) return;
    ForEachCueSide(uint16_t(line.effectChannel), [&](uint8_t side) {
        if (scene) {
            PlaySoundEffect(side, line.effectSound, volume, 0);
            return;
        }
        char name[INSERTION_FRAME_NAME_SIZE];
        // The copy is forced to end in a zero byte before it is used as a name.
        std::memcpy(name, line.cueName, sizeof name);
        name[sizeof name - 1] = 0;
        PlaySpeech(side, name, volume, 1);
    });
}

// Line indices outside the insertion table end an insertion instead of reading past it.
bool ValidLine(int16_t i) { return i >= 0 && i < MAX_INSERTION_LINES; }

// ---- Depth order of a person's sprite, as the hero's ----
int16_t PersonOfSprite(uint16_t id) {
    // Linear search of the persons in use; -1 when the sprite is no person's.
    for (int p = 0; p < PersonTotal(); ++p)
        if (personSprite[p] == id) return int16_t(p);
    return -1;
}

// Shadow sprites are left out of depth sorting; NO_SPRITE never matches an empty shadow slot.
bool IsShadowSprite(uint16_t id) {
    if (id == NO_SPRITE) return false;
    for (uint16_t s : heroShadowSprite)
        if (s == id) return true;
    for (uint16_t s : personShadowSprite)
        if (s == id) return true;
    return id == freeShadowSprite;
}

// Negative places call SpriteBackward that many times, positive ones SpriteForward; 0 does
// nothing.
void MoveSpriteBy(uint16_t id, int places) {
    for (int k = 0; k < std::abs(places); ++k) places < 0 ? SpriteBackward(id) : SpriteForward(id);
}

// Only persons marked for priority checks are sorted, against a local copy of at most 100
// overlapped ids.
void ResortPersonSprite(int16_t p) {
    if (!personCheckPriority[p] || overlappedCount <= 0) return;
    const uint16_t own = personSprite[p];
    const int16_t count = std::min<int16_t>(overlappedCount, 100);
    int16_t ids[100];
    std::copy_n(overlappedSprites, count, ids);
    const float py = personY[p];
    for (int16_t i = 0; i < count; ++i) {
        const uint16_t id = uint16_t(ids[i]);
        if (id == own || id == cursorLayer || id == heldItemLayer || IsShadowSprite(id)) continue;
        // Both list places are looked up again for each id, since earlier moves change them.
        const int16_t me = FindSprite(own), other = FindSprite(id);
        if (me < 0 || other < 0) continue;
        float otherY;
        bool actor = true;
        if (id == heroSprite) {
            otherY = heroY;
        } else if (const int16_t q = PersonOfSprite(id); q >= 0) {
            otherY = personY[q];
        } else {
            actor = false;
            otherY = 0;
        }
        if (actor) {
            // Between actors, the one with smaller y is moved to the other's place when it sits
            // after it, the one with larger y when it sits before it; equal y leaves the order.
            // Example: me = 5, other = 3, smaller y: two SpriteBackward calls.
            if (py < otherY && me > other) MoveSpriteBy(own, other - me);
            else if (otherY < py && me < other) MoveSpriteBy(own, other - me);
            continue;
        }
        // Other sprites count only as active obstacle elements; above the top and not below the
        // bottom puts the person before it, below and not above puts it after it, and any other
        // case leaves the order.
        const int16_t el = FindElementById(int16_t(id));
        if (el < 0 || el >= MAX_ELEMENTS || !obstacleActive[el]) continue;
        const int32_t x = TruncToI32(personX[p]), y = TruncToI32(py);
        if (IsAboveObstacleTop(x, y, el) && !IsBelowObstacleBottom(x, y, el)) {
            if (me > other) MoveSpriteBy(own, other - me);
        } else if (IsBelowObstacleBottom(x, y, el) && !IsAboveObstacleTop(x, y, el)) {
            if (me < other) MoveSpriteBy(own, other - me);
        }
    }
}

// A person's frame on its sprite at (x - hot x s, y - hot y s).
void DrawPersonFrame(int16_t p, const void* frame, uint32_t bytes, int16_t hotX, int16_t hotY, float s,
                     int16_t mirror) {
    // A person without a sprite draws nothing; the light factor is stored on the person even when
    // the frame is then rejected.
    const uint16_t sprite = personSprite[p];
    if (sprite == NO_SPRITE) return;
    personLightFactor[p] = ActorLightFactor(personX[p], personY[p], s);
    const PbmPicture* packed = TintedCopy(frame, bytes, personLightFactor[p]);
    if (!packed) return;
    // An insertion frame may be larger than every walk frame the buffer was
    // sized for: the buffer grows (once) to hold it, but never for a header
    // that its own stream or the largest picture cannot fill.
    if (!PackedPbmFits(packed, bytes)) return;
    const uint32_t sw = uint32_t(std::max(TruncToI32(packed->width * double(s)), 0)),
                   sh = uint32_t(std::max(TruncToI32(packed->height * double(s)), 0));
    // The scaled path stores the shrunk 16-bit picture; the other stores the unpacked palette
    // picture and leaves scaling to the sprite.
    if (personScaledDraw[p] && !PictureSizeFits(sw, sh)) return;
    const size_t need = personScaledDraw[p] ? PictureBytes(sw, sh) : PbmPictureBytes(packed->width, packed->height);
    if (need > personScaledBufferBytes[p]) {
        // The buffer is reallocated under the display lock because the sprite may point at it; on
        // failure the old buffer stays and the frame is skipped.
        DisplayLockGuard lock;
        void* grown = std::realloc(personScaledBuffer[p], need);
        if (!grown) return;
        personScaledBuffer[p] = grown;
        personScaledBufferBytes[p] = uint32_t(need);
        const int16_t i = FindSprite(sprite);
        if (i >= 0) sprites[i].picture = grown;  // never left pointing at the freed buffer
    }
    auto* buffer = static_cast<uint8_t*>(personScaledBuffer[p]);
    if (!buffer) return;
    // Top-left from the hot spot: x = 300, hotX = 40, s = 0.5 gives 280.
    const int16_t x = TruncToI16(personX[p] - float(hotX) * s), y = TruncToI16(personY[p] - float(hotY) * s);
    if (personScaledDraw[p]) {
        // Unpacks into unpackStore, then shrinks into the person's buffer; the sprite gets the
        // already sized picture with the 16.0f scale used for every 16-bit picture here.
        if (UnpackRlePbm(reinterpret_cast<const uint8_t*>(packed), bytes, unpackStore, sizeof unpackStore) <
            int32_t(PBM_HEADER_BYTES))
            return;
        auto* pic = reinterpret_cast<Picture*>(buffer);
        if (!ShrinkInto(Unpacked(), s, mirror, pic, personScaledBufferBytes[p])) return;
        MoveSprite(sprite, x, y, pic, 16.0f);
    } else {
        // Unpacks straight into the person's buffer; the sprite scales it, and a negative scale
        // mirrors it.
        if (UnpackRlePbm(reinterpret_cast<const uint8_t*>(packed), bytes, buffer, personScaledBufferBytes[p]) <
            int32_t(PBM_HEADER_BYTES))
            return;
        MoveSprite(sprite, x, y, buffer, mirror < 0 ? -s : s);
    }
}

void PersonShadowStep(int16_t p) {
    // The shadow sits at the feet offset scaled by the person's scale; skipped when shadows are
    // off or the person has a special shadow.
    if (!heroShadowsOn || personSpecialShadow[p]) return;
    DrawPersonShadow(p, TruncToI16(personX[p] + float(personFeetOffsetX[p]) * personScale[p]),
                     TruncToI16(personY[p] + float(personFeetOffsetY[p]) * personScale[p]));
}

// Truncates, then clamps to the volume range 0..64.
int16_t Volume(double v) { return int16_t(std::clamp(TruncToI32(v), 0, 64)); }

}  // namespace

// ---------------------------------------------------------------- hero insertion

void HeroInsertionPass() {
    // Each due call shows one line of the insertion, then advances heroInsertionLine.
    if (!heroInsertionRunning || heroStepCountdown.load() > 0) return;
    const bool scene = heroInsertionIsScene != 0;
    const int16_t i = heroInsertionLine;
    // The end comes before the line's sound: a line past the section is
    // another section's.
    if (i >= heroInsertionEnd || !ValidLine(i)) {
        heroInsertionRunning = 0;
        // A scene insertion only ends its owner's macro action.
        if (scene) {
            EndMacroAction(heroInsertionOwner);
            return;
        }
        // A global insertion's end clears the idle state, returns to scene mode and zeroes the
        // slap and shoot variables.
        idleAnimationRunning = 0;
        heroInsertionIsScene = 1;
        SetVariable(slapVarIndex, 0);
        SetVariable(shootVarIndex, 0);
        if (heroActionState == HERO_ACTION_REPEAT_SLAP) {
            // The repeated slap restarts by facing and heroSpritesW; any other facing restarts
            // nothing.
            const char* name = nullptr;
            if (heroFacing == FACING_PROFILE) name = heroSpritesW ? "BWPRO1" : "BOPRO1";
            else if (heroFacing == FACING_DIAG_FRONT) name = heroSpritesW ? "BW34P1" : "BO34P1";
            else if (heroFacing == FACING_DIAG_BACK) name = heroSpritesW ? "BW34T1" : "BO34T1";
            if (name) RunGlobalInsertion(name, heroMirror, 1.0f);
        } else if (heroActionState == HERO_ACTION_RUNNING) {
            // Only a waiting gesture's end is awaited. An idle gesture's, or a
            // SLAP's that nobody waits for, must not end the wait of the next
            // PICKUP or GIVE before that one has played.
            heroActionState = HERO_ACTION_ENDED;
        }
        return;
    }
    const InsertionLine& line = insertionLines[i];
    PlayLineSound(line, scene);
    // The mirrored offset is used only when the mirror is exactly -1.
    const int16_t ox = heroInsertionMirror == -1 ? line.offsetXMirrored : line.offsetX;
    const int16_t oy = line.offsetY;
    // Reloaded before the frame is read, so the delay counts from this line.
    heroStepCountdown.store(heroStepDelay);

    const uint32_t bytes = ReadIntoWork(scene ? SceneFramePak() : globalPak, line.frameName);
    // Scene lines use heroScale unless fullHeroScale; global lines use heroScale x
    // heroInsertionScale clamped to 0.1..1, so 0.8 x 1.5 gives 1.0.
    float s = fullHeroScale ? 1.0f : heroScale;
    if (!scene) s = std::clamp(heroScale * heroInsertionScale, 0.1f, 1.0f);
    // The frame's top-left; the shadows' places are given within the frame.
    const float left = heroX - float(ox) * s + 0.5f, top = heroY - float(oy) * s + 0.5f;
    if (bytes > 0 && heroSprite != NO_SPRITE) {
        auto* pbm = reinterpret_cast<PbmPicture*>(workPicture);
        // Darkening works on the fresh copy in workPicture, never on a stored frame.
        if (lightFactor < 1.0f) DarkenPalette(pbm, lightFactor);
        // Unpacked, then shrunk even at scale 1; when either step fails the sprite keeps its
        // previous picture.
        if (UnpackRlePbm(reinterpret_cast<const uint8_t*>(workPicture), bytes, reinterpret_cast<uint8_t*>(heroUnpackBuffer),
                         HERO_UNPACK_BYTES) >= int32_t(PBM_HEADER_BYTES) &&
            ShrinkInto(heroUnpackBuffer, s, heroInsertionMirror, heroFrameBuffer, HERO_FRAME_BYTES)) {
            MoveSprite(heroSprite, TruncToI16(left), TruncToI16(top), heroFrameBuffer, 16.0f);
            heroShownInScene = 1;
            ResortHeroSprite();
        }
    }
    if (heroShadowsOn && !idleAnimationRunning) {
        // Shadow places are in frame pixels; a coordinate of 1000 or more hides that slot.
        const int16_t fx[2] = {line.figure0X, line.figure1X}, fy[2] = {line.figure0Y, line.figure1Y};
        for (uint8_t slot = 0; slot < HERO_SHADOW_SLOTS; ++slot) {
            if (fx[slot] < 1000)
                DrawHeroShadow(heroFacing, heroMirror, TruncToI16(left + float(fx[slot]) * s),
                               TruncToI16(top + float(fy[slot]) * s), slot, -1, -1, -1);
            else
                HideHeroShadow(slot);
        }
    }
    // Stop ends after this line and resumes the owner's macro; first-only ends after it without
    // resuming. Both flags clear.
    if (heroInsertionStop || heroInsertionFirstOnly) {
        heroInsertionRunning = 0;
        if (heroInsertionStop) ResumeMacro(heroInsertionOwner);
        heroInsertionStop = heroInsertionFirstOnly = 0;
    }
    ++heroInsertionLine;
}

void HeroShadowRedraw() {
    // Only a standing hero with shadows on redraws them, at the places last drawn; slot 1 only
    // when it was shown.
    if (!shadowRedrawRequested || heroInsertionRunning || !heroShadowsOn || heroWalking) return;
    DrawHeroShadow(heroFacing, heroMirror, heroShadowLastX[0], heroShadowLastY[0], 0, -1, -1, -1);
    if (heroShadowShown[1]) DrawHeroShadow(heroFacing, heroMirror, heroShadowLastX[1], heroShadowLastY[1], 1, -1, -1, -1);
}

// ---------------------------------------------------------------- persons

namespace {

// Where each person was drawn last: a standing person that a script placed
// or gave a fixed frame is drawn once there (nothing else would show it).
float drawnX[MAX_PERSONS], drawnY[MAX_PERSONS];
// -1 when no fixed frame was shown; everDrawn is 0 for each new scene.
int16_t drawnFrame[MAX_PERSONS];
uint8_t everDrawn[MAX_PERSONS];

void NoteStandingChange(int16_t p) {
    // Only a standing person without an insertion is checked; walking persons are drawn by their
    // own steps.
    if (personWalking[p] || personInsertionRunning[p]) return;
    const int16_t frame = personShowsFixedFrame[p] ? personFixedFrame[p] : int16_t(-1);
    // Nothing changed since the last draw, so nothing is forced.
    if (everDrawn[p] && personX[p] == drawnX[p] && personY[p] == drawnY[p] && frame == drawnFrame[p]) return;
    // A person the script hid stays hidden until it walks.
    const int16_t i = FindSprite(personSprite[p]);
    if (everDrawn[p] && (i < 0 || !sprites[i].visible)) return;
    // Forces one draw in PersonWalkPass whatever the countdown.
    personForcedRedraw[p] = 1;
}

void NoteDrawn(int16_t p) {
    // Records what NoteStandingChange compares against on the next frame.
    drawnX[p] = personX[p];
    drawnY[p] = personY[p];
    drawnFrame[p] = personShowsFixedFrame[p] ? personFixedFrame[p] : int16_t(-1);
    everDrawn[p] = 1;
}

}  // namespace

void PersonWalkPass() {
    // A person is drawn when its walk step is due or a redraw is forced.
    for (int16_t p = 0; p < PersonTotal(); ++p) {
        NoteStandingChange(p);
        const bool due = personWalking[p] && personInsertionCountdown[p].load() <= 0 && !personInsertionRunning[p];
        if (!due && !personForcedRedraw[p]) continue;
        const bool walks = personWalking[p] != 0;
        // Reloaded even for a forced redraw, so a standing person's redraw also delays the next
        // step.
        personInsertionCountdown[p].store(int16_t(std::clamp<int32_t>(personStepDelay[p], 0, INT16_MAX)));
        const int32_t dx = std::abs(TruncToI32(double(personTargetX[p]) - personX[p]));
        const int32_t dy = std::abs(TruncToI32(double(personTargetY[p]) - personY[p]));
        // Arrival: close enough, or the last step went past the target (a
        // step longer than the tolerance would otherwise walk on for ever).
        const bool passed = personPrevDistX[p] != 10000 &&
                            ((dx > personPrevDistX[p] && dy >= personPrevDistY[p]) ||
                             (dx >= personPrevDistX[p] && dy > personPrevDistY[p]));
        // Arrival also ends the walk's macro action; that frame draws without a step.
        if (walks && ((dx < 10 && dy < 5) || passed)) {
            personWalking[p] = 0;
            EndMacroAction(personWalkOwner[p]);
            personWalkOwner[p] = -1;
            personPrevDistX[p] = personPrevDistY[p] = 10000;
        } else {
            personPrevDistX[p] = int16_t(std::min(dx, 10000));
            personPrevDistY[p] = int16_t(std::min(dy, 10000));
        }
        personScale[p] = PersonPerspectiveScale(p);
        const float s = personScale[p];
        // The step is scaled by perspective: a step of 8 at scale 0.5 moves 4 pixels.
        if (personWalking[p]) {
            personX[p] += personStepX[p] * s;
            personY[p] += personStepY[p] * s;
            if (!inputLockedByMacro && personKeepsDistance[p])
                StepAsideFromPerson(TruncToI16(personX[p]), TruncToI16(personY[p]), p);
        }
        // A direction or frame out of range falls back to 0.
        int16_t d = personDirection[p];
        if (d < 0 || d >= PERSON_DIRECTIONS) d = 0;
        const int16_t frames = std::clamp<int16_t>(personFramesPerDirection[p], 0, MAX_PERSON_FRAMES);
        int16_t f = personShowsFixedFrame[p] ? personFixedFrame[p] : personFrameIndex[p];
        if (f < 0 || f >= frames) f = 0;
        if (frames > 0) {
            const int16_t* hot = personFrameInfo[p][d][f];
            const int16_t mirror = personMirror[p];
            // hot[0] is the hot x, hot[1] the mirrored hot x, hot[2] the hot y.
            DrawPersonFrame(p, personFrames[p][d][f], personFrameSizes[p][d][f], mirror < 0 ? hot[1] : hot[0], hot[2],
                            s, mirror);
            // Frame cues are indexed by frame only, for every direction.
            const PersonFrameCue& cue = personFrameCues[p][f];
            if (cue.sound >= 0) {
                // Panned across the view: volume 64, s = 1, scroll 0, x = 160 gives 48 on side 1
                // and 16 on side 2.
                const double scroll = sceneScrollX.load(), x = personX[p];
                PlaySoundEffect(1, cue.sound, uint16_t(Volume(cue.volume * s * (640.0 - x + scroll) / (scroll + 640.0))), 0);
                PlaySoundEffect(2, cue.sound, uint16_t(Volume(cue.volume * s * x / (scroll + 640.0))), 0);
            }
            ResortPersonSprite(p);
        }
        PersonShadowStep(p);
        NoteDrawn(p);
        // Advances after drawing, wrapping either way; a fixed frame never advances.
        if (!personShowsFixedFrame[p] && frames > 0) {
            if (personPlaysBackward[p]) personFrameIndex[p] = personFrameIndex[p] <= 0 ? int16_t(frames - 1) : int16_t(personFrameIndex[p] - 1);
            else personFrameIndex[p] = personFrameIndex[p] + 1 >= frames ? int16_t(0) : int16_t(personFrameIndex[p] + 1);
        }
        personForcedRedraw[p] = 0;
    }
}

void PersonInsertionPass() {
    for (int16_t p = 0; p < PersonTotal(); ++p) {
        // A person without an insertion only redraws its standing shadow on request.
        if (!personInsertionRunning[p]) {
            if (shadowRedrawRequested && !personWalking[p] && heroShadowsOn && !personSpecialShadow[p])
                DrawPersonShadow(p, personShadowLastX[p], personShadowLastY[p]);
            continue;
        }
        if (personInsertionCountdown[p].load() > 0) continue;
        const int16_t i = personInsertionLine[p];
        // As for the hero, the end is found on the call after the last line, and the owner's macro
        // action ends.
        if (i >= personInsertionEnd[p] || !ValidLine(i)) {
            personInsertionRunning[p] = 0;
            EndMacroAction(personInsertionOwner[p]);
            personInsertionOwner[p] = -1;
            continue;
        }
        const InsertionLine& line = insertionLines[i];
        PlayLineSound(line, true);
        // Any negative mirror counts as -1, anything else as 1.
        const int16_t mirror = personInsertionMirror[p] < 0 ? -1 : 1;
        const int16_t ox = mirror < 0 ? line.offsetXMirrored : line.offsetX;
        personInsertionCountdown[p].store(int16_t(std::clamp<int32_t>(personStepDelay[p], 0, INT16_MAX)));
        const uint32_t bytes = ReadIntoWork(SceneFramePak(), line.frameName);
        if (bytes > 0) {
            // DrawPersonFrame copies its frame into workPicture; this copy keeps source and
            // destination apart, since the frame was just read there.
            alignas(4) static uint8_t frameCopy[PbmPictureBytes(640, 480) + 4096];
            if (bytes <= sizeof frameCopy) {
                std::memcpy(frameCopy, workPicture, bytes);
                // Full-scale persons draw insertion frames at 1, others at their last perspective
                // scale.
                const float s = personFullScale[p] ? 1.0f : personScale[p];
                DrawPersonFrame(p, frameCopy, bytes, ox, line.offsetY, s, mirror);
                ResortPersonSprite(p);
            }
        }
        PersonShadowStep(p);
        // Same stop and first-only handling as the hero's.
        if (personInsertionStop[p] || personInsertionFirstOnly[p]) {
            personInsertionRunning[p] = 0;
            if (personInsertionStop[p]) ResumeMacro(personInsertionOwner[p]);
            personInsertionStop[p] = personInsertionFirstOnly[p] = 0;
        }
        ++personInsertionLine[p];
    }
}

// ---------------------------------------------------------------- animations

bool AddAnimaSoundCue(int16_t a, const AnimaSoundCue& cue) {
    // Rejects a bad index or a full cue list and returns false.
    if (a < 0 || a >= MAX_ANIMAS || animaCueCount[a] < 0 || animaCueCount[a] >= MAX_ANIMA_CUES) return false;
    animaCues[a][animaCueCount[a]++] = cue;
    return true;
}

void StopAnimaSaved(int16_t a, int16_t frame) {
    // Stops without ending the owner's macro action, unlike ReleaseAnima; the saved frame is the
    // one given.
    if (a < 0 || a >= MAX_ANIMAS) return;
    animaSaved[a] = AnimaSavedState{animaDelay[a], animaCountdown[a].load(), animaMode[a], animaStep[a], frame,
                                    animaRecList[a], animaRecPos[a]};
    animaRunning[a] = 0;
}

namespace {

// Stops the animation and ends its owner's macro action.
void ReleaseAnima(int16_t a) {
    animaRunning[a] = 0;
    EndMacroAction(animaOwner[a]);
    animaOwner[a] = -1;
}

// Reads the stream header: frame count, size; the chunks start at byte 20.
bool RestartFilmStream() {
    // Rewinds to the first chunk; the frame total is not clamped and filmFrame is kept.
    if (!filmAnimaStream || filmAnimaStreamBytes < FILM_HEADER_BYTES) return false;
    filmAnimaFrameTotal = U16At(filmAnimaStream + 4);
    filmAnimaWidth = int16_t(std::min<int>(U16At(filmAnimaStream + 6), FILM_MAX_W));
    filmAnimaHeight = int16_t(std::min<int>(U16At(filmAnimaStream + 8), FILM_MAX_H));
    filmAnimaReadPos = FILM_HEADER_BYTES;
    filmAnimaFrameCounter = 0;
    return true;
}

// The frame (or its sub-rectangle) as a picture in the animation's work
// buffer; null when it does not fit.
Picture* FilmPicture(int16_t a, bool whole) {
    // The rectangle is clamped into the frame: width 320, x = 300, w = 50 gives w = 20.
    auto* pic = static_cast<Picture*>(animaWorkBuffer[a]);
    if (!pic) return nullptr;
    int x = whole ? 0 : filmAnimaRectX, y = whole ? 0 : filmAnimaRectY;
    int w = whole ? filmAnimaWidth : filmAnimaRectW, h = whole ? filmAnimaHeight : filmAnimaRectH;
    x = std::clamp(x, 0, int(filmAnimaWidth));
    y = std::clamp(y, 0, int(filmAnimaHeight));
    w = std::clamp(w, 0, filmAnimaWidth - x);
    h = std::clamp(h, 0, filmAnimaHeight - y);
    if (w <= 0 || h <= 0 || PictureBytes(uint32_t(w), uint32_t(h)) > animaWorkBufferBytes[a]) return nullptr;
    pic->width = uint16_t(w);
    pic->height = uint16_t(h);
    // Copies rows from filmFrame, stride filmAnimaWidth, into the work buffer's picture.
    CopyRect(int16_t(x), int16_t(y), int16_t(w), int16_t(h), uint16_t(filmAnimaWidth), filmFrame, 0, 0, uint16_t(w),
             pic->pixels);
    return pic;
}

// An animation that drives the hero's shadow moves it along its shadow set.
void FilmShadowStep(int16_t a, int ex, int ey) {
    // Only a film driving the hero's shadow moves it, by the shadow set's per-frame offsets plus
    // the element and rectangle origin.
    if (!animaDrivesShadow[a] || animaShadowPerson[a] != HERO_PERSON) return;
    const int16_t set = animaShadowSet[a];
    if (set < 0 || set >= MAX_ANIMAS) return;
    const int16_t k = animaShadowCounter[a];
    // Past the set's frames the film stops driving the shadow, and the special shadow ends; slot 0
    // hides only when animaShadowValue is set.
    if (k >= animaFrameCount[set] || k >= MAX_ANIMA_FRAMES || k < 0) {
        animaDrivesShadow[a] = 0;
        heroSpecialShadow = 0;
        if (animaShadowValue[a]) HideHeroShadow(0);
        return;
    }
    DrawHeroShadow(heroFacing, heroMirror, int16_t(ex + animaFrameDx[set][k] + filmAnimaRectX),
                   int16_t(ey + animaFrameDy[set][k] + filmAnimaRectY), 0, -1, -1, -1);
    ++animaShadowCounter[a];
}

// One frame of the stream: chunks up to and including a picture chunk.
void FilmAnimaStep(int16_t a) {
    const int16_t e = animaElement[a];
    // The frame trigger fires with the counter before this frame is decoded.
    if (filmAnima != a || !filmAnimaStream) return;
    FireAnimFrameTrigger(a, filmAnimaFrameCounter, animaRecList[a]);
    // Header byte 13 picks how the picture is placed.
    const uint8_t streamMode = filmAnimaStreamBytes > 13 ? filmAnimaStream[13] : 0;
    const int ex = (e >= 0 && e < MAX_ELEMENTS) ? elementX[e] : 0, ey = (e >= 0 && e < MAX_ELEMENTS) ? elementY[e] : 0;
    // Reads chunks until one picture chunk, or at most 64 chunks per call.
    for (int guard = 0; guard < 64; ++guard) {
        const uint32_t pos = filmAnimaReadPos;
        // A cut stream sets the counter to the total, so the end handling below runs.
        if (pos + CHUNK_HEADER_BYTES > filmAnimaStreamBytes) {
            filmAnimaFrameCounter = filmAnimaFrameTotal;  // a cut stream ends here
            break;
        }
        const uint8_t* chunk = filmAnimaStream + pos;
        const uint32_t len = U32At(chunk + 2);
        // The length includes the header and must fit in what remains.
        if (len < CHUNK_HEADER_BYTES || len > filmAnimaStreamBytes - pos) {
            filmAnimaFrameCounter = filmAnimaFrameTotal;
            break;
        }
        const uint8_t type = chunk[0];
        // The read position moves past the chunk before it is handled, so each continue goes on to
        // the next.
        filmAnimaReadPos = pos + len;
        // Palette: 768 bytes or more are 256 RGB triples; a shorter chunk holds 16-bit entries, as
        // many as fit.
        if (type == 4) {
            const uint32_t n = len - CHUNK_HEADER_BYTES;
            if (n >= 768) ConvertRgb24To565(chunk + CHUNK_HEADER_BYTES, filmPalette, 256);
            else
                for (uint32_t i = 0; i < 256 && 2 * i + 1 < n; ++i) filmPalette[i] = U16At(chunk + CHUNK_HEADER_BYTES + 2 * i);
            continue;
        }
        // Rectangle: four 16-bit values after the header; a shorter chunk leaves it unchanged.
        if (type == 3) {
            if (len >= CHUNK_HEADER_BYTES + 8) {
                filmAnimaRectX = int16_t(U16At(chunk + 6));
                filmAnimaRectY = int16_t(U16At(chunk + 8));
                filmAnimaRectW = int16_t(U16At(chunk + 10));
                filmAnimaRectH = int16_t(U16At(chunk + 12));
            }
            continue;
        }
        // Types above 4 are skipped; 0, 1 and 2 count as frames.
        if (type > 4) continue;
        const size_t pixels = size_t(filmAnimaWidth) * size_t(filmAnimaHeight);
        // Type 2 is run-length unpacked, then delta decoded; type 1 is delta decoded from the
        // chunk directly.
        if (type == 2) {
            const int32_t n = UnpackRleBlock(chunk + CHUNK_HEADER_BYTES, len - CHUNK_HEADER_BYTES, filmUnpack,
                                             sizeof filmUnpack);
            if (n > 0) DecodeFilmDelta(filmUnpack, size_t(n), filmFrame, pixels, filmPalette);
        } else if (type == 1) {
            DecodeFilmDelta(chunk + 2, len - 2, filmFrame, pixels, filmPalette);
        }
        ++filmAnimaFrameCounter;
        // A type 0 frame counts but draws nothing.
        if (type != 0) {
            const bool whole = streamMode == 2;
            if (whole) {
                filmAnimaRectX = filmAnimaRectY = 0;
            }
            Picture* pic = FilmPicture(a, whole);
            if (pic) {
                // Mode 2 shows the whole frame at the element; mode 3 shows the rectangle at the
                // element; others add the rectangle's origin.
                const int x = streamMode == 3 || whole ? ex : ex + filmAnimaRectX;
                const int y = streamMode == 3 || whole ? ey : ey + filmAnimaRectY;
                // While fading, the frame is also drawn at the mix level; reaching 0 ends the
                // fade-out request too.
                if (filmMixFading) {
                    filmMixLevel = int16_t(filmMixLevel + filmMixStep);
                    if (filmMixLevel >= 32) {
                        filmMixLevel = 32;
                        filmMixFading = 0;
                    } else if (filmMixLevel <= 0) {
                        filmMixLevel = 0;
                        filmMixFading = 0;
                        filmMixOutAtEnd = 0;
                    }
                    DrawPictureAt(filmMixLevel, pic, int16_t(x), int16_t(y));
                }
                // Only a picture sprite receives the film picture.
                const int16_t i = FindSprite(uint16_t(animaSprite[a]));
                if (i >= 0 && sprites[i].kind == SPRITE_KIND_PICTURE)
                    MoveSprite(uint16_t(animaSprite[a]), int16_t(x), int16_t(y), pic, 16.0f);
            }
        }
        // The fade-out starts four frames early, so four -8 steps take 32 to 0: with 100 frames it
        // starts at 96.
        if (filmAnimaFrameCounter + 4 >= filmAnimaFrameTotal && filmMixOutAtEnd && !filmMixFading) {
            filmMixFading = 1;
            filmMixStep = -8;
        }
        FilmShadowStep(a, ex, ey);
        break;
    }
    // Mode 5 plays once and releases; any other mode loops.
    if (filmAnimaFrameCounter >= filmAnimaFrameTotal) {
        if (animaMode[a] == 5) ReleaseAnima(a);
        else RestartFilmStream();
    }
}

void DrawAnimaFrame(int16_t a, int16_t f) {
    const int16_t e = animaElement[a];
    // Position is the element's place plus the frame's offset.
    if (e < 0 || e >= MAX_ELEMENTS || f < 0 || f >= MAX_ANIMA_FRAMES || uint16_t(animaSprite[a]) == NO_SPRITE) return;
    const void* frame = animaFrames[a][f];
    const uint32_t bytes = animaFrameBytes[a][f];
    if (!frame) return;
    const uint16_t sprite = uint16_t(animaSprite[a]);
    const int16_t x = int16_t(elementX[e] + animaFrameDx[a][f]), y = int16_t(elementY[e] + animaFrameDy[a][f]);
    auto* work = static_cast<uint8_t*>(animaWorkBuffer[a]);
    const int16_t i = FindSprite(sprite);
    if (i < 0) return;
    const float scale = sprites[i].scale;
    // A sprite draws the picture form it was made for: 16-bit pictures go
    // only to picture sprites, palette pictures only to palette sprites.
    const bool pictureSprite = sprites[i].kind == SPRITE_KIND_PICTURE;
    // 0xFFFF means no tint colour.
    if (animaDarkColour[a] != 0xFFFF) {
        if (!pictureSprite) return;
        // The scene under the frame tinted toward the colour by its alpha.
        const PbmPicture* pbm = static_cast<const PbmPicture*>(frame);
        // Frame 0 is used as an unpacked picture; later frames are unpacked into unpackStore.
        if (f > 0) {
            if (UnpackRlePbm(static_cast<const uint8_t*>(frame), bytes, unpackStore, sizeof unpackStore) <
                int32_t(PBM_HEADER_BYTES))
                return;
            pbm = Unpacked();
        }
        auto* pic = reinterpret_cast<Picture*>(work);
        if (!pic || PictureBytes(pbm->width, pbm->height) > animaWorkBufferBytes[a]) return;
        pic->width = pbm->width;
        pic->height = pbm->height;
        RedrawSpritesInRect(x, y, int16_t(pbm->width), int16_t(pbm->height), noControlScene ? 1 : 1000, 0, 0,
                            pbm->width, pic->pixels, sprite);
        TintByPbmAlpha(animaDarkColour[a], pbm, pic->pixels);
        MoveSprite(sprite, x, y, pic, 16.0f);
        return;
    }
    // Palette frames go only to palette sprites and keep the sprite's scale; later frames are
    // unpacked into the work buffer.
    if (animaKind[a] == ELEMENT_KIND_PBM) {
        if (pictureSprite) return;
        if (f == 0) {  // the element's own picture, unpacked at load
            MoveSprite(sprite, x, y, frame, scale);
            return;
        }
        if (!work || UnpackRlePbm(static_cast<const uint8_t*>(frame), bytes, work, animaWorkBufferBytes[a]) <
                         int32_t(PBM_HEADER_BYTES))
            return;
        MoveSprite(sprite, x, y, work, scale);
        return;
    }
    // A 16-bit frame is shown as stored.
    if (!pictureSprite) return;
    const auto* pic = static_cast<const Picture*>(frame);
    // Later frames need a 4-byte header and enough bytes for their size; frame 0 is not checked.
    if (f > 0 && (bytes < 4 || PictureBytes(pic->width, pic->height) > bytes)) return;
    MoveSprite(sprite, x, y, pic, 16.0f);
}

}  // namespace

void StartFilmAnima(int16_t a, int16_t recList) {
    if (a < 0 || a >= MAX_ANIMAS) return;
    // The stream is frame recList + 1: recList 0 reads frame 1, and a negative list leaves no
    // stream.
    const int f = recList + 1;
    // Takes the film slot from any other film animation.
    filmAnima = a;
    animaRecList[a] = recList;
    filmAnimaStream = (f > 0 && f < MAX_ANIMA_FRAMES) ? static_cast<const uint8_t*>(animaFrames[a][f]) : nullptr;
    filmAnimaStreamBytes = filmAnimaStream ? animaFrameBytes[a][f] : 0;
    if (animaWorkBuffer[a]) std::memset(animaWorkBuffer[a], 0, animaWorkBufferBytes[a]);
    std::fill(std::begin(filmFrame), std::end(filmFrame), uint16_t(0));
    filmAnimaRectX = filmAnimaRectY = filmAnimaRectW = filmAnimaRectH = 0;
    // A stream without a valid header is dropped, so FilmAnimaStep does nothing for it.
    if (!RestartFilmStream()) {
        filmAnimaStream = nullptr;
        filmAnimaStreamBytes = 0;
        filmAnimaFrameTotal = filmAnimaFrameCounter = 0;
    }
}

void ElementAnimaPass() {
    for (int16_t a = 0; a < AnimaTotal(); ++a) {
        if (!animaRunning[a] || animaCountdown[a].load() > 0) continue;
        const int16_t mode = animaMode[a];
        // The cue frame follows the mode: list position for 3 and 4, frame for 1 and 2, film
        // counter otherwise.
        const int32_t cueFrame = (mode == 3 || mode == 4) ? animaRecPos[a]
                                 : (mode == 1 || mode == 2) ? animaFrame[a]
                                                            : filmAnimaFrameCounter;
        for (int c = 0; c < std::clamp<int>(animaCueCount[a], 0, MAX_ANIMA_CUES); ++c) {
            const AnimaSoundCue& cue = animaCues[a][c];
            if (cue.frame != cueFrame || cue.recList != animaRecList[a]) continue;
            ForEachCueSide(uint16_t(cue.channel), [&](uint8_t side) {
                PlaySoundEffect(side, cue.sound, std::min<uint16_t>(cue.volume, 64), 0);
            });
            // Only the first matching cue plays.
            break;
        }
        // Reloaded before stepping, so the delay holds even when the animation is released below.
        animaCountdown[a].store(animaDelay[a]);

        if (animaIsFilm[a]) {
            FilmAnimaStep(a);
            continue;
        }
        int16_t f = animaFrame[a];
        // The current frame is drawn, then advanced for the next due call.
        if (f != animaShownFrame[a]) DrawAnimaFrame(a, f);
        animaShownFrame[a] = f;
        const int16_t count = std::clamp<int16_t>(animaFrameCount[a], 0, MAX_ANIMA_FRAMES);
        const int16_t step = animaStep[a] < 0 ? -1 : 1;
        // Mode 1 plays once and releases; mode 2 wraps: six frames stepping back from 0 go to 5.
        if (mode == 1 || mode == 2) {
            f = int16_t(f + step);
            if (f >= count) {
                if (mode == 1) {
                    ReleaseAnima(a);
                    continue;
                }
                f = 0;
            } else if (f < 0) {
                if (mode == 1) {
                    ReleaseAnima(a);
                    continue;
                }
                f = int16_t(count > 0 ? count - 1 : 0);
            }
            animaFrame[a] = f;
        } else if (mode == 3 || mode == 4) {
            // Modes 3 and 4 step through a recorded list of frame numbers counted from 1; 3
            // releases at either end, 4 wraps.
            const int16_t list = animaRecList[a];
            if (list < 0 || list >= MAX_REC_LISTS) {
                ReleaseAnima(a);
                continue;
            }
            const int16_t len = std::clamp<int16_t>(animaPositionCounts[a][list], 0, MAX_ANIMA_FRAMES);
            int16_t pos = int16_t(animaRecPos[a] + step);
            // Checked before wrapping, so only a position reached by the step itself stops.
            if (animaStopAtPosition[a] && pos == animaStopPosition[a]) {
                animaRecPos[a] = pos;
                animaStopAtPosition[a] = 0;
                StopAnimaSaved(a, int16_t(f - 1));
                continue;
            }
            if (pos >= len) {
                if (mode == 3) {
                    ReleaseAnima(a);
                    continue;
                }
                pos = 0;
            } else if (pos < 0) {
                if (mode == 3) {
                    ReleaseAnima(a);
                    continue;
                }
                pos = int16_t(len > 0 ? len - 1 : 0);
            }
            animaRecPos[a] = pos;
            // An empty list leaves the frame unchanged.
            if (len == 0) continue;
            int16_t entry = animaPositions[a][list][pos];
            if (entry < 0) {
                // A negative entry marks a stop point: -3 shows frame 2, and with the flag set the
                // state is saved with frame 1.
                entry = int16_t(-entry);
                if (animaStopOnNegative[a]) {
                    animaFrame[a] = int16_t(entry - 1);
                    animaStopOnNegative[a] = 0;
                    StopAnimaSaved(a, int16_t(entry - 2));
                    continue;
                }
            }
            animaFrame[a] = int16_t(entry - 1);
        }
    }
}

// ---------------------------------------------------------------- frame loop

void ActorPasses() {
    // The hero's insertion runs before its shadow redraw, which is skipped while an insertion
    // runs.
    HeroInsertionPass();
    HeroShadowRedraw();
    PersonWalkPass();
    PersonInsertionPass();
    ElementAnimaPass();
    // Cleared only after every pass has seen the request.
    shadowRedrawRequested = 0;
}

namespace {

// The game's shadow pictures and soft-edge tables, kept by the resource
// module, given to the scene layer.
void BindActorResources() {
    // Binds the stored shadow pictures and edge tables by pointer and size, without copying them.
    plainShadowFile = ShadowPictureFile{shadowPicture.bytes, shadowPicture.size};
    for (int f = 0; f < SHADOW_WALK_FACINGS; ++f)
        for (int i = 0; i < SHADOW_WALK_FRAMES; ++i)
            walkShadowFiles[f][i] = ShadowPictureFile{heroShadowFrames[f][i], heroShadowFrameBytes[f][i]};
    for (int n = 1; n <= 16; ++n) {
        // Rotation n maps backward through the turn table: n = 1 gives [3][3], n = 16 gives
        // [0][0].
        const int t = (16 - n) / 4, k = (16 - n) % 4;
        rotationShadowFiles[n - 1] = ShadowPictureFile{shadowTurnFrames[t][k], shadowTurnFrameBytes[t][k]};
    }
    // The last rotation shadow's size is its member's (its buffer is at least that long).
    static const void* sizedLast = nullptr;
    static uint32_t lastBytes = 0;
    // The member size is looked up only when the last rotation picture's pointer changes.
    if (shadowTurnLast != sizedLast) {
        const int32_t n = resourcePak >= 0 ? GetPakFileSize(resourcePak, "SHROT17.PBM") : -1;
        lastBytes = n > 0 ? uint32_t(n) : 0;
        sizedLast = shadowTurnLast;
    }
    rotationShadowFiles[16] = ShadowPictureFile{shadowTurnLast, shadowTurnLast ? lastBytes : 0};
    filmSoftEdges.edges = filmEdgeTables;
    // Fills only as many slots as both tables have.
    for (int s = 0; s < FILM_EDGE_TABLE_COUNT && s < FILM_SHADOW_SLOTS; ++s) {
        filmSoftEdges.shadows[s] = filmShadowPictures[s].bytes;
        filmSoftEdges.shadowBytes[s] = filmShadowPictures[s].size;
    }
}

}  // namespace

void AddSceneActorSprites() {
    // Resources are bound and state reset before the sprites are made.
    BindActorResources();
    ResetPassesForScene();
    ResetActorsForScene();
    DisplayLockGuard lock;
    // The hero sprite starts with an empty picture, so nothing shows before its first frame.
    heroFrameBuffer->width = heroFrameBuffer->height = 0;
    heroSprite = AddSprite(heroFrameBuffer, 900, 16.0f, sceneViewLeft, sceneViewTop, sceneViewRight, sceneViewBottom, 0);
    AddActorSprites();
    // A click names what it hit by these ids: the hero "NOLT", a person by
    // its name.
    namedHeroSprite = heroSprite;
    // Slots past personCount are set to NO_SPRITE so clicks never name them.
    for (int p = 0; p < MAX_PERSONS; ++p) namedPersonSprites[p] = p < personCount ? personSprite[p] : NO_SPRITE;
}

void DropSceneActorSprites() {
    // Dropped under the display lock; the ids are then cleared so nothing names a dropped sprite.
    DisplayLockGuard lock;
    if (heroSprite != NO_SPRITE) DropSprite(heroSprite);
    heroSprite = NO_SPRITE;
    DropActorSprites();
    namedHeroSprite = NO_SPRITE;
    for (uint16_t& id : namedPersonSprites) id = NO_SPRITE;
}

// Per-scene reset: delays, record lists and saved states are kept; ResetPasses clears those too.
void ResetPassesForScene() {
    for (int p = 0; p < MAX_PERSONS; ++p) {
        everDrawn[p] = 0;
        drawnFrame[p] = -1;
    }
    for (int a = 0; a < MAX_ANIMAS; ++a) {
        animaCueCount[a] = 0;
        animaShownFrame[a] = -1;
        animaStopAtPosition[a] = animaStopOnNegative[a] = 0;
        animaOwner[a] = -1;
        animaStep[a] = 1;
    }
    filmAnima = -1;
    filmAnimaStream = nullptr;
    filmAnimaStreamBytes = 0;
    filmMixLevel = 32;
    filmMixFading = filmMixOutAtEnd = 0;
    shadowRedrawRequested = 0;
    heroInsertionRunning = 0;
    heroInsertionStop = heroInsertionFirstOnly = 0;
    heroInsertionOwner = -1;
    // An action insertion of the scene left behind (a load during a pick-up)
    // never ends: the next waiting action would wait for it for ever.
    heroActionState = HERO_ACTION_IDLE;
}

void ResetPasses() {
    // The full reset: the scene reset, then each animation's delays, lists and saved state, and
    // the film counters.
    ResetPassesForScene();
    for (int a = 0; a < MAX_ANIMAS; ++a) {
        animaDelay[a] = 0;
        animaRecList[a] = animaRecPos[a] = 0;
        animaStopPosition[a] = 0;
        animaSaved[a] = AnimaSavedState{};
    }
    filmAnimaReadPos = 0;
    filmAnimaFrameCounter = filmAnimaFrameTotal = 0;
    filmMixStep = 0;
}
