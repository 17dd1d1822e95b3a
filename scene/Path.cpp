/*
 * Finds a walking route over overlapping walk triangles and then reshapes it around obstacle
 * quads. FindPath runs a depth-first branch-and-bound search: from each point it enters every free
 * triangle holding that point, tries the goal, then the spots where the straight line to the goal
 * leaves the triangle, then the spots where the triangle meets overlapping ones. The search shares
 * global state: the branch stack with its running lengths, the in-use flags and the best length so
 * far, plus a pair cache that one generation number makes valid for a single FindPath. PlanPath
 * edits the finished pathPoints in place, and its steps share detourPoints and lastDetourObstacle.
 */
#include "scene/Path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Geometry.h"
#include "scene/GameClock.h"

// Overwritten whole by KeepBestPath each time a branch reaches the goal, then edited in place by
// PlanPath's steps.
PathPoint pathPoints[MAX_PATH_POINTS];
int16_t pathPointCount = 0;

// Stack of the branch being explored; searchDepth is its size, and PushPoint and the pops in
// SearchFrom move it.
PathPoint searchPoints[MAX_PATH_POINTS];
int16_t searchDepth = 0;
// Entry d is the distance from branch point d-1 to point d; entry 0 is never written or read.
int32_t segmentLengths[MAX_PATH_POINTS];
int32_t bestPathLength = NO_PATH_LENGTH;
// Counts kept paths in one FindPath; once it is nonzero the deadline alone ends the search.
int32_t pathsFound = 0;
PathPoint searchGoal;
int32_t searchDeadline = 0;
// A triangle is 1 while it is on the current branch, so a branch never re-enters it; every set is
// undone on backtrack.
int32_t triangleInUse[MAX_WALK_TRIANGLES];

int32_t (*pathTickSource)() = nullptr;

// Holds at most MAX_DETOUR_POINTS points; AddDetourPoint drops any beyond that.
PathPoint detourPoints[MAX_DETOUR_POINTS];
int16_t detourPointCount = 0;
int16_t lastDetourObstacle = -1;

namespace {

// Bounding boxes of the walk triangles, valid during one FindPath.
struct Box {
    int16_t minX, minY, maxX, maxY;
};
Box triangleBox[MAX_WALK_TRIANGLES];

// The relaxed load reads the counter atomically, with no ordering of other memory.
int32_t Ticks() { return pathTickSource ? pathTickSource() : scrollTickCount.load(std::memory_order_relaxed); }

// Clamping keeps a negative or oversized elementCount from indexing past the element arrays: -3
// gives no loop passes, and any count above MAX_ELEMENTS gives MAX_ELEMENTS.
int32_t ElementTotal() { return std::clamp<int32_t>(elementCount, 0, MAX_ELEMENTS); }

// k & 3 wraps the corner index, so Corner(e, 4) is corner 0 and callers can take Corner(e, k + 1)
// to close the quad. Corners are stored relative to the element's position.
PathPoint Corner(int32_t e, int32_t k) {
    const PathPoint& c = obstacleQuads[e].corners[k & 3];
    return MakePoint(elementX[e] + c.x, elementY[e] + c.y);
}

// The x test uses only p[0] and p[2], so the points must be ordered by x. The y test reads
// walkTriangleYRange, so ComputeWalkTriangleYRanges must have run first. Inside means being on the
// proper side of the long edge p0-p2 and of both short edges, and which side is proper depends on
// where the middle point lies.
bool TriangleHolds(int32_t i, int32_t x, int32_t y) {
    const PathPoint* p = walkTriangles[i].points;
    if (x < p[0].x || x > p[2].x) return false;
    if (y < walkTriangleYRange[i].minY || y > walkTriangleYRange[i].maxY) return false;
    if (!IsOnOrBelowLine(p[1].x, p[1].y, p[0].x, p[0].y, p[2].x, p[2].y)) {
        // Middle point above the long edge.
        return !IsOnOrBelowLine(x, y, p[0].x, p[0].y, p[2].x, p[2].y) &&
               IsOnOrBelowLine(x, y, p[0].x, p[0].y, p[1].x, p[1].y) &&
               IsOnOrBelowLine(x, y, p[1].x, p[1].y, p[2].x, p[2].y);
    }
    // Middle point on or below the long edge: inside means on or below the long edge and strictly
    // above both short edges.
    return IsOnOrBelowLine(x, y, p[0].x, p[0].y, p[2].x, p[2].y) &&
           !IsOnOrBelowLine(x, y, p[0].x, p[0].y, p[1].x, p[1].y) &&
           !IsOnOrBelowLine(x, y, p[1].x, p[1].y, p[2].x, p[2].y);
}

// The comparisons are inclusive, so boxes that only share an edge still overlap and touching
// triangles get paired.
bool BoxesOverlap(const Box& a, const Box& b) {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// Running branch lengths: branchLength[d] is the length of positions 1..d.
int32_t branchLength[MAX_PATH_POINTS];

// Updates branchLength incrementally, so the pruning test costs one addition instead of a sum.
// Example: pushing (0,0), (3,4) and (6,8) gives segmentLengths 5 and 5 and branchLength[2] = 10.
// There is no bounds check; SearchFrom stops before depth MAX_PATH_POINTS - 1.
void PushPoint(PathPoint p) {
    if (searchDepth > 0) {
        segmentLengths[searchDepth] = PointDistance(searchPoints[searchDepth - 1], p);
        branchLength[searchDepth] = branchLength[searchDepth - 1] + segmentLengths[searchDepth];
    } else {
        branchLength[0] = 0;
    }
    searchPoints[searchDepth] = p;
    ++searchDepth;
}

double Length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// Corner k of obstacle o moved away from the obstacle's centre.
PathPoint PushedCorner(int32_t o, int32_t k) {
    const PathPoint c = Corner(o, k);
    const int32_t dx = c.x - (elementX[o] + obstacleCentreX[o]);
    const int32_t dy = c.y - (elementY[o] + obstacleCentreY[o]);
    // A corner that rounds onto the centre has no direction and comes back unmoved, which also
    // avoids dividing by zero.
    const int32_t len = RoundToI32(Length(dx, dy));
    if (len == 0) return c;
    const float s = PerspectiveScale(c.x, c.y);
    // Pushes 50 * s pixels along the unit direction from the centre. Example: dx 30, dy 40, len 50
    // and s 0.2 give a push of (6, 8).
    const float px = static_cast<float>(dx) * 50.0f * s / static_cast<float>(len);
    const float py = static_cast<float>(dy) * 50.0f * s / static_cast<float>(len);
    return MakePoint(TruncToI16(static_cast<float>(c.x) + px), TruncToI16(static_cast<float>(c.y) + py));
}

// Sums the leg lengths and adds 2000 for each point after the entry that lies on no walk triangle,
// so a detour that stays on walkable ground wins unless both leave it.
int32_t DetourCost() {
    int32_t cost = 0;
    for (int32_t i = 1; i < detourPointCount; ++i) {
        cost += PointDistance(detourPoints[i - 1], detourPoints[i]);
        if (FindWalkTriangle(detourPoints[i].x, detourPoints[i].y, 0) == 0) cost += 2000;
    }
    return cost;
}

// An entry, at most four corners and an exit make six points, well under the capacity.
void AddDetourPoint(PathPoint p) {
    if (detourPointCount < MAX_DETOUR_POINTS) detourPoints[detourPointCount++] = p;
}

}  // namespace

// Values outside the int16_t range do not survive the narrowing.
PathPoint MakePoint(int32_t x, int32_t y) {
    return PathPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

void SwapPoints(PathPoint& a, PathPoint& b) { std::swap(a, b); }

int32_t PointDistance(PathPoint a, PathPoint b) { return Distance(a.x, a.y, b.x, b.y); }

// Each product is nonnegative exactly when p lies between a and b on that axis, in either order
// and including the ends. Example: p.x 5, a.x 8, b.x 2 gives (-3)(-3) = 9. The products are
// widened to int64_t because two int16_t differences can overflow int32_t.
bool IsPointInSegmentBox(PathPoint p, PathPoint a, PathPoint b) {
    return static_cast<int64_t>(p.x - a.x) * (b.x - p.x) >= 0 && static_cast<int64_t>(p.y - a.y) * (b.y - p.y) >= 0;
}

PathPoint IntersectSegments(PathPoint a, PathPoint b, PathPoint c, PathPoint d) {
    // Writes the line through p and q as y = m x + n. A vertical segment gets dx 1/256 and so
    // becomes a very steep line.
    auto line = [](PathPoint p, PathPoint q, float& m, float& n) {
        float dx = static_cast<float>(p.x - q.x);
        if (dx == 0.0f) dx = 1.0f / 256.0f;
        m = static_cast<float>(p.y - q.y) / dx;
        n = (static_cast<float>(p.x) * q.y - static_cast<float>(p.y) * q.x) / dx;
    };
    float m1, q1, m2, q2;
    line(a, b, m1, q1);
    line(c, d, m2, q2);
    // Equal slopes, whether parallel or collinear, report no crossing.
    if (m1 == m2) return MakePoint(-1, -1);
    // Solving m1 x + q1 = m2 x + q2 gives this x; y is m1 x + q1 written over the same
    // denominator.
    const float x = (q1 - q2) / (m2 - m1);
    const float y = (m2 * q1 - m1 * q2) / (m2 - m1);
    const PathPoint p = MakePoint(TruncToI16(x), TruncToI16(y));
    // The truncated crossing must lie in the boxes of both segments. Callers treat any negative x
    // as no crossing.
    if (IsPointInSegmentBox(p, a, b) && IsPointInSegmentBox(p, c, d)) return p;
    return MakePoint(-1, -1);
}

namespace {

// The part of MergeCrossingPoints that does not depend on `from`.
void PullAndDropNear(PathPoint* points, int32_t& n) {
    if (n <= 0) return;
    int32_t sx = 0, sy = 0;
    for (int32_t i = 0; i < n; ++i) {
        sx += points[i].x;
        sy += points[i].y;
    }
    PathPoint merged[16];
    int32_t kept = 0;
    for (int32_t i = 0; i < n && kept < 16; ++i) {
        const PathPoint q = MakePoint((sx + 20 * points[i].x) / (n + 20), (sy + 20 * points[i].y) / (n + 20));
        bool near = false;
        for (int32_t j = 0; j < kept && !near; ++j) near = PointDistance(merged[j], q) <= 2;
        if (!near) merged[kept++] = q;
    }
    n = kept;
    std::copy(merged, merged + kept, points);
}

// Makes a single bubble pass, which puts the farthest point last without fully sorting. Example:
// distances 5, 3, 1 become 3, 1, 5.
void OrderFrom(PathPoint* points, PathPoint from, int32_t n) {
    for (int32_t i = 0; i + 1 < n; ++i)
        if (PointDistance(points[i + 1], from) < PointDistance(points[i], from)) SwapPoints(points[i], points[i + 1]);
}

// The walk triangles holding a point, in index order.
struct TriangleList {
    // Indices are stored as uint8_t, so they must stay below 256.
    uint8_t index[MAX_WALK_TRIANGLES];
    int32_t count;
};

// FindWalkTriangle returns index + 1, so subtracting 1 gives the index, and its 0 for none ends
// the loop at -1. Each later scan starts one past the previous hit.
void TrianglesHolding(PathPoint p, TriangleList& list) {
    list.count = 0;
    for (int32_t t = FindWalkTriangle(p.x, p.y, 0) - 1; t >= 0; t = FindWalkTriangle(p.x, p.y, t + 1) - 1)
        list.index[list.count++] = static_cast<uint8_t>(t);
}

// A candidate point with the triangles that hold it.
struct Candidate {
    PathPoint point;
    int32_t memberStart;  // into memberPool; -1 when not stored
    int32_t memberCount;
};

// The tidied candidates of a triangle pair depend on the two triangles only,
// so one search computes each pair once. What does not fit the pools is
// computed again at every use.
constexpr int32_t PAIR_POOL = 16384;
constexpr int32_t MEMBER_POOL = 65536;
struct PairEntry {
    uint32_t generation;  // valid when equal to pairGeneration
    int32_t start;
    int32_t count;
};
// Indexed by ordered pair, so (t, j) and (j, t) are cached separately.
PairEntry pairCache[MAX_WALK_TRIANGLES][MAX_WALK_TRIANGLES];
Candidate pairPool[PAIR_POOL];
int32_t pairPoolUsed = 0;
uint8_t memberPool[MEMBER_POOL];
int32_t memberPoolUsed = 0;
// Starting at 1 means zero-filled entries never look valid.
uint32_t pairGeneration = 1;

// Bumping the generation invalidates every entry at once. Only when it wraps to 0 are the entries
// zeroed and the count restarted at 1, so no stale generation can match.
void ClearPairCache() {
    if (++pairGeneration == 0) {
        for (auto& row : pairCache)
            for (auto& entry : row) entry.generation = 0;
        pairGeneration = 1;
    }
    pairPoolUsed = 0;
    memberPoolUsed = 0;
}

// Candidate points of triangles t and j: the points of j in t, then per point
// k of t that point when it lies in j and the crossings of t's edge k with
// j's edges; pulled together and thinned.
int32_t PairCandidates(int32_t t, int32_t j, Candidate* out) {
    // A hit copies the stored candidates, and their member ranges in memberPool stay valid until
    // the next ClearPairCache.
    const PairEntry& entry = pairCache[t][j];
    if (entry.generation == pairGeneration) {
        std::copy(pairPool + entry.start, pairPool + entry.start + entry.count, out);
        return entry.count;
    }
    const PathPoint* tp = walkTriangles[t].points;
    const PathPoint* jp = walkTriangles[j].points;
    PathPoint cand[16];
    int32_t count = 0;  // 3 + 3 points and 9 crossings at most
    for (int32_t k = 0; k < 3; ++k)
        if (TriangleHolds(t, jp[k].x, jp[k].y)) cand[count++] = jp[k];
    for (int32_t k = 0; k < 3; ++k) {
        if (TriangleHolds(j, tp[k].x, tp[k].y)) cand[count++] = tp[k];
        for (int32_t l = 0; l < 3; ++l) {
            const PathPoint x = IntersectSegments(tp[k], tp[(k + 1) % 3], jp[l], jp[(l + 1) % 3]);
            if (x.x >= 0) cand[count++] = x;
        }
    }
    // Thins to at most 16 points, which fits the caller's 16-slot array.
    PullAndDropNear(cand, count);
    for (int32_t c = 0; c < count; ++c) {
        out[c] = Candidate{cand[c], -1, 0};
        TriangleList list;
        TrianglesHolding(cand[c], list);
        // A candidate whose triangle list does not fit keeps memberStart -1, and SearchFrom then
        // looks its triangles up again.
        if (memberPoolUsed + list.count <= MEMBER_POOL) {
            std::copy(list.index, list.index + list.count, memberPool + memberPoolUsed);
            out[c].memberStart = memberPoolUsed;
            out[c].memberCount = list.count;
            memberPoolUsed += list.count;
        }
    }
    // The pair is recorded only when all its candidates fit; otherwise it is computed again at its
    // next use.
    if (pairPoolUsed + count <= PAIR_POOL) {
        pairCache[t][j] = PairEntry{pairGeneration, pairPoolUsed, count};
        std::copy(out, out + count, pairPool + pairPoolUsed);
        pairPoolUsed += count;
    }
    return count;
}

// The same single pass as the PathPoint form, moving each point together with its member range.
void OrderFrom(Candidate* c, PathPoint from, int32_t n) {
    for (int32_t i = 0; i + 1 < n; ++i)
        if (PointDistance(c[i + 1].point, from) < PointDistance(c[i].point, from)) std::swap(c[i], c[i + 1]);
}

// Declared ahead because the one-point form and SearchPathFrom call it before its definition.
void SearchFrom(PathPoint p, const uint8_t* triangles, int32_t triangleCount);

void SearchFrom(PathPoint p) {
    TriangleList list;
    TrianglesHolding(p, list);
    SearchFrom(p, list.index, list.count);
}

}  // namespace

void MergeCrossingPoints(PathPoint* points, PathPoint from, int32_t& n) {
    PullAndDropNear(points, n);
    OrderFrom(points, from, n);
}

// Returns index + 1 so that 0 can mean none; a negative first counts as 0. Example: a point in
// triangles 2 and 5 gives 3 from first 0, 6 from first 3 and 0 from first 6.
int16_t FindWalkTriangle(int32_t x, int32_t y, int32_t first) {
    const int32_t n = WalkTriangleTotal();
    for (int32_t i = std::max<int32_t>(first, 0); i < n; ++i)
        if (TriangleHolds(i, x, y)) return static_cast<int16_t>(i + 1);
    return 0;
}

// Starts at 1 because PushPoint never writes segmentLengths[0]; the result equals
// branchLength[searchDepth - 1].
int32_t PathStackLength() {
    int32_t sum = 0;
    for (int32_t i = 1; i < searchDepth; ++i) sum += segmentLengths[i];
    return sum;
}

// Reached only after the bound test, so each kept path is strictly shorter than the one before.
void KeepBestPath() {
    std::copy(searchPoints, searchPoints + searchDepth, pathPoints);
    pathPointCount = searchDepth;
    bestPathLength = PathStackLength();
    ++pathsFound;
}

void SearchPathFrom(PathPoint p) { SearchFrom(p); }

namespace {

void SearchFrom(PathPoint p, const uint8_t* triangles, int32_t triangleCount) {
    // Subtracting as unsigned keeps the lateness right when the tick counter wraps.
    const int32_t late = static_cast<int32_t>(static_cast<uint32_t>(Ticks()) -
                                              static_cast<uint32_t>(searchDeadline));
    // With a path kept, the search stops at the deadline; without one, it runs on until
    // PATH_GIVE_UP_TICKS past it.
    if ((pathsFound > 0 && late >= 0) || late >= PATH_GIVE_UP_TICKS) return;
    // A branch holds at most MAX_PATH_POINTS - 1 points, so that the goal
    // still fits when it is appended.
    if (searchDepth >= MAX_PATH_POINTS - 1) return;
    PushPoint(p);
    // The branch length plus the straight distance to the goal is a lower bound. Example: branch
    // 300, straight 150 and best 420 give 450, so the branch is pruned. The pop leaves a stale
    // branchLength entry, which the next push overwrites.
    if (branchLength[searchDepth - 1] + PointDistance(p, searchGoal) >= bestPathLength) {
        --searchDepth;
        return;
    }
    const int32_t n = WalkTriangleTotal();
    for (int32_t ti = 0; ti < triangleCount; ++ti) {
        const int32_t t = triangles[ti];
        if (triangleInUse[t]) continue;
        triangleInUse[t] = 1;
        // The first triangle at or after t holding the goal is t itself.
        if (TriangleHolds(t, searchGoal.x, searchGoal.y)) {
            PushPoint(searchGoal);
            KeepBestPath();
            --searchDepth;
            triangleInUse[t] = 0;
            // The straight leg from p is its shortest continuation, so p's other triangles are not
            // tried.
            break;
        }
        const PathPoint* tp = walkTriangles[t].points;
        // Where the straight line to the goal leaves the triangle: searched
        // once for each free triangle holding the crossing.
        for (int32_t k = 0; k < 3; ++k) {
            const PathPoint x = IntersectSegments(p, searchGoal, tp[k], tp[(k + 1) % 3]);
            if (x.x < 0) continue;
            TriangleList list;
            TrianglesHolding(x, list);
            for (int32_t u = 0; u < list.count; ++u)
                if (!triangleInUse[list.index[u]]) SearchFrom(x, list.index, list.count);
        }
        // Where the triangle touches or overlaps another one.
        for (int32_t j = 0; j < n; ++j) {
            // The cheap box test skips pairs that cannot share points before PairCandidates runs.
            if (triangleInUse[j] || !BoxesOverlap(triangleBox[t], triangleBox[j])) continue;
            Candidate cand[16];
            const int32_t count = PairCandidates(t, j, cand);
            if (count == 0) continue;
            // Puts the candidate farthest from p last before the candidates are searched.
            OrderFrom(cand, p, count);
            for (int32_t c = 0; c < count; ++c) {
                if (cand[c].memberStart >= 0)
                    SearchFrom(cand[c].point, memberPool + cand[c].memberStart, cand[c].memberCount);
                else
                    SearchFrom(cand[c].point);
            }
        }
        // Frees t on backtrack so that other branches may pass through it.
        triangleInUse[t] = 0;
    }
    --searchDepth;
}

}  // namespace

bool FindPath(PathPoint from, PathPoint to) {
    // Must come first, because the boxes below and every TriangleHolds read the y ranges.
    ComputeWalkTriangleYRanges();
    const int32_t n = WalkTriangleTotal();
    for (int32_t i = 0; i < n; ++i) {
        const PathPoint* p = walkTriangles[i].points;
        triangleBox[i] = Box{MinI16(p[0].x, MinI16(p[1].x, p[2].x)), walkTriangleYRange[i].minY,
                             MaxI16(p[0].x, MaxI16(p[1].x, p[2].x)), walkTriangleYRange[i].maxY};
    }
    bestPathLength = NO_PATH_LENGTH;
    pathsFound = 0;
    searchDepth = 0;
    pathPointCount = 0;
    searchGoal = to;
    std::memset(triangleInUse, 0, sizeof triangleInUse);
    ClearPairCache();
    searchDeadline = static_cast<int32_t>(static_cast<uint32_t>(Ticks()) + PATH_SEARCH_TICKS);
    // A target on no triangle fails at once, with pathPointCount already 0.
    if (FindWalkTriangle(to.x, to.y, 0) == 0) return false;
    SearchPathFrom(from);
    // Backward: only a strictly shorter path replaces the forward one.
    searchGoal = from;
    if (FindWalkTriangle(from.x, from.y, 0) != 0) {
        // The forward length stays the bound, so the backward search keeps only strictly shorter
        // paths. The deadline and pathsFound are not reset, so the backward search runs on the
        // same budget.
        const int32_t forward = bestPathLength;
        SearchPathFrom(to);
        // Reversing the backward path keeps point 0 as the start.
        if (bestPathLength < forward)
            for (int32_t i = 0; i < pathPointCount / 2; ++i) SwapPoints(pathPoints[i], pathPoints[pathPointCount - 1 - i]);
    }
    return pathPointCount > 0;
}

// Larger y counts as below. A vertical line gets slope (y2 - y1) * 1e7, which keeps its sign.
// Example: the line (0,0)-(10,10) has m 1, so (5,7) gives 7 >= 5, true.
bool IsOnOrBelowLine(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const float m = x2 == x1 ? static_cast<float>(y2 - y1) * 10000000.0f
                             : static_cast<float>(y2 - y1) / static_cast<float>(x2 - x1);
    return static_cast<float>(y - y1) >= m * static_cast<float>(x - x1);
}

// True when y is at or above every corner's y; an out-of-range e gives false.
bool IsAboveAllObstacleCorners(int32_t y, int32_t e) {
    if (e < 0 || e >= MAX_ELEMENTS) return false;
    for (int32_t k = 0; k < 4; ++k)
        if (y > Corner(e, k).y) return false;
    return true;
}

bool IsBelowAllObstacleCorners(int32_t y, int32_t e) {
    if (e < 0 || e >= MAX_ELEMENTS) return false;
    for (int32_t k = 0; k < 4; ++k)
        if (y < Corner(e, k).y) return false;
    return true;
}

// Edges running left to right (a.x < b.x) are the ones IsPointInObstacle treats as the top
// boundary. A point strictly above any of them counts.
bool IsAboveObstacleTop(int32_t x, int32_t y, int32_t e) {
    if (e < 0 || e >= MAX_ELEMENTS) return false;
    for (int32_t k = 0; k < 4; ++k) {
        const PathPoint a = Corner(e, k), b = Corner(e, k + 1);
        if (a.x < b.x && !IsOnOrBelowLine(x, y, a.x, a.y, b.x, b.y)) return true;
    }
    return false;
}

bool IsBelowObstacleBottom(int32_t x, int32_t y, int32_t e) {
    if (e < 0 || e >= MAX_ELEMENTS) return false;
    for (int32_t k = 0; k < 4; ++k) {
        const PathPoint a = Corner(e, k), b = Corner(e, k + 1);
        if (b.x < a.x && IsOnOrBelowLine(x, y, b.x, b.y, a.x, a.y)) return true;
    }
    return false;
}

// Inside means on or below every left-to-right edge and strictly above every other edge. As a meet
// of half-planes, this matches the quad only when its corners are convex.
bool IsPointInObstacle(int32_t x, int32_t y, int32_t e) {
    if (e < 0 || e >= MAX_ELEMENTS) return false;
    for (int32_t k = 0; k < 4; ++k) {
        const PathPoint a = Corner(e, k), b = Corner(e, k + 1);
        if (a.x < b.x) {
            if (!IsOnOrBelowLine(x, y, a.x, a.y, b.x, b.y)) return false;
        } else if (IsOnOrBelowLine(x, y, b.x, b.y, a.x, a.y)) {
            return false;
        }
    }
    return true;
}

// Obstacles are tried in index order, and the first active one holding the point wins.
bool FindObstacleAtPoint(int32_t x, int32_t y, int16_t* index) {
    const int32_t n = ElementTotal();
    for (int32_t e = 0; e < n; ++e)
        if (obstacleActive[e] && IsPointInObstacle(x, y, e)) {
            if (index) *index = static_cast<int16_t>(e);
            return true;
        }
    return false;
}

bool IntersectPathWithObstacleEdge(int32_t i, int32_t e, int32_t k, int16_t& x, int16_t& y) {
    // Edge k runs from corner k to corner k + 1, with Corner wrapping 4 back to 0.
    if (i < 0 || i + 1 >= pathPointCount || e < 0 || e >= MAX_ELEMENTS) return false;
    const PathPoint a = Corner(e, k), b = Corner(e, k + 1);
    const PathPoint p = pathPoints[i], q = pathPoints[i + 1];
    // A vertical line is tilted by one pixel.
    const float ax = a.x, ay = a.y, bx = b.x == a.x ? b.x + 1.0f : b.x, by = b.y;
    const float px = p.x, py = p.y, qx = q.x == p.x ? q.x + 1.0f : q.x, qy = q.y;
    const float mEdge = (by - ay) / (bx - ax);
    const float qEdge = by - mEdge * bx;
    const float mPath = (qy - py) / (qx - px);
    const float qPath = qy - mPath * qx;
    if (mEdge == mPath) return false;  // parallel
    const float cx = (qPath - qEdge) / (mEdge - mPath);
    const float cy = mEdge * cx + qEdge;
    // The crossing x must lie within both segments' x ranges; y follows from x on either line.
    if (cx < std::min(ax, bx) || cx > std::max(ax, bx) || cx < std::min(px, qx) || cx > std::max(px, qx))
        return false;
    x = TruncToI16(cx);
    y = TruncToI16(cy);
    return true;
}

// Steps of 4 pixels along the line from the start. Example: length 10 gives 2 samples, at 0 and 4;
// a line shorter than 4 is clear without any test.
bool IsLineOfSightClear(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t n = Distance(x0, y0, x1, y1);
    const int32_t samples = n / 4;
    if (samples == 0) return true;
    const float sx = static_cast<float>(x1 - x0) * 4.0f / static_cast<float>(n);
    const float sy = static_cast<float>(y1 - y0) * 4.0f / static_cast<float>(n);
    for (int32_t i = 0; i < samples; ++i) {
        const int16_t px = TruncToI16(static_cast<float>(x0) + static_cast<float>(i) * sx);
        const int16_t py = TruncToI16(static_cast<float>(y0) + static_cast<float>(i) * sy);
        if (FindObstacleAtPoint(px, py, nullptr)) return false;
        if (FindWalkTriangle(px, py, 0) == 0) return false;
    }
    return true;
}

float PerspectiveScale(int32_t x, int32_t y) {
    (void)x;
    const float num = static_cast<float>(y - horizonY) * perspectiveK;
    const float den = static_cast<float>(perspectiveRefY - horizonY);
    // A reference y on the horizon gives the limits the infinite quotient would.
    float s = den != 0.0f ? num / den : (num > 0.0f ? 1.0f : 0.1f);
    if (!(s <= 1.0f)) s = 1.0f;
    if (!(s >= 0.1f)) s = 0.1f;
    return s / 3.0f;
}

bool FindNearestWalkablePoint(int32_t x, int32_t y, int16_t& outX, int16_t& outY) {
    const double pi = 3.141592;
    int32_t best = 200;
    double bestX = 0.0, bestY = 0.0;
    bool found = false;
    // Sixteen rays 23 degrees apart, x stepping by sin and y by cos, so angle 0 points along +y.
    // Each hit lowers best, so later rays search only closer steps and ties keep the earlier ray.
    // Example: a hit at step 12 limits later rays to steps 0 to 11. A walkable start returns
    // itself at step 0.
    for (int32_t a = 0; a <= 345; a += 23) {
        const double r = a * pi / 180.0;
        const double sx = 5.0 * std::sin(r), sy = 5.0 * std::cos(r);
        for (int32_t i = 0; i < best; ++i) {
            const int16_t px = TruncToI16(x + i * sx), py = TruncToI16(y + i * sy);
            if (FindWalkTriangle(px, py, 0) != 0) {
                best = i;
                bestX = sx;
                bestY = sy;
                found = true;
                break;
            }
        }
    }
    if (!found) {
        outX = TruncToI16(x);
        outY = TruncToI16(y);
        return false;
    }
    outX = TruncToI16(x + best * bestX);
    outY = TruncToI16(y + best * bestY);
    return true;
}

void RemovePathPoint(int32_t i) { RemovePathPoints(i, i); }

// Indices are clamped to the path. Example: with 10 points, removing 3 to 5 moves 6 to 9 down to 3
// and leaves 7 points.
void RemovePathPoints(int32_t from, int32_t to) {
    from = std::max<int32_t>(from, 0);
    to = std::min<int32_t>(to, pathPointCount - 1);
    if (to < from) return;
    std::copy(pathPoints + to + 1, pathPoints + pathPointCount, pathPoints + from);
    pathPointCount = static_cast<int16_t>(pathPointCount - (to - from + 1));
}

bool InsertDetourPoints(int32_t after) {
    if (after < -1 || after >= pathPointCount || detourPointCount < 0) return false;
    if (pathPointCount + detourPointCount > MAX_PATH_POINTS) return false;
    // copy_backward because the ranges overlap while moving right. Example: 5 points, after 1 and
    // 3 detour points: points 2 to 4 go to 5 to 7, the detour fills 2 to 4 and the count becomes
    // 8.
    std::copy_backward(pathPoints + after + 1, pathPoints + pathPointCount,
                       pathPoints + pathPointCount + detourPointCount);
    std::copy(detourPoints, detourPoints + detourPointCount, pathPoints + after + 1);
    pathPointCount = static_cast<int16_t>(pathPointCount + detourPointCount);
    return true;
}

// Drops the middle of any triple whose PointLineDistance is below 6, then rescans from the start
// until no triple qualifies. The first and last points are never removed.
void SimplifyPath() {
    bool removed = true;
    while (removed) {
        removed = false;
        for (int32_t i = 0; i + 2 < pathPointCount; ++i) {
            const PathPoint a = pathPoints[i], m = pathPoints[i + 1], b = pathPoints[i + 2];
            if (PointLineDistance(m.x, m.y, a.x, a.y, b.x, b.y) < 6) {
                RemovePathPoint(i + 1);
                removed = true;
                break;
            }
        }
    }
}

// Keeps the nearest crossing of leg i, among crossings under 2000 pixels away, with any edge of
// any element except lastDetourObstacle.
bool FindFirstObstacleCrossing(int32_t i, int16_t& obstacle, int16_t& edge, int16_t& x, int16_t& y) {
    if (i < 0 || i + 1 >= pathPointCount) return false;
    const PathPoint p = pathPoints[i];
    int32_t nearest = 2000;
    bool found = false;
    int16_t cx = 0, cy = 0;
    const int32_t n = ElementTotal();
    for (int32_t e = 0; e < n; ++e) {
        if (e == lastDetourObstacle) continue;
        for (int32_t k = 0; k < 4; ++k) {
            int16_t ix, iy;
            if (!IntersectPathWithObstacleEdge(i, e, k, ix, iy)) continue;
            const int32_t dist = RoundToI32(Length(ix - p.x, iy - p.y));
            if (dist < nearest) {
                nearest = dist;
                found = true;
                obstacle = static_cast<int16_t>(e);
                edge = static_cast<int16_t>(k);
                cx = ix;
                cy = iy;
            }
        }
    }
    if (!found) return false;
    // Step back toward point i, out of the obstacle.
    const float s = PerspectiveScale(cx, cy);
    const int32_t ddx = p.x - cx, ddy = p.y - cy;
    // x moves 50 * s toward point i.
    x = RoundToI16(ddx > 0 ? cx + 50.0f * s : cx - 50.0f * s);
    // A vertical segment has no slope and gets no y push; a steep one is
    // pushed no farther than back to point i.
    float push = 0.0f;
    if (ddx != 0) {
        const float m = static_cast<float>(ddy) / static_cast<float>(ddx);
        // The y push is 50 * s * |round(slope)|, capped at |ddy|. Example: s 0.2, ddx 10 and ddy
        // 25 give a slope of 2.5, which rounds to 3, so the push is 30, capped to 25; x is cx + 10
        // and y is cy + 25.
        push = std::min(50.0f * s * std::fabs(std::round(m)), static_cast<float>(std::abs(ddy)));
    }
    y = RoundToI16(ddy > 0 ? cy + push : cy - push);
    return true;
}

bool FindObstacleExit(int32_t i, int32_t o, int32_t edgeIn, int16_t& segment, int16_t& edge, int16_t& x,
                      int16_t& y) {
    if (i < 0) return false;
    // Takes the first crossing in leg-then-edge order rather than the nearest one, skipping the
    // entry edge on leg i. The returned segment tells PlanPath which points the detour replaces.
    for (int32_t j = i; j + 1 < pathPointCount; ++j) {
        for (int32_t k = 0; k < 4; ++k) {
            if (j == i && k == edgeIn) continue;
            int16_t cx, cy;
            if (!IntersectPathWithObstacleEdge(j, o, k, cx, cy)) continue;
            // Step on, away from point j, out of the obstacle.
            const PathPoint p = pathPoints[j], next = pathPoints[j + 1];
            const float s = PerspectiveScale(cx, cy);
            const int32_t ddx = p.x - cx, ddy = p.y - cy;
            x = TruncToI16(ddx > 0 ? cx - 50.0f * s : cx + 50.0f * s);
            float push = 0.0f;
            if (ddx != 0) {
                const float m = static_cast<float>(ddy) / static_cast<float>(ddx);
                // Like the entry step but away from point j: it truncates the slope and caps the
                // push at the next point's y distance. Example: s 0.2, ddx -10 and ddy -25 give a
                // slope of 2.5, truncated to 2, so the push is 20; x is cx + 10 and y is cy + 20.
                push = std::min(50.0f * s * std::fabs(std::trunc(m)), static_cast<float>(std::abs(next.y - cy)));
            }
            y = TruncToI16(ddy > 0 ? cy - push : cy + push);
            segment = static_cast<int16_t>(j);
            edge = static_cast<int16_t>(k);
            return true;
        }
    }
    return false;
}

void NearestObstacleEdgeExit(int32_t index, int32_t o, int16_t& x, int16_t& y) {
    const PathPoint p = pathPoints[std::clamp<int32_t>(index, 0, MAX_PATH_POINTS - 1)];
    x = p.x;
    y = p.y;
    // Picks the edge whose line is nearest, below 1000; if none qualifies, the point stays as it
    // is.
    int32_t best = 1000, edge = -1;
    for (int32_t k = 0; k < 4; ++k) {
        const PathPoint a = Corner(o, k), b = Corner(o, k + 1);
        const int32_t d = PointLineDistance(p.x, p.y, a.x, a.y, b.x, b.y);
        if (d < best) {
            best = d;
            edge = k;
        }
    }
    if (edge < 0) return;
    const PathPoint a = Corner(o, edge), b = Corner(o, edge + 1);
    const int32_t ex = b.x - a.x, ey = b.y - a.y;
    int16_t fx, fy;
    // A perpendicular through p, with direction (-ey, ex), meets the edge line at the foot of p.
    IntersectLines(p.x, p.y, p.x - ey, p.y + ex, a.x, a.y, b.x, b.y, fx, fy);
    // Steps 5 pixels per axis by the signs of the edge direction.
    x = TruncToI16(ey > 0 ? fx + 5 : fx - 5);
    y = TruncToI16(ex < 0 ? fy + 5 : fy - 5);
}

int32_t BuildDetourForward(int32_t o, int32_t edgeIn, PathPoint entry, int32_t edgeOut, PathPoint exit) {
    detourPointCount = 0;
    AddDetourPoint(entry);
    // Walks the corners upward from the end of the entry edge to the start of the exit edge, at
    // most four of them. Example: edgeIn 1 and edgeOut 3 give corners 2 and 3.
    for (int32_t c = (edgeIn + 1) & 3, steps = 0; steps < 4; c = (c + 1) & 3, ++steps) {
        AddDetourPoint(PushedCorner(o, c));
        if (c == (edgeOut & 3)) break;
    }
    AddDetourPoint(exit);
    return DetourCost();
}

int32_t BuildDetourBackward(int32_t o, int32_t edgeIn, PathPoint entry, int32_t edgeOut, PathPoint exit) {
    detourPointCount = 0;
    AddDetourPoint(entry);
    // Walks the corners downward from the start of the entry edge to the end of the exit edge.
    // Example: edgeIn 1 and edgeOut 3 give corners 1 and 0.
    for (int32_t c = edgeIn & 3, steps = 0; steps < 4; c = (c + 3) & 3, ++steps) {
        AddDetourPoint(PushedCorner(o, c));
        if (c == ((edgeOut + 1) & 3)) break;
    }
    AddDetourPoint(exit);
    return DetourCost();
}

void BuildShorterDetour(int32_t o, int32_t edgeIn, PathPoint entry, int32_t edgeOut, PathPoint exit) {
    const int32_t forward = BuildDetourForward(o, edgeIn, entry, edgeOut, exit);
    const int32_t backward = BuildDetourBackward(o, edgeIn, entry, edgeOut, exit);
    // The backward detour, built last, stays in detourPoints unless the forward one is strictly
    // cheaper, in which case the forward one is rebuilt; ties go backward.
    if (forward < backward) BuildDetourForward(o, edgeIn, entry, edgeOut, exit);
}

void PlanPath(int32_t mode) {
    SimplifyPath();
    if (pathPointCount <= 0) return;
    bool startMoved = false, targetMoved = false;
    PathPoint start{}, target{};
    int16_t o;
    if (FindObstacleAtPoint(pathPoints[0].x, pathPoints[0].y, &o)) {
        start = pathPoints[0];
        startMoved = true;
        // NearestObstacleEdgeExit writes straight into point 0; the original start is kept and put
        // back at the front at the end.
        NearestObstacleEdgeExit(0, o, pathPoints[0].x, pathPoints[0].y);
    }
    const int32_t last = pathPointCount - 1;
    if (FindObstacleAtPoint(pathPoints[last].x, pathPoints[last].y, &o)) {
        if (mode == 1) {
            pathPointCount = 0;
            return;
        }
        target = pathPoints[last];
        targetMoved = true;
        NearestObstacleEdgeExit(last, o, pathPoints[last].x, pathPoints[last].y);
    }
    // Detours leave room for putting back a moved start and target.
    const int32_t room = MAX_PATH_POINTS - (startMoved ? 1 : 0) - (targetMoved ? 1 : 0);
    lastDetourObstacle = -1;
    for (int32_t i = 0; i < pathPointCount - 1; ++i) {
        int16_t obstacle, edgeIn, ex, ey, segment, edgeOut, xx, xy;
        if (!FindFirstObstacleCrossing(i, obstacle, edgeIn, ex, ey)) continue;
        if (!FindObstacleExit(i, obstacle, edgeIn, segment, edgeOut, xx, xy)) continue;
        BuildShorterDetour(obstacle, edgeIn, MakePoint(ex, ey), edgeOut, MakePoint(xx, xy));
        // Removing points i + 1 to segment and adding the detour gives this count. Example: 10
        // points, i 2, segment 4 and 4 detour points give 12.
        if (pathPointCount - (segment - i) + detourPointCount > room) continue;  // does not fit: skipped
        lastDetourObstacle = obstacle;
        RemovePathPoints(i + 1, segment);
        InsertDetourPoints(i);
        // After ++i, the loop resumes at the detour's exit point. Example: i 2 with 4 detour
        // points resumes at 6.
        i = i - 1 + detourPointCount;
    }
    // From each a, the first point b + 2 reached with a clear line makes the points between
    // redundant; b then restarts at a to test the new neighbours.
    for (int32_t a = 0; a < pathPointCount - 2; ++a) {
        int32_t b = a;
        while (b < pathPointCount - 2) {
            const PathPoint p = pathPoints[a], q = pathPoints[b + 2];
            if (IsLineOfSightClear(p.x, p.y, q.x, q.y)) {
                RemovePathPoints(a + 1, b + 1);
                b = a;
            } else {
                ++b;
            }
        }
    }
    // Reinserted after the shortcuts so that they keep the original start and target as ends; room
    // reserved space for both.
    if (startMoved) {
        detourPoints[0] = start;
        detourPointCount = 1;
        InsertDetourPoints(-1);
    }
    if (targetMoved) {
        detourPoints[0] = target;
        detourPointCount = 1;
        InsertDetourPoints(pathPointCount - 1);
    }
}

void ResetPath() {
    pathPointCount = 0;
    searchDepth = 0;
    std::memset(segmentLengths, 0, sizeof segmentLengths);
    std::memset(branchLength, 0, sizeof branchLength);
    bestPathLength = NO_PATH_LENGTH;
    pathsFound = 0;
    searchGoal = PathPoint{};
    searchDeadline = 0;
    std::memset(triangleInUse, 0, sizeof triangleInUse);
    detourPointCount = 0;
    lastDetourObstacle = -1;
}
