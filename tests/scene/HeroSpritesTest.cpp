/*
 * Checks the hero sprite loaders and drawing routines against archives built while the test runs.
 * The helpers at the top encode small indexed pictures and hot-spot tables, and BothSets names
 * them as the members of a RESOURCE.PAK. Each test writes that archive, opens it and loads a
 * sprite set. It then either inspects the global frame, hot-spot and scale tables, or draws a pose
 * into the hero's frame buffer and reads back pixels and sprite geometry. The fixture resets the
 * hero, light, element and game-variable globals before each test. Afterwards it frees the loaded
 * sprites, closes the archive and clears the read hook.
 */
#include "scene/HeroSprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Drawing.h"
#include "engine/Files.h"
#include "engine/Sprites.h"
#include "scene/Actors.h"
#include "scene/Elements.h"
#include "scene/Hero.h"
#include "scene/Scene.h"
#include "scene/WalkArea.h"
#include "script/Variables.h"
#include "support/DisplayFixture.h"
#include "support/IoRecorder.h"
#include "tools/lib/Pak.h"
#include "tools/lib/Picture.h"

using testsupport::MemorySurface;
using testsupport::OwnedPicture;

namespace {

// Packs the components into a 16-bit 5-6-5 value without masking, so r must fit 5 bits, g 6 and b
// 5, or they run into each other. Rgb(20, 40, 10) gives 20 << 11 | 40 << 5 | 10.
uint16_t Rgb(int r, int g, int b) { return uint16_t(r << 11 | g << 5 | b); }

// The pose pictures: left half palette index 1, right half index 2, the top
// row index 3 (so that mirroring and cropping show).
constexpr uint16_t POSE_W = 92, POSE_H = 270;
// Three distinct colours, so a pixel read back tells which half or which row of the source it came
// from.
const uint16_t LEFT = Rgb(20, 40, 10), RIGHT = Rgb(4, 8, 30), TOP = Rgb(31, 1, 1);

// Builds a w x h indexed picture over those three palette entries and encodes it. With w 4,
// columns 0 and 1 take index 1, columns 2 and 3 take index 2, and all of row 0 takes index 3.
std::vector<uint8_t> PosePbm(uint16_t w = POSE_W, uint16_t h = POSE_H) {
    nbtools::PbmImage img;
    img.width = w;
    img.height = h;
    img.palette[1] = LEFT;
    img.palette[2] = RIGHT;
    img.palette[3] = TOP;
    img.indices.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.indices[size_t(y) * w + x] = uint8_t(y == 0 ? 3 : x < w / 2 ? 1 : 2);
    return nbtools::EncodePbm(img, true);
}

// Builds a hot-spot table of n entries, 6 n bytes in all. Each entry is three little-endian 16-bit
// values, base + 10 i + k for k 0..2. In Sfb(12, 100), entry 1 reads 110, 111, 112, so a test can
// tell which entry and which field landed in which slot.
std::vector<uint8_t> Sfb(int n, int base) {
    std::vector<uint8_t> v;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            const int x = base + 10 * i + k;
            v.push_back(uint8_t(x));
            v.push_back(uint8_t(x >> 8));
        }
    return v;
}

// Zero-pads the number to two digits only when two is set. Num("OBPL", 1, true, ".PBM") is
// "OBPL01.PBM", while Num("FRON", 1, false, ".PBM") is "FRON1.PBM".
std::string Num(const char* prefix, int n, bool two, const char* suffix) {
    char b[64];
    std::snprintf(b, sizeof b, two ? "%s%02d%s" : "%s%d%s", prefix, n, suffix);
    return b;
}

// Both sprite sets with small frames: every frame 4 x 4, every .SFB full.
std::vector<nbtools::PakMember> BothSets() {
    // Each walk prefix gets twelve single-digit frames and a table based at 100, and its W twin
    // gets two-digit frames and a table based at 200, so the two sets' hot spots differ. The
    // normal members come to 5 x 13 + 32 + 8 + 3 x 9 + 18 + 5 = 155.
    std::vector<nbtools::PakMember> m;
    const std::vector<uint8_t> small = PosePbm(4, 4);
    for (const char* p : {"FRON", "PROF", "BACK", "SKFR", "SKBA"}) {
        for (int i = 1; i <= 12; ++i) m.push_back({Num(p, i, false, ".PBM"), small});
        m.push_back({std::string(p) + ".SFB", Sfb(12, 100)});
        const std::string w = std::string(p) + "W";
        for (int i = 1; i <= 12; ++i) m.push_back({Num(w.c_str(), i, true, ".PBM"), small});
        m.push_back({w + ".SFB", Sfb(12, 200)});
    }
    for (int i = 1; i <= 32; ++i) m.push_back({Num("OBPL", i, true, ".PBM"), small});
    for (int k = 0; k < 8; ++k) m.push_back({Num("OBPL_", k, false, ".SFB"), Sfb(4, 300)});
    for (const char* p : {"PROPRO", "OBPLBF", "OBPLFB"}) {
        for (int i = 1; i <= 8; ++i) m.push_back({Num(p, i, false, ".PBM"), small});
        m.push_back({std::string(p) + ".SFB", Sfb(8, 400)});
    }
    for (const char* p : {"ROTP", "ROTW"}) {
        for (int i = 1; i <= 17; ++i) m.push_back({Num(p, i, true, ".PBM"), small});
        // ROTP's table starts at 500 and ROTW's at 600, which tells the two rotation tables apart.
        m.push_back({std::string(p) + ".SFB", Sfb(17, p[3] == 'P' ? 500 : 600)});
    }
    for (const char* p : {"SSFR2", "SSPR2", "SSBA2", "SSSP2", "SSST2", "STFRW13", "STPRW13", "STBAW13", "STSFW13",
                          "STSBW13"})
        m.push_back({std::string(p) + ".PBM", PosePbm()});
    return m;
}

// The read hook is a captureless lambda, which cannot reach a test's local set, so it records
// names through this pointer.
std::set<std::string>* readNames = nullptr;

class HeroSprites : public ::testing::Test {
protected:
    void SetUp() override {
        // Draws go over this 1016 x 480 backdrop filled with 0x0842, which the blend test reads
        // back as the scene colour.
        screenPicture = backdropPicture = backdrop.pic();
        ResetHeroDrawing();
        ResetWalkArea();
        lightCount = 0;
        elementCount = 0;
        heroX = 300;
        heroY = 480;
        heroScale = 1.0f;
        heroMirror = 1;
        heroAnimMirror = 1;
        heroShadowsOn = 0;
        heroShadowShown[0] = heroShadowShown[1] = 0;
        // One game variable holding 7, so a test can see the loaders overwrite it: 0 after the
        // normal set and 1 after the W set.
        gameVariableCount = 1;
        std::strcpy(gameVariableNames[0], "NOLTISWOJ");
        gameVariables[0].store(7);
    }
    void TearDown() override {
        // The hook must be cleared because its lambda dereferences readNames, which would still
        // point at a finished test's local set.
        FreeHeroSprites();
        if (resourcePak >= 0) ClosePak(resourcePak);
        resourcePak = -1;
        resourceReadHook = nullptr;
        ResetHeroDrawing();
        gameVariableCount = 0;
    }
    void OpenArchive(const std::vector<nbtools::PakMember>& members) {
        // An ASSERT inside a void helper only returns from the helper, so the calling test goes on
        // even if the archive could not be written or opened.
        const std::string path = dir / "RESOURCE.PAK";
        ASSERT_TRUE(nbtools::WritePak(path, members));
        resourcePak = OpenPak(path.c_str(), nullptr);
        ASSERT_GE(resourcePak, 0);
    }
    // The hero sprite over the backdrop, as the scene entry adds it.
    void AddHeroSprite() {
        // The buffer starts empty and only a draw gives it a size, which several tests check to
        // see whether anything was drawn at all.
        heroFrameBuffer->width = heroFrameBuffer->height = 0;
        heroSprite = AddSprite(heroFrameBuffer, 900, 16.0f, 0, 0, 1016, 480, 0);
        ShowSprite(heroSprite);
    }
    // Looks the sprite up by id on every call, because sorting can move the hero to another index
    // in the list.
    const Sprite& HeroSprite() { return sprites[FindSprite(heroSprite)]; }
    // Row-major with the buffer's current width as stride, so it reads correct pixels only after a
    // draw has set that width.
    uint16_t FramePixel(int x, int y) { return heroFrameBuffer->pixels[size_t(y) * heroFrameBuffer->width + x]; }

    // Collects the I/O calls the code under test makes. In these tests a missing file adds one, so
    // an empty list means every read succeeded.
    IoRecorder io;
    TestDir dir{"hero-sprites"};
    MemorySurface surface{0};
    OwnedPicture backdrop{1016, 480, 0x0842};
};

TEST_F(HeroSprites, NormalSetThenWSetReadTheirOwnNamesAndShareTheRotations) {
    OpenArchive(BothSets());
    std::set<std::string> names;
    readNames = &names;
    // Every name the loader reads goes into the set, so the set's size counts distinct files.
    resourceReadHook = [](const char* n) { readNames->insert(n); };
    LoadHeroSprites();
    EXPECT_EQ(names.size(), 155u);
    for (const char* n : {"FRON1.PBM", "SKBA12.PBM", "FRON.SFB", "OBPL01.PBM", "OBPL32.PBM", "OBPL_7.SFB",
                          "PROPRO8.PBM", "OBPLFB.SFB", "ROTP17.PBM", "ROTP.SFB", "SSST2.PBM"})
        EXPECT_EQ(names.count(n), 1u) << n;
    EXPECT_TRUE(io.calls.empty());
    EXPECT_EQ(gameVariables[0].load(), 0);
    EXPECT_EQ(heroSpritesW, 0);
    EXPECT_EQ(heroFrameScales, heroFrameScalesNormal);
    // Walk hot spots read field by field; rotation pictures shared by the ring.
    EXPECT_EQ(heroWalkHotSpots[0][1].hotX, 110);
    EXPECT_EQ(heroWalkHotSpots[0][1].hotXMirrored, 111);
    EXPECT_EQ(heroWalkHotSpots[0][1].hotY, 112);
    EXPECT_EQ(heroAnimFrames[13][0], heroRotationFrames[15]);
    EXPECT_EQ(heroAnimFrames[17][0], heroAnimFrames[16][2]);  // picture 2
    EXPECT_EQ(heroAnimFrames[20][3], heroRotationFrames[16]);
    EXPECT_EQ(heroAnimHotSpots[16][3].hotX, 500);  // entry 0 for picture 1
    EXPECT_EQ(heroStandingPoses[0].hotSpot.hotX, 46);
    // 92 - 46 = 46: the mirrored hot spot is measured from the opposite edge.
    EXPECT_EQ(heroStandingPoses[0].hotSpot.hotXMirrored, POSE_W - 46);
    EXPECT_EQ(heroStandingPoses[4].hotSpot.hotY, 260);
    EXPECT_FLOAT_EQ(FacingScaleFactor(2), 0.988f);
    EXPECT_FLOAT_EQ(FacingScaleFactor(4), 1.015f);

    // Remembers two turn slots, so the test can check after the W load that they were not
    // replaced.
    void* const turn = heroAnimFrames[3][2];
    void* const eight = heroAnimFrames[9][7];
    names.clear();
    LoadHeroSpritesW();
    // These are the W members of BothSets: 60 frames and their 5 tables, the 17 ROTW pictures with
    // ROTW.SFB, and 5 poses.
    EXPECT_EQ(names.size(), 60u + 5 + 17 + 1 + 5);
    EXPECT_EQ(names.count("FRONW01.PBM"), 1u);
    EXPECT_EQ(names.count("ROTW.SFB"), 1u);
    EXPECT_EQ(names.count("STSBW13.PBM"), 1u);
    EXPECT_EQ(names.count("OBPL01.PBM"), 0u);
    EXPECT_EQ(heroAnimFrames[3][2], turn);  // the walking turns stay
    EXPECT_EQ(heroAnimFrames[9][7], eight);
    // Entry 0 of FRONW.SFB, whose table is based at 200.
    EXPECT_EQ(heroWalkHotSpots[0][0].hotX, 200);
    EXPECT_EQ(heroStandingPoses[3].hotSpot.hotX, 39);
    EXPECT_EQ(gameVariables[0].load(), 1);
    EXPECT_EQ(heroSpritesW, 1);
    EXPECT_EQ(heroFrameScales, heroFrameScalesW);
    EXPECT_FLOAT_EQ(heroFrameScales[15][0], 0.96f);
    // With the W set loaded, facings 1 to 3 and the out-of-range facing 9 all give 1.0.
    for (int16_t f : {1, 2, 3}) EXPECT_FLOAT_EQ(FacingScaleFactor(f), 1.0f);
    EXPECT_FLOAT_EQ(FacingScaleFactor(4), 1.014f);
    EXPECT_FLOAT_EQ(FacingScaleFactor(9), 1.0f);
    // And back: every slot reloaded, nothing freed twice (the sanitizer sees it).
    LoadHeroSprites();
    EXPECT_EQ(heroSpritesW, 0);
    EXPECT_EQ(heroAnimFrames[18][3], heroAnimFrames[14][3]);  // picture 9
}

TEST_F(HeroSprites, TruncatedHotSpotTablesAndMissingFilesGiveZeroEntries) {
    auto members = BothSets();
    for (auto& m : members) {
        // Leaves 11 bytes: entry 0 whole, then 5 bytes of entry 1. Entry 1 reads as zeros, like
        // every entry past the end.
        if (m.name == "FRON.SFB") m.data.resize(6 + 5);  // one entry and a part
        // An empty table leaves every rotation hot spot at zero.
        if (m.name == "ROTP.SFB") m.data.clear();
    }
    // A missing walk frame: the archive layer's handler declines.
    members.erase(std::find_if(members.begin(), members.end(), [](auto& m) { return m.name == "PROF3.PBM"; }));
    OpenArchive(members);
    LoadHeroSprites();
    // 100 comes from the one whole entry; entries 1 and 11 lie past the bytes.
    EXPECT_EQ(heroWalkHotSpots[0][0].hotX, 100);
    EXPECT_EQ(heroWalkHotSpots[0][1].hotX, 0);
    EXPECT_EQ(heroWalkHotSpots[0][11].hotY, 0);
    EXPECT_EQ(heroAnimHotSpots[13][0].hotX, 0);
    // Facing 1 is PROF and slot 2 holds PROF3.PBM, so that slot stays null with size 0 while the
    // next slot still loads.
    EXPECT_EQ(heroWalkFrames[1][2], nullptr);
    EXPECT_EQ(heroWalkFrameBytes[1][2], 0u);
    EXPECT_NE(heroWalkFrames[1][3], nullptr);
    // The missing frame is the only call recorded.
    ASSERT_EQ(io.calls.size(), 1u);
}

TEST_F(HeroSprites, LightFactorFromTheNearestLightInReach) {
    struct Case {
        const char* what;
        std::vector<std::pair<int16_t, int16_t>> lights;  // offsets from the hero
        float scale, base, before, after;
    };
    // d = trunc(sqrt(dx^2 + (3 dy)^2)); reach = trunc(300 * scale).
    const Case cases[] = {
        {"no lights: unchanged", {}, 1.0f, 0.0f, 0.7f, 0.7f},
        {"at the light", {{0, 0}}, 1.0f, 0.0f, 0.7f, 1.0f},
        {"d 42 of 300 plus the base", {{-30, -10}}, 1.0f, 0.2f, 0.5f, (300 - 42) / 300.0f + 0.2f},
        {"the nearest of two", {{200, 0}, {-30, -10}}, 1.0f, 0.0f, 0.5f, (300 - 42) / 300.0f},
        {"out of a small reach: unchanged", {{-30, -10}}, 0.1f, 0.0f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        lightCount = int16_t(c.lights.size());
        for (size_t i = 0; i < c.lights.size(); ++i) {
            // Lights are placed relative to the hero, so each pair is dx and dy directly.
            lightX[i] = int16_t(int(heroX) + c.lights[i].first);
            lightY[i] = int16_t(int(heroY) + c.lights[i].second);
        }
        heroScale = c.scale;
        brightnessBase = c.base;
        // A starting value that the call must either replace or keep, so the two outcomes can be
        // told apart.
        lightFactor = c.before;
        ComputeLightFactor();
        EXPECT_FLOAT_EQ(lightFactor, c.after) << c.what;
    }
}

TEST_F(HeroSprites, DarkeningKeepsTransparencyAndTheDarkestColour) {
    testsupport::OwnedPbm pbm(1, 1);
    // Index 0 holds 0, which counts as transparent and must stay 0 after darkening.
    pbm.pic()->palette[0] = 0;
    pbm.pic()->palette[1] = Rgb(20, 40, 10);
    pbm.pic()->palette[2] = Rgb(1, 1, 1);
    pbm.pic()->palette[3] = Rgb(31, 0, 3);
    DarkenPalette(pbm.pic(), 0.5f);
    EXPECT_EQ(pbm.pic()->palette[0], 0);
    EXPECT_EQ(pbm.pic()->palette[1], Rgb(10, 20, 5));
    EXPECT_EQ(pbm.pic()->palette[2], Rgb(1, 1, 1));  // 0.5 truncates to 0, kept at 1
    // Red 31 halves to 15; green 0 is raised to 1, and blue 3 halves and truncates to 1.
    EXPECT_EQ(pbm.pic()->palette[3], Rgb(15, 1, 1));
}

TEST_F(HeroSprites, StandingPoseIsScaledByPerspectiveAndAnchoredAtTheFeet) {
    OpenArchive(BothSets());
    LoadHeroSprites();
    AddHeroSprite();
    // Horizon 240, reference 480, K 1: the scale is (y - 240) / 240 x the
    // facing's factor, clamped to 0.1 .. 1.0.
    struct Case {
        float y;
        int16_t mirror;
        uint8_t freeze, full;
        float scale;  // the pose's scale
    };
    // Worked: y 360 gives (360 - 240) / 240 = 0.5, so the sprite is 46 x 135 at x = trunc(300 - 23
    // x 0.5) = 288 and y = 360 - 131 = 229. y 250 gives 0.04, held at 0.1, and y 600 gives 1.5,
    // held at 1.0. With freeze set, the 0.7 heroScale is used instead of the perspective scale;
    // with full set, the scale is 1 whatever y is.
    const Case cases[] = {
        {480, 1, 0, 0, 1.0f},   {600, 1, 0, 0, 1.0f},  {360, 1, 0, 0, 0.5f}, {250, 1, 0, 0, 0.1f},
        {360, -1, 0, 0, 0.5f},  {360, 1, 1, 0, 0.7f},  {300, 1, 0, 1, 1.0f},
    };
    for (const Case& c : cases) {
        heroY = c.y;
        heroMirror = c.mirror;
        heroScale = 0.7f;
        freezeHeroScale = c.freeze;
        fullHeroScale = c.full;
        // Both flags are set before each draw, so the test can see the draw clear them.
        heroWalking = 1;
        heroInWalkPose = 1;
        DrawHeroStanding(1);  // profile: factor 1.0, hot spot (23, 262)
        const Sprite& s = HeroSprite();
        const int16_t w = int16_t(float(POSE_W) * c.scale), h = int16_t(float(POSE_H) * c.scale);
        // When mirrored, the hot spot is measured from the right edge: 92 - 23 = 69.
        const float hotX = c.mirror < 0 ? float(POSE_W - 23) : 23.0f;
        EXPECT_EQ(s.w, w) << c.y;
        EXPECT_EQ(s.h, h) << c.y;
        EXPECT_EQ(s.x, int16_t(heroX - hotX * c.scale)) << c.y;
        EXPECT_EQ(s.y, int16_t(heroY - 262.0f * c.scale)) << c.y;
        EXPECT_EQ(heroFrameBuffer->width, uint16_t(w));
        // The left half of the picture is on the left unless mirrored.
        EXPECT_EQ(FramePixel(0, h - 1), c.mirror < 0 ? RIGHT : LEFT) << c.y;
        EXPECT_EQ(FramePixel(w - 1, h - 1), c.mirror < 0 ? LEFT : RIGHT) << c.y;
        EXPECT_FLOAT_EQ(heroScale, 0.7f);  // the pose's scale is not kept
        EXPECT_EQ(heroSpriteSet, 3);
        EXPECT_EQ(heroWalking, 0);
        EXPECT_EQ(heroInWalkPose, 0);
        EXPECT_EQ(heroShownInScene, 1);
        EXPECT_EQ(heroPlaced, 1);
    }
}

// A save or a script may place the hero anywhere on 16-bit coordinates: a
// pose whose corner lies beyond them stays at the edge of the range, never on
// the far side.
TEST_F(HeroSprites, PoseBeyondTheCoordinateRangeStaysAtItsEdge) {
    OpenArchive(BothSets());
    LoadHeroSprites();
    AddHeroSprite();
    // At scale 1 the corner is (heroX - 23, heroY - 262). For x -32768 that gives -32791, which
    // lies below INT16_MIN.
    fullHeroScale = 1;
    struct Case {
        float x, y;
        int16_t spriteX, spriteY;
    };
    // In the third case -32760 - 23 = -32783 and -32700 - 262 = -32962, so both coordinates fall
    // past the range.
    const Case cases[] = {
        {-32768.0f, 400.0f, INT16_MIN, 400 - 262},
        {300.0f, -32768.0f, 300 - 23, INT16_MIN},
        {-32760.0f, -32700.0f, INT16_MIN, INT16_MIN},
    };
    for (const Case& c : cases) {
        heroX = c.x;
        heroY = c.y;
        DrawHeroStanding(1);  // hot spot (23, 262)
        EXPECT_EQ(HeroSprite().x, c.spriteX) << c.x << " " << c.y;
        EXPECT_EQ(HeroSprite().y, c.spriteY) << c.x << " " << c.y;
    }
}

TEST_F(HeroSprites, AfterBrightnessHalfAPoseFarFromLightsIsDrawnAtHalfBrightness) {
    OpenArchive(BothSets());
    LoadHeroSprites();
    AddHeroSprite();
    lightCount = 1;
    lightX[0] = 0;
    lightY[0] = 0;  // far out of reach
    lightFactor = brightnessBase = 0.5f;  // BRIGHTNESS 0.5
    DrawHeroStanding(0);
    // With the hero at (300, 480), d = trunc(sqrt(300² + 1440²)) = 1470, well past the reach of
    // 300, so the factor stays at the 0.5 base.
    EXPECT_FLOAT_EQ(lightFactor, 0.5f);
    const int16_t h = int16_t(heroFrameBuffer->height);
    // LEFT is Rgb(20, 40, 10); halved, it becomes Rgb(10, 20, 5).
    EXPECT_EQ(FramePixel(0, h - 1), Rgb(10, 20, 5));
    // The loaded pose keeps its colours: a full light draws it unchanged.
    lightFactor = brightnessBase = 1.0f;
    DrawHeroStanding(0);
    EXPECT_EQ(FramePixel(0, heroFrameBuffer->height - 1), LEFT);
}

TEST_F(HeroSprites, PoseLargerThanTwelveThousandBytesIsDrawnWhole) {
    // A noisy pose that packs to more than 12000 bytes: its lowest row must
    // still come from the file, not from a cut stream.
    nbtools::PbmImage img;
    img.width = 60;
    img.height = 200;
    // Index 0 is never used: every index falls in 1..127, so each pixel takes one of these palette
    // entries.
    for (int i = 1; i < 128; ++i) img.palette[i] = uint16_t(i * 517 + 1);
    img.indices.resize(size_t(60) * 200);
    // The multiplier and the k / 3 term scatter the indices so the encoding comes out large enough
    // for the next assertion.
    for (size_t k = 0; k < img.indices.size(); ++k) img.indices[k] = uint8_t(1 + (k * 7919 + k / 3) % 127);
    const auto packed = nbtools::EncodePbm(img, true);
    ASSERT_GT(packed.size(), 12000u);
    ASSERT_LE(packed.size(), HERO_POSE_BYTES);
    auto members = BothSets();
    for (auto& m : members)
        if (m.name == "SSPR2.PBM") m.data = packed;
    OpenArchive(members);
    LoadHeroSprites();
    AddHeroSprite();
    heroY = 480;
    DrawHeroStanding(1);
    ASSERT_EQ(heroFrameBuffer->width, 60);
    const size_t last = size_t(199) * 60 + 59;
    // The last pixel of the last row sits at index 199 x 60 + 59 = 11999.
    EXPECT_EQ(FramePixel(59, 199), img.palette[img.indices[last]]);
}

TEST_F(HeroSprites, TruncatedOrHostileFramesReadNothingPastTheirBytes) {
    AddHeroSprite();
    const auto whole = PosePbm();
    // Frames cut anywhere, each in a heap block of exactly its size.
    for (size_t cut : {size_t(0), size_t(3), size_t(259), size_t(260), size_t(300), whole.size() - 1}) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
        // malloc(0) may return null, so an empty frame still gets one byte while the size passed
        // in stays 0.
        void* block = std::malloc(cut ? cut : 1);
        if (cut) std::memcpy(block, part.data(), cut);
        DrawHeroAnimFrame(block, 23, 262, uint32_t(cut), 1.0f);
        std::free(block);
    }
    // A header that claims a picture far larger than any buffer: not drawn.
    std::vector<uint8_t> huge = whole;
    huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;
    heroFrameBuffer->width = 7;
    DrawHeroAnimFrame(huge.data(), 0, 0, uint32_t(huge.size()), 1.0f);
    // The width still at 7 shows the buffer was not touched.
    EXPECT_EQ(heroFrameBuffer->width, 7);
    // The whole frame, mirrored by heroAnimMirror, at a scale above 1 (held at 1).
    heroAnimMirror = -1;
    DrawHeroAnimFrame(whole.data(), 50, 262, uint32_t(whole.size()), 1.3f);
    EXPECT_EQ(heroFrameBuffer->width, POSE_W);
    // Mirrored, column 0 comes from the source's right half.
    EXPECT_EQ(FramePixel(0, 100), RIGHT);
    // The sprite's x uses the given hot spot 50 at scale 1, not at 1.3.
    EXPECT_EQ(HeroSprite().x, int16_t(heroX - 50.0f));
}

TEST_F(HeroSprites, SortedPoseGoesBehindAnObstacleItStandsAboveAndInFrontBelow) {
    OpenArchive(BothSets());
    LoadHeroSprites();
    AddHeroSprite();
    // An element right over the hero's place, its obstacle a band of y 400..420.
    OwnedPicture box(200, 300, Rgb(1, 2, 3));
    // The element is added at priority 5, and the assertion below checks that it sits before the
    // hero in the list.
    const uint16_t element = AddSprite(box.pic(), 5, 16.0f, 0, 0, 1016, 480, 0);
    ShowSprite(element);
    MoveSprite(element, 200, 150, box.pic(), 16.0f);
    // The pointer stays the last sprite of the list.
    const uint16_t pointer = AddSprite(box.pic(), 1000, 16.0f, 0, 0, 1016, 480, 0);
    ASSERT_EQ(FindSprite(pointer), spriteCount - 1);
    elementCount = 1;
    elementSpriteIdCopy[0] = int16_t(element);
    elementX[0] = 200;
    elementY[0] = 400;
    // The corners are offsets from elementX and elementY, so the quad spans x 200..400 at y
    // 400..420.
    obstacleQuads[0] = ObstacleQuad{{{0, 0}, {200, 0}, {200, 20}, {0, 20}}};
    obstacleActive[0] = 1;
    ASSERT_LT(FindSprite(element), FindSprite(heroSprite));

    heroY = 390;  // above every corner: behind the element
    DrawHeroStandingSorted(1);
    EXPECT_LT(FindSprite(heroSprite), FindSprite(element));
    heroY = 430;  // below every corner: in front again
    DrawHeroStandingSorted(1);
    EXPECT_GT(FindSprite(heroSprite), FindSprite(element));
    // An inactive obstacle leaves the order alone.
    obstacleActive[0] = 0;
    heroY = 390;
    DrawHeroStandingSorted(1);
    // The hero stays in front from the previous call, because the inactive obstacle moves nothing.
    EXPECT_GT(FindSprite(heroSprite), FindSprite(element));
}

TEST_F(HeroSprites, PictureAtMixesThePictureWithTheSceneBehindIt) {
    OwnedPicture pic(4, 2, Rgb(31, 63, 31));
    pic.at(1, 0) = 0;  // transparent: the scene alone
    // The same 16 reaches BlendToward in the expected values below.
    DrawPictureAt(16, pic.pic(), 10, 20);
    const uint16_t back = 0x0842;
    // The picture is overwritten in place, and at the transparent pixel the backdrop's fill shows
    // through unmixed.
    EXPECT_EQ(pic.at(1, 0), back);
    EXPECT_EQ(pic.at(0, 0), BlendToward(back, Rgb(31, 63, 31), 16));
    EXPECT_EQ(pic.at(3, 1), BlendToward(back, Rgb(31, 63, 31), 16));
}

// The demo's resource archive, when the demo data is built.
TEST_F(HeroSprites, DemoResourceArchiveHoldsTheWholeNormalSet) {
    // NOLT_BINARY_DIR comes from the build.
    const std::string path = std::string(NOLT_BINARY_DIR) + "/demo/RESOURCE/RESOURCE.PAK";
    resourcePak = OpenPak(path.c_str(), nullptr);
    if (resourcePak < 0) {
        // Clears any calls the failed open recorded before the test skips.
        io.calls.clear();
        GTEST_SKIP() << "demo data not built";
    }
    LoadHeroSprites();
    // The streamed message is built only when the check fails, so io.calls[0] is read only when
    // the list is not empty.
    EXPECT_TRUE(io.calls.empty()) << io.calls.size() << " missing, the first: " << io.calls[0].name;
    for (int f = 0; f < HERO_FACINGS; ++f) {
        for (int i = 0; i < HERO_WALK_FRAMES; ++i) EXPECT_NE(heroWalkFrames[f][i], nullptr) << f << " " << i;
        // A size above the header means the pose file has a body.
        EXPECT_GT(heroStandingPoses[f].size, PBM_HEADER_BYTES) << f;
        EXPECT_NE(heroWalkHotSpots[f][0].hotY, 0) << f;
    }
    for (int a = 0; a < HERO_ANIMS; ++a) {
        if (a == 11 || a == 12) continue;  // no files of the set
        // Only the first four frames of each animation are checked.
        for (int j = 0; j < heroAnimLengths[a] && j < 4; ++j) EXPECT_NE(heroAnimFrames[a][j], nullptr) << a;
    }
    AddHeroSprite();
    heroY = 480;
    DrawHeroStanding(0);
    EXPECT_GT(HeroSprite().w, 0);
    EXPECT_GT(HeroSprite().h, 0);
}

}  // namespace
