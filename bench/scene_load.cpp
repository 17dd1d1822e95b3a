// Scene load with every table near its limit: 60 elements, 100 walk
// triangles, 56 animations of 30 frames and 4 shadow sets, 17 persons of
// 8 x 18 frames, 30 areas of 15 triangles, 100 sounds, 800 dialogue lines,
// 16 portraits, 59 insertion sections of 999 lines, 20 films of 600 frames
// and 149 macros. The whole load, then each file alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Sprites.h"
#include "engine/Text.h"
#include "scene/Animas.h"
#include "scene/Areas.h"
#include "scene/Dialogue.h"
#include "scene/Films.h"
#include "scene/Insertions.h"
#include "scene/Persons.h"
#include "scene/Portraits.h"
#include "scene/Scene.h"
#include "scene/SceneSounds.h"
#include "script/Compiler.h"
#include "tools/lib/Pak.h"
#include "tools/lib/SceneFiles.h"
#include "tools/lib/Sound.h"

namespace {

using namespace nbtools;

// Each of the 56 picture elements gets an animation. The 4 placeholder elements appended after
// them make up the 60 elements.
constexpr int PICTURE_ELEMENTS = 56;
constexpr int PLACEHOLDERS = 4;

// Even indices get .BM names and odd ones .PBM, for example E0.BM, E1.PBM, E2.BM.
std::string ElementName(int i) {
    std::string name = "E";
    name += std::to_string(i);
    name += i % 2 ? ".PBM" : ".BM";
    return name;
}

// Returns the archive members in memory: the scene text files, produced by the nbtools writers,
// plus the pictures and sounds those files name. Many members share one data vector.
std::vector<PakMember> BuildScene() {
    std::vector<PakMember> m;
    CcgScene s;
    s.background = "TLO.BM";
    s.wide = true;
    s.startScroll = 100;
    // The second field is 8 for .PBM names and 16 for .BM names, following the same parity as
    // ElementName.
    for (int i = 0; i < PICTURE_ELEMENTS; ++i)
        s.elements.push_back({ElementName(i), i % 2 ? 8 : 16, 10 * i, 300, 0.8f, 0, {0, 0, 40, 0, 40, 20, 0, 20}});
    for (int i = 0; i < PLACEHOLDERS; ++i) s.elements.push_back({"FLX" + std::to_string(i) + ".BM", 16, 0, 0});
    s.perspective = CcgPerspective{0, 200, 480, 1.2f};
    s.lights = std::vector<std::pair<int, int>>(15, {100, 100});
    // 100 identical triangles fill the walk-triangle table.
    s.walkTriangles = std::vector<Triangle>(100, Triangle{0, 300, 1016, 300, 500, 479});
    s.captionColours = std::array<int, 6>{1, 2, 3, 4, 5, 6};
    m.push_back(SceneTextMember("SC001.CCG", CcgText(s)));
    m.push_back({"TLO.BM", SolidPicture(1016, 480, 0x1234)});
    m.push_back({"E0.BM", SolidPicture(64, 64, 7)});
    m.push_back({"E1.PBM", SolidPbm(64, 64)});
    // m[0] is SC001.CCG and m[1] is TLO.BM, so 2 + i % 2 picks E0.BM's data for even i and
    // E1.PBM's for odd i. For example, E7.PBM copies m[3].
    for (int i = 2; i < PICTURE_ELEMENTS; ++i) m.push_back({ElementName(i), m[2 + i % 2].data});

    // Animations on every picture element, then the four shadow sets.
    std::vector<AnimaSection> animas;
    for (int i = 0; i < PICTURE_ELEMENTS; ++i) {
        AnimaSection a{ElementName(i), 30, {}};
        // Each animation declares 30 but lists 29 items. Only the first item carries a table, 15
        // rows of 19 entries, all -3.
        for (int f = 0; f < 29; ++f)
            a.items.push_back({f == 0 ? std::vector<std::vector<int>>(15, std::vector<int>(19, -3))
                                      : std::vector<std::vector<int>>{},
                               i % 2 ? "AF.PBM" : "AF.BM", f, f});
        animas.push_back(a);
    }
    std::vector<ShadowSetDef> shadows;
    // Four shadow sets, numbered 0..3, each with 30 identical pairs.
    for (int n = 0; n < 4; ++n) shadows.push_back({n, std::vector<std::pair<int, int>>(30, {1, 2})});
    m.push_back(SceneTextMember("SC001.ACI", AciText(animas, shadows)));
    m.push_back({"AF.BM", SolidPicture(64, 64, 9)});
    m.push_back({"AF.PBM", SolidPbm(64, 64)});

    std::vector<PersonDef> persons;
    for (int p = 0; p < 17; ++p) {
        // Each person has 8 directions of 18 frames, which is 144 entries, all naming PF.PBM.
        PersonDef d{"P" + std::to_string(p), 200, 18, 3000, 1.0f, 1, {}};
        for (int dir = 0; dir < 8; ++dir) d.directions.push_back({dir, std::vector<PersonFrameDef>(18, {"PF.PBM", 1, 2, 3})});
        persons.push_back(d);
    }
    m.push_back(SceneTextMember("SC001.PCS", PcsText(persons)));
    m.push_back({"PF.PBM", SolidPbm(50, 120)});

    std::vector<AreaDef> areas;
    // Areas 0 and 1 are both named LEWO, the name the macros' SETAREA lines use. The rest are
    // A2..A29, each with 15 default triangles.
    for (int a = 0; a < 30; ++a) areas.push_back({a < 2 ? "LEWO" : "A" + std::to_string(a), std::vector<Triangle>(15)});
    m.push_back(SceneTextMember("SC001.ACE", AceText(areas)));

    std::vector<std::string> sounds;
    for (int i = 0; i < 100; ++i) sounds.push_back("S" + std::to_string(i) + ".WAV");
    m.push_back(SceneTextMember("SC001.SSD", SsdText(sounds)));
    // One packed sound, 11025 samples of constant 500, is shared by all 100 .PSD members.
    const std::vector<uint8_t> psd = MakePackedSound(std::vector<int16_t>(11025, 500));
    for (int i = 0; i < 100; ++i) m.push_back({"S" + std::to_string(i) + ".PSD", psd});

    std::vector<DialogEntryDef> lines;
    // 250 'Q' entries with ids 1000, 1002, ..., 1498 carry two lines each, 500 lines in all. The
    // 300 single 200-character lines that follow bring the total to 800.
    for (int g = 0; g < 250; ++g)
        lines.push_back({'Q', 1000 + 2 * g, {{"a group line", 100, "G.WAV"}, {"another line", 100, "H.WAV"}}});
    for (int i = 0; i < 300; ++i) lines.push_back({0, i, {{std::string(200, 'x'), 120, "L.WAV"}}});
    m.push_back(SceneTextMember("SC001.DCN", DcnText(lines)));

    std::vector<PortraitDef> portraits;
    // 14 portraits, each naming FACE.PBM, then three EYE.PBM and then five EYE.PBM.
    for (int i = 0; i < 14; ++i)
        portraits.push_back({"F" + std::to_string(i), "FACE.PBM", 1, 2, {"EYE.PBM", "EYE.PBM", "EYE.PBM"}, 3, 4,
                             {"EYE.PBM", "EYE.PBM", "EYE.PBM", "EYE.PBM", "EYE.PBM"}});
    m.push_back(SceneTextMember("SC001.FCC", FccText(portraits)));
    m.push_back({"FACE.PBM", SolidPbm(100, 130)});
    m.push_back({"EYE.PBM", SolidPbm(20, 10)});

    std::vector<InsertionDef> insertions;
    for (int s2 = 0; s2 < 59; ++s2) {
        InsertionDef d{"I" + std::to_string(s2), {}};
        const int n = s2 < 55 ? 17 : 16;  // 55 x 17 + 4 x 16 = 999 lines
        for (int l = 0; l < n; ++l)
            d.lines.push_back({l % 4 == 0 ? std::optional<SoundCueDef>(SoundCueDef{"S7.SND", 1, 0, 40}) : std::nullopt,
                               "IF" + std::to_string(l) + ".PBM", {1, 2, 3, 4, 5, 6, 7}});
        insertions.push_back(d);
    }
    m.push_back(SceneTextMember("SC001.ICS", IcsText(insertions)));

    std::vector<FilmDef> films;
    for (int f = 0; f < 20; ++f) {
        // Odd films get -60 and a true flag; even films get 60 and false.
        FilmDef d{"FILM" + std::to_string(f), f % 2 ? -60 : 60, f % 2 == 1, "BASE.PBM", {}};
        const int frames = f % 2 ? 29 : 30;  // 10 x 30 + 10 x (1 + 29) = 600 frames
        for (int k = 0; k < frames; ++k)
            d.frames.push_back({k < 19 ? std::vector<SoundCueDef>{{"S3.SND", 0, 0, 64}} : std::vector<SoundCueDef>{},
                                "FR" + std::to_string(k) + ".PBM", k, k});
        films.push_back(d);
    }
    m.push_back(SceneTextMember("SC001.FCM", FcmText(films)));

    std::string mcc;
    // Macros cycle through elements by i % 56, persons by i % 17 and sounds by i % 100. For
    // example, macro 60 names E4.BM, P9 and S60.SND.
    for (int i = 0; i < 149; ++i) {
        const int e = i % PICTURE_ELEMENTS;
        mcc += "[M" + std::to_string(i) + "]\n SETPOSITION P" + std::to_string(i % 17) + " 10 20\n EFFECT S" +
               std::to_string(i % 100) + ".SND 1 2 3\n TAKE " + ElementName(e) + "\n ANIMA " + ElementName(e) +
               " 1 5 4 2 -\n SETAREA LEWO 1 1\n HIDE P" + std::to_string(i % 17) + "\n LOCK\n UNLOCK\n";
    }
    m.push_back(SceneTextMember("SC001.MCC", mcc));
    return m;
}

// The constructor writes the pak to a temporary file whose name holds the process id, resets the
// file table and opens the pak as scenePak. It then clears the sprite, anima, person, sound and
// element state, and resets portraitCount. It aborts on any failure because no benchmark can run
// without the archive. The destructor resets the files before removing the file.
struct SceneArchive {
    std::string path;
    SceneArchive() {
        path = (std::filesystem::temp_directory_path() / ("nolt-bench-scene-" + std::to_string(::getpid()) + ".PHK"))
                   .string();
        if (!WritePak(path, BuildScene())) std::abort();
        ResetFiles();
        scenePak = OpenPak(path.c_str(), nullptr);
        if (scenePak < 0) std::abort();
        ResetSprites();
        ClearAnimas();
        ClearPersons();
        ClearSceneSounds();
        ResetElements();
        portraitCount = FIRST_SCENE_PORTRAIT;
    }
    ~SceneArchive() {
        ResetFiles();
        std::filesystem::remove(path);
    }
};

// The function-local static is built on the first call, shared by every benchmark here, and
// destroyed at exit, which removes the temporary file.
SceneArchive& Archive() {
    static SceneArchive archive;
    return archive;
}

void BM_LoadScene(benchmark::State& state) {
    Archive();
    for (auto _ : state) {
        // LoadScene is given a writable array holding the name.
        char name[] = "SC001.CCG";
        LoadScene(name);
        // Element sprites are removed after each load, so each iteration starts from the same
        // sprite state.
        RemoveElementSprites();
    }
    state.counters["elements"] = elementCount;
    // The counters are read after the loop, so they describe the last load. This one sums the
    // frame counts of all animations.
    state.counters["animaFrames"] = [] {
        int n = 0;
        for (int k = 0; k < animaCount; ++k) n += animaFrameCount[k];
        return n;
    }();
    state.counters["insertionLines"] = insertionLineCount;
    state.counters["filmFrames"] = filmFrameCount;
    state.counters["commands"] = macroCount;
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

// Each file alone (after one whole load, so that names resolve).
void BM_File(benchmark::State& state, void (*load)(const char*), const char* file) {
    Archive();
    // The flag is shared by every BM_File capture, so the priming whole load runs only once per
    // process, before the first single-file benchmark.
    static bool loaded = false;
    if (!loaded) {
        char name[] = "SC001.CCG";
        LoadScene(name);
        RemoveElementSprites();
        loaded = true;
    }
    for (auto _ : state) load(file);
}

// Description adapts LoadSceneDescription to the void(const char*) pointer type that BM_File
// takes.
void Description(const char* f) {
    LoadSceneDescription(f);
}
BENCHMARK_CAPTURE(BM_File, ccg, Description, "SC001.CCG")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, aci, LoadSceneAnimas, "SC001.ACI")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, pcs, LoadScenePersons, "SC001.PCS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, ssd, LoadSceneSounds, "SC001.SSD")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, ace, LoadSceneAreas, "SC001.ACE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, dcn, LoadSceneDialogLines, "SC001.DCN")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, fcc, LoadScenePortraits, "SC001.FCC")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, ics, LoadSceneInsertions, "SC001.ICS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, fcm, LoadSceneFilms, "SC001.FCM")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, mcc, CompileMacros, "SC001.MCC")->Unit(benchmark::kMillisecond);

}  // namespace
