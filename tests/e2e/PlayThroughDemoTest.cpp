// The demo's story played from a new game to the closing scene by a player
// whose mouse and keyboard reach the game as window messages and keyboard
// events: the guard's greeting and one answer, the key from the cobbles
// (taken right after an idle gesture, the hero left standing), the key used
// on the door, the parlour, the bottle taken and used on the hero, a
// quick save, leaving and re-entering the scenes, quick loads from the
// courtyard and in the parlour (the open door, the taken key and bottle stay
// so), a quick save right after a load (the hero where the load put him), and
// the quit to the closing scene.
// Every place the player points at is read from the scene as the game loaded
// it from the demo's files: sprites, areas, walk triangles and GUI items.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "engine/Shell.h"
#include "game/GameFlow.h"
#include "game/HeroPass.h"
#include "game/Interface.h"
#include "game/Inventory.h"
#include "game/ProgramBindings.h"
#include "game/SaveGame.h"
#include "game/Texts.h"
#include "scene/FilmPlayer.h"
#include "scene/Talk.h"
#include "script/Variables.h"
#include "support/DemoPlay.h"
#include "support/DemoPlayer.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"

namespace {

using namespace session;
using namespace demoplay;
namespace fs = std::filesystem;

int16_t SavedVariable(const SaveGameRecord& r, const char* name) {
    const int16_t i = FindVariableIndex(name);
    return i >= 0 ? r.variables[i] : int16_t(-1000);
}

// The parlour as the quick save left it: the hero where he stood, the
// story's variables, the bottle gone from the table and from the inventory.
void ExpectTheSavedParlour(const SaveGameRecord& saved) {
    EXPECT_STREQ(sceneScriptName, "SC003.CCG");
    EXPECT_EQ(heroX, saved.heroX);
    EXPECT_EQ(heroY, saved.heroY);
    for (const char* v : {"DRZWI", "KLUCZ", "BUTELKA", "PODPOWIEDZ", "SKAD"})
        EXPECT_EQ(GetVariableByName(v), SavedVariable(saved, v)) << v;
    EXPECT_FALSE(ElementShown("BUTELKA.BM")) << "the bottle stays taken";
    EXPECT_FALSE(HasInventoryItem("BUTELKA.BM"));
    EXPECT_FALSE(HasInventoryItem("KLUCZ.BM"));
}

void ExpectTheOpenCourtyard() {
    EXPECT_EQ(GetVariableByName("DRZWI"), 1);
    EXPECT_FALSE(ElementShown("DRZWI.BM")) << "the door stays open";
    EXPECT_FALSE(ElementShown("KLUCZ.BM")) << "the key stays taken, not back on the cobbles";
    EXPECT_FALSE(HasInventoryItem("KLUCZ.BM"));
}

// The F4 menu by the drawn arrow's tip: the audio panel opened by its
// button's lower-right corner, its music-lowering toggle switched there and
// back, and the menu left again.
void VisitTheAudioPanelByTheArrowTip(Player& p) {
    auto before = std::make_shared<uint16_t>();
    p.WaitReady();
    p.Add(Tap(SCAN_F4));
    p.Add([] { return GuiItemShown("Resume"); });
    p.Check([before] { *before = config.MusDownOnOff; });
    p.ClickGuiItemByTheArrowTip("AudioCtrl", LowerRightCorner);
    p.Add([] { return GuiItemShown("MusDownOnOff"); });
    p.ClickGuiItemByTheArrowTip("MusDownOnOff", LowerRightCorner);
    p.Add([before] { return config.MusDownOnOff != *before; });
    p.ClickGuiItemByTheArrowTip("MusDownOnOff", LowerRightCorner);
    p.Add([before] { return config.MusDownOnOff == *before; });
    p.ClickGuiItemByTheArrowTip("MainMenu", LowerRightCorner);
    p.Add([] { return !GuiItemShown("MusDownOnOff") && GuiItemShown("Resume"); });
    p.ClickGuiItemByTheArrowTip("Resume", LowerRightCorner);
    p.Add([] { return guiWindowCount == 0; });
    p.WaitReady();
}

class PlayThroughDemoTest : public DemoSessionTest {
protected:
    void SetUp() override {
        DemoSessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        config.BulletOnOff = 1;  // the revolver-cylinder panel chooses the actions
        config.DialogOnOff = 1;
        config.TalkOnOff = 1;
    }
    void TearDown() override {
        config.BulletOnOff = 0;
        if (!IsSkipped()) ResetGui();
        DemoSessionTest::TearDown();
    }
    std::vector<fs::path> QuickSaves() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(demo_ + "SAVEGAME"))
            if (e.path().filename().string().rfind(quickSavePrefix, 0) == 0) found.push_back(e.path());
        return found;
    }
    // The newest quick save, as the quick load picks it, read back with the
    // game's own parser.
    void ReadQuickSave(SaveGameRecord& r) const {
        const std::vector<fs::path> saves = QuickSaves();
        std::vector<std::string> names;
        std::vector<const char*> list;
        for (const fs::path& q : saves) names.push_back(q.filename().string());
        for (const std::string& n : names) list.push_back(n.c_str());
        const int newest = PickQuickLoad(list.data(), int(list.size()));
        ASSERT_GE(newest, 0);
        std::ifstream in(saves[size_t(newest)], std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::string why;
        ASSERT_TRUE(ParseSaveGame(bytes.data(), bytes.size(), r, &why)) << why;
    }

    Player p;
};

TEST_F(PlayThroughDemoTest, FromANewGameToTheClosingScene) {
    p.Add(Frames(10));
    p.Add(MoveTo(320, 240));
    p.Add(Frames(3));
    p.Check([] {
        ASSERT_STREQ(sceneScriptName, "SC001.CCG");
        EXPECT_TRUE(ElementShown("DRZWI.BM")) << "the door is closed";
        EXPECT_TRUE(ElementShown("KLUCZ.BM")) << "the key lies on the cobbles";
    });
    VisitTheAudioPanelByTheArrowTip(p);

    // The guard: a click with the walk cursor, his greeting, the question
    // about the key and his answer.
    p.ClickSprite([] { return PersonSprite("STRAZNIK"); }, "the guard");
    p.Add([] { return Saying(101); });
    p.Add([] { return dialogActive && dialogOptionCount == 3; });
    p.Add(Frames(2));
    p.ClickAt(
        [](int32_t& x, int32_t& y) {
            for (uint16_t k = 0; k < dialogOptionCount; ++k)
                if (dialogOptions[k].line == 1) {
                    x = dialogOptions[k].x + 8;
                    y = dialogOptions[k].y + 12;
                    return true;
                }
            return false;
        },
        "the question about the key");
    p.Add([] { return Saying(201); });
    p.Add([] { return Saying(211); });
    p.WaitReady();
    p.Check([] { EXPECT_EQ(GetVariableByName("PODPOWIEDZ"), 1); });

    // The key from the cobbles, taken right after an idle gesture: the
    // pick-up plays its own gesture and leaves the hero standing. Then the
    // key used on the door; through the door with the exit cursor.
    p.Check([] { ASSERT_NE(SpriteById(ElementSprite("KLUCZ.BM")), nullptr); });
    p.ScrollToShow(660, 740);
    ChooseOnPanel(p.steps, PANEL_TAKE);
    p.Add([] { return idleAnimationRunning != 0 && heroInsertionRunning != 0; });
    p.Add([] { return heroInsertionRunning == 0; });
    p.TakeTheKeyWithItsGesture("the key taken after an idle gesture");
    p.UseTheKeyOnTheDoor();
    p.LeaveBy("TO_IN", "SC003.CCG");

    // The parlour: the bottle taken from the table.
    p.Check([] { EXPECT_TRUE(ElementShown("BUTELKA.BM")); });
    ChooseOnPanel(p.steps, PANEL_TAKE);
    p.ClickSprite([] { return ElementSprite("BUTELKA.BM"); }, "the bottle");
    p.Add([] { return HasInventoryItem("BUTELKA.BM"); });
    p.WaitReady();
    p.Check([] { EXPECT_FALSE(ElementShown("BUTELKA.BM")); });

    // A click on the hero with no item opens the inventory screen.
    ChooseOnPanel(p.steps, PANEL_POINTER);
    p.ClickSprite([] { return heroSprite; }, "the hero");
    p.Add([] { return inventoryScreenOpen != 0; });
    p.Add(Polls(20));
    p.Add(Click(Button::Right, 8, 0));
    p.Add([] { return inventoryScreenOpen == 0; });
    p.WaitReady();

    // The bottle used on the hero: he drinks it.
    p.TakeFromInventory("BUTELKA.BM");
    p.ClickSprite([] { return heroSprite; }, "the hero");
    p.Add([] { return Saying(226); });
    p.WaitReady();
    p.Check([] {
        EXPECT_FALSE(HasInventoryItem("BUTELKA.BM"));
        EXPECT_EQ(itemInUse, 0);
    });

    // A quick save: its caption shows, and the file holds the parlour as the
    // player left it, the hero where he stands.
    auto saved = std::make_shared<SaveGameRecord>();
    p.Add(Tap(SCAN_F5));
    p.Add([] { return quickCaptionShown != 0 && captionStripUp != 0; });
    p.Check([this, saved] {
        ASSERT_NO_FATAL_FAILURE(ReadQuickSave(*saved));
        EXPECT_STREQ(saved->scene, "SC003.CCG");
        EXPECT_EQ(saved->heroPositionValid, 1) << "a full save, not the copy of the scene's entry";
        EXPECT_EQ(saved->heroX, heroX);
        EXPECT_EQ(saved->heroY, heroY);
        EXPECT_EQ(SavedVariable(*saved, "BUTELKA"), 1);
        EXPECT_EQ(SavedVariable(*saved, "DRZWI"), 1);
    });

    // Out into the courtyard and back: the door stays open, the key and the
    // bottle stay taken.
    p.LeaveBy("DOL", "SC001.CCG");
    p.Check(ExpectTheOpenCourtyard);
    p.LeaveBy("TO_IN", "SC003.CCG");
    p.Check([] { EXPECT_FALSE(ElementShown("BUTELKA.BM")) << "the bottle stays taken"; });

    // Out once more, and a walk along the courtyard after the save; the
    // quick load brings the parlour back as it was saved.
    p.LeaveBy("DOL", "SC001.CCG");
    p.WalkTo([](int32_t& x, int32_t& y) { return y = 450, FloorPoint(false, 80, 450, x); }, "the floor");
    p.Add(Tap(SCAN_F6));
    p.Add([] { return InScene("SC003.CCG"); });
    p.Add(Frames(5));
    p.WaitReady();
    p.Check([saved] { ExpectTheSavedParlour(*saved); });

    // In the parlour itself: the hero walks away from where the save has
    // him, and the quick load puts him back.
    p.WalkTo([](int32_t& x, int32_t& y) { return y = 400, FloorPoint(true, 60, 400, x); }, "the floor");
    p.Check([saved] { ASSERT_GT(std::abs(heroX - saved->heroX) + std::abs(heroY - saved->heroY), 50.0f); });
    p.Add(Tap(SCAN_F6));
    p.Add([saved] { return InScene("SC003.CCG") && heroX == saved->heroX && heroY == saved->heroY; });
    p.Add(Frames(5));
    p.WaitReady();
    p.Check([saved] { ExpectTheSavedParlour(*saved); });

    // A quick save right after the load, before the hero has moved again,
    // keeps him where the load put him and the player sees him, so after a
    // walk the next load brings him back there, not to the parlour's entry.
    auto again = std::make_shared<SaveGameRecord>();
    p.Add(Tap(SCAN_F5));
    p.Add([] { return quickCaptionShown != 0; });
    p.Check([this, saved, again] {
        ASSERT_NO_FATAL_FAILURE(ReadQuickSave(*again));
        EXPECT_EQ(again->heroPositionValid, 1) << "a full save, not the copy of the scene's entry";
        EXPECT_EQ(again->heroX, saved->heroX);
        EXPECT_EQ(again->heroY, saved->heroY);
        EXPECT_EQ(SavedVariable(*again, "BUTELKA"), 1);
    });
    p.WalkTo([](int32_t& x, int32_t& y) { return y = 400, FloorPoint(true, 60, 400, x); }, "the floor");
    p.Add(Tap(SCAN_F6));
    p.Add([saved] { return InScene("SC003.CCG") && heroX == saved->heroX && heroY == saved->heroY; });
    p.Add(Frames(5));
    p.WaitReady();
    p.Check([] {
        EXPECT_FALSE(ElementShown("BUTELKA.BM")) << "the bottle stays taken";
        EXPECT_FALSE(HasInventoryItem("BUTELKA.BM"));
    });

    // The loaded game's courtyard: the door open, no key on the cobbles, the
    // hero in front of the door, where the courtyard's entry puts him (the
    // save's place was the parlour's).
    p.LeaveBy("DOL", "SC001.CCG");
    p.Check(ExpectTheOpenCourtyard);
    p.Check([] {
        EXPECT_EQ(heroX, 165.0f);
        EXPECT_EQ(heroY, 348.0f);
    });

    // F10 and Yes in the quit box: the closing scene, where the hero says
    // goodbye.
    p.Add(Tap(SCAN_F10));
    p.ClickGuiItem("BtOk");
    p.Add([] { return InScene("SC008B.CCG"); });
    p.Add([] { return Saying(801); });
    p.Add([] { return Saying(802); });

    Play(std::move(p.steps), 600000);
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

}  // namespace
