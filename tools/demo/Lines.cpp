/*
 * Parses a line-text file into a table of entries in file order: each bracketed header opens a new
 * entry, and the text lines after it fill that entry's map by language letter. Lookups go through
 * Find, and Mazovia converts a stored UTF-8 text to the game's code page, rejecting any text that
 * does not survive the conversion.
 */
#include "tools/demo/Lines.h"

#include <sstream>
#include <stdexcept>

#include "platform/Mazovia.h"

namespace demo {

const std::string& LineEntry::Utf8(char language) const {
    auto it = text.find(language);
    if (it == text.end()) throw std::runtime_error("line " + key + " has no text in language " + language);
    return it->second;
}

std::string LineEntry::Mazovia(char language) const {
    const std::string& u = Utf8(language);
    const std::string m = platform::Utf8ToMazovia(u.c_str());
    // Converting back and comparing catches characters that Utf8ToMazovia could not map, so the
    // text is refused rather than drawn wrongly.
    if (platform::MazoviaToUtf8(m.c_str()) != u)
        throw std::runtime_error("line " + key + " has characters the game's code page lacks");
    return m;
}

const LineEntry& LineTable::Find(const std::string& key) const {
    // A linear search, so with duplicate keys the first entry wins.
    for (const LineEntry& e : entries)
        if (e.key == key) return e;
    throw std::runtime_error(file + ": no line " + key);
}

LineTable ReadLines(const Options& options, const std::string& relative) {
    LineTable t;
    t.file = relative;
    std::istringstream in(ReadSource(options, relative));
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        throw std::runtime_error(relative + ":" + std::to_string(number) + ": " + why);
    };
    while (std::getline(in, line)) {
        ++number;
        // Dropping a trailing carriage return lets files with CRLF line ends parse the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            const size_t end = line.find(']');
            if (end == std::string::npos) fail("header without ']'");
            std::istringstream h(line.substr(1, end - 1));
            LineEntry e;
            std::string a, b, c;
            h >> a >> b >> c;
            if (a == "Q" || a == "R") {
                e.group = a[0];
                e.key = b;
                // atoi yields 0 for a non-numeric key, so named entries all get id 0.
                e.id = std::atoi(b.c_str());
                e.groupSize = std::atoi(c.c_str());
                if (e.groupSize < 1 || e.groupSize > 8) fail("a group holds 1 to 8 lines");
            } else {
                e.key = a;
                e.id = std::atoi(a.c_str());
                e.speech = b == "-" ? "" : b;
                // A header with no third word gets the hero voice.
                if (c == "hero" || c.empty()) e.voice = Voice::Hero;
                else if (c == "guard") e.voice = Voice::Guard;
                else if (c == "narrator") e.voice = Voice::Narrator;
                else fail("unknown voice " + c);
            }
            t.entries.push_back(e);
            continue;
        }
        if (t.entries.empty()) fail("text before the first header");
        // At least three characters, so an empty text after "D " is rejected.
        if (line.size() < 3 || line[1] != ' ' || (line[0] != 'D' && line[0] != 'E' && line[0] != 'P'))
            fail("a text line is 'D text', 'E text' or 'P text'");
        // A second line for the same language replaces the first.
        t.entries.back().text[line[0]] = line.substr(2);
    }
    return t;
}

}  // namespace demo
