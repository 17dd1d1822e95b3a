// Pictures of the play interface: the cursor sets, the action panel and its
// icons, the inventory bar and screen, the slider, the held-item frame, the
// film soft-edge tables and shadow pictures, and the about box pictures.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/demo/Build.h"
#include "tools/demo/Canvas.h"
#include "tools/demo/Lines.h"

namespace demo {
namespace {

constexpr double PI = 3.14159265358979;

std::string Num(const char* prefix, int n, int mode, const char* suffix) {
    char b[64];
    std::snprintf(b, sizeof b, mode == 2 ? "%s%02d%s" : "%s%d%s", prefix, n, suffix);
    return b;
}

const Rgb INK = Hex(0x1B1410);
const Rgb GOLD = Hex(0xE8C25A);
const Rgb CREAM = Hex(0xF6EBD0);

// A closed path through points, filled, with a dark outline.
void Shape(Canvas& c, const std::vector<double>& xy, Rgb fill, double outline = 1.6) {
    c.Polygon(xy, fill);
    c.Outline(xy, outline, INK);
}

std::vector<double> Rotated(const std::vector<double>& xy, double cx, double cy, double deg) {
    const double a = deg * PI / 180, ca = std::cos(a), sa = std::sin(a);
    std::vector<double> out(xy.size());
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        const double x = xy[i] - cx, y = xy[i + 1] - cy;
        out[i] = cx + x * ca - y * sa;
        out[i + 1] = cy + x * sa + y * ca;
    }
    return out;
}

// ---- cursors ----
// The game centres a cursor picture on the mouse and tests the point at a
// fixed offset from it (per mode: walk (-9, -12), look (-4, -4), hit
// (-7, -10), shoot (0, 0), take (-10, 8), exits (-9, -12)), so each cursor is
// drawn around that point of its picture: the arrow's tip, the lens's centre,
// the knuckles, the muzzle, the fingertips.

// The walk arrow: its tip at (1, 0), the hot point of a 20 x 24 picture.
std::vector<uint8_t> Arrow(int lean, const std::string& name) {
    Canvas c(20, 24, true);
    const std::vector<double> arrow = {1, 0, 1, 16, 5, 12, 8, 19, 11, 18, 8, 11, 14, 11};
    Shape(c, Rotated(arrow, 1, 0, (lean - 4) * 5.0), CREAM, 1.5);
    return ToBm(c, name);
}

// The lens ring and handle round (10, 10), the hot point of a 29 x 29
// picture; the glass is left transparent for the scene, which the game puts
// 3 pixels in from the corner, so the mask's disk lies at (7, 7).
std::vector<uint8_t> Lens(double handleDeg, double glow, const std::string& name) {
    Canvas c(29, 29, true);
    const double cx = 10, cy = 10;
    const double a = (45 + handleDeg) * PI / 180;
    c.Line(cx + 9 * std::cos(a), cy + 9 * std::sin(a), cx + 16 * std::cos(a), cy + 16 * std::sin(a), 5, INK);
    c.Line(cx + 9 * std::cos(a), cy + 9 * std::sin(a), cx + 15.5 * std::cos(a), cy + 15.5 * std::sin(a), 3,
           Hex(0x7A4A24));
    cairo_t* cr = c.cr();
    cairo_arc(cr, cx, cy, 8, 0, 2 * PI);
    cairo_set_line_width(cr, 3);
    c.Colour(Mix(GOLD, Hex(0xFFF4C0), glow));
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, 9.6, 0, 2 * PI);
    cairo_set_line_width(cr, 1);
    c.Colour(INK);
    cairo_stroke(cr);
    return ToBm(c, name);
}

// The lens glass blended over the scene: a pale disk.
std::vector<uint8_t> LensMask(double glow, const std::string& name) {
    Canvas c(15, 15, true);
    c.Ellipse(7, 7, 6.8, 6.8, Mix(Hex(0xBFE4FF), Hex(0xFFFFFF), glow));
    c.Ellipse(5, 5, 2, 1.6, Hex(0xFFFFFF));
    return ToBm(c, name);
}

// The fist: its front knuckle at (7, 4) at rest; the punch draws it back
// down-right and lets it strike there again.
std::vector<uint8_t> Fist(double punch, const std::string& name) {
    Canvas c(28, 28, true);
    const double dx = 3 * punch, dy = -3 + 3 * punch;
    const Rgb skin = Hex(0xE9B48A);
    c.RoundRect(9 + dx, 11 + dy, 16, 14, 4, Darker(skin, 0.5));
    c.RoundRect(10 + dx, 12 + dy, 14, 12, 3, skin);
    for (int i = 0; i < 4; ++i) c.Ellipse(8 + dx + 3.2 * i, 9 + dy, 2.6, 3.2, skin);
    for (int i = 0; i < 4; ++i) c.Line(7 + dx + 3.2 * i, 7 + dy, 7 + dx + 3.2 * i, 11 + dy, 0.8, Darker(skin, 0.6));
    c.RoundRect(18 + dx, 22 + dy, 9, 6, 2, Hex(0x2F6F73));
    return ToBm(c, name);
}

// The hand reaches down to the left: its fingertips at (4, 22), the take
// cursor's hot point; it opens as it animates.
std::vector<uint8_t> Hand(double open, const std::string& name) {
    Canvas c(28, 28, true);
    const Rgb skin = Hex(0xE9B48A);
    cairo_t* cr = c.cr();
    // Drawn upright with the fingertips at (14.5, 3), then turned about them
    // toward (-10, 8) from the picture's middle.
    cairo_translate(cr, 4, 22);
    cairo_rotate(cr, std::atan2(8.0, -10.0) + PI / 2);
    cairo_translate(cr, -14.5, -3);
    const double len = 5 + 6 * open, top = 14 - len;
    c.RoundRect(8, 12 + (3 - top), 13, 12, 4, Darker(skin, 0.5));
    c.RoundRect(9, 13 + (3 - top), 11, 10, 3, skin);
    for (int i = 0; i < 4; ++i) {
        const double spread = (i - 1.5) * (1 + 3 * open);
        const double shorter = i == 0 || i == 3 ? 1.5 : 0;
        c.Line(10.5 + i * 2.8, 14 + (3 - top), 10.5 + i * 2.8 + spread, 3 + shorter, 2.6, skin);
    }
    c.Line(9, 18 + (3 - top), 3 + 2 * (1 - open), 14 - 2 * open + (3 - top), 2.8, skin);
    c.RoundRect(12, 23 + (3 - top), 9, 5, 2, Hex(0x2F6F73));
    return ToBm(c, name);
}

// The revolver points left with its muzzle at (14, 14), the middle of the
// picture, where the shoot cursor tests; the flash bursts above and below it.
std::vector<uint8_t> Revolver(int frame, const std::string& name) {
    Canvas c(28, 28, true);
    const Rgb steel = Hex(0x5C646E);
    Shape(c, {14, 12, 24, 12, 24, 10, 27, 10, 27, 19, 22, 19, 24, 27, 18, 27, 19, 17, 14, 16}, steel, 1.2);
    c.Ellipse(22, 15, 2.5, 2.5, Darker(steel, 0.7));
    if (frame > 0) {
        const double r = 1.5 + frame * 1.5;
        c.Ellipse(15, 14, 1.5, r, Hex(0xFFD040));
        c.Ellipse(15, 14, 1, r * 0.5, Hex(0xFFFFFF));
    }
    return ToBm(c, name);
}

// Exit cursors: the plain arrow's tip at (5, 2), their hot point, and beside
// it a thick arrow pointing along the exit, moving with the frame. The
// scroll cursors (twin arrows) are tested at their middle and have no tip.
std::vector<uint8_t> ExitArrow(double deg, int frame, bool doorway, bool twin, const std::string& name) {
    Canvas c(28, 28, true);
    const double shift = 2 * std::sin(frame / 14.0 * 2 * PI);
    const double bx = twin ? 14 : 18, by = twin ? 14 : 17;  // the badge's middle
    if (doorway) {
        c.RoundRect(bx - 7, by - 9, 14, 18, 3, INK);
        c.RoundRect(bx - 5.5, by - 7.5, 11, 16, 2, Hex(0x6A4526));
        c.Ellipse(bx + 3, by + 1, 1, 1, GOLD);
    }
    auto one = [&](double offset) {
        std::vector<double> a = {0, -7, 7, 0, 2.5, 0, 2.5, 7, -2.5, 7, -2.5, 0, -7, 0};
        for (size_t i = 0; i + 1 < a.size(); i += 2) {
            a[i] += bx;
            a[i + 1] += by + offset;
        }
        Shape(c, Rotated(a, bx, by, deg), twin ? Hex(0xFFE08A) : GOLD, 1.2);
    };
    // Every arrow points up before it is turned; the shift runs along it.
    if (twin) {
        one(-shift - 2.5);
        one(-shift + 3.5);
    } else {
        one(-shift);
    }
    if (!twin) Shape(c, {5, 2, 5, 13, 8, 10, 10, 14, 12, 13, 10, 9, 14, 9}, CREAM, 1.2);
    return ToBm(c, name);
}

// The waiting disc: a clock face whose hand goes round.
std::vector<uint8_t> Disc(int frame, const std::string& name) {
    Canvas c(28, 28, true);
    c.Ellipse(14, 14, 12.5, 12.5, INK);
    c.Ellipse(14, 14, 11, 11, CREAM);
    for (int i = 0; i < 12; ++i) {
        const double a = i * PI / 6;
        c.Line(14 + 8.5 * std::cos(a), 14 + 8.5 * std::sin(a), 14 + 10 * std::cos(a), 14 + 10 * std::sin(a), 1, INK);
    }
    const double a = frame * 2 * PI / 40 - PI / 2;
    c.Line(14, 14, 14 + 8 * std::cos(a), 14 + 8 * std::sin(a), 2, Hex(0x8C2F2A));
    c.Line(14, 14, 14 + 5 * std::cos(a / 12 - PI / 2), 14 + 5 * std::sin(a / 12 - PI / 2), 2, INK);
    c.Ellipse(14, 14, 1.5, 1.5, INK);
    return ToBm(c, name);
}

void AddCursors(Archive& res) {
    for (int i = 0; i <= 8; ++i) res.Add(Num("WSK0", i, 1, ".BM"), Arrow(i, Num("WSK0", i, 1, ".BM")));
    res.Add("WSK.BM", Arrow(4, "WSK.BM"));
    for (int i = 1; i <= 9; ++i) {
        res.Add(Num("LUPA0", i, 1, ".BM"), Lens((i - 5) * 6.0, 0, Num("LUPA0", i, 1, ".BM")));
        res.Add(Num("MASKA0", i, 1, ".BM"), LensMask(0, Num("MASKA0", i, 1, ".BM")));
    }
    for (int i = 0; i <= 4; ++i) {
        const double glow = 0.2 + 0.2 * i;
        res.Add(Num("BLIR0", i, 1, ".BM"), Lens(0, glow, Num("BLIR0", i, 1, ".BM")));
        res.Add(Num("M0", i, 1, ".BM"), LensMask(glow * 0.6, Num("M0", i, 1, ".BM")));
    }
    for (int i = 0; i <= 9; ++i) res.Add(Num("FIS", i, 2, ".BM"), Fist(std::fabs(i - 4) / 5.0, Num("FIS", i, 2, ".BM")));
    for (int i = 1; i <= 10; ++i) res.Add(Num("HAN", i, 2, ".BM"), Hand((i - 1) / 9.0, Num("HAN", i, 2, ".BM")));
    for (int i = 1; i <= 4; ++i) res.Add(Num("KOLT0", i, 1, ".BM"), Revolver(i - 1, Num("KOLT0", i, 1, ".BM")));
    struct ExitSet {
        const char* prefix;
        double deg;
        bool doorway, twin;
    } sets[8] = {{"LEFT0", -90, false, false}, {"RIGHT", 90, false, false}, {"STDN00", 180, false, false},
                 {"STUP00", 0, false, false},  {"TOIN00", 0, true, false},  {"TOUT00", 180, true, false},
                 {"SCLF00", -90, false, true}, {"SCRG00", 90, false, true}};
    for (const ExitSet& s : sets)
        for (int i = 1; i <= 15; ++i) {
            const std::string name = Num(s.prefix, i, 2, ".BM");
            res.Add(name, ExitArrow(s.deg, i - 1, s.doorway, s.twin, name));
        }
    for (int i = 0; i <= 38; i += 2) res.Add(Num("CD", i, 2, ".BM"), Disc(i, Num("CD", i, 2, ".BM")));
}

// ---- action panel ----

struct Icon {
    const char* normal;
    const char* gun;
    int x, y, w, h;
    std::function<void(Canvas&, double, double, double, double, bool)> draw;
};

void DrawArrowIcon(Canvas& c, double x, double y, double w, double h, bool lit) {
    std::vector<double> a = {x + 3, y + 2, x + 3, y + h - 8, x + 8, y + h - 13, x + 13, y + h - 2, x + 18, y + h - 4,
                             x + 13, y + h - 15, x + w - 1, y + h - 15};
    Shape(c, a, lit ? Hex(0xFFF6D8) : CREAM, 1.5);
}
void DrawLensIcon(Canvas& c, double x, double y, double w, double h, bool lit) {
    c.Line(x + w * 0.65, y + h * 0.55, x + w - 2, y + h - 2, 4, Hex(0x7A4A24));
    c.Ellipse(x + w * 0.45, y + h * 0.38, w * 0.42, w * 0.42, INK);
    c.Ellipse(x + w * 0.45, y + h * 0.38, w * 0.34, w * 0.34, lit ? Hex(0xE8F6FF) : Hex(0xBFE4FF));
}
void DrawHandIcon(Canvas& c, double x, double y, double w, double h, bool lit) {
    const Rgb skin = lit ? Hex(0xF6C8A0) : Hex(0xE9B48A);
    c.RoundRect(x + 8, y + h * 0.45, w * 0.45, h * 0.5, 5, INK);
    c.RoundRect(x + 9, y + h * 0.45 + 1, w * 0.45 - 2, h * 0.5 - 2, 4, skin);
    for (int i = 0; i < 4; ++i) c.Line(x + 11 + i * 4.5, y + h * 0.5, x + 9 + i * 5.5, y + 4, 3.4, skin);
    c.Line(x + 9, y + h * 0.7, x + 2, y + h * 0.45, 3.4, skin);
}
void DrawFistIcon(Canvas& c, double x, double y, double w, double h, bool lit) {
    const Rgb skin = lit ? Hex(0xF6C8A0) : Hex(0xE9B48A);
    c.RoundRect(x + 4, y + 8, w - 8, h - 12, 6, INK);
    c.RoundRect(x + 5, y + 9, w - 10, h - 14, 5, skin);
    for (int i = 0; i < 4; ++i) c.Ellipse(x + 8 + i * (w - 14) / 3.0, y + 8, 3.5, 4, skin);
}
void DrawGunIcon(Canvas& c, double x, double y, double w, double h, bool lit) {
    const Rgb steel = lit ? Hex(0x8A949E) : Hex(0x5C646E);
    Shape(c, {x + 2, y + 3, x + w - 2, y + 3, x + w - 2, y + 9, x + 16, y + 9, x + 14, y + h - 2, x + 6, y + h - 2,
              x + 8, y + 10, x + 2, y + 9},
          steel, 1.2);
}

const std::vector<Icon>& Icons() {
    static const std::vector<Icon> icons = {
        {"STRZA_1.BM", "STRZA_2.BM", 54, 70, 22, 38, DrawArrowIcon},
        {"LUPA_1.BM", "LUPA_2.BM", 90, 111, 20, 26, DrawLensIcon},
        {"REKA_1.BM", "REKA_2.BM", 74, 49, 42, 34, DrawHandIcon},
        {"PIESC_1.BM", "PIESC_2.BM", 121, 90, 32, 32, DrawFistIcon},
    };
    return icons;
}

// The panel: a revolver cylinder in brass with its chambers.
void DrawPanel(Canvas& c, bool gun) {
    const double cx = 102, cy = 97;
    c.Ellipse(cx, cy, 96, 92, INK);
    c.Ellipse(cx, cy, 93, 89, gun ? Hex(0x8A7A5A) : Hex(0xB08A48));
    c.Ellipse(cx, cy, 80, 76, gun ? Hex(0x6E6048) : Hex(0x8E6A32));
    for (int i = 0; i < 6; ++i) {
        const double a = i * PI / 3 + PI / 6;
        c.Ellipse(cx + 70 * std::cos(a), cy + 66 * std::sin(a), 10, 10, Hex(0x3A2A18));
    }
    c.Ellipse(cx, cy, 14, 14, Hex(0x3A2A18));
    for (const Icon& i : Icons()) i.draw(c, i.x, i.y, i.w, i.h, false);
    if (gun) DrawGunIcon(c, 71, 80, 36, 23, false);
}

std::vector<uint8_t> IconPicture(const Icon& i, bool gunSet) {
    Canvas c(i.w, i.h, true);
    i.draw(c, 0, 0, i.w, i.h, true);
    (void)gunSet;
    return ToBm(c, gunSet ? i.gun : i.normal);
}

void AddActionPanel(Archive& res) {
    for (bool gun : {false, true}) {
        Canvas c(204, 194, true);
        DrawPanel(c, gun);
        res.Add(gun ? "POCISK2.BM" : "POCISK.BM", ToBm(c, "POCISK.BM"));
        for (const Icon& i : Icons()) res.Add(gun ? i.gun : i.normal, IconPicture(i, gun));
    }
    Canvas g(36, 23, true);
    DrawGunIcon(g, 0, 0, 36, 23, true);
    res.Add("SPLUWA_2.BM", ToBm(g, "SPLUWA_2.BM"));
}

// ---- inventory ----

void Wood(Canvas& c, double x, double y, double w, double h, uint32_t seed) {
    Random r(seed);
    c.Rect(x, y, w, h, Hex(0x6B4423));
    for (int i = 0; i < int(h / 3); ++i) {
        const double yy = y + r.Range(0, h);
        c.Line(x, yy, x + w, yy + r.Range(-2, 2), r.Range(0.5, 1.5), Mix(Hex(0x6B4423), Hex(0x3E2612), r.Unit()));
    }
}

void AddInventory(DataSet& data) {
    {
        Canvas c(792, 48, true);
        Wood(c, 0, 0, 792, 48, 7);
        c.Rect(0, 0, 792, 3, Hex(0x2A1A0C));
        c.Rect(0, 45, 792, 3, Hex(0x2A1A0C));
        for (int s = 0; s < 18; ++s) c.RoundRect(44 * s + 6, 6, 40, 36, 5, Hex(0x4E3019));
        data.resource.Add("BELKA.BM", ToBm(c, "BELKA.BM"));
    }
    {
        Canvas c(48, 48, true);
        cairo_t* cr = c.cr();
        cairo_rectangle(cr, 2, 2, 44, 44);
        cairo_set_line_width(cr, 3);
        c.Colour(GOLD);
        cairo_stroke(cr);
        data.resource.Add("RAMKA.BM", ToBm(c, "RAMKA.BM"));
    }
    // The inventory screen: a leather satchel on the left with the grid of
    // 3 x 5 cells (x 86..230, y 174..434), the arrows and the options plate;
    // the right part shows the open lid.
    for (char set : {'C', 'M'}) {
        const Rgb leather = set == 'C' ? Hex(0x7A4A2A) : Hex(0x4A4A6A);
        Canvas c(640, 480, true);
        c.Gradient(0, 0, 640, 480, Hex(0x1E1812), Hex(0x0C0A08));
        c.RoundRect(10, 20, 240, 440, 18, Darker(leather, 0.5));
        c.RoundRect(14, 24, 232, 432, 15, leather);
        Random r(11);
        for (int i = 0; i < 400; ++i)
            c.Ellipse(r.Range(20, 240), r.Range(30, 450), 1, 1, Mix(leather, Hex(0x000000), 0.25));
        cairo_t* cr = c.cr();
        static const double dash[2] = {4, 3};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_rectangle(cr, 22, 32, 216, 416);
        cairo_set_line_width(cr, 1.5);
        c.Colour(Hex(0xD8B070));
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col) c.RoundRect(88 + 48 * col, 176 + 52 * row, 44, 48, 6, Darker(leather, 0.65));
        // Lid on the right.
        c.RoundRect(270, 40, 340, 400, 24, Darker(leather, 0.35));
        c.RoundRect(280, 50, 320, 380, 20, Darker(leather, 0.55));
        c.Ellipse(440, 240, 46, 46, Hex(0xC9A227));
        c.Ellipse(440, 240, 38, 38, Darker(leather, 0.55));
        data.global.Add(std::string("INV_") + set + ".BM", ToBm(c, "INV.BM"));
        auto button = [&](const std::string& name, int w, int h, bool pressed, int kind) {
            Canvas b(w, h, true);
            b.RoundRect(0, 0, w, h, 6, INK);
            b.RoundRect(2, 2, w - 4, h - 4, 5, pressed ? Hex(0xE8C25A) : Hex(0xB08A48));
            if (kind == 0 || kind == 1) {
                const double d = kind == 0 ? -1 : 1;
                b.Polygon({w / 2.0, h / 2.0 + d * 12, w / 2.0 - 12, h / 2.0 - d * 8, w / 2.0 + 12, h / 2.0 - d * 8},
                          pressed ? Hex(0x5A1A10) : INK);
            } else {
                for (int i = 0; i < 3; ++i) b.RoundRect(20, 16 + i * 16, w - 40, 8, 3, pressed ? Hex(0x5A1A10) : INK);
            }
            data.global.Add(name, ToBm(b, name));
        };
        const std::string suffix = std::string("_") + set + ".BM";
        for (int p = 1; p <= 2; ++p) {
            button("A_UP" + std::to_string(p) + suffix, 40, 40, p == 2, 0);
            button("A_DN" + std::to_string(p) + suffix, 40, 40, p == 2, 1);
            button("OPT" + std::to_string(p) + suffix, 152, 72, p == 2, 2);
        }
    }
}

// ---- GUI slider ----

void AddSlider(Archive& res) {
    {
        Canvas c(230, 14, true);
        c.RoundRect(0, 0, 230, 14, 7, INK);
        c.RoundRect(2, 2, 226, 10, 5, Hex(0x3A5A7A));
        c.Rect(28, 6, 174, 2, Hex(0xBFE4FF));
        res.Add("RAMA.BM", ToBm(c, "RAMA.BM"));
    }
    {
        Canvas c(14, 29, true);
        c.RoundRect(0, 0, 14, 29, 4, INK);
        c.RoundRect(1.5, 1.5, 11, 26, 3, GOLD);
        for (int i = 0; i < 3; ++i) c.Rect(4, 9 + i * 4, 6, 1.5, Darker(GOLD, 0.6));
        res.Add("SUWAK.BM", ToBm(c, "SUWAK.BM"));
    }
}

// ---- film edges and shadows ----

void AddFilmTables(Archive& res) {
    // Corners rounded with a radius of 14 pixels.
    for (int w : {220, 240, 260, 280, 300, 310, 316}) {
        std::vector<uint8_t> t;
        const double radius = 14;
        for (int r = 0; r < 160; ++r) {
            int e = 0;
            if (r < radius) {
                const double d = radius - r - 0.5;
                e = int(std::ceil(radius - std::sqrt(radius * radius - d * d)));
            }
            t.push_back(uint8_t(e));
            t.push_back(0);
        }
        res.Add("CM" + std::to_string(w) + ".BIN", t);
    }
    // The drop shadows: palette entries whose blue field is the strength,
    // rising in bands toward the window; 12 pixels of margin all round.
    for (int w : {240, 260, 280, 300, 312}) {
        const int margin = 12, W = w + 2 * margin, H = 200 + 2 * margin;
        nbtools::RgbaImage img;
        img.width = W;
        img.height = H;
        img.rgba.assign(size_t(W) * H * 4, 0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int dx = std::min(x, W - 1 - x) - 2, dy = std::min(y, H - 1 - y) - 2;
                const int d = std::min(dx, dy);
                if (d < 0) continue;
                const int strength = std::min(12, 1 + d / 2 * 2);
                uint8_t* p = &img.rgba[(size_t(y) * W + x) * 4];
                p[2] = uint8_t(strength << 3);  // blue field
                p[3] = 255;
            }
        const std::string name = "IM" + std::to_string(w) + ".PBM";
        res.Add(name, ToPbm(img, name));
    }
}

// ---- about box ----

// The text centred on x, made smaller where it would not fit the canvas.
void Text(Canvas& c, const char* text, double x, double y, double size, Rgb fill, bool bold) {
    cairo_t* cr = c.cr();
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_text_extents_t e;
    for (;; size -= 0.5) {
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, text, &e);
        if (e.width + 8 <= c.width() || size <= 6) break;
    }
    cairo_move_to(cr, x - e.width / 2 - e.x_bearing, y);
    cairo_text_path(cr, text);
    c.Colour(INK);
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    c.Colour(fill);
    cairo_fill(cr);
}

void AddAbout(Archive& res, const Options& options) {
    {
        Canvas c(320, 70, true);
        Text(c, "Nolt Belvari", 160, 50, 44, GOLD, true);
        res.Add("NOLBM.BM", ToBm(c, "NOLBM.BM"));
    }
    {
        Canvas c(268, 26, true);
        const LineTable about = ReadLines(options, "global/ABOUT.lines");
        Text(c, about.Find("SUBTITLE").Utf8(options.language).c_str(), 134, 19, 16, CREAM, false);
        res.Add("COPBM.BM", ToBm(c, "COPBM.BM"));
    }
}

}  // namespace

std::vector<uint8_t> DiscPicture(int frame, const std::string& name) { return Disc(frame, name); }
std::vector<uint8_t> ArrowPicture(int lean, const std::string& name) { return Arrow(lean, name); }

void AddInterface(DataSet& data, const Options& options) {
    AddCursors(data.resource);
    AddActionPanel(data.resource);
    AddInventory(data);
    AddSlider(data.resource);
    AddFilmTables(data.resource);
    AddAbout(data.resource, options);
}

}  // namespace demo
