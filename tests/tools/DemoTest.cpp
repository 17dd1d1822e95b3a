// The demo data set: the directory the build made holds every member a game
// session reads at its start and every scene loads with the game's readers;
// every member of every archive reads as what its name says; the builder is
// deterministic and refuses a scene whose macros do not compile cleanly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Crash.h"
#include "engine/Text.h"
#include "tools/demo/Check.h"
#include "tools/lib/Pak.h"
#include "tools/lib/Picture.h"

namespace fs = std::filesystem;

namespace {

const fs::path DEMO_DIR = fs::path(NOLT_BINARY_DIR) / "demo";
const fs::path BUILDER = fs::path(NOLT_BINARY_DIR) / "tools" / "nbdemo";

struct BuilderRun {
    int code = -1;
    std::string err;
};

BuilderRun Builder(const std::string& args, const fs::path& errFile) {
    const std::string cmd = BUILDER.string() + " " + args + " 2>" + errFile.string() + " >/dev/null";
    BuilderRun r;
    const int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::vector<uint8_t> bytes;
    if (nbtools::ReadFileBytes(errFile.string(), bytes)) r.err.assign(bytes.begin(), bytes.end());
    return r;
}

std::string ReadText(const fs::path& path) {
    std::vector<uint8_t> bytes;
    return nbtools::ReadFileBytes(path.string(), bytes) ? std::string(bytes.begin(), bytes.end()) : std::string();
}

std::string Lines(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& l : v) s += l + "\n";
    return s;
}

// The members of an archive, read through the game's archive layer.
std::vector<std::string> MemberNames(int32_t slot) {
    std::vector<std::string> names;
    const PakArchive& a = pakTable[slot];
    for (uint32_t i = 0; i < a.count; ++i) names.push_back(a.directory[i].name);
    return names;
}

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_directory(DEMO_DIR)) << DEMO_DIR << " is missing: build the demo_data target";
        tmp_ = fs::temp_directory_path() / ("nolt-demo-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(tmp_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(tmp_, ec);
    }
    fs::path tmp_;
};

TEST_F(DemoTest, BuiltDirectoryHoldsTheSessionMembersAndScenesLoad) {
    const std::vector<std::string> problems = demo::CheckDataDirectory(DEMO_DIR.string());
    EXPECT_TRUE(problems.empty()) << Lines(problems);
    for (const char* p : {"RESOURCE/RESOURCE.PAK", "GLOBAL.PAK", "ACTION/SC001.PHK", "ACTION/SC003.PHK",
                          "ACTION/SC008B.PHK", "DATA/SC001.PH2", "MUSIC/TR02-22.PMS", "SAVEGAME"})
        EXPECT_TRUE(fs::exists(DEMO_DIR / p)) << p;
    EXPECT_TRUE(fs::is_symlink(DEMO_DIR / "NoltBelvari"));
    EXPECT_EQ(fs::read_symlink(DEMO_DIR / "NoltBelvari"), fs::path("../NoltBelvari"));
}

// The game plays in the data directory, and its crash handler reads the map
// there: the link leads to the map the build writes next to the program.
TEST_F(DemoTest, TheGameFindsItsCrashMapInTheDataDirectory) {
    ASSERT_TRUE(fs::is_symlink(DEMO_DIR / CRASH_MAP_NAME));
    EXPECT_EQ(fs::read_symlink(DEMO_DIR / CRASH_MAP_NAME), fs::path("..") / CRASH_MAP_NAME);
    ASSERT_TRUE(fs::exists(DEMO_DIR / CRASH_MAP_NAME)) << "the game's build writes the map";
    ResetFiles();
    InstallIoErrorHandler([](int32_t, const char*) -> uint8_t { return 0; });
    const fs::path before = fs::current_path();
    fs::current_path(DEMO_DIR);
    const uint64_t anchor = 0x7F1234560000ull;  // wherever the game was loaded
    const std::string where = LookupMapLocationIn(CRASH_MAP_NAME, anchor + 1, anchor);
    fs::current_path(before);
    EXPECT_NE(where.find("In Function:   InstallCrashHandler,  Line: "), std::string::npos) << where;
}

// Every member of every archive reads as its extension says (the required
// table names the one picture whose name does not: the plain shadow).
TEST_F(DemoTest, EveryArchiveMemberReads) {
    ResetFiles();
    InstallIoErrorHandler([](int32_t, const char*) -> uint8_t { return 0; });
    std::vector<fs::path> archives = {DEMO_DIR / "RESOURCE" / "RESOURCE.PAK", DEMO_DIR / "GLOBAL.PAK",
                                     DEMO_DIR / "MENU.PAK"};
    for (const char* d : {"ACTION", "DATA"})
        for (const auto& e : fs::directory_iterator(DEMO_DIR / d)) archives.push_back(e.path());
    std::sort(archives.begin(), archives.end());
    const std::vector<demo::Required> required = demo::RequiredMembers();
    size_t members = 0;
    for (const fs::path& path : archives) {
        SCOPED_TRACE(path.string());
        const int32_t slot = OpenPak(path.c_str(), nullptr);
        ASSERT_GE(slot, 0);
        for (const std::string& name : MemberNames(slot)) {
            const std::string ext = name.substr(name.rfind('.') + 1);
            demo::Kind kind;
            auto req = std::find_if(required.begin(), required.end(), [&](const auto& r) { return r.name == name; });
            if (req != required.end()) kind = req->kind;
            else if (ext == "BM") kind = demo::Kind::Bm;
            else if (ext == "PBM") kind = demo::Kind::Pbm;
            else if (ext == "S22" || ext == "PSD") kind = demo::Kind::Packed;
            else kind = demo::Kind::Scrambled;  // the scene texts
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(demo::ReadMember(slot, name, bytes)) << name;
            EXPECT_EQ(demo::CheckMemberBytes(bytes, kind), "") << name;
            ++members;
        }
        ClosePak(slot);
    }
    EXPECT_GT(members, required.size());
    CloseAllPaks();
}

// Names as the session start-up and the main menu build them: mode 2 pads
// numbers below 10; the game reads the even disc frames, the menu all forty.
TEST_F(DemoTest, RequiredNamesFollowTheStartUpRules) {
    using demo::Where;
    const std::vector<demo::Required> req = demo::RequiredMembers();
    auto has = [&](const std::string& n, Where w) {
        return std::any_of(req.begin(), req.end(), [&](const auto& r) { return r.name == n && r.where == w; });
    };
    struct Case {
        const char* name;
        Where where;
        bool listed;
    } cases[] = {{"CD00.BM", Where::Resource, true},      {"CD38.BM", Where::Resource, true},
                 {"CD01.BM", Where::Resource, false},     {"CD39.BM", Where::Menu, true},
                 {"WSK08.BM", Where::Resource, true},     {"WSK08.BM", Where::Menu, true},
                 {"LUPA09.BM", Where::Resource, true},    {"BLIR00.BM", Where::Resource, true},
                 {"M04.BM", Where::Resource, true},       {"STDN0001.BM", Where::Resource, true},
                 {"STDN0015.BM", Where::Resource, true},  {"LEFT001.BM", Where::Resource, true},
                 {"RIGHT15.BM", Where::Resource, true},   {"HAN10.BM", Where::Resource, true},
                 {"FRON1.PBM", Where::Resource, true},    {"FRON01.PBM", Where::Resource, false},
                 {"OBPL01.PBM", Where::Resource, true},   {"OBPL_7.SFB", Where::Resource, true},
                 {"SHROT17.PBM", Where::Resource, true},  {"SH_FR12.PBM", Where::Resource, true},
                 {"KOLT04.BM", Where::Resource, true},    {"SSST2.PBM", Where::Resource, true},
                 {"CM316.BIN", Where::Resource, true},    {"IM312.PBM", Where::Resource, true},
                 {"N030.S22", Where::Global, true},       {"D1.FLX", Where::Menu, true},
                 {"TR02-22.PMS", Where::Music, true}};
    for (const Case& c : cases) EXPECT_EQ(has(c.name, c.where), c.listed) << c.name;
    EXPECT_EQ(std::count_if(req.begin(), req.end(),
                            [](const auto& r) { return r.where == Where::Resource && r.name.rfind("CD", 0) == 0; }),
              20);
}

// Every cursor picture is drawn around the point that the game tests: the
// picture's middle plus the mode's offset. For a pointing form that point is
// opaque and nothing of the drawing lies farther along the direction it
// points; the lens is centred on it.
TEST_F(DemoTest, CursorsAreDrawnAroundThePointTheGameTests) {
    ResetFiles();
    InstallIoErrorHandler([](int32_t, const char*) -> uint8_t { return 0; });
    const int32_t slot = OpenPak((DEMO_DIR / "RESOURCE" / "RESOURCE.PAK").c_str(), nullptr);
    ASSERT_GE(slot, 0);
    struct Form {
        const char* what;
        std::vector<std::string> names;
        int ox, oy;      // the game's offset of the tested point from the middle
        double px, py;   // the direction the form points to; (0, 0): centred on the point
    };
    auto numbered = [](const char* prefix, int from, int to, const char* format) {
        std::vector<std::string> v;
        for (int i = from; i <= to; ++i) {
            char b[32];
            std::snprintf(b, sizeof b, format, prefix, i);
            v.push_back(b);
        }
        return v;
    };
    std::vector<Form> forms = {
        {"walk", numbered("WSK0", 0, 8, "%s%d.BM"), -9, -12, -1, -1},
        {"look", numbered("LUPA0", 1, 9, "%s%d.BM"), -4, -4, 0, 0},
        {"hit at rest", {"FIS04.BM"}, -7, -10, -1, -1},
        {"shoot", numbered("KOLT0", 1, 4, "%s%d.BM"), 0, 0, -1, 0},
        {"take", numbered("HAN", 1, 10, "%s%02d.BM"), -10, 8, -10, 8},
    };
    for (const char* exit : {"LEFT0", "RIGHT", "STDN00", "STUP00", "TOIN00", "TOUT00"})
        forms.push_back({exit, numbered(exit, 1, 15, "%s%02d.BM"), -9, -12, -1, -1});
    for (const Form& f : forms)
        for (const std::string& name : f.names) {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(demo::ReadMember(slot, name, bytes)) << name;
            nbtools::BmImage bm;
            ASSERT_TRUE(nbtools::DecodeBm(bytes, bm, nullptr)) << name;
            const int hx = bm.width / 2 + f.ox, hy = bm.height / 2 + f.oy;
            ASSERT_TRUE(hx >= 0 && hy >= 0 && hx < bm.width && hy < bm.height) << name << ": outside the picture";
            auto opaque = [&](int x, int y) {
                return x >= 0 && y >= 0 && x < bm.width && y < bm.height && bm.pixels[size_t(y) * bm.width + x] != 0;
            };
            if (f.px == 0 && f.py == 0) {
                // The nearest drawn pixel in each of the four directions is as
                // far as in the opposite one.
                auto reach = [&](int dx, int dy) {
                    int n = 1;
                    while (n < 40 && !opaque(hx + n * dx, hy + n * dy)) ++n;
                    return n;
                };
                EXPECT_NEAR(reach(1, 0), reach(-1, 0), 1) << name;
                EXPECT_NEAR(reach(0, 1), reach(0, -1), 1) << name;
                continue;
            }
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) near = near || opaque(hx + dx, hy + dy);
            EXPECT_TRUE(near) << f.what << " " << name << ": nothing drawn at the tested point (" << hx << ", " << hy
                              << ")";
            const double len = std::sqrt(f.px * f.px + f.py * f.py);
            double farthest = -1e9;
            for (int y = 0; y < bm.height; ++y)
                for (int x = 0; x < bm.width; ++x)
                    if (opaque(x, y)) farthest = std::max(farthest, ((x - hx) * f.px + (y - hy) * f.py) / len);
            EXPECT_LE(farthest, 2.5) << f.what << " " << name << ": the drawing reaches past the tested point";
        }
    CloseAllPaks();
}

// The check names what is missing: a resource archive without the plain
// pointer picture.
TEST_F(DemoTest, CheckReportsAMissingMember) {
    ResetFiles();
    InstallIoErrorHandler([](int32_t, const char*) -> uint8_t { return 0; });
    const int32_t slot = OpenPak((DEMO_DIR / "RESOURCE" / "RESOURCE.PAK").c_str(), nullptr);
    ASSERT_GE(slot, 0);
    std::vector<nbtools::PakMember> members;
    for (const std::string& name : MemberNames(slot)) {
        if (name == "WSK.BM") continue;
        nbtools::PakMember m{name, {}};
        ASSERT_TRUE(demo::ReadMember(slot, name, m.data));
        members.push_back(std::move(m));
    }
    CloseAllPaks();
    const fs::path dir = tmp_ / "data";
    fs::copy(DEMO_DIR, dir, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    ASSERT_TRUE(nbtools::WritePak((dir / "RESOURCE" / "RESOURCE.PAK").string(), members));
    const std::vector<std::string> problems = demo::CheckDataDirectory(dir.string());
    EXPECT_EQ(problems, std::vector<std::string>{"WSK.BM: missing"});
}

TEST_F(DemoTest, TwoBuildsGiveTheSameBytes) {
    const std::string source = (fs::path(NOLT_SOURCE_DIR) / "demo").string();
    for (const char* d : {"a", "b"}) {
        const BuilderRun r = Builder("--source " + source + " --out " + (tmp_ / d).string() + " --lang E",
                              tmp_ / (std::string(d) + ".err"));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(tmp_ / "a")) {
        if (!e.is_regular_file()) continue;
        const fs::path other = tmp_ / "b" / fs::relative(e.path(), tmp_ / "a");
        std::vector<uint8_t> x, y;
        ASSERT_TRUE(nbtools::ReadFileBytes(e.path().string(), x));
        ASSERT_TRUE(nbtools::ReadFileBytes(other.string(), y)) << other;
        EXPECT_TRUE(x == y) << e.path();
        ++files;
    }
    EXPECT_GE(files, 10u);
}

// A rebuild over a data set that a game runs in: the directory stays, so the
// game, started in it, still opens the scene archives it has not opened yet;
// the player's saves stay; what the new build does not make goes.
TEST_F(DemoTest, RebuildKeepsTheDirectoryAGameRunsIn) {
    const std::string source = (fs::path(NOLT_SOURCE_DIR) / "demo").string();
    const fs::path out = tmp_ / "game";
    std::ofstream(tmp_ / "NoltBelvari") << "the program";
    const std::string args =
        "--source " + source + " --out " + out.string() + " --no-speech --program ../NoltBelvari";
    ASSERT_EQ(Builder(args, tmp_ / "err").code, 0);
    std::ofstream(out / "SAVEGAME" / "mine.sav") << "the player's game";
    std::ofstream(out / "ACTION" / "SC099.PHK") << "an older build's scene";
    const int running = ::open(out.c_str(), O_RDONLY | O_DIRECTORY);  // the game's working directory
    ASSERT_GE(running, 0);
    const BuilderRun r = Builder(args, tmp_ / "err");
    ASSERT_EQ(r.code, 0) << r.err;
    const int scene = ::openat(running, "ACTION/SC008B.PHK", O_RDONLY);
    EXPECT_GE(scene, 0) << "the game's directory went away";
    if (scene >= 0) ::close(scene);
    ::close(running);
    EXPECT_TRUE(fs::exists(out / "SAVEGAME" / "mine.sav"));
    EXPECT_FALSE(fs::exists(out / "ACTION" / "SC099.PHK"));
    for (const auto& e : fs::directory_iterator(out))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path() << " is left over";
    EXPECT_TRUE(demo::CheckDataDirectory(out.string()).empty());
    ASSERT_TRUE(fs::is_symlink(out / "NoltBelvari"));
    EXPECT_EQ(fs::read_symlink(out / "NoltBelvari"), fs::path("../NoltBelvari"));
    EXPECT_EQ(ReadText(tmp_ / "NoltBelvari"), "the program") << "the link's target is left alone";
}

// The about box and the main menu's logos speak the language of the build:
// the subtitle picture, the credits and the logos' lines (the German data is
// the one the build made). The credits do not repeat the game's name and
// subtitle, which the about box shows above them.
TEST_F(DemoTest, AboutBoxAndLogosFollowTheLanguage) {
    const std::string source = (fs::path(NOLT_SOURCE_DIR) / "demo").string();
    struct Language {
        char code;
        const char* thanks;    // the credits' last heading, Mazovia
        const char* subtitle;  // part of the subtitle, ASCII
    };
    const Language languages[] = {{'D', "Danke f\x81rs Spielen!", "ein kleines Demo-Abenteuer"},
                                  {'E', "Thank you for playing!", "a small demo adventure"},
                                  {'P', "Dzi\x91kujemy za gr\x91!", "przygoda demonstracyjna"}};
    const char* pictures[] = {"COPBM.BM", "LOGORV.BM", "LOGO.BM", "LOGOQX.BM"};
    std::vector<std::vector<std::vector<uint8_t>>> shown;  // by language, then picture
    for (const Language& l : languages) {
        SCOPED_TRACE(l.code);
        fs::path dir = DEMO_DIR;
        if (l.code != 'D') {
            dir = tmp_ / std::string(1, l.code);
            const BuilderRun r = Builder("--source " + source + " --out " + dir.string() + " --lang " + l.code +
                                             " --no-speech",
                                         tmp_ / "err");
            ASSERT_EQ(r.code, 0) << r.err;
        }
        ResetFiles();
        const int32_t resource = OpenPak((dir / "RESOURCE" / "RESOURCE.PAK").c_str(), nullptr);
        const int32_t menu = OpenPak((dir / "MENU.PAK").c_str(), nullptr);
        ASSERT_GE(resource, 0);
        ASSERT_GE(menu, 0);
        std::vector<uint8_t> credits;
        ASSERT_TRUE(demo::ReadMember(resource, "TEKST.COD", credits));
        shown.emplace_back();
        for (const char* p : pictures) {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(demo::ReadMember(p[0] == 'C' ? resource : menu, p, bytes)) << p;
            shown.back().push_back(bytes);
        }
        CloseAllPaks();
        DescrambleText(reinterpret_cast<char*>(credits.data()), int32_t(credits.size()));
        const std::string text(credits.begin(), credits.end());
        EXPECT_NE(text.find(std::string("=  ") + l.thanks), std::string::npos) << text;
        EXPECT_EQ(text.find("Nolt Belvari"), std::string::npos) << text;
        EXPECT_EQ(text.find(l.subtitle), std::string::npos) << text;
    }
    ASSERT_EQ(shown.size(), 3u);
    for (size_t p = 0; p < std::size(pictures); ++p) {
        EXPECT_NE(shown[0][p], shown[1][p]) << pictures[p] << ": German and English";
        EXPECT_NE(shown[0][p], shown[2][p]) << pictures[p] << ": German and Polish";
        EXPECT_NE(shown[1][p], shown[2][p]) << pictures[p] << ": English and Polish";
    }
}

// A macro naming a person the scene lacks compiles with a warning; the
// builder stops there and names the file.
TEST_F(DemoTest, BuilderRefusesAMacroFileWithWarnings) {
    const fs::path source = tmp_ / "src";
    fs::copy(fs::path(NOLT_SOURCE_DIR) / "demo", source, fs::copy_options::recursive);
    {
        FILE* f = std::fopen((source / "scenes" / "SC003" / "SC003.MCC").c_str(), "ab");
        ASSERT_NE(f, nullptr);
        std::fputs("\n[PATRZENIE-OKNO2]\nTALK KOWAL 220 0 -\n", f);
        std::fclose(f);
    }
    const BuilderRun r = Builder("--source " + source.string() + " --out " + (tmp_ / "out").string() + " --no-speech",
                          tmp_ / "err");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("SC003.MCC"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("KOWAL"), std::string::npos) << r.err;
}

}  // namespace
