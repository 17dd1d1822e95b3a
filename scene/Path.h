// Path search over the walk triangles and its reshaping around obstacles.
//
// FindPath leaves a polyline from the start to the target in pathPoints, every
// point on a walk triangle; PlanPath then simplifies it, moves a start or a
// target out of an obstacle, replaces each stretch through an obstacle by the
// cheaper way around its corners and removes the points that a clear line of
// sight makes unnecessary. The walking code walks pathPoints leg by leg.
#pragma once
#include <cstdint>

#include "scene/WalkArea.h"

constexpr int MAX_PATH_POINTS = 100;
constexpr int MAX_DETOUR_POINTS = 20;
// Initial best length: a path must be shorter than this to be kept.
constexpr int32_t NO_PATH_LENGTH = 32767;
// Scroll ticks (14 ms) a search may run once it has kept a path.
constexpr int32_t PATH_SEARCH_TICKS = 100;
// A search that has kept no path gives up this long after the deadline: the
// search is exponential, and an unreachable target must not freeze the game.
constexpr int32_t PATH_GIVE_UP_TICKS = 200;

// The one path: point 0 the start, the last the target.
extern PathPoint pathPoints[MAX_PATH_POINTS];
extern int16_t pathPointCount;

// Search state of one FindPath.
extern PathPoint searchPoints[MAX_PATH_POINTS];  // the current branch
extern int16_t searchDepth;
extern int32_t segmentLengths[MAX_PATH_POINTS];  // length from the previous branch point
extern int32_t bestPathLength;
extern int32_t pathsFound;
extern PathPoint searchGoal;
extern int32_t searchDeadline;
extern int32_t triangleInUse[MAX_WALK_TRIANGLES];  // explored on the current branch

// The clock of the search deadline; null reads scrollTickCount. Tests set
// their own.
extern int32_t (*pathTickSource)();

// The detour being built, or a short list to insert into the path.
extern PathPoint detourPoints[MAX_DETOUR_POINTS];
extern int16_t detourPointCount;
// Obstacle of the last detour; the next crossing search skips it.
extern int16_t lastDetourObstacle;

PathPoint MakePoint(int32_t x, int32_t y);
void SwapPoints(PathPoint& a, PathPoint& b);
// Euclidean distance, fraction dropped.
int32_t PointDistance(PathPoint a, PathPoint b);
bool IsPointInSegmentBox(PathPoint p, PathPoint a, PathPoint b);
// Crossing of segment a-b with segment c-d; (-1, -1) when none.
PathPoint IntersectSegments(PathPoint a, PathPoint b, PathPoint c, PathPoint d);
// Pulls candidates toward their centre, drops near-duplicates (distance 2 or
// less) and moves the farthest from `from` toward the end; n is updated.
void MergeCrossingPoints(PathPoint* points, PathPoint from, int32_t& n);

// 1 + index of the first walk triangle with index >= first that holds the
// point, 0 when none.
int16_t FindWalkTriangle(int32_t x, int32_t y, int32_t first);

int32_t PathStackLength();
void KeepBestPath();
// One step of FindPath's search (FindPath prepares the triangle data it uses).
void SearchPathFrom(PathPoint p);
// True when a path from `from` to `to` was found (pathPointCount > 0).
bool FindPath(PathPoint from, PathPoint to);

// Geometry tests against lines and obstacles (scene coordinates).
bool IsOnOrBelowLine(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool IsAboveAllObstacleCorners(int32_t y, int32_t e);
bool IsBelowAllObstacleCorners(int32_t y, int32_t e);
bool IsAboveObstacleTop(int32_t x, int32_t y, int32_t e);
bool IsBelowObstacleBottom(int32_t x, int32_t y, int32_t e);
bool IsPointInObstacle(int32_t x, int32_t y, int32_t e);
// The first active obstacle holding the point; index may be null.
bool FindObstacleAtPoint(int32_t x, int32_t y, int16_t* index);
bool IntersectPathWithObstacleEdge(int32_t i, int32_t e, int32_t k, int16_t& x, int16_t& y);
// Samples every 4 pixels from the start (the end excluded) must lie on a walk
// triangle and in no active obstacle.
bool IsLineOfSightClear(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// Push factor of a place: the perspective scale limited to [0.1, 1.0], / 3.
float PerspectiveScale(int32_t x, int32_t y);
// The nearest walkable point along 16 rays of 200 steps of 5 pixels. False
// (and the start point) when no ray meets a walk triangle.
bool FindNearestWalkablePoint(int32_t x, int32_t y, int16_t& outX, int16_t& outY);

// Path editing; indices outside the path are ignored.
void RemovePathPoint(int32_t i);
void RemovePathPoints(int32_t from, int32_t to);  // inclusive; none when to < from
// Inserts detourPoints after path index `after` (-1: at the front). False,
// with the path unchanged, when they do not fit.
bool InsertDetourPoints(int32_t after);
void SimplifyPath();

// Steps of PlanPath.
bool FindFirstObstacleCrossing(int32_t i, int16_t& obstacle, int16_t& edge, int16_t& x, int16_t& y);
bool FindObstacleExit(int32_t i, int32_t o, int32_t edgeIn, int16_t& segment, int16_t& edge, int16_t& x,
                      int16_t& y);
void NearestObstacleEdgeExit(int32_t index, int32_t o, int16_t& x, int16_t& y);
int32_t BuildDetourForward(int32_t o, int32_t edgeIn, PathPoint entry, int32_t edgeOut, PathPoint exit);
int32_t BuildDetourBackward(int32_t o, int32_t edgeIn, PathPoint entry, int32_t edgeOut, PathPoint exit);
void BuildShorterDetour(int32_t o, int32_t edgeIn, PathPoint entry, int32_t edgeOut, PathPoint exit);
// Mode 0: walks ordered by scripts; mode 1: clicks and stepping aside (a
// target inside an obstacle then empties the path).
void PlanPath(int32_t mode);

// Clears the path, the detour and the search state.
void ResetPath();
