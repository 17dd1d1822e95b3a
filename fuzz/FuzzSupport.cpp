/*
 * Supports the fuzz entry points. A per-process scratch directory holds each input as a file and
 * each archive built from fixed test members; fatal data errors are turned into FatalExit through
 * the hook that Guarded installs. ResourceNames records the member names a reader asks for by way
 * of the resource read hook. RunSceneFile puts the input into an archive beside fixed pictures and
 * a scene description, loads it and then frees the scene tables. CompactAvx and ExpandAvx convert
 * films between the full layout and one without the sound body.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "engine/Fatal.h"
#include "engine/Files.h"
#include "engine/Screen.h"
#include "engine/Sprites.h"
#include "engine/Text.h"
#include "game/AvxPlayer.h"
#include "scene/Animas.h"
#include "scene/Areas.h"
#include "scene/Dialogue.h"
#include "scene/Films.h"
#include "scene/HeroSprites.h"
#include "scene/Insertions.h"
#include "scene/Persons.h"
#include "scene/Portraits.h"
#include "scene/Scene.h"
#include "sound/Packed.h"
#include "scene/SceneSounds.h"
#include "scene/SceneTables.h"
#include "tools/lib/SceneFiles.h"

namespace fuzz {

namespace {

// Installed as fatalExitHook, so FatalError unwinds to the catch in Guarded.
[[noreturn]] void ThrowFatal(int code) { throw FatalExit{code}; }

// Never destroyed: the cleanup below runs at exit, after function-local
// statics made later than it are gone.
const std::filesystem::path& ScratchDir() {
    // Allocated once and never freed, so the destructor of scratchCleanup can still use the path
    // at exit. The random number gives each process its own directory.
    static const std::filesystem::path* dir = new std::filesystem::path([] {
        std::random_device rd;
        // A memory file system where there is one: every input is written as a file.
        std::error_code ec;
        // The error_code form makes a failed check pick the temporary directory instead of
        // throwing.
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        const auto p = base / ("nolt-fuzz-" + std::to_string(rd()));
        // This overload throws if the directory cannot be made.
        std::filesystem::create_directories(p);
        return p;
    }());
    return *dir;
}

// Removes the scratch directory when the process ends normally.
struct ScratchCleanup {
    ~ScratchCleanup() {
        std::error_code ec;
        // The error_code overload keeps the exit path from throwing.
        std::filesystem::remove_all(ScratchDir(), ec);
    }
} scratchCleanup;

}  // namespace

void InstallFatalHook() { fatalExitHook = ThrowFatal; }
void RemoveFatalHook() { fatalExitHook = nullptr; }

std::string ScratchPath(const std::string& name) { return (ScratchDir() / name).string(); }

std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
    return WriteScratch(name, Bytes(data, size));
}

std::string WriteScratch(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = ScratchPath(name);
    nbtools::WriteFileBytes(path, bytes);
    return path;
}

int32_t OpenArchive(const std::string& name, const std::vector<nbtools::PakMember>& members) {
    const std::string path = ScratchPath(name);
    // A write failure gives -1 and nothing is opened.
    if (!nbtools::WritePak(path, members)) return -1;
    return OpenPak(path.c_str(), nullptr);
}

std::vector<uint8_t> Bytes(const uint8_t* data, size_t size) {
    // An empty input may arrive with a null pointer, so no range is formed from it.
    return size ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

const std::vector<nbtools::PakMember>& ScenePictures() {
    // Built once and returned by reference; RunSceneFile copies it before adding members.
    static const std::vector<nbtools::PakMember> pictures{{"A.BM", nbtools::SolidPicture(4, 3, 0x1234)},
            {"B.BM", nbtools::SolidPicture(2, 5, 0x4321)},
            {"A.PBM", nbtools::SolidPbm(3, 4, 2, 0x0F0F)},
            {"B.PBM", nbtools::SolidPbm(6, 2, 5, 0xF0F0)},
            {"F1.PBM", nbtools::SolidPbm(5, 5, 1, 0xFFFF)},
            {"TLO.BM", nbtools::SolidPicture(640, 1, 7)}};
    return pictures;
}

nbtools::CcgScene SceneDescription() {
    nbtools::CcgScene s;
    s.background = "TLO.BM";
    s.elements = {{"A.BM", 16, 10, 20}, {"A.PBM", 8, 30, 40}, {"B.PBM", 8, 50, 60}};
    return s;
}

nbtools::PakMember SceneDescriptionMember() {
    return nbtools::SceneTextMember("SC001.CCG", nbtools::CcgText(SceneDescription()));
}

namespace {
// Set only while ResourceNames runs read, and points at its local vector.
std::vector<std::string>* recordedNames = nullptr;
void RecordName(const char* name) { recordedNames->emplace_back(name); }
}  // namespace

std::vector<std::string> ResourceNames(void (*read)()) {
    std::vector<std::string> names;
    ResetFiles();
    // Read runs against an empty archive while the hook records each name asked for, and Guarded
    // catches any fatal error the read raises.
    resourcePak = OpenArchive("EMPTY.PAK", {});
    recordedNames = &names;
    resourceReadHook = RecordName;
    Guarded(read);
    resourceReadHook = nullptr;
    recordedNames = nullptr;
    ResetFiles();
    // Left at -1, a negative slot, once the files are reset.
    resourcePak = -1;
    return names;
}

void RunSceneFile(const uint8_t* data, size_t size, const char* member, void (*load)(), bool withElements,
                  bool global) {
    // Reset before each input, so tables from the previous input cannot carry over.
    ResetSceneTables();
    std::vector<nbtools::PakMember> members = ScenePictures();
    members.push_back(nbtools::SceneTextMember(member, std::string(reinterpret_cast<const char*>(data), size)));
    if (withElements) members.push_back(SceneDescriptionMember());
    // The sound that insertion and film cues of the seeds name.
    sceneSoundCount = 1;
    std::snprintf(sceneSoundNames[0], SCENE_SOUND_NAME_SIZE, "DOOR.SND");
    // The archive name follows global, and the same slot becomes globalPak as well as scenePak.
    const int32_t slot = OpenArchive(global ? "GLOBAL.PAK" : "SCENE.PHK", members);
    if (slot >= 0) {
        scenePak = slot;
        if (global) globalPak = slot;
        // The description and load() share one guard, so a fatal error in the description skips
        // load().
        Guarded([&] {
            if (withElements) {
                LoadSceneDescription("SC001.CCG");
                AddElementSprites();
            }
            load();
        });
    }
    // Guarded on its own, so the tables are freed even when the archive failed to open or the load
    // threw.
    Guarded(FreeSceneTables);
}

namespace {
// The bytes the compact form keeps from the front of a film before its blocks.
constexpr size_t AVX_HEADERS = AVX_HEADER_BYTES + PACKED_HEADER_SIZE;
}

std::vector<uint8_t> CompactAvx(const std::vector<uint8_t>& film) {
    if (film.size() <= AVX_FIRST_BLOCK_POS) return film;
    std::vector<uint8_t> out(film.begin(), film.begin() + AVX_HEADERS);
    // Drops the bytes from AVX_HEADERS up to AVX_FIRST_BLOCK_POS; a film not longer than that
    // position is returned unchanged.
    out.insert(out.end(), film.begin() + AVX_FIRST_BLOCK_POS, film.end());
    return out;
}

std::vector<uint8_t> ExpandAvx(const uint8_t* data, size_t size) {
    if (size < AVX_HEADERS) return Bytes(data, size);
    // Zero-filled, so the restored gap between the headers and the blocks is all zero bytes, and
    // the blocks start again at AVX_FIRST_BLOCK_POS.
    std::vector<uint8_t> out(size + AVX_FIRST_BLOCK_POS - AVX_HEADERS, 0);
    std::memcpy(out.data(), data, AVX_HEADERS);
    std::memcpy(out.data() + AVX_FIRST_BLOCK_POS, data + AVX_HEADERS, size - AVX_HEADERS);
    return out;
}

void UseDrawSurface() {
    // Static, so one buffer is reused by every input and keeps its pixels between calls.
    static std::vector<uint16_t> pixels(size_t(BACK_BUFFER_WIDTH) * BACK_BUFFER_HEIGHT);
    drawPixels = pixels.data();
    drawPitch = BACK_BUFFER_WIDTH;
    screenIs555 = 0;
}

}  // namespace fuzz
