/*
 * Exercises the scene actor code: picking a walk direction, perspective scale, finding element
 * pictures and clip windows by name, and drawing hero, person and element shadows. SetUp resets
 * actor, hero and film-player state. It points the screen and backdrop at one white 640 x 480
 * picture and the scene background at another. It installs a 20 x 10 half-opaque picture as the
 * plain shadow file. Tests write the module's global arrays directly before each call, so they
 * rely on those resets, and several clear what they set before returning so later tests start
 * clean.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Sprites.h"
#include "scene/Actors.h"
#include "scene/FilmPlayer.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/SceneFixture.h"
#include "support/DisplayFixture.h"
#include "tools/lib/Picture.h"

namespace {

// Both pictures are filled with this, so any pixel that differs from it shows that something was
// drawn there.
constexpr uint16_t WHITE = 0xFFFF;

// A packed palette picture w x h whose left half is opaque and right half
// transparent.
std::vector<uint8_t> HalfShadow(uint16_t w, uint16_t h) {
    nbtools::PbmImage img;
    img.width = w;
    img.height = h;
    // Only index 1 gets a colour; pixels left at index 0 form the transparent half.
    img.palette[1] = 0x0001;
    img.indices.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.indices[size_t(y) * w + x] = x < w / 2 ? 1 : 0;
    return nbtools::EncodePbm(img, true);
}

class ActorsTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ResetActors();
        ResetHero();
        ResetSceneFilmPlayer();
        // The screen and backdrop share one picture, kept apart from the scene background that the
        // shadow tests inspect.
        screenPicture = backdropPicture = backdrop_.pic();
        sceneBackground = background_.pic();
        shadow_ = HalfShadow(20, 10);
        // The shadow file points into shadow_'s bytes, which stay valid because shadow_ is a
        // fixture member living as long as the test.
        plainShadowFile = ShadowPictureFile{shadow_.data(), uint32_t(shadow_.size())};
        heroScale = 1.0f;
        heroShadowLevel = 16;
    }
    void TearDown() override {
        ResetActors();
        ResetSprites();
        ResetCompositor();
        // savedBackground_ was initialised when the fixture was constructed, before SetUp replaced
        // sceneBackground, so this puts the earlier pointer back.
        sceneBackground = savedBackground_;
        SceneTest::TearDown();
    }

    const Sprite& SpriteOf(uint16_t id) {
        const int16_t i = FindSprite(id);
        // EXPECT_GE records a failure without stopping, and the index falls back to 0, so the
        // returned reference always names a real slot.
        EXPECT_GE(i, 0);
        return sprites[i < 0 ? 0 : i];
    }
    const Picture* PictureOf(uint16_t id) { return static_cast<const Picture*>(SpriteOf(id).picture); }

    testsupport::MemorySurface surface_;
    testsupport::OwnedPicture backdrop_{640, 480, WHITE};
    testsupport::OwnedPicture background_{640, 480, WHITE};
    Picture* savedBackground_ = sceneBackground;
    std::vector<uint8_t> shadow_;
};

// ---- Walk starts ----

TEST_F(ActorsTest, DirectionRangesIncludeTheirLimits) {
    const struct {
        int degrees, direction;
    } cases[] = {{0, 6},   {21, 6},  {22, 7},  {67, 7},  {68, 0},  {112, 0}, {113, 1}, {157, 1}, {158, 2},
                 {202, 2}, {203, 3}, {248, 3}, {249, 4}, {292, 4}, {293, 5}, {338, 5}, {339, 6}, {359, 6}};
    for (const auto& c : cases) EXPECT_EQ(PersonDirectionForAngle(c.degrees), c.direction) << c.degrees;
}

TEST_F(ActorsTest, PersonWithOnlyRightFramesWalksLeftMirrored) {
    // Written with the scene writers: frames for direction 6 only.
    nbtools::PersonDef p;
    p.name = "GUARD";
    p.framesPerDirection = 1;
    p.directions = {{6, {{"G6.PBM", 5, 6, 9}}}};
    OpenScene({Text("SC.PCS", nbtools::PcsText({p})), {"G6.PBM", nbtools::SolidPbm(10, 10)}});
    LoadScenePersons("SC.PCS");
    ASSERT_EQ(personCount, 1);
    ResetActorsForScene();
    personX[0] = 320;
    personY[0] = 240;
    personSpeed[0] = 10;

    // Straight left is 180 degrees, direction 2 by the table above. Only direction 6 has frames,
    // so the walk uses 6 mirrored by -1, and the step is the full speed of 10 along -x.
    WalkPersonTo(0, 100, 240);  // straight left: direction 2
    EXPECT_EQ(personDirection[0], 6);
    EXPECT_EQ(personMirror[0], -1);
    EXPECT_EQ(personFrameInfoRow[0], personFrameInfo[0][6]);
    EXPECT_NEAR(personStepX[0], -10.0f, 1e-4);
    EXPECT_NEAR(personStepY[0], 0.0f, 1e-4);
    EXPECT_EQ(personWalking[0], 1);
    EXPECT_EQ(personPrevDistX[0], 10000);

    // Walking right keeps direction 6 unmirrored, and the mirror of the previous walk is kept in
    // personPrevMirror.
    WalkPersonTo(0, 500, 240);  // right: its own frames, not mirrored
    EXPECT_EQ(personDirection[0], 6);
    EXPECT_EQ(personMirror[0], 1);
    EXPECT_EQ(personPrevMirror[0], -1);
}

TEST_F(ActorsTest, WalkStartEdgeCases) {
    // Static so the pointer stays valid while it sits in personFrames; the memset at the end
    // clears the table so no later test sees it.
    static uint8_t frame[4];
    personCount = 1;
    ResetActorsForScene();
    personX[0] = 200;
    personY[0] = 200;
    personSpeed[0] = 12;
    personDirection[0] = 3;

    // No frames anywhere: the direction stays.
    WalkPersonTo(0, 200, 400);
    EXPECT_EQ(personDirection[0], 3);
    // A walk straight down with speed 12 gives a y step of 12 x 0.3 = 3.6, so vertical steps are
    // scaled by 0.3.
    EXPECT_NEAR(personStepY[0], 12 * 0.3f, 1e-4);

    // A WALKTODIR code is taken when it is a direction, not when it is a hero code.
    personFrames[0][4][0] = frame;
    personFrames[0][0][0] = frame;
    forcedWalkDirection = 1;
    forcedWalkDirectionCode = 4;
    WalkPersonTo(0, 200, 400);
    EXPECT_EQ(personDirection[0], 4);
    forcedWalkDirectionCode = -3;
    WalkPersonTo(0, 200, 400);
    // A negative code is not taken as a direction, so the angle decides: straight down is 90
    // degrees, direction 0, which has a frame.
    EXPECT_EQ(personDirection[0], 0);  // by the angle: down
    forcedWalkDirection = 0;

    // A walk to the person's own point keeps the direction and does not move.
    WalkPersonTo(0, 200, 200);
    EXPECT_EQ(personDirection[0], 0);
    EXPECT_EQ(personStepX[0], 0.0f);
    EXPECT_EQ(personStepY[0], 0.0f);

    // An index outside the scene's persons is ignored.
    WalkPersonTo(5, 1, 1);
    WalkPersonTo(-1, 1, 1);
    // With personCount 1, indices 5 and -1 leave every person array untouched.
    EXPECT_EQ(personWalking[5], 0);
    std::memset(personFrames, 0, sizeof personFrames);
}

TEST_F(ActorsTest, PerspectiveScaleOfAPerson) {
    personCount = 1;
    ResetActorsForScene();
    personHorizonY[0] = 100;
    personRefY[0] = 400;
    personPerspectiveK[0] = 1.0f;
    personY[0] = 250;
    // With horizon 100 and reference 400, y = 250 lies 150 of the 300 pixels down, giving 0.5.
    EXPECT_FLOAT_EQ(PersonPerspectiveScale(0), 0.5f);
    personY[0] = 100;
    // At the horizon the scale stops at 0.01 rather than 0.
    EXPECT_FLOAT_EQ(PersonPerspectiveScale(0), 0.01f);
    personY[0] = 900;
    // Below the reference line the scale stops at 1.0.
    EXPECT_FLOAT_EQ(PersonPerspectiveScale(0), 1.0f);
    personFullScale[0] = 1;
    personY[0] = 250;
    EXPECT_FLOAT_EQ(PersonPerspectiveScale(0), 1.0f);
    personFixedPerspective[0] = 1;
    personScale[0] = 0.3f;
    EXPECT_FLOAT_EQ(PersonPerspectiveScale(0), 0.3f);
    personRefY[0] = personHorizonY[0];  // no division by zero
    personFixedPerspective[0] = personFullScale[0] = 0;
    EXPECT_FLOAT_EQ(PersonPerspectiveScale(0), 1.0f);
}

// ---- Lookups ----

TEST_F(ActorsTest, ElementPictureAndClipWindowsByName) {
    // A 16-bit picture whose first two words give width and height 2 x 2, followed by its 4
    // pixels.
    static uint16_t pic[2 + 4] = {2, 2};
    elementCount = 1;
    std::strcpy(elementNames[0], "DOOR");
    elementX[0] = 30;
    elementY[0] = 40;
    elementSpriteIds[0] = int16_t(AddSprite(pic, 0, 16.0f, 0, 0, 640, 480, 0));
    personCount = 1;
    std::strcpy(personNames[0], "GUARD");
    personShadowBuffer[0] = std::calloc(12000, 1);  // freed with the persons
    personShadowBufferBytes[0] = 12000;
    heroShadowsOn = 1;
    // Creates the person's sprite and shadow sprite and the hero shadow sprites; the hero sprite
    // itself is added after.
    AddActorSprites();
    heroSprite = AddSprite(pic, 900, 16.0f, 0, 0, 640, 480, 0);

    const void* p = nullptr;
    int16_t x = 0, y = 0;
    GetElementPicture("DOOR", p, x, y);
    EXPECT_EQ(p, pic);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    p = nullptr;
    // An unknown name sets the picture pointer to null and leaves x and y as they were, shown by x
    // still being 30.
    GetElementPicture("NONE", p, x, y);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(x, 30);

    SetSpriteWindowByName("DOOR", 1, 2, 3, 4);
    EXPECT_EQ(SpriteOf(uint16_t(elementSpriteIds[0])).clipRight, 3);
    SetSpriteWindowByName("GUARD", 5, 6, 7, 8);
    EXPECT_EQ(SpriteOf(personSprite[0]).clipLeft, 5);
    EXPECT_EQ(SpriteOf(personShadowSprite[0]).clipBottom, 8);
    // The name NOLT reaches the hero sprite and both hero shadow sprites.
    SetSpriteWindowByName("NOLT", 9, 10, 11, 12);
    EXPECT_EQ(SpriteOf(heroSprite).clipTop, 10);
    EXPECT_EQ(SpriteOf(heroShadowSprite[0]).clipLeft, 9);
    EXPECT_EQ(SpriteOf(heroShadowSprite[1]).clipRight, 11);
    // Undone here so later tests do not find a stale hero sprite or element.
    heroSprite = NO_SPRITE;
    elementCount = 0;
}

// ---- Shadows ----

TEST_F(ActorsTest, HeroShadowDarkensOnlyUnderOpaquePixelsAndNeverExceeds099) {
    AddActorSprites();
    heroShadowShown[0] = 1;
    heroShadowFactor = 3.0f;
    DrawHeroShadow(16, 1, 200, 300, 0, -1, -1, -1);
    const Picture* pic = PictureOf(heroShadowSprite[0]);
    // A factor of 3 gives scale 0.99: 20 x 0.99 = 19.8 truncates to 19, and 10 x 0.99 = 9.9
    // truncates to 9.
    ASSERT_EQ(pic->width, 19);  // 20 x 0.99
    ASSERT_EQ(pic->height, 9);
    EXPECT_NE(pic->pixels[0], WHITE);       // under the opaque half
    // Pixel 15 lies in row 0, column 15, inside the transparent columns 10 to 19.
    EXPECT_EQ(pic->pixels[15], WHITE);      // under the transparent half
    EXPECT_EQ(heroShadowLastX[0], 200);
    const Sprite& s = SpriteOf(heroShadowSprite[0]);
    // The sprite's top-left is the anchor minus the offsets 55 and 14, both scaled by 0.99 and
    // truncated.
    EXPECT_EQ(s.x, int16_t(200 - 55 * 0.99f));
    EXPECT_EQ(s.y, int16_t(300 - 14 * 0.99f));
    EXPECT_EQ(s.visible, 1);

    // The plain shadow is drawn at 0.7 of the hero's scale.
    heroShadowFactor = 1.0f;
    DrawHeroShadow(16, 1, 200, 300, 0, -1, -1, -1);
    EXPECT_EQ(PictureOf(heroShadowSprite[0])->width, 13);  // 20 x 0.7f, truncated
    // A slot neither shown nor growing draws nothing.
    DrawHeroShadow(16, 1, 250, 300, 1, -1, -1, -1);
    EXPECT_EQ(SpriteOf(heroShadowSprite[1]).visible, 0);
    // The last x of a slot is recorded even when nothing is drawn.
    EXPECT_EQ(heroShadowLastX[1], 250);
}

TEST_F(ActorsTest, ShrinkAndGrowFadesCountTheirDraws) {
    AddActorSprites();
    heroShadowShown[0] = 1;
    StartShadowShrink(heroShadowFade[0], 10);
    std::vector<int> widths;
    int draws = 0;
    while (heroShadowShown[0] && draws < 20) {
        DrawHeroShadow(16, 1, 200, 300, 0, -1, -1, -1);
        widths.push_back(PictureOf(heroShadowSprite[0])->width);
        ++draws;
    }
    EXPECT_EQ(draws, 9);
    // The first draw after a 10-step shrink is at 9 tenths: 20 x 0.9 = 18. The last draw is at one
    // tenth, width 2, and the ninth draw clears the shown flag.
    EXPECT_EQ(widths.front(), 18);  // 20 x 9 x 0.1
    EXPECT_EQ(widths.back(), 2);
    EXPECT_EQ(heroShadowFade[0].shrinking, 0);

    StartShadowGrow(heroShadowFade[0], 10);
    draws = 0;
    while (!heroShadowShown[0] && draws < 20) {
        DrawHeroShadow(16, 1, 200, 300, 0, -1, -1, -1);
        ++draws;
    }
    // Growing also takes nine draws before the slot counts as shown again.
    EXPECT_EQ(draws, 9);
    EXPECT_EQ(heroShadowFade[0].growing, 0);

    // No steps count as one.
    StartShadowShrink(heroShadowFade[0], 0);
    // A count of 0 leaves no pending steps and a step of 1.0, so the next draw hides the shadow at
    // once.
    EXPECT_EQ(heroShadowFade[0].shrinkCount, 0);
    EXPECT_FLOAT_EQ(heroShadowFade[0].shrinkStep, 1.0f);
    DrawHeroShadow(16, 1, 200, 300, 0, -1, -1, -1);
    EXPECT_EQ(heroShadowShown[0], 0);
}

TEST_F(ActorsTest, ShadowsAtTheEdgesAndBelowTheSceneStayInBounds) {
    personCount = 1;
    personShadowBuffer[0] = std::calloc(12000, 1);
    personShadowBufferBytes[0] = 12000;
    personShadowOn[0] = 1;
    AddActorSprites();
    ShowPersonShadow(0, 0, 500, 1.0f);  // HIDESHADOW
    // An anchor at y = 500, below the 480-row scene, places the sprite at 485.
    EXPECT_EQ(SpriteOf(personShadowSprite[0]).y, 485);
    ShowPersonShadow(0, 1015, 479, 1.0f);
    ShowShadowSlot(0, 1010, 475, 1.0f);
    ASSERT_NE(freeShadowSprite, NO_SPRITE);
    // An anchor near the right end of the 1016-wide backdrop places the free shadow sprite at x =
    // 950.
    EXPECT_EQ(SpriteOf(freeShadowSprite).x, 950);
    // A shadow larger than its buffer loses rows, never overruns.
    ShowPersonShadow(0, 300, 300, 30.0f);
    // A scale of 30 would need far more than the 12000-byte buffer, so the picture drawn must
    // still fit that buffer.
    EXPECT_LE(PictureBytes(PictureOf(personShadowSprite[0])->width, PictureOf(personShadowSprite[0])->height),
              12000u);
    // Without shadows a person's shadow is not drawn by the pass.
    heroShadowsOn = 0;
    personScale[0] = 1.0f;
    DrawPersonShadow(0, 100, 100);
    EXPECT_EQ(personShadowLastX[0], 100);
    // Sprites are removed before the buffer is freed; the pointer is then nulled so the person
    // reset does not free it again.
    RemoveFreeShadowSprite();
    DropActorSprites();
    std::free(personShadowBuffer[0]);
    personShadowBuffer[0] = nullptr;
    personCount = 0;
}

TEST_F(ActorsTest, PutShadowStaysInTheBackground) {
    PutHeroShadow(100, 100, 1.0f);
    // Top-left (45, 86); the left half of the picture darkens.
    EXPECT_NE(background_.at(45, 86), WHITE);
    EXPECT_NE(background_.at(54, 95), WHITE);
    EXPECT_EQ(background_.at(56, 86), WHITE);
    EXPECT_EQ(background_.at(44, 86), WHITE);
    EXPECT_EQ(background_.at(45, 96), WHITE);
    // At the corner of the background: clipped, nothing outside written.
    PutHeroShadow(0, 0, 1.0f);  // wholly above and left of it
    EXPECT_EQ(background_.at(0, 0), WHITE);
    // Anchor (690, 490) gives top-left (635, 476), so only x 635 to 639 and y 476 to 479 fall
    // inside the background.
    PutHeroShadow(640 + 50, 480 + 10, 1.0f);
    EXPECT_NE(background_.at(635, 476), WHITE);
}

TEST_F(ActorsTest, ElementShadowDarkensWhereThePictureIsOpaque) {
    testsupport::OwnedPbm pbm(8, 4);
    pbm.pic()->palette[1] = 0x1234;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) pbm.at(x, y) = 2;
    DrawElementShadow(pbm.pic(), 636, 10, 20);
    // Drawn at x = 636, the opaque columns land on x = 636 to 639 and the rows on y = 10 to 13.
    EXPECT_NE(background_.at(636, 10), WHITE);
    EXPECT_NE(background_.at(639, 13), WHITE);
    EXPECT_EQ(background_.at(635, 10), WHITE);
    EXPECT_EQ(background_.at(636, 14), WHITE);
    // A 16-bit element picture is not taken for a palette picture.
    static uint16_t bm[2 + 16] = {4, 4};
    AddSprite(bm, 0, 16.0f, 0, 0, 640, 480, 0);
    DrawElementShadow(bm, 100, 100, 20);
    // The 16-bit picture is registered as a sprite first; the background at its position stays
    // white.
    EXPECT_EQ(background_.at(100, 100), WHITE);
}

}  // namespace
