// The scene description (.CCG) and LoadScene: sections, scrolling, elements
// and obstacles, the load order over the companion files, the fatal paths.
#include <cstring>

#include "engine/Compositor.h"
#include "tests/scene/SceneFixture.h"

using nbtools::CcgElement;
using nbtools::CcgScene;
using nbtools::SolidPbm;
using nbtools::SolidPicture;

namespace {

// Builds a description element with scale 0.5, which shows up as elementParam. The quad is all
// zeros unless one is given.
CcgElement Element(const std::string& name, int kind, int x, int y, std::array<int, 8> quad = {}) {
    CcgElement e;
    e.name = name;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.scale = 0.5f;
    e.quad = quad;
    return e;
}

// Both quads are the same 50 x 40 rectangle, spanning x 10 to 60 and y 10 to 50. The second lists
// its corners in the reverse turning order, starting from (10,50).
constexpr std::array<int, 8> CLOCKWISE = {10, 10, 60, 10, 60, 50, 10, 50};
constexpr std::array<int, 8> ANTICLOCKWISE = {10, 50, 60, 50, 60, 10, 10, 10};

class SceneLoadTest : public SceneTest {
protected:
    // A scene archive holding the description and the background.
    void OpenDescription(const CcgScene& scene, uint16_t bgWidth = 640,
                         std::vector<nbtools::PakMember> more = {}) {
        // Appends the description and a bgWidth x 2 background to the extra members before the
        // archive is written.
        more.push_back(Text("SC001.CCG", nbtools::CcgText(scene)));
        more.push_back({scene.background, SolidPicture(bgWidth, 2, 0x1234)});
        OpenScene(more);
    }
};

TEST_F(SceneLoadTest, StartScrollAndScrollLimit) {
    struct Case {
        bool wide;
        uint16_t width;
        int start;
        int16_t maxScroll;
        uint16_t startScroll;
        int16_t viewRight;
    } cases[] = {
        {true, 1016, 380, 376, 376, 1016},
        {true, 1016, 101, 376, 100, 1016},
        {true, 1000, 0, 360, 0, 1016},
        {true, 1000, 376, 360, 360, 1016},  // never beyond the end
        {true, 600, 40, 0, 0, 1016},        // narrower than the view: no scrolling
        {true, 643, 3, 0, 0, 1016},
        {false, 1016, 0, 376, 0, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " start " << c.start);
        CcgScene s;
        s.background = "TLO.BM";
        s.wide = c.wide;
        s.startScroll = c.start;
        OpenDescription(s, c.width);
        LoadSceneDescription("SC001.CCG");
        EXPECT_EQ(wideBackground.load(), c.wide ? 1 : 0);
        EXPECT_EQ(maxScrollX.load(), c.maxScroll);
        EXPECT_EQ(sceneStartScrollX.load(), c.startScroll);
        EXPECT_EQ(sceneViewRight, c.viewRight);
        EXPECT_EQ(sceneBackground->width, c.width);
        CloseScene();
    }
}

TEST_F(SceneLoadTest, ObstacleQuadsAndFilmPlaceholders) {
    CcgScene s;
    s.background = "TLO.BM";
    s.elements = {Element("BECZKA.BM", 16, 100, 200, CLOCKWISE), Element("SKRZYNIA.BM", 16, 0, 0, ANTICLOCKWISE),
                  Element("FLX1.BM", 16, 5, 5, CLOCKWISE)};
    OpenDescription(s, 640, {{"BECZKA.BM", SolidPicture(4, 4, 7)}, {"SKRZYNIA.BM", SolidPicture(2, 2, 7)}});
    // A writable array, because LoadScene rewrites the name it is given.
    char name[] = "sc001.ccg";
    LoadScene(name);
    ASSERT_EQ(elementCount, 3);

    EXPECT_EQ(obstacleActive[0], 1);
    // The average of the corners as read: (10 + 60) / 2 = 35 and (10 + 50) / 2 = 30.
    EXPECT_EQ(obstacleCentreX[0], 35);  // from the corners as read
    EXPECT_EQ(obstacleCentreY[0], 30);
    // Each corner of the active quad moves by one pixel: (10,10) becomes (11,10), (60,10) becomes
    // (60,11), (60,50) becomes (61,50), and (10,50) becomes (10,51).
    const PathPoint moved[4] = {{11, 10}, {60, 11}, {61, 50}, {10, 51}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(obstacleQuads[0].corners[k].x, moved[k].x) << k;
        EXPECT_EQ(obstacleQuads[0].corners[k].y, moved[k].y) << k;
    }

    // The reverse-order quad is not active and keeps its corners exactly as read.
    EXPECT_EQ(obstacleActive[1], 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(obstacleQuads[1].corners[k].x, ANTICLOCKWISE[2 * k]);
        EXPECT_EQ(obstacleQuads[1].corners[k].y, ANTICLOCKWISE[2 * k + 1]);
    }

    // The placeholder: no file, a static 4 x 1 picture, zero quad, never an obstacle.
    EXPECT_EQ(elementIsFilm[2], 1);
    EXPECT_EQ(obstacleActive[2], 0);
    EXPECT_EQ(elementPictures[2], static_cast<void*>(filmPlaceholderPictures[0]));
    EXPECT_EQ(static_cast<const Picture*>(elementPictures[2])->width, 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(obstacleQuads[2].corners[k].x, 0);
}

TEST_F(SceneLoadTest, ElementKindsAndTheElementyList) {
    CcgScene s;
    s.background = "TLO.BM";
    // Kind 8 is a palette picture. Kind -8 is stored as 16 and marked as not drawn. Kind 5 is
    // unknown. FLXMORE.BM and LAST.BM come from the [elementy] list.
    s.elements = {Element("PBM.PBM", 8, 1, 2), Element("HIDDEN.PBM", -8, 3, 4), Element("ODD.X", 5, 0, 0)};
    s.moreElements = {Element("FLXMORE.BM", 16, 7, 8), Element("LAST.BM", 16, 9, 9)};
    OpenDescription(s, 640,
                    {{"PBM.PBM", SolidPbm(3, 2, 4, 0xF800)},
                     {"HIDDEN.PBM", SolidPbm(2, 2)},
                     {"FLXMORE.BM", SolidPicture(1, 1, 1)},
                     {"LAST.BM", SolidPicture(1, 1, 1)}});
    LoadSceneDescription("SC001.CCG");
    ASSERT_EQ(elementCount, 5);  // the last line, right at the end of the text, counts

    EXPECT_STREQ(elementNames[0], "PBM.PBM");
    EXPECT_EQ(elementType[0], 8);
    EXPECT_FLOAT_EQ(elementParam[0], 0.5f);
    EXPECT_EQ(elementX[0], 1);
    EXPECT_EQ(elementY[0], 2);
    const auto* pbm = static_cast<const PbmPicture*>(elementPictures[0]);
    ASSERT_NE(pbm, nullptr);
    EXPECT_EQ(elementPictureBytes[0], PbmPictureBytes(3, 2));  // unpacked at once
    EXPECT_EQ(pbm->palette[4], 0xF800);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pbm->pixels[i], 8);

    EXPECT_EQ(elementType[1], 16);
    EXPECT_EQ(elementNotDrawn[1], 1);
    // The not-drawn element still holds its picture unpacked.
    EXPECT_EQ(elementPictureBytes[1], PbmPictureBytes(2, 2));

    // An unknown kind keeps no picture at all.
    EXPECT_EQ(elementType[2], 5);
    EXPECT_EQ(elementPictures[2], nullptr);

    // [elementy] lines follow; FLX there is an ordinary picture.
    EXPECT_EQ(elementIsFilm[3], 0);
    EXPECT_EQ(elementPictureBytes[3], PictureBytes(1, 1));
    EXPECT_STREQ(elementNames[4], "LAST.BM");
}

TEST_F(SceneLoadTest, SectionsInAnyOrderAndCaseFirstOccurrenceCounts) {
    // Section names are matched in any case and may start mid-line. The first [Swiatlo] gives the
    // lights (100,200) and (300,400); the later [swiatlo] 1 1 is ignored. [obSZar_chodu] holds a
    // count of 1 and the triangle (0,0) (100,0) (50,80), so its y range is 0 to 80.
    const std::string text =
        "[KOLOR_LITER] 5 6 7 8 9 10\n"
        "[Swiatlo] 100 200 300 400 [obSZar_chodu] 1 0 0 100 0 50 80\n"
        "[swiatlo] 1 1\n"
        "[PerSpektywa] 9 250 470 0.5\n"
        "[GRAFIKI] TLO.BM\n"
        "A.BM 16 1 2 1.0 0 0 0 0 0 0 0 0 0\n";
    OpenScene({Text("SC001.CCG", text), {"TLO.BM", SolidPicture(640, 1, 0)}, {"A.BM", SolidPicture(1, 1, 1)}});
    LoadSceneDescription("SC001.CCG");
    EXPECT_EQ(elementCount, 1);
    ASSERT_EQ(lightCount, 2);
    EXPECT_EQ(lightX[1], 300);
    EXPECT_EQ(lightY[1], 400);
    ASSERT_EQ(walkTriangleCount, 1);
    EXPECT_EQ(walkTriangles[0].points[2].x, 50);
    EXPECT_EQ(walkTriangleYRange[0].minY, 0);
    EXPECT_EQ(walkTriangleYRange[0].maxY, 80);
    // From "9 250 470 0.5": horizon 250, reference 470 and factor 0.5.
    EXPECT_EQ(perspectiveHorizonY, 250);
    EXPECT_EQ(perspectiveRefY, 470);
    EXPECT_FLOAT_EQ(perspectiveK, 0.5f);
    const uint16_t colours[6] = {5, 6, 7, 8, 9, 10};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(captionColourSet[i], colours[i]);
}

TEST_F(SceneLoadTest, AbsentSectionsKeepThePreviousScene) {
    CcgScene first;
    first.background = "TLO.BM";
    first.perspective = nbtools::CcgPerspective{0, 200, 450, 2.0f};
    first.lights = std::vector<std::pair<int, int>>{{10, 20}};
    first.walkTriangles = std::vector<nbtools::Triangle>{{0, 0, 10, 0, 5, 9}, {0, 0, 1, 1, 2, 2}};
    first.captionColours = std::array<int, 6>{1, 2, 3, 4, 5, 6};
    OpenDescription(first);
    LoadSceneDescription("SC001.CCG");
    CloseScene();

    CcgScene second;
    second.background = "TLO.BM";
    OpenDescription(second);
    // The second description has no perspective, light, walk or caption sections, so every value
    // below comes from the first scene.
    LoadSceneDescription("SC001.CCG");
    EXPECT_EQ(perspectiveHorizonY, 200);
    EXPECT_FLOAT_EQ(perspectiveK, 2.0f);
    ASSERT_EQ(lightCount, 1);
    EXPECT_EQ(lightY[0], 20);
    EXPECT_EQ(walkTriangleCount, 2);
    EXPECT_EQ(captionColourSet[5], 6);
}

TEST_F(SceneLoadTest, FirstSceneDefaults) {
    CcgScene s;
    s.background = "TLO.BM";
    OpenDescription(s);
    LoadSceneDescription("SC001.CCG");
    // Values for a first scene whose description sets none of them.
    EXPECT_EQ(perspectiveHorizonY, 240);
    EXPECT_EQ(perspectiveRefY, 480);
    EXPECT_FLOAT_EQ(perspectiveK, 1.0f);
    EXPECT_EQ(lightCount, 0);
    EXPECT_EQ(walkTriangleCount, 0);
    const uint16_t colours[6] = {1, 0xFFE0, 1, 0xF7F8, 1, 0xF7F8};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(captionColourSet[i], colours[i]);
}

TEST_F(SceneLoadTest, TruncatedElementLineIsNotAnElement) {
    // B.BM lacks most of its fields, so only A.BM counts.
    OpenScene({Text("SC001.CCG", "[grafiki] TLO.BM A.BM 16 1 2 1.0 0 0 0 0 0 0 0 0 0 B.BM 16 3"),
               {"TLO.BM", SolidPicture(640, 1, 0)},
               {"A.BM", SolidPicture(1, 1, 1)}});
    LoadSceneDescription("SC001.CCG");
    EXPECT_EQ(elementCount, 1);
}

TEST_F(SceneLoadTest, FatalDataErrors) {
    // n element lines of one kind. Kind 5 keeps no picture, so the first use needs no members; FLX
    // names of kind 16 are placeholders without files.
    auto elements = [](int n, int kind, const char* prefix) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += std::string(prefix) + std::to_string(i) + ".BM " + std::to_string(kind) + " 0 0 1 0 0 0 0 0 0 0 0 0\n";
        return s;
    };
    // A triangle count followed by n copies of the same triangle.
    auto triangles = [](int n) {
        std::string s = std::to_string(n);
        for (int i = 0; i < n; ++i) s += " 0 0 1 0 0 1";
        return s;
    };
    std::string lights;
    for (int i = 0; i < 16; ++i) lights += " 1 2";
    struct Case {
        const char* what;
        std::string text;
        std::string line;
    } cases[] = {
        {"empty", "", "Error dlugosci: SC001.CCG \n"},
        {"no grafiki", "[elementy] A.BM 16 0 0 1 0 0 0 0 0 0 0 0 0", "NO [graphisc] SECTION SC001.CCG\n"},
        {"61 elements", "[grafiki] TLO.BM " + elements(61, 5, "E"), "Too many elements in SC001.CCG\n"},
        {"11 placeholders", "[grafiki] TLO.BM " + elements(11, 16, "FLX"), "Too many film placeholders in SC001.CCG\n"},
        {"101 triangles", "[grafiki] TLO.BM [obszar_chodu] " + triangles(101), "Too many walk triangles in SC001.CCG\n"},
        {"16 lights", "[grafiki] TLO.BM [swiatlo]" + lights + " [x]", "Too many light points in SC001.CCG\n"},
        {"long name", "[grafiki] TLO.BM ABCDEFGHIJKLMN 16 0 0 1 0 0 0 0 0 0 0 0 0",
         "Element name longer than 13 characters in SC001.CCG: ABCDEFGHIJKLMN\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenScene({Text("SC001.CCG", c.text), {"TLO.BM", SolidPicture(640, 1, 0)}});
        EXPECT_EQ(FatalLine([] { LoadSceneDescription("SC001.CCG"); }), c.line);
        // Frees whatever elements the failed load had already made before the next case.
        FreeElements();
        CloseScene();
    }
}

// 32769 x 65534 pixels take 2^32 bytes with the header: a size that wraps
// in 32 bits must not let a 6-byte member pass as whole.
TEST_F(SceneLoadTest, ElementPictureWhoseSizeWrapsIsBad) {
    const std::vector<uint8_t> wraps = {0x01, 0x80, 0xFE, 0xFF, 0xFD, 0x00};
    nbtools::CcgScene s;
    s.background = "TLO.BM";
    s.elements = {{"DRZWI.BM", 16, 10, 20}};
    OpenScene({Text("SC001.CCG", nbtools::CcgText(s)), {"TLO.BM", SolidPicture(640, 1, 0)}, {"DRZWI.BM", wraps}});
    EXPECT_EQ(FatalLine([] { LoadSceneDescription("SC001.CCG"); }), "Bad picture file DRZWI.BM\n");
    FreeElements();
}

TEST_F(SceneLoadTest, BadBackgroundPictures) {
    // 1017 is one pixel wider than the 1016 that loads in the first test. The second picture is
    // cut to 50 bytes, shorter than its own header says.
    std::vector<uint8_t> tooWide = SolidPicture(1017, 1, 0);
    std::vector<uint8_t> shortPicture = SolidPicture(10, 10, 0);
    shortPicture.resize(50);
    for (const auto& bg : {tooWide, shortPicture}) {
        OpenScene({Text("SC001.CCG", "[grafiki] TLO.BM"), {"TLO.BM", bg}});
        EXPECT_EQ(FatalLine([] { LoadSceneDescription("SC001.CCG"); }), "Bad picture file TLO.BM\n");
        CloseScene();
    }
    // A member bigger than SCENE_BACKGROUND_BYTES fails with its own message before it is read as
    // a picture.
    std::vector<uint8_t> huge(SCENE_BACKGROUND_BYTES + 2, 0);
    OpenScene({Text("SC001.CCG", "[grafiki] TLO.BM"), {"TLO.BM", huge}});
    EXPECT_EQ(FatalLine([] { LoadSceneDescription("SC001.CCG"); }),
              "Background picture too large: TLO.BM in SC001.CCG\n");
}

// A complete scene: every companion file, each depending on the ones before.
class FullSceneTest : public SceneLoadTest {
protected:
    void SetUp() override {
        SceneLoadTest::SetUp();
        // The hook is a lambda without captures, so it cannot reach the fixture. The step list is
        // therefore static and cleared in each SetUp.
        sceneLoadStepHook = [](const char* step) { steps.push_back(step); };
        steps.clear();
    }
    static std::vector<std::string> steps;

    // Every name used by the macros file is defined by an earlier file: KOWAL by the persons,
    // DOOR.SND by the sounds, DRZWI.BM and OGIEN.PBM by the description, and LEWO by the areas.
    // The compile should therefore give no warnings.
    std::vector<nbtools::PakMember> Members() {
        CcgScene s;
        s.background = "TLO.BM";
        s.perspective = nbtools::CcgPerspective{0, 300, 480, 1.0f};
        s.elements = {Element("DRZWI.BM", 16, 10, 20), Element("OGIEN.PBM", 8, 30, 40)};
        nbtools::PersonDef kowal;
        kowal.name = "KOWAL";
        kowal.directions = {{0, {{"K0.PBM", 1, 2, 3}}}};
        nbtools::AnimaSection fire;
        fire.element = "OGIEN.PBM";
        fire.items = {{{}, "F1.PBM", 1, 1}};
        nbtools::InsertionDef ins{"WEJSCIE", {{nbtools::SoundCueDef{"DOOR.SND", 1, 0, 50}, "I1.BM", {}}}};
        nbtools::FilmDef film;
        film.name = "FILM";
        film.frames = {{{nbtools::SoundCueDef{"DOOR.SND", 0, 0, 64}}, "FR1.PBM"}};
        std::vector<nbtools::PakMember> members = {
            Text("SC001.CCG", nbtools::CcgText(s)),
            {"TLO.BM", SolidPicture(640, 2, 1)},
            {"DRZWI.BM", SolidPicture(2, 2, 3)},
            {"OGIEN.PBM", SolidPbm(2, 2)},
            {"F1.PBM", SolidPbm(4, 4)},
            {"K0.PBM", SolidPbm(2, 3)},
            Text("SC001.DCN", nbtools::DcnText({{0, 10, {{"hello there", 90, "S10.WAV"}}}})),
            Text("SC001.FCC", nbtools::FccText({{"KOWAL", "KF.PBM", 1, 2, {"E1", "E2", "E3"}, 3, 4,
                                                {"M1", "M2", "M3", "M4", "M5"}}})),
            {"KF.PBM", SolidPbm(1, 1)},
            Text("SC001.PCS", nbtools::PcsText({kowal})),
            Text("SC001.ACE", nbtools::AceText({{"LEWO", {{0, 0, 10, 0, 0, 10}}}})),
            Text("SC001.ACI", nbtools::AciText({fire}, {{1, {{2, 3}}}})),
            Text("SC001.SSD", nbtools::SsdText({"DOOR.WAV"})),
            {"DOOR.PSD", nbtools::MakePackedSound(std::vector<int16_t>(64, 100))},
            Text("SC001.ICS", nbtools::IcsText({ins})),
            Text("SC001.FCM", nbtools::FcmText({film})),
            Text("SC001.MCC", "[PRE]\n SETPOSITION KOWAL 10 20\n EFFECT DOOR.SND 1 2 3\n TAKE DRZWI.BM\n"
                              " ANIMA OGIEN.PBM 1 5 4 2 -\n SETAREA LEWO 0 1\n"),
        };
        for (const char* p : {"E1", "E2", "E3", "M1", "M2", "M3", "M4", "M5"}) members.push_back({p, SolidPbm(1, 1)});
        return members;
    }
};
std::vector<std::string> FullSceneTest::steps;

TEST_F(FullSceneTest, LoadsEveryFileInOrderAndCompilesLast) {
    OpenScene(Members());
    // Set to values that LoadScene must reset: the hero to (320,240) and the scroll to 0.
    heroX = 5;
    sceneScrollX = 100;
    char name[] = "sc001.cxg";
    LoadScene(name);
    // The name is upper-cased and its extension is replaced by .CCG.
    EXPECT_STREQ(name, "SC001.CCG");

    // Sounds come before insertions and films, so their cues resolve; animations come after the
    // description, so sprite ids exist; macros are compiled after everything they name.
    const std::vector<std::string> order = {"SC001.CCG", "SC001.DCN", "SC001.FCC", "SC001.PCS",
                                            "SC001.ACE", "SC001.ACI", "FREECHANNELS", "SC001.SSD",
                                            "SC001.ICS", "SC001.FCM", "MACROS",       "MUSIC"};
    EXPECT_EQ(steps, order);
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.front().name;

    EXPECT_FLOAT_EQ(heroX, 320.0f);
    EXPECT_FLOAT_EQ(heroY, 240.0f);
    EXPECT_EQ(sceneScrollX.load(), 0);
    EXPECT_EQ(screenPicture, sceneBackground);
    EXPECT_EQ(backdropPicture, sceneBackground);
    EXPECT_EQ(loadingCursor.load(), 0);

    // One hidden sprite per element at the element's depth.
    ASSERT_EQ(spriteCount, 2);
    for (int e = 0; e < 2; ++e) {
        const int16_t i = FindSprite(static_cast<uint16_t>(elementSpriteIds[e]));
        ASSERT_GE(i, 0);
        EXPECT_EQ(sprites[i].depth, e);
        EXPECT_EQ(sprites[i].visible, 0);
        EXPECT_EQ(elementSpriteIdCopy[e], elementSpriteIds[e]);
    }
    // The element's kind decides the sprite kind: 16 gives a picture sprite and 8 a palette
    // sprite.
    EXPECT_EQ(sprites[FindSprite(uint16_t(elementSpriteIds[0]))].kind, SPRITE_KIND_PICTURE);
    EXPECT_EQ(sprites[FindSprite(uint16_t(elementSpriteIds[1]))].kind, SPRITE_KIND_PBM);

    // Each table was filled in time for the ones that need it.
    EXPECT_EQ(dialogLineCount, 1);
    EXPECT_STREQ(dialogLines[0].text, "hello there");
    // FIRST_SCENE_PORTRAIT entries plus KOWAL, which makes 3.
    EXPECT_EQ(portraitCount, 3);
    ASSERT_EQ(personCount, 1);
    EXPECT_EQ(horizonY, 300);  // the new scene's perspective
    EXPECT_EQ(personHorizonY[0], 300);
    ASSERT_EQ(animaCount, 1);
    EXPECT_EQ(animaSprite[0], elementSpriteIds[1]);
    EXPECT_EQ(shadowSetCount, 1);
    EXPECT_EQ(exitAreaCount, 1);
    ASSERT_EQ(sceneSoundCount, 1);
    EXPECT_EQ(insertionLines[0].effectSound, 0);  // the sounds were read before
    EXPECT_EQ(filmSoundCues[0][0].soundIndex, 0);
    EXPECT_EQ(macroCount, 1);
    EXPECT_TRUE(compileWarnings.empty()) << compileWarnings.front();
}

TEST_F(FullSceneTest, ASceneWithoutCompanionFilesEmptiesTheTables) {
    OpenScene(Members());
    char first[] = "SC001.CCG";
    LoadScene(first);
    // The sprites and archive of the full scene are released so that the bare scene loads onto a
    // clean sprite table.
    RemoveElementSprites();
    CloseScene();

    CcgScene bare;
    bare.background = "TLO.BM";
    OpenDescription(bare);
    char second[] = "SC001.CCG";
    // Only the description exists, so every companion table of the first scene must be emptied.
    LoadScene(second);
    EXPECT_EQ(dialogLineCount, 0);
    EXPECT_EQ(portraitCount, FIRST_SCENE_PORTRAIT);
    EXPECT_EQ(personCount, 0);
    EXPECT_EQ(sceneAreaLastIndex, -1);
    EXPECT_EQ(animaCount, 0);
    EXPECT_EQ(shadowSetCount, 0);
    EXPECT_EQ(sceneSoundCount, 0);
    EXPECT_EQ(insertionSectionCount, 0);
    EXPECT_EQ(filmCount, 0);
    EXPECT_EQ(macroCount, 0);
    EXPECT_EQ(elementCount, 0);
}

}  // namespace
