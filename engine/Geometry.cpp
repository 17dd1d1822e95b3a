/*
 * Stateless numeric helpers for scene coordinates. The distance, line and blend routines pass
 * every result through saturating float-to-integer conversions. Alongside them are Euclidean and
 * vertically weighted distances, a turn test, point-to-line distance from slope angles, line
 * crossing in floats, RGB565 blending, and a lookup from hero facing to direction code.
 */
#include "engine/Geometry.h"

#include <cmath>
#include <numbers>

int16_t MinI16(int16_t a, int16_t b) { return a < b ? a : b; }
int16_t MaxI16(int16_t a, int16_t b) { return a > b ? a : b; }
int16_t ClampNonNegative(int16_t v) { return v > 0 ? v : 0; }

int32_t TruncToI32(double v) {
    // Checked in this order so the cast below only sees values strictly inside the 32-bit range:
    // 3e9 gives INT32_MAX and -1e10 gives INT32_MIN.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int16_t TruncToI16(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 32767.0) return INT16_MAX;
    if (v <= -32768.0) return INT16_MIN;
    // Going through int32_t first keeps the conversion defined for an in-range value such as
    // 1234.7, which becomes 1234.
    return static_cast<int16_t>(static_cast<int32_t>(v));
}

// std::round takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int32_t RoundToI32(double v) { return std::isnan(v) ? 0 : TruncToI32(std::round(v)); }
int16_t RoundToI16(double v) { return std::isnan(v) ? 0 : TruncToI16(std::round(v)); }

int32_t Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Differences are taken in double, so extreme coordinates cannot overflow; (0,0) to (3,4)
    // gives 5.
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    return TruncToI32(std::sqrt(dx * dx + dy * dy));
}

int32_t PerspectiveDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const double dx = static_cast<double>(x2) - x1;
    // (0,0) to (4,1) gives sqrt(16 + 9) = 5, where Distance gives 4.
    const double dy = 3.0 * (static_cast<double>(y2) - y1);
    return TruncToI32(std::sqrt(dx * dx + dy * dy));
}

int32_t IsLeftOfLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    // Each difference is narrowed to its low 16 bits as a signed value, so a difference of 40000
    // becomes -25536.
    const int32_t a = static_cast<int16_t>(x2 - x1);
    const int32_t b = static_cast<int16_t>(y2 - y1);
    const int32_t c = static_cast<int16_t>(x3 - x2);
    const int32_t d = static_cast<int16_t>(y3 - y2);
    // The cross product is a 32-bit quantity; wrap it as such instead of overflowing.
    const int32_t cross = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) * d -
                                                                     static_cast<int64_t>(c) * b));
    // P1(0,0), P2(10,0), P3(10,10): a=10, d=10, b=c=0, so the cross product is 100 and the result
    // 1; collinear points give 0.
    return cross > 0 ? 1 : 0;
}

// Slope angle of the line through the origin and (dx, dy); a zero dx is a
// slope of plus or minus infinity, that is plus or minus 90 degrees.
static double SlopeAngle(int32_t dx, int32_t dy) {
    // atan covers only -90..90 degrees, so the angle is that of the line rather than of the
    // vector; opposite vectors share one angle.
    if (dx == 0) return dy < 0 ? -std::numbers::pi / 2 : std::numbers::pi / 2;
    return std::atan(static_cast<double>(dy) / static_cast<double>(dx));
}

int32_t PointLineDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    const int32_t d = Distance(x2, y2, x1, y1);
    if (d == 0 || (x1 == x2 && y1 == y2)) return 0;
    if (x2 == x3 && y2 == y3) return d;
    const double a1 = SlopeAngle(x3 - x2, y3 - y2);
    const double a2 = SlopeAngle(x1 - x2, y1 - y2);
    // Reversing a line changes its angle by 180 degrees, which only flips the sign of the sine,
    // removed below. P1(0,5), P2(0,0), P3(10,0): d=5, a1=0, a2=90 degrees, sin(-90)*5 = -5, result
    // 5.
    const int32_t r = TruncToI32(std::sin(a1 - a2) * d);
    return r < 0 ? -r : r;
}

void IntersectLines(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1, int32_t by1,
                    int32_t bx2, int32_t by2, int16_t& outX, int16_t& outY) {
    // A vertical line would divide by zero, so its second x is moved one unit to the right.
    const float bX2 = static_cast<float>(bx2 == bx1 ? bx2 + 1 : bx2);
    const float mB = static_cast<float>(by2 - by1) / (bX2 - static_cast<float>(bx1));
    const float cB = static_cast<float>(by2) - bX2 * mB;
    const float aX2 = static_cast<float>(ax2 == ax1 ? ax2 + 1 : ax2);
    const float mA = static_cast<float>(ay2 - ay1) / (aX2 - static_cast<float>(ax1));
    const float cA = static_cast<float>(ay2) - aX2 * mA;
    const float den = mB - mA;
    if (den == 0.0f) {
        outX = TruncToI16(ax1);
        outY = TruncToI16(ay1);
        return;
    }
    // A(0,0)-(10,10) has m=1 and c=0; B(0,10)-(10,0) has m=-1 and c=10; den=-2, so x=(0-10)/-2=5
    // and y=5.
    const float x = (cA - cB) / den;
    const float y = mB * x + cB;
    outX = TruncToI16(x);
    outY = TruncToI16(y);
}

uint16_t BlendColor565(uint16_t a, uint16_t b, float t) {
    auto mix = [t](int32_t ca, int32_t cb, int32_t maxValue) {
        // Each channel is weighted on its own: red 31 and 0 at t=1 gives 15.5, truncated to 15;
        // values of t outside 0..2 are caught by the clamp below.
        const float v = (static_cast<float>(ca) * (2.0f - t) + static_cast<float>(cb) * t) / 2.0f;
        int32_t c = TruncToI32(v);
        if (c < 0) c = 0;
        if (c > maxValue) c = maxValue;
        return c;
    };
    const int32_t r = mix(a >> 11, b >> 11, 31);
    const int32_t g = mix((a >> 5) & 63, (b >> 5) & 63, 63);
    const int32_t bl = mix(a & 31, b & 31, 31);
    return static_cast<uint16_t>((r << 11) | (g << 5) | bl);
}

int32_t DirectionCode(int32_t facing, int32_t mirror) {
    // The product is taken in 64 bits. Facing 3 with mirror -1 gives -3 and code 7; products 0 and
    // -2, and any value not listed, give 0.
    switch (static_cast<int64_t>(facing) * mirror) {
        case 1: return 2;
        case 2: return 4;
        case 3: return 1;
        case 4: return 5;
        case -1: return 6;
        case -3: return 7;
        case -4: return 3;
        default: return 0;
    }
}
