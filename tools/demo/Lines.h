// Line texts of the demo: blocks of a header and one text per language.
//   [101 N101 guard]      a line: its id (or a name), speech sample, voice
//   D Guten Tag.          the text in each language, UTF-8
//   E Good day.
//   P Dzień dobry.
//   [Q 300 3]             a dialogue group: first id and size; its lines follow
// Lines starting with '#' are comments.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tools/demo/Audio.h"
#include "tools/demo/Build.h"

namespace demo {

struct LineEntry {
    std::string key;     // the id as written, or a name
    int id = 0;
    std::string speech;  // sample name without extension; empty: none
    Voice voice = Voice::Hero;
    char group = 0;      // 'Q' or 'R' for a group header
    int groupSize = 0;
    std::map<char, std::string> text;  // by language code, UTF-8
    // The text in the language (a missing language is a builder error).
    const std::string& Utf8(char language) const;
    // The same as Mazovia bytes, as the game draws its texts.
    std::string Mazovia(char language) const;
};

struct LineTable {
    std::string file;
    std::vector<LineEntry> entries;
    const LineEntry& Find(const std::string& key) const;
};

LineTable ReadLines(const Options& options, const std::string& relative);

}  // namespace demo
