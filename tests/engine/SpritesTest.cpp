/*
 * Exercises the sprite list: ordering by depth, identifier allocation, the MAX_SPRITES limit and
 * the scale-to-step conversion. It also checks how moving, hiding, mirroring, parking and
 * reordering sprites compose pixels onto a MemorySurface. The fixture makes a 1016x480 backdrop of
 * 0x0842 both the screen and the backdrop picture, and the surface starts filled with 0x0BAD. A
 * checked pixel therefore shows whether its rectangle was composed (sprite colour or backdrop) or
 * left untouched. Tests add and move sprites, then read the global sprites array, spriteCount and
 * the surface.
 */
#include "engine/Sprites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "engine/Compositor.h"
#include "support/DisplayFixture.h"

using testsupport::MemorySurface;
using testsupport::OwnedPbm;
using testsupport::OwnedPicture;

namespace {

class SpriteList : public ::testing::Test {
protected:
    // The compositor reads both globals; both point at the fixture's backdrop.
    void SetUp() override { screenPicture = backdropPicture = backdrop.pic(); }
    MemorySurface surface{0x0BAD};
    OwnedPicture backdrop{1016, 480, 0x0842};
    OwnedPicture pic{10, 10, 0x7777};
};

TEST_F(SpriteList, NewSpritesGoBeforeEqualDepths) {
    const uint16_t first5 = AddSprite(pic.pic(), 5, 16.0f, 0, 0, 1016, 480, 0);
    const uint16_t second5 = AddSprite(pic.pic(), 5, 16.0f, 0, 0, 1016, 480, 0);
    const uint16_t three = AddSprite(pic.pic(), 3, 0.5f, 0, 0, 1016, 480, int8_t(-1));
    ASSERT_EQ(spriteCount, 3);
    // Sprites sit in ascending depth, and a new sprite goes before existing ones of equal depth,
    // so the second depth-5 sprite sits ahead of the first.
    EXPECT_EQ(sprites[0].id, three);
    EXPECT_EQ(sprites[1].id, second5);
    EXPECT_EQ(sprites[2].id, first5);
    // The test expects the sprite added with scale 0.5 to be a PBM sprite and those added with
    // 16.0 to be picture sprites; a new sprite starts hidden.
    EXPECT_EQ(sprites[0].kind, SPRITE_KIND_PBM);
    EXPECT_EQ(sprites[0].isShadow, -1);  // sign-extended
    EXPECT_EQ(sprites[1].kind, SPRITE_KIND_PICTURE);
    EXPECT_EQ(sprites[1].visible, 0);
    EXPECT_EQ(FindSprite(second5), 1);
    // FindSprite returns the list index of an identifier, or -1 when none matches.
    EXPECT_EQ(FindSprite(uint16_t(three + 100)), -1);
}

TEST_F(SpriteList, IdentifiersSkipLiveOnesAndNoSprite) {
    // Only the low 16 bits become the identifier. 0x1FFFE gives 0xFFFE; 0xFFFF is NO_SPRITE and is
    // skipped, so the next identifier is 0.
    nextSpriteId = 0x1FFFE;  // low 16 bits 0xFFFE
    const uint16_t a = AddSprite(pic.pic(), 1, 16.0f, 0, 0, 1016, 480, 0);
    const uint16_t b = AddSprite(pic.pic(), 1, 16.0f, 0, 0, 1016, 480, 0);
    EXPECT_EQ(a, 0xFFFE);
    EXPECT_EQ(b, 0x0000);  // 0xFFFF is never given
    nextSpriteId = 0xFFFE;  // wrapped round: 0xFFFE and 0 are still alive
    const uint16_t c = AddPictureSprite(pic.pic()->pixels, 1, 10, 10, 10);
    // 0xFFFE is live, 0xFFFF is skipped and 0 is live, so the picture sprite gets 1.
    EXPECT_EQ(c, 1);
    EXPECT_EQ(FindSprite(NO_SPRITE), -1);
}

TEST_F(SpriteList, TheHundredAndFirstIsRefused) {
    // Giving the i-th sprite depth i keeps insertion order, so index and depth match afterwards.
    for (int i = 0; i < MAX_SPRITES; ++i) ASSERT_NE(AddSprite(pic.pic(), int16_t(i), 16.0f, 0, 0, 1016, 480, 0), NO_SPRITE);
    // Both add functions return NO_SPRITE once MAX_SPRITES sprites are live, and the count stays
    // at the limit.
    EXPECT_EQ(AddSprite(pic.pic(), 0, 16.0f, 0, 0, 1016, 480, 0), NO_SPRITE);
    EXPECT_EQ(AddPictureSprite(pic.pic()->pixels, 0, 10, 10, 10), NO_SPRITE);
    EXPECT_EQ(spriteCount, MAX_SPRITES);
    MoveSprite(NO_SPRITE, 10, 10, pic.pic(), 16.0f);  // ignored
    EXPECT_EQ(sprites[0].depth, 0);
    EXPECT_EQ(sprites[99].depth, 99);
}

TEST(SpriteStep, FromScale) {
    struct Case {
        float scale;
        uint16_t fraction;
        int16_t whole;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The step is 1 / |scale| split into a whole part and a fraction in 1/65536, with the sign of
    // scale on the whole part; it is kept between 1 and 19 + 65534/65536. So 0.3 gives 3.333, that
    // is 3 and 21844 in float arithmetic, while 0.05 (20) is clamped. 3.0 and 1e30 give 1, and 0,
    // NaN and -0.0001 hit the upper limit.
    const Case cases[] = {
        {1.0f, 0, 1},      {0.5f, 0, 2},       {0.3f, 21844, 3},  {0.75f, 21845, 1}, {0.05f, 65534, 19},
        {-1.0f, 0, -1},    {-0.5f, 0, -2},     {0.0f, 65534, 19}, {-0.0001f, 65534, -19},
        {1e30f, 0, 1},     {nan, 65534, 19},   {3.0f, 0, 1},
    };
    for (const Case& c : cases) {
        // f and w start at values no case expects, so every case proves both outputs were written.
        uint16_t f = 1;
        int16_t w = 0;
        ScaleToStep(c.scale, f, w);
        EXPECT_EQ(f, c.fraction) << c.scale;
        EXPECT_EQ(w, c.whole) << c.scale;
    }
}

TEST_F(SpriteList, MovingAHiddenSpriteComposesOnlyItsNewPlace) {
    const uint16_t id = AddSprite(pic.pic(), 1, 16.0f, 0, 0, 1016, 480, 0);
    // The sprite starts hidden, so this move composes only its new 10x10 place at 300,200.
    MoveSprite(id, 300, 200, pic.pic(), 16.0f);
    EXPECT_EQ(sprites[0].visible, 1);
    EXPECT_EQ(surface.at(300, 200), 0x7777);
    EXPECT_EQ(surface.at(0, 0), 0x0BAD);  // the old place (0, 0) was empty: not composed
    EXPECT_EQ(surface.at(310, 200), 0x0BAD);
}

TEST_F(SpriteList, LongMoveComposesTwoRectangles) {
    const uint16_t id = AddSprite(pic.pic(), 1, 16.0f, 0, 0, 1016, 480, 0);
    MoveSprite(id, 100, 100, pic.pic(), 16.0f);
    MoveSprite(id, 111, 100, pic.pic(), 16.0f);  // more than its width away
    EXPECT_EQ(surface.at(100, 100), 0x0842);     // old place restored without it
    EXPECT_EQ(surface.at(111, 100), 0x7777);
    EXPECT_EQ(surface.at(110, 100), 0x0BAD);  // the gap between is not touched
    MoveSprite(id, 115, 105, pic.pic(), 16.0f);  // overlapping: one union
    // After the union is composed, 111,100 shows backdrop and the sprite covers 115..124 by
    // 105..114.
    EXPECT_EQ(surface.at(111, 100), 0x0842);
    EXPECT_EQ(surface.at(124, 114), 0x7777);

    // A one-pixel sprite two pixels on: its old place, widened to 4 pixels,
    // reaches over the new one and must not erase it.
    OwnedPicture thin(1, 10, 0x5555);
    const uint16_t t = AddSprite(thin.pic(), 2, 16.0f, 0, 0, 1016, 480, 0);
    MoveSprite(t, 300, 300, thin.pic(), 16.0f);
    MoveSprite(t, 302, 300, thin.pic(), 16.0f);
    EXPECT_EQ(surface.at(302, 305), 0x5555);
    EXPECT_EQ(surface.at(300, 305), 0x0842);
}

TEST_F(SpriteList, MirrorAndKeepSize) {
    OwnedPbm pbm(40, 20);
    pbm.pic()->palette[1] = 0x1111;
    pbm.pic()->palette[2] = 0x2222;
    // Columns 0..19 hold 2 and columns 20..39 hold 4; the test expects them drawn as 0x1111 and
    // 0x2222.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) pbm.at(x, y) = x < 20 ? 2 : 4;
    const uint16_t id = AddSprite(pbm.pic(), 1, 0.5f, 0, 0, 1016, 480, 0);
    MoveSprite(id, 16, 0, pbm.pic(), 16.0f);  // hidden: drawn at scale 1.0
    EXPECT_EQ(sprites[0].w, 40);
    EXPECT_EQ(sprites[0].stepWhole, 1);
    HideSprite(id);
    // Scale -0.5 halves the size to 20x10 and mirrors, giving step -2.
    MoveSprite(id, 100, 100, pbm.pic(), -0.5f);
    const Sprite& s = sprites[0];
    EXPECT_EQ(s.w, 20);
    EXPECT_EQ(s.h, 10);
    EXPECT_EQ(s.stepWhole, -2);
    EXPECT_EQ(surface.at(100, 100), 0x2222);  // mirrored: the right half first
    // A scale of ±16.0 keeps the current size: w stays 20, only the sign of the step follows the
    // sign given, and that signed value is stored in scale.
    MoveSprite(id, 100, 100, pbm.pic(), 16.0f);
    EXPECT_EQ(s.w, 20);
    EXPECT_EQ(s.stepWhole, 2);
    EXPECT_EQ(surface.at(100, 100), 0x1111);
    MoveSprite(id, 100, 100, pbm.pic(), -16.0f);
    EXPECT_EQ(s.w, 20);
    EXPECT_EQ(s.stepWhole, -2);
    EXPECT_EQ(surface.at(100, 100), 0x2222);
    EXPECT_EQ(s.scale, -16.0f);
}

TEST_F(SpriteList, NullPictureKeepsTheOldOne) {
    const uint16_t id = AddSprite(pic.pic(), 1, 16.0f, 0, 0, 1016, 480, 0);
    // A null picture still moves the record to 10,10.
    MoveSprite(id, 10, 10, nullptr, 16.0f);  // nothing to draw yet
    EXPECT_EQ(sprites[0].x, 10);
    const uint16_t bare = AddSprite(nullptr, 2, 16.0f, 0, 0, 1016, 480, 0);
    // A sprite that never had a picture stays hidden after a move.
    MoveSprite(bare, 10, 10, nullptr, 16.0f);
    EXPECT_EQ(sprites[1].visible, 0);
    // Moving again with null keeps and draws the picture given to AddSprite.
    MoveSprite(id, 20, 10, nullptr, 16.0f);
    EXPECT_EQ(sprites[0].picture, pic.pic());
    EXPECT_EQ(surface.at(20, 10), 0x7777);
}

TEST_F(SpriteList, ReorderingKeepsDepths) {
    const uint16_t a = AddSprite(pic.pic(), 1, 16.0f, 0, 0, 1016, 480, 0);
    const uint16_t b = AddSprite(pic.pic(), 2, 16.0f, 0, 0, 1016, 480, 0);
    const uint16_t c = AddSprite(pic.pic(), 3, 16.0f, 0, 0, 1016, 480, 0);
    const uint16_t pointer = AddSprite(pic.pic(), 2000, 16.0f, 0, 0, 1016, 480, 0);
    SpriteForward(c);  // second to last: never moves up
    EXPECT_EQ(sprites[2].id, c);
    SpriteBackward(a);  // first: nothing
    EXPECT_EQ(sprites[0].id, a);
    SpriteForward(a);
    EXPECT_EQ(sprites[0].id, b);
    EXPECT_EQ(sprites[1].id, a);
    SpriteBackward(c);
    EXPECT_EQ(sprites[1].id, c);
    EXPECT_EQ(sprites[2].id, a);
    // Forward and backward exchange neighbours' places, but each depth stays with its position.
    // The list keeps depths 1, 2, 3 in order, and the depth-2000 sprite stays last.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sprites[i].depth, i + 1);
    EXPECT_EQ(sprites[3].id, pointer);
}

TEST_F(SpriteList, MergeOffUpdatesOnlyTheRecord) {
    const uint16_t id = AddSprite(pic.pic(), 1, 16.0f, 0, 0, 1016, 480, 0);
    // With merging off, MoveSprite and RedrawSprite only update the record. Nothing reaches the
    // surface until merging is on again and RedrawAllSprites draws the new place and restores the
    // old one at 0,0.
    mergeMoveRects = 0;
    MoveSprite(id, 50, 50, pic.pic(), 16.0f);
    RedrawSprite(0);
    EXPECT_EQ(sprites[0].x, 50);
    EXPECT_EQ(sprites[0].visible, 1);
    EXPECT_EQ(surface.at(50, 50), 0x0BAD);
    mergeMoveRects = 1;
    RedrawAllSprites(0);
    EXPECT_EQ(surface.at(50, 50), 0x7777);
    EXPECT_EQ(surface.at(0, 0), 0x0842);
}

TEST_F(SpriteList, HideShowRemoveDrop) {
    const uint16_t id = AddSprite(pic.pic(), 1, 16.0f, 0, 0, 1016, 480, 0);
    MoveSprite(id, 50, 50, pic.pic(), 16.0f);
    HideSprite(id);
    EXPECT_EQ(surface.at(50, 50), 0x0842);
    EXPECT_EQ(sprites[0].visible, 0);
    ShowSprite(id);
    EXPECT_EQ(surface.at(50, 50), 0x7777);
    RemoveSprite(id);
    EXPECT_EQ(spriteCount, 0);
    // Removing a sprite composes the backdrop over where it was.
    EXPECT_EQ(surface.at(50, 50), 0x0842);
    const uint16_t other = AddSprite(pic.pic(), 1, 16.0f, 0, 0, 1016, 480, 0);
    MoveSprite(other, 80, 50, pic.pic(), 16.0f);
    DropSprite(other);
    EXPECT_EQ(spriteCount, 0);
    EXPECT_EQ(surface.at(80, 50), 0x7777);  // dropped without redrawing
}

TEST_F(SpriteList, ParkAndRestore) {
    OwnedPicture panel(10, 10, 0x1000);
    const uint16_t scene = AddSprite(pic.pic(), 1, 16.0f, 0, 0, 1016, 480, 0);
    const uint16_t ui = AddSprite(panel.pic(), 2500, 16.0f, 0, 0, 1016, 480, 0);
    std::vector<uint16_t> buf(100, 1);
    const uint16_t window = AddPictureSprite(buf.data(), 1000, 10, 10, 10);
    MoveSprite(scene, 30, 40, pic.pic(), 16.0f);
    MoveSprite(ui, 30, 60, panel.pic(), 16.0f);
    UpdateSprite(window, 30, 80);
    // Parking moves the depth-1 scene sprite to y 700 and leaves the depth-2500 and depth-1000
    // sprites where they were; restoring puts back the saved y.
    ParkSceneSprites();
    EXPECT_EQ(sprites[FindSprite(scene)].y, 700);
    EXPECT_EQ(sprites[FindSprite(ui)].y, 60);
    EXPECT_EQ(sprites[FindSprite(window)].y, 80);
    // A sprite added in front while parked does not take the parked y.
    const uint16_t late = AddSprite(pic.pic(), 0, 16.0f, 0, 0, 1016, 480, 0);
    MoveSprite(late, 5, 5, pic.pic(), 16.0f);
    RestoreSceneSprites();
    EXPECT_EQ(sprites[FindSprite(scene)].y, 40);
    EXPECT_EQ(sprites[FindSprite(late)].y, 5);
}

TEST_F(SpriteList, PictureSpriteMovesKeepTheirSize) {
    std::vector<uint16_t> buf(20 * 10, 0x0F0F);
    // The raw buffer is 20 wide and 10 high at depth 1000; its clip spans the full 1016 width and
    // its scale is 1.0.
    const uint16_t id = AddPictureSprite(buf.data(), 1000, 20, 10, 20);
    const Sprite& s = sprites[FindSprite(id)];
    EXPECT_EQ(s.clipRight, 1016);
    EXPECT_EQ(s.scale, 1.0f);
    UpdateSprite(id, 100, 100);
    EXPECT_EQ(surface.at(119, 109), 0x0F0F);
    UpdateSprite(id, 200, 100);
    EXPECT_EQ(surface.at(100, 100), 0x0842);
    MoveSprite(id, 300, 100, nullptr, 16.0f);  // a buffer is placed, never sized from a header
    EXPECT_EQ(s.w, 20);
    EXPECT_EQ(surface.at(319, 109), 0x0F0F);
    // The sprite reads the buffer each time it is drawn, so the changed first pixel appears after
    // RedrawPictureSprite.
    buf[0] = 0x00F0;
    RedrawPictureSprite(FindSprite(id));
    EXPECT_EQ(surface.at(300, 100), 0x00F0);
}

TEST_F(SpriteList, CreditsThreadAndMainThreadShareTheList) {
    // The credits scroll moves its sprite from a worker while the main thread
    // moves the pointer; the display lock keeps the list and the screen whole.
    OwnedPicture strip(50, 20, 0x3333), cursor(6, 6, 0x4444);
    const uint16_t credits = AddSprite(strip.pic(), 1500, 16.0f, 0, 0, 1016, 480, 0);
    const uint16_t pointer = AddSprite(cursor.pic(), 2000, 16.0f, 0, 0, 1016, 480, 0);
    // The worker moves the credits strip up from y 400 to 101 over 300 steps.
    std::thread worker([&] {
        for (int i = 0; i < 300; ++i) MoveSprite(credits, 200, int16_t(400 - i), strip.pic(), 16.0f);
    });
    // The main thread moves the pointer at the same time.
    for (int i = 0; i < 300; ++i) MovePointerSprite(pointer, int16_t(100 + i), 150, cursor.pic(), 16.0f);
    worker.join();
    // The display lock is held while the list and the surface are read.
    DisplayLockGuard lock;
    // The last worker move gives y 400 - 299 = 101, and 220,110 lies inside the strip's 50x20
    // rectangle there.
    EXPECT_EQ(sprites[FindSprite(credits)].y, 101);
    EXPECT_EQ(surface.at(220, 110), 0x3333);
}

}  // namespace
