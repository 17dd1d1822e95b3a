// MENU.PAK of the main menu: the title picture, the blinking picture, the
// animation (D1.FLX), the pointer and disc frames, the loading picture and
// the three logos shown at each start.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "tools/demo/Build.h"
#include "tools/demo/Canvas.h"
#include "tools/demo/Lines.h"
#include "tools/lib/Picture.h"

namespace demo {
namespace {

constexpr double PI = 3.14159265358979;
const Rgb INK = Hex(0x1B1410);

void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

void Title(Canvas& c, const char* text, double x, double y, double size, Rgb fill) {
    cairo_t* cr = c.cr();
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    cairo_move_to(cr, x - e.width / 2 - e.x_bearing, y);
    cairo_text_path(cr, text);
    c.Colour(INK);
    cairo_set_line_width(cr, size / 10);
    cairo_stroke_preserve(cr);
    c.Colour(fill);
    cairo_fill(cr);
}

// The windmill on the hill of the title picture, its sails at an angle.
void Windmill(Canvas& c, double sails) {
    c.Polygon({70, 150, 78, 60, 102, 60, 110, 150}, Hex(0x6A5A4A));
    c.Polygon({72, 62, 90, 40, 108, 62}, Hex(0x8E3A2A));
    c.Rect(84, 120, 12, 30, Hex(0x2A1A10));
    c.Rect(86, 78, 8, 10, Hex(0xF6C25A));
    for (int k = 0; k < 4; ++k) {
        const double a = sails + k * PI / 2;
        const double cx = 90, cy = 62;
        const double ex = cx + 58 * std::cos(a), ey = cy + 58 * std::sin(a);
        const double nx = -std::sin(a) * 9, ny = std::cos(a) * 9;
        c.Polygon({cx + 10 * std::cos(a), cy + 10 * std::sin(a), ex, ey, ex + nx, ey + ny,
                   cx + 10 * std::cos(a) + nx, cy + 10 * std::sin(a) + ny},
                  Hex(0xE8DCC0));
        c.Line(cx, cy, ex, ey, 2, Hex(0x4A3A2A));
    }
    c.Ellipse(90, 62, 4, 4, INK);
}

// D1.FLX: a 20-byte header (frame count, width, height), then per frame a
// palette chunk (type 4) and a plain delta chunk (type 1) whose length word
// is also the delta's total; every delta repaints the whole frame.
std::vector<uint8_t> MenuAnimation() {
    const int w = 180, h = 150, frames = 16;
    std::vector<uint8_t> f(20, 0);
    f[4] = frames;
    f[6] = w & 255;
    f[7] = w >> 8;
    f[8] = h;
    for (int i = 0; i < frames; ++i) {
        Canvas c(w, h, false);
        Windmill(c, i * (PI / 2) / frames);
        nbtools::PbmImage pbm;
        std::string why;
        if (!nbtools::PbmFromRgba(c.Image(), pbm, &why)) throw std::runtime_error("D1.FLX: " + why);
        // Palette: index 0 is never used by an opaque frame.
        f.push_back(4);
        f.push_back(0);
        Put32(f, 6 + 512);
        for (int k = 0; k < 256; ++k) Put16(f, k < 128 ? pbm.palette[k] : 0);
        // Delta: start 0, packets of up to 255 pixels without skips.
        std::vector<uint8_t> packets;
        for (size_t at = 0; at < pbm.indices.size();) {
            const size_t n = std::min<size_t>(255, pbm.indices.size() - at);
            packets.push_back(0);
            packets.push_back(uint8_t(n));
            packets.insert(packets.end(), pbm.indices.begin() + long(at), pbm.indices.begin() + long(at + n));
            at += n;
        }
        f.push_back(1);
        f.push_back(0);
        Put32(f, uint32_t(10 + packets.size()));
        Put32(f, 0);
        f.insert(f.end(), packets.begin(), packets.end());
    }
    // The delta of the last chunk reads two bytes past its chunk (its total
    // counts from the length word): a packet that skips nothing.
    f.push_back(0);
    f.push_back(0);
    return f;
}

std::vector<uint8_t> Logo(const char* line1, const char* line2, Rgb tint, const std::string& name) {
    Canvas c(640, 480, true);
    c.Gradient(0, 0, 640, 480, Hex(0x05070F), Darker(tint, 0.25));
    c.Ellipse(320, 200, 90, 90, Darker(tint, 0.5));
    c.Ellipse(320, 200, 80, 80, tint);
    c.Ellipse(320, 200, 50, 50, Darker(tint, 0.5));
    Title(c, line1, 320, 350, 40, Hex(0xF6EBD0));
    Title(c, line2, 320, 395, 20, Hex(0xE8C25A));
    return ToBm(c, name);
}

}  // namespace

void AddMenu(DataSet& data, const Options& options) {
    Archive& m = data.menu;
    const char lang = options.language;
    {
        Canvas c(640, 480, true);
        c.Gradient(0, 0, 640, 480, Hex(0x0C1230), Hex(0x3A2A5A));
        Random r(33);
        for (int i = 0; i < 150; ++i) {
            const double s = r.Range(0.6, 1.5);
            c.Ellipse(r.Range(0, 640), r.Range(0, 300), s, s, Hex(0xFFF4D0));
        }
        // Hills, the town below, the windmill's hill (the animation at 309, 39).
        c.Polygon({0, 480, 0, 330, 160, 300, 330, 320, 480, 290, 640, 320, 640, 480}, Hex(0x1E1A30));
        c.Polygon({230, 330, 330, 215, 399, 186, 470, 212, 590, 320}, Hex(0x24203A));
        for (int i = 0; i < 16; ++i) {
            const double x = 10 + i * 40 + r.Range(-6, 6), hh = r.Range(40, 90);
            c.Rect(x, 400 - hh, 32, hh + 80, Hex(0x141020));
            c.Polygon({x - 4, 400 - hh, x + 16, 400 - hh - 22, x + 36, 400 - hh}, Hex(0x100C18));
        }
        Title(c, "Nolt Belvari", 170, 120, 46, Hex(0xE8C25A));
        m.Add("NOLT2.BM", ToBm(c, "NOLT2.BM"));
    }
    {
        // Lit windows of the town that blink on and off (drawn at 0, 323).
        Canvas c(640, 157, true);
        Random r(34);
        for (int i = 0; i < 16; ++i) {
            const double x = 10 + i * 40 + r.Range(-6, 6);
            if (i % 3 == 1) continue;
            c.Rect(x + 8, 100 - r.Range(0, 30), 7, 9, Hex(0xF6C25A));
        }
        m.Add("_SAMOCH1.BM", ToBm(c, "_SAMOCH1.BM"));
    }
    m.Add("D1.FLX", MenuAnimation());
    for (int i = 0; i <= 8; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "WSK%02d.BM", i);
        m.Add(name, ArrowPicture(i, name));
    }
    for (int i = 0; i <= 39; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "CD%02d.BM", i);
        m.Add(name, DiscPicture(i, name));
    }
    {
        Canvas c(210, 80, true);
        c.RoundRect(0, 0, 210, 80, 12, INK);
        c.RoundRect(3, 3, 204, 74, 10, Hex(0x2A3A6A));
        Title(c, lang == 'D' ? "Laden..." : lang == 'P' ? "Wczytywanie..." : "Loading...", 105, 50, 24,
              Hex(0xF6EBD0));
        m.Add("LADEN.BM", ToBm(c, "LADEN.BM"));
    }
    // The logos' second lines in the build's language; the game's own one is
    // the about box's subtitle.
    auto pick = [lang](const char* d, const char* e, const char* p) { return lang == 'D' ? d : lang == 'P' ? p : e; };
    const std::string subtitle = ReadLines(options, "global/ABOUT.lines").Find("SUBTITLE").Utf8(lang);
    m.Add("LOGORV.BM", Logo("nbdemo", pick("Bilder aus Programmcode", "pictures made of code", "obrazy z kodu programu"),
                            Hex(0x3A6AB0), "LOGORV.BM"));
    m.Add("LOGO.BM", Logo("espeak-ng", pick("Stimmen", "voices", "głosy"), Hex(0x3AA06A), "LOGO.BM"));
    m.Add("LOGOQX.BM", Logo("Nolt Belvari", subtitle.c_str(), Hex(0xB08A48), "LOGOQX.BM"));
}

}  // namespace demo
