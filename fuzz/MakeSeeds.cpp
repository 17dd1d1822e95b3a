// Writes the seed inputs of every fuzz target with the project's own writers
// (archives, scene files, pictures, sounds, films, save games, the settings
// store) and the demo game's sources: corpus/<target>/seed-<n>. Run as
//   fuzz_seeds <corpus dir> <source dir>
// (scripts/fuzz.sh --seeds does); the results are committed. With --check
// first, nothing is written and every committed seed must equal what the
// writers give now.
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "fuzz/FuzzSupport.h"
#include "game/SaveGame.h"
#include "platform/SettingsStore.h"
#include "tools/lib/Avx.h"
#include "tools/lib/Pak.h"
#include "tools/lib/Picture.h"
#include "tools/lib/SceneFiles.h"
#include "tools/lib/Scramble.h"
#include "tools/lib/Sound.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Seeds gathered by the functions below, keyed by target name. The map gives targets in sorted
// order and each list keeps the order of its Add calls, so seed-<n> is fixed by call order: moving
// an Add within a target renames committed files and makes --check fail.
std::map<std::string, std::vector<Bytes>> seeds;

// Appends one seed to the target's list, creating the list on first use.
void Add(const std::string& target, Bytes b) { seeds[target].push_back(std::move(b)); }
// Copies the string's bytes with no terminator added; the length bounds the copy, so an embedded
// '\0', as in the first tokenizer seed, is kept.
void AddText(const std::string& target, const std::string& s) { Add(target, Bytes(s.begin(), s.end())); }

// Any read failure ends the whole program with status 1, so a missing demo file stops seeding
// rather than shifting the seed numbers of its target.
Bytes ReadSource(const std::string& root, const std::string& path) {
    Bytes b;
    if (!nbtools::ReadFileBytes(root + "/" + path, b)) {
        std::fprintf(stderr, "cannot read %s/%s\n", root.c_str(), path.c_str());
        std::exit(1);
    }
    return b;
}

// Square wave of n samples that switches sign every period samples. For period 13, samples 0 to 12
// are -5000 and 13 to 25 are +5000. period must not be zero.
std::vector<int16_t> Tone(size_t n, int period) {
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = int16_t((i / period) % 2 ? 5000 : -5000);
    return v;
}

void ArchiveSeeds() {
    // An archive with no members; main rejects empty seeds for every target except pak.
    Add("pak", nbtools::BuildPak({}));
    // A picture, a zero-length member and a short text, so the reader meets an empty entry between
    // two others.
    Add("pak", nbtools::BuildPak({{"A.BM", nbtools::SolidPicture(2, 2, 1)}, {"EMPTY", {}}, {"T.TXT", nbtools::BytesOf("x y z")}}));
}

void TextSeeds(const std::string& src) {
    // Both tokenizer seeds put one byte ahead of the text: 0 here before plain text, and 7 (1|2|4)
    // in the next seed before scrambled text.
    AddText("text_tokenizer", std::string(1, '\0') + "[A] word 12 -3 4.5 70000 x\n");
    const Bytes scrambled = nbtools::Scrambled(std::string_view("[A] 1 2.25 NAME -7 end"));
    Bytes s{uint8_t(1 | 2 | 4)};
    s.insert(s.end(), scrambled.begin(), scrambled.end());
    Add("text_tokenizer", s);
    // A demo file first, then a one-line list of name and value pairs.
    Add("variables", ReadSource(src, "demo/global/VARIABLE.ALL"));
    AddText("variables", "GUN 0 LAST 0 RAND 0 MENU 1 SHOOT 0 SLAP 0 MOUSEX 5 NOLTX 7 SHIFTX 2");
    // The macro_compiler target loads every input under the name SC001.MCC, the SC003 file
    // included.
    Add("macro_compiler", ReadSource(src, "demo/scenes/SC001/SC001.MCC"));
    Add("macro_compiler", ReadSource(src, "demo/scenes/SC003/SC003.MCC"));
}

void SceneSeeds(const std::string& src) {
    using namespace nbtools;
    // Two scenes times six extensions give twelve seeds, two in each of six scene targets.
    for (const char* scene : {"SC001", "SC003"})
        for (const char* ext : {"CCG", "ACE", "ACI", "ICS", "FCM", "SSD"}) {
            std::string target = std::string("scene_") + ext;
            // Lower-cases the whole name, so "scene_CCG" becomes "scene_ccg". tolower takes an
            // unsigned char value, which keeps the call defined for every char.
            for (char& c : target) c = char(std::tolower(static_cast<unsigned char>(c)));
            Add(target, ReadSource(src, std::string("demo/scenes/") + scene + "/" + scene + "." + ext));
        }
    // scene_fcc gets one demo file, from SC001; FccText adds its second seed below.
    Add("scene_fcc", ReadSource(src, "demo/scenes/SC001/SC001.FCC"));

    // Built field by field and appended after the two demo CCG files, so it becomes seed-2 of
    // scene_ccg.
    CcgScene s;
    s.background = "TLO.BM";
    s.wide = true;
    s.startScroll = 100;
    s.elements = {{"A.BM", 16, 10, 20}, {"A.PBM", 8, 30, 40, 0.5f}, {"FLX1", 16, 0, 0}};
    s.moreElements = {{"B.PBM", -8, 5, 6}};
    s.perspective = CcgPerspective{0, 200, 470, 1.5f};
    s.lights = std::vector<std::pair<int, int>>{{10, 20}, {300, 400}};
    s.walkTriangles = std::vector<Triangle>{{0, 0, 100, 0, 0, 100}, {100, 0, 100, 100, 0, 100}};
    s.captionColours = std::array<int, 6>{1, 2, 3, 4, 5, 6};
    AddText("scene_ccg", CcgText(s));

    // Two named areas, the second holding two triangles.
    AddText("scene_ace", AceText({{"DRZWI", {{0, 0, 10, 0, 0, 10}}}, {"EXIT_L", {{1, 1, 5, 1, 1, 5}, {2, 2, 3, 3, 2, 4}}}}));

    AnimaSection fire;
    fire.element = "A.PBM";
    fire.bufferUnits = 3;
    // Items of differing shapes: one with two value groups, one with a single group, and one with
    // an empty picture name and no trailing numbers.
    fire.items = {{{{-5, 3, 4}, {7}}, "F1.PBM", 2, -3}, {{{-5, 6}}, "B.PBM", 4, 5}, {{{1}}, ""}};
    AnimaSection door;
    door.element = "A.BM";
    door.items = {{{}, "B.BM", 1, 1}};
    AddText("scene_aci", AciText({fire, door}, {{2, {{1, 2}, {3, 4}}}, {0, {{9, 9}}}}));

    // p sets every field shown; q sets only a name and one direction holding one picture.
    PersonDef p;
    p.name = "KOWAL";
    p.scaledUnits = 2;
    p.framesPerDirection = 2;
    p.scale = 0.75f;
    p.scaledDraw = 1;
    p.directions = {{0, {{"A.PBM", 1, 2, 3}, {"B.PBM", 4, 5, 6}}}, {7, {{"F1.PBM", 7, 8, 9}, {"A.PBM"}}}};
    PersonDef q;
    q.name = "BABA";
    q.directions = {{3, {{"B.PBM"}}}};
    // The extension loop reads no PCS or DCN files, so scene_pcs and scene_dcn have only the seeds
    // written here.
    AddText("scene_pcs", PcsText({p, q}));

    AddText("scene_ssd", SsdText({"DOOR.SND", "STEP1.SND", "STEP2.SND"}));

    // One sound cue shared by the insertion and film seeds below.
    const SoundCueDef door1{"DOOR.SND", 3, 0, 40};
    AddText("scene_ics", IcsText({{"WEJSCIE", {InsertionLineDef{door1, "A.BM", {1, 2, 3, 4, 5, 1000, 7}},
                                               InsertionLineDef{{}, "B.BM"}}},
                                  {"WYJSCIE", {InsertionLineDef{{}, "A.BM"}}}}));
    // The global_ics target looks its insertion up as "A". This seed's value list differs from
    // WEJSCIE's only in its sixth value, 6 against 1000.
    AddText("global_ics", IcsText({{"A", {InsertionLineDef{door1, "A.BM", {1, 2, 3, 4, 5, 6, 7}},
                                          InsertionLineDef{{}, "B.BM"}}}}));

    // plain has no base picture and no frame offsets; offsets sets a negative second value, the
    // flag, a base picture and offsets on both frames.
    FilmDef plain{"INTRO", 50, false, "", {FilmFrameDef{{door1}, "A.PBM"}, FilmFrameDef{{}, "B.PBM"}}};
    FilmDef offsets{"RUCH", -80, true, "A.PBM", {FilmFrameDef{{door1}, "B.PBM", 5, 6}, FilmFrameDef{{}, "F1.PBM", 7, 8}}};
    // The scene seed passes COMMON.FCM as a second argument; the global seed below passes none.
    AddText("scene_fcm", FcmText({plain, offsets}, "COMMON.FCM"));
    // The global_fcm target looks its film up as "A", so this film comes first, followed by plain.
    FilmDef global{"A", 60, false, "", {FilmFrameDef{{}, "A.PBM"}, FilmFrameDef{{}, "B.PBM"}}};
    AddText("global_fcm", FcmText({global, plain}));

    PortraitDef kowal{"KOWAL", "A.PBM", 3, 4, {"B.PBM", "F1.PBM", "A.PBM"}, 5, 6, {"A.PBM", "B.PBM", "F1.PBM", "A.PBM", "B.PBM"}};
    AddText("scene_fcc", FccText({kowal}));

    // The first entry is keyed 0 and the other two by the character codes 'Q' and 'R'; the second
    // holds three lines.
    AddText("scene_dcn", DcnText({{0, 10, {{"good day", 120, "S10.WAV"}}},
                                  {'Q', 500, {{"a b", 1, "A.WAV"}, {"c d e", 2, "B"}, {"c", 3, "C"}}},
                                  {'R', 700, {{"r", 4, "R"}}}}));
}

void PictureSeeds() {
    using namespace nbtools;
    Add("picture_bm", SolidPicture(3, 2, 0x1234));
    BmImage bm;
    bm.width = 5;
    bm.height = 4;
    // 20 pixels for 5 by 4. The values run from 0 to 19 * 977 = 18563, so no two pixels match.
    for (int i = 0; i < 20; ++i) bm.pixels.push_back(uint16_t(i * 977));
    Add("picture_bm", EncodeBm(bm));
    PbmImage pbm;
    pbm.width = 9;
    pbm.height = 5;
    // The highest entry, 127 * 513 = 65151, still fits in 16 bits.
    for (int i = 0; i < 128; ++i) pbm.palette[i] = uint16_t(i * 513);
    // 45 indices for 9 by 5: a run of twenty 3s, then values that change every byte, so the stream
    // holds both a long run and varied bytes.
    for (int i = 0; i < 45; ++i) pbm.indices.push_back(uint8_t(i < 20 ? 3 : i % 7));
    // The same image encoded with the flag set and with it clear.
    Add("picture_pbm", EncodePbm(pbm, true));
    Add("picture_pbm", EncodePbm(pbm, false));
    Add("picture_pbm", SolidPbm(12, 3, 4, 0xABCD));

    Bytes block(8, 0);
    // 208 bytes in all: 8 zeros, 100 sevens, then the values 100 to 199.
    for (int i = 0; i < 200; ++i) block.push_back(uint8_t(i < 100 ? 7 : i));
    // Each rle_block seed puts one byte ahead of its stream: 4 before a packed block, 2 before a
    // whole PBM encoding.
    Bytes r{4};
    const Bytes packed = PackRleBlock(block);
    r.insert(r.end(), packed.begin(), packed.end());
    Add("rle_block", r);
    Bytes q{2};
    const Bytes pbmStream = EncodePbm(pbm, true);
    q.insert(q.end(), pbmStream.begin(), pbmStream.end());
    Add("rle_block", q);

    Add("cursor_frames", SolidPicture(16, 16, 0x7BEF));
    Add("cursor_frames", SolidPicture(20, 20, 0x0001));  // the busy-cursor slots hold 1800 bytes
    Add("cursor_frames", SolidPicture(2, 3, 0xF800));
}

void SoundSeeds() {
    using namespace nbtools;
    Add("packed_sound", MakePackedSound(Tone(800, 13)));
    Add("packed_sound", MakePackedSound(Tone(1600, 7), 200, 400));
    Add("packed_sound", MakeS16(Tone(100, 5), 20, 40));
    // Two all-zero blocks, then one block of 0x55 with CODEC_GSM_8.
    Add("packed_sound", MakePackedGsm(Bytes(2 * GSM_BLOCK_BYTES, 0)));
    Add("packed_sound", MakePackedGsm(Bytes(GSM_BLOCK_BYTES, 0x55), CODEC_GSM_8));
    // 8000 and 60000 samples, with 1000 and 20000 passed as the second argument.
    Add("music_stream", MakePms(Tone(2 * 4000, 40), 1000));
    Add("music_stream", MakePms(Tone(2 * 30000, 91), 20000));
}

void FilmSeeds() {
    using namespace nbtools;
    AvxFilm film;
    for (int g = 0; g < 2; ++g) {
        AvxGroup group;
        group.width = 16;
        group.height = 6;
        group.framesPerSecond = 15;
        group.rgbPalette = g == 1;
        for (int f = 0; f < 3; ++f) {
            AvxFrame frame;
            // 96 indices for 16 by 6. Group 0 gives values 0 to 10 and group 1 gives 1 to 11; each
            // frame is shifted by 5.
            for (int i = 0; i < 16 * 6; ++i) frame.indices.push_back(uint8_t((i + f * 5) % 11 + g));
            if (f == 0)
                for (int i = 0; i < 256; ++i) frame.palette.push_back(uint16_t(i * 257 + g));
            group.frames.push_back(frame);
        }
        film.groups.push_back(group);
    }
    std::string error;
    // Compacted so that the avx_film target's fuzz::ExpandAvx rebuilds this film.
    Add("avx_film", fuzz::CompactAvx(EncodeAvx(film, &error)));
    // The second seed keeps the same groups but turns delta packing off and uses 8000-byte blocks.
    film.packDeltas = false;
    film.blockBytes = 8000;  // two records a block
    Add("avx_film", fuzz::CompactAvx(EncodeAvx(film, &error)));

    std::vector<uint16_t> palette(256);
    for (int i = 0; i < 256; ++i) palette[i] = uint16_t(i * 131);
    std::vector<Bytes> frames;
    for (int f = 0; f < 3; ++f) {
        Bytes v(8 * 6);
        // 48 bytes for 8 by 6, with values 1 to 9 and a shift of 3 per frame.
        for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(1 + (i + f * 3) % 9);
        frames.push_back(v);
    }
    Add("flx_film", EncodeFlx(8, 6, palette, frames));
}

// Saves of the 12 variables the savegame target's session knows.
void SaveSeeds() {
    // Zeroed before use, so every field not set below, including unused variable slots, serializes
    // as zero and the seeds come out byte-identical on each run.
    auto record = std::make_unique<SaveGameRecord>();
    std::memset(record.get(), 0, sizeof *record);
    // Copies the header without its terminator; the bytes after it stay zero from the memset.
    std::memcpy(record->header, SAVE_HEADER_NORMAL, std::strlen(SAVE_HEADER_NORMAL));
    std::snprintf(record->music, sizeof record->music, "TR01-22.PMS");
    std::snprintf(record->scene, sizeof record->scene, "SC001.CCG");
    record->variableCount = 12;
    // Values from -5 to 28, stepping by 3.
    for (int i = 0; i < 12; ++i) record->variables[i] = int16_t(i * 3 - 5);
    record->autoIncVar = -1;
    record->heroPositionValid = 1;
    record->heroX = 320;
    record->heroY = 400;
    record->heroScale = 1.0f;
    record->heroFacing = 3;
    record->heroMirror = 1;
    Add("savegame", SerializeSaveGame(*record));
    // Each later seed builds on the one before. The second adds one item in slot 2, sets the
    // mirror to -1 and sets an auto-increment variable with range 0 to 1.
    record->itemCount = 1;
    record->items[0].slot = 2;
    std::snprintf(record->items[0].name, sizeof record->items[0].name, "KLUCZ");
    record->heroMirror = -1;
    record->autoIncVar = 4;  // NOLTISWOJ: the outfit changes as the clock runs
    record->autoIncMin = 0;
    record->autoIncMax = 1;
    Add("savegame", SerializeSaveGame(*record));
    // The third seed differs from the second only in its header.
    std::memcpy(record->header, SAVE_HEADER_EASY, std::strlen(SAVE_HEADER_EASY));
    Add("savegame", SerializeSaveGame(*record));
    // The W outfit, the hero in profile on the right of a wide scene: the
    // scene starts scrolled.
    record->variables[4] = 1;
    record->heroX = 900;
    record->heroY = 420;
    record->heroScale = 0.8f;
    record->heroFacing = 1;
    Add("savegame", SerializeSaveGame(*record));
}

void SettingsSeeds() {
    // The environment variable points the store at a scratch file. Removing the file first leaves
    // it holding only the four values written here.
    const std::string path = fuzz::ScratchPath("seed-settings.reg");
    setenv("NOLT_SETTINGS_FILE", path.c_str(), 1);
    std::filesystem::remove(path);
    platform::SettingsKey key;
    if (!platform::CreateSettingsKey(key, SETTINGS_KEY)) std::exit(1);
    platform::WriteSettingString(key, "Directory", "/games/nolt/");
    platform::WriteSettingDword(key, "InWindow", 1);
    platform::WriteSettingDword(key, "EasyVer", 0);
    // Value-initialised, so every Config field not set here is zero in the bytes written.
    Config c{};
    c.soundOn = 1;
    c.MusicVol = 40;
    uint8_t bytes[CONFIG_SIZE];
    ConfigToBytes(c, bytes);
    platform::WriteSettingBinary(key, "Config", bytes, CONFIG_SIZE);
    Bytes file;
    // The store's own file becomes the seed. If it cannot be read, the seed is empty and main
    // stops with status 1.
    nbtools::ReadFileBytes(path, file);
    Add("settings_store", file);
    unsetenv("NOLT_SETTINGS_FILE");
}

void MapSeeds() {
    // The layout scripts/make-wmap.sh writes.
    AddText("wmap",
            " game\n\n Start         Length     Name                   Class\n"
            " 0001:00000000 00010000H .text                   CODE\n"
            " 0002:00000000 00001000H .data                   DATA\n\n"
            "  Address         Publics by Value              Rva+Base       Lib:Object\n\n"
            " 0001:00000000       ?Start@@YAXXZ              00401000 f   main.obj\n"
            " 0001:00001000       ?InstallCrashHandler@@YAXXZ 00402000 f   crash.obj\n"
            " 0001:00002000       ?DrawScene@@YAXH@Z         00403000 f   scene.obj\n"
            " 0002:00000010       ?AppData@@3HA              00411010     data.obj\n"
            "\n entry point at        0001:00000000\n\n"
            " Line numbers for main.obj(main.cpp) segment .text\n\n"
            "    10 0001:00000000    11 0001:00000010\n\n"
            " Line numbers for scene.obj(scene.cpp) segment .text\n\n"
            "    40 0001:00002000    41 0001:00002020    42 0001:00002040\n");
}

}  // namespace

int main(int argc, char** argv) {
    // --check is recognised only as the first of exactly three arguments; otherwise exactly two
    // are required.
    const bool check = argc == 4 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 3 && !check) {
        std::fprintf(stderr, "usage: fuzz_seeds [--check] <corpus dir> <source dir>\n");
        return 2;
    }
    // Under --check, both directory arguments shift one place to the right.
    const std::string out = argv[check ? 2 : 1], src = argv[check ? 3 : 2];
    ArchiveSeeds();
    TextSeeds(src);
    SceneSeeds(src);
    PictureSeeds();
    SoundSeeds();
    FilmSeeds();
    SaveSeeds();
    SettingsSeeds();
    MapSeeds();
    // The first empty seed, or the first mismatch in check mode, stops the run with status 1;
    // targets are visited in sorted order.
    for (const auto& [target, list] : seeds) {
        const std::filesystem::path dir = std::filesystem::path(out) / target;
        // In check mode no directory is created; a missing one shows up as a failed read below.
        if (!check) std::filesystem::create_directories(dir);
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].empty() && target != "pak") {
                std::fprintf(stderr, "%s: seed %zu is empty\n", target.c_str(), i);
                return 1;
            }
            const std::string path = (dir / ("seed-" + std::to_string(i))).string();
            if (check) {
                Bytes committed;
                // Only the seeds the writers produce are compared, so committed files numbered
                // beyond list.size() are never examined.
                if (!nbtools::ReadFileBytes(path, committed) || committed != list[i]) {
                    std::fprintf(stderr, "%s differs from what the writers give (scripts/fuzz.sh --seeds)\n",
                                 path.c_str());
                    return 1;
                }
                continue;
            }
            // Overwrites seed-<i>; files with higher numbers left by earlier runs stay in place.
            nbtools::WriteFileBytes(path, list[i]);
        }
    }
    return 0;
}
