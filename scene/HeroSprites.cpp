/*
 * Loads the hero's two alternative sprite sets from the resource archive into global tables and
 * draws the hero's current picture from them. LoadHeroSprites or LoadHeroSpritesW fill heap-owned
 * walk and animation frames, a ring of rotation pictures that animations 13 to 20 only point into,
 * fixed standing-pose slots and the hot-spot tables read from .SFB files. Drawing copies a packed
 * frame into a work picture and darkens its palette by lightFactor, which ComputeLightFactor
 * derives from the nearest light. It then unpacks the frame into heroUnpackBuffer, shrinks it into
 * heroFrameBuffer and moves heroSprite so that the scaled hot spot lands on heroX, heroY.
 * FreeHeroSprites must skip the aliased rows, or each ring picture would be freed twice.
 */
#include "scene/HeroSprites.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Drawing.h"
#include "engine/Fatal.h"
#include "engine/Geometry.h"
#include "engine/Files.h"
#include "engine/Sprites.h"
#include "scene/Actors.h"
#include "scene/Elements.h"
#include "scene/Hero.h"
#include "scene/Path.h"
#include "scene/Scene.h"
#include "scene/WalkArea.h"
#include "script/Variables.h"

// Heap buffers from LoadResourceFile; each slot is freed by Reload before it is refilled and by
// FreeHeroSprites, and is null with byte count 0 when its file was missing.
void* heroWalkFrames[HERO_FACINGS][HERO_WALK_FRAMES];
uint32_t heroWalkFrameBytes[HERO_FACINGS][HERO_WALK_FRAMES];
HeroHotSpot heroWalkHotSpots[HERO_FACINGS][HERO_WALK_FRAMES];
// Rows below 13 own their buffers; rows 13 to 20 hold copies of heroRotationFrames pointers set by
// LoadRotations and must never be freed through this table.
void* heroAnimFrames[HERO_ANIMS][HERO_ANIM_FRAMES];
uint32_t heroAnimFrameBytes[HERO_ANIMS][HERO_ANIM_FRAMES];
HeroHotSpot heroAnimHotSpots[HERO_ANIMS][HERO_ANIM_FRAMES];
void* heroRotationFrames[HERO_ROTATIONS];
uint32_t heroRotationBytes[HERO_ROTATIONS];
// Stored inline rather than on the heap, so freeing only sets size to 0.
HeroPoseSlot heroStandingPoses[HERO_FACINGS];

// clang-format off
const float heroFrameScalesNormal[HERO_ANIMS][HERO_ANIM_FRAMES] = {
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1.00f, 1.02f, 1.04f, 1.08f, 1, 1, 1, 1},
    {1.05f, 1.06f, 1.07f, 1.08f, 1, 1, 1, 1},
    {1.02f, 1.03f, 1.04f, 1.05f, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1.02f, 1.02f, 1.02f, 1.02f, 1, 1, 1, 1},
    {1.045f, 1.02f, 1.00f, 0.98f, 1, 1, 1, 1},
    {1.00f, 0.99f, 0.98f, 0.97f, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {0.98f, 0.98f, 0.975f, 0.97f, 1, 1, 1, 1},
    {0.97f, 0.98f, 0.975f, 0.97f, 1, 1, 1, 1},
    {0.977f, 0.977f, 0.977f, 0.977f, 1, 1, 1, 1},
    {0.985f, 0.987f, 0.99f, 0.99f, 1, 1, 1, 1},
    {0.99f, 0.98f, 0.97f, 0.97f, 1, 1, 1, 1},
    {0.97f, 0.98f, 0.99f, 1.00f, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
};
// Selected by LoadHeroSpritesW; differs from the normal table in rows 13 and 15 to 20.
const float heroFrameScalesW[HERO_ANIMS][HERO_ANIM_FRAMES] = {
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1.00f, 1.02f, 1.04f, 1.08f, 1, 1, 1, 1},
    {1.05f, 1.06f, 1.07f, 1.08f, 1, 1, 1, 1},
    {1.02f, 1.03f, 1.04f, 1.05f, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1.02f, 1.02f, 1.02f, 1.02f, 1, 1, 1, 1},
    {1.045f, 1.02f, 1.00f, 0.98f, 1, 1, 1, 1},
    {1.00f, 0.99f, 0.98f, 0.97f, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {0.98f, 0.98f, 0.985f, 0.99f, 1, 1, 1, 1},
    {0.98f, 0.98f, 0.975f, 0.97f, 1, 1, 1, 1},
    {0.96f, 0.955f, 0.95f, 0.945f, 1, 1, 1, 1},
    {0.98f, 0.98f, 0.98f, 0.98f, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {0.97f, 0.97f, 0.97f, 0.97f, 1, 1, 1, 1},
    {0.97f, 0.977f, 0.98f, 0.99f, 1, 1, 1, 1},
    {0.98f, 0.976f, 0.976f, 1.00f, 1, 1, 1, 1},
};
// clang-format on
const float (*heroFrameScales)[HERO_ANIM_FRAMES] = heroFrameScalesNormal;

// Rows 8 to 12 play all eight frames; every other row plays four.
const int16_t heroAnimLengths[HERO_ANIMS] = {4, 4, 4, 4, 4, 4, 4, 4, 8, 8, 8, 8, 8, 4, 4, 4, 4, 4, 4, 4, 4};
// Differs from heroAnimLengths only in rows 15 and 16, which play 2 and 3 frames during a walk.
const int16_t heroAnimLengthsWalking[HERO_ANIMS] = {4, 4, 4, 4, 4, 4, 4, 4, 8, 8, 8, 8, 8, 4, 4, 2, 3, 4, 4, 4, 4};

// Also selects which branch FacingScaleFactor uses.
uint8_t heroSpritesW = 0;

// Palette multiplier; TakeWorkPicture darkens only when it is below 1, and ComputeLightFactor
// never sets it below brightnessBase.
float lightFactor = 1.0f;
// 1.0 so that a scene without BRIGHTNESS and without lights shows the hero
// unchanged.
float brightnessBase = 1.0f;
// Checked by ShowStandingPose only; fullHeroScale still overrides it.
uint8_t freezeHeroScale = 0;
uint8_t fullHeroScale = 0;
uint16_t heroSprite = NO_SPRITE;
// 3 is what FinishStandingPose stores after every standing pose.
int32_t heroSpriteSet = 3;
uint8_t heroShownInScene = 0;

namespace {

// Static, 4-aligned storage so that the pointers below can view it through the Picture and
// PbmPicture headers.
alignas(4) uint8_t frameStore[HERO_FRAME_BYTES];
alignas(4) uint8_t unpackStore[HERO_UNPACK_BYTES];

}  // namespace

// Not const, unlike heroUnpackBuffer, so that it can be pointed at other storage of
// HERO_FRAME_BYTES.
Picture* heroFrameBuffer = reinterpret_cast<Picture*>(frameStore);
PbmPicture* const heroUnpackBuffer = reinterpret_cast<PbmPicture*>(unpackStore);

// Each archive read in this file goes through Note, and so through this hook.
void (*resourceReadHook)(const char* name) = nullptr;

namespace {

// Does nothing while no hook is installed.
void Note(const char* name) {
    if (resourceReadHook) resourceReadHook(name);
}

// prefix + number (two digits below 10 when twoDigits) + suffix.
std::string NumberedName(const char* prefix, int number, const char* suffix, bool twoDigits) {
    // Longer names are cut at 63 characters. With number 5 and ".PBM", prefix "OBPL" gives
    // "OBPL05.PBM" when twoDigits is set and "OBPL5.PBM" otherwise.
    char buf[64];
    std::snprintf(buf, sizeof buf, twoDigits ? "%s%02d%s" : "%s%d%s", prefix, number, suffix);
    return buf;
}

// A heap picture slot reloaded: the old buffer goes first.
void Reload(const std::string& name, void*& slot, uint32_t& bytes) {
    // Freeing first means a reload never leaks the old picture; on a failed load the slot is left
    // null.
    std::free(slot);
    slot = nullptr;
    const int32_t n = LoadResourceFile(name.c_str(), slot);
    // A negative error code becomes byte count 0, so callers only need to check the count.
    bytes = n > 0 ? uint32_t(n) : 0;
}

// A .SFB file: up to count entries of 6 bytes; entries the file does not
// hold whole are zero.
void ReadHotSpots(const std::string& name, HeroHotSpot* out, int count) {
    // A missing file leaves data null, and every entry is then zeroed.
    void* data = nullptr;
    const int32_t n = LoadResourceFile(name.c_str(), data);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (int i = 0; i < count; ++i) {
        // An entry is read only when the file holds all six of its bytes. With 20 bytes and count
        // 4, entries 0 to 2 (ending at 6, 12 and 18) are read, and entry 3 (ending at 24) is
        // zeroed.
        if (!p || n < int32_t((i + 1) * HERO_HOT_SPOT_BYTES)) {
            out[i] = HeroHotSpot{};
            continue;
        }
        const uint8_t* e = p + HERO_HOT_SPOT_BYTES * i;
        // Little-endian: the low byte comes first. The cast to int16_t keeps negative offsets
        // negative.
        out[i].hotX = int16_t(e[0] | e[1] << 8);
        out[i].hotXMirrored = int16_t(e[2] | e[3] << 8);
        out[i].hotY = int16_t(e[4] | e[5] << 8);
    }
    // The file buffer is only scratch; the entries were copied out above.
    std::free(data);
}

// A standing pose into its fixed slot; the hot spot from the loader's table.
void ReadPose(const char* name, HeroPoseSlot& slot, int16_t hotX, int16_t hotY) {
    Note(name);
    // The header bytes are cleared before anything is read, so a failed load reads as width and
    // height 0.
    std::memset(slot.bytes, 0, 4);
    slot.size = 0;
    const int32_t size = GetPakFileSize(resourcePak, name);
    // The slot has a fixed size, so an oversized pose ends the program instead of overflowing.
    if (size > int32_t(HERO_POSE_BYTES))
        FatalError(std::string("Resource file too large: ") + name + " (" + std::to_string(size) + " > " +
                   std::to_string(HERO_POSE_BYTES) + " bytes)");
    // size stays 0 unless a positive size was read in full.
    if (size > 0 && LoadPakFile(resourcePak, name, slot.bytes, uint32_t(size)) >= 0) slot.size = uint32_t(size);
    // A file too short for its header gets no partial width.
    if (slot.size < 4) std::memset(slot.bytes, 0, 4);
    // Little-endian width from the picture header; 0 when nothing was loaded.
    const uint16_t w = uint16_t(slot.bytes[0] | slot.bytes[1] << 8);
    // The mirrored hot x is measured from the other edge. With width 92 and hotX 46 both are 46;
    // with width 92 and hotX 23 the mirrored value is 69.
    slot.hotSpot = HeroHotSpot{hotX, int16_t(w - hotX), hotY};
}

// twoDigits separates the numbering of the sets: "FRON1.PBM".."FRON12.PBM" for the normal set,
// "FRONW01.PBM".."FRONW12.PBM" for the W set. Each facing's hot spots come from the prefix plus
// ".SFB".
void LoadWalkCycles(const char* const (&prefixes)[HERO_FACINGS], bool twoDigits) {
    for (int f = 0; f < HERO_FACINGS; ++f) {
        for (int i = 0; i < HERO_WALK_FRAMES; ++i)
            Reload(NumberedName(prefixes[f], i + 1, ".PBM", twoDigits), heroWalkFrames[f][i],
                   heroWalkFrameBytes[f][i]);
        ReadHotSpots(std::string(prefixes[f]) + ".SFB", heroWalkHotSpots[f], HERO_WALK_FRAMES);
    }
}

// The ring of standing rotations, spread over animations 13 to 20 (17 to 19
// reuse the pictures of 13 to 16).
void LoadRotations(const char* prefix) {
    // Ring pictures are always numbered with two digits, 01 to 17.
    for (int n = 0; n < HERO_ROTATIONS; ++n)
        Reload(NumberedName(prefix, n + 1, ".PBM", true), heroRotationFrames[n], heroRotationBytes[n]);
    HeroHotSpot ring[HERO_ROTATIONS];
    ReadHotSpots(std::string(prefix) + ".SFB", ring, HERO_ROTATIONS);
    // Row a lists the 1-based ring pictures of animation 13 + a in playing order. Row 0 runs
    // backward from 16 to 13, and row 7 runs 14 to 17.
    static const int pictures[8][4] = {{16, 15, 14, 13}, {12, 11, 10, 9}, {8, 7, 6, 5},     {4, 3, 2, 1},
                                       {2, 3, 4, 5},     {6, 7, 8, 9},    {10, 11, 12, 13}, {14, 15, 16, 17}};
    for (int a = 0; a < 8; ++a)
        for (int j = 0; j < 4; ++j) {
            // Converts the 1-based table entry to an index into the ring arrays.
            const int n = pictures[a][j] - 1;
            // Only the pointer is stored, so the ring stays the sole owner of each picture.
            heroAnimFrames[13 + a][j] = heroRotationFrames[n];
            heroAnimFrameBytes[13 + a][j] = heroRotationBytes[n];
            // Hot spots are copied by value, so the temporary ring table can go out of scope.
            heroAnimHotSpots[13 + a][j] = ring[n];
        }
}

void LoadPoses(const char* const (&names)[HERO_FACINGS], const int16_t (&hot)[HERO_FACINGS][2]) {
    for (int f = 0; f < HERO_FACINGS; ++f) ReadPose(names[f], heroStandingPoses[f], hot[f][0], hot[f][1]);
}

}  // namespace

// The buffer is null on every failure path, so callers can test either the result or the pointer.
int32_t LoadResourceFile(const char* name, void*& buffer) {
    Note(name);
    buffer = nullptr;
    const int32_t size = GetPakFileSize(resourcePak, name);
    // A negative size (a missing member) is returned as it is, with nothing allocated.
    if (size < 0) return size;
    // The size is rounded down to even and 2 is added: 7 bytes get 8, and 8 bytes get 10. calloc
    // leaves the spare bytes zero.
    buffer = std::calloc((uint32_t(size) & ~1u) + 2, 1);
    if (!buffer) FatalError(std::string("Not enough memory for ") + name);
    const int32_t r = LoadPakFile(resourcePak, name, buffer, uint32_t(size));
    // A failed read frees the new buffer and returns the read's negative code.
    if (r < 0) {
        std::free(buffer);
        buffer = nullptr;
        return r;
    }
    return size;
}

void LoadHeroSprites() {
    static const char* const walk[HERO_FACINGS] = {"FRON", "PROF", "BACK", "SKFR", "SKBA"};
    // The normal set numbers its walk frames with one digit.
    LoadWalkCycles(walk, false);
    // Walking turns 0..7 (four frames each) and the animations 8, 9 and 10.
    for (int k = 0; k < 8; ++k) {
        // Turn k reads OBPL files 4k+1 to 4k+4 with two digits: k = 2 reads OBPL09 to OBPL12, with
        // hot spots from "OBPL_2.SFB".
        for (int j = 0; j < 4; ++j)
            Reload(NumberedName("OBPL", 4 * k + j + 1, ".PBM", true), heroAnimFrames[k][j], heroAnimFrameBytes[k][j]);
        ReadHotSpots(NumberedName("OBPL_", k, ".SFB", false), heroAnimHotSpots[k], 4);
    }
    static const char* const eight[3] = {"PROPRO", "OBPLBF", "OBPLFB"};
    // Animations 8 to 10 use all eight frames, numbered with one digit, and one .SFB per
    // animation.
    for (int a = 0; a < 3; ++a) {
        for (int j = 0; j < HERO_ANIM_FRAMES; ++j)
            Reload(NumberedName(eight[a], j + 1, ".PBM", false), heroAnimFrames[8 + a][j],
                   heroAnimFrameBytes[8 + a][j]);
        ReadHotSpots(std::string(eight[a]) + ".SFB", heroAnimHotSpots[8 + a], HERO_ANIM_FRAMES);
    }
    // Overwrites animation rows 13 to 20 with pointers into the new ring.
    LoadRotations("ROTP");
    static const char* const poses[HERO_FACINGS] = {"SSFR2.PBM", "SSPR2.PBM", "SSBA2.PBM", "SSSP2.PBM",
                                                     "SSST2.PBM"};
    // Per facing, the unmirrored hot x and the hot y of the pose; ReadPose derives the mirrored x
    // from the picture's width.
    static const int16_t hot[HERO_FACINGS][2] = {{46, 264}, {23, 262}, {50, 266}, {36, 264}, {46, 260}};
    LoadPoses(poses, hot);
    // Animation frames are scaled with the table of the set just loaded.
    heroFrameScales = heroFrameScalesNormal;
    SetVariableByName("NOLTISWOJ", 0);
    heroSpritesW = 0;
}

// Animation rows 0 to 10 are not touched here, so they keep whatever an earlier LoadHeroSprites
// loaded.
void LoadHeroSpritesW() {
    static const char* const walk[HERO_FACINGS] = {"FRONW", "PROFW", "BACKW", "SKFRW", "SKBAW"};
    LoadWalkCycles(walk, true);
    LoadRotations("ROTW");
    static const char* const poses[HERO_FACINGS] = {"STFRW13.PBM", "STPRW13.PBM", "STBAW13.PBM", "STSFW13.PBM",
                                                     "STSBW13.PBM"};
    static const int16_t hot[HERO_FACINGS][2] = {{47, 268}, {24, 262}, {46, 264}, {39, 266}, {49, 263}};
    LoadPoses(poses, hot);
    heroFrameScales = heroFrameScalesW;
    SetVariableByName("NOLTISWOJ", 1);
    heroSpritesW = 1;
}

void FreeHeroSprites() {
    for (auto& row : heroWalkFrames)
        for (void*& p : row) {
            std::free(p);
            p = nullptr;
        }
    std::memset(heroWalkFrameBytes, 0, sizeof heroWalkFrameBytes);
    // Animations 13..20 only point into the rotation ring.
    for (int a = 0; a < HERO_ANIMS; ++a)
        for (int j = 0; j < HERO_ANIM_FRAMES; ++j) {
            // Rows 13 and up alias ring pictures that the loop below frees, so freeing them here
            // would free each one twice.
            if (a < 13) std::free(heroAnimFrames[a][j]);
            heroAnimFrames[a][j] = nullptr;
            heroAnimFrameBytes[a][j] = 0;
        }
    for (int n = 0; n < HERO_ROTATIONS; ++n) {
        std::free(heroRotationFrames[n]);
        heroRotationFrames[n] = nullptr;
        heroRotationBytes[n] = 0;
    }
    // The pose bytes are inline; a size of 0 makes TakeWorkPicture reject the pose.
    for (HeroPoseSlot& s : heroStandingPoses) s.size = 0;
}

// In the W set, only facings 0 and 4 get a correction; every other facing returns 1.
float FacingScaleFactor(int16_t facing) {
    if (heroSpritesW) {
        if (facing == 0) return 0.978f;
        if (facing == 4) return 1.014f;
        return 1.0f;
    }
    switch (facing) {
        case 0: return 0.978f;
        case 1: return 1.0f;
        case 2:
        case 3: return 0.988f;
        case 4: return 1.015f;
        default: return 1.0f;
    }
}

namespace {

// The packed frame being drawn, with its palette darkened (the loaded
// frames stay as they are).
std::vector<uint8_t> workPicture;

// Perspective scale of a feet point's y, before clamping.
float PerspectiveAt(float y) {
    // Scale is linear in y: 0 on the horizon and perspectiveK on the reference line. With horizon
    // 100, reference 400 and K 1, y = 250 gives 0.5. Above the horizon it goes negative, which
    // callers clamp.
    const float span = float(perspectiveRefY) - float(horizonY);
    // A reference line on the horizon gives no perspective.
    if (span == 0.0f) return 1.0f;
    return (y - float(horizonY)) * perspectiveK / span;
}

// Copies the packed frame into the work picture and darkens its palette when
// the light factor asks for it; false when it is no palette picture.
bool TakeWorkPicture(const void* picture, uint32_t size) {
    // Null pictures and pictures shorter than the header are rejected before anything is copied.
    if (!picture || size < PBM_HEADER_BYTES) return false;
    // Copying keeps the darkening from touching the loaded frame, which is reused.
    workPicture.assign(static_cast<const uint8_t*>(picture), static_cast<const uint8_t*>(picture) + size);
    if (lightFactor < 1.0f) DarkenPalette(reinterpret_cast<PbmPicture*>(workPicture.data()), lightFactor);
    return true;
}

// Unpacks the work picture, shrinks it by scale (mirrored when mirror is
// negative) into heroFrameBuffer and moves the hero sprite so that the hot
// spot lies on the feet point. Nothing when the frame does not fit.
void ShowWorkPicture(float scale, int16_t mirror, int16_t hotX, int16_t hotY) {
    // The width and height are read little-endian from the first four bytes of the packed header.
    const uint8_t* src = workPicture.data();
    const uint32_t w = uint32_t(src[0] | src[1] << 8), h = uint32_t(src[2] | src[3] << 8);
    // Oversized or empty frames leave the sprite as it was, without any unpacking.
    if (w == 0 || h == 0 || PbmPictureBytes(w, h) > HERO_UNPACK_BYTES) return;
    UnpackRlePbm(src, workPicture.size(), reinterpret_cast<uint8_t*>(heroUnpackBuffer), HERO_UNPACK_BYTES);
    // Inverse scale in units of 65535. Scale 1 gives 65535, a whole step of 1. Scale 0.5 gives
    // 131070, a whole step of 2. Scale 0.75 gives 87380, a whole step of 1 plus a fraction of
    // 21845.
    const int32_t step = int32_t(65535.0 / double(scale));
    // Truncated: a 92-pixel width at scale 0.5 gives 46.
    const int16_t sw = int16_t(float(w) * scale), sh = int16_t(float(h) * scale);
    if (PictureBytes(uint32_t(std::max<int16_t>(sw, 0)), uint32_t(std::max<int16_t>(sh, 0))) > HERO_FRAME_BYTES)
        return;
    // Mirroring is carried only by the sign of the whole step.
    ShrinkPbm(sw, sh, uint16_t(step % 65535), int16_t(step / 65535 * (mirror < 0 ? -1 : 1)), heroUnpackBuffer,
              heroFrameBuffer->pixels);
    heroFrameBuffer->width = uint16_t(std::max<int16_t>(sw, 0));
    heroFrameBuffer->height = uint16_t(std::max<int16_t>(sh, 0));
    // The hero may stand on the edge of the coordinate range: the corner stays on it.
    MoveSprite(heroSprite, TruncToI16(heroX - float(hotX) * scale), TruncToI16(heroY - float(hotY) * scale),
               heroFrameBuffer, 16.0f);
}

// Steps 1 to 6 of a standing pose; false when the facing has no pose.
bool ShowStandingPose(int16_t facing, float& keptScale) {
    // The pose's own scale is only for this drawing; callers put heroScale back from keptScale
    // afterwards.
    keptScale = heroScale;
    if (facing < 0 || facing >= HERO_FACINGS) return false;
    const HeroPoseSlot& pose = heroStandingPoses[facing];
    // Set before the pose is checked, so they also hold when the pose turns out empty.
    heroShownInScene = 1;
    heroPlaced = 1;
    // The mirrored table entry is used when the hero faces the other way.
    const int16_t hotX = heroMirror < 0 ? pose.hotSpot.hotXMirrored : pose.hotSpot.hotX;
    // Called first so that the copy below is darkened by the current lights.
    ComputeLightFactor();
    // The whole stored pose: a cut picture would lose its lower rows.
    if (!TakeWorkPicture(pose.bytes, std::min<uint32_t>(pose.size, HERO_POSE_BYTES))) return false;
    heroInWalkPose = 0;
    // Example: facing 0 at perspective 0.8 gives 0.978 × 0.8 ≈ 0.782. The result is kept within
    // 0.1 to 1.
    if (!freezeHeroScale)
        heroScale = std::clamp(FacingScaleFactor(facing) * PerspectiveAt(heroY), 0.1f, 1.0f);
    // Checked after freezeHeroScale, so it wins over it.
    if (fullHeroScale) heroScale = 1.0f;
    ShowWorkPicture(heroScale, heroMirror, hotX, pose.hotSpot.hotY);
    return true;
}

// The flag is raised only for this one DrawHeroShadow call.
void FinishStandingPose(int16_t facing, float keptScale) {
    shadowFromStandingPose = 1;  // the standing form of the walk shadow
    DrawHeroShadow(facing, heroMirror, int16_t(heroX), int16_t(heroY), 0, 3, -1, 0);
    shadowFromStandingPose = 0;
    heroSpriteSet = 3;
    heroWalking = 0;
    // Undoes the per-pose scale that ShowStandingPose wrote into heroScale.
    heroScale = keptScale;
}

// Linear search of both shadow-sprite tables.
bool IsShadowSprite(uint16_t id) {
    for (uint16_t s : heroShadowSprite)
        if (s == id) return true;
    for (uint16_t s : personShadowSprite)
        if (s == id) return true;
    return false;
}

// The hero sprite in front of or behind the active obstacles that the last
// recording recomposition drew.
void SortAgainstObstacles() {
    if (overlappedCount <= 0 || heroSprite == NO_SPRITE) return;
    // The count is clamped so that a count larger than the array is never read past.
    const int16_t count = std::min<int16_t>(overlappedCount, int16_t(std::size(overlappedSprites)));
    // Moving the hero changes nothing of the recorded ids; a copy keeps it so.
    int16_t ids[std::size(overlappedSprites)];
    std::copy(overlappedSprites, overlappedSprites + count, ids);
    const int32_t yh = int32_t(heroY), xh = int32_t(heroX);
    for (int16_t i = 0; i < count; ++i) {
        const uint16_t id = uint16_t(ids[i]);
        // Both indices are looked up again for each obstacle, because the moves below change the
        // hero's place in the list.
        const int16_t e = FindSprite(id), h = FindSprite(heroSprite);
        if (e < 0 || h < 0) continue;
        // While shadows are on, shadow sprites never reorder the hero.
        if (heroShadowsOn && IsShadowSprite(id)) continue;
        const int16_t el = FindElementById(int16_t(id));
        if (el < 0 || el >= MAX_ELEMENTS || !obstacleActive[el]) continue;
        int back = 0, forward = 0;
        // Corner tests come first; the top and bottom tests at the hero's x are reached only when
        // neither corner test applies. Each move shifts the hero by the distance between the two
        // list indices.
        if (IsAboveAllObstacleCorners(yh, el) && e < h)
            back = h - e;
        else if (IsBelowAllObstacleCorners(yh, el) && e > h)
            forward = e - h;
        else if (IsAboveObstacleTop(xh, yh, el) && !IsBelowObstacleBottom(xh, yh, el) && e < h)
            back = h - e;
        else if (IsBelowObstacleBottom(xh, yh, el) && !IsAboveObstacleTop(xh, yh, el) && e > h)
            forward = e - h;
        for (int k = 0; k < back; ++k) SpriteBackward(heroSprite);
        for (int k = 0; k < forward; ++k) SpriteForward(heroSprite);
    }
}

}  // namespace

void ComputeLightFactor() {
    // Start value 1000 is beyond any reach: at heroScale 1 the reach is 300, so with no lights the
    // factor stays as it was.
    int32_t nearest = 1000;
    const int n = std::clamp<int>(lightCount, 0, MAX_LIGHTS);
    for (int i = 0; i < n; ++i) {
        const int64_t dx = int64_t(heroX - float(lightX[i]));
        // Vertical distance counts three times. A light 30 pixels left and 10 above gives dx 30,
        // dy 30 and d 42.
        const int64_t dy = int64_t((heroY - float(lightY[i])) * 3.0f);
        const int32_t d = int32_t(std::sqrt(double(dx * dx + dy * dy)));
        nearest = std::min(nearest, d);
    }
    const int32_t reach = int32_t(heroScale * 300.0f);
    // With reach 150 (scale 0.5) and d 42, the factor is 108/150 + brightnessBase = 0.72 +
    // brightnessBase, so nearer lights give a larger factor.
    if (nearest < reach) lightFactor = float(reach - nearest) / float(reach) + brightnessBase;
}

void DarkenPalette(PbmPicture* picture, float factor) {
    if (!picture) return;
    // A field never becomes 0 (nor leaves its width for a factor a script set
    // below 0).
    auto part = [factor](int v, int top) { return std::clamp(int(float(v) * factor), 1, top); };
    // Each entry is 5:6:5, with red in the top 5 bits, green in the middle 6 and blue in the low
    // 5. 0xFFFF at factor 0.5 becomes 15, 31, 15.
    for (uint16_t& c : picture->palette) {
        if (c == 0) continue;
        c = uint16_t(part(c >> 11, 31) << 11 | part((c >> 5) & 0x3F, 63) << 5 | part(c & 0x1F, 31));
    }
}

void DrawHeroStanding(int16_t facing) {
    float kept;
    // Screen updates stay at 0 during the whole drawing and go back to 1 on both paths.
    screenUpdateEnabled.store(0);
    if (ShowStandingPose(facing, kept)) FinishStandingPose(facing, kept);
    else heroScale = kept;
    screenUpdateEnabled.store(1);
}

void DrawHeroStandingSorted(int16_t facing) {
    float kept;
    screenUpdateEnabled.store(0);
    if (ShowStandingPose(facing, kept)) {
        // Sorting happens between the picture and the shadow, while heroScale still holds the
        // pose's scale.
        SortAgainstObstacles();
        FinishStandingPose(facing, kept);
    } else {
        heroScale = kept;
    }
    screenUpdateEnabled.store(1);
}

void DrawHeroAnimFrame(const void* picture, int16_t hotX, int16_t hotY, uint32_t size, float scale) {
    // Below a hundredth the step would not fit its whole part.
    scale = std::clamp(scale, 0.01f, 1.0f);
    // Uses lightFactor as it stands; it is not recomputed for animation frames.
    if (!TakeWorkPicture(picture, size)) return;
    ShowWorkPicture(scale, heroAnimMirror, hotX, hotY);
}

// Empty or null pictures draw nothing.
void DrawPictureAt(int16_t level, Picture* picture, int16_t x, int16_t y) {
    if (!picture || picture->width == 0 || picture->height == 0) return;
    const size_t bytes = PictureBytes(picture->width, picture->height);
    // Keeps the hero pixels, because RedrawSpritesInRect writes the scene behind them into
    // picture->pixels. DrawPictureTranslucent then mixes the copy over that scene. The
    // thread_local buffer is reused across calls.
    thread_local std::vector<uint16_t> copy;
    copy.resize(bytes / 2);
    std::memcpy(copy.data(), picture, bytes);
    RedrawSpritesInRect(x, y, int16_t(picture->width), int16_t(picture->height), 0, 0, 0, picture->width,
                        picture->pixels, -1);
    DrawPictureTranslucent(level, reinterpret_cast<const Picture*>(copy.data()), picture->pixels);
}

// Only the drawing state is reset; loaded frames and the frame scale table stay.
void ResetHeroDrawing() {
    lightFactor = 1.0f;
    brightnessBase = 1.0f;
    freezeHeroScale = 0;
    fullHeroScale = 0;
    heroSprite = NO_SPRITE;
    heroSpriteSet = 3;
    heroShownInScene = 0;
}
