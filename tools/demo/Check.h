// What the demo data set must hold and how it is checked: the table of the
// members a game session reads at its start (by archive, with their exact
// names), and a check of a built data directory with the game's own readers.
// The builder runs the check before it reports success; the tests run it on
// the data directory of the build. Header-only so that both use this code.
#pragma once
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Fatal.h"
#include "engine/Files.h"
#include "engine/Pixels.h"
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
#include "scene/WalkArea.h"
#include "scene/Elements.h"
#include "scene/SceneSounds.h"
#include "script/Compiler.h"
#include "script/Variables.h"
#include "sound/Packed.h"
#include "tools/lib/Pak.h"

namespace demo {

enum class Kind {
    Bm,         // 16-bit picture
    Pbm,        // packed palette picture
    Sfb,        // hero hot-spot table, 6 bytes an entry
    EdgeTable,  // 160 unsigned 16-bit numbers
    Text,       // plain text
    Scrambled,  // scrambled text
    S16,        // sample record
    Packed,     // .S22 / .PSD
    Music,      // .PMS
    Flx,        // the main menu's animation
};

enum class Where { Resource, Global, Menu, Music };

struct Required {
    Where where;
    std::string name;
    Kind kind;
    uint32_t maxBytes = 0;  // 0: no limit of its own
};

// One row of the table: a single name (first < 0), or prefix + number +
// suffix for the numbers first..last (by step); mode 2 gives numbers below
// 10 a leading "0", as the session start-up builds its names.
struct RequiredRow {
    Where where;
    const char* prefix;
    int first, last, step, mode;
    const char* suffix;
    Kind kind;
    uint32_t maxBytes;
};

inline const std::vector<RequiredRow>& RequiredTable() {
    using K = Kind;
    constexpr Where R = Where::Resource, G = Where::Global, M = Where::Music, U = Where::Menu;
    static const std::vector<RequiredRow> rows = {
        // Disc cursor frames and the plain pointer.
        {R, "CD", 0, 38, 2, 2, ".BM", K::Bm, 1800},
        {R, "WSK.BM", -1, 0, 1, 0, "", K::Bm, 1000},
        {R, "ELEM.LST", -1, 0, 1, 0, "", K::Text, 0},
        // The hero's two portraits.
        {R, "FACEN.PBM", -1, 0, 1, 0, "", K::Pbm, 0},
        {R, "OCNO", 1, 3, 1, 1, ".PBM", K::Pbm, 0},
        {R, "USNO", 1, 5, 1, 1, ".PBM", K::Pbm, 0},
        {R, "FACENOW.PBM", -1, 0, 1, 0, "", K::Pbm, 0},
        {R, "ONOW", 1, 3, 1, 1, ".PBM", K::Pbm, 0},
        {R, "UNOW", 1, 5, 1, 1, ".PBM", K::Pbm, 0},
        // Interface pictures.
        {R, "BELKA.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {R, "RAMKA.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {R, "SPLUWA_2.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {R, "KOLT0", 1, 4, 1, 1, ".BM", K::Bm, 1800},
        // The plain shadow is a palette picture like every shadow picture.
        {R, "CIEN1.BM", -1, 0, 1, 0, "", K::Pbm, 0},
        // Hero shadows.
        {R, "SH_FR", 1, 12, 1, 2, ".PBM", K::Pbm, 0},
        {R, "SH_PR", 1, 12, 1, 2, ".PBM", K::Pbm, 0},
        {R, "SH_BA", 1, 12, 1, 2, ".PBM", K::Pbm, 0},
        {R, "SHSFR", 1, 12, 1, 2, ".PBM", K::Pbm, 0},
        {R, "SHSBA", 1, 12, 1, 2, ".PBM", K::Pbm, 0},
        {R, "SHROT", 1, 17, 1, 2, ".PBM", K::Pbm, 0},
        // Test sounds of the volume sliders.
        {R, "SFX.S16", -1, 0, 1, 0, "", K::S16, 0},
        {R, "TALK.S16", -1, 0, 1, 0, "", K::S16, 0},
        // Cursor animation frames.
        {R, "WSK0", 0, 8, 1, 1, ".BM", K::Bm, 1000},
        {R, "FIS", 0, 9, 1, 2, ".BM", K::Bm, 1800},
        {R, "HAN", 1, 10, 1, 2, ".BM", K::Bm, 1800},
        {R, "LUPA0", 1, 9, 1, 1, ".BM", K::Bm, 1800},
        {R, "BLIR0", 0, 4, 1, 1, ".BM", K::Bm, 1800},
        {R, "MASKA0", 1, 9, 1, 1, ".BM", K::Bm, 1800},
        {R, "M0", 0, 4, 1, 1, ".BM", K::Bm, 1800},
        {R, "STDN00", 1, 15, 1, 2, ".BM", K::Bm, 1800},
        {R, "STUP00", 1, 15, 1, 2, ".BM", K::Bm, 1800},
        {R, "TOIN00", 1, 15, 1, 2, ".BM", K::Bm, 1800},
        {R, "TOUT00", 1, 15, 1, 2, ".BM", K::Bm, 1800},
        {R, "SCLF00", 1, 15, 1, 2, ".BM", K::Bm, 1800},
        {R, "SCRG00", 1, 15, 1, 2, ".BM", K::Bm, 1800},
        {R, "LEFT0", 1, 15, 1, 2, ".BM", K::Bm, 1800},
        {R, "RIGHT", 1, 15, 1, 2, ".BM", K::Bm, 1800},
        // Slider frame and knob.
        {R, "RAMA.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {R, "SUWAK.BM", -1, 0, 1, 0, "", K::Bm, 0},
        // Film soft-edge tables and shadow pictures.
        {R, "CM220.BIN", -1, 0, 1, 0, "", K::EdgeTable, 0},
        {R, "CM240.BIN", -1, 0, 1, 0, "", K::EdgeTable, 0},
        {R, "CM260.BIN", -1, 0, 1, 0, "", K::EdgeTable, 0},
        {R, "CM280.BIN", -1, 0, 1, 0, "", K::EdgeTable, 0},
        {R, "CM300.BIN", -1, 0, 1, 0, "", K::EdgeTable, 0},
        {R, "CM310.BIN", -1, 0, 1, 0, "", K::EdgeTable, 0},
        {R, "CM316.BIN", -1, 0, 1, 0, "", K::EdgeTable, 0},
        {R, "IM240.PBM", -1, 0, 1, 0, "", K::Pbm, 10000},
        {R, "IM260.PBM", -1, 0, 1, 0, "", K::Pbm, 10000},
        {R, "IM280.PBM", -1, 0, 1, 0, "", K::Pbm, 10000},
        {R, "IM300.PBM", -1, 0, 1, 0, "", K::Pbm, 10000},
        {R, "IM312.PBM", -1, 0, 1, 0, "", K::Pbm, 10000},
        // Action panel picture sets, normal and gun.
        {R, "POCISK.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {R, "STRZA_1.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {R, "REKA_1.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {R, "PIESC_1.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {R, "LUPA_1.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {R, "POCISK2.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {R, "STRZA_2.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {R, "REKA_2.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {R, "PIESC_2.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {R, "LUPA_2.BM", -1, 0, 1, 0, "", K::Bm, 0},
        // The hero's normal sprite set.
        {R, "FRON", 1, 12, 1, 1, ".PBM", K::Pbm, 0},
        {R, "PROF", 1, 12, 1, 1, ".PBM", K::Pbm, 0},
        {R, "BACK", 1, 12, 1, 1, ".PBM", K::Pbm, 0},
        {R, "SKFR", 1, 12, 1, 1, ".PBM", K::Pbm, 0},
        {R, "SKBA", 1, 12, 1, 1, ".PBM", K::Pbm, 0},
        {R, "FRON.SFB", -1, 0, 1, 0, "", K::Sfb, 0},
        {R, "BACK.SFB", -1, 0, 1, 0, "", K::Sfb, 0},
        {R, "PROF.SFB", -1, 0, 1, 0, "", K::Sfb, 0},
        {R, "SKFR.SFB", -1, 0, 1, 0, "", K::Sfb, 0},
        {R, "SKBA.SFB", -1, 0, 1, 0, "", K::Sfb, 0},
        {R, "OBPL", 1, 32, 1, 2, ".PBM", K::Pbm, 0},
        {R, "PROPRO", 1, 8, 1, 1, ".PBM", K::Pbm, 0},
        {R, "OBPLBF", 1, 8, 1, 1, ".PBM", K::Pbm, 0},
        {R, "OBPLFB", 1, 8, 1, 1, ".PBM", K::Pbm, 0},
        {R, "OBPL_", 0, 7, 1, 1, ".SFB", K::Sfb, 0},
        {R, "PROPRO.SFB", -1, 0, 1, 0, "", K::Sfb, 0},
        {R, "OBPLBF.SFB", -1, 0, 1, 0, "", K::Sfb, 0},
        {R, "OBPLFB.SFB", -1, 0, 1, 0, "", K::Sfb, 0},
        {R, "ROTP", 1, 17, 1, 2, ".PBM", K::Pbm, 0},
        {R, "ROTP.SFB", -1, 0, 1, 0, "", K::Sfb, 0},
        {R, "SSFR2.PBM", -1, 0, 1, 0, "", K::Pbm, 12000},
        {R, "SSPR2.PBM", -1, 0, 1, 0, "", K::Pbm, 12000},
        {R, "SSBA2.PBM", -1, 0, 1, 0, "", K::Pbm, 12000},
        {R, "SSSP2.PBM", -1, 0, 1, 0, "", K::Pbm, 12000},
        {R, "SSST2.PBM", -1, 0, 1, 0, "", K::Pbm, 12000},
        // Game variables.
        {R, "VARIABLE.ALL", -1, 0, 1, 0, "", K::Text, 0},
        // The about panel.
        {R, "NOLBM.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {R, "COPBM.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {R, "TEKST.COD", -1, 0, 1, 0, "", K::Scrambled, 0},
        // GLOBAL.PAK: the inventory screen, the default remarks, the hero's
        // global insertions.
        {G, "INV_C.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {G, "A_UP1_C.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {G, "A_DN1_C.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {G, "OPT1_C.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {G, "A_UP2_C.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {G, "A_DN2_C.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {G, "OPT2_C.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {G, "N010.S22", -1, 0, 1, 0, "", K::Packed, 0},
        {G, "N020.S22", -1, 0, 1, 0, "", K::Packed, 0},
        {G, "N030.S22", -1, 0, 1, 0, "", K::Packed, 0},
        {G, "GLOBAL.ICS", -1, 0, 1, 0, "", K::Scrambled, 0},
        // MENU.PAK of the main menu.
        {U, "NOLT2.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {U, "_SAMOCH1.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {U, "D1.FLX", -1, 0, 1, 0, "", K::Flx, 830000},
        {U, "WSK0", 0, 8, 1, 1, ".BM", K::Bm, 1000},
        {U, "CD", 0, 39, 1, 2, ".BM", K::Bm, 1800},
        {U, "LADEN.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {U, "LOGORV.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {U, "LOGO.BM", -1, 0, 1, 0, "", K::Bm, 0},
        {U, "LOGOQX.BM", -1, 0, 1, 0, "", K::Bm, 0},
        // The title music of the session start-up.
        {M, "TR02-22.PMS", -1, 0, 1, 0, "", K::Music, 0},
    };
    return rows;
}

inline std::vector<Required> RequiredMembers() {
    std::vector<Required> out;
    for (const RequiredRow& r : RequiredTable()) {
        if (r.first < 0) {
            out.push_back({r.where, r.prefix, r.kind, r.maxBytes});
            continue;
        }
        for (int n = r.first; n <= r.last; n += r.step) {
            char b[64];
            std::snprintf(b, sizeof b, r.mode == 2 ? "%s%02d%s" : "%s%d%s", r.prefix, n, r.suffix);
            out.push_back({r.where, b, r.kind, r.maxBytes});
        }
    }
    return out;
}

// The scenes of the demo and the archive paths of a data directory.
inline const std::vector<std::string>& DemoScenes() {
    static const std::vector<std::string> scenes = {"SC001", "SC003", "SC008B"};
    return scenes;
}

// ---- checks with the game's readers ----

// Why bytes of the given kind do not read, or "".
inline std::string CheckMemberBytes(const std::vector<uint8_t>& b, Kind kind) {
    auto u16 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8); };
    switch (kind) {
        case Kind::Bm: {
            if (b.size() < 4) return "shorter than a picture header";
            const uint32_t w = u16(0), h = u16(2);
            if (w == 0 || h == 0) return "an empty picture";
            if (b.size() != PictureBytes(w, h)) return "size does not match its header";
            return "";
        }
        case Kind::Pbm: {
            if (b.size() < PBM_HEADER_BYTES) return "shorter than a palette picture header";
            const uint32_t w = u16(0), h = u16(2);
            if (w == 0 || h == 0) return "an empty picture";
            std::vector<uint8_t> out(PBM_HEADER_BYTES + size_t(w) * h);
            if (UnpackRlePbm(b.data(), b.size(), out.data(), out.size()) < 0) return "does not unpack";
            return "";
        }
        case Kind::Sfb:
            return b.empty() || b.size() % 6 ? "not a table of 6-byte hot spots" : "";
        case Kind::EdgeTable:
            return b.size() != 320 ? "not 160 16-bit numbers" : "";
        case Kind::Text:
        case Kind::Scrambled:
            return b.empty() ? "empty" : "";
        case Kind::S16: {
            SampleRecord r;
            return ParseSampleRecord(b.data(), b.size(), r) && r.length > 0 ? "" : "not a sample record";
        }
        case Kind::Packed: {
            if (b.size() < PACKED_HEADER_SIZE + SAMPLE_HEADER_SIZE) return "shorter than its headers";
            const PackedSoundHeader h = ReadPackedSoundHeader(b.data());
            if (h.codec != CODEC_IMA_MONO && h.codec != CODEC_GSM_16) return "not 16-bit mono";
            if (!ValidatePackedSoundHeader(h, b.size() - PACKED_HEADER_SIZE - SAMPLE_HEADER_SIZE))
                return "bad packed header";
            SampleRecord r;
            return UnpackSoundRecord(b.data(), b.size(), r) && r.length > 0 ? "" : "does not decode";
        }
        case Kind::Music: {
            if (b.size() < PACKED_HEADER_SIZE) return "shorter than a packed sound header";
            const PackedSoundHeader h = ReadPackedSoundHeader(b.data());
            if (h.codec != CODEC_IMA_STEREO) return "not IMA stereo";
            if (!ValidatePackedSoundHeader(h, b.size() - PACKED_HEADER_SIZE)) return "bad packed header";
            // Stereo 16-bit at 44100 Hz: 4 bytes a frame; at least 4 s.
            if (h.decodedLength < 4u * 44100 * 4) return "shorter than 4 s";
            return "";
        }
        case Kind::Flx: {
            // Header, then chunks {type, -, 32-bit length from the type byte}
            // that end exactly where the file does (two bytes of padding
            // after the last); the frame fits the menu's 66000-byte picture.
            if (b.size() < 20) return "shorter than its header";
            const uint32_t frames = u16(4), w = u16(6), h = u16(8);
            if (!frames || !w || !h || 4 + 2 * w * h > 66000) return "bad header";
            size_t at = 20;
            uint32_t shown = 0;
            while (at + 6 <= b.size()) {
                const uint32_t len = uint32_t(b[at + 2] | b[at + 3] << 8 | b[at + 4] << 16 | uint32_t(b[at + 5]) << 24);
                if (len < 6 || at + len > b.size()) return "a chunk runs past the end";
                if (b[at] == 1 || b[at] == 2) ++shown;
                at += len;
            }
            if (shown != frames) return "frame count does not match its chunks";
            return "";
        }
    }
    return "unknown kind";
}

// The member of an open archive, or false when it cannot be read.
inline bool ReadMember(int32_t pak, const std::string& name, std::vector<uint8_t>& out) {
    const int32_t size = GetPakFileSize(pak, name.c_str());
    if (size <= 0) return false;
    out.assign(size_t(size), 0);
    return LoadPakFile(pak, name.c_str(), out.data(), uint32_t(size)) == 0;
}

namespace detail {
struct CheckFatal {
    int code;
};
inline void ThrowCheckFatal(int code) { throw CheckFatal{code}; }
inline uint8_t DeclineIo(int32_t, const char*) { return 0; }
}  // namespace detail

// Checks the data directory dir: every required member is there and reads,
// VARIABLE.ALL loads, each scene loads with the scene loader (which compiles
// its macros last) without compile warnings, the speech of its lines and the
// frames of its insertions and films exist, and its GOTOSCENE targets are
// scenes of the set. Returns one line per problem.
inline std::vector<std::string> CheckDataDirectory(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> problems;
    auto fail = [&](const std::string& s) { problems.push_back(s); };
    const fs::path root(dir);

    ResetFiles();
    InstallIoErrorHandler(detail::DeclineIo);
    fatalExitHook = detail::ThrowCheckFatal;
    resourcePak = OpenPak((root / "RESOURCE" / "RESOURCE.PAK").c_str(), nullptr);
    globalPak = OpenPak((root / "GLOBAL.PAK").c_str(), nullptr);
    const int32_t menuPak = OpenPak((root / "MENU.PAK").c_str(), nullptr);
    if (menuPak < 0) fail("MENU.PAK does not open");
    if (resourcePak < 0) fail("RESOURCE/RESOURCE.PAK does not open");
    if (globalPak < 0) fail("GLOBAL.PAK does not open");
    if (!fs::is_directory(root / "SAVEGAME")) fail("no SAVEGAME directory");

    for (const Required& r : RequiredMembers()) {
        std::vector<uint8_t> bytes;
        bool ok = false;
        if (r.where == Where::Music) ok = nbtools::ReadFileBytes((root / "MUSIC" / r.name).string(), bytes);
        else
            ok = ReadMember(r.where == Where::Resource ? resourcePak : r.where == Where::Global ? globalPak : menuPak,
                            r.name, bytes);
        if (!ok) {
            fail(r.name + ": missing");
            continue;
        }
        const std::string why = CheckMemberBytes(bytes, r.kind);
        if (!why.empty()) fail(r.name + ": " + why);
        if (r.maxBytes && bytes.size() > r.maxBytes)
            fail(r.name + ": " + std::to_string(bytes.size()) + " bytes, more than " + std::to_string(r.maxBytes));
    }

    try {
        if (resourcePak >= 0) LoadVariables();
        if (gameVariableCount == 0) fail("VARIABLE.ALL holds no variables");
    } catch (const detail::CheckFatal&) {
        fail("VARIABLE.ALL: a data error");
    }

    // The hero's two portraits are named by the session start-up.
    std::strcpy(portraitNames[0], "NOLT");
    std::strcpy(portraitNames[1], "NOLTWOJ");
    portraitCount = 2;
    ResetSprites();
    ClearAnimas();
    ClearPersons();
    ClearSceneSounds();
    ResetElements();
    for (const std::string& stem : DemoScenes()) {
        const fs::path phk = root / "ACTION" / (stem + ".PHK");
        const fs::path ph2 = root / "DATA" / (stem + ".PH2");
        scenePak = OpenPak(phk.c_str(), nullptr);
        sceneDataPak = fs::exists(ph2) ? OpenPak(ph2.c_str(), nullptr) : -1;
        if (scenePak < 0) {
            fail(stem + ": no scene archive");
            continue;
        }
        std::string name = stem + ".CCG";
        std::vector<char> buffer(name.begin(), name.end());
        buffer.push_back(0);
        try {
            RemoveElementSprites();
            LoadScene(buffer.data());
        } catch (const detail::CheckFatal&) {
            fail(stem + ": the scene does not load");
        }
        for (const std::string& w : compileWarnings) fail(stem + ".MCC: " + w);
        // Triangles with their points in ascending x; obstacle quads that
        // were given turn clockwise (else the loader takes them for none).
        auto ascending = [](const WalkTriangle& t) {
            return t.points[0].x <= t.points[1].x && t.points[1].x <= t.points[2].x;
        };
        for (int i = 0; i < walkTriangleCount; ++i)
            if (!ascending(walkTriangles[i])) fail(stem + ": walk triangle " + std::to_string(i) + " not in ascending x");
        for (int a = 0; a <= sceneAreaLastIndex; ++a)
            for (int i = 0; i < sceneAreaTriangleCount[a]; ++i)
                if (!ascending(sceneAreaTriangles[a][i]))
                    fail(stem + ": area " + sceneAreaNames[a] + " triangle " + std::to_string(i) +
                         " not in ascending x");
        for (int e = 0; e < elementCount; ++e) {
            bool given = false;
            for (const PathPoint& p : obstacleQuads[e].corners) given |= p.x != 0 || p.y != 0;
            if (given && !obstacleActive[e] && !elementIsFilm[e])
                fail(stem + ": the obstacle of " + elementNames[e] + " does not turn clockwise");
        }
        bool pre = false, init = false;
        for (int i = 0; i < macroCount; ++i) {
            pre |= std::strcmp(macros[i].name, "PRE") == 0;
            init |= std::strcmp(macros[i].name, "INIT") == 0;
        }
        if (!init) fail(stem + ".MCC: no INIT macro");
        (void)pre;
        // Speech of every line, as the talk code asks the scene archive.
        for (int i = 0; i < dialogLineCount; ++i) {
            std::string s = dialogLines[i].speech;
            const size_t dot = s.rfind('.');
            if (dot != std::string::npos) s = s.substr(0, dot);
            std::vector<uint8_t> bytes;
            if (!ReadMember(scenePak, s + ".S22", bytes)) fail(stem + ": speech " + s + ".S22 missing");
            else if (!CheckMemberBytes(bytes, Kind::Packed).empty()) fail(stem + ": speech " + s + ".S22 bad");
        }
        for (int i = 0; i < insertionLineCount; ++i) {
            std::vector<uint8_t> bytes;
            const int32_t pak = sceneDataPak >= 0 ? sceneDataPak : scenePak;
            if (!ReadMember(pak, insertionLines[i].frameName, bytes) ||
                !CheckMemberBytes(bytes, Kind::Pbm).empty())
                fail(stem + ": insertion frame " + insertionLines[i].frameName + " missing or bad");
        }
        for (int f = 0; f < filmCount; ++f)
            for (int i = films[f].firstFrame; i < films[f].firstFrame + films[f].frameCount; ++i) {
                std::vector<uint8_t> bytes;
                if (!ReadMember(scenePak, filmFrameNames[i], bytes) || !CheckMemberBytes(bytes, Kind::Pbm).empty())
                    fail(stem + ": film frame " + filmFrameNames[i] + " missing or bad");
            }
        for (int i = 0; i < MAX_COMMANDS; ++i) {
            // GOTOSCENE (opcode 20) names a scene of the set.
            bool used = false;
            for (int m = 0; m < macroCount && !used; ++m)
                used = i >= macros[m].firstCommand && i < macros[m].firstCommand + macros[m].commandCount;
            if (!used || commands[i].opcode != 20) continue;
            std::string target = commands[i].name1;
            const size_t dot = target.find('.', 1);
            if (dot != std::string::npos) target = target.substr(0, dot);
            for (char& ch : target) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            if (!fs::exists(root / "ACTION" / (target + ".PHK"))) fail(stem + ": GOTOSCENE to unknown " + target);
        }
        RemoveElementSprites();
        ClosePak(scenePak);
        if (sceneDataPak >= 0) ClosePak(sceneDataPak);
        scenePak = sceneDataPak = -1;
    }
    FreeElements();
    FreeAnimas();
    FreePersons();
    FreeSceneSounds();
    CloseAllPaks();
    resourcePak = globalPak = -1;
    fatalExitHook = nullptr;
    return problems;
}

}  // namespace demo
