// Where walkers may go: the scene's walk triangles, the obstacle quads of its
// elements and the perspective values. The scene description loader fills
// these tables at every scene load; the path search and the detour planner
// (scene/Path.h) read them.
#pragma once
#include <cstdint>

#include "scene/Elements.h"

// A scene point, signed 16-bit x and y.
struct PathPoint {
    int16_t x;
    int16_t y;
};

// Three points in file order; the containment test needs them in ascending x.
struct WalkTriangle {
    PathPoint points[3];
};

// Four corners relative to the element's position; edge k runs from corner k
// to corner (k + 1) mod 4. Active obstacles run clockwise on the screen.
struct ObstacleQuad {
    PathPoint corners[4];
};

// The smallest and the largest y of a walk triangle's points.
struct WalkYRange {
    int16_t minY;
    int16_t maxY;
};

constexpr int MAX_WALK_TRIANGLES = 100;

extern WalkTriangle walkTriangles[MAX_WALK_TRIANGLES];
extern int16_t walkTriangleCount;
extern WalkYRange walkTriangleYRange[MAX_WALK_TRIANGLES];

// Per element (indexed like the element table of scene/Elements.h).
extern ObstacleQuad obstacleQuads[MAX_ELEMENTS];
extern int16_t obstacleCentreX[MAX_ELEMENTS];  // relative to the element's position
extern int16_t obstacleCentreY[MAX_ELEMENTS];
extern uint8_t obstacleActive[MAX_ELEMENTS];  // an obstacle for walking and depth sorting

// Perspective of the scene description (defaults 240, 480, 1.0).
extern int16_t perspectiveHorizonY;
extern int16_t perspectiveRefY;
extern float perspectiveK;
// The hero's horizon: the person loader copies perspectiveHorizonY here at
// every scene load; a script command may change it.
extern int16_t horizonY;

// Number of walk triangles that may be read: walkTriangleCount limited to the
// table.
int32_t WalkTriangleTotal();
// walkTriangleYRange for triangles 0 .. count - 1.
void ComputeWalkTriangleYRanges();
// Centre, activity and the separation of equal neighbouring coordinates of
// element e's quad (as read from the file; a film placeholder's quad zeroed).
void PrepareObstacle(int32_t e, bool filmPlaceholder);

// Empty walk area, no active obstacle, default perspective.
void ResetWalkArea();
