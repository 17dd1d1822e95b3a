// The companion files of a scene: areas, animations and shadow sets,
// persons, sounds, dialogue lines, portraits, insertions and films, with
// their lookups and limits.
#include <cstring>

#include "tests/scene/SceneFixture.h"

using nbtools::SolidPbm;
using nbtools::SolidPicture;

namespace {

class SceneFilesTest : public SceneTest {
protected:
    // Elements DRZWI.BM (kind 16) and OGIEN.PBM (kind 8, 2 x 2) from a description.
    void LoadElements(std::vector<nbtools::PakMember> more) {
        // Builds a description with the 640 x 1 background TLO.BM and two elements, adds it and
        // the three pictures to the caller's members, then loads it. DRZWI.BM sits at index 0 and
        // OGIEN.PBM at index 1, and later checks such as elementHasAnima[1] depend on that order.
        nbtools::CcgScene s;
        s.background = "TLO.BM";
        s.elements = {{"DRZWI.BM", 16, 10, 20}, {"OGIEN.PBM", 8, 30, 40}};
        more.push_back(Text("SC001.CCG", nbtools::CcgText(s)));
        more.push_back({"TLO.BM", SolidPicture(640, 1, 0)});
        more.push_back({"DRZWI.BM", SolidPicture(2, 2, 5)});
        more.push_back({"OGIEN.PBM", SolidPbm(2, 2)});
        OpenScene(more);
        LoadSceneDescription("SC001.CCG");
        // Sprites are added after the description so that elementSpriteIds is filled before
        // LoadSceneAnimas copies an element's sprite id into animaSprite.
        AddElementSprites();
    }
};

// ---- Areas ----

TEST_F(SceneFilesTest, AreaOccurrencesExitsAndTriangles) {
    // Five areas with DOOR twice, so the second DOOR has occurrence 1 and index 2. UP and the
    // empty name are exit names, and OKNO ends the list at index 4.
    OpenScene({Text("SC001.ACE", nbtools::AceText({{"DOOR", {{1, 2, 3, 4, 5, 6}}},
                                                  {"UP", {}},
                                                  {"DOOR", {{0, 0, 9, 0, 0, 9}, {7, 7, 8, 8, 9, 9}}},
                                                  {"", {}},
                                                  {"OKNO", {}}}))});
    LoadSceneAreas("SC001.ACE");
    // The value is the index of the last area, not a count: five areas give 4.
    ASSERT_EQ(sceneAreaLastIndex, 4);
    EXPECT_EQ(sceneAreaOccurrence[0], 0);
    EXPECT_EQ(sceneAreaOccurrence[2], 1);
    // The second argument picks the occurrence, so occurrence 1 of DOOR is the area at index 2.
    EXPECT_EQ(FindSceneArea("DOOR", 1), 2);
    ASSERT_EQ(exitAreaCount, 2);  // UP, and the empty name
    // exitAreas keeps area indices in file order: UP is area 1 and the empty name is area 3.
    EXPECT_EQ(exitAreas[0], 1);
    EXPECT_EQ(exitAreas[1], 3);
    // The second DOOR has two triangles. Triangle 1 is {7,7,8,8,9,9}, read as three x,y points, so
    // point 2 is (9,9).
    EXPECT_EQ(sceneAreaTriangleCount[2], 2);
    EXPECT_EQ(sceneAreaTriangles[2][1].points[2].y, 9);
    // The first DOOR's triangle {1,2,3,4,5,6} has point 1 at (3,4).
    EXPECT_EQ(sceneAreaTriangles[0][0].points[1].x, 3);

    // The match is exact and case-sensitive, as the lower-case "lewo" shows.
    for (const char* name : {"LEWO", "PRAWO", "DOL", "TO_IN", "UP", "TO_OUT", ""}) EXPECT_TRUE(IsExitAreaName(name));
    EXPECT_FALSE(IsExitAreaName("DOOR"));
    EXPECT_FALSE(IsExitAreaName("lewo"));

    // A scene without the file has no areas.
    CloseScene();
    // An archive with no members at all, so the areas file cannot be found.
    OpenScene({});
    LoadSceneAreas("SC001.ACE");
    EXPECT_EQ(sceneAreaLastIndex, -1);
    EXPECT_TRUE(io_.calls.empty());  // an absent optional file asks nobody
}

TEST_F(SceneFilesTest, AreaLimits) {
    // 31 areas go over the area limit, and one area with 16 triangles goes over the per-area
    // triangle limit.
    std::vector<nbtools::AreaDef> many(31, {"A", {}});
    nbtools::AreaDef big{"B", std::vector<nbtools::Triangle>(16, nbtools::Triangle{})};
    struct Case {
        std::string text;
        std::string line;
    } cases[] = {{nbtools::AceText(many), "Too many areas in SC001.ACE\n"},
                 {nbtools::AceText({big}), "Too many area triangles in SC001.ACE\n"}};
    for (const Case& c : cases) {
        OpenScene({Text("SC001.ACE", c.text)});
        // FatalLine gives "" when the load returns normally, so a load that passes fails this
        // expectation instead of ending the run. CloseScene lets the next case open a fresh
        // archive.
        EXPECT_EQ(FatalLine([] { LoadSceneAreas("SC001.ACE"); }), c.line);
        CloseScene();
    }
}

// ---- Animations and shadow sets ----

TEST_F(SceneFilesTest, AnimaFramesRecListsAndShadowSets) {
    nbtools::AnimaSection fire;
    fire.element = "OGIEN.PBM";
    fire.bufferUnits = 3;
    // Each item gives REC lists by number, then an optional frame with its dx and dy. The third
    // item adds {1} to list 0 and has no frame.
    fire.items = {{{{-5, 3, 4}, {7}}, "F1.PBM", 2, -3},  // lists 0 and 1, then a frame
                  {{{-5, 6}}, "F2.PBM", 4, 5},           // list 0 again: appended
                  {{{1}}, ""}};                          // REC lists that end the section
    // The second argument of AciText lists shadow sets as a number and then dx,dy pairs, one per
    // frame. SHAD2 is written before SHAD0.
    LoadElements({Text("SC001.ACI", nbtools::AciText({fire}, {{2, {{1, 2}, {3, 4}}}, {0, {{9, 9}}}})),
                  {"F1.PBM", SolidPbm(20, 20)},
                  {"F2.PBM", SolidPbm(1, 1)}});
    LoadSceneAnimas("SC001.ACI");
    EXPECT_TRUE(io_.calls.empty());

    // Only OGIEN.PBM has a section, so DRZWI.BM at index 0 gets no animation.
    ASSERT_EQ(animaCount, 1);  // DRZWI.BM has no section
    EXPECT_EQ(elementHasAnima[0], 0);
    EXPECT_EQ(elementHasAnima[1], 1);
    EXPECT_STREQ(animaNames[0], "OGIEN.PBM");
    EXPECT_EQ(animaElement[0], 1);
    EXPECT_EQ(animaSprite[0], elementSpriteIds[1]);
    // The animation takes its kind from the element, which is 8 for OGIEN.PBM.
    EXPECT_EQ(animaKind[0], 8);
    EXPECT_EQ(animaMode[0], 3);
    EXPECT_EQ(animaDarkColour[0], 0xFFFF);
    EXPECT_EQ(animaBufferUnits[0], 3);

    // Three frames: the element's own picture, then F1.PBM and F2.PBM.
    ASSERT_EQ(animaFrameCount[0], 3);
    EXPECT_EQ(animaFrames[0][0], elementPictures[1]);  // frame 0 is the element's own
    EXPECT_EQ(animaFrameDx[0][1], 2);
    EXPECT_EQ(animaFrameDy[0][1], -3);
    // The stored byte count of frame 2 is the packed size of F2.PBM as it sits in the archive.
    EXPECT_EQ(animaFrameBytes[0][2], SolidPbm(1, 1).size());
    // The work buffer holds the largest frame unpacked, more than 3 x 200 + 2.
    EXPECT_EQ(animaWorkBufferBytes[0], PbmPictureBytes(20, 20));

    // List 0 collects the values of all three items in order: {-5,3,4}, {-5,6} and {1}. Only the
    // leading -5 becomes 5; the -5 that is added later keeps its sign.
    const std::vector<int16_t> list0 = {5, 3, 4, -5, 6, 1};  // only the list's first value loses its sign
    ASSERT_EQ(animaPositionCounts[0][0], int16_t(list0.size()));
    for (size_t i = 0; i < list0.size(); ++i) EXPECT_EQ(animaPositions[0][0][i], list0[i]) << i;
    // List 1 appears only in the first item, as {7}.
    ASSERT_EQ(animaPositionCounts[0][1], 1);
    EXPECT_EQ(animaPositions[0][1][0], 7);

    // Shadow sets follow the animations, SHAD0 first whatever the file order.
    ASSERT_EQ(shadowSetCount, 2);
    // Shadow sets are numbered after the single animation, so SHAD0 is entry 1 and SHAD2 is entry
    // 2.
    EXPECT_EQ(FindShadowSetByName("SHAD0"), 1);
    EXPECT_EQ(FindShadowSetByName("SHAD2"), 2);
    // SHAD2 has two pairs, so it has two frames, and frame 1 takes the pair (3,4).
    EXPECT_EQ(animaFrameCount[2], 2);
    EXPECT_EQ(animaFrameDx[2][1], 3);
    EXPECT_EQ(animaFrameDy[2][1], 4);
    EXPECT_EQ(FindAnimaByName("OGIEN.PBM"), 0);
}

TEST_F(SceneFilesTest, ASceneWithoutAnimaFileKeepsNoShadowSets) {
    // One section with buffer units 1 and a single frame, and no REC lists.
    nbtools::AnimaSection fire{"OGIEN.PBM", 1, {{{}, "F1.PBM"}}};
    LoadElements({Text("SC001.ACI", nbtools::AciText({fire}, {{0, {{1, 2}}}})), {"F1.PBM", SolidPbm(1, 1)}});
    LoadSceneAnimas("SC001.ACI");
    ASSERT_EQ(shadowSetCount, 1);
    // NONE.ACI is not in the archive. Loading it still clears the animations and shadow sets of
    // the earlier load.
    LoadSceneAnimas("NONE.ACI");
    EXPECT_EQ(animaCount, 0);
    EXPECT_EQ(shadowSetCount, 0);
    EXPECT_EQ(FindShadowSetByName("SHAD0"), -1);
}

TEST_F(SceneFilesTest, AnimaLimits) {
    std::vector<int> values(300, 1);
    // 16 lists of one value each, with all 16 list numbers given in a single item.
    std::vector<std::vector<int>> lists(16, {1});
    std::vector<nbtools::AnimaItem> frames(300, {{}, "F1.PBM"});
    struct Case {
        nbtools::AnimaSection section;
        std::string line;
    } cases[] = {
        {{"OGIEN.PBM", 1, {{{values}, "F1.PBM"}}}, "Too many positions in 0 REC section\n"},
        {{"OGIEN.PBM", 1, {{lists, "F1.PBM"}}}, "Too many REC lists in SC001.ACI\n"},
        {{"OGIEN.PBM", 1, frames}, "Too many animation frames in SC001.ACI\n"},
    };
    for (const Case& c : cases) {
        // Each case builds its elements anew. The frees that follow undo both the helper and the
        // partial load, so the next case starts with no animations, sprites or open scene.
        LoadElements({Text("SC001.ACI", nbtools::AciText({c.section})), {"F1.PBM", SolidPbm(1, 1)}});
        EXPECT_EQ(FatalLine([] { LoadSceneAnimas("SC001.ACI"); }), c.line);
        FreeAnimas();
        RemoveElementSprites();
        CloseScene();
    }
}

// ---- Persons ----

TEST_F(SceneFilesTest, PersonShadowRule) {
    struct Case {
        int shadow;
        uint8_t on;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {5, 1}, {8000, 1}};
    std::vector<nbtools::PersonDef> persons;
    for (const Case& c : cases) {
        nbtools::PersonDef p;
        p.name = "P" + std::to_string(c.shadow);
        p.shadow = c.shadow;
        persons.push_back(p);
    }
    OpenScene({Text("SC001.PCS", nbtools::PcsText(persons))});
    LoadScenePersons("SC001.PCS");
    ASSERT_EQ(personCount, 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(cases[i].shadow);
        EXPECT_EQ(personShadowOn[i], cases[i].on);
        // Never less than the default size: SETSHADOW may switch any shadow on.
        EXPECT_EQ(personShadowBufferBytes[i], cases[i].shadow > 6000 ? 16000u : 12000u);
        // A buffer is allocated even when the shadow starts off.
        ASSERT_NE(personShadowBuffer[i], nullptr);
    }
}

TEST_F(SceneFilesTest, PersonFramesAndHeader) {
    nbtools::PersonDef p;
    p.name = "KOWAL";
    p.scaledUnits = 2;
    p.framesPerDirection = 2;
    p.scale = 0.75f;
    p.scaledDraw = 1;
    // Each frame entry is a name and three numbers, stored in personFrameInfo by person,
    // direction, frame and field. K0B.PBM's 4,5,6 put 6 at [0][0][1][2], and K7A.PBM's 7 sits at
    // [0][7][0][0]. The lower-case k0a.pbm still finds the member K0A.PBM, because no archive
    // error is recorded.
    p.directions = {{0, {{"k0a.pbm", 1, 2, 3}, {"K0B.PBM", 4, 5, 6}}}, {7, {{"K7A.PBM", 7, 8, 9}, {"K7B.PBM"}}}};
    nbtools::PersonDef q;
    q.name = "BABA";
    // Set before loading, because each person copies the current horizon and horizonY follows it.
    perspectiveHorizonY = 222;
    OpenScene({Text("SC001.PCS", nbtools::PcsText({p, q})),
               {"K0A.PBM", SolidPbm(10, 30)},
               {"K0B.PBM", SolidPbm(2, 2)},
               {"K7A.PBM", SolidPbm(2, 2)},
               {"K7B.PBM", SolidPbm(2, 2)}});
    LoadScenePersons("SC001.PCS");
    EXPECT_TRUE(io_.calls.empty());
    ASSERT_EQ(personCount, 2);
    EXPECT_STREQ(personNames[0], "KOWAL");
    EXPECT_EQ(FindPersonByName("BABA"), 1);
    // An unknown name gives HERO_PERSON, not -1.
    EXPECT_EQ(FindPersonByName("NOLT"), HERO_PERSON);
    EXPECT_EQ(personFramesPerDirection[0], 2);
    EXPECT_FLOAT_EQ(personScaleFactor[0], 0.75f);
    EXPECT_EQ(personScaledDraw[0], 1);
    EXPECT_EQ(personHorizonY[0], 222);
    EXPECT_EQ(horizonY, 222);
    EXPECT_EQ(personFrameSizes[0][0][0], SolidPbm(10, 30).size());
    EXPECT_EQ(personFrameInfo[0][0][1][2], 6);
    EXPECT_EQ(personFrameInfo[0][7][0][0], 7);
    EXPECT_NE(personFrames[0][7][1], nullptr);
    // Only directions 0 and 7 are listed, so direction 3 has no frames.
    EXPECT_EQ(personFrames[0][3][0], nullptr);
    // Room for the largest frame as a 16-bit picture, beyond 2 x 20 bytes.
    EXPECT_EQ(personScaledBufferBytes[0], PictureBytes(10, 30));
}

TEST_F(SceneFilesTest, PersonLimits) {
    // Direction 8 is rejected by name in the message. The third field, frames per direction, is 19
    // in the second case, and 18 plain persons make the third case.
    nbtools::PersonDef badDirection{"A", 1, 1, 0, 1.0f, 0, {{8, {{"F.PBM"}}}}};
    nbtools::PersonDef tooManyFrames{"A", 1, 19, 0, 1.0f, 0, {}};
    nbtools::PersonDef plain;
    plain.name = "P";
    struct Case {
        std::string text;
        std::string line;
    } cases[] = {
        {nbtools::PcsText({badDirection}), "Bad direction 8 in SC001.PCS\n"},
        {nbtools::PcsText({tooManyFrames}), "Too many frames per direction in SC001.PCS\n"},
        {nbtools::PcsText(std::vector<nbtools::PersonDef>(18, plain)),
         "Too many persons in SC001.PCS\n"},
    };
    for (const Case& c : cases) {
        OpenScene({Text("SC001.PCS", c.text), {"F.PBM", SolidPbm(1, 1)}});
        EXPECT_EQ(FatalLine([] { LoadScenePersons("SC001.PCS"); }), c.line);
        // FreePersons releases whatever the failed load had already allocated before the next case
        // opens its archive.
        FreePersons();
        CloseScene();
    }
}

// A palette picture whose header asks for far more than its stream can
// produce stops the load with the data error before anything is sized by it:
// an element, a palette animation frame, a person's walk frame.
TEST_F(SceneFilesTest, PaletteHeadersTheirStreamCannotFillAreBadPictures) {
    auto lying = [](uint16_t w, uint16_t h) {
        std::vector<uint8_t> b = SolidPbm(2, 2);
        // Overwrites the first four bytes with width and height, low byte first, while the pixel
        // stream of the 2 x 2 picture stays the same.
        b[0] = uint8_t(w), b[1] = uint8_t(w >> 8), b[2] = uint8_t(h), b[3] = uint8_t(h >> 8);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> picture;
    } cases[] = {{"65535 x 65535 from 4 pixels", lying(65535, 65535)},
                 {"5000 x 1, more than the largest picture", [&] {
                      std::vector<uint8_t> b = lying(5000, 1);
                      // Twenty extra byte pairs lengthen the stream, so this case fails because of
                      // its width and not because the stream is short.
                      for (int i = 0; i < 20; ++i) b.insert(b.end(), {3, 255});
                      return b;
                  }()}};
    // Each bad picture goes through three loaders in turn: as an element, as an animation frame
    // and as a walk frame. Every block frees its own tables and closes its archive.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            nbtools::CcgScene s;
            s.background = "TLO.BM";
            s.elements = {{"OGIEN.PBM", 8, 30, 40}};
            OpenScene({Text("SC001.CCG", nbtools::CcgText(s)), {"TLO.BM", SolidPicture(640, 1, 0)},
                       {"OGIEN.PBM", c.picture}});
            EXPECT_EQ(FatalLine([] { LoadSceneDescription("SC001.CCG"); }), "Bad picture file OGIEN.PBM\n");
            FreeElements();
            CloseScene();
        }
        {
            nbtools::AnimaSection fire{"OGIEN.PBM", 1, {{{}, "F1.PBM"}}};
            // The element OGIEN.PBM itself is the valid picture from LoadElements; only the frame
            // F1.PBM is bad.
            LoadElements({Text("SC001.ACI", nbtools::AciText({fire})), {"F1.PBM", c.picture}});
            EXPECT_EQ(FatalLine([] { LoadSceneAnimas("SC001.ACI"); }), "Bad picture file F1.PBM\n");
            FreeAnimas();
            RemoveElementSprites();
            CloseScene();
        }
        {
            nbtools::PersonDef p{"A", 1, 1, 0, 1.0f, 0, {{0, {{"F.PBM"}}}}};
            OpenScene({Text("SC001.PCS", nbtools::PcsText({p})), {"F.PBM", c.picture}});
            EXPECT_EQ(FatalLine([] { LoadScenePersons("SC001.PCS"); }), "Bad picture file F.PBM\n");
            FreePersons();
            CloseScene();
        }
    }
}

// ---- Sounds ----

TEST_F(SceneFilesTest, SoundNamesAndFootsteps) {
    const std::vector<int16_t> samples(256, 1000);
    // Names are listed with various extensions. Each one is stored upper-case with .SND, and its
    // data is read from the .PSD member of the same base name.
    OpenScene({Text("SC001.SSD", nbtools::SsdText({"door.wav", "KROK2.X", "KROK1.S16", "GONE.WAV"})),
               {"DOOR.PSD", nbtools::MakePackedSound(samples)},
               {"KROK1.PSD", nbtools::MakePackedSound(samples)},
               {"KROK2.PSD", nbtools::MakePackedSound(samples)}});
    LoadSceneSounds("SC001.SSD");
    ASSERT_EQ(sceneSoundCount, 4);
    EXPECT_STREQ(sceneSoundNames[0], "DOOR.SND");
    EXPECT_EQ(FindSoundByName("DOOR.SND"), 0);
    // Lookup uses the stored .SND name only.
    EXPECT_EQ(FindSoundByName("DOOR.PSD"), -1);
    ASSERT_NE(sceneSounds[0], nullptr);
    // 256 samples at two bytes each give a length of 512.
    EXPECT_EQ(sceneSounds[0]->length, samples.size() * 2);
    // Footstep slot 0 holds the index of KROK1 (2) and slot 1 holds the index of KROK2 (1),
    // whatever their order in the file.
    EXPECT_EQ(footstepSounds[0], 2);
    EXPECT_EQ(footstepSounds[1], 1);
    // A missing file went to the archive's handler and gives a silent sound.
    ASSERT_EQ(io_.calls.size(), 1u);
    EXPECT_EQ(io_.calls[0].name, "GONE.PSD");
    EXPECT_EQ(sceneSounds[3]->length, 0u);

    // Loading an absent file sets the count to 0 and the footsteps back to -1.
    LoadSceneSounds("NONE.SSD");
    EXPECT_EQ(sceneSoundCount, 0);
    EXPECT_EQ(footstepSounds[0], -1);
}

// ---- Dialogue lines ----

TEST_F(SceneFilesTest, DialogueGroupsSingleLinesAndTheTextCut) {
    // 300 characters, longer than DIALOG_TEXT_MAX.
    const std::string longText(300, 'x');
    // Kind 0 entries are single lines with their own id. A 'Q' or 'R' entry is a group whose lines
    // take ids counting up from the given one. 1 + 3 + 1 + 1 makes six lines; the trailing "LONE"
    // adds none.
    OpenScene({Text("SC001.DCN", nbtools::DcnText({{0, 10, {{"good day", 120, "S10.WAV"}}},
                                                  {'Q', 500, {{"a b", 1, "A.WAV"}, {longText, 2, "B"}, {"c", 3, "C"}}},
                                                  {0, 11, {{longText, 90, "S11.WAV"}}},
                                                  {'R', 700, {{"r", 4, "R"}}}}) +
                                     "LONE")});
    LoadSceneDialogLines("SC001.DCN");
    ASSERT_EQ(dialogLineCount, 6);
    EXPECT_STREQ(dialogLines[0].text, "good day");
    EXPECT_EQ(dialogLines[0].captionWidth, 120);
    EXPECT_STREQ(dialogLines[0].speech, "S10.WAV");
    EXPECT_EQ(dialogLines[0].said, 0);

    const int16_t ids[] = {10, 500, 501, 502, 11, 700};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dialogLines[i].id, ids[i]) << i;
    EXPECT_STREQ(dialogLines[1].text, "a b");
    // Cut at 259 characters, in a group as well as on its own.
    EXPECT_EQ(std::strlen(dialogLines[2].text), size_t(DIALOG_TEXT_MAX));
    EXPECT_EQ(std::strlen(dialogLines[4].text), size_t(DIALOG_TEXT_MAX));
    EXPECT_EQ(dialogLines[4].captionWidth, 90);
    EXPECT_EQ(dialogLines[2].captionWidth, 2);

    ASSERT_EQ(dialogGroupCount, 2);
    EXPECT_EQ(dialogGroupFirstId[0], 500);
    EXPECT_EQ(dialogGroupSize[0], 3);
    EXPECT_EQ(dialogGroupFirstLine[0], 1);
    EXPECT_EQ(dialogGroupFirstLine[1], 5);
    // 700 is the first id of group 1, and 501, which lies inside group 0's range, gives 0.
    EXPECT_EQ(FindIdInList(700), 1);
    EXPECT_EQ(FindIdInList(501), 0);
    EXPECT_EQ(FindDialogLineById(502), 3);
    // An unknown id gives 0, the index of the first line, so the result cannot show that an id is
    // absent.
    EXPECT_EQ(FindDialogLineById(999), 0);
}

TEST_F(SceneFilesTest, DialogueLimits) {
    // 801 single lines, then 251 groups of one line each. " END" follows the last entry.
    std::vector<nbtools::DialogEntryDef> lines(801, {0, 1, {{"x", 1, "S"}}});
    std::vector<nbtools::DialogEntryDef> groups(251, {'Q', 1, {{"x", 1, "S"}}});
    for (const auto& [entries, line] : {std::pair{lines, "Too many dialogue lines in SC001.DCN\n"},
                                        std::pair{groups, "Too many dialogue groups in SC001.DCN\n"}}) {
        OpenScene({Text("SC001.DCN", nbtools::DcnText(entries) + " END")});
        EXPECT_EQ(FatalLine([] { LoadSceneDialogLines("SC001.DCN"); }), line);
        CloseScene();
    }
}

// ---- Portraits ----

TEST_F(SceneFilesTest, PortraitsFromEntryTwo) {
    // Eye pictures are given in lower case and still load, because no archive error is recorded.
    // KOWAL's eye position is (3,4) and its mouth position is (5,6).
    nbtools::PortraitDef kowal{"KOWAL", "KF.PBM", 3, 4, {"e1", "E2", "E3"}, 5, 6, {"M1", "M2", "M3", "M4", "M5"}};
    nbtools::PortraitDef baba = kowal;
    baba.name = "BABA";
    std::vector<nbtools::PakMember> members = {Text("SC001.FCC", nbtools::FccText({kowal, baba}))};
    for (const char* n : {"KF.PBM", "E1", "E2", "E3", "M1", "M2", "M3", "M4", "M5"})
        members.push_back({n, SolidPbm(3, 3)});
    OpenScene({members});
    // Entry 0 is set by hand before loading, to show that the load leaves it alone.
    std::snprintf(portraitNames[0], PORTRAIT_NAME_SIZE, "NOLT");
    LoadScenePortraits("SC001.FCC");
    // Scene portraits start at entry 2, so two portraits bring the count to 4.
    ASSERT_EQ(portraitCount, 4);
    EXPECT_EQ(FindNamedEntry20("KOWAL"), 2);
    EXPECT_EQ(FindNamedEntry20("BABA"), 3);
    EXPECT_EQ(FindNamedEntry20("NOLT"), 0);
    // Names match without brackets; the bracketed form is not found.
    EXPECT_EQ(FindNamedEntry20("[KOWAL]"), -1);
    EXPECT_EQ(portraitEyeX[2], 3);
    EXPECT_EQ(portraitMouthY[3], 6);
    EXPECT_EQ(portraitFaceBytes[2], SolidPbm(3, 3).size());
    for (int k = 0; k < 5; ++k) EXPECT_NE(portraitMouths[3][k], nullptr);
    EXPECT_TRUE(io_.calls.empty());

    LoadScenePortraits("NONE.FCC");  // frees entries 2.. and keeps the hero's
    EXPECT_EQ(portraitCount, FIRST_SCENE_PORTRAIT);
    EXPECT_EQ(portraitFace[2], nullptr);
}

// ---- Insertions ----

TEST_F(SceneFilesTest, InsertionSectionsCuesAndRanges) {
    using L = nbtools::InsertionLineDef;
    // The cue fields are a name, channel 3, a third field of 0, and volume 40.
    const nbtools::SoundCueDef door{"door.snd", 3, 0, 40};
    // Section names become upper case, as do frame names. The seven numbers of the first line fill
    // offsetX (1), offsetXMirrored (2), and so on, with 1000 and 7 ending up as figure 1's
    // position.
    std::string text = nbtools::IcsText({{"wejscie", {L{door, "i1.bm", {1, 2, 3, 4, 5, 1000, 7}}, L{{}, "I2.BM"}}},
                                        {"WYJSCIE", {L{{}, "I3.BM"}}}});
    // Two cue lines in a row: the second EFFECT is a frame name.
    text += "[DOUBLE]\nEFFECT DOOR.SND 1 0 2\nEFFECT 9 8 7 6 5 4 3\n";
    OpenScene({Text("SC001.ICS", text)});
    // The sound table is filled by hand so that cue names resolve: door.snd matches DOOR.SND at
    // index 0.
    sceneSoundCount = 1;
    std::snprintf(sceneSoundNames[0], SCENE_SOUND_NAME_SIZE, "DOOR.SND");
    LoadSceneInsertions("SC001.ICS");

    // WEJSCIE has 2 lines, WYJSCIE 1 and DOUBLE 1, which makes four lines in three sections.
    ASSERT_EQ(insertionSectionCount, 3);
    ASSERT_EQ(insertionLineCount, 4);
    EXPECT_STREQ(insertionSections[0].name, "WEJSCIE");
    EXPECT_EQ(insertionSections[0].firstLine, 0);
    EXPECT_EQ(insertionSections[0].lineCount, 2);
    EXPECT_EQ(insertionSections[1].firstLine, 2);
    const InsertionLine& l = insertionLines[0];
    EXPECT_STREQ(l.frameName, "I1.BM");
    EXPECT_EQ(l.effectSound, 0);
    EXPECT_EQ(l.effectChannel, 3);
    EXPECT_EQ(l.effectVolume, 40);
    EXPECT_EQ(l.offsetXMirrored, 2);
    EXPECT_EQ(l.figure1X, 1000);
    EXPECT_EQ(l.figure1Y, 7);
    EXPECT_EQ(insertionLines[1].effectSound, -1);  // the cue belongs to the next line only
    EXPECT_STREQ(insertionLines[3].frameName, "EFFECT");
    EXPECT_EQ(insertionLines[3].effectSound, 0);
    // The line's numbers begin after the frame name "EFFECT", so 9 is its offsetX.
    EXPECT_EQ(insertionLines[3].offsetX, 9);
    EXPECT_EQ(insertionLines[4].effectSound, -1);  // the slot after the last line

    // The first argument 0 writes the hero's range and 4 writes person 4's. The end is firstLine +
    // lineCount: 2 + 1 = 3 for WYJSCIE and 0 + 2 = 2 for WEJSCIE. It returns 1 when the section is
    // found.
    EXPECT_EQ(SetInsertionRange(0, "WYJSCIE", 0, 1), 1);
    EXPECT_EQ(heroInsertionLine, 2);
    EXPECT_EQ(heroInsertionEnd, 3);
    EXPECT_EQ(SetInsertionRange(4, "WEJSCIE", 0, 0), 1);
    EXPECT_EQ(personInsertionLine[4], 0);
    EXPECT_EQ(personInsertionEnd[4], 2);
    // An unknown section returns 0 and leaves every range as it was.
    EXPECT_EQ(SetInsertionRange(4, "NONE", 0, 1), 0);
    EXPECT_EQ(heroInsertionLine, 2);
}

TEST_F(SceneFilesTest, InsertionFatalPaths) {
    using L = nbtools::InsertionLineDef;
    // The sound table is empty after the reset, so GONE.SND cannot resolve. 60 sections and 1000
    // lines in one section make the other two cases.
    std::vector<nbtools::InsertionDef> manySections(60, {"S", {L{{}, "F"}}});
    nbtools::InsertionDef manyLines{"S", std::vector<L>(1000, L{{}, "F"})};
    struct Case {
        std::string text;
        std::string line;
    } cases[] = {
        {nbtools::IcsText({{"S", {L{nbtools::SoundCueDef{"GONE.SND"}, "F"}}}}), "No SOUND GONE.SND in INS file\n"},
        {nbtools::IcsText(manySections), "Too many insertions in INS file\n"},
        {nbtools::IcsText({manyLines}), "Too many lines in INS file\n"},
    };
    for (const Case& c : cases) {
        OpenScene({Text("SC001.ICS", c.text)});
        EXPECT_EQ(FatalLine([] { LoadSceneInsertions("SC001.ICS"); }), c.line);
        CloseScene();
    }
    // 59 sections leave the scratch slot free and load.
    OpenScene({Text("SC001.ICS", nbtools::IcsText(std::vector<nbtools::InsertionDef>(59, {"S", {L{{}, "F"}}})))});
    LoadSceneInsertions("SC001.ICS");
    // Together with the failing 60, this puts the section limit exactly between 59 and 60.
    EXPECT_EQ(insertionSectionCount, 59);
}

TEST_F(SceneFilesTest, GlobalInsertionUsesTheScratchSlot) {
    using L = nbtools::InsertionLineDef;
    // The scene gives one section and two lines, which are the counts that must survive the global
    // load.
    OpenScene({Text("SC001.ICS", nbtools::IcsText({{"A", {L{{}, "A1"}, L{{}, "A2"}}}}))});
    LoadSceneInsertions("SC001.ICS");
    OpenScene({Text("GLOBAL.ICS", nbtools::IcsText({{"OTHER", {L{{}, "O1"}}},
                                                   {"SKOK", {L{nbtools::SoundCueDef{"hop.s16", 0, 0, 30}, "G1"},
                                                             L{{}, "G2"},
                                                             L{nbtools::SoundCueDef{"LAND.S16"}, "G3"}}},
                                                   {"LAST", {L{{}, "Z"}}}}))},
              true);
    // SKOK is written into the section slot right after the counted ones (index 1), and its lines
    // start at index 2, right after the counted lines. The counts themselves are not raised.
    LoadGlobalInsertion("SKOK");
    EXPECT_EQ(insertionSectionCount, 1);  // the counts stay
    EXPECT_EQ(insertionLineCount, 2);
    const InsertionSection& s = insertionSections[1];
    EXPECT_EQ(s.firstLine, 2);
    EXPECT_EQ(s.lineCount, 3);
    EXPECT_STREQ(insertionLines[2].frameName, "G1");
    EXPECT_EQ(insertionLines[2].effectSound, 0);
    // Cue names are stored upper case, here HOP.S16.
    EXPECT_STREQ(insertionLines[2].cueName, "HOP.S16");
    EXPECT_EQ(insertionLines[3].effectSound, -1);
    EXPECT_STREQ(insertionLines[4].cueName, "LAND.S16");  // each line keeps its own sample
    // insertionCueName ends up holding the last cue read.
    EXPECT_STREQ(insertionCueName, "LAND.S16");

    LoadGlobalInsertion("MISSING");
    EXPECT_EQ(insertionSections[1].firstLine, 2);
    EXPECT_EQ(insertionSections[1].lineCount, 0);
}

// ---- Films ----

TEST_F(SceneFilesTest, FilmsWithOffsetsCuesAndInclude) {
    using F = nbtools::FilmFrameDef;
    // The cue has volume 300, which is more than a byte can hold.
    const nbtools::SoundCueDef door{"Door.snd", 2, 9, 300};
    // INTRO has no offsets and two cues before p1. RUCH has a delay of -80, offsets, and a base
    // frame A, followed by B and C with their offsets.
    nbtools::FilmDef plain{"intro", 50, false, "", {F{{door, door}, "p1"}, F{{}, "P2"}}};
    nbtools::FilmDef offsets{"RUCH", -80, true, "A", {F{{door}, "B", 5, 6}, F{{}, "C", 7, 8}}};
    OpenScene({Text("SC001.FCM", nbtools::FcmText({plain, offsets}, "COMMON.FCM"))});
    sceneSoundCount = 1;
    // Written in mixed case; the cue finds it at index 0.
    std::snprintf(sceneSoundNames[0], SCENE_SOUND_NAME_SIZE, "Door.snd");
    LoadSceneFilms("SC001.FCM");

    ASSERT_EQ(filmCount, 2);
    // Two frames from INTRO plus three from RUCH, counting its base frame A.
    EXPECT_EQ(filmFrameCount, 5);
    const FilmRecord& a = films[0];
    EXPECT_STREQ(a.name, "INTRO");
    EXPECT_EQ(a.hasOffsets, 0);
    EXPECT_EQ(a.delay, 50);
    EXPECT_EQ(a.firstFrame, 0);
    EXPECT_EQ(a.frameCount, 2);
    EXPECT_STREQ(filmFrameNames[0], "P1");
    // Cues before the first frame of a film without offsets: position 0.
    EXPECT_EQ(filmSoundCues[0][0].frame, 0);
    EXPECT_EQ(filmSoundCues[0][1].frame, 0);
    EXPECT_STREQ(filmSoundCues[0][0].soundName, "Door.snd");  // as written
    EXPECT_EQ(filmSoundCues[0][0].soundIndex, 0);
    EXPECT_EQ(filmSoundCues[0][0].channel, 2);
    // Only the low byte is kept: 300 & 0xFF = 44.
    EXPECT_EQ(filmSoundCues[0][0].volume, 300 & 0xFF);
    // INTRO has two cues, so slot 2 is marked free.
    EXPECT_EQ(filmSoundCues[0][2].frame, FREE_FILM_CUE);

    const FilmRecord& b = films[1];
    EXPECT_EQ(b.hasOffsets, 1);
    // The negative delay -80 is stored as 80.
    EXPECT_EQ(b.delay, 80);
    EXPECT_EQ(b.firstFrame, 2);
    EXPECT_EQ(b.frameCount, 3);  // A is the base frame
    EXPECT_STREQ(filmFrameNames[2], "A");
    // The base frame has no offset of its own.
    EXPECT_EQ(filmFrameDx[2], 0);
    EXPECT_EQ(filmFrameDx[3], 5);
    EXPECT_EQ(filmFrameDy[3], 6);
    EXPECT_EQ(filmFrameDx[4], 7);
    EXPECT_EQ(filmFrameDy[4], 8);
    // In a film with offsets, the base frame A takes position 0, so a cue before B lands on frame
    // 1.
    EXPECT_EQ(filmSoundCues[1][0].frame, 1);  // before B

    SelectFilm("RUCH", 0);
    EXPECT_EQ(currentFilmFrame, 2);
    // The end is firstFrame + frameCount = 2 + 3 = 5.
    EXPECT_EQ(currentFilmEnd, 5);
    EXPECT_EQ(currentFilmDelay, 80);
    EXPECT_EQ(currentFilmHasOffsets, 1);
    EXPECT_EQ(currentFilm, 1);
    // An unknown name is fatal.
    EXPECT_EQ(FatalLine([] { SelectFilm("NONE", 0); }), "No Film!!\n");
}

TEST_F(SceneFilesTest, GlobalFilmGoesAfterTheSceneFilms) {
    using F = nbtools::FilmFrameDef;
    OpenScene({Text("SC001.FCM", nbtools::FcmText({{"S", 40, false, "", {F{{}, "S1"}}}}))});
    LoadSceneFilms("SC001.FCM");
    OpenScene({Text("GLOBAL.FCM", nbtools::FcmText({{"OTHER", 10, false, "", {F{{}, "O1"}}},
                                                   {"wybuch", 60, false, "",
                                                    {F{{nbtools::SoundCueDef{"boom.wav", 0, 0, 64}}, "G1"},
                                                     F{{}, "G2"}}}}))},
              true);
    // WYBUCH goes into films[1], right after the one scene film, and its frames start at index 1,
    // while filmCount and filmFrameCount stay as they were.
    LoadGlobalFilm("WYBUCH");
    EXPECT_EQ(filmCount, 1);  // the counts stay
    EXPECT_EQ(filmFrameCount, 1);
    const FilmRecord& g = films[1];
    EXPECT_EQ(g.firstFrame, 1);
    EXPECT_EQ(g.frameCount, 2);
    EXPECT_EQ(g.delay, 60);
    EXPECT_STREQ(filmFrameNames[2], "G2");
    // Only the extension changes, to .S16, and the case of the base name is kept. No scene sounds
    // are loaded, so the index is -1.
    EXPECT_STREQ(filmSoundCues[1][0].soundName, "boom.S16");
    EXPECT_EQ(filmSoundCues[1][0].soundIndex, -1);

    // With 1 as the second argument, the name is ignored and films[filmCount] is chosen: its
    // frames run from 1 to 1 + 2 = 3.
    SelectFilm("ANY NAME", 1);  // the global film whatever its name
    EXPECT_EQ(currentFilm, 1);
    EXPECT_EQ(currentFilmFrame, 1);
    EXPECT_EQ(currentFilmEnd, 3);

    // An absent global film leaves the global slot with no frames.
    LoadGlobalFilm("ABSENT");
    SelectFilm("", 1);
    EXPECT_EQ(currentFilmFrame, currentFilmEnd);  // no frames
}

TEST_F(SceneFilesTest, FilmLimits) {
    using F = nbtools::FilmFrameDef;
    // 21 cues on one frame, and 601 frames in one film. The first case below uses 21 films.
    nbtools::FilmDef manyCues{"C", 10, false, "", {F{std::vector<nbtools::SoundCueDef>(21, {"X"}), "F"}}};
    nbtools::FilmDef manyFrames{"F", 10, false, "", std::vector<F>(601, F{{}, "F"})};
    struct Case {
        std::string text;
        std::string line;
    } cases[] = {
        {nbtools::FcmText(std::vector<nbtools::FilmDef>(21, {"A", 10, false, "", {F{{}, "F"}}})),
         "Too many films in SC001.FCM\n"},
        {nbtools::FcmText({manyCues}), "Too many film sound cues in SC001.FCM\n"},
        {nbtools::FcmText({manyFrames}), "Too many film frames in SC001.FCM\n"},
    };
    for (const Case& c : cases) {
        OpenScene({Text("SC001.FCM", c.text)});
        EXPECT_EQ(FatalLine([] { LoadSceneFilms("SC001.FCM"); }), c.line);
        CloseScene();
    }
    // Twenty scene films fit, and the global film still has its own slot.
    OpenScene({Text("SC001.FCM", nbtools::FcmText(std::vector<nbtools::FilmDef>(20, {"A", 10, false, "", {F{{}, "F"}}})))});
    LoadSceneFilms("SC001.FCM");
    EXPECT_EQ(filmCount, 20);
    OpenScene({Text("GLOBAL.FCM", nbtools::FcmText({{"G", 10, false, "", {F{{}, "G1"}}}}))}, true);
    LoadGlobalFilm("G");
    // The global film lands in films[20] and leaves the scene's films untouched.
    EXPECT_EQ(films[20].frameCount, 1);
    EXPECT_EQ(films[0].frameCount, 1);
}

}  // namespace
