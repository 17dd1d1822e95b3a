/*
 * Turns scene descriptions into the text of each scene file, one function per file kind. Each
 * writes bracketed section headers and space-separated numbers, with floats in %g form.
 * SceneTextMember scrambles such text into an archive member. SolidPicture and SolidPbm build
 * one-colour pictures through the Picture encoders.
 */
#include "tools/lib/SceneFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/lib/Picture.h"
#include "tools/lib/Scramble.h"

namespace nbtools {

namespace {

// %g writes the shortest form: 1.0f gives "1", 0.5 gives "0.5", and 1e-5 gives "1e-05".
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

// " v" for each number. Appended piece by piece: s += " " + std::to_string(v)
// makes g++ 12 warn (-Wrestrict) inside std::string.
template <class Numbers>
void AppendNumbers(std::string& s, const Numbers& values) {
    // Each number carries a leading space so the result can follow a word directly. A triangle
    // {1,2,3,4,5,6} gives " 1 2 3 4 5 6".
    for (int v : values) {
        s += ' ';
        s += std::to_string(v);
    }
}

std::string Join(std::initializer_list<int> values) {
    std::string s;
    AppendNumbers(s, values);
    return s;
}

std::string TriangleText(const Triangle& t) {
    std::string s;
    AppendNumbers(s, t);
    return s;
}

std::string ElementLineText(const CcgElement& e) {
    // The order is name, kind, x, y, scale, the unused float, then the eight quad numbers.
    std::string s = e.name + " " + std::to_string(e.kind) + " " + std::to_string(e.x) + " " + std::to_string(e.y) +
                    " " + Num(e.scale) + " " + Num(e.unused);
    AppendNumbers(s, e.quad);
    return s + "\n";
}

std::string CueText(const SoundCueDef& c) {
    // For example, sound DOOR with channel 1, unused 0 and volume 64 gives "EFFECT DOOR 1 0 64".
    return "EFFECT " + c.sound + Join({c.channel, c.unused, c.volume}) + "\n";
}

}  // namespace

PakMember SceneTextMember(const std::string& name, const std::string& text) {
    return PakMember{name, Scrambled(text)};
}

std::vector<uint8_t> SolidPicture(uint16_t w, uint16_t h, uint16_t colour) {
    BmImage image;
    image.width = w;
    image.height = h;
    // Every pixel takes the same value, so colour 0 gives a fully transparent picture.
    image.pixels.assign(size_t(w) * h, colour);
    return EncodeBm(image);
}

std::vector<uint8_t> SolidPbm(uint16_t w, uint16_t h, uint8_t index, uint16_t colour) {
    PbmImage image;
    image.width = w;
    image.height = h;
    // The index is masked to 0..127 both here and in the pixels, so the pixels always point at
    // this entry.
    image.palette[index & 0x7F] = colour;
    image.indices.assign(size_t(w) * h, uint8_t(index & 0x7F));
    // Always packed. A 10x1 picture with index 1 gives the pixel bytes 3, 10.
    return EncodePbm(image, true);
}

std::string CcgText(const CcgScene& scene) {
    // A wide background is followed directly by "+ " and the scroll, as in "ROOM+ 120".
    std::string s = "[grafiki]\n" + scene.background;
    if (scene.wide) s += "+ " + std::to_string(scene.startScroll);
    s += "\n";
    for (const CcgElement& e : scene.elements) s += ElementLineText(e);
    // Optional sections are written only when present, always in this order.
    if (!scene.moreElements.empty()) {
        s += "[elementy]\n";
        for (const CcgElement& e : scene.moreElements) s += ElementLineText(e);
    }
    if (scene.perspective) {
        const CcgPerspective& p = *scene.perspective;
        s += "[perspektywa]\n" + std::to_string(p.unused) + " " + std::to_string(p.horizonY) + " " +
             std::to_string(p.refY) + " " + Num(p.k) + "\n";
    }
    if (scene.lights) {
        s += "[swiatlo]\n";
        for (const auto& [x, y] : *scene.lights) s += std::to_string(x) + " " + std::to_string(y) + "\n";
    }
    if (scene.walkTriangles) {
        // The triangle count line comes before the triangles.
        s += "[obszar_chodu]\n" + std::to_string(scene.walkTriangles->size()) + "\n";
        for (const Triangle& t : *scene.walkTriangles) s += TriangleText(t) + "\n";
    }
    if (scene.captionColours) {
        s += "[kolor_liter]\n";
        // Each of the six colours is followed by a space, so the line ends in one.
        for (int c : *scene.captionColours) s += std::to_string(c) + " ";
        s += "\n";
    }
    return s;
}

std::string AceText(const std::vector<AreaDef>& areas) {
    // The area count comes first, and each section header carries its own triangle count.
    std::string s = std::to_string(areas.size()) + "\n";
    for (const AreaDef& a : areas) {
        s += "[" + a.name + "] " + std::to_string(a.triangles.size()) + "\n";
        for (const Triangle& t : a.triangles) s += TriangleText(t) + "\n";
    }
    return s;
}

std::string AciText(const std::vector<AnimaSection>& animas, const std::vector<ShadowSetDef>& shadows) {
    std::string s;
    for (const AnimaSection& a : animas) {
        // The section name, then the buffer units on a line of their own.
        s += "[" + a.element + "]\n" + std::to_string(a.bufferUnits) + "\n";
        for (const AnimaItem& item : a.items) {
            for (const auto& rec : item.recs) {
                s += "REC";
                // For example, {1,2} gives "REC 1 2 END". An empty list gives "REC END".
                AppendNumbers(s, rec);
                s += " END\n";
            }
            // An item with an empty frame writes only its REC lines.
            if (!item.frame.empty()) s += item.frame + Join({item.dx, item.dy}) + "\n";
        }
    }
    for (const ShadowSetDef& set : shadows) {
        // Shadow sets come after all anima sections, numbered from set.n.
        s += "[SHAD" + std::to_string(set.n) + "]\n";
        for (const auto& [dx, dy] : set.offsets) s += std::to_string(dx) + " " + std::to_string(dy) + "\n";
    }
    return s;
}

std::string PcsText(const std::vector<PersonDef>& persons) {
    std::string s;
    for (const PersonDef& p : persons) {
        // For example, "[HERO] 1 8 0 1 0" gives units, frames per direction, shadow, scale and
        // scaled draw.
        s += "[" + p.name + "]" + Join({p.scaledUnits, p.framesPerDirection, p.shadow}) + " " + Num(p.scale) + " " +
             std::to_string(p.scaledDraw) + "\n";
        for (const PersonDirectionDef& d : p.directions) {
            s += std::to_string(d.direction) + "\n";
            for (const PersonFrameDef& f : d.frames)
                s += f.file + Join({f.hotX, f.hotXMirrored, f.hotY}) + "\n";
        }
    }
    return s;
}

std::string SsdText(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += n + "\n";
    return s;
}

std::string DcnText(const std::vector<DialogEntryDef>& entries) {
    auto line = [](const DialogLineDef& l) {
        std::string text = l.text;
        // Blanks become underscores so the text stays one word. "Hello there" gives "Hello_there
        // 100 S1".
        std::replace(text.begin(), text.end(), ' ', '_');
        return text + " " + std::to_string(l.captionWidth) + " " + l.speech + "\n";
    };
    std::string s;
    for (const DialogEntryDef& e : entries) {
        // A group writes its letter, id and line count, as in "Q 5 2", and then its lines without
        // ids. A non-group entry puts its id in front of each of its lines.
        if (e.group) {
            s += std::string(1, e.group) + Join({e.id, int(e.lines.size())}) + "\n";
            for (const DialogLineDef& l : e.lines) s += line(l);
        } else {
            for (const DialogLineDef& l : e.lines) s += std::to_string(e.id) + " " + line(l);
        }
    }
    return s;
}

std::string FccText(const std::vector<PortraitDef>& portraits) {
    std::string s;
    for (const PortraitDef& p : portraits) {
        // The eye and mouth arrays have fixed sizes, so three eyes and five mouths are always
        // written. An empty name leaves a double space.
        s += "[" + p.name + "] " + p.face + Join({p.eyeX, p.eyeY});
        for (const std::string& e : p.eyes) s += " " + e;
        s += Join({p.mouthX, p.mouthY});
        for (const std::string& m : p.mouths) s += " " + m;
        s += "\n";
    }
    return s;
}

std::string IcsText(const std::vector<InsertionDef>& sections) {
    std::string s;
    for (const InsertionDef& sec : sections) {
        s += "[" + sec.name + "]\n";
        for (const InsertionLineDef& l : sec.lines) {
            // The cue line, when set, stands on its own line before the frame line.
            if (l.cue) s += CueText(*l.cue);
            s += l.frame;
            AppendNumbers(s, l.numbers);
            s += "\n";
        }
    }
    return s;
}

std::string FcmText(const std::vector<FilmDef>& films, const std::string& include) {
    std::string s;
    if (!include.empty()) s += "INCLUDE " + include + "\n";
    for (const FilmDef& f : films) {
        // With offsets the delay is written negative whatever its sign, so both 80 and -80 give
        // -80. Without offsets it is written as given.
        s += "[" + f.name + "] " + std::to_string(f.withOffsets ? -std::abs(f.delay) : f.delay) + "\n";
        // The base frame line exists only for films with offsets, right after the header.
        if (f.withOffsets) s += f.base + "\n";
        for (const FilmFrameDef& fr : f.frames) {
            for (const SoundCueDef& c : fr.cues) s += CueText(c);
            s += fr.name;
            // Offsets follow the frame name only in films with offsets.
            if (f.withOffsets) s += Join({fr.dx, fr.dy});
            s += "\n";
        }
    }
    return s;
}

}  // namespace nbtools
