// The demo game runs headless with scripted mouse messages: a click with the
// walk cursor on the courtyard's floor makes the hero walk there over the
// walk triangles, and a walk toward the right edge of the wide courtyard
// scrolls the view after the hero.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Screen.h"
#include "engine/Shell.h"
#include "game/GameFlow.h"
#include "platform/Window.h"
#include "scene/Cursor.h"
#include "scene/Hero.h"
#include "scene/HotSpots.h"
#include "scene/Path.h"
#include "scene/Scene.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"

namespace {

using namespace session;

void Post(platform::MsgKind kind, int32_t x = 0, int32_t y = 0) {
    platform::WindowMessage m;
    m.kind = kind;
    m.x = x;
    m.y = y;
    platform::PostMessage(m);
}

// The walk cursor's hot point sits at a fixed offset from the mouse; the
// mouse goes where that offset puts the hot point on (x, y) of the scene.
struct Aim {
    int32_t dx = 0, dy = 0;
    void Learn() {
        dx = hotPointX - mouseX.load();
        dy = hotPointY - mouseY.load();
    }
    void MoveTo(int32_t x, int32_t y) const {
        Post(platform::MsgKind::MouseMove, x - dx - viewX.load(), y - dy);
    }
};

void Click() {
    Post(platform::MsgKind::LButtonDown, int32_t(mouseClientX.load()), int32_t(mouseClientY.load()));
}
void Release() {
    Post(platform::MsgKind::LButtonUp, int32_t(mouseClientX.load()), int32_t(mouseClientY.load()));
}

class HeroWalkDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        demo_ = std::string(NOLT_BINARY_DIR) + "/demo/";
        if (!std::ifstream(demo_ + "RESOURCE/RESOURCE.PAK").good()) GTEST_SKIP() << "the demo data set is not built";
        ASSERT_NO_FATAL_FAILURE(StartHeadlessShell(demo_));
        hideSystemCursor.store(1);
        afterPresentHook = DrawCursor;
    }

    void TearDown() override {
        if (IsSkipped()) return;
        afterPresentHook = NoAfterPresent;
        StopHeadlessShell();
    }

    void Play(std::vector<Step> steps) { EXPECT_EQ(PlaySession(std::move(steps), 60000), ""); }

    IoRecorder io_;
    std::string demo_;
};

TEST_F(HeroWalkDemoTest, ClickOnTheFloorWalksTheHeroThereAndTheViewFollows) {
    Aim aim;
    int32_t targetX = 0, targetY = 0;
    float startX = 0, startY = 0;
    uint16_t scrollBefore = 0;
    Play({
        Frames(10),
        Do([] { Post(platform::MsgKind::MouseMove, 300, 300); }),
        Frames(3),
        Do([&] {
            ASSERT_STREQ(sceneScriptName, "SC001.CCG");
            ASSERT_EQ(wideBackground.load(), 1) << "the courtyard scrolls";
            ASSERT_EQ(sceneScrollX.load(), 0);
            ASSERT_EQ(currentAction, 0) << "the walk cursor";
            aim.Learn();
            // A free spot of the floor in the left part of the view.
            targetX = 450;
            targetY = 455;
            ASSERT_NE(FindWalkTriangle(targetX, targetY, 0), 0);
            aim.MoveTo(targetX, targetY);
        }),
        Frames(3),
        Do([&] {
            ASSERT_EQ(hotPointX, targetX);
            ASSERT_EQ(hotPointY, targetY);
            ASSERT_EQ(pointerActive, 1);
            startX = heroX;
            startY = heroY;
            Click();
        }),
        Frames(2),
        Do([&] {
            Release();
            EXPECT_EQ(walkRequested, 0);
            EXPECT_TRUE(heroWalking || heroTurning) << "the click started a walk";
            ASSERT_GT(pathPointCount, 0);
            EXPECT_EQ(pathPoints[pathPointCount - 1].x, targetX);
            EXPECT_EQ(pathPoints[pathPointCount - 1].y, targetY);
        }),
        [] { return !heroWalking && !heroTurning; },
        Do([&] {
            EXPECT_EQ(heroX, float(targetX));
            EXPECT_EQ(heroY, float(targetY));
            EXPECT_NE(heroX, startX);
            EXPECT_EQ(GetVariableByName("NOLTX"), targetX);
            // The perspective of the courtyard: smaller toward the horizon,
            // never above full size.
            EXPECT_GT(heroScale, 0.1f);
            EXPECT_LE(heroScale, 1.0f);
            scrollBefore = sceneScrollX.load();
            // Now toward the right edge of the view, on the floor below the barrel.
            targetX = 595;
            targetY = 462;
            ASSERT_NE(FindWalkTriangle(targetX, targetY, 0), 0);
            aim.MoveTo(targetX, targetY);
        }),
        Frames(3),
        Do([&] {
            ASSERT_EQ(hotPointX, targetX);
            ASSERT_EQ(currentAction, 0) << "left of the scroll cursor's strip";
            Click();
        }),
        Frames(2),
        Do([] { Release(); }),
        [] { return !heroWalking && !heroTurning; },
        Frames(20),
        Do([&] {
            EXPECT_EQ(heroX, float(targetX));
            EXPECT_EQ(heroY, float(targetY));
            // Past the right margin the view scrolled after the hero.
            EXPECT_GT(sceneScrollX.load(), scrollBefore);
            EXPECT_EQ(viewX.load(), int32_t(sceneScrollX.load()));
            (void)startY;
        }),
    });
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

}  // namespace
