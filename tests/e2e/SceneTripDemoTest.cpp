// The demo game runs headless, played with the window's mouse messages: a
// click on the open door walks the hero to it and changes to the parlour,
// and a click on the parlour's exit walks him out and brings him back to the
// courtyard, in front of the door.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Screen.h"
#include "engine/Pixels.h"
#include "game/GameFlow.h"
#include "platform/Display.h"
#include "scene/Scene.h"
#include "scene/Hero.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "support/DemoPlay.h"
#include "support/DemoPlayer.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"

namespace {

using namespace session;
using namespace demoplay;

// Pixels of the presented view that differ from the scene's background in
// the band above the hero's feet, where his body stands.
int HeroPixelsShown() {
    const uint16_t* view = platform::LastPresentedView();
    if (!view || !sceneBackground) return -1;
    const int feetX = int(heroX) - viewX.load(), feetY = int(heroY);
    int shown = 0;
    for (int y = feetY - 120; y < feetY - 20; ++y)
        for (int x = feetX - 10; x < feetX + 10; ++x) {
            const int sx = x + viewX.load();
            if (x < 0 || x >= VIEW_WIDTH || y < 0 || y >= VIEW_HEIGHT || sx >= sceneBackground->width) continue;
            shown += view[y * VIEW_WIDTH + x] != sceneBackground->pixels[size_t(y) * sceneBackground->width + sx];
        }
    return shown;
}

class SceneTripDemoTest : public DemoSessionTest {
protected:
    void SetUp() override {
        DemoSessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        config.BulletOnOff = 1;  // the revolver-cylinder panel chooses the actions
    }
    void TearDown() override {
        config.BulletOnOff = 0;
        DemoSessionTest::TearDown();
    }
    Player p;
};

// The door is reached as a player reaches it: the key taken and used on it,
// then a click on the open door with the exit cursor.
TEST_F(SceneTripDemoTest, ThroughTheDoorToTheParlourAndBack) {
    p.Add(Frames(10));
    p.Add(MoveTo(320, 240));
    p.Check([] {
        ASSERT_STREQ(sceneScriptName, "SC001.CCG");
        EXPECT_GT(HeroPixelsShown(), 500) << "the hero placed by PRE is on screen";
    });
    p.OpenTheCourtyardDoor();
    p.LeaveBy("TO_IN", "SC003.CCG");
    p.Check([] {
        EXPECT_NE(std::string(sceneArchivePath).find("SC003.PHK"), std::string::npos);
        EXPECT_EQ(GetVariableByName("SKAD"), 1);
        EXPECT_EQ(heroX, 320.0f);  // placed by the parlour's PRE
        EXPECT_EQ(heroY, 456.0f);
        EXPECT_GT(HeroPixelsShown(), 500);
    });
    p.LeaveBy("DOL", "SC001.CCG");
    p.Check([] {
        EXPECT_NE(std::string(sceneArchivePath).find("SC001.PHK"), std::string::npos);
        EXPECT_EQ(GetVariableByName("SKAD"), 2);
        EXPECT_EQ(heroX, 165.0f);  // in front of the door again
        EXPECT_EQ(heroY, 348.0f);
    });
    Play(std::move(p.steps), 300000);
}

}  // namespace
