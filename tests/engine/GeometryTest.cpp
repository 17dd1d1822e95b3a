#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Geometry.h"

TEST(GeometryTest, ComparisonsAndClamp) {
    EXPECT_EQ(MinI16(3, -4), -4);
    EXPECT_EQ(MaxI16(3, -4), 3);
    EXPECT_EQ(MinI16(7, 7), 7);
    EXPECT_EQ(ClampNonNegative(-3), 0);
    EXPECT_EQ(ClampNonNegative(0), 0);
    EXPECT_EQ(ClampNonNegative(7), 7);
    EXPECT_EQ(ClampNonNegative(INT16_MIN), 0);
}

TEST(GeometryTest, Distances) {
    struct Case {
        int x1, y1, x2, y2, plain, perspective;
    } cases[] = {
        {0, 0, 3, 4, 5, 12},  // sqrt(9 + 144) = 12.37
        {3, 4, 0, 0, 5, 12},
        {0, 0, 0, 0, 0, 0},
        {0, 0, 1, 1, 1, 3},   // 1.41 and 3.16
        {10, 0, 0, 0, 10, 10},
        {-32768, -32768, 32767, 32767, 92680, 207239},  // no 32-bit overflow
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Distance(c.x1, c.y1, c.x2, c.y2), c.plain) << c.x2 << "," << c.y2;
        EXPECT_EQ(PerspectiveDistance(c.x1, c.y1, c.x2, c.y2), c.perspective) << c.x2 << "," << c.y2;
    }
}

TEST(GeometryTest, IsLeftOfLine) {
    struct Case {
        int x1, y1, x2, y2, x3, y3, result;
    } cases[] = {
        {0, 0, 10, 0, 10, 10, 1},  // right then down: clockwise on screen
        {0, 0, 10, 0, 10, -10, 0},
        {0, 0, 10, 0, 20, 0, 0},   // straight on: cross 0
        {10, 10, 60, 10, 60, 50, 1},
        {60, 50, 60, 10, 10, 10, 0},
        // The differences are 16-bit: 40000 wraps to -25536.
        {0, 0, 40000, 0, 40000, 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLeftOfLine(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3), c.result)
            << c.x2 << "," << c.y2 << " " << c.x3 << "," << c.y3;
}

TEST(GeometryTest, PointLineDistance) {
    struct Case {
        int x1, y1, x2, y2, x3, y3, result;
    } cases[] = {
        {0, 5, 0, 0, 10, 0, 5},
        {5, 5, 0, 0, 10, 0, 4},    // P1P2 truncated to 7 first: 7 sin 45 = 4.95
        {7, 0, 3, 0, 3, 10, 4},    // vertical line
        {7, 0, 3, 0, 3, -10, 4},   // direction of the line does not matter
        {7, 0, 3, 10, 3, 0, 3},    // P1P2 = 10.77 truncated to 10
        {3, 6, 3, 0, 3, 10, 0},    // on a vertical line
        {20, 0, 0, 0, 10, 0, 0},   // on the line beyond its points
        {5, -5, 0, 0, 10, 0, 4},
        {0, 0, 0, 0, 10, 0, 0},    // P1 = P2
        {3, 4, 0, 0, 0, 0, 5},     // P2 = P3: distance to the point
        {3, 4, 3, 4, 3, 4, 0},
        {0, 9, 0, 0, 0, 0, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointLineDistance(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3), c.result)
            << c.x1 << "," << c.y1 << " from " << c.x2 << "," << c.y2 << "-" << c.x3 << "," << c.y3;
}

TEST(GeometryTest, IntersectLines) {
    struct Case {
        int ax1, ay1, ax2, ay2, bx1, by1, bx2, by2, x, y;
    } cases[] = {
        {0, 0, 10, 10, 0, 10, 10, 0, 5, 5},    // diagonals of a square
        {0, 0, 10, 10, 10, 0, 0, 10, 5, 5},
        // A vertical line becomes the line to its second point moved one unit
        // right: (5,0)-(6,10) meets y = 5 at x = 5.5.
        {5, 0, 5, 10, 0, 5, 10, 5, 5, 5},
        {5, 10, 5, 0, 0, 3, 10, 3, 5, 3},      // (5,10)-(6,0) at y = 3: x = 5.7
        // Parallel lines, and the all-zero quad of a film placeholder.
        {0, 0, 10, 0, 0, 5, 10, 5, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {7, 3, 17, 13, 0, 0, 10, 10, 7, 3},
        // Nearly parallel: the crossing lies far out and saturates.
        {0, 0, 1, 0, 0, 1, 100000, 0, 32767, 0},
    };
    for (const auto& c : cases) {
        int16_t x = 99, y = 99;
        IntersectLines(c.ax1, c.ay1, c.ax2, c.ay2, c.bx1, c.by1, c.bx2, c.by2, x, y);
        EXPECT_EQ(x, c.x) << c.ax1 << "," << c.ay1 << "-" << c.ax2 << "," << c.ay2;
        EXPECT_EQ(y, c.y) << c.ax1 << "," << c.ay1 << "-" << c.ax2 << "," << c.ay2;
    }
}

TEST(GeometryTest, BlendColor565) {
    struct Case {
        uint16_t a, b;
        float t;
        uint16_t result;
    } cases[] = {
        {0xF800, 0x001F, 1.0f, 0x780F},
        {0xF800, 0x001F, 0.0f, 0xF800},
        {0xF800, 0x001F, 2.0f, 0x001F},
        {0xFFFF, 0x0000, 1.0f, 0x7BEF},  // 15, 31, 15
        {0x07E0, 0x0000, 0.5f, 0x05E0},  // green 63 * 1.5 / 2 = 47.25
        {0x1234, 0x1234, 1.0f, 0x1234},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlendColor565(c.a, c.b, c.t), c.result) << std::hex << c.a << " " << c.b << " " << c.t;
}

TEST(GeometryTest, DirectionCodeGrid) {
    // Rows: facing 0..4; columns: mirror +1, -1.
    const int expected[5][2] = {{0, 0}, {2, 6}, {4, 0}, {1, 7}, {5, 3}};
    for (int facing = 0; facing < 5; ++facing) {
        EXPECT_EQ(DirectionCode(facing, 1), expected[facing][0]) << facing;
        EXPECT_EQ(DirectionCode(facing, -1), expected[facing][1]) << facing;
    }
    EXPECT_EQ(DirectionCode(7, 1), 0);
}

TEST(GeometryTest, FloatConversionsAreDefined) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double v;
        int16_t trunc16, round16;
        int32_t trunc32;
    } cases[] = {
        {2.7, 2, 3, 2},
        {-2.7, -2, -3, -2},
        {2.5, 2, 3, 2},
        {-2.5, -2, -3, -2},
        {nan, 0, 0, 0},
        {inf, 32767, 32767, INT32_MAX},
        {-inf, -32768, -32768, INT32_MIN},
        {40000.0, 32767, 32767, 40000},
        {-40000.9, -32768, -32768, -40000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TruncToI16(c.v), c.trunc16) << c.v;
        EXPECT_EQ(RoundToI16(c.v), c.round16) << c.v;
        EXPECT_EQ(TruncToI32(c.v), c.trunc32) << c.v;
    }
}
