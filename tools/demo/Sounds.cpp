// The resource sounds (the slider test sounds), the global speech of the
// default remarks and the music tracks.
#include "tools/demo/Audio.h"
#include "tools/demo/Lines.h"
#include "tools/lib/Sound.h"

namespace demo {

void AddSounds(DataSet& data, const Options& options) {
    data.resource.Add("SFX.S16", nbtools::MakeS16(ChimeSound()));
    const LineTable remarks = ReadLines(options, "global/REMARKS.lines");
    for (const LineEntry& e : remarks.entries)
        if (!e.speech.empty())
            data.global.Add(e.speech + ".S22", nbtools::MakePackedSound(Speak(e.Utf8(options.language), e.voice, options)));
    data.resource.Add("TALK.S16", nbtools::MakeS16(Speak(remarks.Find("TALKTEST").Utf8(options.language),
                                                         Voice::Hero, options)));
    data.music["TR02-22.PMS"] = nbtools::MakePms(TitleMusic(), 0);
    data.music["TR05-22.PMS"] = nbtools::MakePms(TavernMusic(), 0);
}

}  // namespace demo
