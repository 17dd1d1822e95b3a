/*
 * Wraps a cairo ARGB32 image surface for drawing the demo's pictures and turns the result into the
 * game's BM and PBM files. Each drawing call builds a path, sets its Rgb colour (components 0 to
 * 1) as the source, and fills or strokes it, so no path outlives the call. Image reads the surface
 * back as straight-alpha RGBA for the tools/lib encoders, and ToBm and ToPbm throw an error
 * carrying the member's name when conversion fails.
 */
#include "tools/demo/Canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace demo {

// Takes 0xRRGGBB: 0xFF8000 gives 1, about 0.502, and 0.
Rgb Hex(uint32_t rgb) { return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0}; }

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb Darker(Rgb c, double f) { return {c.r * f, c.g * f, c.b * f}; }

// Without smooth, edges are drawn with no antialiasing; every stroke gets round joins and caps.
Canvas::Canvas(int width, int height, bool smooth) : w_(width), h_(height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, smooth ? CAIRO_ANTIALIAS_GOOD : CAIRO_ANTIALIAS_NONE);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    // The context is destroyed before the surface it draws on.
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::Colour(Rgb c, double alpha) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha); }

void Canvas::Rect(double x, double y, double w, double h, Rgb c) {
    Colour(c);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_fill(cr_);
}

void Canvas::RoundRect(double x, double y, double w, double h, double r, Rgb c) {
    // The radius is capped at half the shorter side: 10 by 4 with r=5 uses r=2, which gives fully
    // round ends.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr_, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr_, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr_);
    Colour(c);
    cairo_fill(cr_);
}

void Canvas::Ellipse(double cx, double cy, double rx, double ry, Rgb c) {
    // A zero or negative radius draws nothing; a zero scale would leave cairo with a matrix it
    // cannot invert.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, rx, ry);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    // The arc is already stored in device space, so restoring the unit-circle scale before the
    // fill keeps the ellipse shape.
    cairo_restore(cr_);
    Colour(c);
    cairo_fill(cr_);
}

void Canvas::Polygon(const std::vector<double>& xy, Rgb c) {
    // Needs at least three points, six numbers; a trailing odd number is ignored.
    if (xy.size() < 6) return;
    cairo_move_to(cr_, xy[0], xy[1]);
    for (size_t i = 2; i + 1 < xy.size(); i += 2) cairo_line_to(cr_, xy[i], xy[i + 1]);
    cairo_close_path(cr_);
    Colour(c);
    cairo_fill(cr_);
}

void Canvas::Line(double x1, double y1, double x2, double y2, double width, Rgb c) {
    cairo_move_to(cr_, x1, y1);
    cairo_line_to(cr_, x2, y2);
    cairo_set_line_width(cr_, width);
    Colour(c);
    cairo_stroke(cr_);
}

void Canvas::Gradient(double x, double y, double w, double h, Rgb top, Rgb bottom) {
    // The pattern varies only down the rectangle. Cairo holds its own reference after set_source,
    // so the pattern can be released right after the fill.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_set_source(cr_, p);
    cairo_fill(cr_);
    cairo_pattern_destroy(p);
}

void Canvas::Outline(const std::vector<double>& xy, double width, Rgb c, bool closed) {
    if (xy.size() < 4) return;
    cairo_move_to(cr_, xy[0], xy[1]);
    for (size_t i = 2; i + 1 < xy.size(); i += 2) cairo_line_to(cr_, xy[i], xy[i + 1]);
    if (closed) cairo_close_path(cr_);
    cairo_set_line_width(cr_, width);
    Colour(c);
    cairo_stroke(cr_);
}

void Canvas::Clear() {
    cairo_save(cr_);
    // CLEAR sets every pixel to transparent zero, and restore brings back the previous operator.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

nbtools::RgbaImage Canvas::Image() const {
    // Flushed so that pending drawing reaches the data. Rows are stride bytes apart, which may be
    // more than 4 times the width.
    cairo_surface_flush(surface_);
    nbtools::RgbaImage out;
    out.width = uint32_t(w_);
    out.height = uint32_t(h_);
    out.rgba.resize(size_t(w_) * h_ * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < h_; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w_; ++x) {
            const uint32_t p = row[x];  // premultiplied ARGB in native order
            const uint32_t a = p >> 24;
            uint8_t* o = &out.rgba[(size_t(y) * w_ + x) * 4];
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            // Undoes premultiplication with rounding, capped at 255: alpha 128 with a stored value
            // of 64 gives (16320 + 64) / 128 = 128.
            auto un = [a](uint32_t v) { return uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a)); };
            o[0] = un((p >> 16) & 255);
            o[1] = un((p >> 8) & 255);
            o[2] = un(p & 255);
            o[3] = uint8_t(a);
        }
    }
    return out;
}

std::vector<uint8_t> ToBm(const nbtools::RgbaImage& image, const std::string& name) {
    nbtools::BmImage bm;
    std::string why;
    if (!nbtools::BmFromRgba(image, bm, &why)) throw std::runtime_error(name + ": " + why);
    return nbtools::EncodeBm(bm);
}

std::vector<uint8_t> ToPbm(const nbtools::RgbaImage& image, const std::string& name) {
    nbtools::PbmImage pbm;
    std::string why;
    if (!nbtools::PbmFromRgba(image, pbm, &why)) throw std::runtime_error(name + ": " + why);
    // PBM output is always the run-packed form.
    return nbtools::EncodePbm(pbm, true);
}

std::vector<uint8_t> ToBm(const Canvas& c, const std::string& name) { return ToBm(c.Image(), name); }
std::vector<uint8_t> ToPbm(const Canvas& c, const std::string& name) { return ToPbm(c.Image(), name); }

}  // namespace demo
