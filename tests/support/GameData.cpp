/*
 * Builds a small, complete set of game data for tests and writes it out with the tools' PAK
 * writers. StartupResourceNames gives the order in which RESOURCE.PAK members are read at
 * start-up. WriteGameData fills each of those members with small synthetic content from MemberFor,
 * except three that it fills itself. TestScenes gives two scene archives whose backgrounds use the
 * SceneBackgroundPixel pattern, so a test can check any drawn background pixel against that
 * function. WriteGameData expects dir to end with '/', because it joins paths by plain
 * concatenation.
 */
#include "support/GameData.h"

#include <sys/stat.h>

#include "sound/Packed.h"
#include "tools/lib/Picture.h"
#include "tools/lib/SceneFiles.h"

namespace testsupport {
namespace {

// Mode 2 pads numbers below 10 to two digits and any other mode leaves them as they are: Num("CD",
// 4, ".BM", 2) is "CD04.BM", Num("OCNO", 1, ".PBM", 1) is "OCNO1.PBM", and a number of 10 or more
// is never padded.
std::string Num(const std::string& prefix, int n, const std::string& suffix, int mode) {
    return prefix + (mode == 2 && n < 10 ? "0" : "") + std::to_string(n) + suffix;
}

// Returns an encoded BM picture of size w x h whose pixels come from SceneBackgroundPixel, so
// tests can recompute any expected pixel.
std::vector<uint8_t> Pattern(int scene, uint16_t w, uint16_t h) {
    nbtools::BmImage image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.pixels[size_t(y) * w + x] = SceneBackgroundPixel(scene, x, y);
    return nbtools::EncodeBm(image);
}

// Content is chosen by the text after the last '.'. A name with no dot yields the whole name,
// because npos + 1 wraps to 0. An unknown extension yields an empty member.
std::vector<uint8_t> MemberFor(const std::string& name) {
    const std::string ext = name.substr(name.rfind('.') + 1);
    if (ext == "BM" || ext == "bm") return nbtools::SolidPicture(16, 16, 0xF800);
    if (ext == "PBM") return nbtools::SolidPbm(12, 20, 1, 0x07E0);
    // A zero-filled member of 6 * 17 bytes.
    if (ext == "SFB") return std::vector<uint8_t>(6 * 17, 0);
    if (ext == "BIN") return std::vector<uint8_t>(320, 0);
    if (ext == "S16") {
        SampleRecord r;
        r.length = 8;
        r.body.assign(8, 0);
        return SampleRecordImage(r);
    }
    return {};
}

}  // namespace

// Red holds the 8-pixel column (x / 8, mod 32) and green holds the 8-pixel row (y / 8, mod 64).
// Blue is scene * 7, mod 32, with its low bit forced on, so no pixel is ever 0. For scene 1 at
// (16, 8): 2 << 11 | 1 << 5 | 7 = 4135. The pattern repeats every 256 columns.
uint16_t SceneBackgroundPixel(int scene, int x, int y) {
    return uint16_t(((x / 8) & 0x1F) << 11 | ((y / 8) & 0x3F) << 5 | ((scene * 7) & 0x1F)) | 1;
}

// The order of this list is the read order, and WriteGameData writes the members in the same
// order. Entries flagged true are the first-game-only reads.
std::vector<ResourceName> StartupResourceNames() {
    std::vector<ResourceName> n;
    auto add = [&](const std::string& s, bool first = false) { n.push_back({s, first}); };
    // Even numbers 0 to 38, two digits each: CD00.BM up to CD38.BM.
    for (int i = 0; i < 20; ++i) add(Num("CD", 2 * i, ".BM", 2));
    add("WSK.BM");
    add("ELEM.LST");
    add("FACEN.PBM", true);
    for (int i = 1; i <= 3; ++i) add(Num("OCNO", i, ".PBM", 1), true);
    for (int i = 1; i <= 5; ++i) add(Num("USNO", i, ".PBM", 1), true);
    add("FACENOW.PBM", true);
    for (int i = 1; i <= 3; ++i) add(Num("ONOW", i, ".PBM", 1), true);
    for (int i = 1; i <= 5; ++i) add(Num("UNOW", i, ".PBM", 1), true);
    for (const char* s : {"BELKA.BM", "RAMKA.BM", "SPLUWA_2.BM", "KOLT01.BM", "KOLT02.BM", "KOLT03.BM", "KOLT04.BM",
                          "CIEN1.BM"})
        add(s);
    for (const char* p : {"SH_FR", "SH_PR", "SH_BA", "SHSFR", "SHSBA"})
        for (int i = 1; i <= 12; ++i) add(Num(p, i, ".PBM", 2), true);
    // Counts down from SHROT16 to SHROT01, then adds SHROT17 after them.
    for (int i = 16; i >= 1; --i) add(Num("SHROT", i, ".PBM", 2), true);
    add("SHROT17.PBM", true);
    add("SFX.S16", true);
    add("TALK.S16", true);
    for (int i = 0; i <= 8; ++i) add(Num("WSK0", i, ".BM", 1));
    for (int i = 0; i <= 9; ++i) add(Num("FIS", i, ".BM", 2));
    for (int i = 1; i <= 10; ++i) add(Num("HAN", i, ".BM", 2));
    for (int i = 1; i <= 9; ++i) add(Num("LUPA0", i, ".BM", 1));
    for (int i = 0; i <= 4; ++i) add(Num("BLIR0", i, ".BM", 1));
    for (int i = 1; i <= 9; ++i) add(Num("MASKA0", i, ".BM", 1));
    for (int i = 0; i <= 4; ++i) add(Num("M0", i, ".BM", 1));
    for (const char* p : {"STDN00", "STUP00", "TOIN00", "TOUT00", "SCLF00", "SCRG00", "LEFT0", "RIGHT"})
        for (int i = 1; i <= 15; ++i) add(Num(p, i, ".BM", 2));
    add("RAMA.BM");
    add("SUWAK.BM");
    for (const char* s : {"CM220.BIN", "CM240.BIN", "CM260.BIN", "CM280.BIN", "CM300.BIN", "CM310.BIN", "CM316.BIN",
                          "IM240.PBM", "IM260.PBM", "IM280.PBM", "IM300.PBM", "IM312.PBM"})
        add(s);
    for (const char* p : {"FRON", "PROF", "BACK", "SKFR", "SKBA"}) {
        for (int i = 1; i <= 12; ++i) add(Num(p, i, ".PBM", 1));
        add(std::string(p) + ".SFB");
    }
    // Each group k holds four pictures numbered 4k+1 to 4k+4, followed by its SFB. For example, k
    // = 2 gives OBPL09 to OBPL12 and then OBPL_2.SFB.
    for (int k = 0; k < 8; ++k) {
        for (int j = 0; j < 4; ++j) add(Num("OBPL", 4 * k + j + 1, ".PBM", 2));
        add(Num("OBPL_", k, ".SFB", 1));
    }
    for (const char* p : {"PROPRO", "OBPLBF", "OBPLFB"}) {
        for (int i = 1; i <= 8; ++i) add(Num(p, i, ".PBM", 1));
        add(std::string(p) + ".SFB");
    }
    for (int i = 1; i <= 17; ++i) add(Num("ROTP", i, ".PBM", 2));
    add("ROTP.SFB");
    for (const char* s : {"SSFR2.PBM", "SSPR2.PBM", "SSBA2.PBM", "SSSP2.PBM", "SSST2.PBM"}) add(s);
    add("VARIABLE.ALL");
    for (const char* s : {"POCISK.BM", "STRZA_1.BM", "REKA_1.BM", "PIESC_1.BM", "LUPA_1.BM"}) add(s);
    return n;
}

// Replaces every member named NAME.MCC. If the scene has no such member, nothing changes.
void SetMacros(SceneFiles& scene, const std::string& text) {
    const std::string name = scene.name + ".MCC";
    for (nbtools::PakMember& m : scene.members)
        if (m.name == name) m = nbtools::SceneTextMember(name, text);
}

std::vector<SceneFiles> TestScenes() {
    using nbtools::CcgElement;
    using nbtools::CcgScene;
    std::vector<SceneFiles> out;

    CcgScene one;
    one.background = "BG1.BM";
    CcgElement key;
    key.name = "KLUCZ.BM";
    key.kind = 16;
    key.x = 100;
    key.y = 100;
    one.elements.push_back(key);
    // One walkable triangle with corners (0, 300), (639, 300) and (320, 479).
    one.walkTriangles = std::vector<nbtools::Triangle>{{0, 300, 639, 300, 320, 479}};
    // KLUCZ.BM here is 40 x 30, matching the size that the header documents.
    out.push_back({"SC001",
                   {nbtools::SceneTextMember("SC001.CCG", nbtools::CcgText(one)),
                    {"BG1.BM", Pattern(1, 640, 480)},
                    {"KLUCZ.BM", nbtools::SolidPicture(40, 30, 0x001F)},
                    nbtools::SceneTextMember("SC001.MCC", "[PRE]\n  LET PREVAR 7\n"
                                                          "[INIT]\n  LET INITVAR 9\n  ACTIVEMACRO WATCH\n"
                                                          "[WATCH]\n  IF GOFLAG 1\n    LET GOFLAG 0\n"
                                                          "    GOTOSCENE SC002\n  ENDIF\n  DONOTHING 1\n"
                                                          "  ACTIVEMACRO WATCH\n"
                                                          "[CO10]\n  INC CO10COUNT\n")}});

    CcgScene two;
    two.background = "BG2.BM";
    // The background is 1016 wide, so DRZWI at x = 700 lies past a 640-wide view at scroll 0.
    two.wide = true;
    two.startScroll = 0;
    CcgElement door;
    door.name = "DRZWI.BM";
    door.kind = 16;
    door.x = 700;
    door.y = 50;
    two.elements.push_back(door);
    out.push_back({"SC002",
                   {nbtools::SceneTextMember("SC002.CCG", nbtools::CcgText(two)),
                    {"BG2.BM", Pattern(2, 1016, 480)},
                    {"DRZWI.BM", nbtools::SolidPicture(20, 20, 0x07E0)},
                    nbtools::SceneTextMember("SC002.MCC", "[PRE]\n  INC VISITS\n"
                                                          "[INIT]\n  ACTIVEMACRO WATCH\n"
                                                          "[WATCH]\n  IF GOFLAG 2\n    LET GOFLAG 0\n"
                                                          "    GOTOSCENE SC001\n  ENDIF\n  DONOTHING 1\n"
                                                          "  ACTIVEMACRO WATCH\n")}});
    return out;
}

// Lists every variable that the test macros read or change (PREVAR, INITVAR, GOFLAG, CO10COUNT,
// VISITS), each starting at 0.
const char* const TEST_VARIABLES =
    "GUN 0 LAST 0 RAND 0 MENU 1 SHOOT 0 SLAP 0 MARZECZY 1 NOLTISWOJ 0 NOLTISMENU 0 PREVAR 0 INITVAR 0 GOFLAG 0 "
    "CO10COUNT 0 VISITS 0\n";

bool WriteGameData(const std::string& dir, const std::vector<SceneFiles>& scenes, const std::string& variables) {
    // mkdir results are ignored, so writing into a directory that already holds these folders
    // still goes on.
    for (const char* sub : {"RESOURCE", "ACTION", "DATA", "SAVEGAME", "MUSIC", "MOVIES"})
        mkdir((dir + sub).c_str(), 0755);
    std::vector<nbtools::PakMember> resource;
    for (const ResourceName& r : StartupResourceNames()) {
        if (r.name == "VARIABLE.ALL") {
            resource.push_back({r.name, nbtools::BytesOf(variables)});
        } else if (r.name == "ELEM.LST") {
            // The single line names KLUCZ, the element that SC001 places.
            resource.push_back({r.name, nbtools::BytesOf("x Klucz KLUCZ\n")});
        } else if (r.name == "BELKA.BM") {
            resource.push_back({r.name, nbtools::SolidPicture(100, 48, 0x39E7)});
        } else {
            resource.push_back({r.name, MemberFor(r.name)});
        }
    }
    if (!nbtools::WritePak(dir + "RESOURCE/RESOURCE.PAK", resource)) return false;
    std::vector<nbtools::PakMember> global;
    // Writes 32 members, FIR00.BM to FIR31.BM, each a solid 32 x 32 picture.
    for (int n = 0; n < 32; ++n) global.push_back({Num("FIR", n, ".BM", 2), nbtools::SolidPicture(32, 32, 0xFFE0)});
    if (!nbtools::WritePak(dir + "GLOBAL.PAK", global)) return false;
    // Returns false at the first write that fails. Archives already written stay on disk.
    for (const SceneFiles& s : scenes)
        if (!nbtools::WritePak(dir + "ACTION/" + s.name + ".PHK", s.members)) return false;
    return true;
}

}  // namespace testsupport
