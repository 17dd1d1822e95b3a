// The demo game runs headless with scripted mouse messages: a click with the
// walk cursor on the courtyard's floor makes the hero walk there over the
// walk triangles, a walk toward the right edge of the wide courtyard
// scrolls the view after the hero, and a walk past the guard goes around him.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Screen.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "game/GameFlow.h"
#include "platform/Window.h"
#include "scene/Areas.h"
#include "scene/Cursor.h"
#include "scene/Hero.h"
#include "scene/HotSpots.h"
#include "scene/Path.h"
#include "scene/Persons.h"
#include "scene/Scene.h"
#include "support/DemoPlay.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"

namespace {

using namespace session;
using namespace demoplay;

class HeroWalkDemoTest : public DemoSessionTest {
protected:
    void Play(std::vector<Step> steps) { DemoSessionTest::Play(std::move(steps), 60000); }
};

TEST_F(HeroWalkDemoTest, ClickOnTheFloorWalksTheHeroThereAndTheViewFollows) {
    int32_t targetX = 0, targetY = 0;
    float startX = 0;
    uint16_t scrollBefore = 0;
    Play({
        Frames(10),
        MoveTo(300, 300),
        Frames(3),
        Do([&] {
            ASSERT_STREQ(sceneScriptName, "SC001.CCG");
            ASSERT_EQ(wideBackground.load(), 1) << "the courtyard scrolls";
            ASSERT_EQ(sceneScrollX.load(), 0);
            ASSERT_EQ(currentAction, 0) << "the walk cursor";
            // A free spot of the floor in the left part of the view.
            targetX = 450;
            targetY = 455;
            ASSERT_NE(FindWalkTriangle(targetX, targetY, 0), 0);
        }),
        AimAt(&targetX, &targetY),
        Do([&] {
            ASSERT_EQ(pointerActive, 1);
            startX = heroX;
        }),
        Click(Button::Left, 8, 0),
        Do([&] {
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
        }),
        AimAt(&targetX, &targetY),
        Do([] { ASSERT_EQ(currentAction, 0) << "left of the scroll cursor's strip"; }),
        Click(),
        [] { return !heroWalking && !heroTurning; },
        Frames(20),
        Do([&] {
            EXPECT_EQ(heroX, float(targetX));
            EXPECT_EQ(heroY, float(targetY));
            // Past the right margin the view scrolled after the hero.
            EXPECT_GT(sceneScrollX.load(), scrollBefore);
            EXPECT_EQ(viewX.load(), int32_t(sceneScrollX.load()));
        }),
    });
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

// From the right of the guard to his left, at the height of his feet: the
// hero goes around the place where the guard stands, never through it.
TEST_F(HeroWalkDemoTest, AWalkPastTheGuardGoesAroundHim) {
    int32_t guardX = 0, guardY = 0, targetX = 0, targetY = 0;
    int through = 0;
    float nearest = 1e9f;
    Play({
        Frames(10),
        MoveTo(300, 300),
        Frames(3),
        Do([&] {
            ASSERT_STREQ(sceneScriptName, "SC001.CCG");
            ASSERT_EQ(currentAction, 0) << "the walk cursor";
            int16_t guard = -1;
            for (int16_t p = 0; p < personCount; ++p)
                if (std::string(personNames[p]) == "STRAZNIK") guard = p;
            ASSERT_GE(guard, 0);
            guardX = int32_t(personX[guard]);
            guardY = int32_t(personY[guard]);
            targetX = guardX + 80;
            targetY = guardY;
            ASSERT_NE(FindWalkTriangle(targetX, targetY, 0), 0);
        }),
        AimAt(&targetX, &targetY),
        Click(),
        [] { return !heroWalking && !heroTurning; },
        Do([&] {
            ASSERT_EQ(heroX, float(targetX));
            ASSERT_EQ(heroY, float(targetY));
            targetX = guardX - 70;
            targetY = guardY - 2;
            ASSERT_NE(FindWalkTriangle(targetX, targetY, 0), 0);
        }),
        AimAt(&targetX, &targetY),
        Click(Button::Left, 8, 0),
        Do([] { ASSERT_TRUE(heroWalking || heroTurning) << "the click started a walk"; }),
        // Every poll of the walk: the hero's feet stay off the guard's.
        [&] {
            const float dx = std::fabs(heroX - float(guardX)), dy = std::fabs(heroY - float(guardY));
            if (dx < 16 && dy < 5) ++through;
            nearest = std::min(nearest, std::hypot(dx, dy));
            return !heroWalking && !heroTurning;
        },
        Do([&] {
            EXPECT_EQ(heroX, float(targetX));
            EXPECT_EQ(heroY, float(targetY));
        }),
    });
    EXPECT_EQ(through, 0) << "polls with the hero's feet on the guard's; nearest " << nearest;
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

// A point of the view that no walk triangle, no area and no sprite but the
// pointer's covers: the sky or a wall of the courtyard.
bool OffTheFloor(int32_t x, int32_t y) {
    if (FindWalkTriangle(x, y, 0) != 0) return false;
    for (int16_t a = 0; a <= sceneAreaLastIndex; ++a)
        if (IsPointInSceneArea(a, int16_t(x), int16_t(y))) return false;
    for (int16_t i = 0; i < spriteCount; ++i) {
        const Sprite& s = sprites[i];
        if (s.visible && s.id != cursorLayer && x >= s.x && x < s.x + s.w && y >= s.y && y < s.y + s.h) return false;
    }
    return true;
}

TEST_F(HeroWalkDemoTest, ClickOffTheFloorDoesNotWalk) {
    int32_t targetX = -1, targetY = -1;
    float startX = 0, startY = 0;
    Play({
        Frames(10),
        MoveTo(300, 300),
        Frames(3),
        Do([&] {
            ASSERT_EQ(currentAction, 0) << "the walk cursor";
            for (int32_t y = 20; y < 300 && targetX < 0; y += 10)
                for (int32_t x = 40; x < 600 && targetX < 0; x += 10)
                    if (OffTheFloor(x, y)) targetX = x, targetY = y;
            ASSERT_GE(targetX, 0) << "the courtyard has a place off the floor";
        }),
        AimAt(&targetX, &targetY),
        Do([&] {
            ASSERT_EQ(hotPointX, targetX);
            ASSERT_EQ(hotPointY, targetY);
            ASSERT_EQ(pointerActive, 1);
            startX = heroX;
            startY = heroY;
        }),
        Click(),
        Frames(30),
        Do([&] {
            EXPECT_FALSE(heroWalking || heroTurning) << "no walk toward " << targetX << "," << targetY;
            EXPECT_EQ(heroX, startX);
            EXPECT_EQ(heroY, startY);
        }),
    });
    EXPECT_TRUE(io_.calls.empty()) << io_.calls.size() << " file errors";
}

}  // namespace
