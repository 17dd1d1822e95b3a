// The hero's normal sprite set with its hot-spot tables, the walk and turn
// shadows, the two portraits and the global insertions (pick up, slap, idle
// gestures) in GLOBAL.PAK.
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "tools/demo/Build.h"
#include "tools/demo/Canvas.h"
#include "tools/demo/Figure.h"
#include "tools/lib/SceneFiles.h"

namespace demo {
namespace {

constexpr int HERO_H = 270;
constexpr int FEET_Y = 264;
constexpr int ANIM_W = 100;  // walk and turn frames: feet point at x 50
constexpr size_t POSE_LIMIT = 12000;  // a standing pose is drawn from its first 12000 bytes

// Facing angles of the unmirrored pictures: front, profile (looking left),
// back, diagonal front (left-down), diagonal back (right-up).
constexpr double FACING_ANGLE[5] = {0, 90, 180, 45, 225};

std::string Num(const char* prefix, int n, int mode, const char* suffix) {
    char b[64];
    if (mode == 2) std::snprintf(b, sizeof b, "%s%02d%s", prefix, n, suffix);
    else std::snprintf(b, sizeof b, "%s%d%s", prefix, n, suffix);
    return b;
}

void Put16(std::vector<uint8_t>& v, int x) {
    v.push_back(uint8_t(x & 255));
    v.push_back(uint8_t((x >> 8) & 255));
}

struct HotSpot {
    int x, w, y;
};
std::vector<uint8_t> Sfb(const std::vector<HotSpot>& spots) {
    std::vector<uint8_t> v;
    for (const HotSpot& h : spots) {
        Put16(v, h.x);
        Put16(v, h.w - h.x);
        Put16(v, h.y);
    }
    return v;
}

std::vector<uint8_t> Frame(int w, int hotX, const Pose& pose, const std::string& name) {
    Canvas c(w, HERO_H, false);
    DrawFigure(c, hotX, FEET_Y, pose, HeroStyle());
    return ToPbm(c, name);
}

Pose Walk(double angle, int frame) {
    Pose p;
    p.angle = angle;
    p.phase = frame / 12.0;
    return p;
}

void AddWalkCycles(Archive& res) {
    static const char* prefix[5] = {"FRON", "PROF", "BACK", "SKFR", "SKBA"};
    for (int f = 0; f < 5; ++f) {
        std::vector<HotSpot> spots;
        for (int i = 1; i <= 12; ++i) {
            const std::string name = Num(prefix[f], i, 1, ".PBM");
            // Frame 1 is the step after the standing pose (walk frame 0 plays KROK1).
            res.Add(name, Frame(ANIM_W, ANIM_W / 2, Walk(FACING_ANGLE[f], i - 1), name));
            spots.push_back({ANIM_W / 2, ANIM_W, FEET_Y});
        }
        res.Add(std::string(prefix[f]) + ".SFB", Sfb(spots));
    }
}

// Walking turns 0..7 (mirror +1): L-LD, LD-D, D-RD, RD-R, R-RU, RU-U, U-LU,
// LU-L; 8 profile to profile through the front, 9 back to front, 10 front
// to back.
void AddWalkingTurns(Archive& res) {
    static const double from[8] = {90, 45, 0, -45, -90, -135, -180, -225};
    for (int k = 0; k < 8; ++k) {
        std::vector<HotSpot> spots;
        for (int j = 0; j < 4; ++j) {
            const std::string name = Num("OBPL", 4 * k + j + 1, 2, ".PBM");
            Pose p = Walk(from[k] - 45.0 * (j + 1) / 4.0, j * 3);
            res.Add(name, Frame(ANIM_W, ANIM_W / 2, p, name));
            spots.push_back({ANIM_W / 2, ANIM_W, FEET_Y});
        }
        res.Add(Num("OBPL_", k, 1, ".SFB"), Sfb(spots));
    }
    struct Long {
        const char* prefix;
        double from, to;
    } longs[3] = {{"PROPRO", 90, -90}, {"OBPLBF", 180, 0}, {"OBPLFB", 0, -180}};
    for (const Long& l : longs) {
        std::vector<HotSpot> spots;
        for (int j = 0; j < 8; ++j) {
            const std::string name = Num(l.prefix, j + 1, 1, ".PBM");
            Pose p = Walk(l.from + (l.to - l.from) * (j + 1) / 8.0, (j * 3) % 12);
            res.Add(name, Frame(ANIM_W, ANIM_W / 2, p, name));
            spots.push_back({ANIM_W / 2, ANIM_W, FEET_Y});
        }
        res.Add(std::string(l.prefix) + ".SFB", Sfb(spots));
    }
}

// Standing rotations: picture n looks (n - 1) x 11.25 degrees from the front
// toward the left, so 9 is the profile and 17 the back.
void AddRotations(Archive& res) {
    std::vector<HotSpot> spots;
    for (int n = 1; n <= 17; ++n) {
        const std::string name = Num("ROTP", n, 2, ".PBM");
        Pose p;
        p.angle = (n - 1) * 11.25;
        res.Add(name, Frame(ANIM_W, ANIM_W / 2, p, name));
        spots.push_back({ANIM_W / 2, ANIM_W, FEET_Y});
    }
    res.Add("ROTP.SFB", Sfb(spots));
}

// Standing poses: their hot spots are fixed by the loader (front 46, 264;
// profile 23, 262; back 50, 266; diagonal front 36, 264; diagonal back 46, 260).
void AddStandingPoses(Archive& res) {
    struct PoseDef {
        const char* name;
        int width, hotX, hotY;
    } poses[5] = {{"SSFR2.PBM", 92, 46, 264}, {"SSPR2.PBM", 62, 23, 262}, {"SSBA2.PBM", 100, 50, 266},
                  {"SSSP2.PBM", 80, 36, 264}, {"SSST2.PBM", 92, 46, 260}};
    for (int f = 0; f < 5; ++f) {
        const PoseDef& d = poses[f];
        Canvas c(d.width, HERO_H, false);
        Pose p;
        p.angle = FACING_ANGLE[f];
        DrawFigure(c, d.hotX, d.hotY, p, HeroStyle());
        std::vector<uint8_t> bytes = ToPbm(c, d.name);
        if (bytes.size() > POSE_LIMIT)
            throw std::runtime_error(std::string(d.name) + " packs to " + std::to_string(bytes.size()) +
                                     " bytes, more than a standing pose may have");
        res.Add(d.name, std::move(bytes));
    }
}

// Shadows: soft-looking dark ellipses whose feet point is the offset the
// shadow code places them by.
std::vector<uint8_t> ShadowPicture(int w, int h, double cx, double cy, double rx, double ry, double spread,
                                   const std::string& name) {
    Canvas c(w, h, false);
    const Rgb grey = Hex(0x202020);
    c.Ellipse(cx, cy, rx, ry, grey);
    if (spread > 0) {
        c.Ellipse(cx - spread, cy, rx * 0.55, ry * 0.9, grey);
        c.Ellipse(cx + spread, cy, rx * 0.55, ry * 0.9, grey);
    }
    return ToPbm(c, name);
}

void AddShadows(Archive& res) {
    struct Set {
        const char* prefix;
        int offX, offY;
    } sets[5] = {{"SH_FR", 48, 20}, {"SH_PR", 60, 15}, {"SH_BA", 50, 19}, {"SHSFR", 60, 15}, {"SHSBA", 60, 23}};
    for (const Set& s : sets) {
        for (int i = 1; i <= 12; ++i) {
            const std::string name = Num(s.prefix, i, 2, ".PBM");
            const double spread = 14 * std::fabs(std::sin(2 * 3.14159265 * (i - 1) / 12.0));
            res.Add(name, ShadowPicture(2 * s.offX, 2 * s.offY, s.offX, s.offY, 34, 11, spread, name));
        }
    }
    for (int n = 1; n <= 17; ++n) {
        const std::string name = Num("SHROT", n, 2, ".PBM");
        res.Add(name, ShadowPicture(110, 40, 55, 18, 34, 11, 0, name));
    }
    // The plain shadow: a palette picture like the others, as the shadow
    // routines read every shadow picture.
    res.Add("CIEN1.BM", ShadowPicture(110, 28, 55, 14, 40, 12, 0, "CIEN1.BM"));
}

void AddPortrait(Archive& res, const std::string& face, const std::string& eyes, const std::string& mouths,
                 const PortraitLayout& lay, int eyeX, int eyeY, int mouthX, int mouthY, const FigureStyle& st) {
    {
        Canvas c(128, 128, false);
        DrawPortrait(c, st, lay, 0, 0);
        res.Add(face, ToPbm(c, face));
    }
    for (int e = 0; e < 3; ++e) {
        Canvas c(128, 128, false);
        DrawPortrait(c, st, lay, e, 0);
        const std::string name = eyes + std::to_string(e + 1) + ".PBM";
        res.Add(name, ToPbm(Crop(c.Image(), eyeX, eyeY, 60, 16), name));
    }
    for (int m = 0; m < 5; ++m) {
        Canvas c(128, 128, false);
        DrawPortrait(c, st, lay, 0, m);
        const std::string name = mouths + std::to_string(m + 1) + ".PBM";
        res.Add(name, ToPbm(Crop(c.Image(), mouthX, mouthY, 56, 22), name));
    }
}

// Global insertions: sections of GLOBAL.ICS whose frames are hero pictures
// in GLOBAL.PAK; the hero's shadows stay where they are (1000: not drawn).
struct InsertionBuilder {
    Archive& global;
    std::vector<nbtools::InsertionDef> sections;

    void Add(const std::string& section, int facing, Arms arms, bool crouch, int frames) {
        nbtools::InsertionDef def;
        def.name = section;
        const int w = ANIM_W + 80, hotX = w / 2;
        for (int i = 0; i < frames; ++i) {
            const double t = GestureAmount(i, frames);
            Pose p;
            p.angle = FACING_ANGLE[facing];
            p.arms = arms;
            p.amount = t;
            if (crouch) p.bend = t;
            const std::string name = section + std::to_string(i) + ".PBM";
            if (!global.Find(name)) global.Add(name, Frame(w, hotX, p, name));
            nbtools::InsertionLineDef line;
            line.frame = name;
            line.numbers = {hotX, w - hotX, FEET_Y, 1000, 1000, 1000, 1000};
            def.lines.push_back(line);
        }
        sections.push_back(def);
    }
};

}  // namespace

void AddHero(DataSet& data) {
    Archive& res = data.resource;
    AddWalkCycles(res);
    AddWalkingTurns(res);
    AddRotations(res);
    AddStandingPoses(res);
    AddShadows(res);
    // The two hero portraits; the eye and mouth pictures lie at the offsets
    // the session start-up gives them.
    PortraitLayout normal;  // eyes at (34, 48), mouth at (35, 72)
    AddPortrait(res, "FACEN.PBM", "OCNO", "USNO", normal, 34, 48, 35, 72, HeroStyle());
    PortraitLayout w;  // eyes at (37, 45), mouth at (35, 71)
    w.eyeCx = 67;
    w.eyeCy = 53;
    w.mouthCy = 82;
    FigureStyle ws = HeroStyle();
    ws.coat = Hex(0x6A2F2F);
    AddPortrait(res, "FACENOW.PBM", "ONOW", "UNOW", w, 37, 45, 35, 71, ws);

    InsertionBuilder ins{data.global, {}};
    // Picking up, by facing and the two variants of PICKUP.
    static const char* pick[5] = {"PP_D", "PP_L", "PP_U", "SC34P", "PP_RU"};
    for (int f = 0; f < 5; ++f)
        for (int v = 0; v < 2; ++v) ins.Add(std::string(pick[f]) + char('0' + v), f, Arms::Reach, true, 6);
    // Slaps in the three facings that have them, and their endings.
    static const struct {
        const char* name;
        int facing;
    } slaps[3] = {{"BOPRO", 1}, {"BO34P", 3}, {"BO34T", 4}};
    for (const auto& s : slaps) {
        ins.Add(s.name, s.facing, Arms::Punch, false, 5);
        for (char v : {'0', '1', '2'}) ins.Add(std::string(s.name) + v, s.facing, Arms::Punch, false, 5);
    }
    // Idle gestures.
    ins.Add("KLFR", 0, Arms::Head, false, 8);
    ins.Add("KLPRO", 1, Arms::Head, false, 8);
    ins.Add("KLTYL", 2, Arms::Head, false, 8);
    ins.Add("34PKL", 3, Arms::Head, false, 8);
    ins.Add("34TKL", 4, Arms::Head, false, 8);
    ins.Add("MONETA", 3, Arms::Wave, false, 8);
    data.global.Add("GLOBAL.ICS", nbtools::SceneTextMember("GLOBAL.ICS", nbtools::IcsText(ins.sections)).data);
}

}  // namespace demo
