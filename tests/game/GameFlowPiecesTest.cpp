// The pieces of the game flow that stand on their own: names and paths, the
// film test, the quick-load choice, the texts, the resource reads, the scene
// commands and the wait for the scroll to come home.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/Fatal.h"
#include "engine/Files.h"
#include "engine/Settings.h"
#include "engine/Timers.h"
#include "engine/Gui.h"
#include "engine/Screen.h"
#include "game/GameFlow.h"
#include "game/HotSpotBinding.h"
#include "game/Resources.h"
#include "game/SceneCommands.h"
#include "game/Texts.h"
#include "game/WorkPool.h"
#include "platform/Window.h"
#include "scene/Cursor.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/Refresh.h"
#include "scene/Scene.h"
#include "support/IoRecorder.h"
#include "support/ShellFixture.h"
#include "tools/lib/Pak.h"
#include "tools/lib/SceneFiles.h"

namespace {

// IsGameOverFilm matches only the whole name OUTRO.AVX, in any letter case: a longer extension, a
// name with no extension, or another film's name is not the game-over film.
TEST(GameFlowPieces, GameOverFilmIsOutroInAnyCase) {
    struct Case {
        const char* name;
        bool over;
    };
    for (const Case& c : {Case{"OUTRO.AVX", true}, Case{"outro.avx", true}, Case{"Outro.Avx", true},
                          Case{"OUTRO.AVX2", false}, Case{"OUTRO", false}, Case{"INTRO.AVX", false}})
        EXPECT_EQ(IsGameOverFilm(c.name), c.over) << c.name;
}

// MakeFilmPath cuts the name at its first dot and adds 16.AVX under MOVIES of the given base. A
// name with no dot gets the suffix whole, A.B.C keeps only A, and a dot in the first place is
// kept, so .X.AVX gives .X16.AVX.
TEST(GameFlowPieces, FilmPathNamesTheSixteenBitFilm) {
    struct Case {
        const char* name;
        const char* path;
    };
    for (const Case& c : {Case{"FILM1.AVX", ".\\MOVIES\\FILM116.AVX"}, Case{"KONIEC", ".\\MOVIES\\KONIEC16.AVX"},
                          Case{".X.AVX", ".\\MOVIES\\.X16.AVX"}, Case{"A.B.C", ".\\MOVIES\\A16.AVX"}}) {
        // 100 bytes is well above the longest path expected here, so no case is cut short by the
        // buffer.
        char out[100];
        MakeFilmPath(out, sizeof out, ".\\", c.name);
        EXPECT_STREQ(out, c.path) << c.name;
    }
}

TEST(GameFlowPieces, QuickLoadKeyReadsTheDateOfTheName) {
    struct Case {
        const char* name;
        int64_t key;
    };
    // The key counts minutes with 365-day years and 30-day months, and the month number goes in as
    // it stands: 126 * 525600 + 43200 + 31 * 1440 + 10 * 60 + 5 = 66314045.
    const int64_t jan31 = (2026 - 1900) * 525600LL + 1 * 43200 + 31 * 1440 + 10 * 60 + 5;
    // The German name has a longer prefix than the English one yet gives the same key, so the date
    // is not read from a fixed offset counted from the start of the name.
    for (const Case& c : {Case{"Quick Save 2026-01-31 10-05.sav", jan31},
                          Case{"Schnellspeichern 2026-01-31 10-05.svl", jan31},
                          Case{"Quick Save.sav", -1},                  // too short for a date
                          Case{"Quick Save xxxx-01-31 10-05.sav", -1},  // no number
                          Case{"", -1}})
        EXPECT_EQ(QuickLoadKey(c.name), c.key) << c.name;
}

// 1 February weighs 2 * 43200 + 1440 = 87840, the same as 43200 + 31 * 1440 for 31 January, so the
// two tie. Index 1 wins because it comes first. The broken name's key of -1 is never picked.
TEST(GameFlowPieces, QuickLoadTakesTheNewestNameAndTheFirstOnATie) {
    const char* names[] = {"Quick Save 2026-01-30 23-59.sav", "Quick Save 2026-01-31 10-05.sav",
                           "Quick Save 2026-02-01 10-05.sav",  // the same key as 31 January
                           "Quick Save 2025-12-31 23-59.sav", "Quick Save broken.sav"};
    EXPECT_EQ(PickQuickLoad(names, 5), 1);
    const char* none[] = {"Quick Save.sav", "x"};
    // A list in which no name has a readable date, or an empty null list, gives -1.
    EXPECT_EQ(PickQuickLoad(none, 2), -1);
    EXPECT_EQ(PickQuickLoad(nullptr, 0), -1);
}

TEST(GameFlowPieces, SceneNamesAndTheArchiveFolder) {
    std::snprintf(dataDir, DATA_DIR_SIZE, "%s", "D:\\GAME\\");
    std::snprintf(config.discDir, CONFIG_DISC_DIR_SIZE, "%s", "E:\\");
    moviesInDataDir = 1;
    BuildSceneNames("SC001");
    EXPECT_STREQ(sceneScriptName, "SC001.CCG");
    EXPECT_STREQ(sceneArchiveName, "SC001.PHK");
    EXPECT_STREQ(sceneDataName, "SC001.PH2");
    EXPECT_STREQ(sceneArchivePath, "D:\\GAME\\ACTION\\SC001.PHK");
    EXPECT_STREQ(sceneDataPath, "D:\\GAME\\DATA\\SC001.PH2");
    moviesInDataDir = 0;
    BuildSceneNames("SC008B.CCG");
    EXPECT_STREQ(sceneScriptName, "SC008B.CCG");
    EXPECT_STREQ(sceneArchivePath, "E:\\ACTION\\SC008B.PHK");
    EXPECT_STREQ(sceneDataPath, "D:\\GAME\\DATA\\SC008B.PH2");
    // dataDir, config and moviesInDataDir are shared globals, so they are put back for the tests
    // that follow.
    ResetSettings();
    moviesInDataDir = 0;
}

// 'E', 'D' and 'P' pick their own tables, and any other code, such as 'X', gets the English ones,
// including the remark width. Messages 9 and 18 are empty in every language checked.
TEST(GameFlowPieces, TextsByLanguageWithEnglishForAnyOtherCode) {
    struct Case {
        char code;
        const char* walk;
        const char* message39;
        const char* autosave;
        int16_t width0;
    };
    // The strings are split after each hex escape because a C++ hex escape takes every hex digit
    // that follows it; without the split, the F of FFNEN would be read into the escape.
    for (const Case& c : {Case{'E', "Pointer", "OPEN ERROR:|", "AUTOSAVE", 280},
                          Case{'D', "Gehe zu, Sprechen", "FEHLER BEIM \x99" "FFNEN DER DATEI:|", "AUTOSAVE", 220},
                          Case{'P', "Wska\xA6nik", "B\x9C\x8F" "D OTWARCIA PLIKU:|", "AUTO - ZAPIS", 245},
                          Case{'X', "Pointer", "OPEN ERROR:|", "AUTOSAVE", 280}}) {
        FillLanguageTexts(c.code);
        EXPECT_STREQ(verbTexts[VERB_WALK], c.walk) << c.code;
        EXPECT_STREQ(messageTexts[39], c.message39) << c.code;
        EXPECT_STREQ(autosaveName, c.autosave) << c.code;
        EXPECT_EQ(defaultRemarkWidth[0], c.width0) << c.code;
        EXPECT_STREQ(messageTexts[9], "") << c.code;
        EXPECT_STREQ(messageTexts[18], "") << c.code;
    }
}

// Mode 2 pads the number to two digits and mode 1 writes it plain. The base is kept whole, so
// STDN00 with 7 becomes STDN0007.
TEST(GameFlowPieces, NumberedNamesPadInModeTwo) {
    EXPECT_STREQ(MakeNumberedName("SH_FR", 1, ".PBM", 2), "SH_FR01.PBM");
    EXPECT_STREQ(MakeNumberedName("SH_FR", 12, ".PBM", 2), "SH_FR12.PBM");
    EXPECT_STREQ(MakeNumberedName("FRON", 1, ".PBM", 1), "FRON1.PBM");
    EXPECT_STREQ(MakeNumberedName("STDN00", 7, ".BM", 2), "STDN0007.BM");
}

// The fatal-exit hook throws this type so the test can catch a fatal data error instead of letting
// the process end.
struct Fatal {
    int code;
};

TEST(GameFlowPieces, ResourceLargerThanItsBufferIsAFatalDataError) {
    ResetFiles();
    IoRecorder io;
    TestDir dir("resource-read");
    // BIG.BM is a 10 x 10 picture, which cannot fit the 100-byte slot used below, while the 2 x 2
    // OK.BM fits.
    ASSERT_TRUE(nbtools::WritePak(dir / "R.PAK", {{"BIG.BM", nbtools::SolidPicture(10, 10, 1)},
                                                  {"OK.BM", nbtools::SolidPicture(2, 2, 7)}}));
    resourcePak = OpenPak((dir / "R.PAK").c_str(), nullptr);
    ASSERT_GE(resourcePak, 0);
    FixedSlot<100> slot;
    // The hook is cleared again before the next read, so a later fatal exit is not turned into an
    // exception that nothing catches.
    fatalExitHook = [](int code) { throw Fatal{code}; };
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(ReadResourceFile("BIG.BM", slot), Fatal);
    // The fatal message, written to stdout, names the member that did not fit.
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("BIG.BM"), std::string::npos);
    fatalExitHook = nullptr;
    // The result is the member's byte count, 12 for OK.BM. Pixel 3 is the last of the four, which
    // holds the fill value 7.
    EXPECT_EQ(ReadResourceFile("OK.BM", slot), 12);
    EXPECT_EQ(slot.picture()->width, 2);
    EXPECT_EQ(slot.picture()->pixels[3], 7);
    // A missing member leaves an empty picture.
    EXPECT_LT(ReadResourceFile("NONE.BM", slot), 0);
    // The slot that held OK.BM is cleared, not left with the old picture.
    EXPECT_EQ(slot.picture()->width, 0);
    ResetFiles();
    resourcePak = -1;
}

// Every picture the game start reads into a fixed slot, fed a member whose
// header claims more pixels than it holds: the game never gets a picture to
// draw past what was read (an empty one, or none).
TEST(GameFlowPieces, SlotPicturesWhoseHeaderLiesAreLeftEmpty) {
    // The first four bytes are rewritten as little-endian width and height, so the header claims w
    // * h pixels while only the 12 bytes of a 2 x 2 picture are there.
    auto lying = [](uint16_t w, uint16_t h) {
        std::vector<uint8_t> b = nbtools::SolidPicture(2, 2, 7);  // 12 bytes
        b[0] = uint8_t(w), b[1] = uint8_t(w >> 8), b[2] = uint8_t(h), b[3] = uint8_t(h >> 8);
        return b;
    };
    // A picture counts as empty when it is null or has a zero width or height.
    auto empty = [](const Picture* p) { return !p || p->width == 0 || p->height == 0; };
    struct Case {
        const char* member;
        std::vector<uint8_t> bytes;
        void (*load)();
        const Picture* (*shown)();
    };
    // Each case holds one member, the routine that reads it, and an accessor for the picture the
    // game would draw from it.
    const Case cases[] = {
        {"CD00.BM", lying(30, 30), ReadDiscAndPointerFrames, []() -> const Picture* { return discCursorFrames[0].picture(); }},
        {"WSK.BM", lying(64, 64), ReadDiscAndPointerFrames, []() -> const Picture* { return cursorImage.load(); }},
        {"WSK00.BM", lying(64, 64), ReadCursorFrames, []() -> const Picture* { return cursorFrames.walk[0]; }},
        {"FIS00.BM", lying(64, 64), ReadCursorFrames, []() -> const Picture* { return cursorFrames.hit[0]; }},
        {"HAN01.BM", lying(64, 64), ReadCursorFrames, []() -> const Picture* { return cursorFrames.take[0]; }},
        {"LUPA01.BM", lying(64, 64), ReadCursorFrames, []() -> const Picture* { return cursorFrames.lens[0]; }},
        {"MASKA01.BM", lying(64, 64), ReadCursorFrames, []() -> const Picture* { return cursorFrames.mask[0]; }},
        {"M00.BM", lying(64, 64), ReadCursorFrames, []() -> const Picture* { return cursorFrames.mask[9]; }},
        {"STDN0001.BM", lying(64, 64), ReadCursorFrames, []() -> const Picture* { return cursorFrames.exits[3][0]; }},
        {"SCRG0015.BM", lying(64, 64), ReadCursorFrames, []() -> const Picture* { return cursorFrames.scroll[1][14]; }},
        {"KOLT01.BM", lying(64, 64), ReadInterfacePictures, []() -> const Picture* { return cursorFrames.shoot[0]; }},
        {"RAMKA.BM", lying(80, 80), ReadInterfacePictures, []() -> const Picture* { return heldItemFramePicture.picture(); }},
        {"SPLUWA_2.BM", lying(100, 100), ReadInterfacePictures, []() -> const Picture* { return gunIconPicture.picture(); }},
        {"RAMA.BM", lying(100, 100), ReadSliderAndFilmTables, []() -> const Picture* { return guiSliderTrack; }},
        {"SUWAK.BM", lying(20, 20), ReadSliderAndFilmTables, []() -> const Picture* { return guiSliderKnob; }},
        {"POCISK.BM", lying(1024, 480), UseNormalActionSet, []() -> const Picture* { return actionPanelPictures[ACTION_PANEL].picture(); }},
        {"LUPA_1.BM", lying(200, 200), UseNormalActionSet, []() -> const Picture* { return actionPanelPictures[ACTION_LOOK].picture(); }},
        {"STRZA_2.BM", lying(200, 200), UseGunActionSet, []() -> const Picture* { return actionPanelPictures[ACTION_WALK].picture(); }},
    };
    TestDir dir("resource-lies");
    SetUpWorkPool();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        ResetFiles();
        IoRecorder io;  // the other members are missing: declined
        // Only this member is in the pack, so every other read by the routine finds its member
        // missing.
        ASSERT_TRUE(nbtools::WritePak(dir / "R.PAK", {{c.member, c.bytes}}));
        resourcePak = OpenPak((dir / "R.PAK").c_str(), nullptr);
        ASSERT_GE(resourcePak, 0);
        // This runs in every case, before the case's own routine.
        ReadInterfacePictures();  // the gun cursor frames come with the interface pictures
        c.load();
        // The check comes after the game's hot-spot binding, so binding must not bring back a
        // picture from the lying data.
        BindHotSpotsToGame();
        EXPECT_TRUE(empty(c.shown()));
        // The pack is closed so the next case opens the rewritten R.PAK afresh.
        CloseAllPaks();
    }
    ResetFiles();
    resourcePak = -1;
}

// The plain shadow CIEN1.BM is a packed palette picture like every shadow:
// read whole, it unpacks to its size; one whose header claims more than its
// stream holds unpacks to nothing, so no shadow is drawn from it.
TEST(GameFlowPieces, PlainShadowIsReadAsAPackedPalettePicture) {
    std::vector<uint8_t> lying = nbtools::SolidPbm(2, 2, 3);
    // Bytes 0 and 2 are the low bytes of width and height, so the header now claims 100 x 100 over
    // the stream of a 2 x 2 picture.
    lying[0] = lying[2] = 100;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t unpacked;  // UnpackRlePbm's result
        uint16_t width, height;
    } cases[] = {{"110 x 28", nbtools::SolidPbm(110, 28, 3), int32_t(PbmPictureBytes(110, 28)), 110, 28},
                 {"lying 100 x 100", lying, -1, 0, 0}};
    TestDir dir("plain-shadow");
    SetUpWorkPool();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetFiles();
        IoRecorder io;
        ASSERT_TRUE(nbtools::WritePak(dir / "R.PAK", {{"CIEN1.BM", c.bytes}}));
        resourcePak = OpenPak((dir / "R.PAK").c_str(), nullptr);
        ASSERT_GE(resourcePak, 0);
        ReadInterfacePictures();
        // The member is kept at its full byte size, not cut to what its header claims.
        EXPECT_EQ(shadowPicture.size, c.bytes.size());
        // Room for 400 x 400 covers both cases. Being static keeps this large buffer off the
        // stack.
        static uint8_t out[PbmPictureBytes(400, 400)];
        EXPECT_EQ(UnpackRlePbm(shadowPicture.bytes, shadowPicture.size, out, sizeof out), c.unpacked);
        if (c.unpacked > 0) {
            EXPECT_EQ(reinterpret_cast<const PbmPicture*>(out)->width, c.width);
            EXPECT_EQ(reinterpret_cast<const PbmPicture*>(out)->height, c.height);
        }
        CloseAllPaks();
    }
    ResetFiles();
    resourcePak = -1;
}

// CmdGotoScene keeps the name up to its dot and adds .CCG, so all three spellings give SC002.CCG.
// It sets the change as pending and clears restoreHeroPosition, which is set to 1 first to show
// the clearing.
TEST(GameFlowPieces, GotoSceneTakesTheNameUpToItsDotAndRequestsTheChange) {
    for (const char* name : {"SC002", "SC002.MCC", "SC002.CCG"}) {
        ResetGameFlow();
        restoreHeroPosition = 1;
        ScriptCommand c{};
        std::snprintf(c.name1, sizeof c.name1, "%s", name);
        CmdGotoScene(0, c);
        EXPECT_STREQ(sceneScriptName, "SC002.CCG") << name;
        EXPECT_EQ(sceneChangePending, 1) << name;
        EXPECT_EQ(restoreHeroPosition, 0) << name;
    }
    // RUNAVX only records the request and the film's name. SAVEABLE with a zeroed command turns
    // saving off, and REFRESHSCREEN sets the alternate fade-in.
    ScriptCommand film{};
    std::snprintf(film.name1, sizeof film.name1, "%s", "OUTRO.AVX");
    CmdRunAvx(0, film);
    EXPECT_EQ(filmRequested, 1);
    EXPECT_STREQ(filmName, "OUTRO.AVX");
    ScriptCommand off{};
    CmdSaveable(0, off);
    EXPECT_EQ(saveAllowed, 0);
    CmdRefreshScreen(0, off);
    EXPECT_EQ(altFadeIn.load(), 1);
    // The flow and refresh state are reset so later tests do not start with a pending change or
    // fade.
    ResetGameFlow();
    ResetRefresh();
}

// The scroll tick is driven from the pump's message poll.
class ScrollHomeTest : public HeadlessShell {
protected:
    // Each poll of the pump fires the scroll slot once, so one poll equals one scroll tick and the
    // poll count measures the wait.
    void SetUp() override {
        HeadlessShell::SetUp();
        StartDisplay();
        ResetSceneDescription();
        ResetGameClock();
        wideBackground.store(1);
        ASSERT_EQ(StartTimerSlot(TIMER_SLOT_SCROLL, 14, GameScrollTick, TIMER_KIND_MULTIMEDIA), 0);
        platform::SetHeadlessEventSource([] {
            ++polls;
            // After 1000 polls a quit is raised, so a wait that never ends fails the test instead
            // of hanging.
            if (polls > 1000) quitRequested.store(1);  // a wait that never ends
            OnMultimediaTimer(TIMER_SLOT_SCROLL);
        });
        polls = 0;
    }
    void TearDown() override {
        platform::SetHeadlessEventSource(nullptr);
        ResetSceneDescription();
        ResetGameClock();
        HeadlessShell::TearDown();
    }
    // This counter is static because the event source is a lambda with no captures, and such a
    // lambda can reach only static members.
    static int polls;
};
int ScrollHomeTest::polls = 0;

// 200 pixels at 4 a tick takes 50 polls. The raised lower bound of 100 is cleared to 0, so the
// scroll does not stop at 100.
TEST_F(ScrollHomeTest, EndsAtZeroEvenWhenAScriptRaisedTheLowerBound) {
    sceneScrollX.store(200);
    minScrollX.store(100);
    ScrollHomeAndWait();
    EXPECT_EQ(sceneScrollX.load(), 0);
    EXPECT_EQ(minScrollX.load(), 0);
    EXPECT_EQ(quitRequested.load(), 0u);
    EXPECT_EQ(polls, 50);  // 4 pixels a tick
}

// With a quit already raised, the wait returns without scrolling and the offset stays at 200.
TEST_F(ScrollHomeTest, EndsOnAQuit) {
    sceneScrollX.store(200);
    quitRequested.store(1);
    ScrollHomeAndWait();
    EXPECT_EQ(sceneScrollX.load(), 200);
}

// A scene that cannot scroll is set to 0 at once, without a single poll.
TEST_F(ScrollHomeTest, SceneThatCannotScrollIsHomeAtOnce) {
    wideBackground.store(0);
    sceneScrollX.store(40);
    ScrollHomeAndWait();
    EXPECT_EQ(sceneScrollX.load(), 0);
    EXPECT_EQ(polls, 0);
}

// A load puts the hero back where the save left him; a wide scene starts
// scrolled to its right end when he stood right of x 650, and home when he
// stood left of it in a scrolled view.
TEST(RestoreHeroTest, TheViewStartsWhereTheHeroStands) {
    struct Case {
        float x;
        uint16_t width, scrollBefore, scrollAfter;
    };
    // The right end is the width less 640, so 1016 gives 376 and 900 gives 260.
    const Case cases[] = {
        {900, 1016, 0, 376},   // right of the line: the right end
        {900, 900, 0, 260},    // a narrower wide scene: its own right end (whole 4s)
        {900, 640, 0, 0},      // a plain scene cannot scroll
        {900, 1016, 100, 100}, // already scrolled: kept
        {300, 1016, 200, 0},   // left of the line in a scrolled view: home
        {300, 1016, 0, 0},
    };
    // The shared background's width is saved here and put back after the loop.
    const uint16_t width = sceneBackground->width;
    for (const Case& c : cases) {
        sceneBackground->width = c.width;
        sceneScrollX.store(c.scrollBefore);
        // The scroll offset and viewX are set together, and both are expected to end at the same
        // value.
        viewX.store(c.scrollBefore);
        restoreHeroX = c.x;
        restoreHeroY = 420;
        restoreHeroScale = 0.5f;
        restoreHeroFacing = 2;
        restoreHeroMirror = -1;
        RestoreHero();
        EXPECT_EQ(sceneScrollX.load(), c.scrollAfter) << c.x << " " << c.width;
        EXPECT_EQ(viewX.load(), c.scrollAfter) << c.x << " " << c.width;
        EXPECT_EQ(heroX, c.x);
        EXPECT_EQ(heroY, 420);
        EXPECT_EQ(heroScale, 0.5f);
        EXPECT_EQ(heroFacing, 2);
        EXPECT_EQ(heroMirror, -1);
    }
    sceneBackground->width = width;
    sceneScrollX.store(0);
    viewX.store(0);
}

}  // namespace
