// The three scenes. Their texts (description, areas, animations, sounds,
// insertions, films, portraits, macros) are the files of demo/scenes/<scene>/,
// packed scrambled as they are; the dialogue lines come from <scene>.lines in
// the build's language, with their speech; the persons' files, the pictures
// and the sounds the texts name are made here.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "engine/Fonts.h"
#include "tools/demo/Audio.h"
#include "tools/demo/Build.h"
#include "tools/demo/Canvas.h"
#include "tools/demo/Figure.h"
#include "tools/demo/Lines.h"
#include "tools/lib/SceneFiles.h"
#include "tools/lib/Sound.h"

namespace fs = std::filesystem;

namespace demo {
namespace {

constexpr double PI = 3.14159265358979;
const Rgb INK = Hex(0x1B1410);

// Holds what one scene's build needs. `pak` collects the background, elements, person frames,
// portraits, dialogue, speech and effect sounds. `data` collects only the insertion frames (STRS,
// PIJE, MACHA). Both are references into the DataSet, so they must not be used after AddScenes
// removes an empty data entry.
struct SceneBuild {
    const Options& options;
    std::string stem;
    Archive& pak;   // ACTION\<stem>.PHK
    Archive& data;  // DATA\<stem>.PH2
};

// ---- text of the build's language drawn into pictures ----

const char* Pick(char language, const char* d, const char* e, const char* p) {
    // 'D' picks the German text and 'P' the Polish one; every other language letter falls back to
    // the English argument.
    return language == 'D' ? d : language == 'P' ? p : e;
}

// Centres the text on x using its cairo extents, with y as the baseline. For example, a width of
// 100 and an x_bearing of 2 at x 110 start the path at 58.
void CentredText(Canvas& c, const std::string& utf8, double x, double y, double size, Rgb fill, bool bold,
                 double outline = 3) {
    cairo_t* cr = c.cr();
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, utf8.c_str(), &e);
    cairo_move_to(cr, x - e.width / 2 - e.x_bearing, y);
    cairo_text_path(cr, utf8.c_str());
    // An outline of 0 skips the stroke. Otherwise the stroke is drawn first with the path
    // preserved, so the fill covers the inner half of the outline.
    if (outline > 0) {
        c.Colour(INK);
        cairo_set_line_width(cr, outline);
        cairo_stroke_preserve(cr);
    }
    c.Colour(fill);
    cairo_fill(cr);
}

// ---- shared scenery ----

void Stars(Canvas& c, int w, int h, uint32_t seed, int count) {
    Random r(seed);
    for (int i = 0; i < count; ++i) {
        // Each star lies in [0,w) by [0,h) and has a radius of 0.6 to 1.6. Its colour is mixed
        // between white and pale yellow by a third random draw.
        const double x = r.Range(0, w), y = r.Range(0, h), s = r.Range(0.6, 1.6);
        c.Ellipse(x, y, s, s, Mix(Hex(0xFFFFFF), Hex(0xFFE8A0), r.Unit()));
    }
}

void Moon(Canvas& c, double x, double y, double r) {
    cairo_t* cr = c.cr();
    // The glow fades from alpha 0.35 at radius r to 0 at 3r. It is filled as a 3r disk, so the
    // moon disk painted next sits on top of it.
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, r, x, y, r * 3);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.97, 0.85, 0.35);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.97, 0.85, 0);
    cairo_arc(cr, x, y, r * 3, 0, 2 * PI);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    // A crescent: the disk with a second disk cut out of it.
    cairo_push_group(cr);
    c.Ellipse(x, y, r, r, Hex(0xFFF6D8));
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // The cutting disk has radius 0.85r and is shifted right and up, which leaves a crescent on
    // the left. With r 20 it is centred 9 right and 4 up with radius 17.
    cairo_arc(cr, x + r * 0.45, y - r * 0.2, r * 0.85, 0, 2 * PI);
    cairo_fill(cr);
    // OVER must be restored before the group is painted back, or the paint would clear the canvas
    // too.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

void Cloud(Canvas& c, double x, double y, double w, Rgb colour, double alpha) {
    cairo_t* cr = c.cr();
    c.Colour(colour, alpha);
    for (int i = 0; i < 5; ++i) {
        // The five puffs spread evenly from x−w/2 to x+w/2, since i/4−0.5 runs from −0.5 to 0.5.
        // Their radii vary between 0.18w and 0.26w; with w 220 that is 39.6 to 57.2.
        const double cx = x + w * (i / 4.0 - 0.5), r = w * (0.18 + 0.08 * std::sin(i * 1.7));
        cairo_save(cr);
        cairo_translate(cr, cx, y);
        // The y scale of 0.45 flattens each circle into an ellipse. The path keeps that shape
        // after restore, so the fill is squashed while later drawing is not.
        cairo_scale(cr, 1, 0.45);
        cairo_arc(cr, 0, 0, r, 0, 2 * PI);
        cairo_restore(cr);
        cairo_fill(cr);
    }
}

void Cobbles(Canvas& c, double x0, double y0, double w, double h, uint32_t seed, Rgb base) {
    c.Gradient(x0, y0, w, h, Darker(base, 0.75), base);
    Random r(seed);
    // Rows get further apart and stones get larger lower down, which gives depth. At 100 px below
    // y0 the row step is 15 and the stone size is 18; at the top they are 7 and 6.
    for (double y = y0 + 4; y < y0 + h; y += 7 + (y - y0) * 0.08) {
        const double size = 6 + (y - y0) * 0.12;
        // A random start between −size and 0 staggers each row. Stones then follow every 1.9
        // sizes.
        for (double x = x0 + r.Range(-size, 0); x < x0 + w; x += size * 1.9) {
            const Rgb stone = Mix(Darker(base, 0.8), Hex(0x9A8C7C), r.Unit() * 0.6);
            // A darker, slightly larger ellipse goes first as the stone's shadow, and the stone
            // itself sits 0.7 px higher.
            c.Ellipse(x, y, size * 0.9, size * 0.42, Darker(stone, 0.55));
            c.Ellipse(x, y - 0.7, size * 0.8, size * 0.34, stone);
        }
    }
}

void Planks(Canvas& c, double x0, double y0, double w, double h, bool vertical, uint32_t seed, Rgb base) {
    Random r(seed);
    c.Rect(x0, y0, w, h, base);
    // Each 34 px step is a 32 px board followed by a 2 px dark seam. Boards run along x when
    // vertical is true and along y otherwise.
    const double step = 34;
    for (double p = 0; p < (vertical ? w : h); p += step) {
        const Rgb tone = Mix(base, Darker(base, 0.8), r.Unit());
        if (vertical) {
            c.Rect(x0 + p, y0, step - 2, h, tone);
            c.Rect(x0 + p + step - 2, y0, 2, h, Darker(base, 0.5));
        } else {
            c.Rect(x0, y0 + p, w, step - 2, tone);
            c.Rect(x0, y0 + p + step - 2, w, 2, Darker(base, 0.5));
        }
        // Each board gets three grain strokes at random offsets, 40 px long on vertical boards and
        // 60 px on horizontal ones.
        for (int k = 0; k < 3; ++k) {
            const double a = r.Range(0, vertical ? h : w);
            if (vertical) c.Line(x0 + p + r.Range(4, step - 6), y0 + a, x0 + p + r.Range(4, step - 6), y0 + a + 40, 1,
                                 Darker(tone, 0.85));
            else c.Line(x0 + a, y0 + p + r.Range(4, step - 6), x0 + a + 60, y0 + p + r.Range(4, step - 6), 1,
                        Darker(tone, 0.85));
        }
    }
}

// The frame extends 4 px beyond the glass on each side, and two 4 px bars split the glass into
// four panes.
void Window(Canvas& c, double x, double y, double w, double h, Rgb glass) {
    c.Rect(x - 4, y - 4, w + 8, h + 8, Hex(0x3A2414));
    c.Rect(x, y, w, h, glass);
    c.Rect(x + w / 2 - 2, y, 4, h, Hex(0x3A2414));
    c.Rect(x, y + h / 2 - 2, w, 4, Hex(0x3A2414));
}

// ---- SC001: the courtyard ----

void PaintCourtyard(SceneBuild& s) {
    const char lang = s.options.language;
    {
        Canvas c(1016, 480, true);
        const Rgb skyTop = Hex(0x1C2A5C), skyLow = Hex(0xE8925A);
        c.Gradient(0, 0, 1016, 260, skyTop, skyLow);
        Stars(c, 1016, 120, 3, 90);
        Moon(c, 860, 70, 20);
        Cloud(c, 620, 95, 220, Hex(0xF0B890), 0.35);
        Cloud(c, 930, 150, 160, Hex(0xF0B890), 0.3);
        // Hills and roofs far away.
        std::vector<double> hills = {0, 260};
        for (int x = 0; x <= 1016; x += 8)
            hills.insert(hills.end(), {double(x), 222 + 18 * std::sin(x / 90.0) + 10 * std::sin(x / 37.0)});
        hills.insert(hills.end(), {1016, 260});
        c.Polygon(hills, Hex(0x4A3A5E));
        Random r(21);
        for (int i = 0; i < 9; ++i) {
            // Houses start at x 470 every 62 px, jittered by ±10, with random widths and heights.
            // The random source r is shared with the trees and wall stones below.
            const double x = 470 + i * 62 + r.Range(-10, 10), w = r.Range(34, 50), h = r.Range(30, 60);
            c.Rect(x, 262 - h, w, h, Hex(0x3A2E4A));
            c.Polygon({x - 4, 262 - h, x + w / 2, 262 - h - 22, x + w + 4, 262 - h}, Hex(0x32283F));
            // Only even-numbered houses get a lit window.
            if (i % 2 == 0) c.Rect(x + w * 0.35, 262 - h + 10, 7, 8, Hex(0xF6C25A));
        }
        // Trees behind the garden wall.
        for (int i = 0; i < 7; ++i) {
            const double x = 480 + i * 85 + r.Range(-12, 12);
            c.Rect(x - 4, 210, 8, 60, Hex(0x2E2018));
            c.Ellipse(x, 205, 38, 42, Hex(0x1E3A2A));
            c.Ellipse(x - 12, 192, 22, 24, Hex(0x2A4E36));
        }
        // Garden wall of stone.
        c.Rect(430, 255, 586, 82, Hex(0x7A6E62));
        // The wall has 5 rows of 16 stones, each 38 px wide. Odd rows shift by 19 px, half a
        // stone, so the joints alternate.
        for (int row = 0; row < 5; ++row)
            for (int k = 0; k < 16; ++k) {
                const double x = 430 + k * 38 + (row % 2) * 19, y = 257 + row * 16;
                c.RoundRect(x + 1, y + 1, 35, 13, 3, Mix(Hex(0x8E8274), Hex(0x6A6054), r.Unit()));
            }
        c.Rect(430, 250, 586, 7, Hex(0x5E554C));
        // The inn: plaster, timber frame, tiled roof. The plaster is in the
        // dusk's shade: the menus' see-through panels darken what lies behind
        // them, and their white labels need a dark ground.
        c.Rect(0, 95, 432, 242, Hex(0x9C8C70));
        c.Polygon({-10, 100, 60, 30, 380, 30, 450, 100}, Hex(0x8E3A2A));
        for (int k = 0; k < 12; ++k) c.Line(-10 + k * 40, 100, 60 + k * 28, 30, 2, Hex(0x6E2A1E));
        for (int k = 0; k < 4; ++k) c.Line(25 - k * 12, 100 - k * 18, 405 + k * 12, 100 - k * 18, 1.5, Hex(0x6E2A1E));
        c.Rect(0, 95, 432, 8, Hex(0x4A2E1A));
        c.Rect(0, 210 - 4, 432, 7, Hex(0x4A2E1A));
        // Five vertical timber posts, with two diagonal braces drawn next between the middle pair.
        for (double x : {0.0, 110.0, 212.0, 318.0, 424.0}) c.Rect(x, 95, 8, 242, Hex(0x4A2E1A));
        c.Line(212, 103, 318, 206, 6, Hex(0x4A2E1A));
        c.Line(318, 103, 212, 206, 6, Hex(0x4A2E1A));
        Window(c, 30, 125, 60, 60, Hex(0xF6C25A));
        Window(c, 340, 125, 60, 60, Hex(0xF6C25A));
        Window(c, 345, 240, 56, 56, Hex(0xE8A848));
        // The doorway behind the door element: warm light inside.
        c.Rect(116, 196, 88, 141, Hex(0x3A2414));
        c.Gradient(122, 202, 76, 135, Hex(0xF6C25A), Hex(0xB0602A));
        c.Rect(150, 240, 26, 60, Hex(0x6A3A1E));  // a chair inside
        // Sign of the inn on its bracket.
        c.Line(214, 122, 270, 122, 4, Hex(0x2A1A10));
        c.Line(222, 122, 222, 130, 2, Hex(0x2A1A10));
        c.Line(262, 122, 262, 130, 2, Hex(0x2A1A10));
        c.RoundRect(204, 130, 64, 38, 5, Hex(0x2A1A10));
        c.RoundRect(207, 133, 58, 32, 4, Hex(0x6A4526));
        c.Ellipse(236, 149, 13, 9, Hex(0xE8C25A));
        c.Ellipse(247, 142, 5, 5, Hex(0xE8C25A));
        c.Polygon({250, 141, 257, 143, 250, 145}, Hex(0xD07020));
        // Ground.
        Cobbles(c, 0, 335, 1016, 145, 4, Hex(0x8A7C6C));
        // The dark line is drawn after the cobbles so it hides the join between the wall and the
        // ground.
        c.Rect(0, 333, 1016, 4, Hex(0x4A4038));
        s.pak.Add("TLO001.BM", ToBm(c, "TLO001.BM"));
    }
    {
        Canvas c(40, 215, true);  // lamp post; the lantern's flame is its own element
        c.Rect(17, 40, 6, 175, Hex(0x1E1E24));
        c.Rect(12, 206, 16, 9, Hex(0x1E1E24));
        c.Polygon({6, 14, 34, 14, 30, 42, 10, 42}, Hex(0x1E1E24));
        c.Polygon({9, 17, 31, 17, 28, 39, 12, 39}, Hex(0xF6D070));
        c.Polygon({4, 14, 20, 2, 36, 14}, Hex(0x1E1E24));
        s.pak.Add("LATARNIA.BM", ToBm(c, "LATARNIA.BM"));
    }
    for (int f = 0; f < 4; ++f) {
        Canvas c(18, 24, true);
        // The sway runs 0, 2, 0, −2 over the four frames, and the tip's y alternates between 1 and
        // 2, so the loop moves the flame back and forth.
        const double sway = std::sin(f * PI / 2) * 2;
        c.Ellipse(9, 14, 6, 9, Hex(0xFFB030));
        c.Polygon({3 + sway, 14, 9 + sway * 1.5, 1.0 + f % 2, 15 + sway, 14}, Hex(0xFFB030));
        c.Ellipse(9, 16, 3.5, 6, Hex(0xFFF0A0));
        // The first frame is PLOMIEN.BM and the others are PLOMIEN1.BM to PLOMIEN3.BM.
        const std::string name = f == 0 ? "PLOMIEN.BM" : "PLOMIEN" + std::to_string(f) + ".BM";
        s.pak.Add(name, ToBm(c, name));
    }
    {
        Canvas c(80, 137, true);
        Planks(c, 0, 0, 80, 137, true, 8, Hex(0x7A4A24));
        c.Rect(0, 0, 80, 4, Hex(0x3A2414));
        // Two dark iron bands cross the planks at y 22 and 110.
        for (double y : {22.0, 110.0}) c.Rect(0, y, 80, 8, Hex(0x3A3A40));
        c.Ellipse(66, 72, 4, 4, Hex(0xC9A227));
        c.Rect(64, 78, 4, 8, Hex(0x1A1A1A));
        s.pak.Add("DRZWI.BM", ToBm(c, "DRZWI.BM"));
    }
    {
        Canvas c(60, 80, true);
        c.Ellipse(30, 74, 28, 6, Hex(0x2A2018));
        c.RoundRect(4, 6, 52, 70, 14, Hex(0x3A2414));
        c.RoundRect(6, 8, 48, 66, 12, Hex(0x9A6232));
        for (int k = 0; k < 4; ++k) c.Line(14 + k * 11, 10, 14 + k * 11, 72, 1.2, Hex(0x6A4020));
        for (double y : {16.0, 40.0, 64.0}) c.Rect(5, y, 50, 5, Hex(0x3A3A40));
        c.Ellipse(30, 8, 24, 5, Hex(0x7A4A24));
        s.pak.Add("BECZKA.BM", ToBm(c, "BECZKA.BM"));
    }
    {
        Canvas c(180, 98, true);
        Random r(12);
        for (int i = 0; i < 26; ++i) {
            const double x = r.Range(20, 160), y = r.Range(30, 90), rad = r.Range(16, 30);
            c.Ellipse(x, y, rad, rad * 0.8, Mix(Hex(0x1E4A26), Hex(0x3A7A3A), r.Unit()));
        }
        for (int i = 0; i < 10; ++i) c.Ellipse(r.Range(30, 150), r.Range(25, 70), 3, 3, Hex(0xE86A8A));
        s.pak.Add("KRZAK.BM", ToBm(c, "KRZAK.BM"));
    }
    {
        Canvas c(30, 14, true);
        c.Ellipse(7, 7, 6, 6, Hex(0x3A3A40));
        c.Ellipse(7, 7, 2.5, 2.5, Hex(0x000000));
        c.Rect(12, 5.5, 16, 3, Hex(0x4A4A52));
        c.Rect(22, 8, 3, 4, Hex(0x4A4A52));
        c.Rect(26, 8, 2, 3, Hex(0x4A4A52));
        // Cut out the ring's hole again (0 is transparent in a .BM).
        cairo_t* cr = c.cr();
        // CLEAR here works on the canvas itself, so the ring's centre becomes transparent instead
        // of black.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_arc(cr, 7, 7, 2.5, 0, 2 * PI);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        s.pak.Add("KLUCZ.BM", ToBm(c, "KLUCZ.BM"));
    }
    {
        // Where the guard stands: an element that is never drawn, there for
        // the obstacle quad that walks go around.
        Canvas c(8, 4, false);
        c.Rect(0, 0, 8, 4, Hex(0x2A1A10));
        s.pak.Add("POSTOJ.PBM", ToPbm(c, "POSTOJ.PBM"));
    }
    // The notice on the door, a film of two frames: the note flutters.
    for (int f = 1; f <= 2; ++f) {
        // Each of the two frames shifts the paper, its folded corner, pin and text one pixel
        // right, which makes the note flutter.
        Canvas c(220, 140, false);
        c.Rect(0, 0, 220, 140, Hex(0x5A3A1E));
        c.Rect(14 + f, 10, 192, 120, Hex(0xF2E6C4));
        c.Polygon({14.0 + f, 10, 40.0 + f, 10, 14.0 + f, 30}, Hex(0xD8C8A0));
        c.Ellipse(110 + f, 18, 4, 4, Hex(0x8C2F2A));
        // Antialiasing is turned off for both shapes and glyphs, so edges are drawn only in the
        // fill colours, with no blended pixels.
        cairo_set_antialias(c.cr(), CAIRO_ANTIALIAS_NONE);
        cairo_font_options_t* fo = cairo_font_options_create();
        cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_NONE);
        cairo_set_font_options(c.cr(), fo);
        cairo_font_options_destroy(fo);
        // An outline of 0 gives plain text with no ink stroke.
        CentredText(c, Pick(lang, "Geschlossen!", "Closed!", "Zamknięte!"), 110 + f, 62, 26, Hex(0x8C2F2A), true, 0);
        CentredText(c, Pick(lang, "Schlüssel beim Wirt.", "Ask the innkeeper", "Klucz u karczmarza."), 110 + f, 96,
                    15, Hex(0x2A1A10), false, 0);
        // The frames are named NOTKA1.PBM and NOTKA2.PBM.
        const std::string name = "NOTKA" + std::to_string(f) + ".PBM";
        s.pak.Add(name, ToPbm(c, name));
    }

    // The guard: person frames, his salute insertion and his portrait.
    const FigureStyle guard = GuardStyle();
    nbtools::PersonDef p;
    p.name = "STRAZNIK";
    p.framesPerDirection = 4;
    p.shadow = 1;
    p.scale = 1.0f;
    p.scaledDraw = 1;
    // The canvas is 110 by 270 px. The hot spot is at its horizontal centre and the feet sit on y
    // 264.
    const int w = 110, hotX = 55, feet = 264;
    // The result is (4 + 2·110·270)/20 + 1 with integer division: 59404/20 gives 2970, plus 1 is
    // 2971.
    p.scaledUnits = int((4 + 2 * w * 270) / 20 + 1);
    // Only directions 0 and 2 get frames. Direction 0 keeps the default phase with angle 0.
    // Direction 2 turns to 90 and steps its phase through 0, 0.25, 0.5 and 0.75.
    for (int dir : {0, 2}) {
        nbtools::PersonDirectionDef d;
        d.direction = dir;
        for (int f = 0; f < 4; ++f) {
            Pose pose;
            pose.angle = dir == 0 ? 0 : 90;
            if (dir == 2) pose.phase = f / 4.0;
            Canvas c(w, 270, false);
            DrawFigure(c, hotX, feet, pose, guard);
            const std::string name = "STR" + std::to_string(dir) + "_" + std::to_string(f) + ".PBM";
            s.pak.Add(name, ToPbm(c, name));
            // Each frame records its name, the width left of the hot spot (55), the width right of
            // it (110−55), and the feet line (264).
            d.frames.push_back({name, hotX, w - hotX, feet});
        }
        p.directions.push_back(d);
    }
    // The .PCS text is written only after both directions are filled, and the guard is its only
    // person.
    s.pak.Add("SC001.PCS", nbtools::SceneTextMember("SC001.PCS", nbtools::PcsText({p})).data);
    // The six salute frames go to the data archive. They use a wider 140 px canvas with the hot
    // spot at 70.
    for (int f = 0; f < 6; ++f) {
        Pose pose;
        pose.arms = Arms::Head;
        pose.amount = GestureAmount(f, 6);
        Canvas c(140, 270, false);
        DrawFigure(c, 70, feet, pose, guard);
        const std::string name = "STRS" + std::to_string(f) + ".PBM";
        s.data.Add(name, ToPbm(c, name));
    }
    // One layout is shared by the full portrait and every variant, so the fixed crops below cut
    // the same region out of each.
    PortraitLayout lay;
    {
        Canvas c(128, 128, false);
        DrawPortrait(c, guard, lay, 0, 0);
        s.pak.Add("FSTRAZ.PBM", ToPbm(c, "FSTRAZ.PBM"));
    }
    // The OSTRAZ variants change the fourth DrawPortrait argument from 0 to 2, and the USTRAZ
    // variants change the fifth from 0 to 4. Each is cropped to a fixed rectangle, and files are
    // numbered from 1.
    for (int e = 0; e < 3; ++e) {
        Canvas c(128, 128, false);
        DrawPortrait(c, guard, lay, e, 0);
        const std::string name = "OSTRAZ" + std::to_string(e + 1) + ".PBM";
        s.pak.Add(name, ToPbm(Crop(c.Image(), 34, 48, 60, 16), name));
    }
    for (int m = 0; m < 5; ++m) {
        Canvas c(128, 128, false);
        DrawPortrait(c, guard, lay, 0, m);
        const std::string name = "USTRAZ" + std::to_string(m + 1) + ".PBM";
        s.pak.Add(name, ToPbm(Crop(c.Image(), 35, 72, 56, 22), name));
    }
}

// ---- SC003: the inn's parlour ----

void PaintParlour(SceneBuild& s) {
    {
        Canvas c(640, 480, true);
        Planks(c, 0, 0, 640, 330, true, 31, Hex(0x8A5A32));
        c.Rect(0, 0, 640, 22, Hex(0x3A2414));
        c.Rect(0, 300, 640, 30, Hex(0x5A3A1E));
        // Window with the night and the moon.
        c.Rect(416, 76, 128, 138, Hex(0x3A2414));
        c.Gradient(422, 82, 116, 126, Hex(0x101A40), Hex(0x2A3A70));
        // A count of 0 draws no stars here; the window's stars are the 14 dots drawn below.
        Stars(c, 640, 200, 8, 0);
        // r(17) also colours the fireplace stones further down. Changing how many draws come
        // before them changes those colours too.
        Random r(17);
        for (int i = 0; i < 14; ++i) c.Ellipse(r.Range(426, 534), r.Range(86, 200), 1, 1, Hex(0xFFFFFF));
        Moon(c, 500, 120, 14);
        c.Rect(477, 82, 6, 126, Hex(0x3A2414));
        c.Rect(422, 142, 116, 6, Hex(0x3A2414));
        c.Rect(410, 212, 140, 10, Hex(0x5A3A1E));
        // Fireplace of stone; the fire is its own element.
        c.Rect(28, 150, 190, 170, Hex(0x6E6660));
        for (int row = 0; row < 10; ++row)
            for (int k = 0; k < 6; ++k)
                c.RoundRect(30 + k * 32 + (row % 2) * 16, 152 + row * 17, 29, 14, 3,
                            Mix(Hex(0x8A8076), Hex(0x5E5650), r.Unit()));
        c.Rect(18, 140, 210, 14, Hex(0x4A4038));
        // The rounded opening is squared off at the bottom by the rectangle that follows, leaving
        // only the top corners arched.
        c.RoundRect(62, 210, 122, 110, 30, Hex(0x140C08));
        c.Rect(62, 260, 122, 60, Hex(0x140C08));
        c.Rect(72, 300, 102, 8, Hex(0x3A2A1E));
        // Shelf with jugs.
        c.Rect(250, 150, 140, 8, Hex(0x4A2E1A));
        for (int i = 0; i < 4; ++i) {
            const double x = 262 + i * 34;
            // i%2 is 0 or 1, so the jugs alternate between pure brown and pure blue.
            c.RoundRect(x, 118, 22, 32, 8, Mix(Hex(0x7A5A3A), Hex(0x3A5A7A), i % 2));
            c.Rect(x + 6, 110, 10, 10, Mix(Hex(0x7A5A3A), Hex(0x3A5A7A), i % 2));
        }
        // Floor of boards running into the room.
        c.Rect(0, 330, 640, 150, Hex(0x7A4A24));
        // The board lines fan out from a 40 px spacing at the back wall to 110 px at the bottom
        // edge, which makes the floor recede.
        for (int k = -8; k <= 8; ++k) c.Line(320 + k * 40, 330, 320 + k * 110, 480, 2, Hex(0x4A2A12));
        for (double y : {350.0, 380.0, 420.0, 470.0}) c.Line(0, y, 640, y, 1, Hex(0x5A3418));
        c.Rect(0, 328, 640, 4, Hex(0x3A2010));
        s.pak.Add("TLO003.BM", ToBm(c, "TLO003.BM"));
    }
    for (int f = 0; f < 4; ++f) {
        Canvas c(100, 70, true);
        // Each frame uses its own seed, 40 to 43, so the flame heights and tips differ from frame
        // to frame.
        Random r(40 + f);
        for (int i = 0; i < 7; ++i) {
            const double x = 14 + i * 12 + r.Range(-3, 3), h = r.Range(30, 62);
            c.Polygon({x - 9, 70, x + r.Range(-4, 4), 70 - h, x + 9, 70}, Hex(0xE8702A));
            c.Polygon({x - 5, 70, x + r.Range(-2, 2), 70 - h * 0.6, x + 5, 70}, Hex(0xFFD060));
        }
        c.Rect(10, 62, 80, 8, Hex(0x3A2A1E));
        // The frames are named OGIEN.BM and OGIEN1.BM to OGIEN3.BM.
        const std::string name = f == 0 ? "OGIEN.BM" : "OGIEN" + std::to_string(f) + ".BM";
        s.pak.Add(name, ToBm(c, name));
    }
    {
        Canvas c(200, 120, true);  // table; its legs stand on the floor at y 120
        c.Rect(20, 40, 10, 80, Hex(0x4A2A12));
        c.Rect(170, 40, 10, 80, Hex(0x4A2A12));
        c.Rect(40, 30, 8, 70, Hex(0x3A2010));
        c.Rect(152, 30, 8, 70, Hex(0x3A2010));
        c.Polygon({0, 36, 30, 12, 170, 12, 200, 36}, Hex(0x9A6232));
        c.Rect(0, 36, 200, 10, Hex(0x6A4020));
        s.pak.Add("STOL.BM", ToBm(c, "STOL.BM"));
    }
    {
        Canvas c(16, 40, true);
        c.RoundRect(2, 12, 12, 28, 4, Hex(0x2E6A3A));
        c.Rect(5, 2, 6, 12, Hex(0x2E6A3A));
        c.Rect(5, 0, 6, 4, Hex(0x8A5A32));
        c.Rect(3, 22, 10, 9, Hex(0xF2E6C4));
        c.Rect(4, 16, 2, 20, Hex(0x6ABA7A));
        s.pak.Add("BUTELKA.BM", ToBm(c, "BUTELKA.BM"));
    }
    {
        Canvas c(60, 110, true);  // wall clock
        c.RoundRect(6, 30, 48, 76, 6, Hex(0x4A2A12));
        c.RoundRect(10, 34, 40, 68, 4, Hex(0x7A4A24));
        c.Ellipse(30, 30, 28, 28, Hex(0x4A2A12));
        c.Ellipse(30, 30, 22, 22, Hex(0xF2E6C4));
        c.Line(30, 30, 30, 14, 2.5, INK);
        c.Line(30, 30, 41, 34, 2.5, INK);
        c.Line(30, 60, 30, 88, 1.5, Hex(0xC9A227));
        c.Ellipse(30, 92, 7, 7, Hex(0xC9A227));
        s.pak.Add("ZEGAR.BM", ToBm(c, "ZEGAR.BM"));
    }
    // The clock's film: the face close up, the hand going round.
    for (int f = 1; f <= 8; ++f) {
        Canvas c(220, 180, false);
        c.Rect(0, 0, 220, 180, Hex(0x4A2A12));
        c.Ellipse(110, 90, 80, 80, Hex(0x2A1A0C));
        c.Ellipse(110, 90, 74, 74, Hex(0xF2E6C4));
        for (int k = 0; k < 12; ++k) {
            const double a = k * PI / 6;
            // The twelve 5×5 marks sit at radius 62, 30° apart.
            c.Rect(110 + 62 * std::cos(a) - 2, 90 + 62 * std::sin(a) - 2, 5, 5, INK);
        }
        // The long hand steps 45° per frame. Frame 1 points at −45°, frame 2 at 0° (three
        // o'clock), and frame 8 at 3π/2, straight up.
        const double a = f * PI / 4 - PI / 2;
        c.Line(110, 90, 110 + 58 * std::cos(a), 90 + 58 * std::sin(a), 3, Hex(0x8C2F2A));
        // The short hand is fixed at −60° in every frame; only the long hand moves.
        c.Line(110, 90, 110 + 36 * std::cos(-PI / 3), 90 + 36 * std::sin(-PI / 3), 5, INK);
        c.Ellipse(110, 90, 6, 6, Hex(0xC9A227));
        const std::string name = "ZEG" + std::to_string(f) + ".PBM";
        s.pak.Add(name, ToPbm(c, name));
    }
    // The hero drinking: a scene insertion of the hero, frames in the data archive.
    for (int f = 0; f < 8; ++f) {
        Pose pose;
        pose.arms = Arms::Head;
        pose.amount = GestureAmount(f, 8);
        Canvas c(140, 270, false);
        DrawFigure(c, 70, 264, pose, HeroStyle());
        const std::string name = "PIJE" + std::to_string(f) + ".PBM";
        s.data.Add(name, ToPbm(c, name));
    }
}

// ---- SC008B: the closing scene ----

void PaintFarewell(SceneBuild& s) {
    const char lang = s.options.language;
    Canvas c(640, 480, true);
    const Rgb top = Hex(0x0C1030), low = Hex(0x3A2A5A);
    c.Gradient(0, 0, 640, 360, top, low);
    Stars(c, 640, 260, 15, 160);
    Moon(c, 575, 150, 34);
    Random r(5);
    // There are 14 houses every 48 px. Each of a house's three window spots is lit with chance one
    // half, and the draw is made whether or not the window is lit.
    for (int i = 0; i < 14; ++i) {
        const double x = i * 48 + r.Range(-8, 8), w = r.Range(36, 54), h = r.Range(50, 120);
        c.Rect(x, 360 - h, w, h, Hex(0x1A1428));
        c.Polygon({x - 5, 360 - h, x + w / 2, 360 - h - 26, x + w + 5, 360 - h}, Hex(0x141020));
        for (int k = 0; k < 3; ++k)
            if (r.Unit() < 0.5) c.Rect(x + 6 + k * 12, 360 - h + 14 + (k % 2) * 20, 7, 9, Hex(0xF6C25A));
    }
    Cobbles(c, 0, 360, 640, 120, 9, Hex(0x5A5060));
    // High in the sky: the hero's captions show above his head, below these.
    CentredText(c, "Nolt Belvari", 320, 62, 54, Hex(0xE8C25A), true, 4);
    CentredText(c, Pick(lang, "Danke fürs Spielen!", "Thank you for playing!", "Dziękujemy za grę!"), 320, 104, 28,
                Hex(0xF6EBD0), false, 3);
    s.pak.Add("TLO008B.BM", ToBm(c, "TLO008B.BM"));
    for (int f = 0; f < 10; ++f) {
        Pose pose;
        pose.arms = Arms::Wave;
        // The wave amount runs from 0 to 1 over the ten frames, MACHA0 to MACHA9.
        pose.amount = f / 9.0;
        Canvas h(140, 270, false);
        DrawFigure(h, 70, 264, pose, HeroStyle());
        const std::string name = "MACHA" + std::to_string(f) + ".PBM";
        s.data.Add(name, ToPbm(h, name));
    }
}

// ---- common parts ----

std::vector<int16_t> EffectByName(const std::string& stem) {
    // Stems are compared in upper case; AddTextFiles upper-cases them before the call. Any stem
    // not listed here throws and stops the build.
    if (stem == "KROK1") return Footstep(0);
    if (stem == "KROK2") return Footstep(1);
    if (stem == "DRZWI") return DoorSound();
    if (stem == "PTAK") return BirdSound();
    if (stem == "UDER") return ThudSound();
    if (stem == "TIK") return TickSound();
    throw std::runtime_error("no sound is made for " + stem);
}

// Dialogue lines in the build's language, with a caption width that suits
// the text in the talk font, and their speech in the scene archive.
void AddLines(SceneBuild& s) {
    // The path is relative to the source root. A scene with no .lines file gets no .DCN and no
    // speech.
    const std::string file = "scenes/" + s.stem + "/" + s.stem + ".lines";
    if (!fs::exists(fs::path(s.options.source) / file)) return;
    const LineTable t = ReadLines(s.options, file);
    const char lang = s.options.language;
    std::vector<nbtools::DialogEntryDef> entries;
    auto lineDef = [&](const LineEntry& e) {
        nbtools::DialogLineDef d;
        // The dialogue text is stored in the Mazovia form, and a '_' in it throws, naming the
        // line's key.
        d.text = e.Mazovia(lang);
        if (d.text.find('_') != std::string::npos) throw std::runtime_error(file + ": '_' in line " + e.key);
        // The caption width is the text's width in FONT_LARGE plus 24, clamped to 80..320. A 40 px
        // text gives 80, and a 400 px text gives 320.
        d.captionWidth = std::clamp(int(TextWidth(FONT_LARGE, d.text.c_str())) + 24, 80, 320);
        // The dialogue refers to the speech as <name>.SND, while the archive member added next is
        // <name>.S22.
        d.speech = e.speech + ".SND";
        // Speech is made from the UTF-8 text, not from the Mazovia text stored in the dialogue.
        s.pak.Add(e.speech + ".S22", nbtools::MakePackedSound(Speak(e.Utf8(lang), e.voice, s.options)));
        return d;
    };
    for (size_t i = 0; i < t.entries.size(); ++i) {
        const LineEntry& e = t.entries[i];
        nbtools::DialogEntryDef d;
        // A group entry carries no text of its own. It takes the next groupSize entries, whose ids
        // must be its id, id+1 and so on. With id 10 and size 3 they must be 10, 11 and 12.
        if (e.group) {
            d.group = e.group;
            d.id = e.id;
            for (int k = 0; k < e.groupSize; ++k) {
                // Advancing i here consumes the grouped lines, so the outer loop resumes after
                // them. Running out of entries or finding an id out of sequence throws.
                if (++i >= t.entries.size() || t.entries[i].id != e.id + k)
                    throw std::runtime_error(file + ": group " + e.key + " needs lines " + e.key + " and up");
                d.lines.push_back(lineDef(t.entries[i]));
            }
        } else {
            d.id = e.id;
            d.lines.push_back(lineDef(e));
        }
        entries.push_back(d);
    }
    s.pak.Add(s.stem + ".DCN", nbtools::SceneTextMember(s.stem + ".DCN", nbtools::DcnText(entries)).data);
}

// The scene's own text files, scrambled under the scene's name; the sounds
// its .SSD lists.
void AddTextFiles(SceneBuild& s) {
    // Each of the eight kinds is optional; missing files are skipped.
    static const char* kinds[] = {"CCG", "ACE", "ACI", "SSD", "ICS", "FCM", "FCC", "MCC"};
    for (const char* k : kinds) {
        const std::string rel = "scenes/" + s.stem + "/" + s.stem + "." + k;
        if (!fs::exists(fs::path(s.options.source) / rel)) continue;
        const std::string text = ReadSource(s.options, rel);
        s.pak.Add(s.stem + "." + k, nbtools::SceneTextMember(s.stem + "." + k, text).data);
        if (std::string(k) == "SSD") {
            std::istringstream in(text);
            std::string name;
            // The .SSD is read as whitespace-separated names. Each name loses its extension, if it
            // has one, and is upper-cased, so "krok1.wav" becomes KROK1.PSD made by Footstep(0).
            while (in >> name) {
                std::string stem = name.substr(0, name.rfind('.'));
                for (char& ch : stem) ch = char(std::toupper(static_cast<unsigned char>(ch)));
                s.pak.Add(stem + ".PSD", nbtools::MakePackedSound(EffectByName(stem)));
            }
        }
    }
}

}  // namespace

void AddScenes(DataSet& data, const Options& options) {
    struct Def {
        const char* stem;
        std::function<void(SceneBuild&)> paint;
    } defs[] = {{"SC001", PaintCourtyard}, {"SC003", PaintParlour}, {"SC008B", PaintFarewell}};
    for (const Def& d : defs) {
        // The scene's data archive is looked up before anything is painted, so an entry for it
        // exists even if nothing goes into it.
        SceneBuild s{options, d.stem, data.scenes[d.stem], data.sceneData[d.stem]};
        // The text files come first, then the dialogue, then the pictures, and members are added
        // to pak in that order.
        AddTextFiles(s);
        AddLines(s);
        d.paint(s);
        // A scene that added no insertion frames loses its data archive entry. Each of the three
        // paint functions shown adds such frames.
        if (s.data.members.empty()) data.sceneData.erase(d.stem);
    }
}

}  // namespace demo
