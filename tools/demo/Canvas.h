// Drawing surface of the demo builder: a Cairo image surface with the few
// shapes the demo's pictures are made of, turned into the game's picture
// files through the tools' picture writers.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/Picture.h"

namespace demo {

struct Rgb {
    double r, g, b;
};
Rgb Hex(uint32_t rgb);
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Darker(Rgb c, double f);

class Canvas {
public:
    // smooth: antialiased edges (16-bit pictures); palette pictures are drawn
    // hard-edged so that they keep to the 127 colours of their palette.
    Canvas(int width, int height, bool smooth);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    int width() const { return w_; }
    int height() const { return h_; }

    void Colour(Rgb c, double alpha = 1.0);
    void Rect(double x, double y, double w, double h, Rgb c);
    void RoundRect(double x, double y, double w, double h, double r, Rgb c);
    void Ellipse(double cx, double cy, double rx, double ry, Rgb c);
    void Polygon(const std::vector<double>& xy, Rgb c);
    void Line(double x1, double y1, double x2, double y2, double width, Rgb c);
    // Vertical gradient over a rectangle.
    void Gradient(double x, double y, double w, double h, Rgb top, Rgb bottom);
    // Outline of the last shapes: strokes the path given as points.
    void Outline(const std::vector<double>& xy, double width, Rgb c, bool closed = true);
    void Clear();

    nbtools::RgbaImage Image() const;

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
    int w_, h_;
};

// The picture files; a picture that does not convert is a builder error
// (thrown as std::runtime_error naming the member).
std::vector<uint8_t> ToBm(const Canvas& c, const std::string& name);
std::vector<uint8_t> ToPbm(const Canvas& c, const std::string& name);
std::vector<uint8_t> ToBm(const nbtools::RgbaImage& image, const std::string& name);
std::vector<uint8_t> ToPbm(const nbtools::RgbaImage& image, const std::string& name);

// Fixed-seed generator for the textures (stone, clouds, noise in the music).
class Random {
public:
    explicit Random(uint32_t seed) : s_(seed ? seed : 1) {}
    uint32_t Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); }
    double Range(double a, double b) { return a + (b - a) * Unit(); }

private:
    uint32_t s_;
};

}  // namespace demo
