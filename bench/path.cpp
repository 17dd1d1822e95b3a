// Path search and planning on the largest walk area a scene holds: 100
// triangles in a comb (a corridor along the top with teeth hanging from it),
// walked from the foot of the first tooth to the foot of the last.
#include <benchmark/benchmark.h>

#include <chrono>

#include "scene/Path.h"
#include "scene/WalkArea.h"

namespace {

constexpr int TEETH = 8;
constexpr int SPINE_RECTS = 10;
constexpr int TOOTH_RECTS = 5;  // 2 * (10 + 8 * 5) = 100 triangles

void AddTriangle(int x1, int y1, int x2, int y2, int x3, int y3) {
    walkTriangles[walkTriangleCount++] =
        WalkTriangle{{MakePoint(x1, y1), MakePoint(x2, y2), MakePoint(x3, y3)}};
}

// Two triangles, points in ascending x; neighbouring rectangles overlap so
// that the search can pass between them.
void AddRect(int x0, int y0, int x1, int y1) {
    AddTriangle(x0, y0, x0, y1, x1, y0);
    AddTriangle(x0, y1, x1, y0, x1, y1);
}

void BuildComb() {
    ResetWalkArea();
    elementCount = 0;
    const int spineStep = 1000 / SPINE_RECTS;
    for (int i = 0; i < SPINE_RECTS; ++i) AddRect(i * spineStep - (i ? 12 : 0), 0, (i + 1) * spineStep, 60);
    const int toothStep = 1000 / TEETH, rectHeight = 400 / TOOTH_RECTS;
    for (int t = 0; t < TEETH; ++t)
        for (int r = 0; r < TOOTH_RECTS; ++r)
            AddRect(t * toothStep + 20, 45 + r * rectHeight - (r ? 12 : 0), t * toothStep + toothStep - 20,
                    45 + (r + 1) * rectHeight);
    ComputeWalkTriangleYRanges();
}

// Obstacles standing on the corridor between the teeth.
void AddCombObstacles() {
    const int toothStep = 1000 / TEETH;
    for (int t = 1; t < TEETH; ++t) {
        const int e = elementCount++;
        elementX[e] = static_cast<int16_t>(t * toothStep - 15);
        elementY[e] = 10;
        const PathPoint quad[4] = {{0, 0}, {30, 1}, {31, 30}, {1, 31}};
        for (int k = 0; k < 4; ++k) obstacleQuads[e].corners[k] = quad[k];
        PrepareObstacle(e, false);
    }
}

const PathPoint combFrom{1000 / TEETH / 2, 430};
const PathPoint combTo{1000 - 1000 / TEETH / 2, 430};

// The game's clock: one scroll tick every 14 ms.
int32_t RealTicks() {
    using namespace std::chrono;
    return static_cast<int32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 14);
}

int32_t ticksAfterFirstPath() { return pathsFound > 0 ? 1 << 30 : 0; }

void BM_FindPathComb(benchmark::State& state) {
    BuildComb();
    pathTickSource = RealTicks;
    for (auto _ : state) benchmark::DoNotOptimize(FindPath(combFrom, combTo));
    state.counters["points"] = pathPointCount;
    state.counters["paths"] = pathsFound;
    pathTickSource = nullptr;
}
BENCHMARK(BM_FindPathComb)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same search cut off as soon as it has kept a path.
void BM_FindPathCombFirstPath(benchmark::State& state) {
    BuildComb();
    pathTickSource = ticksAfterFirstPath;
    for (auto _ : state) benchmark::DoNotOptimize(FindPath(combFrom, combTo));
    state.counters["points"] = pathPointCount;
    pathTickSource = nullptr;
}
BENCHMARK(BM_FindPathCombFirstPath)->Unit(benchmark::kMicrosecond);

void BM_PlanPathComb(benchmark::State& state) {
    BuildComb();
    pathTickSource = ticksAfterFirstPath;
    FindPath(combFrom, combTo);
    pathTickSource = nullptr;
    AddCombObstacles();
    PathPoint found[MAX_PATH_POINTS];
    const int16_t count = pathPointCount;
    std::copy(pathPoints, pathPoints + count, found);
    for (auto _ : state) {
        std::copy(found, found + count, pathPoints);
        pathPointCount = count;
        PlanPath(1);
        benchmark::DoNotOptimize(pathPointCount);
    }
    state.counters["in"] = count;
    state.counters["out"] = pathPointCount;
}
BENCHMARK(BM_PlanPathComb)->Unit(benchmark::kMicrosecond);

}  // namespace
