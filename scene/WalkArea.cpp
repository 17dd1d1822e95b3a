/*
 * Defines the walk-area tables, the obstacle tables and the perspective values, plus the helpers
 * that finish them after a scene load. ComputeWalkTriangleYRanges derives each triangle's y span
 * from its three points. PrepareObstacle derives one element quad's centre and activity and nudges
 * equal neighbouring coordinates apart. ResetWalkArea puts every table back to zero and the
 * perspective back to the same defaults as the initialisers below. WalkTriangleTotal is the bound
 * every triangle loop uses, so a walkTriangleCount outside 0..MAX_WALK_TRIANGLES never indexes
 * past the tables.
 */
#include "scene/WalkArea.h"

#include <algorithm>
#include <cstring>

#include "engine/Geometry.h"

WalkTriangle walkTriangles[MAX_WALK_TRIANGLES];
int16_t walkTriangleCount = 0;
WalkYRange walkTriangleYRange[MAX_WALK_TRIANGLES];

ObstacleQuad obstacleQuads[MAX_ELEMENTS];
int16_t obstacleCentreX[MAX_ELEMENTS];
int16_t obstacleCentreY[MAX_ELEMENTS];
uint8_t obstacleActive[MAX_ELEMENTS];

int16_t perspectiveHorizonY = 240;
int16_t perspectiveRefY = 480;
float perspectiveK = 1.0f;
int16_t horizonY = 240;

// For example, a count of 120 reads as 100 and a negative count reads as 0.
int32_t WalkTriangleTotal() { return std::clamp<int32_t>(walkTriangleCount, 0, MAX_WALK_TRIANGLES); }

// Must run after the triangles and walkTriangleCount are filled; entries at and above the bounded
// count keep their old values.
void ComputeWalkTriangleYRanges() {
    const int32_t n = WalkTriangleTotal();
    for (int32_t i = 0; i < n; ++i) {
        const PathPoint* p = walkTriangles[i].points;
        // Points (10,50), (30,20), (40,70) give minY 20 and maxY 70.
        walkTriangleYRange[i].minY = MinI16(p[0].y, MinI16(p[1].y, p[2].y));
        walkTriangleYRange[i].maxY = MaxI16(p[0].y, MaxI16(p[1].y, p[2].y));
    }
}

// The centre is the crossing of the line through corners 0 and 2 with the line through corners 1
// and 3, which IntersectLines writes into obstacleCentreX[e] and obstacleCentreY[e].
void PrepareObstacle(int32_t e, bool filmPlaceholder) {
    // An out-of-range element writes nothing, not even obstacleActive.
    if (e < 0 || e >= MAX_ELEMENTS) return;
    PathPoint* c = obstacleQuads[e].corners;
    IntersectLines(c[0].x, c[0].y, c[2].x, c[2].y, c[1].x, c[1].y, c[3].x, c[3].y, obstacleCentreX[e],
                   obstacleCentreY[e]);
    // The turn at corner 0 is not tested.
    const bool clockwise = IsLeftOfLine(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y) &&
                           IsLeftOfLine(c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y) &&
                           IsLeftOfLine(c[2].x, c[2].y, c[3].x, c[3].y, c[0].x, c[0].y);
    // A film placeholder is never active. An inactive quad returns here with its corners
    // untouched.
    obstacleActive[e] = (!filmPlaceholder && clockwise) ? 1 : 0;
    if (!obstacleActive[e]) return;
    // No edge may be exactly vertical or horizontal; each test sees the
    // values as the tests before it left them.
    auto separate = [](int16_t& a, int16_t& b) {
        // Corner x values 5, 5, 6, 9 become 5, 6, 7, 9, because the second test sees the 6 that
        // the first test made.
        if (a == b) b = static_cast<int16_t>(b + 1);
    };
    separate(c[0].x, c[1].x);
    separate(c[1].x, c[2].x);
    separate(c[2].x, c[3].x);
    separate(c[3].x, c[0].x);
    separate(c[0].y, c[1].y);
    separate(c[1].y, c[2].y);
    separate(c[2].y, c[3].y);
    separate(c[3].y, c[0].y);
}

// Must be called before a new scene's description fills the tables, so that no obstacle or
// triangle of the previous scene stays active.
void ResetWalkArea() {
    std::memset(walkTriangles, 0, sizeof walkTriangles);
    std::memset(walkTriangleYRange, 0, sizeof walkTriangleYRange);
    walkTriangleCount = 0;
    std::memset(obstacleQuads, 0, sizeof obstacleQuads);
    std::memset(obstacleCentreX, 0, sizeof obstacleCentreX);
    std::memset(obstacleCentreY, 0, sizeof obstacleCentreY);
    std::memset(obstacleActive, 0, sizeof obstacleActive);
    perspectiveHorizonY = 240;
    perspectiveRefY = 480;
    perspectiveK = 1.0f;
    horizonY = 240;
}
