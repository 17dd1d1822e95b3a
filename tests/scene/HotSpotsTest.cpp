/*
 * Tests the scene's hot spots and cursor against a small scene of five triangle areas and three
 * named sprites. The fixture resets the shared engine globals, points the interface flags at its
 * own fields and lambdas, loads the areas and compiles macros named VERB-AREA or ITEM-AREA, each
 * of which traces one word through the CURSORAS handler. A test sets a mode with Act or Hold,
 * moves the hot point or mouse, and calls ClickArea, HoverArea, ClickSprite or a cursor routine.
 * Ran() then steps the started macros once and returns the traced words, and `said` holds every
 * remark spoken.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Drawing.h"
#include "engine/Shell.h"
#include "scene/Cursor.h"
#include "scene/GameClock.h"
#include "scene/HotSpots.h"
#include "scene/SceneFixture.h"
#include "script/RuntimeFixture.h"

namespace {

// A picture in its own buffer.
struct OwnedPicture {
    // The buffer holds the whole picture, header and pixels; get() reinterprets it, so the vector
    // must not be resized once built.
    std::vector<uint8_t> bytes;
    // Width and height are stored before the fill because at() and the pixel layout depend on
    // get()->width.
    OwnedPicture(int w, int h, uint16_t fill) : bytes(PictureBytes(uint32_t(w), uint32_t(h))) {
        get()->width = uint16_t(w);
        get()->height = uint16_t(h);
        for (int i = 0; i < w * h; ++i) get()->pixels[i] = fill;
    }
    // The pointer stays valid only while this object's buffer lives; tests pass it to sprites that
    // outlive no fixture.
    Picture* get() { return reinterpret_cast<Picture*>(bytes.data()); }
    // Pixels are stored row by row, so (x, y) is at y * width + x; for a 20-wide picture, (15, 3)
    // is index 75. There is no bounds check.
    uint16_t& at(int x, int y) { return get()->pixels[y * get()->width + x]; }
};

// A palette picture whose left half is opaque (colour 0x1234) and right half
// transparent.
struct OwnedPbm {
    std::vector<uint8_t> bytes;
    // Each pixel gets index 2 for x < w / 2 and 0 otherwise; for w = 20, columns 0..9 get 2 and
    // columns 10..19 get 0.
    OwnedPbm(int w, int h) : bytes(PbmPictureBytes(uint32_t(w), uint32_t(h))) {
        auto* p = reinterpret_cast<PbmPicture*>(bytes.data());
        p->width = uint16_t(w);
        p->height = uint16_t(h);
        p->palette[0] = 0;
        p->palette[1] = 0x1234;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p->pixels[y * w + x] = x < w / 2 ? 2 : 0;
    }
    PbmPicture* get() { return reinterpret_cast<PbmPicture*>(bytes.data()); }
};

// A triangle pointing down, centred on (cx, cy): points in ascending x.
nbtools::Triangle Down(int cx, int cy, int r) { return {cx - r, cy - r / 2, cx, cy + r, cx + r, cy - r / 2}; }

// Each macro runs a single CURSORAS whose word names the case. A click with a verb or held item on
// an area or element starts the macro named after both, such as PATRZENIE-DOOR for the look cursor
// on DOOR.
constexpr const char* MACROS =
    "[PATRZENIE-WALKAREA] CURSORAS look-walkarea "
    "[PATRZENIE-DOOR] CURSORAS look-door "
    "[POKAZANIE-DOOR] CURSORAS show-door "
    "[POKAZANIE-LEWO] CURSORAS show-lewo "
    "[POKAZANIE-PRAWO] CURSORAS show-prawo "
    "[KLUCZ-KOSZ] CURSORAS key-kosz "
    "[PIERDOLA-DOOR] CURSORAS fallback-door "
    "[PATRZENIE-SKRZYNIA] CURSORAS look-chest "
    "[UDERZENIE-SKRZYNIA] CURSORAS hit-chest "
    "[POKAZANIE-SKRZYNIA] CURSORAS show-chest "
    "[PATRZENIE-NOLT] CURSORAS look-nolt "
    "[PATRZENIE-BECZKA] CURSORAS look-barrel ";

// The remark lambdas index REMARKS and WIDTHS in parallel, so index 2 gives "Bad idea." with width
// 80.
constexpr const char* REMARKS[] = {"That won't amount to anythin'.", "A guy could do somethin' good with that.",
                                   "Bad idea."};
constexpr int16_t WIDTHS[] = {280, 275, 80};

// Points of the scene below: only in WALKAREA; in DOOR (and WALKAREA); in
// LEWO over PRAWO over DOOR; in KOSZ; outside every area.
constexpr int16_t WALK_X = 320, WALK_Y = 400;
// (150, 140) lies inside DOOR's triangle, whose left edge at y = 140 is near x = 127, and also
// inside WALKAREA.
constexpr int16_t DOOR_X = 150, DOOR_Y = 140;
constexpr int16_t EXIT_X = 200, EXIT_Y = 150;
// (450, 100) is the centre of Down(450, 100, 30), far from the other small triangles.
constexpr int16_t KOSZ_X = 450, KOSZ_Y = 100;
// At y = 470, WALKAREA spans only about x = 167..472, so (600, 470) misses every area.
constexpr int16_t NONE_X = 600, NONE_Y = 470;

// A fixture that gives each test a fresh scene, macro set and cursor state, all held in engine
// globals.
class HotSpotsTest : public SceneTest {
protected:
    // The order matters. The globals are cleared first, variables 0 and 1 are named MOUSEX and
    // MOUSEY so UpdateCursorHotPoint has slots to copy into, and the handlers are cleared before
    // CURSORAS is registered. The macros are compiled and their run state is reset only after the
    // areas are loaded.
    void SetUp() override {
        SceneTest::SetUp();
        ResetVariables();
        SetName(gameVariableNames[0], "MOUSEX");
        SetName(gameVariableNames[1], "MOUSEY");
        gameVariableCount = 2;
        mouseXVarIndex = 0;
        mouseYVarIndex = 1;
        ResetRuntime();
        ResetCommandHandlers();
        // Every CURSORAS command reports its word to macroTrace, which Ran() reads.
        RegisterCommandHandler(OP_CURSORAS, TraceCommand);
        macroTrace.clear();
        ResetCompositor();
        ResetHotSpots();
        cursorFrames = CursorFrameSets{};
        ResetCursorAnimation();
        // These are the fixture fields that interfaceFlags points at below; each test toggles them
        // directly.
        clickArmed_ = 1;
        pointerActive_ = 1;
        // The hot spots alone: the flags and the remark service the game
        // binds are the test's own, to set them and to see what is said.
        interfaceFlags = InterfaceFlags{};
        interfaceFlags.clickArmed = &clickArmed_;
        interfaceFlags.pointerActive = &pointerActive_;
        interfaceFlags.remarkFaceUp = &remarkFaceUp_;
        interfaceFlags.inventoryStripOpen = &stripOpen_;
        // The lambda captures nothing, so it writes to the static `said`. A remark is recorded as
        // "text|width|side|speech", for example "Bad idea.|80|R|N030.SND".
        interfaceFlags.sayRemark = [](const char* text, int16_t width, char side, const char* speech) {
            said.push_back(std::string(text) + "|" + std::to_string(width) + "|" + side + "|" + speech);
        };
        interfaceFlags.remark = [](int16_t i) { return REMARKS[i]; };
        interfaceFlags.remarkWidth = [](int16_t i) { return WIDTHS[i]; };
        said.clear();
        // Zeroing the timer lets the remark test compare the exact value a remark sets.
        talkTimer.store(0);
        // No pointer sprite exists unless a test or SpriteHitTest adds one.
        cursorLayer = NO_SPRITE;

        // Areas from the bottom (index 0 to 4): a floor, a door with two exits
        // over part of it, a basket.
        OpenScene({Text("T.ACE", nbtools::AceText({{"WALKAREA", {{0, 0, 320, 900, 639, 0}}},
                                                   {"DOOR", {Down(200, 170, 80)}},
                                                   {"PRAWO", {Down(200, 160, 20)}},
                                                   {"LEWO", {Down(200, 160, 20)}},
                                                   {"KOSZ", {Down(450, 100, 30)}}}))});
        // The areas load in file order, indices 0..4: WALKAREA, DOOR, PRAWO, LEWO, KOSZ. LEWO
        // comes after PRAWO, and the click tests find it over PRAWO.
        LoadSceneAreas("T.ACE");
        // A failed ASSERT here stops SetUp, and gtest then skips the test body instead of running
        // it against a half-built scene.
        ASSERT_EQ(sceneAreaLastIndex, 4);
        // Only PRAWO and LEWO count as exits; DOOR shares their shape but IsOpenExitArea rejects
        // it by name.
        ASSERT_EQ(exitAreaCount, 2);
        CompileSource(MACROS);
        // Clears any run state so that no macro is active before a test starts.
        ResetMacroRunState();
    }
    // interfaceFlags is cleared first because its pointers reach into this fixture's fields, which
    // die with the fixture.
    void TearDown() override {
        interfaceFlags = InterfaceFlags{};
        cursorLayer = NO_SPRITE;
        ResetSprites();
        ResetCompositor();
        ResetCommandHandlers();
        ResetVariables();
        SceneTest::TearDown();
    }

    // One command of every started macro; the words they traced.
    static std::string Ran() {
        macroTrace.clear();
        StepActiveMacros(false);
        return macroTrace;
    }

    // Holding an item also switches to MODE_ITEM. snprintf cuts the name to ITEM_NAME_SIZE - 1
    // characters and always ends it with a terminator.
    static void Hold(const char* item) {
        itemInUse = 1;
        std::snprintf(itemInUseName, ITEM_NAME_SIZE, "%s", item);
        currentAction = MODE_ITEM;
        SetActionVerb(MODE_ITEM);
    }
    // Both the mode and the verb string must change together, since clicks read the verb to build
    // macro names.
    static void Act(int16_t action) {
        currentAction = action;
        SetActionVerb(action);
    }

    // This is static because the captureless sayRemark lambda can reach only statics; SetUp clears
    // it for each test.
    static inline std::vector<std::string> said;
    uint8_t clickArmed_ = 1, pointerActive_ = 1, remarkFaceUp_ = 0, stripOpen_ = 0;
};

// Actions 0..4 have their own verbs, and every other value tried, including 5, 10 and -1, falls
// back to POKAZANIE.
TEST_F(HotSpotsTest, ActionVerbs) {
    const std::pair<int16_t, const char*> verbs[] = {{0, "POKAZANIE"}, {1, "PATRZENIE"},  {2, "UDERZENIE"},
                                                     {3, "STRZELANIE"}, {4, "BRANIE"},    {5, "POKAZANIE"},
                                                     {10, "POKAZANIE"}, {-1, "POKAZANIE"}};
    for (const auto& [action, verb] : verbs) {
        SetActionVerb(action);
        EXPECT_STREQ(actionVerb, verb) << action;
    }
    // These four checks pin the exit-cursor range to 10..19 at both ends.
    EXPECT_FALSE(IsExitCursor(9));
    EXPECT_TRUE(IsExitCursor(10));
    EXPECT_TRUE(IsExitCursor(19));
    EXPECT_FALSE(IsExitCursor(20));
}

// Area 1 is DOOR and area 3 is LEWO. The open and enabled flags are indexed by area.
TEST_F(HotSpotsTest, PointInAreaFollowsTheTrianglesAndTheFlags) {
    Act(MODE_LOOK);
    EXPECT_TRUE(IsPointInSceneArea(1, DOOR_X, DOOR_Y));
    EXPECT_FALSE(IsPointInSceneArea(1, KOSZ_X, KOSZ_Y));
    // DOOR's top edge is y = 130, so (200, 100) lies outside it.
    EXPECT_FALSE(IsPointInSceneArea(1, 200, 100)) << "above the door's top edge";
    // Indices below 0 or at MAX_AREAS and above report no hit rather than reading outside the
    // arrays.
    EXPECT_FALSE(IsPointInSceneArea(-1, DOOR_X, DOOR_Y));
    EXPECT_FALSE(IsPointInSceneArea(MAX_AREAS, DOOR_X, DOOR_Y));
    sceneAreaOpen[1] = 0;
    EXPECT_TRUE(IsPointInSceneArea(1, DOOR_X, DOOR_Y)) << "a closed area is hit outside walk mode";
    Act(MODE_WALK);
    EXPECT_FALSE(IsPointInSceneArea(1, DOOR_X, DOOR_Y));
    sceneAreaOpen[1] = 1;
    sceneAreaEnabled[1] = 0;
    // With the area open again, clearing its enabled flag still removes the hit in walk mode.
    EXPECT_FALSE(IsPointInSceneArea(1, DOOR_X, DOOR_Y));
    EXPECT_TRUE(IsOpenExitArea(3));
    EXPECT_FALSE(IsOpenExitArea(1)) << "not an exit name";
    sceneAreaOpen[3] = 0;
    // A closed exit stops counting as an open exit even though its name still matches.
    EXPECT_FALSE(IsOpenExitArea(3));
}

// In each case, started is ClickArea's result, walk is walkRequested, ran is the traced words and
// remark is defaultRemarkPending.
TEST_F(HotSpotsTest, ClickOnAreasStartsTheVerbOrItemMacro) {
    struct Case {
        const char* what;
        int16_t action;
        const char* item;
        int16_t x, y;
        std::function<void()> setUp;
        bool started;
        uint8_t walk;
        const char* ran;
        uint8_t remark;
    };
    // Looking at the floor shows that ClickArea can return false and request a walk even while a
    // macro ran. The exit cases show the search dropping from LEWO to PRAWO and then failing when
    // only the non-exit DOOR is left.
    const Case cases[] = {
        {"look at the floor: the walk request even with a macro", MODE_LOOK, nullptr, WALK_X, WALK_Y, {}, false,
         1, "look-walkarea", 0},
        {"walk on the floor: no macro, a walk request", MODE_WALK, nullptr, WALK_X, WALK_Y, {}, false, 1, "", 0},
        {"look at the door, above the floor", MODE_LOOK, nullptr, DOOR_X, DOOR_Y, {}, true, 0, "look-door", 0},
        {"a disabled door leaves the floor", MODE_LOOK, nullptr, DOOR_X, DOOR_Y, [] { sceneAreaEnabled[1] = 0; },
         false, 1, "look-walkarea", 0},
        {"exit cursor on an open exit", MODE_EXIT_LEFT, nullptr, EXIT_X, EXIT_Y, {}, true, 0, "show-lewo", 0},
        {"exit cursor on a closed exit falls through to the exit below", MODE_EXIT_LEFT, nullptr, EXIT_X, EXIT_Y,
         [] { sceneAreaOpen[3] = 0; }, true, 0, "show-prawo", 0},
        {"exit cursor: no open exit, and the door is no exit", MODE_EXIT_LEFT, nullptr, EXIT_X, EXIT_Y,
         [] { sceneAreaOpen[3] = sceneAreaOpen[2] = 0; }, false, 0, "", 0},
        {"walk mode skips closed areas", MODE_WALK, nullptr, EXIT_X, EXIT_Y,
         [] { sceneAreaOpen[3] = sceneAreaOpen[2] = 0; }, true, 0, "show-door", 0},
        {"look at the exit: its look macro does not exist", MODE_LOOK, nullptr, EXIT_X, EXIT_Y, {}, false, 0, "",
         0},
        {"an item with its own macro", MODE_ITEM, "KLUCZ", KOSZ_X, KOSZ_Y, {}, true, 0, "key-kosz", 0},
        {"an item without a macro falls back", MODE_ITEM, "KLUCZ", DOOR_X, DOOR_Y, {}, true, 0, "fallback-door",
         0},
        {"an item nothing takes asks for the remark", MODE_ITEM, "GRZEBIEN", KOSZ_X, KOSZ_Y, {}, false, 0, "", 1},
        {"no item and no macro: nothing", MODE_LOOK, nullptr, KOSZ_X, KOSZ_Y, {}, false, 0, "", 0},
        {"outside every area", MODE_LOOK, nullptr, NONE_X, NONE_Y, {}, false, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from reset hot spots, a cleared macro state and an armed click, because
        // a started macro disarms the click.
        ResetHotSpots();
        ResetMacroRunState();
        clickArmed_ = 1;
        if (c.item) {
            Hold(c.item);
        } else {
            Act(c.action);
        }
        // setUp runs after the mode is set, so its flag changes are the last ones before the
        // click.
        if (c.setUp) c.setUp();
        EXPECT_EQ(ClickArea(c.x, c.y), c.started);
        EXPECT_EQ(walkRequested, c.walk);
        EXPECT_EQ(Ran(), c.ran);
        EXPECT_EQ(defaultRemarkPending, c.remark);
        if (c.item) {
            // itemMacroStarted is checked only when an item is held, where it follows whether a
            // macro started.
            EXPECT_EQ(itemMacroStarted, c.started ? 1 : 0);
        }
        if (c.started) {
            EXPECT_EQ(clickArmed_, 0) << "a started macro takes the click";
        }
    }
}

// LONG would trace three words over three steps. A click after its first word must start the door
// macro, run ~LONG and drop the rest.
TEST_F(HotSpotsTest, AClickInterruptsTheOtherMacros) {
    CompileSource("[LONG] OUTMACRO CURSORAS long-1 CURSORAS long-2 CURSORAS long-3 "
                  "[~LONG] CURSORAS destructor "
                  "[PATRZENIE-DOOR] CURSORAS look-door");
    ResetMacroRunState();
    StartMacroByName("LONG");
    // The first step traces nothing, and the click at the second step lands while long-2 and
    // long-3 are still pending.
    EXPECT_EQ(Ran(), "");  // OUTMACRO: it may be interrupted
    EXPECT_EQ(Ran(), "long-1");
    Act(MODE_LOOK);
    EXPECT_TRUE(ClickArea(DOOR_X, DOOR_Y));
    const std::string ran = Ran();
    EXPECT_NE(ran.find("look-door"), std::string::npos) << ran;
    EXPECT_NE(ran.find("destructor"), std::string::npos) << ran;
    // Since long-2 never appears, the interrupted macro gets no further command in the same step.
    EXPECT_EQ(ran.find("long-2"), std::string::npos) << ran;
}

// AreaNameUnderMouse reads hotPointX and hotPointY, not the mouse. It returns the topmost open
// exit's name, or a blank run of spaces when no exit is found.
TEST_F(HotSpotsTest, ExitAreaNameUnderTheHotPoint) {
    hotPointX = EXIT_X, hotPointY = EXIT_Y;
    Act(MODE_WALK);
    EXPECT_STREQ(AreaNameUnderMouse(), "LEWO");
    sceneAreaOpen[3] = 0;
    EXPECT_STREQ(AreaNameUnderMouse(), "PRAWO");
    sceneAreaOpen[2] = 0;
    // With both exits closed, the point lies only in DOOR and WALKAREA, neither an exit, so the
    // blank name comes back.
    EXPECT_STREQ(AreaNameUnderMouse(), "            ");
    hotPointX = DOOR_X, hotPointY = DOOR_Y;
    sceneAreaOpen[2] = sceneAreaOpen[3] = 1;
    EXPECT_STREQ(AreaNameUnderMouse(), "            ") << "the door is no exit";
}

// hoverHit records that an area was under the point, separately from whether a hover macro exists.
TEST_F(HotSpotsTest, HoverAreaSkipsIgnoredAreasInWalkMode) {
    Act(MODE_LOOK);
    hoverHit = 0;
    EXPECT_TRUE(HoverArea(DOOR_X, DOOR_Y));
    EXPECT_EQ(hoverHit, 1);
    EXPECT_EQ(Ran(), "") << "hovering starts nothing";
    Act(MODE_WALK);
    // The walk cursor's verb is POKAZANIE here, so the door's show macro answers the hover.
    EXPECT_TRUE(HoverArea(DOOR_X, DOOR_Y));  // POKAZANIE-DOOR
    sceneAreaIgnored[1] = 1;
    hoverHit = 0;
    // An ignored door lets the hover reach the floor. The floor sets hoverHit but has no
    // POKAZANIE-WALKAREA macro, so the call returns false.
    EXPECT_FALSE(HoverArea(DOOR_X, DOOR_Y)) << "the floor below has no walk macro";
    EXPECT_EQ(hoverHit, 1);
    hoverHit = 0;
    EXPECT_FALSE(HoverArea(NONE_X, NONE_Y));
    EXPECT_EQ(hoverHit, 0);
}

// GRZEBIEN has no macro on KOSZ and no fallback, so each click only sets defaultRemarkPending and
// SayDefaultRemark speaks.
TEST_F(HotSpotsTest, DefaultRemarksRotateAndKeepTheirText) {
    Hold("GRZEBIEN");
    sceneScrollX.store(0);
    const char* expected[] = {"A guy could do somethin' good with that.", "Bad idea.",
                              "That won't amount to anythin'."};
    const int16_t widths[] = {275, 80, 280};
    // The remark index advances and then the text at the new index is spoken. Starting from 0, the
    // first remark is REMARKS[1] and the third wraps back to REMARKS[0].
    for (int i = 0; i < 3; ++i) {
        clickArmed_ = 1;
        // With the scene scroll at 0, a hot point at x = 500 gives side 'L' and one at x = 100
        // gives 'R'.
        hotPointX = i == 0 ? 500 : 100;  // right half: the face goes left
        EXPECT_FALSE(ClickArea(KOSZ_X, KOSZ_Y));
        ASSERT_EQ(defaultRemarkPending, 1);
        SayDefaultRemark();
        EXPECT_EQ(remarkIndex, (i + 1) % 3);
        EXPECT_STREQ(remarkText, expected[i]);
        // The talk time is three ticks a character plus 200; "Bad idea." has 9 characters, giving
        // 227.
        EXPECT_EQ(talkTimer.load(), 3 * std::strlen(expected[i]) + 200);
        EXPECT_EQ(defaultRemarkPending, 0);
        EXPECT_EQ(itemMacroStarted, 1);
        EXPECT_EQ(clickArmed_, 0);
        ASSERT_EQ(said.size(), size_t(i + 1));
        const std::string speech[] = {"N020.SND", "N030.SND", "N010.SND"};
        EXPECT_EQ(said.back(), std::string(expected[i]) + "|" + std::to_string(widths[i]) + "|" +
                                   (i == 0 ? 'L' : 'R') + "|" + speech[i]);
    }
    // Not while the click is spent, a remark face is up or the strip is open.
    for (int blocker = 0; blocker < 3; ++blocker) {
        clickArmed_ = blocker != 0;
        remarkFaceUp_ = blocker == 1;
        stripOpen_ = blocker == 2;
        defaultRemarkPending = 1;
        SayDefaultRemark();
        EXPECT_EQ(said.size(), 3u) << blocker;
        EXPECT_EQ(defaultRemarkPending, 1);
    }
}

// Sprites under the pointer, as the compositor records them.
class SpriteHitTest : public HotSpotsTest {
protected:
    void SetUp() override {
        HotSpotsTest::SetUp();
        // A grey screen below the sprites, so that covered pixels show.
        screenPicture = screen_.get();
        // Elements 0 and 1 are linked to sprites below. Element 2 gets a name but no sprite.
        elementCount = 3;
        SetName(elementNames[0], "SKRZYNIA");
        SetName(elementNames[1], "BECZKA");
        SetName(elementNames[2], "STOL");
        // The chest: 20 x 20 at (100, 100), its left half transparent.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 10; ++x) chest_.at(x, y) = 0;
        chestId_ = AddSprite(chest_.get(), 10, 16.0f, 0, 0, 1024, 480, 0);
        MoveSprite(chestId_, 100, 100, chest_.get(), 16.0f);
        // Linking element 0 to the chest makes a chest hit build names such as PATRZENIE-SKRZYNIA.
        elementSpriteIdCopy[0] = int16_t(chestId_);
        // A mirrored palette barrel at (300, 100): its source's left half is
        // opaque, so the right half shows.
        barrelId_ = AddSprite(barrel_.get(), 11, -1.0f, 0, 0, 1024, 480, 0);
        MoveSprite(barrelId_, 300, 100, barrel_.get(), -1.0f);
        elementSpriteIdCopy[1] = int16_t(barrelId_);
        // The hero at (500, 100).
        heroId_ = AddSprite(hero_.get(), 12, 16.0f, 0, 0, 1024, 480, 0);
        MoveSprite(heroId_, 500, 100, hero_.get(), 16.0f);
        // The hero sprite answers to the NOLT name, giving look-nolt.
        namedHeroSprite = int16_t(heroId_);
        // The pointer sprite is added last; PointAt moves it over the hot point so the compositor
        // can record what lies under it.
        cursorLayer = AddSprite(cursor_.get(), 2000, 16.0f, 0, 0, 1024, 480, 0);
    }
    // The pointer picture over (x, y) and the hot point at (x, y).
    void PointAt(int16_t x, int16_t y) {
        MovePointerSprite(cursorLayer, int16_t(x - 4), int16_t(y - 4), cursor_.get(), 16.0f);
        hotPointX = x;
        hotPointY = y;
    }

    OwnedPicture screen_{1024, 480, 0x0841};
    OwnedPicture chest_{20, 20, 0xF800};
    OwnedPbm barrel_{20, 20};
    OwnedPicture hero_{20, 20, 0x07E0};
    OwnedPicture cursor_{16, 16, 0xFFFF};
    // The ids stay NO_SPRITE until SetUp adds the sprites.
    uint16_t chestId_ = NO_SPRITE, barrelId_ = NO_SPRITE, heroId_ = NO_SPRITE;
};

TEST_F(SpriteHitTest, ClickOnSpritesByPixelAndOverlap) {
    struct Case {
        const char* what;
        int16_t action;
        int16_t x, y;
        bool hit;
        const char* ran;
    };
    // The chest spans x 100..119, so x = 115 is column 15, which is opaque, and x = 104 is column
    // 4, which is cleared. The barrel at 300 is mirrored, so x = 315 shows the opaque side. x =
    // 100 sits on the edge and misses.
    const Case cases[] = {
        {"an opaque pixel", MODE_LOOK, 115, 110, true, "look-chest"},
        {"a transparent pixel misses with the look cursor", MODE_LOOK, 104, 110, false, ""},
        {"the hit cursor also takes the overlap", MODE_HIT, 104, 110, true, "hit-chest"},
        {"a walk click does not take the overlap", MODE_WALK, 104, 110, false, ""},
        {"on the sprite's edge (not strictly inside)", MODE_LOOK, 100, 110, false, ""},
        {"a mirrored palette picture: the opaque right half", MODE_LOOK, 315, 110, true, "look-barrel"},
        {"a mirrored palette picture: the transparent left half", MODE_LOOK, 304, 110, false, ""},
        {"nothing under the pointer", MODE_LOOK, 200, 300, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetMacroRunState();
        // Each case resets macros and sets its mode before moving the pointer, so nothing from an
        // earlier case is traced.
        Act(c.action);
        PointAt(c.x, c.y);
        EXPECT_EQ(ClickSprite(), c.hit);
        EXPECT_EQ(Ran(), c.ran);
    }
}

// Walk-mode hover accepts the overlap that a walk click does not, so the same point hovers true
// and clicks false.
TEST_F(SpriteHitTest, HoverInWalkModeUsesTheOverlap) {
    Act(MODE_WALK);
    PointAt(104, 110);
    hoverHit = 0;
    EXPECT_TRUE(HoverSprite()) << "POKAZANIE-SKRZYNIA through the overlap pass";
    EXPECT_EQ(hoverHit, 1);
    EXPECT_FALSE(ClickSprite());
    Act(MODE_LOOK);
    hoverHit = 0;
    EXPECT_FALSE(HoverSprite()) << "the look cursor has no overlap pass";
    EXPECT_EQ(hoverHit, 0);
    EXPECT_EQ(Ran(), "");
}

TEST_F(SpriteHitTest, HeroClickAndItemsOnSprites) {
    Act(MODE_LOOK);
    // (510, 110) is column 10 of the hero at (500, 100), who has no transparent pixels.
    PointAt(510, 110);
    EXPECT_TRUE(ClickSprite());
    EXPECT_EQ(Ran(), "look-nolt");
    EXPECT_EQ(openInventoryRequest, 0);
    // With heroMenuFlag set, the same hero click also requests the inventory.
    heroMenuFlag = 1;
    EXPECT_TRUE(ClickSprite());
    EXPECT_EQ(openInventoryRequest, 1) << "NOLTISMENU: the hero opens the inventory";

    // An item nothing takes: the sprite is hit and the remark is asked for.
    openInventoryRequest = 0;
    ResetMacroRunState();
    Hold("GRZEBIEN");
    PointAt(115, 110);
    // A held item with no macro still counts as a sprite hit, while the remark is only asked for.
    EXPECT_TRUE(ClickSprite());
    EXPECT_EQ(defaultRemarkPending, 1);
    EXPECT_EQ(openInventoryRequest, 0);
    EXPECT_EQ(Ran(), "");
    // The held item's own sprite is never hit.
    uint16_t held = chestId_;
    interfaceFlags.heldItemSprite = &held;
    Act(MODE_LOOK);
    EXPECT_FALSE(ClickSprite());
}

// Both persons point at the chest. Person 1 is matched last, so the click uses BABA's macro, not
// KOWAL's or SKRZYNIA's.
TEST_F(SpriteHitTest, PersonSpritesAnswerToThePersonsName) {
    personCount = 2;
    SetName(personNames[0], "KOWAL");
    SetName(personNames[1], "BABA");
    namedPersonSprites[0] = int16_t(chestId_);
    namedPersonSprites[1] = int16_t(chestId_);  // the last match names it
    CompileSource("[PATRZENIE-BABA] CURSORAS look-baba [PATRZENIE-KOWAL] CURSORAS look-kowal");
    ResetMacroRunState();
    Act(MODE_LOOK);
    PointAt(115, 110);
    EXPECT_TRUE(ClickSprite());
    EXPECT_EQ(Ran(), "look-baba");
}

// ---- The cursor ----

TEST_F(HotSpotsTest, HotPointOffsetsByMode) {
    struct Case {
        int16_t action;
        uint8_t strip;
        int dx, dy;
    };
    // An open strip moves MODE_TAKE and MODE_ITEM to the walk offset (-9, -12).
    const Case cases[] = {{MODE_WALK, 0, -9, -12}, {MODE_LOOK, 0, -4, -4},     {MODE_HIT, 0, -7, -10},
                          {MODE_SHOOT, 0, 0, 0},   {MODE_TAKE, 0, -10, 8},     {MODE_TAKE, 1, -9, -12},
                          {MODE_ITEM, 0, 0, 0},    {MODE_ITEM, 1, -9, -12},    {MODE_EXIT_LEFT, 0, -9, -12},
                          {MODE_EXIT_OUT, 0, -9, -12}, {MODE_SCROLL_LEFT, 0, 0, 0}};
    mouseX.store(300);
    mouseY.store(200);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " strip " << int(c.strip));
        Act(c.action);
        stripOpen_ = c.strip;
        UpdateCursorHotPoint();
        EXPECT_EQ(hotPointX, 300 + c.dx);
        EXPECT_EQ(hotPointY, 200 + c.dy);
        EXPECT_EQ(GetVariableByName("MOUSEX"), 300 + c.dx);
        EXPECT_EQ(GetVariableByName("MOUSEY"), 200 + c.dy);
    }
    // Not while the cursor zooms.
    cursorZooming = 1;
    mouseX.store(10);
    UpdateCursorHotPoint();
    EXPECT_EQ(hotPointX, 300);

    // A file without MOUSEX: the x copy goes to variable 499.
    cursorZooming = 0;
    // The x copy goes to SPARE_VARIABLE instead of the named slot, which keeps its earlier 300.
    mouseXVarIndex = SPARE_VARIABLE;
    Act(MODE_SHOOT);
    mouseX.store(123);
    UpdateCursorHotPoint();
    EXPECT_EQ(GetVariable(SPARE_VARIABLE), 123);
    EXPECT_EQ(GetVariableByName("MOUSEX"), 300) << "left as it was";
}

// Each lens pixel (px, py) shows the backdrop at the hot point plus (px - 11, py - 11), and it is
// drawn only inside the mask's 10 x 10 inset at (3, 3). The lens picture's non-zero pixels are
// drawn on top.
TEST_F(HotSpotsTest, LookLensShowsTheSceneUnderTheMaskAndStaysInsideIt) {
    OwnedPicture backdrop(640, 480, 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) backdrop.at(x, y) = uint16_t(0x0800 | (x & 0x1F));
    backdropPicture = backdrop.get();
    OwnedPicture mask(10, 10, 0), lens(16, 16, 0);
    lens.at(0, 0) = 0xFFFF;  // a frame pixel
    // Every look frame uses the same mask and lens, so the test does not depend on which frame is
    // current.
    for (int i = 0; i < CURSOR_LOOK_FRAMES; ++i) cursorFrames.mask[i] = mask.get(), cursorFrames.lens[i] = lens.get();
    Act(MODE_LOOK);
    // The look offset is (-4, -4), so the hot point becomes (96, 46). Pixel (3, 3) then reads (88,
    // 38), and pixel (5, 3) reads (90, 38).
    mouseX.store(100);
    mouseY.store(50);
    UpdateCursorHotPoint();
    ASSERT_EQ(lookCursorPicture->width, 16);
    EXPECT_EQ(lookCursorPicture->pixels[0], 0xFFFF) << "the lens frame is drawn over";
    // The scene from (88, 38) shows at (3, 3).
    EXPECT_EQ(lookCursorPicture->pixels[3 * 16 + 3], backdrop.at(88, 38));
    EXPECT_EQ(lookCursorPicture->pixels[3 * 16 + 5], backdrop.at(90, 38));
    EXPECT_EQ(lookCursorPicture->pixels[1 * 16 + 1], 0) << "around the inset stays clear";
    // At the top left corner the lens reads nothing outside the scene.
    mouseX.store(5);
    mouseY.store(5);
    UpdateCursorHotPoint();
    EXPECT_EQ(lookCursorPicture->pixels[3 * 16 + 3], 0) << "(-7, -7) is outside the scene";
    EXPECT_EQ(lookCursorPicture->pixels[(3 + 7) * 16 + 3 + 7], backdrop.at(0, 0));
    // backdropPicture points at a local picture, so it is cleared before the picture goes out of
    // scope.
    backdropPicture = nullptr;
}

// The cursor draws with the engine's blend and reduction; what it relies on.
TEST(CursorBlend, TranslucentBlendRoundsHalvesToEven) {
    OwnedPicture over(2, 1, 0);
    over.at(0, 0) = 11;  // blue 11
    over.at(1, 0) = 13;  // blue 13
    uint16_t dst[2] = {10, 10};
    // The dst pixels start at 10, 1 and 3 below the two source values, so the halved differences
    // land on exactly .5 and 1.5.
    DrawPictureTranslucent(16, over.get(), dst);
    EXPECT_EQ(dst[0], 10) << "0.5 goes to the even 0";
    EXPECT_EQ(dst[1], 12) << "1.5 goes to 2";
    OwnedPicture none(1, 1, 0);
    uint16_t keep = 0x1234;
    // The source pixel is 0, which these tests treat as transparent, so even at 31 the destination
    // keeps its value.
    DrawPictureTranslucent(31, none.get(), &keep);
    EXPECT_EQ(keep, 0x1234) << "transparent pixels blend nothing";
}

TEST(CursorShrink, BoxFilterAveragesOnlyOpaquePixels) {
    OwnedPicture src(4, 2, 0);
    src.at(0, 0) = 0x0002;
    src.at(1, 0) = 0x0004;  // block 0: two opaque of four -> blue 3
    src.at(0, 1) = 0;
    src.at(1, 1) = 0;
    uint16_t dst[2] = {9, 9};
    // Each output pixel is a 2 x 2 block of the 4 x 2 source. Block 0 holds 2, 4 and two zeros,
    // and only the two non-zero pixels are averaged, giving 3.
    ShrinkPicture(2, 1, 0, 2, src.get(), dst);
    EXPECT_EQ(dst[0], 0x0003);
    EXPECT_EQ(dst[1], 0) << "an all-transparent block";
    // A negative factor mirrors the output row, so block 0's result lands in dst[1].
    ShrinkPicture(2, 1, 0, -2, src.get(), dst);
    EXPECT_EQ(dst[1], 0x0003) << "mirrored";
    EXPECT_EQ(dst[0], 0);
}

TEST_F(HotSpotsTest, WalkArrowLeansWithTheMouseAndSwingsWhenActionable) {
    std::vector<OwnedPicture> walk;
    // Frame i is filled with i + 1, so each frame picture differs. The pointers are taken only
    // after every emplace_back, so reallocation cannot leave them dangling.
    for (int i = 0; i < CURSOR_WALK_FRAMES; ++i) walk.emplace_back(8, 8, uint16_t(i + 1));
    for (int i = 0; i < CURSOR_WALK_FRAMES; ++i) cursorFrames.walk[i] = walk[size_t(i)].get();
    Act(MODE_WALK);
    mouseX.store(100);
    ResetCursorAnimation();
    // Inactive means nothing answers under the pointer. The lean then follows the mouse instead of
    // swinging.
    cursorInactive = 1;
    // Zeroing the countdown makes each AnimateCursor call a due step.
    auto step = [] {
        cursorCountdown.store(0);
        AnimateCursor();
        return cursorLean;
    };
    mouseX.store(110);
    // The lean starts at 4, and a move to the right leans one step to 5 and shows walk frame 5.
    EXPECT_EQ(step(), 5);
    EXPECT_EQ(cursorImage.load(), cursorFrames.walk[5]);
    mouseX.store(120);
    EXPECT_EQ(step(), 6);
    EXPECT_EQ(step(), 5) << "a still mouse brings it back toward 4";
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(step(), 4);
    // A move to the left leans below 4, here to 3.
    mouseX.store(0);
    EXPECT_EQ(step(), 3);
    cursorCountdown.store(1);
    AnimateCursor();
    EXPECT_EQ(cursorLean, 3) << "nothing before the countdown runs out";
    // Actionable: the arrow swings 0..8 and back.
    cursorInactive = 0;
    std::vector<int> swing;
    for (int i = 0; i < 12; ++i) swing.push_back(step());
    // Active, the lean rises by one from 4 to 8, then falls back down through 4, so the twelve
    // steps end at 1.
    EXPECT_EQ(swing, (std::vector<int>{4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST_F(HotSpotsTest, LookLensPulsesAndShowsEachEndFrameTwice) {
    Act(MODE_LOOK);
    ResetCursorAnimation();
    cursorInactive = 0;
    std::vector<int> frames;
    for (int i = 0; i < 22; ++i) {
        cursorCountdown.store(0);
        AnimateCursor();
        // lookFrame changes every second due step. It climbs 10..13, shows 13 twice, falls to 9,
        // shows 9 twice and turns up again.
        if (i % 2 == 1) frames.push_back(lookFrame);  // it moves every second step
    }
    EXPECT_EQ(frames, (std::vector<int>{10, 11, 12, 13, 13, 12, 11, 10, 9, 9, 10}));
}

// DrawCursor places the pointer sprite so the picture is centred on the mouse: a 20 x 20 picture
// at (200, 150) sits at (190, 140).
TEST_F(HotSpotsTest, DrawCursorCentresThePictureAndZoomsAtAModeChange) {
    hideSystemCursor.store(1);
    screenUpdateEnabled.store(1);
    OwnedPicture arrow(20, 20, 0x001F), lens(20, 20, 0xF800);
    cursorLayer = AddSprite(arrow.get(), 2000, 16.0f, 0, 0, 1024, 480, 0);
    Act(MODE_WALK);
    ResetCursorAnimation();
    cursorImage.store(arrow.get());
    mouseX.store(200);
    mouseY.store(150);
    auto& pointer = sprites[FindSprite(cursorLayer)];
    DrawCursor();
    EXPECT_EQ(pointer.x, 190);
    EXPECT_EQ(pointer.y, 140);
    EXPECT_EQ(pointer.picture, arrow.get());
    // None of the scene's areas or macros answer at the hot point, so the cursor is marked
    // inactive.
    EXPECT_EQ(cursorInactive, 1) << "nothing answers under the pointer";
    mouseX.store(300);
    DrawCursor();
    EXPECT_EQ(pointer.x, 290) << "the sprite follows the mouse";

    // Walk to look: the arrow shrinks to a quarter, then the lens grows back.
    Act(MODE_LOOK);
    cursorImage.store(lens.get());
    std::vector<std::pair<int, bool>> shown;  // drawn width, lens shown
    // A mode change starts a zoom. The loop draws until cursorZooming clears, capped at 40 draws
    // so a zoom that never ends cannot hang the test.
    for (int present = 0; present < 40 && (present == 0 || cursorZooming); ++present) {
        if (cursorZooming) {
            const int16_t hx = hotPointX;
            mouseX.store(400 + present);
            UpdateCursorHotPoint();
            EXPECT_EQ(hotPointX, hx) << "no hot point while zooming";
        }
        DrawCursor();
        EXPECT_EQ(cursorInactive, 1);
        // The first lens pixel tells which picture is drawn: the lens fill is 0xF800 and the
        // arrow's is 0x001F.
        if (cursorZooming) shown.push_back({pointer.w, reinterpret_cast<const Picture*>(pointer.picture)->pixels[0] == 0xF800});
    }
    ASSERT_FALSE(shown.empty());
    // 1.0 - 0.08 k: 18, 16, 15, 13, 12, 10, 8, 7, 5 for the arrow (k = 1..9),
    // then the lens from 0.2 up by 0.08.
    std::vector<int> arrowWidths, lensWidths;
    for (const auto& [w, isLens] : shown) (isLens ? lensWidths : arrowWidths).push_back(w);
    EXPECT_EQ(arrowWidths, (std::vector<int>{18, 16, 15, 13, 12, 10, 8, 7, 5}));
    ASSERT_GE(lensWidths.size(), 10u);
    EXPECT_EQ(lensWidths.front(), 4);
    // The lens widths must rise strictly at every step until the zoom ends.
    for (size_t i = 1; i < lensWidths.size(); ++i) EXPECT_GT(lensWidths[i], lensWidths[i - 1]);
    EXPECT_FALSE(cursorZooming);
    DrawCursor();
    EXPECT_EQ(pointer.picture, lens.get()) << "after the zoom the lens at full size";
    EXPECT_EQ(pointer.w, 20);
}

// The pointer sprite is shown only while hideSystemCursor is set.
TEST_F(HotSpotsTest, DrawCursorHidesThePointerWithTheSystemCursor) {
    OwnedPicture arrow(20, 20, 0x001F);
    cursorLayer = AddSprite(arrow.get(), 2000, 16.0f, 0, 0, 1024, 480, 0);
    cursorImage.store(arrow.get());
    screenUpdateEnabled.store(1);
    hideSystemCursor.store(1);
    mouseX.store(100);
    mouseY.store(100);
    DrawCursor();
    auto& pointer = sprites[FindSprite(cursorLayer)];
    EXPECT_TRUE(pointer.visible);
    hideSystemCursor.store(0);
    DrawCursor();
    EXPECT_FALSE(pointer.visible);
    // Hidden or parked cursors are not drawn.
    hideSystemCursor.store(1);
    cursorHidden = 1;
    mouseX.store(300);
    DrawCursor();
    EXPECT_NE(pointer.x, 290);
    cursorHidden = 0;
    pointerActive_ = 0;
    DrawCursor();
    EXPECT_NE(pointer.x, 290);
    pointerActive_ = 1;
    DrawCursor();
    EXPECT_EQ(pointer.x, 290);
}

}  // namespace
