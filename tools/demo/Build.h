// The demo builder's parts: each adds the members it makes to the archives
// of the data set. Everything is made from fixed inputs and fixed seeds, so
// two builds give the same bytes.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/lib/Pak.h"

namespace demo {

// The members of one archive, kept sorted by name when written.
struct Archive {
    std::vector<nbtools::PakMember> members;
    // A second member of the same name is a builder error.
    void Add(const std::string& name, std::vector<uint8_t> data);
    const std::vector<uint8_t>* Find(const std::string& name) const;
    std::vector<nbtools::PakMember> Sorted() const;
};

struct Options {
    std::string source;  // demo/ of the source tree
    char language = 'D';
    std::string tempDir;  // scratch files of espeak-ng
    bool speech = true;   // false: tones in place of spoken lines
};

// The whole data set before it is written.
struct DataSet {
    Archive resource;  // RESOURCE\RESOURCE.PAK
    Archive global;    // GLOBAL.PAK
    Archive menu;      // MENU.PAK
    std::map<std::string, Archive> scenes;     // ACTION\<name>.PHK by scene stem
    std::map<std::string, Archive> sceneData;  // DATA\<name>.PH2 by scene stem
    std::map<std::string, std::vector<uint8_t>> music;  // MUSIC\<name>
};

// Hero: sprite set, hot-spot tables, shadows, portraits, global insertions.
void AddHero(DataSet& data);
// Cursors, action panel, inventory, sliders, film edge tables, about box.
void AddInterface(DataSet& data, const Options& options);
// Texts of the resource archive: VARIABLE.ALL, ELEM.LST, TEKST.COD.
void AddTexts(DataSet& data, const Options& options);
// MENU.PAK of the main menu.
void AddMenu(DataSet& data, const Options& options);
// Pictures shared by the game's cursors and the menu's.
std::vector<uint8_t> DiscPicture(int frame, const std::string& name);
std::vector<uint8_t> ArrowPicture(int lean, const std::string& name);
// Test sounds, footsteps, door, music.
void AddSounds(DataSet& data, const Options& options);
// The scenes of demo/scenes with their pictures, sounds and speech.
void AddScenes(DataSet& data, const Options& options);

// Reads a file of the source tree; a missing one is a builder error.
std::string ReadSource(const Options& options, const std::string& relative);

}  // namespace demo
