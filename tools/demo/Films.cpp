// The demo's AVX films in MOVIES: INTRO.AVX (a sunrise over the town with
// the title theme) and the closing film OUTRO16.AVX that plays in the credits
// mode, with its background OUTRO16.BM, credits.pbm and the three cycle
// pictures cykl1.bm to cykl3.bm. The frames are drawn straight in palette
// indices, so that they cost little to make.
#include "tools/demo/Films.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "tools/demo/Audio.h"
#include "tools/demo/Canvas.h"
#include "tools/lib/Avx.h"
#include "tools/lib/Pak.h"
#include "tools/lib/Picture.h"

namespace fs = std::filesystem;

namespace demo {
namespace {

// Every film frame is 640 x 480, and so are the outro background and the credits picture drawn
// with Canvas.
constexpr int W = 640, H = 480;

// One frame as palette indices, row by row, every pixel starting at index 0. Set drops writes
// outside the frame, so shapes may run past the edges and are simply clipped.
struct Frame8 {
    std::vector<uint8_t> px = std::vector<uint8_t>(size_t(W) * H, 0);
    void Set(int x, int y, uint8_t i) {
        if (x >= 0 && x < W && y >= 0 && y < H) px[size_t(y) * W + x] = i;
    }
    void Rect(int x, int y, int w, int h, uint8_t i) {
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) Set(xx, yy, i);
    }
    // Scans the square from int(cy - r) to int(cy + r) and keeps points within r of the centre;
    // for the sun, cx 420 and r 42 give columns 378 to 462.
    void Disc(double cx, double cy, double r, uint8_t i) {
        for (int y = int(cy - r); y <= int(cy + r); ++y)
            for (int x = int(cx - r); x <= int(cx + r); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Set(x, y, i);
    }
    // The opaque pixels of a mask (index 1 there) in colour i.
    void Stamp(const std::vector<uint8_t>& mask, int mw, int mh, int x0, int y0, uint8_t i) {
        // The mask is mw wide, row by row, and any nonzero byte counts as opaque.
        for (int y = 0; y < mh; ++y)
            for (int x = 0; x < mw; ++x)
                if (mask[size_t(y) * mw + x]) Set(x0 + x, y0 + y, i);
    }
};

// Each channel is clamped to 0..1, scaled to 255 and rounded before packing to RGB565; 0.5 becomes
// lround(127.5) = 128.
uint16_t Colour(Rgb c) {
    auto k = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return nbtools::Rgb565(k(c.r), k(c.g), k(c.b));
}

// Text without grey edges, so that a palette picture keeps its few colours.
void HardText(cairo_t* cr) {
    // cairo copies the options into the context, so they can be destroyed straight after setting
    // them.
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}

// A line of text as a mask, drawn hard-edged.
std::vector<uint8_t> TextMask(const char* text, double size, int& w, int& h) {
    // The mask has a fixed width of 600 and a height of 1.6 x size, with the baseline at 1.2 x
    // size; size 56 gives 89 rows and a baseline at 67.2. Wider text is cut off.
    w = 600;
    h = int(size * 1.6);
    Canvas c(w, h, false);
    cairo_t* cr = c.cr();
    HardText(cr);
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    // Subtracting x_bearing centres the inked box rather than the pen origin.
    cairo_move_to(cr, (w - e.width) / 2 - e.x_bearing, size * 1.2);
    c.Colour(Hex(0xFFFFFF));
    cairo_show_text(cr, text);
    const nbtools::RgbaImage im = c.Image();
    std::vector<uint8_t> mask(size_t(w) * h);
    // With antialiasing off, alpha is either empty or full, so the 128 threshold keeps exactly the
    // inked pixels.
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = im.rgba[4 * i + 3] >= 128;
    return mask;
}

// The theme is repeated until it is long enough, then trimmed; there are two values for each of
// the 44100 ticks a second. An empty theme leaves silence, since resize fills with zeros. The
// intro asks for 5.4 s, which is 476280 values.
std::vector<int16_t> Music(double seconds) {
    const std::vector<int16_t> theme = TitleMusic();
    std::vector<int16_t> out;
    const size_t n = size_t(seconds * 44100) * 2;
    while (out.size() < n && !theme.empty()) out.insert(out.end(), theme.begin(), theme.end());
    out.resize(n);
    return out;
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    // A failed write throws with the path, so WriteFilms stops before the files after it.
    if (!nbtools::WriteFileBytes(path.string(), bytes)) throw std::runtime_error("cannot write " + path.string());
}

std::vector<uint8_t> Encode(const nbtools::AvxFilm& film, const char* name) {
    std::string error;
    // An empty result counts as failure, and the encoder's message is reported with the film's
    // name.
    std::vector<uint8_t> bytes = nbtools::EncodeAvx(film, &error);
    if (bytes.empty()) throw std::runtime_error(std::string(name) + ": " + error);
    return bytes;
}

// The intro: the sky brightens, the sun rises behind the hills, the title
// comes up. Palette: 1..64 sky rows, 70 sun, 80..83 hills, 90 title.
std::vector<uint8_t> Intro() {
    // 36 frames at 15 per second last 2.4 s; a new group starts every 12 frames, giving three
    // groups.
    constexpr int frames = 36, perGroup = 12;
    std::vector<uint16_t> palette(256, 0);
    // Sky indices 1..64 ramp from night blue to dawn orange; dividing by 63 puts the exact end
    // colour at index 64.
    for (int i = 0; i < 64; ++i)
        palette[1 + i] = Colour(Mix(Hex(0x0C1230), Hex(0xF0A060), i / 63.0));
    palette[70] = Colour(Hex(0xFFE08A));
    palette[80] = Colour(Hex(0x1E1A30));
    palette[81] = Colour(Hex(0x24203A));
    palette[82] = Colour(Hex(0x141020));
    palette[90] = Colour(Hex(0xE8C25A));
    int tw = 0, th = 0;
    const std::vector<uint8_t> title = TextMask("Nolt Belvari", 56, tw, th);
    nbtools::AvxFilm film;
    // The sound runs 3 s past the last picture.
    film.sound = Music(frames / 15.0 + 3.0);
    for (int f = 0; f < frames; ++f) {
        if (f % perGroup == 0) {
            nbtools::AvxGroup g;
            g.width = W;
            g.height = H;
            g.framesPerSecond = 15;
            film.groups.push_back(std::move(g));
        }
        Frame8 fr;
        const double t = f / double(frames - 1);
        for (int y = 0; y < H; ++y) {
            // The sky's colour band moves down as the light comes.
            const int band = std::clamp(int((y / double(H)) * 40 + t * 24), 0, 63);
            fr.Rect(0, y, W, 1, uint8_t(1 + band));
        }
        // The sun climbs from y 360 to 200; it is drawn before the hills so they hide its lower
        // part.
        fr.Disc(420, 360 - 160 * t, 42, 70);
        for (int x = 0; x < W; ++x) {
            const int hill = int(330 + 25 * std::sin(x / 90.0) + 12 * std::sin(x / 31.0));
            fr.Rect(x, hill, 1, H - hill, 80);
            // The near ridge is drawn after the far one, so it covers it where they overlap.
            const int near = int(400 + 18 * std::sin(x / 57.0 + 1.0));
            fr.Rect(x, near, 1, H - near, 82);
        }
        // Fourteen 30-pixel blocks 45 apart stand in front of the hills; their tops vary with (i x
        // 37) % 50, so block 1 starts at 358.
        for (int i = 0; i < 14; ++i) fr.Rect(12 + i * 45, 395 - (i * 37) % 50, 30, 90, 81);
        // The title appears from frame 12 and rises one pixel a frame, from y 104 to 81 at the
        // last frame.
        if (f >= frames / 3) fr.Stamp(title, tw, th, (W - tw) / 2, 80 + (frames - f), 90);
        nbtools::AvxFrame frame;
        frame.indices = std::move(fr.px);
        if (f == 0) frame.palette = palette;
        film.groups.back().frames.push_back(std::move(frame));
    }
    return Encode(film, "INTRO.AVX");
}

// The closing film: a lantern bearer walks across the foot of the screen
// under twinkling stars; index 0 shows the credits background.
std::vector<uint8_t> Outro() {
    // 21 groups of 4 frames make 84 frames, 8.4 s at 10 per second, with 11.4 s of sound.
    constexpr int groups = 21, perGroup = 4;
    std::vector<uint16_t> palette(256, 0);
    palette[1] = Colour(Hex(0x141020));  // the walker
    palette[2] = Colour(Hex(0xF6C25A));  // his lantern
    palette[3] = Colour(Hex(0xFFF4D0));  // stars
    // Index 4 is the second star colour, used for the even-numbered stars.
    palette[4] = Colour(Hex(0x3A2A5A));
    palette[5] = Colour(Hex(0x1E1A30));  // the road
    nbtools::AvxFilm film;
    film.sound = Music(groups * perGroup / 10.0 + 3.0);
    for (int g = 0; g < groups; ++g) {
        nbtools::AvxGroup group;
        group.width = W;
        group.height = H;
        group.framesPerSecond = 10;
        for (int k = 0; k < perGroup; ++k) {
            const int f = g * perGroup + k;
            Frame8 fr;
            // The road fills rows 440 to 479, and the walker's feet end on its top edge.
            fr.Rect(0, 440, W, 40, 5);
            for (int s = 0; s < 12; ++s)
                if ((s + f) % 3 != 0) fr.Rect(200 + s * 37, 140 + (s * 53) % 120, 2, 2, uint8_t(s % 2 ? 3 : 4));
            // The walker moves 600 / 84, about 7.14 pixels, a frame, from x 20 to about 612.
            const double x = 20 + f * (600.0 / (groups * perGroup));
            // On odd frames the legs swap lengths, 14 and 11 becoming 11 and 14, which gives a
            // two-frame stride.
            const double step = (f % 2) * 3;
            fr.Disc(x, 392, 8, 1);
            fr.Rect(int(x) - 6, 400, 12, 26, 1);
            fr.Rect(int(x) - 6, 426, 4, 14 - int(step), 1);
            fr.Rect(int(x) + 2, 426, 4, 11 + int(step), 1);
            fr.Rect(int(x) + 7, 408, 2, 10, 1);
            fr.Disc(x + 8, 420, 4, 2);
            nbtools::AvxFrame frame;
            frame.indices = std::move(fr.px);
            if (f == 0) frame.palette = palette;
            group.frames.push_back(std::move(frame));
        }
        film.groups.push_back(std::move(group));
    }
    return Encode(film, "OUTRO16.AVX");
}

// A pale disc overlaid by a dark disc shifted 12 right and 6 up leaves a crescent moon on the
// gradient sky.
std::vector<uint8_t> OutroBackground() {
    Canvas c(W, H, true);
    c.Gradient(0, 0, W, H, Hex(0x05070F), Hex(0x2A2050));
    c.Ellipse(520, 90, 30, 30, Hex(0xEDE6C8));
    c.Ellipse(532, 84, 26, 26, Hex(0x0A0C1C));
    return ToBm(c, "OUTRO16.BM");
}

std::vector<uint8_t> CreditsPicture() {
    Canvas c(W, H, false);
    c.Rect(0, 0, W, H, Hex(0x0C0A1C));
    cairo_t* cr = c.cr();
    HardText(cr);
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    const struct {
        const char* text;
        double size, y;
        uint32_t colour;
    } lines[] = {
        {"Nolt Belvari", 40, 90, 0xE8C25A},
        {"a demo game of our own", 20, 130, 0xF6EBD0},
        {"pictures, sounds and scenes", 18, 190, 0xB8B0D0},
        {"made by the demo builder", 18, 215, 0xB8B0D0},
        {"Thank you for playing", 24, 300, 0xF6EBD0},
    };
    for (const auto& l : lines) {
        cairo_set_font_size(cr, l.size);
        cairo_text_extents_t e;
        cairo_text_extents(cr, l.text, &e);
        // Each line is centred by its ink extents, and y is its baseline.
        cairo_move_to(cr, (W - e.width) / 2 - e.x_bearing, l.y);
        c.Colour(Hex(l.colour));
        cairo_show_text(cr, l.text);
    }
    return ToPbm(c, "credits.pbm");
}

// A candle in its lantern, the flame at one of three heights (unpacked, as
// the player reads these pictures as they are).
std::vector<uint8_t> CyclePicture(int phase) {
    Canvas c(60, 90, false);
    c.Rect(18, 20, 24, 60, Hex(0x3A2A20));
    c.Rect(22, 26, 16, 48, Hex(0x6A5030));
    c.Rect(27, 50, 6, 22, Hex(0xF0E8D0));
    // With each phase the flame centre rises 2 pixels and grows 1 taller: phase 0 is at y 44 with
    // a radius of 5, and phase 2 is at y 40 with a radius of 7.
    c.Ellipse(30, 44 - phase * 2, 3, 5 + phase, Hex(0xF6C25A));
    c.Rect(16, 16, 28, 5, Hex(0x2A1A10));
    nbtools::PbmImage pbm;
    std::string why;
    if (!nbtools::PbmFromRgba(c.Image(), pbm, &why)) throw std::runtime_error("cykl: " + why);
    return nbtools::EncodePbm(pbm, false);
}

}  // namespace

void WriteFilms(const std::string& out) {
    // create_directories also succeeds when MOVIES already exists, so the tool can be rerun over
    // an old output.
    const fs::path movies = fs::path(out) / "MOVIES";
    fs::create_directories(movies);
    Write(movies / "INTRO.AVX", Intro());
    Write(movies / "OUTRO16.AVX", Outro());
    Write(movies / "OUTRO16.BM", OutroBackground());
    Write(movies / "credits.pbm", CreditsPicture());
    // cykl1 to cykl3 get flame phases 0 to 2.
    for (int i = 1; i <= 3; ++i) Write(movies / ("cykl" + std::to_string(i) + ".bm"), CyclePicture(i - 1));
}

}  // namespace demo
