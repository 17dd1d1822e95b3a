// nbdemo: builds the demo data set.
//   nbdemo --source DIR --out DIR [--lang D|E|P] [--program PATH] [--no-speech]
// DIR/RESOURCE/RESOURCE.PAK, DIR/GLOBAL.PAK, DIR/ACTION/SCnnn.PHK,
// DIR/DATA/SCnnn.PH2, DIR/MUSIC/*.PMS, DIR/MOVIES, DIR/SAVEGAME, a link
// DIR/NoltBelvari to the game program and a link DIR/wmap.map to the crash
// map the build writes next to it. The archives are checked with the game's
// own readers before they replace those of an earlier build.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/demo/Build.h"
#include "tools/demo/Check.h"
#include "tools/demo/Films.h"

namespace fs = std::filesystem;

namespace demo {

void Archive::Add(const std::string& name, std::vector<uint8_t> data) {
    if (Find(name)) throw std::runtime_error("member " + name + " is made twice");
    members.push_back({name, std::move(data)});
}

const std::vector<uint8_t>* Archive::Find(const std::string& name) const {
    for (const nbtools::PakMember& m : members)
        if (m.name == name) return &m.data;
    return nullptr;
}

std::vector<nbtools::PakMember> Archive::Sorted() const {
    std::vector<nbtools::PakMember> v = members;
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return v;
}

std::string ReadSource(const Options& options, const std::string& relative) {
    const fs::path p = fs::path(options.source) / relative;
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

void WriteArchive(const fs::path& path, const Archive& a) {
    std::string error;
    if (!nbtools::WritePak(path.string(), a.Sorted(), {}, &error))
        throw std::runtime_error("cannot write " + path.string() + ": " + error);
}

void WriteAll(const DataSet& data, const fs::path& out, const std::string& program) {
    for (const char* d : {"RESOURCE", "ACTION", "DATA", "MUSIC", "SAVEGAME"}) fs::create_directories(out / d);
    WriteArchive(out / "RESOURCE" / "RESOURCE.PAK", data.resource);
    WriteArchive(out / "GLOBAL.PAK", data.global);
    WriteArchive(out / "MENU.PAK", data.menu);
    for (const auto& [stem, a] : data.scenes) WriteArchive(out / "ACTION" / (stem + ".PHK"), a);
    for (const auto& [stem, a] : data.sceneData) WriteArchive(out / "DATA" / (stem + ".PH2"), a);
    for (const auto& [name, bytes] : data.music)
        if (!nbtools::WriteFileBytes((out / "MUSIC" / name).string(), bytes))
            throw std::runtime_error("cannot write music " + name);
    if (program.empty()) return;
    fs::create_symlink(program, out / "NoltBelvari");
    // The crash handler reads its map in the game's working directory; the
    // build writes it next to the program.
    const fs::path folder = fs::path(program).parent_path();
    if (!folder.empty()) fs::create_symlink(folder / "wmap.map", out / "wmap.map");
}

// The files below root (links not followed), relative to it.
std::vector<fs::path> FilesBelow(const fs::path& root) {
    std::vector<fs::path> files;
    if (!fs::is_directory(root)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!fs::is_directory(e.symlink_status())) files.push_back(e.path().lexically_relative(root));
    return files;
}

// The new data set, written whole in stage, replaces the one in out file by
// file. out itself stays: a game started in it keeps its working directory,
// and every file it opens while the rebuild runs is the old one or the new
// one, never a missing or half-written one. Files of an older build that
// this one does not make go from the builder's own folders; the player's
// saves stay.
void MoveIntoPlace(const fs::path& stage, const fs::path& out) {
    const std::vector<fs::path> made = FilesBelow(stage);
    fs::create_directories(out / "SAVEGAME");
    for (const fs::path& f : made) {
        fs::create_directories((out / f).parent_path());
        fs::rename(stage / f, out / f);
    }
    for (const char* d : {"RESOURCE", "ACTION", "DATA", "MUSIC", "MOVIES"})
        for (const fs::path& f : FilesBelow(out / d)) {
            const fs::path rel = fs::path(d) / f;
            if (std::find(made.begin(), made.end(), rel) == made.end()) fs::remove(out / rel);
        }
    fs::remove_all(stage);
}

// Every member of the required table is made (before anything is written).
void CheckRequiredMembers(const DataSet& data) {
    std::string missing;
    for (const Required& r : RequiredMembers()) {
        const bool made = r.where == Where::Resource ? data.resource.Find(r.name) != nullptr
                          : r.where == Where::Global ? data.global.Find(r.name) != nullptr
                          : r.where == Where::Menu   ? data.menu.Find(r.name) != nullptr
                                                     : data.music.count(r.name) != 0;
        if (!made) missing += " " + r.name;
    }
    if (!missing.empty()) throw std::runtime_error("required members not made:" + missing);
}

// The written directory read back with the game's readers.
void VerifyDataDirectory(const std::string& dir) {
    const std::vector<std::string> problems = CheckDataDirectory(dir);
    if (problems.empty()) return;
    std::string all;
    for (const std::string& p : problems) all += "\n  " + p;
    throw std::runtime_error("the data set does not check:" + all);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: nbdemo --source DIR --out DIR [--lang D|E|P] [--program PATH] [--no-speech]\n");
    return 2;
}

}  // namespace
}  // namespace demo

int main(int argc, char** argv) {
    demo::Options options;
    std::string out, program;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--source") options.source = next();
        else if (a == "--out") out = next();
        else if (a == "--lang") {
            const std::string l = next();
            options.language = l.empty() ? 'D' : l[0];
        } else if (a == "--program") program = next();
        else if (a == "--no-speech") options.speech = false;
        else return demo::Usage();
    }
    if (options.source.empty() || out.empty()) return demo::Usage();
    if (options.language != 'D' && options.language != 'P') options.language = 'E';
    const fs::path stage = fs::path(out) / (".nbdemo-" + std::to_string(::getpid()));
    try {
        // espeak-ng's scratch files live in a directory of this run.
        const fs::path tmp = fs::temp_directory_path() / ("nbdemo-" + std::to_string(::getpid()));
        fs::create_directories(tmp);
        options.tempDir = tmp.string();
        demo::DataSet data;
        demo::AddHero(data);
        demo::AddInterface(data, options);
        demo::AddMenu(data, options);
        demo::AddTexts(data, options);
        demo::AddSounds(data, options);
        demo::AddScenes(data, options);
        fs::remove_all(tmp);
        demo::CheckRequiredMembers(data);
        fs::remove_all(stage);
        demo::WriteAll(data, stage, program);
        demo::WriteFilms(stage.string());
        demo::VerifyDataDirectory(stage.string());
        demo::MoveIntoPlace(stage, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nbdemo: %s\n", e.what());
        std::error_code ec;
        fs::remove_all(stage, ec);  // the earlier build stays as it was
        return 1;
    }
    // Cairo's and fontconfig's caches, so that a leak check sees only ours.
    cairo_debug_reset_static_data();
    FcFini();
    return 0;
}
