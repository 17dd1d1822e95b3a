// Small pure helpers of the scene code: 16-bit comparisons, distances, the
// side of a point relative to a line, point-to-line distance, line crossing,
// RGB565 blending and the hero's eight direction codes. Coordinates are signed
// 16-bit scene coordinates (x to the right, y downwards); nothing keeps state.
#pragma once
#include <cstdint>

int16_t MinI16(int16_t a, int16_t b);  // b when equal
int16_t MaxI16(int16_t a, int16_t b);  // b when equal
int16_t ClampNonNegative(int16_t v);

// Integer part of the Euclidean distance.
int32_t Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Integer part of sqrt(dx^2 + (3 dy)^2): a vertical difference counts three times.
int32_t PerspectiveDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// 1 when the turn P1 -> P2 -> P3 has a positive cross product (clockwise on
// the screen, since y points down), else 0.
int32_t IsLeftOfLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);

// Distance of P1 from the infinite line through P2 and P3, from the slope
// angles of the two lines and the truncated distance P1P2. P1 = P2 gives 0;
// P2 = P3 (no line) gives the distance P1P2.
int32_t PointLineDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);

// Crossing of line A (through a1, a2) with line B (through b1, b2), in 32-bit
// floats; a vertical line is tilted by one unit. Parallel lines have no
// crossing: the result is then a1. Outputs saturate to the 16-bit range.
void IntersectLines(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1, int32_t by1,
                    int32_t bx2, int32_t by2, int16_t& outX, int16_t& outY);

// Channel-wise blend of two RGB565 colours: t = 0 gives a, 2 gives b, 1 the mean.
uint16_t BlendColor565(uint16_t a, uint16_t b, float t);

// Hero facing 0..4 and mirror +1/-1 to one of the direction codes 0..7.
int32_t DirectionCode(int32_t facing, int32_t mirror);

// Float to integer conversions that never see NaN or an out-of-range value:
// NaN gives 0, values beyond the range saturate, the rest truncate toward zero
// (or round to nearest, halves away from zero).
int16_t TruncToI16(double v);
int32_t TruncToI32(double v);
int16_t RoundToI16(double v);
int32_t RoundToI32(double v);
