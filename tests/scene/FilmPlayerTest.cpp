#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Sprites.h"
#include "engine/Timers.h"
#include "scene/FilmPlayer.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/SceneFixture.h"
#include "sound/Effects.h"
#include "support/DisplayFixture.h"
#include "tools/lib/Picture.h"

namespace {

constexpr uint16_t WHITE = 0xFFFF;
constexpr uint16_t RED = 0xF800, GREEN = 0x07E0, BLUE = 0x001F, GREY = 0x8410;

// A packed palette picture: colour where opaque(x, y), transparent elsewhere.
template <class F>
std::vector<uint8_t> Pbm(uint16_t w, uint16_t h, uint16_t colour, F opaque) {
    nbtools::PbmImage img;
    img.width = w;
    img.height = h;
    img.palette[1] = colour;
    img.indices.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.indices[size_t(y) * w + x] = opaque(x, y) ? 1 : 0;
    return nbtools::EncodePbm(img, true);
}

// What the screen showed while the film waited between its frames.
struct Snapshot {
    int16_t frame;
    std::vector<uint16_t> probes;
    int16_t sound1, sound2;
};
std::vector<Snapshot> snapshots;
std::vector<std::pair<int, int>> probes;
testsupport::MemorySurface* surface = nullptr;

int32_t RecordingPump() {
    Snapshot s{currentFilmFrame, {}, channelSound[1], channelSound[2]};
    for (auto [x, y] : probes) s.probes.push_back(surface->at(x, y));
    if (snapshots.empty() || snapshots.back().frame != s.frame) snapshots.push_back(s);
    tickCount.fetch_add(1);
    return 0;
}

class FilmPlayerTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ResetSceneFilmPlayer();
        screenPicture = backdropPicture = backdrop_.pic();
        surface = &surface_;
        snapshots.clear();
        probes.clear();
        sceneScrollX.store(0);
        timersRunning.store(1);
        waitPump = RecordingPump;
        effectsEnabled = 1;
        std::strcpy(sceneSoundNames[0], "DING.SND");
        sceneSounds[0] = new SampleRecord;
        sceneSoundCount = 1;
        channelSound[1] = channelSound[2] = -1;
        filmSoftEdges = FilmSoftEdgeSource{};
    }
    void TearDown() override {
        waitPump = nullptr;
        timersRunning.store(0);
        ResetEffects();
        FreeSceneSounds();
        surface = nullptr;
        SceneTest::TearDown();
    }

    // The scene's films from the writers, with their frames.
    void LoadFilms(const std::vector<nbtools::FilmDef>& films, std::vector<nbtools::PakMember> frames) {
        frames.push_back(Text("SC.FCM", nbtools::FcmText(films)));
        OpenScene(frames);
        LoadSceneFilms("SC.FCM");
    }

    testsupport::MemorySurface surface_{WHITE};
    testsupport::OwnedPicture backdrop_{1016, 480, WHITE};
};

TEST(FilmPlacement, WindowStaysOnScreen) {
    const struct {
        int16_t w, h, cx, cy;
        uint16_t scroll;
        bool ex;
        int16_t left, top;
    } cases[] = {
        {100, 80, 320, 240, 0, false, 270, 200},    // centred
        {700, 100, 320, 240, 0, false, 6, 190},     // wider than the view: the left margin wins
        {100, 100, 320, 470, 0, false, 270, 376},   // pulled up: bottom at 476
        {100, 100, 320, 470, 0, true, 270, 370},    // the same with the rule of films over a base: 470
        {100, 100, 1000, 240, 376, false, 906, 190},  // the right bound follows the scroll
        {100, 100, 0, 0, 376, false, 6, 6},          // the left bound does not
    };
    for (const auto& c : cases) {
        sceneScrollX.store(c.scroll);
        int16_t left = 0, top = 0;
        PlaceFilmWindow(c.w, c.h, c.cx, c.cy, c.ex, left, top);
        EXPECT_EQ(left, c.left) << c.w << " " << c.cx;
        EXPECT_EQ(top, c.top) << c.h << " " << c.cy;
    }
    sceneScrollX.store(0);
}

TEST(FilmPlacement, EdgeTableByWidth) {
    const int16_t widths[] = {220, 240, 260, 280, 300, 310, 316, 250, 0};
    const int tables[] = {0, 1, 2, 3, 4, 5, 6, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(FilmEdgeTableForWidth(widths[i]), tables[i]) << widths[i];
}

TEST_F(FilmPlayerTest, FramedFilmShowsEveryFrameWithItsCuesAndRestoresTheScreen) {
    auto solid = [](int, int) { return true; };
    nbtools::FilmDef film;
    film.name = "BELL";
    film.delay = 20;
    film.frames = {{{{"DING.SND", 11, 0, 30}}, "A.PBM"}, {{}, "B.PBM"}, {{{"DING.SND", 12, 0, 30}}, "C.PBM"}};
    LoadFilms({film}, {{"A.PBM", Pbm(40, 30, RED, solid)},
                       {"B.PBM", Pbm(40, 30, GREEN, solid)},
                       {"C.PBM", Pbm(40, 30, BLUE, solid)}});
    // Window 40 x 30 centred on (320, 240): (300, 225); its frame 4 pixels round it.
    probes = {{320, 240}, {298, 223}};
    PlayFilm("BELL", 320, 240, 0);

    ASSERT_EQ(snapshots.size(), 3u);  // one per frame (the wait after the last joins the last)
    EXPECT_EQ(snapshots[0].probes[0], RED);
    EXPECT_EQ(snapshots[1].probes[0], GREEN);
    EXPECT_EQ(snapshots[2].probes[0], BLUE);
    EXPECT_NE(snapshots[0].probes[1], WHITE);  // the bevelled frame
    // The cue before the first frame plays with it; the cue recorded before
    // the third frame plays with the second.
    EXPECT_EQ(snapshots[0].sound1, 0);
    EXPECT_EQ(snapshots[0].sound2, -1);
    EXPECT_EQ(snapshots[1].sound2, 0);
    EXPECT_EQ(currentFilmFrame, currentFilmEnd);
    // The window is gone.
    for (int y = 215; y < 265; ++y)
        for (int x = 290; x < 350; ++x) ASSERT_EQ(surface_.at(x, y), WHITE) << x << "," << y;
    EXPECT_EQ(screenUpdateEnabled.load(), 1);
}

// A frame whose header claims more pixels than its member holds is not shown:
// the window keeps what it showed, nothing of the frame's colour appears.
TEST_F(FilmPlayerTest, FrameWhoseHeaderLiesIsNotShown) {
    auto solid = [](int, int) { return true; };
    for (const uint16_t claim : {uint16_t(40), uint16_t(640), uint16_t(65535)}) {
        SCOPED_TRACE(claim);
        ResetSceneFilmPlayer();
        snapshots.clear();
        std::vector<uint8_t> lying = nbtools::SolidPbm(2, 2, 1, GREEN);
        lying[0] = uint8_t(claim), lying[1] = uint8_t(claim >> 8), lying[2] = 30, lying[3] = 0;
        nbtools::FilmDef film;
        film.name = "LIE";
        film.delay = 20;
        film.frames = {{{}, "A.PBM"}, {{}, "B.PBM"}, {{}, "C.PBM"}};
        LoadFilms({film}, {{"A.PBM", Pbm(40, 30, RED, solid)}, {"B.PBM", lying}, {"C.PBM", Pbm(40, 30, BLUE, solid)}});
        probes = {{300, 225}, {301, 226}, {320, 240}};
        PlayFilm("LIE", 320, 240, 0);
        ASSERT_FALSE(snapshots.empty());
        EXPECT_EQ(snapshots.front().probes[2], RED);
        EXPECT_EQ(snapshots.back().probes[2], BLUE);
        for (const Snapshot& shot : snapshots)
            for (uint16_t c : shot.probes) EXPECT_NE(c, GREEN) << shot.frame;
    }
}

TEST_F(FilmPlayerTest, MirroredFilmFlipsItsFrames) {
    nbtools::FilmDef film;
    film.name = "FLIP";
    film.delay = 10;
    film.frames = {{{}, "D.PBM"}};
    LoadFilms({film}, {{"D.PBM", Pbm(40, 30, RED, [](int x, int) { return x < 10; })}});
    probes = {{301, 226}, {338, 226}};
    PlayFilm("FLIP", 320, 240, 1);
    ASSERT_FALSE(snapshots.empty());
    EXPECT_EQ(snapshots[0].probes[0], 0);    // cleared where the mirrored frame is transparent
    EXPECT_EQ(snapshots[0].probes[1], RED);  // the left stripe now on the right
}

TEST_F(FilmPlayerTest, SoftEdgedFilmWithOffsetsRoundsItsCornersWithoutAShadow) {
    static uint16_t edges[FILM_EDGE_TABLE_COUNT][FILM_EDGE_TABLE_ROWS] = {};
    for (int r = 0; r < 10; ++r) edges[0][r] = uint16_t(10 - r);
    filmSoftEdges.edges = edges;
    nbtools::FilmDef film;
    film.name = "ROUND";
    film.delay = 10;
    film.withOffsets = true;
    film.base = "BASE.PBM";
    film.frames = {{{}, "W.PBM", 10, 20}};
    LoadFilms({film}, {{"BASE.PBM", Pbm(300, 200, GREY, [](int, int) { return true; })},
                       {"W.PBM", Pbm(250, 100, RED, [](int x, int y) { return x > 100 && x < 110 && y > 50; })}});
    // 250 x 100 centred on (320, 240): (195, 190). Table 0, shadow slot 0 (empty).
    probes = {{195, 190}, {205, 190}, {199, 195}, {200, 195}, {434, 190}, {435, 190}, {195, 289}, {300, 260}};
    PlayFilmEx("ROUND", 320, 240, 2, 0);
    ASSERT_FALSE(snapshots.empty());
    const auto& p = snapshots[0].probes;
    EXPECT_EQ(p[0], WHITE);  // corner cleared: the scene shows through
    EXPECT_EQ(p[1], GREY);   // the base's part at offset (10, 20)
    EXPECT_EQ(p[2], WHITE);  // row 5 clears 5 pixels
    EXPECT_EQ(p[3], GREY);
    EXPECT_EQ(p[4], GREY);   // the right end of row 0
    EXPECT_EQ(p[5], WHITE);
    EXPECT_EQ(p[6], WHITE);  // the last row mirrors the first
    EXPECT_EQ(p[7], RED);    // the frame over the base
    // Without the frame and the shadow nothing is left of the window.
    for (int y = 180; y < 300; y += 3)
        for (int x = 185; x < 455; x += 3) ASSERT_EQ(surface_.at(x, y), WHITE) << x << "," << y;
}

TEST_F(FilmPlayerTest, GlobalInsertionBecomesTheHerosInsertion) {
    nbtools::InsertionDef klfr{"KLFR", {{{}, "K1.PBM", {1, 2, 3, 1000, 0, 1000, 0}}, {{}, "K2.PBM", {}}}};
    OpenScene({Text("GLOBAL.ICS", nbtools::IcsText({klfr}))}, true);
    heroStepDelay = 4;
    heroStepCountdown.store(-3);
    RunGlobalInsertion("KLFR", -1, 0.97f);
    EXPECT_EQ(heroInsertionRunning, 1);
    EXPECT_EQ(heroInsertionIsScene, 0);
    EXPECT_EQ(heroInsertionMirror, -1);
    EXPECT_FLOAT_EQ(heroInsertionScale, 0.97f);
    EXPECT_EQ(heroInsertionEnd - heroInsertionLine, 2);
    EXPECT_STREQ(insertionLines[heroInsertionLine].frameName, "K1.PBM");
    EXPECT_EQ(heroStepCountdown.load(), 4);

    // A section GLOBAL.ICS lacks runs without lines: the insertion pass ends
    // it at once, as any other that has played its last line.
    ResetSceneFilmPlayer();
    RunGlobalInsertion("NONE", 1, 1.0f);
    EXPECT_EQ(heroInsertionRunning, 1);
    EXPECT_EQ(heroInsertionEnd, heroInsertionLine);
}

}  // namespace
