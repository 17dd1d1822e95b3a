#include "game/SceneStateCommands.h"

#include <string>

#include "engine/Screen.h"
#include "engine/Sprites.h"
#include "scene/Elements.h"
#include "scene/HotSpots.h"
#include "scene/Scene.h"
#include "script/RuntimeFixture.h"
#include "support/DisplayFixture.h"

namespace {

using testsupport::MemorySurface;
using testsupport::OwnedPbm;
using testsupport::OwnedPicture;

class SceneStateCommandsTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        RegisterSceneStateCommands();
        sceneStartScrollX.store(0);
        sceneScrollX.store(0);
        viewX.store(0);
        minScrollX.store(0);
        maxScrollX.store(SCENE_MAX_SCROLL);
        scrollDirection.store(0);
        for (int a = 0; a < MAX_AREAS; ++a) sceneAreaOpen[a] = sceneAreaEnabled[a] = sceneAreaIgnored[a] = 0;
        for (int e = 0; e < MAX_ELEMENTS; ++e) elementX[e] = elementY[e] = 0, elementNotDrawn[e] = 0;
    }
    // Compiles "[T] " + body and runs T to its end.
    void Run(const std::string& body) {
        Load("[T] " + body);
        StartMacroByName("T");
        RunToEnd("T");
    }
    // A sprite for element e, placed at (x, y) with the picture (scale 16:
    // a 16-bit picture, else a palette picture at that scale).
    static uint16_t ElementSprite(int16_t e, const void* picture, int16_t x, int16_t y, float scale = 16.0f) {
        const uint16_t id = AddSprite(picture, e, scale, 0, 0, 1016, 480, 0);
        elementSpriteIds[e] = elementSpriteIdCopy[e] = static_cast<int16_t>(id);
        MoveSprite(id, x, y, picture, scale);
        return id;
    }
    static const Sprite& SpriteOf(uint16_t id) { return sprites[FindSprite(id)]; }
};

TEST_F(SceneStateCommandsTest, ScrollPositionsAreClampedAndRounded) {
    struct Case {
        const char* body;
        int start, scroll, view, min, max;
    };
    const Case cases[] = {
        {"SETSHIFTX 400", 376, 376, 376, 0, 376},
        {"SETSHIFTX 203", 200, 200, 200, 0, 376},
        {"SETSHIFTX -8", 0, 0, 0, 0, 376},
        {"SETSCROLLX1 -6", 0, 0, 0, 0, 376},
        {"SETSCROLLX1 103", 0, 0, 0, 100, 376},
        {"SETSCROLLX2 -6", 0, 0, 0, 0, -4},
        {"SETSCROLLX2 203", 0, 0, 0, 0, 200},
        {"SETSCROLLX2 500", 0, 0, 0, 0, 376},
    };
    for (const Case& c : cases) {
        sceneStartScrollX.store(0), sceneScrollX.store(0), viewX.store(0);
        minScrollX.store(0), maxScrollX.store(SCENE_MAX_SCROLL);
        Run(c.body);
        EXPECT_EQ(sceneStartScrollX.load(), c.start) << c.body;
        EXPECT_EQ(sceneScrollX.load(), c.scroll) << c.body;
        EXPECT_EQ(viewX.load(), c.view) << c.body;
        EXPECT_EQ(minScrollX.load(), c.min) << c.body;
        EXPECT_EQ(maxScrollX.load(), c.max) << c.body;
    }
}

TEST_F(SceneStateCommandsTest, ScrollDirectionAndWideBackground) {
    Run("SCROLLLEFT");
    EXPECT_EQ(scrollDirection.load(), -1);
    Run("SCROLLRIGHT");
    EXPECT_EQ(scrollDirection.load(), 1);
    Run("SETSCROLL 1");
    EXPECT_EQ(wideBackground.load(), 1);
    Run("SETSCROLL 0");
    EXPECT_EQ(wideBackground.load(), 0);
}

TEST_F(SceneStateCommandsTest, AreaFlagsFollowTheNamedOccurrence) {
    // DOOR occurrence 1 is area 2; an unknown area changes nothing.
    Run("SETAREA DOOR 1 1 SETSPECAREA LEWO 0 1 IGNOREAREA DOOR 0 SETAREA NIC 0 1");
    EXPECT_EQ(sceneAreaOpen[2], 1);
    EXPECT_EQ(sceneAreaOpen[0], 0);
    EXPECT_EQ(sceneAreaEnabled[1], 1);
    EXPECT_EQ(sceneAreaIgnored[0], 1);
    EXPECT_EQ(sceneAreaIgnored[2], 0);
    Run("SETAREA DOOR 1 0 SETSPECAREA LEWO 0 0");
    EXPECT_EQ(sceneAreaOpen[2], 0);
    EXPECT_EQ(sceneAreaEnabled[1], 0);
}

TEST_F(SceneStateCommandsTest, PaletteBrightnessCompoundsAndKeepsFieldsInRange) {
    struct Case {
        uint16_t colour;
        float factor;
        int times;
        uint16_t expected;
    };
    const Case cases[] = {
        {0xFFFF, 0.5f, 1, (15 << 11) | (31 << 5) | 15},
        {0xFFFF, 0.5f, 2, (7 << 11) | (15 << 5) | 7},
        {0x0000, 0.5f, 2, 0x0000},                      // black stays transparent
        {(1 << 11) | 1, 0.5f, 1, (1 << 11) | (1 << 5) | 1},  // each field at least 1
        {0xFFFF, 2.0f, 1, 0xFFFF},                      // each field at most its maximum
        {(10 << 11) | (20 << 5) | 5, 2.0f, 1, (20 << 11) | (40 << 5) | 10},
    };
    for (const Case& c : cases) {
        uint16_t palette[1] = {c.colour};
        for (int i = 0; i < c.times; ++i) ScalePaletteBrightness(palette, 1, c.factor);
        EXPECT_EQ(palette[0], c.expected) << std::hex << c.colour << " x " << c.factor;
    }
}

TEST_F(SceneStateCommandsTest, BrightnessERecoloursOnlyAPalettePicture) {
    MemorySurface surface;
    OwnedPbm pbm(4, 4);
    pbm.pic()->palette[0] = 0;
    pbm.pic()->palette[1] = 0xFFFF;
    pbm.pic()->palette[127] = 0xFFFF;
    OwnedPicture picture(16, 16, 0xFFFF);
    ElementSprite(0, pbm.pic(), 10, 10, 1.0f);
    const uint16_t id16 = AddPictureSprite(picture.pic()->pixels, 1, 16, 16, 16);
    elementSpriteIds[1] = elementSpriteIdCopy[1] = static_cast<int16_t>(id16);
    Run("BRIGHTNESSE DRZWI 0.5 BRIGHTNESSE DRZWI 0.5 BRIGHTNESSE KLUCZ 0.5 BRIGHTNESSE NIC 0.5");
    EXPECT_EQ(pbm.pic()->palette[0], 0);
    EXPECT_EQ(pbm.pic()->palette[1], (7 << 11) | (15 << 5) | 7);
    EXPECT_EQ(pbm.pic()->palette[127], (7 << 11) | (15 << 5) | 7);
    EXPECT_EQ(picture.at(0, 0), 0xFFFF);
}

TEST_F(SceneStateCommandsTest, ElementPositionsAndSprites) {
    MemorySurface surface;
    OwnedPicture door(8, 8, 0x1234), key(4, 4, 0x4321);
    const uint16_t doorId = ElementSprite(0, door.pic(), 10, 20);
    const uint16_t keyId = ElementSprite(1, key.pic(), 30, 40);
    SetVariable(4, 111);  // A
    SetVariable(5, 222);  // B

    // A drawn element moves with its picture; the position may come from variables.
    Run("SETPOSITIONE DRZWI *A *B");
    EXPECT_EQ(elementX[0], 111);
    EXPECT_EQ(elementY[0], 222);
    EXPECT_EQ(SpriteOf(doorId).x, 111);
    EXPECT_EQ(SpriteOf(doorId).y, 222);
    EXPECT_EQ(SpriteOf(doorId).picture, door.pic());

    // An element the refresh does not draw keeps its sprite where it is...
    elementNotDrawn[1] = 1;
    Run("SETPOSITIONE KLUCZ 50 60 MOVEE KLUCZ 5 5");
    EXPECT_EQ(elementX[1], 55);
    EXPECT_EQ(elementY[1], 65);
    EXPECT_EQ(SpriteOf(keyId).x, 30);
    // ...unless it is parked below the scene.
    Run("SETPOSITIONE KLUCZ 0 500");
    EXPECT_EQ(SpriteOf(keyId).y, 500);

    Run("MOVEE DRZWI -11 -22");
    EXPECT_EQ(SpriteOf(doorId).x, 100);
    EXPECT_EQ(SpriteOf(doorId).y, 200);
    Run("MOVEEP DRZWI 1 2");
    EXPECT_EQ(elementX[0], 101);
    EXPECT_EQ(elementY[0], 202);
    EXPECT_EQ(SpriteOf(doorId).x, 100);
    // SETPOSITIONEV writes the element's own sprite record only.
    Run("SETPOSITIONEV DRZWI 7 9");
    EXPECT_EQ(elementX[0], 7);
    EXPECT_EQ(SpriteOf(doorId).x, 7);
    EXPECT_EQ(SpriteOf(doorId).y, 9);
    EXPECT_EQ(SpriteOf(keyId).y, 500);

    Run("HIDEE DRZWI");
    EXPECT_EQ(SpriteOf(doorId).visible, 0);
    Run("SHOWE DRZWI");
    EXPECT_EQ(SpriteOf(doorId).visible, 1);
    // Unknown elements are ignored.
    Run("HIDEE NIC SHOWE NIC SETPOSITIONE NIC 1 2 MOVEE NIC 1 1 MOVEEP NIC 1 1 SETPOSITIONEV NIC 1 1");
    EXPECT_EQ(SpriteOf(doorId).visible, 1);
}

}  // namespace
