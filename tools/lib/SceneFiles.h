// Writers of the scene file set: the text of each file from a description,
// and the scrambled archive member made of it. The demo builder and the
// tests make their scenes with these.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/Pak.h"

namespace nbtools {

// A member holding text scrambled as the game reads its scene files.
PakMember SceneTextMember(const std::string& name, const std::string& text);

// Small pictures: a 16-bit picture (.BM) of one colour, and a run-length
// packed palette picture (.PBM) whose pixels all use palette index `index`
// (1..127) of colour `colour`.
std::vector<uint8_t> SolidPicture(uint16_t w, uint16_t h, uint16_t colour);
std::vector<uint8_t> SolidPbm(uint16_t w, uint16_t h, uint8_t index = 1, uint16_t colour = 0xFFFF);

using Triangle = std::array<int, 6>;  // x1 y1 x2 y2 x3 y3

// ---- .CCG ----
struct CcgElement {
    std::string name;  // also the picture file
    int kind = 16;     // 8, 16, -8; "FLX..." with 16 in [grafiki] is a film placeholder
    int x = 0, y = 0;
    float scale = 1.0f;
    float unused = 0.0f;
    std::array<int, 8> quad{};  // x1 y1 .. x4 y4, relative to (x, y)
};
struct CcgPerspective {
    int unused = 0;
    int horizonY = 240;
    int refY = 480;
    float k = 1.0f;
};
struct CcgScene {
    std::string background;   // picture file
    bool wide = false;        // written as background + "+" and the start scroll
    int startScroll = 0;
    std::vector<CcgElement> elements;      // [grafiki]
    std::vector<CcgElement> moreElements;  // [elementy], written when not empty
    std::optional<CcgPerspective> perspective;
    std::optional<std::vector<std::pair<int, int>>> lights;
    std::optional<std::vector<Triangle>> walkTriangles;
    std::optional<std::array<int, 6>> captionColours;
};
std::string CcgText(const CcgScene& scene);

// ---- .ACE ----
struct AreaDef {
    std::string name;  // written between brackets
    std::vector<Triangle> triangles;
};
std::string AceText(const std::vector<AreaDef>& areas);

// ---- .ACI ----
struct AnimaItem {
    std::vector<std::vector<int>> recs;  // REC lists before the frame line
    std::string frame;                   // empty: no frame line (REC lists only)
    int dx = 0, dy = 0;
};
struct AnimaSection {
    std::string element;
    int bufferUnits = 1;
    std::vector<AnimaItem> items;
};
struct ShadowSetDef {
    int n = 0;  // SHAD0..SHAD3
    std::vector<std::pair<int, int>> offsets;
};
std::string AciText(const std::vector<AnimaSection>& animas, const std::vector<ShadowSetDef>& shadows = {});

// ---- .PCS ----
struct PersonFrameDef {
    std::string file;
    int hotX = 0, hotXMirrored = 0, hotY = 0;
};
struct PersonDirectionDef {
    int direction = 0;
    std::vector<PersonFrameDef> frames;  // framesPerDirection of them
};
struct PersonDef {
    std::string name;  // written between brackets
    int scaledUnits = 1;
    int framesPerDirection = 1;
    int shadow = 0;
    float scale = 1.0f;
    int scaledDraw = 0;
    std::vector<PersonDirectionDef> directions;
};
std::string PcsText(const std::vector<PersonDef>& persons);

// ---- .SSD ----
std::string SsdText(const std::vector<std::string>& names);

// ---- .DCN ----
struct DialogLineDef {
    std::string text;  // blanks are written as underscores
    int captionWidth = 100;
    std::string speech;
};
struct DialogEntryDef {
    char group = 0;  // 0: a single line with id; 'Q' or 'R': a group whose first id is id
    int id = 0;
    std::vector<DialogLineDef> lines;  // exactly one for a single line
};
std::string DcnText(const std::vector<DialogEntryDef>& entries);

// ---- .FCC ----
struct PortraitDef {
    std::string name;  // written between brackets
    std::string face;
    int eyeX = 0, eyeY = 0;
    std::array<std::string, 3> eyes;
    int mouthX = 0, mouthY = 0;
    std::array<std::string, 5> mouths;
};
std::string FccText(const std::vector<PortraitDef>& portraits);

// ---- .ICS, GLOBAL.ICS ----
struct SoundCueDef {
    std::string sound;
    int channel = 0;
    int unused = 0;
    int volume = 64;
};
struct InsertionLineDef {
    std::optional<SoundCueDef> cue;  // at most one cue line stands before a line
    std::string frame;
    std::array<int, 7> numbers{};  // offsetX, offsetXMirrored, offsetY, figure0 x y, figure1 x y
};
struct InsertionDef {
    std::string name;
    std::vector<InsertionLineDef> lines;
};
std::string IcsText(const std::vector<InsertionDef>& sections);

// ---- .FCM, GLOBAL.FCM ----
struct FilmFrameDef {
    std::vector<SoundCueDef> cues;  // before the frame
    std::string name;
    int dx = 0, dy = 0;  // written for films with offsets
};
struct FilmDef {
    std::string name;
    int delay = 80;
    bool withOffsets = false;  // the delay is written negative
    std::string base;          // films with offsets: the base frame
    std::vector<FilmFrameDef> frames;
};
// include: when not empty, "INCLUDE" and this word come first.
std::string FcmText(const std::vector<FilmDef>& films, const std::string& include = "");

}  // namespace nbtools
