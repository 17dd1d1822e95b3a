/*
 * Tests the script commands that change scene state: scroll limits, area flags, palette
 * brightness, element positions and sprites, shadows, hero scroll margins and film mixing. Each
 * test compiles a one-macro script through Run, runs it to its end and then reads the globals the
 * commands wrote. SetUp clears the scroll, area and element globals before every test. Tests that
 * touch actors call ResetActors at their start and again at their end, so shadow state does not
 * carry over into the next test.
 */
#include "game/SceneStateCommands.h"

#include <string>

#include "engine/Screen.h"
#include "engine/Sprites.h"
#include "game/HeroPass.h"
#include "game/Passes.h"
#include "scene/Actors.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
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
    // Registers the scene-state commands so the scripts that Run compiles can use them. Scrolling
    // starts at zero with the full range from 0 to SCENE_MAX_SCROLL.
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
        // The same id goes into both elementSpriteIds and elementSpriteIdCopy. MoveSprite then
        // places the sprite at (x, y) with the given picture and scale.
        const uint16_t id = AddSprite(picture, e, scale, 0, 0, 1016, 480, 0);
        elementSpriteIds[e] = elementSpriteIdCopy[e] = static_cast<int16_t>(id);
        MoveSprite(id, x, y, picture, scale);
        return id;
    }
    // Resolves the id to an index with FindSprite and returns a reference into the sprites table.
    static const Sprite& SpriteOf(uint16_t id) { return sprites[FindSprite(id)]; }
};

TEST_F(SceneStateCommandsTest, ScrollPositionsAreClampedAndRounded) {
    struct Case {
        const char* body;
        int start, scroll, view, min, max;
    };
    // Worked values from these cases: SETSHIFTX 203 sets the start, scroll and view positions to
    // 200, and 400 is capped at 376. SETSCROLLX1 -6 is raised to 0. SETSCROLLX2 has no lower
    // bound, so -6 becomes -4. Only the column each command writes differs from the reset values.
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
    // Each case starts again from the reset values, because earlier cases change the same globals.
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
    // SCROLLLEFT and SCROLLRIGHT store -1 and 1. SETSCROLL stores its argument as the
    // wide-background flag.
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
    // SETAREA writes sceneAreaOpen, SETSPECAREA writes sceneAreaEnabled and IGNOREAREA writes
    // sceneAreaIgnored, each at the area the name and occurrence select. LEWO 0 selects area 1 and
    // DOOR 0 selects area 0. The second run shows that a 0 clears a flag again.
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
    // Colours are 5:6:5 fields. White times 0.5 gives 31→15, 63→31 and 31→15, since the result
    // truncates. A second 0.5 gives 7, 15, 7. In (1<<11)|1 the green field is 0, and it comes out
    // as 1.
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
        // Each call scales the palette as the previous call left it.
        for (int i = 0; i < c.times; ++i) ScalePaletteBrightness(palette, 1, c.factor);
        EXPECT_EQ(palette[0], c.expected) << std::hex << c.colour << " x " << c.factor;
    }
}

// DRZWI is element 0 with a palette picture, and KLUCZ is element 1 with a 16-bit picture. Two
// halvings turn palette entries 1 and 127 into 7,15,7, while entry 0 (black) stays 0. The 16-bit
// pixels and the unknown NIC stay as they were.
TEST_F(SceneStateCommandsTest, BrightnessERecoloursOnlyAPalettePicture) {
    MemorySurface surface;
    OwnedPbm pbm(4, 4);
    pbm.pic()->palette[0] = 0;
    pbm.pic()->palette[1] = 0xFFFF;
    pbm.pic()->palette[127] = 0xFFFF;
    OwnedPicture picture(16, 16, 0xFFFF);
    ElementSprite(0, pbm.pic(), 10, 10, 1.0f);
    // The 16-bit picture sprite is created directly, and its id is written into both element
    // tables for element 1.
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
    // The element position becomes 50,60 and then 55,65, but the sprite of an undrawn element
    // stays at x 30.
    Run("SETPOSITIONE KLUCZ 50 60 MOVEE KLUCZ 5 5");
    EXPECT_EQ(elementX[1], 55);
    EXPECT_EQ(elementY[1], 65);
    EXPECT_EQ(SpriteOf(keyId).x, 30);
    // ...unless it is parked below the scene.
    Run("SETPOSITIONE KLUCZ 0 500");
    EXPECT_EQ(SpriteOf(keyId).y, 500);

    // From 111,222 the move gives 100,200, and the sprite follows. MOVEEP then changes only the
    // element position to 101,202, and the sprite stays at x 100.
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
    // The key sprite is still at y 500, so only DRZWI's sprite record was written.
    EXPECT_EQ(SpriteOf(keyId).y, 500);

    Run("HIDEE DRZWI");
    // HIDEE and SHOWE switch the visible field of the element's sprite between 0 and 1.
    EXPECT_EQ(SpriteOf(doorId).visible, 0);
    Run("SHOWE DRZWI");
    EXPECT_EQ(SpriteOf(doorId).visible, 1);
    // Unknown elements are ignored.
    Run("HIDEE NIC SHOWE NIC SETPOSITIONE NIC 1 2 MOVEE NIC 1 1 MOVEEP NIC 1 1 SETPOSITIONEV NIC 1 1");
    // The door is still visible, so the unknown NIC in HIDEE changed nothing.
    EXPECT_EQ(SpriteOf(doorId).visible, 1);
}

TEST_F(SceneStateCommandsTest, ShadowFadesStepByStep) {
    ResetActors();
    struct Case {
        const char* body;
        ShadowFade* fade;
        bool shrink;
        int16_t count, target;
        float step;
    };
    // For n steps, the count or target is n-1 and the step is 1/n. So 10 gives 9 and 0.1, and 4
    // gives 3 and 0.25. A count of 0 steps gives count 0 and step 1.0.
    const Case cases[] = {
        {"MINSHADOW NOLT 0 1", &heroShadowFade[0], true, 0, 0, 1.0f},
        {"MINSHADOW NOLT 1 10", &heroShadowFade[1], true, 9, 0, 0.1f},
        {"MINSHADOW KOWAL 0 4", &personShadowFade[0], true, 3, 0, 0.25f},
        {"MAXSHADOW NOLT 0 10", &heroShadowFade[0], false, 0, 9, 0.1f},
        {"MAXSHADOW BABA 0 2", &personShadowFade[1], false, 0, 1, 0.5f},
        {"MINSHADOW KOWAL 0 0", &personShadowFade[0], true, 0, 0, 1.0f},  // no steps count as one
    };
    for (const Case& c : cases) {
        *c.fade = ShadowFade{};
        Run(c.body);
        if (c.shrink) {
            EXPECT_EQ(c.fade->shrinking, 1) << c.body;
            EXPECT_EQ(c.fade->shrinkCount, c.count) << c.body;
            EXPECT_FLOAT_EQ(c.fade->shrinkStep, c.step) << c.body;
        } else {
            EXPECT_EQ(c.fade->growing, 1) << c.body;
            EXPECT_EQ(c.fade->growCount, c.count) << c.body;
            EXPECT_EQ(c.fade->growTarget, c.target) << c.body;
            EXPECT_FLOAT_EQ(c.fade->growStep, c.step) << c.body;
        }
    }
    // SETSHADOW ends the fades.
    Run("SETSHADOW NOLT 7 SETSHADOW KOWAL 9");
    EXPECT_EQ(heroShadowFade[0].growing, 0);
    EXPECT_EQ(heroShadowFade[1].shrinking, 0);
    EXPECT_EQ(personShadowFade[0].shrinking, 0);
    // SETSHADOW NOLT turns on both hero shadows and sets the single hero level to 7.
    EXPECT_EQ(heroShadowShown[0], 1);
    EXPECT_EQ(heroShadowShown[1], 1);
    EXPECT_EQ(heroShadowLevel, 7);
    EXPECT_EQ(personShadowOn[0], 1);
    EXPECT_EQ(personShadowLevel[0], 9);
}

TEST_F(SceneStateCommandsTest, SetShadowOffHidesTheSpritesWhenShadowsAreUsed) {
    MemorySurface surface;
    ResetActors();
    OwnedPicture picture(4, 4, 0x1111);
    const auto shown = [&] {
        const uint16_t id = AddSprite(picture.pic(), 0, 16.0f, 0, 0, 1016, 480, 1);
        MoveSprite(id, 5, 5, picture.pic(), 16.0f);
        return id;
    };
    heroShadowSprite[0] = shown();
    heroShadowSprite[1] = shown();
    personShadowSprite[0] = shown();
    // The sprites are hidden only while shadows are in use. The flag and the actors are reset at
    // the end so later tests do not inherit them.
    heroShadowsOn = 1;
    Run("SETSHADOW NOLT 0 SETSHADOW KOWAL 0");
    EXPECT_EQ(heroShadowShown[0], 0);
    EXPECT_EQ(personShadowOn[0], 0);
    // A single SETSHADOW NOLT 0 hides the sprites of both hero shadows.
    for (uint16_t id : {heroShadowSprite[0], heroShadowSprite[1], personShadowSprite[0]})
        EXPECT_EQ(SpriteOf(id).visible, 0);
    heroShadowsOn = 0;
    ResetActors();
}

TEST_F(SceneStateCommandsTest, ScriptedShadowsAndTheirSettings) {
    ResetActors();
    // ANIMASHADOW anima person set value; "NULL" releases the shadow.
    Run("ANIMASHADOW OGIEN KOWAL SHAD0 5");
    // OGIEN selects anima 1 and KOWAL selects person 0. SHAD0 gives set 2, the counter restarts at
    // 0, and the person's special shadow is switched on.
    EXPECT_EQ(animaDrivesShadow[1], 1);
    EXPECT_EQ(animaShadowPerson[1], 0);
    EXPECT_EQ(animaShadowSet[1], 2);
    EXPECT_EQ(animaShadowValue[1], 5);
    EXPECT_EQ(animaShadowCounter[1], 0);
    EXPECT_EQ(personSpecialShadow[0], 1);
    Run("ANIMASHADOW OGIEN NOLT SHAD0 1");
    // When the person is NOLT, the anima records HERO_PERSON and the hero's special-shadow flag is
    // set instead.
    EXPECT_EQ(animaShadowPerson[1], HERO_PERSON);
    EXPECT_EQ(heroSpecialShadow, 1);
    Run("ANIMASHADOW OGIEN KOWAL NULL 0 ANIMASHADOW OGIEN NOLT NULL 0");
    EXPECT_EQ(animaDrivesShadow[1], 0);
    EXPECT_EQ(personSpecialShadow[0], 0);
    EXPECT_EQ(heroSpecialShadow, 0);

    Run("SHADOWSTATUS BABA 1");
    EXPECT_EQ(personSpecialShadow[1], 1);
    // A status of 2 also leaves the flag at 1.
    Run("SHADOWSTATUS BABA 2");
    EXPECT_EQ(personSpecialShadow[1], 1);
    Run("SHADOWSTATUS BABA 0 SHIFTSHADOWP BABA -4 6 SHADOWONE KLUCZ");
    EXPECT_EQ(personSpecialShadow[1], 0);
    EXPECT_EQ(personFeetOffsetX[1], -4);
    EXPECT_EQ(personFeetOffsetY[1], 6);
    // SHADOWONE KLUCZ marks that the shadow is behind an element and stores KLUCZ's element index,
    // 1.
    EXPECT_EQ(shadowBehindElement, 1);
    EXPECT_EQ(shadowElement, 1);
    // Unknown persons, animations and elements are ignored.
    Run("ANIMASHADOW NIC KOWAL SHAD0 1 SHIFTSHADOWP NIKT 1 1 SHADOWONE NIC SETSHADOW NIKT 1 MINSHADOW NIKT 0 2");
    EXPECT_EQ(shadowElement, 1);
    ResetActors();
}

TEST_F(SceneStateCommandsTest, SpecialShadowTakesAPalettePictureOnly) {
    MemorySurface surface;
    ResetActors();
    OwnedPbm pbm(4, 4);
    OwnedPicture picture(4, 4, 1);
    ElementSprite(0, pbm.pic(), 0, 0, 1.0f);
    ElementSprite(1, picture.pic(), 0, 0);
    Run("SETSPECSHADOW KOWAL KLUCZ");
    // KLUCZ holds a 16-bit picture, so no shadow is stored. DRZWI's palette picture is stored as
    // the person's own shadow.
    EXPECT_EQ(personOwnShadow[0], nullptr);
    Run("SETSPECSHADOW KOWAL DRZWI");
    EXPECT_EQ(personOwnShadow[0], pbm.pic());
    ResetActors();
}

TEST_F(SceneStateCommandsTest, HeroScrollMarginsWalkPointsLightAndMixing) {
    Run("SCROLLMARGINL 80 SCROLLMARGINR 90 SETPOSSCROLL LEWO 10 400 SETPOSSCROLL PRAWO 900 410 BRIGHTNESS 0.6");
    EXPECT_EQ(heroScrollMarginLeft, 80);
    EXPECT_EQ(heroScrollMarginRight, 90);
    // LEWO fills walk point 0 and PRAWO fills walk point 1.
    EXPECT_EQ(scrollWalkPoints[0].x, 10);
    EXPECT_EQ(scrollWalkPoints[0].y, 400);
    EXPECT_EQ(scrollWalkPoints[1].x, 900);
    EXPECT_EQ(scrollWalkPoints[1].y, 410);
    EXPECT_FLOAT_EQ(lightFactor, 0.6f);
    // BRIGHTNESS writes the same factor to both lightFactor and brightnessBase.
    EXPECT_FLOAT_EQ(brightnessBase, 0.6f);

    // The level starts at 20 to show that MIXING resets it.
    filmMixLevel = 20, filmMixFading = filmMixOutAtEnd = 0;
    Run("MIXING 4");
    EXPECT_EQ(filmMixStep, 4);
    EXPECT_EQ(filmMixFading, 1);
    EXPECT_EQ(filmMixOutAtEnd, 0);
    // A positive step starts the fade and sets the level to 0.
    EXPECT_EQ(filmMixLevel, 0);
    filmMixFading = 0;
    Run("MIXING -8");
    EXPECT_EQ(filmMixStep, -8);
    // A negative step sets filmMixOutAtEnd instead and does not start fading.
    EXPECT_EQ(filmMixOutAtEnd, 1);
    EXPECT_EQ(filmMixFading, 0);
    // Clears the hero state these commands wrote so later tests start with defaults.
    ResetHeroPass();
    ResetHero();
    ResetHeroDrawing();
}

}  // namespace
