// The texts of the resource archive: VARIABLE.ALL (plain), ELEM.LST (plain,
// item names in the build's language) and TEKST.COD (the credits in the
// build's language, scrambled).
#include <sstream>
#include <stdexcept>

#include "platform/Mazovia.h"
#include "tools/demo/Build.h"
#include "tools/demo/Lines.h"
#include "tools/lib/SceneFiles.h"

namespace demo {

void AddTexts(DataSet& data, const Options& options) {
    const std::string vars = ReadSource(options, "global/VARIABLE.ALL");
    data.resource.Add("VARIABLE.ALL", std::vector<uint8_t>(vars.begin(), vars.end()));

    // ELEM.LST: triples of an ignored word, the display name with '_' for
    // blanks, and the item's identifier.
    const LineTable items = ReadLines(options, "global/ITEMS.lines");
    std::string elem;
    for (const LineEntry& e : items.entries) {
        std::string name = e.Mazovia(options.language);
        for (char& c : name)
            if (c == ' ') c = '_';
        elem += "ITEM " + name + " " + e.key + "\r\n";
    }
    data.resource.Add("ELEM.LST", std::vector<uint8_t>(elem.begin(), elem.end()));

    const std::string creditsFile = std::string("global/TEKST.") + options.language + ".txt";
    const std::string credits = ReadSource(options, creditsFile);
    std::string plain = platform::Utf8ToMazovia(credits.c_str());
    if (platform::MazoviaToUtf8(plain.c_str()) != credits)
        throw std::runtime_error(creditsFile + " has characters the game's code page lacks");
    data.resource.Add("TEKST.COD", nbtools::SceneTextMember("TEKST.COD", plain).data);
}

}  // namespace demo
