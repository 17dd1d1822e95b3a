#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/Geometry.h"
#include "scene/GameClock.h"
#include "scene/Path.h"
#include "scene/WalkArea.h"

namespace {

void AddTriangle(int x1, int y1, int x2, int y2, int x3, int y3) {
    ASSERT_LT(walkTriangleCount, MAX_WALK_TRIANGLES);
    walkTriangles[walkTriangleCount++] = WalkTriangle{{MakePoint(x1, y1), MakePoint(x2, y2), MakePoint(x3, y3)}};
    ComputeWalkTriangleYRanges();
}

// A rectangle as two triangles, points in ascending x.
void AddRect(int x0, int y0, int x1, int y1) {
    AddTriangle(x0, y0, x0, y1, x1, y0);
    AddTriangle(x0, y1, x1, y0, x1, y1);
}

// An element at (ex, ey) with a quad given relative to it, prepared as the
// scene loader prepares it.
int AddObstacle(int ex, int ey, std::vector<PathPoint> corners, bool prepare = true) {
    const int e = elementCount++;
    elementX[e] = static_cast<int16_t>(ex);
    elementY[e] = static_cast<int16_t>(ey);
    for (int k = 0; k < 4; ++k) obstacleQuads[e].corners[k] = corners[k];
    if (prepare) PrepareObstacle(e, false);
    return e;
}

void SetPath(std::vector<PathPoint> points) {
    pathPointCount = static_cast<int16_t>(points.size());
    std::copy(points.begin(), points.end(), pathPoints);
}

std::vector<PathPoint> Path() { return std::vector<PathPoint>(pathPoints, pathPoints + pathPointCount); }

int32_t PathLength() {
    int32_t sum = 0;
    for (int i = 1; i < pathPointCount; ++i) sum += PointDistance(pathPoints[i - 1], pathPoints[i]);
    return sum;
}

bool Walkable(PathPoint p) { return FindWalkTriangle(p.x, p.y, 0) != 0; }

// True when some point of a path segment, sampled every pixel, lies in an
// active obstacle.
bool PathEntersObstacle() {
    for (int i = 0; i + 1 < pathPointCount; ++i) {
        const PathPoint a = pathPoints[i], b = pathPoints[i + 1];
        const int n = std::max(1, PointDistance(a, b));
        for (int s = 0; s <= n; ++s) {
            const int x = a.x + (b.x - a.x) * s / n, y = a.y + (b.y - a.y) * s / n;
            if (FindObstacleAtPoint(x, y, nullptr)) return true;
        }
    }
    return false;
}

std::string Describe() {
    std::string s;
    for (int i = 0; i < pathPointCount; ++i) {
        s.append("(").append(std::to_string(pathPoints[i].x)).append(",");
        s.append(std::to_string(pathPoints[i].y)).append(") ");
    }
    return s;
}

bool operator==(PathPoint a, PathPoint b) { return a.x == b.x && a.y == b.y; }

int32_t frozenTicks() { return 500; }
// Time runs out as soon as the search has kept its first path.
int32_t ticksAfterFirstPath() { return pathsFound > 0 ? 1000 : 0; }
// Past the deadline from the first look on, but short of giving up.
int32_t lateTicks() { return searchDeadline + PATH_GIVE_UP_TICKS / 2; }
// Past the point where a search without a path gives up.
int32_t giveUpTicks() { return searchDeadline + PATH_GIVE_UP_TICKS; }

class ScenePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWalkArea();
        ResetPath();
        elementCount = 0;
        pathTickSource = frozenTicks;
    }
    void TearDown() override { pathTickSource = nullptr; }
};

}  // namespace

TEST_F(ScenePathTest, ContainmentOnEdgesForBothOrientations) {
    AddTriangle(0, 10, 10, 0, 20, 10);        // 0: middle point above the long edge
    AddTriangle(100, 0, 110, 10, 120, 0);     // 1: middle point below the long edge
    AddTriangle(200, 0, 200, 10, 210, 5);     // 2: vertical short edge P1-P2
    AddTriangle(300, 5, 310, 0, 310, 10);     // 3: vertical short edge P2-P3
    AddTriangle(0, 10, 10, 0, 20, 10);        // 4: a copy of 0
    struct Case {
        int x, y, first, result;
    } cases[] = {
        {10, 5, 0, 1},      // inside
        {10, 10, 0, 0},     // on the long edge of a triangle whose middle point is above it
        {5, 5, 0, 1},       // on a short edge: inside
        {15, 5, 0, 1},
        {10, 0, 0, 1},      // the middle point itself
        {10, 11, 0, 0},
        {21, 10, 0, 0},     // beyond x3
        {10, 5, 1, 5},      // first skips to the copy
        {10, 5, 5, 0},
        {110, 0, 0, 2},     // on the long edge, middle point below: inside
        {105, 5, 0, 0},     // on a short edge: outside
        {110, 5, 0, 2},
        {110, 10, 0, 0},    // the middle point
        {200, 5, 0, 0},     // on the vertical short edge, middle point below the long edge
        {203, 5, 0, 3},
        {200, 0, 0, 0},     // corner on the long edge but also on the short edge
        {310, 5, 0, 4},     // on the vertical short edge, middle point above the long edge
        {309, 5, 0, 4},
        {311, 5, 0, 0},
        {305, 8, 0, 0},     // below the long edge
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindWalkTriangle(c.x, c.y, c.first), c.result) << c.x << "," << c.y << " first " << c.first;
}

TEST_F(ScenePathTest, SegmentCrossings) {
    struct Case {
        PathPoint a, b, c, d, result;
    } cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, {5, 5}},
        {{0, 0}, {10, 10}, {20, 0}, {30, 10}, {-1, -1}},    // parallel
        {{0, 0}, {4, 4}, {0, 10}, {10, 0}, {-1, -1}},       // lines cross beyond the segments
        // A vertical segment's line is tilted by 1/256 pixel through its first
        // point: running up it meets y = 4 just right of x = 5, running down
        // just left of it, which truncates out of the segment's box.
        {{5, 10}, {5, 0}, {0, 4}, {10, 4}, {5, 4}},
        {{5, 0}, {5, 10}, {0, 4}, {10, 4}, {-1, -1}},
    };
    for (const auto& c : cases) {
        const PathPoint p = IntersectSegments(c.a, c.b, c.c, c.d);
        EXPECT_TRUE(p == c.result) << p.x << "," << p.y;
    }
    EXPECT_TRUE(IsPointInSegmentBox({5, 5}, {0, 10}, {10, 0}));
    EXPECT_FALSE(IsPointInSegmentBox({11, 5}, {0, 10}, {10, 0}));
}

TEST_F(ScenePathTest, MergeCrossingPoints) {
    // Near-duplicates go, the rest move a little toward the centre, and one
    // pass of neighbour swaps moves the farthest point to the end.
    PathPoint points[16] = {{100, 0}, {101, 1}, {0, 0}, {50, 0}};
    int32_t n = 4;
    MergeCrossingPoints(points, {0, 0}, n);
    ASSERT_EQ(n, 3);
    // Sums 251, 1; n + 20 = 24: (251 + 2000) / 24 = 93, (251 + 0) / 24 = 10, (251 + 1000) / 24 = 52.
    EXPECT_TRUE(points[0] == (PathPoint{10, 0}));
    EXPECT_TRUE(points[1] == (PathPoint{52, 0}));
    EXPECT_TRUE(points[2] == (PathPoint{93, 0}));

    // Fifteen candidates (the most a pair of triangles gives) are all kept.
    PathPoint many[16];
    for (int i = 0; i < 15; ++i) many[i] = MakePoint(i * 100, 0);
    n = 15;
    MergeCrossingPoints(many, {0, 0}, n);
    EXPECT_EQ(n, 15);
}

TEST_F(ScenePathTest, SameTriangleGivesStartAndTarget) {
    AddRect(0, 0, 200, 100);
    ASSERT_TRUE(FindPath({20, 10}, {60, 30}));
    EXPECT_EQ(Describe(), "(20,10) (60,30) ");
    // The same point as start and target.
    ASSERT_TRUE(FindPath({20, 10}, {20, 10}));
    EXPECT_EQ(Describe(), "(20,10) (20,10) ");
}

TEST_F(ScenePathTest, SharedEdgeGoesThroughTheCrossing) {
    // The diagonal x + y = 100 belongs to the second triangle only.
    AddRect(0, 0, 100, 100);
    ASSERT_EQ(FindWalkTriangle(50, 50, 0), 2);
    ASSERT_TRUE(FindPath({20, 20}, {60, 60}));
    EXPECT_EQ(Describe(), "(20,20) (50,50) (60,60) ");
    // Smoothing removes the crossing again: it lies on the straight line.
    PlanPath(1);
    EXPECT_EQ(Describe(), "(20,20) (60,60) ");
}

TEST_F(ScenePathTest, UnreachableTargets) {
    AddRect(0, 0, 100, 100);
    AddRect(300, 0, 400, 100);  // walkable, but touching nothing
    struct Case {
        PathPoint from, to;
    } cases[] = {
        {{20, 20}, {200, 50}},   // target on no triangle
        {{200, 50}, {20, 20}},   // start on no triangle
        {{20, 20}, {350, 50}},   // target on a separate island
        {{20, 20}, {-5, 50}},
    };
    for (const auto& c : cases) {
        SetPath({{1, 1}, {2, 2}});
        EXPECT_FALSE(FindPath(c.from, c.to)) << c.to.x;
        EXPECT_EQ(pathPointCount, 0) << c.to.x;
    }
}

TEST_F(ScenePathTest, LShapedCorridor) {
    // Neighbouring triangles overlap: the search moves between triangles
    // through points that lie in both.
    AddRect(0, 0, 170, 40);
    AddRect(150, 20, 200, 200);
    const PathPoint from{20, 20}, to{180, 180};
    ASSERT_TRUE(FindPath(from, to));
    ASSERT_GE(pathPointCount, 3) << Describe();
    EXPECT_TRUE(pathPoints[0] == from);
    EXPECT_TRUE(pathPoints[pathPointCount - 1] == to);
    for (const PathPoint& p : Path()) EXPECT_TRUE(Walkable(p)) << p.x << "," << p.y;
    // The same corridor walked the other way.
    ASSERT_TRUE(FindPath(to, from));
    EXPECT_TRUE(pathPoints[0] == to);
    EXPECT_TRUE(pathPoints[pathPointCount - 1] == from);
    for (const PathPoint& p : Path()) EXPECT_TRUE(Walkable(p)) << p.x << "," << p.y;
}

TEST_F(ScenePathTest, ForwardPathKeptOnATie) {
    // Two overlapping triangles: the forward search leaves the first at
    // (50,50), the backward search leaves the second at (30,50); both paths
    // are 65 long, and the forward one stays.
    AddTriangle(0, 0, 0, 100, 100, 0);
    AddTriangle(-20, 0, 80, 0, 80, 100);
    ASSERT_TRUE(FindPath({10, 50}, {75, 50}));
    EXPECT_EQ(Describe(), "(10,50) (50,50) (75,50) ");
    // The other way round the roles swap.
    ASSERT_TRUE(FindPath({75, 50}, {10, 50}));
    EXPECT_EQ(Describe(), "(75,50) (30,50) (10,50) ");
}

TEST_F(ScenePathTest, DeadlineStopsOnlyAfterAPathWasKept) {
    // A ring around a hole; the first path found is not the shortest.
    AddRect(0, 0, 300, 40);      // top bar
    AddRect(0, 40, 40, 160);     // left column
    AddRect(260, 40, 300, 160);  // right column
    AddRect(0, 160, 300, 200);   // bottom bar
    const PathPoint from{280, 60}, to{20, 180};

    pathTickSource = frozenTicks;
    ASSERT_TRUE(FindPath(from, to));
    const int32_t best = PathLength();
    const int32_t allFound = pathsFound;

    pathTickSource = ticksAfterFirstPath;
    ASSERT_TRUE(FindPath(from, to));
    EXPECT_EQ(pathsFound, 1);
    EXPECT_GT(allFound, 1);
    EXPECT_GT(PathLength(), best) << Describe();
    EXPECT_TRUE(pathPoints[0] == from);
    EXPECT_TRUE(pathPoints[pathPointCount - 1] == to);

    // A clock that is always past the deadline still lets the first path be found.
    pathTickSource = lateTicks;
    ASSERT_TRUE(FindPath(from, to));
    EXPECT_EQ(pathsFound, 1);

    // Long past it, a search that has kept nothing gives up.
    pathTickSource = giveUpTicks;
    EXPECT_FALSE(FindPath(from, to));
    EXPECT_EQ(pathPointCount, 0);

    // Without an injected source the scroll tick counter is the clock.
    pathTickSource = nullptr;
    scrollTickCount = 7;
    ASSERT_TRUE(FindPath(from, to));
    EXPECT_EQ(searchDeadline, 107);
}

TEST_F(ScenePathTest, LimitsOfTheTables) {
    // Two identical triangles give twelve candidates for one pair.
    AddRect(0, 0, 100, 100);
    AddTriangle(0, 0, 0, 100, 100, 0);
    ASSERT_TRUE(FindPath({10, 10}, {90, 90}));
    EXPECT_TRUE(pathPoints[pathPointCount - 1] == (PathPoint{90, 90}));

    // A staircase of 99 triangles, each overlapping the next at one corner:
    // the path needs all 100 points the table holds.
    ResetWalkArea();
    pathTickSource = lateTicks;
    for (int i = 0; i < 99; ++i) AddTriangle(i * 10, i * 10, i * 10 + 10, i * 10 + 20, i * 10 + 20, i * 10);
    ASSERT_TRUE(FindPath({10, 5}, {990, 985}));
    EXPECT_EQ(pathPointCount, MAX_PATH_POINTS);
    EXPECT_TRUE(pathPoints[0] == (PathPoint{10, 5}));
    EXPECT_TRUE(pathPoints[pathPointCount - 1] == (PathPoint{990, 985}));
    for (const PathPoint& p : Path()) EXPECT_TRUE(Walkable(p));

    // A branch stops one point short of the table, so the goal still fits.
    ResetWalkArea();
    AddRect(0, 0, 100, 100);
    for (int depth : {MAX_PATH_POINTS - 2, MAX_PATH_POINTS - 1}) {
        ResetPath();
        searchGoal = {30, 30};
        for (int i = 0; i < depth; ++i) searchPoints[i] = {10, 10};
        searchDepth = static_cast<int16_t>(depth);
        SearchPathFrom({20, 20});
        EXPECT_EQ(pathPointCount, depth == MAX_PATH_POINTS - 2 ? MAX_PATH_POINTS : 0) << depth;
        EXPECT_EQ(searchDepth, depth);
    }

    // A count beyond the table is read only up to the table.
    walkTriangleCount = 500;
    EXPECT_EQ(WalkTriangleTotal(), MAX_WALK_TRIANGLES);
    EXPECT_TRUE(FindPath({10, 10}, {90, 80}));
    walkTriangleCount = -3;
    EXPECT_FALSE(FindPath({10, 10}, {90, 80}));
}

TEST_F(ScenePathTest, PrepareObstacleAsTheLoaderDoes) {
    const int e = AddObstacle(100, 100, {{10, 10}, {60, 10}, {60, 50}, {10, 50}});
    EXPECT_EQ(obstacleActive[e], 1);
    EXPECT_EQ(obstacleCentreX[e], 35);
    EXPECT_EQ(obstacleCentreY[e], 30);
    const PathPoint expected[4] = {{11, 10}, {60, 11}, {61, 50}, {10, 51}};
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(obstacleQuads[e].corners[k] == expected[k]) << k;
    // Counter-clockwise: no obstacle, corners unchanged.
    const int f = AddObstacle(0, 0, {{10, 50}, {60, 50}, {60, 10}, {10, 10}});
    EXPECT_EQ(obstacleActive[f], 0);
    EXPECT_TRUE(obstacleQuads[f].corners[0] == (PathPoint{10, 50}));
    // A film placeholder is never an obstacle.
    const int g = elementCount++;
    obstacleQuads[g] = ObstacleQuad{};
    PrepareObstacle(g, true);
    EXPECT_EQ(obstacleActive[g], 0);
    EXPECT_EQ(obstacleCentreX[g], 0);

    // Point tests against the prepared quad (absolute 111,110 .. 161,151).
    EXPECT_TRUE(IsPointInObstacle(130, 130, e));
    EXPECT_FALSE(IsPointInObstacle(130, 105, e));
    EXPECT_FALSE(IsPointInObstacle(170, 130, e));
    int16_t found = -1;
    EXPECT_TRUE(FindObstacleAtPoint(130, 130, &found));
    EXPECT_EQ(found, e);
    EXPECT_FALSE(FindObstacleAtPoint(130, 200, &found));
    EXPECT_TRUE(IsAboveAllObstacleCorners(110, e));
    EXPECT_FALSE(IsAboveAllObstacleCorners(111, e));
    EXPECT_TRUE(IsBelowAllObstacleCorners(151, e));
    EXPECT_FALSE(IsBelowAllObstacleCorners(150, e));
    EXPECT_TRUE(IsAboveObstacleTop(130, 100, e));
    EXPECT_FALSE(IsAboveObstacleTop(130, 130, e));
    EXPECT_TRUE(IsBelowObstacleBottom(130, 160, e));
    EXPECT_FALSE(IsBelowObstacleBottom(130, 130, e));
}

TEST_F(ScenePathTest, SimplifyDropsNearlyStraightPoints) {
    struct Case {
        std::vector<PathPoint> in;
        int count;
    } cases[] = {
        {{{0, 0}, {0, 5}, {100, 0}}, 2},    // 5 pixels off the line
        {{{0, 0}, {0, 6}, {100, 0}}, 3},    // 6 pixels: kept
        {{{0, 0}, {50, 6}, {100, 0}}, 2},   // 6 pixels, but 50.4 truncated to 50 first gives 5.96
        {{{0, 0}, {50, 7}, {100, 0}}, 3},
        {{{0, 0}, {0, 0}, {100, 0}}, 2},    // a repeated point
        {{{0, 0}, {30, 1}, {60, -1}, {100, 0}}, 2},
        {{{0, 0}, {100, 0}}, 2},
        {{{0, 0}, {50, 50}, {0, 0}}, 3},    // there and back: no line to measure against
    };
    for (const auto& c : cases) {
        SetPath(c.in);
        SimplifyPath();
        EXPECT_EQ(pathPointCount, c.count) << Describe();
        EXPECT_TRUE(pathPoints[0] == c.in.front());
        EXPECT_TRUE(pathPoints[pathPointCount - 1] == c.in.back());
    }
}

TEST_F(ScenePathTest, PathEditing) {
    SetPath({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    RemovePathPoints(1, 2);
    EXPECT_EQ(Describe(), "(0,0) (3,3) (4,4) ");
    RemovePathPoints(2, 1);  // none
    RemovePathPoints(7, 9);  // outside
    RemovePathPoint(-1);
    EXPECT_EQ(pathPointCount, 3);
    detourPoints[0] = {9, 9};
    detourPoints[1] = {8, 8};
    detourPointCount = 2;
    EXPECT_TRUE(InsertDetourPoints(-1));
    EXPECT_EQ(Describe(), "(9,9) (8,8) (0,0) (3,3) (4,4) ");
    EXPECT_TRUE(InsertDetourPoints(4));
    EXPECT_EQ(Describe(), "(9,9) (8,8) (0,0) (3,3) (4,4) (9,9) (8,8) ");
    EXPECT_FALSE(InsertDetourPoints(7));
    // A full path takes no more points.
    pathPointCount = MAX_PATH_POINTS - 1;
    EXPECT_FALSE(InsertDetourPoints(0));
    EXPECT_EQ(pathPointCount, MAX_PATH_POINTS - 1);
}

TEST_F(ScenePathTest, PerspectiveScale) {
    struct Case {
        int16_t horizon, ref;
        float k;
        int y;
        float scale;
    } cases[] = {
        {240, 480, 1.0f, 480, 1.0f / 3},
        {240, 480, 1.0f, 360, 0.5f / 3},
        {240, 480, 1.0f, 250, 0.1f / 3},   // 0.04 before the clamp
        {240, 480, 1.0f, 100, 0.1f / 3},
        {240, 480, 1.0f, 900, 1.0f / 3},
        {240, 480, 2.0f, 300, 0.5f / 3},
        {240, 240, 1.0f, 300, 1.0f / 3},   // reference on the horizon
        {240, 240, 1.0f, 240, 0.1f / 3},
        {240, 240, 1.0f, 100, 0.1f / 3},
    };
    for (const auto& c : cases) {
        horizonY = c.horizon;
        perspectiveRefY = c.ref;
        perspectiveK = c.k;
        EXPECT_FLOAT_EQ(PerspectiveScale(0, c.y), c.scale) << c.horizon << " " << c.ref << " " << c.y;
    }
}

TEST_F(ScenePathTest, NearestWalkablePoint) {
    AddRect(100, 0, 300, 200);
    int16_t x, y;
    EXPECT_TRUE(FindNearestWalkablePoint(150, 50, x, y));
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 50);
    // Rays at 69 and 92 degrees both reach the floor at step 11; the earlier one wins.
    EXPECT_TRUE(FindNearestWalkablePoint(50, 100, x, y));
    EXPECT_EQ(x, 101);
    EXPECT_EQ(y, 119);
    // Nothing within 1000 pixels: the start comes back.
    EXPECT_FALSE(FindNearestWalkablePoint(-2000, 100, x, y));
    EXPECT_EQ(x, -2000);
    EXPECT_EQ(y, 100);
}

TEST_F(ScenePathTest, LineOfSightSamplesEveryFourPixels) {
    AddRect(-50, 0, 100, 100);
    AddObstacle(0, 0, {{9, 40}, {11, 41}, {12, 60}, {8, 61}});
    ASSERT_TRUE(FindObstacleAtPoint(9, 50, nullptr));
    ASSERT_FALSE(FindObstacleAtPoint(8, 50, nullptr));
    struct Case {
        int x0, y0, x1, y1;
        bool clear;
    } cases[] = {
        {1, 50, 13, 50, false},  // samples 1, 5, 9: 9 is in the obstacle
        {0, 50, 12, 50, true},   // samples 0, 4, 8 step over it
        {0, 50, 30, 50, true},   // 0, 4, 8, 12 ...
        {2, 50, 30, 50, false},  // 2, 6, 10: 10 is in it
        {10, 50, 30, 50, false}, // the start is the first sample
        {10, 50, 10, 53, true},  // shorter than 4 pixels
        {80, 50, 103, 50, true}, // the end is not sampled
        {80, 50, 110, 50, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLineOfSightClear(c.x0, c.y0, c.x1, c.y1), c.clear) << c.x0 << "-" << c.x1 << "," << c.y1;
}

namespace {

// A floor around y = 0 and an obstacle 100..200 wide whose top and bottom
// edges are mirror images about y = top + bottom; with the push factor fixed
// (the perspective clamped) both sides of the obstacle cost the same when
// they are equally far from y = 0. Truncation toward zero keeps the mirror
// exact around y = 0.
void DetourScene(int top, int bottom) {
    AddRect(0, -150, 300, 150);
    horizonY = -1000;
    perspectiveRefY = -999;
    const int e = AddObstacle(0, 0, {MakePoint(100, top), MakePoint(200, top + 2), MakePoint(200, bottom - 2), MakePoint(100, bottom)}, false);
    obstacleActive[e] = 1;
    obstacleCentreX[e] = 150;
    obstacleCentreY[e] = static_cast<int16_t>((top + bottom) / 2);
}

}  // namespace

TEST_F(ScenePathTest, DetourTakesTheCheaperSide) {
    struct Case {
        int top, bottom;
        bool above;  // the detour passes above y = 0
    } cases[] = {
        {-20, 60, true},   // obstacle mostly below the path: go over it
        {-60, 20, false},
        {-40, 40, false},  // a tie goes backward: below
    };
    for (const auto& c : cases) {
        ResetWalkArea();
        elementCount = 0;
        DetourScene(c.top, c.bottom);
        SetPath({{20, 0}, {280, 0}});
        PlanPath(1);
        ASSERT_GE(pathPointCount, 3) << Describe();
        EXPECT_TRUE(pathPoints[0] == (PathPoint{20, 0}));
        EXPECT_TRUE(pathPoints[pathPointCount - 1] == (PathPoint{280, 0}));
        for (int i = 1; i + 1 < pathPointCount; ++i)
            EXPECT_EQ(pathPoints[i].y < 0, c.above) << c.top << ": " << Describe();
        EXPECT_FALSE(PathEntersObstacle()) << Describe();
    }
}

TEST_F(ScenePathTest, DetourSteps) {
    DetourScene(-40, 40);
    // Entry through the left edge at (100,0), pushed back by 50/3 pixels; exit
    // through the right edge pushed on.
    SetPath({{20, 0}, {280, 0}});
    int16_t o = -1, edgeIn = -1, x = 0, y = 0;
    ASSERT_TRUE(FindFirstObstacleCrossing(0, o, edgeIn, x, y));
    EXPECT_EQ(o, 0);
    EXPECT_EQ(edgeIn, 3);
    EXPECT_EQ(x, 83);
    EXPECT_EQ(y, 0);
    int16_t segment = -1, edgeOut = -1;
    ASSERT_TRUE(FindObstacleExit(0, o, edgeIn, segment, edgeOut, x, y));
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(edgeOut, 1);
    EXPECT_EQ(x, 216);
    EXPECT_EQ(y, 0);
    // Forward: over corners 0 and 1; backward: under corners 3 and 2.
    const int32_t forward = BuildDetourForward(0, 3, {83, 0}, 1, {216, 0});
    ASSERT_EQ(detourPointCount, 4);
    EXPECT_TRUE(detourPoints[1] == (PathPoint{86, -50}));
    const int32_t backward = BuildDetourBackward(0, 3, {83, 0}, 1, {216, 0});
    ASSERT_EQ(detourPointCount, 4);
    EXPECT_TRUE(detourPoints[1] == (PathPoint{86, 50}));
    EXPECT_EQ(forward, backward);

    // A vertical segment gives no push in y.
    SetPath({{150, -100}, {150, 100}});
    ASSERT_TRUE(FindFirstObstacleCrossing(0, o, edgeIn, x, y));
    EXPECT_EQ(edgeIn, 0);
    EXPECT_EQ(x, 133);
    EXPECT_EQ(y, -38);
    ASSERT_TRUE(FindObstacleExit(0, o, edgeIn, segment, edgeOut, x, y));
    EXPECT_EQ(edgeOut, 2);
    EXPECT_EQ(y, 38);
    // A steep one is pushed back no farther than its start.
    SetPath({{140, -100}, {160, 100}});
    ASSERT_TRUE(FindFirstObstacleCrossing(0, o, edgeIn, x, y));
    EXPECT_EQ(y, -100);
}

TEST_F(ScenePathTest, TargetInsideAnObstacle) {
    DetourScene(-40, 40);
    // Mode 1 (a click): no walk.
    SetPath({{20, 0}, {190, 0}});
    PlanPath(1);
    EXPECT_EQ(pathPointCount, 0);
    // Mode 0 (a script walk): around to 5 pixels outside the nearest edge,
    // then on to the target itself.
    SetPath({{20, 0}, {190, 0}});
    PlanPath(0);
    ASSERT_GE(pathPointCount, 3) << Describe();
    EXPECT_TRUE(pathPoints[0] == (PathPoint{20, 0}));
    EXPECT_TRUE(pathPoints[pathPointCount - 2] == (PathPoint{205, -5})) << Describe();
    EXPECT_TRUE(pathPoints[pathPointCount - 1] == (PathPoint{190, 0}));
    // A start inside is put back in front of the path.
    SetPath({{110, 0}, {280, 0}});
    PlanPath(1);
    ASSERT_GE(pathPointCount, 3) << Describe();
    EXPECT_TRUE(pathPoints[0] == (PathPoint{110, 0}));
    EXPECT_FALSE(FindObstacleAtPoint(pathPoints[1].x, pathPoints[1].y, nullptr)) << Describe();
    EXPECT_TRUE(pathPoints[pathPointCount - 1] == (PathPoint{280, 0}));
}

TEST_F(ScenePathTest, DetourThatDoesNotFitIsSkipped) {
    DetourScene(-40, 40);
    // A path zig-zagging 10 pixels across its way down, its last leg through
    // the obstacle: with 100 points the detour does not fit and the leg
    // stays; with 20 it is replaced.
    for (int points : {MAX_PATH_POINTS, 20}) {
        std::vector<PathPoint> zigzag;
        for (int i = 0; i < points - 1; ++i) zigzag.push_back(MakePoint(i % 2 == 0 ? 145 : 155, -148 + i));
        zigzag.push_back({150, 100});
        SetPath(zigzag);
        PlanPath(1);
        EXPECT_LE(pathPointCount, MAX_PATH_POINTS);
        EXPECT_TRUE(pathPoints[0] == zigzag.front());
        EXPECT_TRUE(pathPoints[pathPointCount - 1] == zigzag.back());
        EXPECT_EQ(PathEntersObstacle(), points == MAX_PATH_POINTS) << points << ": " << Describe();
    }
}

TEST_F(ScenePathTest, RandomLayoutsKeepTheirEnds) {
    // The search stops once it has kept a path; a target it cannot reach is
    // searched exhaustively, so the layouts stay small.
    pathTickSource = lateTicks;
    std::mt19937 rng(12345);
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // A point well inside triangle t.
    auto inside = [&](int t) {
        const PathPoint* p = walkTriangles[t].points;
        int a = uniform(1, 8), b = uniform(1, 8), c = uniform(1, 8);
        const int sum = a + b + c;
        return MakePoint((p[0].x * a + p[1].x * b + p[2].x * c) / sum, (p[0].y * a + p[1].y * b + p[2].y * c) / sum);
    };
    int found = 0, planned = 0, emptied = 0;
    for (int layout = 0; layout < 150; ++layout) {
        ResetWalkArea();
        elementCount = 0;
        // A chain of overlapping triangles wandering over the scene, points sorted by x.
        const int triangles = uniform(1, 8);
        int cx = uniform(100, 540), cy = uniform(100, 380);
        for (int t = 0; t < triangles; ++t) {
            PathPoint p[3];
            for (auto& q : p) q = MakePoint(cx + uniform(-70, 70), cy + uniform(-70, 70));
            std::sort(p, p + 3, [](PathPoint a, PathPoint b) { return a.x < b.x; });
            AddTriangle(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            cx = std::clamp(cx + uniform(-50, 50), 0, 640);
            cy = std::clamp(cy + uniform(-50, 50), 0, 480);
        }
        const int obstacles = uniform(0, 4);
        for (int o = 0; o < obstacles; ++o) {
            const int w = uniform(10, 80), h = uniform(10, 60);
            AddObstacle(uniform(0, 600), uniform(0, 440),
                        {{0, 0}, MakePoint(w, uniform(-5, 5)), MakePoint(w + uniform(-5, 5), h),
                         MakePoint(uniform(-5, 5), h + uniform(-5, 5))});
        }
        horizonY = static_cast<int16_t>(uniform(0, 300));
        for (int trial = 0; trial < 6; ++trial) {
            const PathPoint from = inside(uniform(0, triangles - 1));
            const PathPoint to = inside(uniform(0, triangles - 1));
            if (!Walkable(from) || !Walkable(to)) continue;
            if (!FindPath(from, to)) {
                EXPECT_EQ(pathPointCount, 0);
                continue;
            }
            ++found;
            ASSERT_LE(pathPointCount, MAX_PATH_POINTS);
            EXPECT_TRUE(pathPoints[0] == from);
            EXPECT_TRUE(pathPoints[pathPointCount - 1] == to);
            for (const PathPoint& p : Path()) EXPECT_TRUE(Walkable(p)) << layout << ": " << Describe();
            const bool targetBlocked = FindObstacleAtPoint(to.x, to.y, nullptr);
            const int mode = trial % 2;
            PlanPath(mode);
            ASSERT_LE(pathPointCount, MAX_PATH_POINTS);
            if (mode == 1 && targetBlocked) {
                EXPECT_EQ(pathPointCount, 0);
                ++emptied;
                continue;
            }
            ++planned;
            ASSERT_GE(pathPointCount, 1);
            EXPECT_TRUE(pathPoints[0] == from) << layout << ": " << Describe();
            EXPECT_TRUE(pathPoints[pathPointCount - 1] == to) << layout << ": " << Describe();
        }
    }
    EXPECT_GT(found, 300);
    EXPECT_GT(planned, 250);
    EXPECT_GT(emptied, 0);
}
