/*
 * Draws the demo's people onto a Canvas: two colour styles, a full figure seen from any turn
 * angle, a talking-head portrait, and a crop of a finished picture. DrawFigure works in a body
 * space (right, forward, up) that View projects onto the screen, with depth setting how far down a
 * point lies. It builds legs and arms as two-segment limbs with Bend, then collects each body part
 * as a depth plus a drawing closure, sorts them and draws from far to near. The closures hold
 * references to DrawFigure's locals, so they run before it returns. DrawPortrait paints shapes in
 * a fixed order, each covering the ones before it.
 */
#include "tools/demo/Figure.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace demo {

// Fields not set here keep the values FigureStyle starts with.
FigureStyle HeroStyle() {
    FigureStyle s;
    s.coat = Hex(0x2F6F73);
    s.trousers = Hex(0x4A3B2F);
    s.shoes = Hex(0x231C18);
    s.skin = Hex(0xE9B48A);
    s.hair = Hex(0x3B2618);
    s.hat = Hex(0x6A4526);
    s.band = Hex(0x8C2F2A);
    s.belt = Hex(0x2A1D14);
    return s;
}

// Setting cap makes both DrawFigure and DrawPortrait take their cap branch instead of the brimmed
// hat.
FigureStyle GuardStyle() {
    FigureStyle s;
    s.coat = Hex(0x2C3E78);
    s.trousers = Hex(0x30343C);
    s.shoes = Hex(0x141414);
    s.skin = Hex(0xD9A07A);
    s.hair = Hex(0x8A8A8A);
    s.hat = Hex(0x1E2A50);
    s.band = Hex(0xC9A227);
    s.belt = Hex(0x5A3A1E);
    s.cap = true;
    s.hatWidth = 17;
    return s;
}

namespace {

constexpr double PI = 3.14159265358979;
// Y adds Z times this, so a point 20 units nearer the viewer lies 5 pixels lower.
constexpr double TILT = 0.25;  // how far nearer points lie lower on the screen

double Rad(double deg) { return deg * PI / 180.0; }

// Body space: r to the figure's right, f forward, h up from the ground.
struct View {
    double cx, feetY;
    double fx, fz, rx, rz;
    // At angle 0, fx=0, fz=1, rx=-1, rz=0: forward points at the viewer and the figure's right
    // appears on screen left. At 90, fx=-1 and rz=-1: forward runs to screen left and the right
    // side faces away.
    View(double x, double y, double angle) : cx(x), feetY(y) {
        const double a = Rad(angle);
        fx = -std::sin(a);
        fz = std::cos(a);
        rx = -std::cos(a);
        rz = -std::sin(a);
    }
    double X(double r, double f) const { return cx + r * rx + f * fx; }
    double Z(double r, double f) const { return r * rz + f * fz; }
    // Screen y grows downward, so height is subtracted from the feet line and nearness is added.
    double Y(double r, double f, double h) const { return feetY - h + Z(r, f) * TILT; }
    // Half width on screen of a box with half sizes along r and f.
    double Half(double wr, double wf) const { return wr * std::fabs(rx) + wf * std::fabs(fx); }
};

struct P3 {
    double r, f, h;
};

// A limb of two segments from a joint, angles in degrees measured forward
// from straight down.
struct Limb {
    P3 a, b, c;
};
// The second angle is absolute, not relative to the first segment, and r never changes, so a limb
// swings only in its own forward/up plane. Example: joint h=109, len1=52 at 0 degrees puts the
// knee straight below at h=57; 90 degrees would put it 52 forward at the joint's height.
Limb Bend(P3 joint, double len1, double ang1, double len2, double ang2) {
    Limb l;
    l.a = joint;
    l.b = {joint.r, joint.f + len1 * std::sin(Rad(ang1)), joint.h - len1 * std::cos(Rad(ang1))};
    l.c = {l.b.r, l.b.f + len2 * std::sin(Rad(ang2)), l.b.h - len2 * std::cos(Rad(ang2))};
    return l;
}

// The wider, darker stroke goes down first and the fill on top, leaving a 1.5-pixel rim on each
// side; the path is left open.
void Stroke(Canvas& c, const View& v, const std::vector<P3>& pts, double width, Rgb fill) {
    std::vector<double> xy;
    for (const P3& p : pts) {
        xy.push_back(v.X(p.r, p.f));
        xy.push_back(v.Y(p.r, p.f, p.h));
    }
    c.Outline(xy, width + 3, Darker(fill, 0.5), false);
    c.Outline(xy, width, fill, false);
}

// Parts with lower depth are drawn first, so they end up behind.
struct Part {
    double depth;
    std::function<void()> draw;
};

}  // namespace

// Zero at the first and last frame and 1 in the middle; for 5 frames it gives 0, 0.71, 1, 0.71, 0.
// A single frame gives 0.
double GestureAmount(int i, int frames) { return frames > 1 ? std::sin(PI * i / (frames - 1)) : 0; }

void DrawFigure(Canvas& c, double cx, double feetY, const Pose& pose, const FigureStyle& st) {
    const View v(cx, feetY, pose.angle);
    const double thigh = 52, shin = 50, footH = 7;
    const double upper = 36, fore = 34;
    // A negative phase means standing: no swing and no knee bend.
    const bool walking = pose.phase >= 0;
    const double ph = walking ? pose.phase : 0;
    const double swing = walking ? 26.0 * std::sin(2 * PI * ph) : 0;

    // Leg angles: the leg that moves forward bends its knee.
    auto legAngles = [&](int side, double& a1, double& a2) {
        const double s = side > 0 ? swing : -swing;
        // Only the leg moving forward (positive cosine) bends its knee, by up to 38 degrees.
        const double moving = walking ? std::cos(2 * PI * ph) * (side > 0 ? 1 : -1) : 0;
        a1 = s;
        a2 = s - 38.0 * std::max(0.0, moving);
        // Crouching replaces the walk angles: bend 1 drops 62, acos((102-62)/102) is about 67
        // degrees, so the thigh goes 67 forward and the shin 67 back and the ankle stays below the
        // hip, 40 units down. The clamp keeps acos defined once bend goes past about 1.65.
        if (pose.bend > 0) {
            const double drop = pose.bend * 62;
            const double beta = std::acos(std::clamp((thigh + shin - drop) / (thigh + shin), -1.0, 1.0)) * 180 / PI;
            a1 = beta;
            a2 = -beta;
        }
    };
    // The lower ankle rests on the ground.
    double hipH = thigh + shin + footH;
    {
        double lowest = 1e9;
        for (int side : {1, -1}) {
            double a1, a2;
            legAngles(side, a1, a2);
            const Limb l = Bend({0, 0, hipH}, thigh, a1, shin, a2);
            lowest = std::min(lowest, l.c.h);
        }
        hipH += footH - lowest;
    }
    const double lean = pose.bend * 16;  // upper body forward when crouching
    const double shoulderH = hipH + 80, headH = hipH + 110;

    std::vector<Part> parts;
    for (int side : {1, -1}) {
        double a1, a2;
        legAngles(side, a1, a2);
        const Limb l = Bend({side * 9.0, 0, hipH}, thigh, a1, shin, a2);
        const double z = v.Z(l.b.r, l.b.f);
        // Subtracting 100 puts the legs before every other part. l is captured by copy because it
        // dies with the loop body.
        parts.push_back({z - 100, [&, l] {
                             Stroke(c, v, {l.a, l.b, l.c}, 14, st.trousers);
                             const P3 toe{l.c.r, l.c.f + 13, l.c.h - 4};
                             const P3 heel{l.c.r, l.c.f - 4, l.c.h - 4};
                             Stroke(c, v, {heel, toe}, 9, st.shoes);
                         }});
    }

    auto armLimb = [&](int side) {
        const double legSwing = side > 0 ? swing : -swing;
        // Every gesture starts from the hanging arm (amount 0), so that a
        // gesture's first and last frames are the standing pose.
        const double rest = -0.8 * legSwing, amount = pose.amount;
        double a1 = rest, a2 = rest + 12;
        // Punch, Head and Wave move only the right arm (side > 0); Reach moves both.
        const bool gesture = (pose.arms == Arms::Punch || pose.arms == Arms::Head || pose.arms == Arms::Wave) && side > 0;
        if (pose.arms == Arms::Reach) {
            a1 = rest + 65 * amount;
            a2 = a1 + 12 - 2 * amount;
        } else if (gesture && pose.arms == Arms::Punch) {
            a1 = rest + 85 * amount;
            a2 = a1 + 12 * (1 - amount);
        } else if (gesture && pose.arms == Arms::Head) {
            a1 = rest + 140 * amount;
            a2 = a1 + 12 + 68 * amount;
        } else if (gesture && pose.arms == Arms::Wave) {
            a1 = rest + 90 * amount;
            // The forearm eases toward 150 degrees plus a 30-degree waggle and is fully there once
            // amount reaches 1/3.
            a2 += (150 + 30 * std::sin(amount * 2 * PI) - a2) * std::min(1.0, 3 * amount);
        }
        return Bend({side * 20.0, lean, shoulderH - 4}, upper, a1, fore, a2);
    };
    for (int side : {1, -1}) {
        const Limb l = armLimb(side);
        const double z = v.Z(side * 20.0, 0);
        // An arm turned away sits at -50, behind the body (0) but over the legs; a near arm at
        // 50+z comes after the head (10).
        const bool far = z < -3;
        parts.push_back({far ? -50 : 50 + z, [&, l] {
                             Stroke(c, v, {l.a, l.b, l.c}, 11, st.coat);
                             c.Ellipse(v.X(l.c.r, l.c.f), v.Y(l.c.r, l.c.f, l.c.h), 5, 5, st.skin);
                         }});
    }

    // Coat, belt and buttons.
    parts.push_back({0, [&] {
                         const double hem = hipH - 16;
                         // The quad runs from shoulders of half width ws to a hem of half width
                         // wh, leaning forward with the crouch.
                         const double ws = v.Half(21, 15), wh = v.Half(23, 17);
                         const double sx = v.X(0, lean), hx = v.X(0, 0);
                         const double sy = v.Y(0, lean, shoulderH), hy = v.Y(0, 0, hem);
                         std::vector<double> body = {sx - ws, sy + 6, sx - ws + 5, sy - 2, sx + ws - 5, sy - 2,
                                                     sx + ws, sy + 6, hx + wh, hy, hx - wh, hy};
                         c.Polygon(body, st.coat);
                         c.Outline(body, 2, Darker(st.coat, 0.5));
                         const double by = v.Y(0, lean * 0.3, hipH + 8);
                         const double bw = v.Half(22, 12);
                         const double bx = v.X(0, lean * 0.3);
                         c.Rect(bx - bw, by - 3, 2 * bw, 6, st.belt);
                         // Buckle, buttons and collar appear only when the figure faces the viewer
                         // by more than fz 0.25.
                         if (v.fz > 0.25) {
                             const double fx = v.X(0, 12 + lean * 0.5);
                             c.Rect(fx - 3, by - 3, 6, 6, Hex(0xD8B040));
                             for (int i = 0; i < 3; ++i)
                                 c.Ellipse(v.X(0, 12 + lean * 0.7), v.Y(0, 12, shoulderH - 18 - i * 17), 2, 2,
                                           Hex(0xD8B040));
                             // Collar.
                             const double nx = v.X(0, lean + 6), ny = v.Y(0, lean, shoulderH);
                             c.Polygon({nx - 8, ny - 2, nx + 8, ny - 2, nx, ny + 10}, Hex(0xF0ECE0));
                         }
                     }});

    // Head, face and hat.
    parts.push_back({10, [&] {
                         const double hf = lean * 1.2;
                         const double hx = v.X(0, hf), hy = v.Y(0, hf, headH);
                         c.Rect(hx - 6, v.Y(0, hf, shoulderH + 8), 12, 12, st.skin);  // neck
                         // Turned away, only the hair disc shows.
                         const bool away = v.fz < -0.35;
                         const Rgb hairOutline = Darker(st.hair, 0.6);
                         c.Ellipse(hx, hy, 19, 19, hairOutline);
                         c.Ellipse(hx, hy, 17.5, 17.5, st.hair);
                         if (!away) {
                             // The face disc shifts toward the forward direction by 3 body units,
                             // showing hair on the far side in profile.
                             const double ox = v.X(0, hf + 3) - hx;
                             c.Ellipse(hx + ox, hy + 1, 16, 16.5, st.skin);
                             // Ear on the side that shows.
                             if (std::fabs(v.fx) > 0.4) c.Ellipse(hx - ox * 2.4, hy + 1, 4, 5, Darker(st.skin, 0.85));
                             for (int side : {1, -1}) {
                                 const double r = side * 6.5, f = 15.0;
                                 // An eye shows once its nearness passes 3.26: facing the viewer
                                 // both eyes have Z=15, while in profile only the near one passes.
                                 if (v.Z(r, f) / 16.3 > 0.2) {
                                     const double ex = v.X(r, f + hf);
                                     c.Rect(ex - 1.5, hy - 3, 3, 4, Hex(0x1A1410));
                                 }
                             }
                             if (v.fz > -0.15) {
                                 const double nx = v.X(0, hf + 17);
                                 c.Ellipse(nx, hy + 3, 3, 4, Darker(st.skin, 0.82));
                                 if (st.moustache) c.Ellipse(v.X(0, hf + 15), hy + 9, 7 * std::max(0.45, std::fabs(v.fz)), 2.5, st.hair);
                                 if (v.fz > 0.3) c.Rect(v.X(0, hf + 15) - 3, hy + 12, 6, 1.5, Darker(st.skin, 0.6));
                             }
                         }
                         // Hat.
                         const double brimY = hy - 12;
                         if (st.cap) {
                             c.RoundRect(hx - 17, brimY - 16, 34, 18, 5, st.hat);
                             c.Rect(hx - 17, brimY - 2, 34, 4, st.band);
                             const double px = v.X(0, hf + 14);
                             if (v.fz > -0.5) c.Ellipse(px, brimY + 2, 11 * std::max(0.5, std::fabs(v.fz)), 3, Darker(st.hat, 0.7));
                         } else {
                             c.Ellipse(hx, brimY, st.hatWidth + 1.5, 6.5, Darker(st.hat, 0.5));
                             c.Ellipse(hx, brimY, st.hatWidth, 5, st.hat);
                             c.RoundRect(hx - 13, brimY - 25, 26, 25, 6, st.hat);
                             c.Rect(hx - 13, brimY - 8, 26, 5, st.band);
                         }
                     }});

    // A stable sort keeps the push order of parts with equal depth.
    std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.depth < b.depth; });
    for (const Part& p : parts) p.draw();
}

// eyes: 0 open, 1 half shut, other values a closed line. mouth indexes the 5-entry open/wide
// tables, so it stays within 0..4; 0 is a closed line.
void DrawPortrait(Canvas& c, const FigureStyle& st, const PortraitLayout& lay, int eyes, int mouth) {
    const double cx = lay.eyeCx, eyeY = lay.eyeCy;
    // Shoulders and coat.
    c.Polygon({4, 128, 14, 104, cx - 20, 96, cx + 20, 96, 114, 104, 124, 128}, st.coat);
    c.Polygon({cx - 14, 96, cx + 14, 96, cx, 118}, Hex(0xF0ECE0));
    c.Rect(cx - 9, 86, 18, 14, Darker(st.skin, 0.9));
    // Head.
    c.Ellipse(cx, eyeY + 10, 37, 40, Darker(st.skin, 0.6));
    c.Ellipse(cx, eyeY + 10, 35, 38, st.skin);
    c.Ellipse(cx - 36, eyeY + 12, 6, 10, Darker(st.skin, 0.85));
    c.Ellipse(cx + 36, eyeY + 12, 6, 10, Darker(st.skin, 0.85));
    // Hair under the hat.
    c.Ellipse(cx - 30, eyeY - 6, 8, 14, st.hair);
    c.Ellipse(cx + 30, eyeY - 6, 8, 14, st.hair);
    // Hat or cap.
    if (st.cap) {
        c.RoundRect(cx - 38, eyeY - 46, 76, 30, 10, st.hat);
        c.Rect(cx - 38, eyeY - 22, 76, 7, st.band);
        c.Ellipse(cx, eyeY - 14, 30, 6, Darker(st.hat, 0.7));
    } else {
        c.Ellipse(cx, eyeY - 18, 54, 11, Darker(st.hat, 0.5));
        c.Ellipse(cx, eyeY - 18, 52, 9, st.hat);
        c.RoundRect(cx - 30, eyeY - 58, 60, 42, 12, st.hat);
        c.Rect(cx - 30, eyeY - 28, 60, 9, st.band);
    }
    // Eyebrows, eyes.
    for (int side : {-1, 1}) {
        const double ex = cx + side * 15;
        c.Rect(ex - 9, eyeY - 9, 18, 3, st.hair);
        if (eyes == 0) {
            c.Ellipse(ex, eyeY, 7, 5, Hex(0xFFFFFF));
            c.Ellipse(ex, eyeY, 3, 3.5, Hex(0x3A5A2A));
            c.Rect(ex - 1, eyeY - 1, 2, 2, Hex(0x101010));
        } else if (eyes == 1) {
            c.Ellipse(ex, eyeY + 1, 7, 3, Hex(0xFFFFFF));
            c.Rect(ex - 7, eyeY - 2, 14, 2, Darker(st.skin, 0.7));
            c.Ellipse(ex, eyeY + 1, 3, 2, Hex(0x3A5A2A));
        } else {
            c.Rect(ex - 7, eyeY, 14, 2, Darker(st.skin, 0.55));
        }
    }
    // Nose.
    c.Polygon({cx - 1, eyeY + 2, cx + 6, eyeY + 17, cx - 5, eyeY + 18}, Darker(st.skin, 0.85));
    // Mouth.
    const double mx = lay.mouthCx, my = lay.mouthCy;
    static const double open[5] = {0, 2, 4, 6, 8};
    static const double wide[5] = {9, 8, 10, 7, 11};
    if (mouth == 0) {
        c.Rect(mx - wide[0], my - 1, 2 * wide[0], 2, Hex(0x7A2A22));
    } else {
        c.Ellipse(mx, my, wide[mouth], open[mouth], Hex(0x5A1A16));
        // Teeth show only when the mouth opens more than 4, that is for mouth 3 and 4.
        if (open[mouth] > 4) c.Rect(mx - wide[mouth] * 0.6, my - open[mouth] + 1, wide[mouth] * 1.2, 2, Hex(0xF4F0E8));
    }
    if (st.moustache) {
        c.Ellipse(mx - 8, my - 6, 10, 3.5, st.hair);
        c.Ellipse(mx + 8, my - 6, 10, 3.5, st.hair);
    }
}

// Source pixels outside the image stay zero in the result, so x and y may be negative or the
// window may run past the edge.
nbtools::RgbaImage Crop(const nbtools::RgbaImage& image, int x, int y, int w, int h) {
    nbtools::RgbaImage out;
    out.width = uint32_t(w);
    out.height = uint32_t(h);
    out.rgba.assign(size_t(w) * h * 4, 0);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int sx = x + i, sy = y + j;
            if (sx < 0 || sy < 0 || sx >= int(image.width) || sy >= int(image.height)) continue;
            std::copy_n(&image.rgba[(size_t(sy) * image.width + sx) * 4], 4, &out.rgba[(size_t(j) * w + i) * 4]);
        }
    return out;
}

}  // namespace demo
