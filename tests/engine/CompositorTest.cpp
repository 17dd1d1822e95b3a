/*
 * Tests the sprite compositor against an independent model and against single behaviours. The
 * Oracle suite drives a random series of adds, moves, hides, re-orders, picture swaps, removals
 * and pointer moves through the engine's global sprite list. After each one it compares the whole
 * MemorySurface with FullRedraw, which repaints backdrop and sprites from scratch. The Compose
 * fixture fills the surface with 0x0BAD and installs the patterned backdrop as both screen and
 * backdrop picture, then checks rectangle padding, clipping, offscreen output, pointer hits,
 * backdrop bounds and edge softening, all through the shared globals the compositor reads and
 * writes.
 */
#include "engine/Compositor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Sprites.h"
#include "support/DisplayFixture.h"

using testsupport::MemorySurface;
using testsupport::OwnedPbm;
using testsupport::OwnedPicture;

namespace {

// Short names for the back buffer size, which is both the surface size and the size of the
// oracle's output.
constexpr int SW = BACK_BUFFER_WIDTH, SH = BACK_BUFFER_HEIGHT;

// Every pixel has the top bit set, so none is 0 and none equals the Compose fixture's 0x0BAD fill;
// (x*7)^(y*13) makes neighbours differ, so a pixel copied from the wrong place shows. Example:
// (1,1) gives 7^13 = 10, stored as 0x800A.
OwnedPicture PatternedBackdrop(uint16_t w = 1016, uint16_t h = 480) {
    OwnedPicture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = uint16_t(((x * 7) ^ (y * 13)) | 0x8000);
    return p;
}

// Independent full redraw: the backdrop, then every visible sprite in list
// order, pixel by pixel, inside its clip window and the surface.
std::vector<uint16_t> FullRedraw(const Picture* backdrop) {
    // Pixels outside the backdrop stay 0, the black the compositor must also show there.
    std::vector<uint16_t> out(size_t(SW) * SH, 0);
    for (int y = 0; y < std::min<int>(backdrop->height, SH); ++y)
        for (int x = 0; x < std::min<int>(backdrop->width, SW); ++x)
            out[size_t(y) * SW + x] = backdrop->pixels[size_t(y) * backdrop->width + x];
    // Sprites are painted in list order, so a later one covers an earlier one wherever both are
    // opaque.
    for (int i = 0; i < spriteCount; ++i) {
        const Sprite& s = sprites[i];
        if (!s.visible || !s.picture) continue;
        // The last entry is painted only when it holds a 16-bit picture; the Oracle test keeps its
        // pointer in that place.
        if (i == spriteCount - 1 && s.kind != SPRITE_KIND_PICTURE) continue;
        // The drawn span is the intersection of surface, sprite rectangle and clip window, right
        // and bottom exclusive; when they do not meet, x1 <= x0 or y1 <= y0 and the loops do
        // nothing.
        const int x0 = std::max({0, int(s.x), int(s.clipLeft)}), x1 = std::min({SW, s.x + s.w, int(s.clipRight)});
        const int y0 = std::max({0, int(s.y), int(s.clipTop)}), y1 = std::min({SH, s.y + s.h, int(s.clipBottom)});
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px) {
                const int c = px - s.x, r = py - s.y;
                uint16_t v = 0;
                if (s.kind == SPRITE_KIND_PICTURE) {
                    const auto* p = static_cast<const Picture*>(s.picture);
                    if (c < p->width && r < p->height) v = p->pixels[size_t(r) * p->width + c];
                } else if (s.kind == SPRITE_KIND_PBM) {
                    const auto* p = static_cast<const PbmPicture*>(s.picture);
                    // The step is 16.16 fixed point; a negative whole part only mirrors, its
                    // magnitude still sets the step. Example: whole 0 and fraction 32768 is a step
                    // of one half, so output column 3 reads source column (32768*3)>>16 = 1.
                    const uint64_t step = uint64_t(std::abs(int(s.stepWhole))) * 65536 + s.stepFraction;
                    // Mirrored columns count from the right edge of the whole sprite width, not of
                    // the clipped span, so narrowing the window does not shift the image; for w
                    // 10, c 0 reads what c 9 reads unmirrored.
                    const uint64_t sc = s.stepWhole < 0 ? (step * uint64_t(s.w - 1 - c)) >> 16 : (step * c) >> 16;
                    const uint64_t sr = (step * r) >> 16;
                    // Source bytes hold the palette index in their upper seven bits; a position
                    // past the picture leaves v at 0.
                    if (sc < p->width && sr < p->height) v = p->palette[p->pixels[sr * p->width + sc] >> 1];
                }
                // A zero value, from a hole or a transparent palette entry, leaves whatever lies
                // below.
                if (v) out[size_t(py) * SW + px] = v;
            }
    }
    return out;
}

// Where the surfaces differ first, and the sprites over that pixel.
std::string FirstDifference(const std::vector<uint16_t>& got, const std::vector<uint16_t>& want) {
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] == want[i]) continue;
        const int x = int(i % SW), y = int(i / SW);
        std::string text = "first difference at (" + std::to_string(x) + ", " + std::to_string(y) +
                           "): got " + std::to_string(got[i]) + ", want " + std::to_string(want[i]);
        // Every sprite whose full rectangle covers the pixel is listed, hidden or clipped ones
        // included, since any of them may be the one drawn wrongly.
        for (int k = 0; k < spriteCount; ++k) {
            const Sprite& s = sprites[k];
            if (x < s.x || x >= s.x + s.w || y < s.y || y >= s.y + s.h) continue;
            text += "\n  sprite " + std::to_string(k) + " kind " + std::to_string(s.kind) + " visible " +
                    std::to_string(s.visible) + " at " + std::to_string(s.x) + "," + std::to_string(s.y) + " size " +
                    std::to_string(s.w) + "x" + std::to_string(s.h) + " clip " + std::to_string(s.clipLeft) + "," +
                    std::to_string(s.clipTop) + "-" + std::to_string(s.clipRight) + "," +
                    std::to_string(s.clipBottom) + " step " + std::to_string(s.stepWhole) + ":" +
                    std::to_string(s.stepFraction);
        }
        return text;
    }
    // Empty when the two surfaces agree.
    return "";
}

// Pictures with holes: 16-bit pictures with 0 pixels, palette pictures with
// transparent palette entries.
std::unique_ptr<OwnedPicture> HoledPicture(std::mt19937& rng, uint16_t w, uint16_t h) {
    auto p = std::make_unique<OwnedPicture>(w, h);
    // The odd base and the |1 below keep every non-hole pixel non-zero, so only the hole pattern
    // is transparent.
    const uint16_t base = uint16_t(rng() | 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Diagonal bands of 5-by-3 blocks plus a sparser diagonal stripe give ragged
            // transparent regions at any picture size.
            const bool hole = ((x / 5 + y / 3) % 4 == 0) || (x + y) % 11 == 0;
            p->at(x, y) = hole ? 0 : uint16_t((base + x * 31 + y * 977) | 1);
        }
    return p;
}

std::unique_ptr<OwnedPbm> HoledPbm(std::mt19937& rng, uint16_t w, uint16_t h) {
    auto p = std::make_unique<OwnedPbm>(w, h);
    // Random odd entries are never zero; only entries 0 and 5, cleared next, are transparent.
    for (int i = 0; i < PBM_PALETTE_SIZE; ++i) p->pic()->palette[i] = uint16_t(rng() | 1);
    p->pic()->palette[0] = 0;
    p->pic()->palette[5] = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p->at(x, y) = uint8_t(((x / 4 + y * 3 + x * y) % 128) * 2);
    return p;
}

// Parameterised by the random seed.
class Oracle : public ::testing::TestWithParam<int> {};

TEST_P(Oracle, IncrementalComposeEqualsFullRedraw) {
    MemorySurface surface;
    // Seeding from the parameter makes every failure reproducible by its seed.
    std::mt19937 rng{uint32_t(GetParam())};
    // A uniform integer in [lo, hi], both ends included.
    auto rnd = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
    OwnedPicture backdrop = PatternedBackdrop();
    screenPicture = backdropPicture = backdrop.pic();
    // Softening changes edge pixels, which FullRedraw does not model, so it stays off here.
    softenEdges = 0;

    std::vector<std::unique_ptr<OwnedPicture>> pics;
    std::vector<std::unique_ptr<OwnedPbm>> pbms;
    for (int i = 0; i < 6; ++i) pics.push_back(HoledPicture(rng, uint16_t(rnd(1, 140)), uint16_t(rnd(1, 120))));
    for (int i = 0; i < 6; ++i) pbms.push_back(HoledPbm(rng, uint16_t(rnd(1, 200)), uint16_t(rnd(1, 160))));
    // Each pointer picture has one transparent pixel, so the pointer's own holes are checked as
    // well.
    OwnedPicture pointerSmall(12, 16, 0x07E0), pointerBig(34, 30, 0xF81F);
    pointerSmall.at(3, 3) = 0;
    pointerBig.at(0, 0) = 0;
    const Picture* pointerPics[] = {pointerSmall.pic(), pointerBig.pic()};
    // Scales for palette sprites; the negative ones draw the sprite mirrored.
    const float pbmScales[] = {1.0f, 0.5f, 0.3f, 0.75f, 0.1f, 0.05f, -1.0f, -0.5f, -0.3f, 16.0f, -16.0f, 0.61f};

    // Draws the starting surface before any sprite exists, so that pixels no later operation
    // touches already match the oracle.
    RedrawAllSprites(0);
    // Depth 2000 lies above every depth given to other sprites (0 to 1999), keeping the pointer
    // last in the list as the checks after each operation require.
    const uint16_t pointer = AddSprite(pointerSmall.pic(), 2000, 16.0f, 0, 0, 1016, 480, 0);
    std::vector<uint16_t> live;
    // Half the time the window is the whole surface; otherwise right > left and bottom > top
    // always hold, e.g. left 250 gives a right in 251..650.
    auto randomClip = [&](int16_t c[4]) {
        if (rng() % 2) {
            c[0] = 0, c[1] = 0, c[2] = 1016, c[3] = 480;
            return;
        }
        c[0] = int16_t(rnd(0, 300));
        c[1] = int16_t(rnd(0, 200));
        c[2] = int16_t(rnd(c[0] + 1, std::min(1016, c[0] + 400)));
        c[3] = int16_t(rnd(c[1] + 1, 480));
    };
    // Mostly in one crowded corner, where sprites overlap; sometimes anywhere,
    // across the edges of the surface included.
    auto randomX = [&] { return int16_t(rng() % 5 ? rnd(-60, 400) : rnd(-100, 1100)); };
    auto randomY = [&] { return int16_t(rng() % 5 ? rnd(-60, 300) : rnd(-100, 560)); };
    // A replacement picture of the same kind as the sprite's current one.
    auto pictureFor = [&](const Sprite& s) -> const void* {
        return s.kind == SPRITE_KIND_PICTURE ? static_cast<const void*>(pics[rng() % pics.size()]->pic())
                                             : static_cast<const void*>(pbms[rng() % pbms.size()]->pic());
    };
    // 16.0 is the scale these tests pass for every 16-bit picture; palette sprites get a random
    // one from the table.
    auto scaleFor = [&](const Sprite& s) { return s.kind == SPRITE_KIND_PICTURE ? 16.0f : pbmScales[rng() % 12]; };

    for (int op = 0; op < 250; ++op) {
        // Values 0 to 7 pick one operation each, while 8 and 9 both move the pointer, so about a
        // fifth of the operations move it.
        const int kind = rnd(0, 9);
        std::string what;
        // An empty list forces an add, so the other operations always find a live sprite.
        if (kind == 0 || live.empty()) {
            // At 40 live sprites the add is skipped, and so are the checks for this round.
            if (live.size() >= 40) continue;
            int16_t c[4];
            randomClip(c);
            const bool scaled = rng() % 2;
            const void* pic = scaled ? static_cast<const void*>(pbms[rng() % pbms.size()]->pic())
                                     : static_cast<const void*>(pics[rng() % pics.size()]->pic());
            const uint16_t id = AddSprite(pic, int16_t(rnd(0, 1999)), scaled ? 0.5f : 16.0f, c[0], c[1], c[2], c[3], 0);
            live.push_back(id);
            // The new sprite's kind is read back to pick the scale for its first move.
            const Sprite& s = sprites[FindSprite(id)];
            MoveSprite(id, randomX(), randomY(), pic, scaleFor(s));
            what = "add";
        } else {
            // The description records the position before the operation changes it.
            const uint16_t id = live[rng() % live.size()];
            const Sprite& s = sprites[FindSprite(id)];
            what = "sprite " + std::to_string(FindSprite(id)) + " from " + std::to_string(s.x) + "," +
                   std::to_string(s.y) + ": ";
            switch (kind) {
                case 1:  // a step, mostly overlapping the old place
                    MoveSprite(id, int16_t(s.x + rnd(-30, 30)), int16_t(s.y + rnd(-30, 30)), s.picture, scaleFor(s));
                    what += "step";
                    break;
                case 2:
                    MoveSprite(id, randomX(), randomY(), s.picture, scaleFor(s));
                    what += "jump";
                    break;
                case 3:
                    HideSprite(id);
                    what += "hide";
                    break;
                case 4:
                    ShowSprite(id);
                    what += "show";
                    break;
                case 5: {
                    const bool forward = rng() % 2;
                    forward ? SpriteForward(id) : SpriteBackward(id);
                    // Re-ordering redraws nothing; the sprite's next redraw shows it.
                    const int i = FindSprite(id);
                    RedrawSprite(int16_t(i));
                    what += forward ? "forward" : "backward";
                    break;
                }
                case 6:
                    MoveSprite(id, s.x, s.y, pictureFor(s), scaleFor(s));
                    what += "re-picture";
                    break;
                case 7:
                    RemoveSprite(id);
                    // The id leaves live too, so the count check below still matches the list.
                    live.erase(std::find(live.begin(), live.end(), id));
                    what += "remove";
                    break;
                default: {
                    const Sprite& p = sprites[FindSprite(pointer)];
                    // Half the moves are small steps from the pointer's place, the rest random
                    // jumps that may cross the surface edge.
                    const int16_t nx = rng() % 2 ? int16_t(p.x + rnd(-40, 40)) : randomX();
                    const int16_t ny = rng() % 2 ? int16_t(p.y + rnd(-40, 40)) : randomY();
                    // The picture alternates at random between two sizes, so pointer moves also
                    // grow and shrink it.
                    MovePointerSprite(pointer, nx, ny, pointerPics[rng() % 2], 16.0f);
                    what += "pointer";
                    break;
                }
            }
        }
        // The list holds every live sprite plus the pointer, so a lost or extra entry fails here.
        ASSERT_EQ(spriteCount - 1, int(live.size()));
        ASSERT_EQ(sprites[spriteCount - 1].id, pointer);
        // The whole surface must equal a fresh redraw, so any stale pixel left by an incremental
        // update fails the test.
        const std::vector<uint16_t> want = FullRedraw(backdrop.pic());
        if (surface.pixels != want)
            FAIL() << "after operation " << op << " (" << what << "): " << FirstDifference(surface.pixels, want);
    }
}

// Five seeds, each its own test case with its own random sequence.
INSTANTIATE_TEST_SUITE_P(Seeds, Oracle, ::testing::Values(1, 2, 3, 4, 5));

class Compose : public ::testing::Test {
protected:
    // The fixture's backdrop serves as screen and backdrop picture in every test.
    void SetUp() override { screenPicture = backdropPicture = backdrop.pic(); }
    // 0x0BAD marks pixels no composition wrote; the patterned backdrop never holds that value.
    MemorySurface surface{0x0BAD};
    OwnedPicture backdrop = PatternedBackdrop();
};

TEST_F(Compose, WidthIsMadeEvenAndAtLeastFour) {
    struct Case {
        int left, right, composedRight;
    };
    // Each case gives left, right and the right edge actually composed: width 3 becomes 4, 5
    // becomes 6, 1 becomes 4 and 10 stays 10.
    for (const Case& c : {Case{100, 103, 104}, Case{200, 205, 206}, Case{300, 301, 304}, Case{400, 410, 410}}) {
        ComposeRect(int16_t(c.left), 10, int16_t(c.right), 12, 0);
        // The loop reaches one column past each end, and those columns must keep the fill.
        for (int x = c.left - 1; x <= c.composedRight; ++x) {
            const bool inside = x >= c.left && x < c.composedRight;
            EXPECT_EQ(surface.at(x, 10) != 0x0BAD, inside) << c.left << " " << x;
        }
    }
}

TEST_F(Compose, EmptyRectangleComposesNothing) {
    // A zero-width and a negative-height rectangle compose nothing and leave the flag at 0; the
    // non-empty call with last argument 0 then sets it to 1.
    screenUpdateEnabled = 0;
    ComposeRect(10, 10, 10, 20, 1);
    ComposeRect(10, 10, 20, 5, 1);
    EXPECT_EQ(screenUpdateEnabled.load(), 0);
    EXPECT_EQ(surface.at(10, 10), 0x0BAD);
    ComposeRect(10, 10, 20, 20, 0);
    EXPECT_EQ(screenUpdateEnabled.load(), 1);
}

TEST_F(Compose, SpriteOutsideTheRectangleOrItsWindowIsNotRecorded) {
    OwnedPicture pic(20, 20, 0x1111);
    const uint16_t inside = AddSprite(pic.pic(), 1, 16.0f, 0, 0, 1016, 480, 0);
    const uint16_t clippedAway = AddSprite(pic.pic(), 2, 16.0f, 500, 0, 1016, 480, 0);
    const uint16_t top = AddSprite(pic.pic(), 3, 16.0f, 0, 0, 1016, 480, 0);
    const uint16_t pointer = AddSprite(pic.pic(), 2000, 16.0f, 0, 0, 1016, 480, 0);
    MoveSprite(inside, 100, 100, pic.pic(), 16.0f);
    MoveSprite(clippedAway, 105, 105, pic.pic(), 16.0f);  // its window starts at x 500
    MovePointerSprite(pointer, 600, 300, pic.pic(), 16.0f);
    MoveSprite(top, 110, 110, pic.pic(), 16.0f);
    // Top's rectangle is 110..129; inside meets it at 100..119, clippedAway meets it only left of
    // its window start at x 500, and the pointer at 600,300 lies elsewhere, so one sprite is
    // recorded.
    ASSERT_EQ(overlappedCount, 1);
    EXPECT_EQ(overlappedSprites[0], int16_t(inside));
    EXPECT_EQ(surface.at(104, 104), 0x1111);
    EXPECT_NE(surface.at(122, 108), 0x1111);  // where the clipped one would be
}

TEST_F(Compose, MirroredSpriteCutByItsWindowKeepsItsPixels) {
    OwnedPbm pbm(41, 17);
    // All palette entries and all indices, 1 to 120, are non-zero, so every pixel of the sprite is
    // opaque.
    for (int i = 0; i < PBM_PALETTE_SIZE; ++i) pbm.pic()->palette[i] = uint16_t(0x100 + i);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 41; ++x) pbm.at(x, y) = uint8_t(((x + 3 * y) % 120 + 1) * 2);
    const uint16_t whole = AddSprite(pbm.pic(), 1, 0.5f, 0, 0, 1016, 480, 0);
    MoveSprite(whole, 200, 50, pbm.pic(), -0.75f);
    // The unclipped mirrored drawing, kept to compare with the clipped one.
    std::vector<uint16_t> full(surface.pixels);
    HideSprite(whole);
    SetSpriteWindow(whole, 210, 0, 1016, 480);
    MoveSprite(whole, 200, 50, pbm.pic(), -0.75f);
    const Sprite& s = sprites[FindSprite(whole)];
    // Left of x 210 the backdrop must show; right of it each pixel must match the unclipped
    // drawing, so the clip must not shift the mirrored source columns.
    for (int y = 50; y < 50 + s.h; ++y)
        for (int x = 200; x < 200 + s.w; ++x)
            EXPECT_EQ(surface.at(x, y), x < 210 ? backdrop.at(x, y) : full[size_t(y) * SW + x]) << x << "," << y;
}

TEST_F(Compose, OffscreenGoesToComposeBuffer) {
    OwnedPicture buffer(1016, 480, 0x2222);
    OwnedPicture pic(8, 8, 0x3333);
    composeBuffer = buffer.pic();
    // With composeOffscreen set, composition writes into composeBuffer and the surface keeps its
    // fill.
    composeOffscreen = 1;
    const uint16_t id = AddSprite(pic.pic(), 1, 16.0f, 0, 0, 1016, 480, 0);
    MoveSprite(id, 40, 30, pic.pic(), 16.0f);
    EXPECT_EQ(surface.at(41, 31), 0x0BAD);
    EXPECT_EQ(buffer.at(41, 31), 0x3333);
    EXPECT_EQ(buffer.at(39, 30), 0x2222);
    // A buffer smaller than the rectangle is not overrun.
    OwnedPicture small(44, 34, 0x2222);
    composeBuffer = small.pic();
    MoveSprite(id, 40, 30, pic.pic(), 16.0f);
    // The sprite's 40..47 by 30..37 runs past the small buffer's 44-by-34 edge; (43,33) is its
    // last pixel inside, still drawn.
    EXPECT_EQ(small.at(43, 33), 0x3333);
}

TEST_F(Compose, PointerOverFrozenBackdropRecordsNothing) {
    OwnedPicture frozen(1016, 480, 0x4444);
    OwnedPicture scene(50, 50, 0x5555), cursor(9, 10, 0x6666);
    composeBuffer = frozen.pic();
    const uint16_t element = AddSprite(scene.pic(), 1, 16.0f, 0, 0, 1016, 480, 0);
    const uint16_t pointer = AddSprite(cursor.pic(), 2000, 16.0f, 0, 0, 1016, 480, 0);
    MoveSprite(element, 100, 100, scene.pic(), 16.0f);
    // With the scene backdrop marked ready, a pointer move composes from composeBuffer instead of
    // the sprites beneath and records no hits.
    sceneBackdropReady = 1;
    MovePointerSprite(pointer, 110, 110, cursor.pic(), 16.0f);
    EXPECT_EQ(pointerHitCount, 0);
    // The 9-wide cursor at 110 covers 110..118 and the rectangle is padded to 10 columns, so
    // column 119 shows 0x4444 from the frozen copy rather than the element's 0x5555.
    EXPECT_EQ(surface.at(110, 110), 0x6666);
    EXPECT_EQ(surface.at(119, 112), 0x4444);  // the padded column shows the frozen copy
    sceneBackdropReady = 0;
    // With the flag cleared again, the move records the element under the pointer.
    MovePointerSprite(pointer, 112, 110, cursor.pic(), 16.0f);
    ASSERT_EQ(pointerHitCount, 1);
    EXPECT_EQ(pointerHits[0], int16_t(element));
}

TEST_F(Compose, PointerHitOverlapTellsOpaqueFromTransparent) {
    OwnedPicture holed(40, 20, 0x7777), cursor(6, 6, 0x0001);
    // The left 20 columns stay opaque, the right 20 become transparent.
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x) holed.at(x, y) = 0;  // right half transparent
    const uint16_t a = AddSprite(holed.pic(), 1, 16.0f, 0, 0, 1016, 480, 0);
    const uint16_t b = AddSprite(holed.pic(), 2, 16.0f, 0, 0, 1016, 480, 0);
    const uint16_t pointer = AddSprite(cursor.pic(), 2000, 16.0f, 0, 0, 1016, 480, 0);
    MoveSprite(a, 100, 100, holed.pic(), 16.0f);
    // a is opaque at 100..119 and transparent at 120..139; b is opaque at 90..109 and transparent
    // at 110..129.
    MoveSprite(b, 90, 100, holed.pic(), 16.0f);
    // The pointer over columns 126..131: a's transparent half, b's too.
    MovePointerSprite(pointer, 126, 105, cursor.pic(), 16.0f);
    ASSERT_EQ(pointerHitCount, 2);
    EXPECT_EQ(pointerHits[0], int16_t(a));  // bottom first
    EXPECT_EQ(pointerHits[1], int16_t(b));
    // Zero means no opaque pixel of that sprite lies under the pointer.
    EXPECT_EQ(pointerHitOverlap[0], 0);
    EXPECT_EQ(pointerHitOverlap[1], 0);
    MovePointerSprite(pointer, 104, 105, cursor.pic(), 16.0f);  // over opaque pixels of both
    ASSERT_EQ(pointerHitCount, 2);
    // At 104 the pointer covers 104..109, inside a's opaque 100..119 and b's opaque 90..109.
    EXPECT_NE(pointerHitOverlap[0], 0);
    EXPECT_NE(pointerHitOverlap[1], 0);
}

TEST_F(Compose, GrowingPointerIsNotErasedByItsOldPlace) {
    OwnedPicture small(4, 4, 0x1234), big(60, 60, 0x4321);
    const uint16_t pointer = AddSprite(small.pic(), 2000, 16.0f, 0, 0, 1016, 480, 0);
    MovePointerSprite(pointer, 300, 300, small.pic(), 16.0f);
    // 10 pixels left: more than the old width apart, yet overlapping the new picture.
    MovePointerSprite(pointer, 290, 290, big.pic(), 16.0f);
    // Every third pixel of the new 60-by-60 picture must hold its colour; erasing the old 4-by-4
    // place at 300..303 after the draw would leave backdrop there.
    for (int y = 290; y < 350; y += 3)
        for (int x = 290; x < 350; x += 3) ASSERT_EQ(surface.at(x, y), 0x4321) << x << "," << y;
}

TEST_F(Compose, HiddenWindowCoversItsRectangle) {
    std::vector<uint16_t> window(30 * 20, 0x0F0F);
    window[5 * 30 + 5] = 0;  // one transparent pixel
    const uint16_t id = AddPictureSprite(window.data(), 1000, 30, 20, 30);
    // The window then covers 50..79 by 60..79, and its transparent pixel falls on (55,65).
    UpdateSprite(id, 50, 60);
    EXPECT_EQ(surface.at(50, 60), 0x0F0F);
    EXPECT_EQ(surface.at(79, 79), 0x0F0F);
    EXPECT_EQ(surface.at(55, 65), backdrop.at(55, 65));  // not stale scratch pixels
    EXPECT_EQ(sprites[FindSprite(id)].visible, 1);
}

TEST_F(Compose, RedrawSpritesInRectFilters) {
    OwnedPicture a(10, 10, 0x00AA), b(10, 10, 0x00BB), shadow(10, 10, 0x00CC);
    const uint16_t ida = AddSprite(a.pic(), 100, 16.0f, 0, 0, 1016, 480, 0);
    const uint16_t idb = AddSprite(b.pic(), 200, 16.0f, 0, 0, 1016, 480, 0);
    // The last argument 1 marks this one; RedrawSpritesInRectAlt leaves it out below.
    const uint16_t ids = AddSprite(shadow.pic(), 50, 16.0f, 0, 0, 1016, 480, 1);
    MoveSprite(ida, 10, 10, a.pic(), 16.0f);
    MoveSprite(idb, 20, 10, b.pic(), 16.0f);
    MoveSprite(ids, 30, 10, shadow.pic(), 16.0f);
    std::vector<uint16_t> dst(40 * 10);
    // Row 2 of the 40-wide destination is surface row 12 and index 0 is x 10, so a starts at 0, b
    // at 10, shadow at 20, and 30 lies past every sprite.
    auto at = [&](int x) { return dst[size_t(2) * 40 + x]; };
    RedrawSpritesInRect(10, 10, 40, 10, 200, 0, 0, 40, dst.data(), -1);  // depth limit inclusive
    EXPECT_EQ(at(0), 0x00AA);
    EXPECT_EQ(at(10), 0x00BB);
    EXPECT_EQ(at(20), 0x00CC);
    EXPECT_EQ(at(30), backdrop.at(40, 12));
    // Limit 199 drops b at depth 200 and the last argument drops a by id; shadow at depth 50
    // remains.
    RedrawSpritesInRect(10, 10, 40, 10, 199, 0, 0, 40, dst.data(), int32_t(ida));
    EXPECT_EQ(at(0), backdrop.at(10, 12));
    EXPECT_EQ(at(10), backdrop.at(20, 12));
    EXPECT_EQ(at(20), 0x00CC);
    // Same depth limit as the first call, yet the sprite added with last argument 1 is not drawn.
    RedrawSpritesInRectAlt(10, 10, 40, 10, 200, 0, 0, 40, dst.data(), -1);
    EXPECT_EQ(at(20), backdrop.at(30, 12));
    // Outside the backdrop is black, not memory past it.
    OwnedPicture narrow(640, 480, 0x5A5A);
    backdropPicture = narrow.pic();
    std::vector<uint16_t> wide(100 * 2, 0xFFFF);
    // The rectangle starts at x 600 and is 100 wide: wide[39] is x 639, the backdrop's last
    // column; wide[40] is x 640, and wide[199] is x 699 on the second row.
    RedrawSpritesInRect(600, 478, 100, 2, -1, 0, 0, 100, wide.data(), -1);
    EXPECT_EQ(wide[39], 0x5A5A);
    EXPECT_EQ(wide[40], 0);
    EXPECT_EQ(wide[199], 0);
}

TEST_F(Compose, NarrowBackdropIsNotReadPast) {
    OwnedPicture narrow(640, 480, 0x5A5A);
    screenPicture = narrow.pic();
    OwnedPicture cursor(8, 8, 0x1111);
    const uint16_t pointer = AddSprite(cursor.pic(), 2000, 16.0f, 0, 0, 1016, 480, 0);
    MovePointerSprite(pointer, 636, 476, cursor.pic(), 16.0f);
    // The rectangle crosses the backdrop's right edge at 640, so the composition must stop reading
    // it there.
    ComposeRect(637, 470, 650, 480, 0);
    EXPECT_EQ(surface.at(639, 479), 0x5A5A);
    EXPECT_EQ(surface.at(645, 479), 0);
}

TEST_F(Compose, SoftenedSpritesStayInsideTheirRectangle) {
    // An opaque 20-by-20 square at 5..24 in a transparent 30-by-30 picture; the palette sprite
    // below draws the same square with index 1.
    OwnedPicture pic(30, 30, 0);
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 25; ++x) pic.at(x, y) = 0xFFFF;
    OwnedPbm pbm(30, 30);
    pbm.pic()->palette[1] = 0xFFFF;
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 25; ++x) pbm.at(x, y) = 2;
    const uint16_t a = AddSprite(pic.pic(), 1, 16.0f, 0, 0, 1016, 480, 0);
    const uint16_t b = AddSprite(pbm.pic(), 2, 1.0f, 0, 0, 1016, 480, 0);
    softenEdges = 0;
    MoveSprite(a, 100, 100, pic.pic(), 16.0f);
    MoveSprite(b, 200, 100, pbm.pic(), 1.0f);
    // The unsoftened result, taken before softening is switched on.
    const std::vector<uint16_t> hard = surface.pixels;
    softenEdges = 1;
    MoveSprite(a, 100, 100, pic.pic(), 16.0f);
    MoveSprite(b, 200, 100, pbm.pic(), 1.0f);
    EXPECT_NE(surface.at(105, 110), hard[size_t(110) * SW + 105]);  // an edge pixel is softened
    EXPECT_NE(surface.at(205, 110), hard[size_t(110) * SW + 205]);
    EXPECT_EQ(surface.at(115, 115), 0xFFFF);  // the inside is not
    // Outside both 30-by-30 sprite rectangles, 100..129 and 200..229 by 100..129, no pixel may
    // change.
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x) {
            const bool inA = x >= 100 && x < 130 && y >= 100 && y < 130;
            const bool inB = x >= 200 && x < 230 && y >= 100 && y < 130;
            if (!inA && !inB) {
                ASSERT_EQ(surface.at(x, y), hard[size_t(y) * SW + x]) << x << "," << y;
            }
        }
}

}  // namespace
