/*
 * Loads a scene. LoadSceneDescription first resets the view and scroll settings. It then reads the
 * description text into the background, held in a static buffer behind sceneBackground, and into
 * the element table, lights, walk triangles and caption colours. LoadScene then adds the element
 * sprites and loads the scene's other files in a fixed order, each name built from the scene
 * name's stem, and compiles the macros last. Element pictures are heap blocks, except film
 * placeholders, which point into filmPlaceholderPictures.
 */
#include "scene/Scene.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Compositor.h"
#include "engine/Fatal.h"
#include "engine/Files.h"
#include "engine/Sprites.h"
#include "engine/Text.h"
#include "scene/Animas.h"
#include "scene/Areas.h"
#include "scene/Dialogue.h"
#include "scene/Films.h"
#include "scene/Hero.h"
#include "scene/Insertions.h"
#include "scene/LoaderSupport.h"
#include "scene/Persons.h"
#include "scene/Portraits.h"
#include "scene/SceneSounds.h"
#include "script/Compiler.h"
#include "sound/Device.h"
#include "sound/Music.h"

namespace {

// Static store of the background picture, 4-byte aligned so it can be used as a Picture through
// sceneBackground; LoadBackground refuses any file larger than it.
alignas(4) uint8_t ownBackground[SCENE_BACKGROUND_BYTES];

constexpr uint16_t DEFAULT_CAPTION_COLOURS[CAPTION_COLOUR_COUNT] = {1, 0xFFE0, 1, 0xF7F8, 1, 0xF7F8};

void Step(const char* step) {
    if (sceneLoadStepHook) sceneLoadStepHook(step);
}

// Moves the pointer sprite of cursorLayer to x 0, y 500 with its own picture and scale; does
// nothing when that layer has no sprite.
void ParkPointer() {
    DisplayLockGuard guard;
    const int16_t i = FindSprite(cursorLayer);
    if (i >= 0) MovePointerSprite(cursorLayer, 0, 500, sprites[i].picture, sprites[i].scale);
}

void LoadBackground(const char* fileName, const char* name) {
    Picture* bg = sceneBackground;
    // Zeroed first, so any failed load leaves an empty background of 0 x 0.
    bg->width = bg->height = 0;
    const int32_t size = GetPakFileSize(scenePak, name);
    if (size < 0) return;  // the archive layer has asked its handler already
    // Checked before the load, so the read never writes past ownBackground.
    if (static_cast<uint32_t>(size) > SCENE_BACKGROUND_BYTES)
        FatalError(std::string("Background picture too large: ") + name + " in " + fileName);
    if (LoadPakFile(scenePak, name, bg, static_cast<uint32_t>(size)) < 0) {
        bg->width = bg->height = 0;
        return;
    }
    // Rejects a file too short for the header, a size beyond the wide scene width or the scene
    // height, or a header claiming more pixel bytes than the file holds.
    if (size < 4 || bg->width > SCENE_WIDE_WIDTH || bg->height > SCENE_HEIGHT ||
        PictureBytes(bg->width, bg->height) > static_cast<size_t>(size)) {
        bg->width = bg->height = 0;
        FatalError(std::string("Bad picture file ") + name);
    }
}

// Element lines from textPos until a word beginning with '[' or the end of
// the text; returns the new element count.
int16_t ReadElementLines(const char* fileName, int16_t count, bool filmPlaceholders) {
    char word[256];
    for (;;) {
        // Each line holds a name, then kind, x, y, a scale, an unused number and eight corner
        // numbers, read as four x/y pairs.
        const int32_t len = ReadWordCut(word);
        if (len == 0 || word[0] == '[') break;
        // A name of ELEMENT_NAME_SIZE characters or more is fatal, which also keeps the copy into
        // elementNames below, terminator included, inside the field.
        if (len >= ELEMENT_NAME_SIZE)
            FatalError(std::string("Element name longer than ") + std::to_string(ELEMENT_NAME_SIZE - 1) +
                       " characters in " + fileName + ": " + word);
        if (count >= MAX_ELEMENTS) TableOverflow("elements", fileName);
        const int e = count;
        UpperCaseInPlace(word);
        int16_t kind = 0, x = 0, y = 0, c[8] = {};
        float scale = 0, unused = 0;
        bool complete = ReadWordU16(textBuffer, kind) && ReadWordU16(textBuffer, x) &&
                        ReadWordU16(textBuffer, y) && ReadWordFloat(textBuffer, scale) &&
                        ReadWordFloat(textBuffer, unused);
        for (int k = 0; complete && k < 8; ++k) complete = ReadWordU16(textBuffer, c[k]);
        // A line cut short by the end of the text is not an element.
        if (!complete) break;

        std::memcpy(elementNames[e], word, static_cast<size_t>(len) + 1);
        elementNotDrawn[e] = elementIsFilm[e] = elementHasAnima[e] = 0;
        elementPictures[e] = nullptr;
        elementPictureBytes[e] = 0;
        elementX[e] = x;
        elementY[e] = y;
        elementParam[e] = scale;
        for (int k = 0; k < 4; ++k) obstacleQuads[e].corners[k] = PathPoint{c[2 * k], c[2 * k + 1]};
        uint32_t bytes = 0;
        // Kind ELEMENT_KIND_PBM loads an unpacked picture that is drawn; its negative loads the
        // same way but is typed as a picture and marked not drawn.
        if (kind == ELEMENT_KIND_PBM || kind == -ELEMENT_KIND_PBM) {
            elementPictures[e] = LoadUnpackedPbm(scenePak, elementNames[e], bytes);
            elementType[e] = kind == ELEMENT_KIND_PBM ? ELEMENT_KIND_PBM : ELEMENT_KIND_PICTURE;
            elementNotDrawn[e] = kind != ELEMENT_KIND_PBM;
        } else if (kind == ELEMENT_KIND_PICTURE && filmPlaceholders && std::strncmp(word, "FLX", 3) == 0) {
            if (filmPlaceholderCount >= MAX_FILM_PLACEHOLDERS) TableOverflow("film placeholders", fileName);
            elementPictures[e] = filmPlaceholderPictures[filmPlaceholderCount++];
            elementType[e] = ELEMENT_KIND_PICTURE;
            elementIsFilm[e] = 1;
            obstacleQuads[e] = ObstacleQuad{};
        } else if (kind == ELEMENT_KIND_PICTURE) {
            elementPictures[e] = LoadPictureMember(scenePak, elementNames[e], bytes);
            elementType[e] = ELEMENT_KIND_PICTURE;
        } else {
            // A kind without a picture form: the element has no picture.
            elementType[e] = kind;
        }
        elementPictureBytes[e] = bytes;
        // Counted at once, so that FreeElements also frees the lines read
        // before a fatal error.
        elementCount = ++count;
    }
    return count;
}

}  // namespace

Picture* sceneBackground = reinterpret_cast<Picture*>(ownBackground);

int16_t lightX[MAX_LIGHTS];
int16_t lightY[MAX_LIGHTS];
int16_t lightCount = 0;
uint16_t captionColourSet[CAPTION_COLOUR_COUNT] = {1, 0xFFE0, 1, 0xF7F8, 1, 0xF7F8};

uint16_t filmPlaceholderPictures[MAX_FILM_PLACEHOLDERS][6] = {
    {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}};
int16_t filmPlaceholderCount = 0;

int16_t sceneViewLeft = 0;
int16_t sceneViewTop = 0;
int16_t sceneViewRight = SCENE_VIEW_WIDTH;
int16_t sceneViewBottom = SCENE_HEIGHT;
std::atomic<uint8_t> wideBackground{0};
std::atomic<uint16_t> sceneStartScrollX{0};
std::atomic<int16_t> minScrollX{0};
std::atomic<int16_t> maxScrollX{SCENE_MAX_SCROLL};
std::atomic<uint16_t> sceneScrollX{0};
std::atomic<int16_t> scrollDirection{0};
std::atomic<uint8_t> loadingCursor{0};

uint16_t cursorLayer = NO_SPRITE;

void (*sceneLoadStepHook)(const char* step) = nullptr;

void ResetElements() { elementCount = 0; }

void FreeElements() {
    const int n = std::clamp<int>(elementCount, 0, MAX_ELEMENTS);
    for (int e = 0; e < n; ++e) {
        // Film placeholder pictures belong to filmPlaceholderPictures, so only the other elements'
        // pictures are freed.
        if (!elementIsFilm[e]) std::free(elementPictures[e]);
        elementPictures[e] = nullptr;
        elementPictureBytes[e] = 0;
    }
    elementCount = 0;
}

void AddElementSprites() {
    DisplayLockGuard guard;
    const int n = std::clamp<int>(elementCount, 0, MAX_ELEMENTS);
    for (int e = 0; e < n; ++e) {
        // PBM elements take their scale from elementParam, every other element 16; each sprite
        // uses the element number as its own number and gets the scene view rectangle.
        const float scale = elementType[e] == ELEMENT_KIND_PBM ? elementParam[e] : 16.0f;
        const uint16_t id = AddSprite(elementPictures[e], static_cast<int16_t>(e), scale, sceneViewLeft,
                                      sceneViewTop, sceneViewRight, sceneViewBottom, 0);
        elementSpriteIds[e] = elementSpriteIdCopy[e] = static_cast<int16_t>(id);
    }
}

void RemoveElementSprites() {
    DisplayLockGuard guard;
    const int n = std::clamp<int>(elementCount, 0, MAX_ELEMENTS);
    for (int e = 0; e < n; ++e) DropSprite(static_cast<uint16_t>(elementSpriteIds[e]));
}

void LoadSceneDescription(const char* fileName) {
    FreeElements();
    scrollDirection = 0;
    filmPlaceholderCount = 0;

    const int32_t size = LoadTextMember(scenePak, fileName, true);
    // An empty or missing description, and one without the graphics section, stop the game.
    if (size <= 0) FatalError(std::string("Error dlugosci: ") + fileName + " ");
    if (!FindTextSection("[grafiki]")) FatalError(std::string("NO [graphisc] SECTION ") + fileName);

    char background[PAK_NAME_MAX];
    ReadWord(textBuffer, background);
    wideBackground = 0;
    // View and scroll settings start from the narrow-scene values at every load; only a wide
    // background changes them.
    sceneViewLeft = 0;
    sceneViewTop = 0;
    sceneViewRight = SCENE_VIEW_WIDTH;
    sceneViewBottom = SCENE_HEIGHT;
    minScrollX = 0;
    maxScrollX = SCENE_MAX_SCROLL;
    sceneStartScrollX = 0;
    const size_t bgLen = std::strlen(background);
    // A trailing '+' marks a wide background: it is cut from the name, the view widens to
    // SCENE_WIDE_WIDTH and the next word gives the start scroll.
    if (bgLen > 0 && background[bgLen - 1] == '+') {
        background[bgLen - 1] = 0;
        wideBackground = 1;
        sceneViewRight = SCENE_WIDE_WIDTH;
        uint16_t start = 0;
        ReadWordU16(textBuffer, start);
        // The start is capped at SCENE_MAX_SCROLL, otherwise rounded down to a multiple of 4: 263
        // becomes 260.
        sceneStartScrollX = start > SCENE_MAX_SCROLL ? SCENE_MAX_SCROLL : uint16_t(start & ~3u);
    }
    // The element lines follow the background in the text; the picture
    // loads below do not touch the text buffer.
    const int32_t elementsAt = textPos;
    LoadBackground(fileName, background);
    textPos = elementsAt;
    if (wideBackground) {
        // The scroll limit is the background's extra width over the view, capped, else rounded
        // down to 4; 363 extra pixels give 360 when the cap is larger.
        int32_t max = int32_t(sceneBackground->width) - SCENE_VIEW_WIDTH;
        max = max > SCENE_MAX_SCROLL ? SCENE_MAX_SCROLL : max / 4 * 4;
        // A background narrower than the view cannot scroll at all, and the
        // start position never lies beyond the end.
        if (max < 0) max = 0;
        maxScrollX = static_cast<int16_t>(max);
        if (sceneStartScrollX > max) sceneStartScrollX = static_cast<uint16_t>(max);
    }

    // The first element list follows the background; the list of the elements section continues
    // the count and treats FLX names as plain pictures.
    int16_t count = ReadElementLines(fileName, 0, true);
    if (FindTextSection("[elementy]")) count = ReadElementLines(fileName, count, false);
    elementCount = count;

    if (FindTextSection("[perspektywa]")) {
        // The settings start from the current ones; the first of the four numbers is read and
        // dropped.
        int16_t unused = 0, horizon = perspectiveHorizonY, ref = perspectiveRefY;
        float k = perspectiveK;
        ReadWordU16(textBuffer, unused);
        ReadWordU16(textBuffer, horizon);
        ReadWordU16(textBuffer, ref);
        ReadWordFloat(textBuffer, k);
        perspectiveHorizonY = horizon;
        perspectiveRefY = ref;
        perspectiveK = k;
    }

    if (FindTextSection("[swiatlo]")) {
        // Light points are x and y pairs until a '[' word or the end of the text; an x without a y
        // ends the list. Without this section the previous lights stay.
        lightCount = 0;
        char word[32];
        for (;;) {
            if (ReadWordCut(word) == 0 || word[0] == '[') break;
            int16_t y = 0;
            if (!ReadWordU16(textBuffer, y)) break;
            if (lightCount >= MAX_LIGHTS) TableOverflow("light points", fileName);
            lightX[lightCount] = WordToI16(word);
            lightY[lightCount] = y;
            ++lightCount;
        }
    }

    if (FindTextSection("[obszar_chodu]")) {
        // A triangle count comes first, then six numbers per triangle as three x/y pairs; the
        // count keeps only the triangles read in full.
        int16_t n = 0;
        ReadWordU16(textBuffer, n);
        if (n > MAX_WALK_TRIANGLES) TableOverflow("walk triangles", fileName);
        int16_t read = 0;
        for (; read < n; ++read) {
            int16_t v[6];
            bool complete = true;
            for (int k = 0; complete && k < 6; ++k) complete = ReadWordU16(textBuffer, v[k]);
            if (!complete) break;
            for (int k = 0; k < 3; ++k) walkTriangles[read].points[k] = PathPoint{v[2 * k], v[2 * k + 1]};
        }
        walkTriangleCount = read;
    }
    ComputeWalkTriangleYRanges();

    if (FindTextSection("[kolor_liter]"))
        for (uint16_t& c : captionColourSet) ReadWordU16(textBuffer, c);
}

void LoadScene(char* name) {
    // The backdrop flag is kept so that it can be restored only while the animations load.
    const uint8_t backdropWas = sceneBackdropReady;
    UpperCaseInPlace(name);
    heroX = 320.0f;
    heroY = 240.0f;
    const size_t len = std::strlen(name);
    // The caller's name is changed in place: it is uppercased and its second-to-last character set
    // to 'C', so "TOWER.XYZ" loads the description "TOWER.XCZ".
    if (len >= 2) name[len - 2] = 'C';

    Step(name);
    LoadSceneDescription(name);
    screenPicture = backdropPicture = sceneBackground;
    const int n = std::clamp<int>(elementCount, 0, MAX_ELEMENTS);
    for (int e = 0; e < n; ++e) PrepareObstacle(e, elementIsFilm[e] != 0);

    loadingCursor = 0;
    ParkPointer();
    // The pointer is parked and the backdrop flag cleared while the element sprites are added.
    sceneBackdropReady = 0;
    AddElementSprites();

    // The stem is the name without its last three characters, so "TOWER.XCZ" gives "TOWER." and
    // the files "TOWER.DCN", "TOWER.FCC" and so on; a name under three characters gives an empty
    // stem.
    const std::string stem(name, len >= 3 ? len - 3 : 0);
    auto file = [&](const char* ext) { return stem + ext; };
    const std::string dcn = file("DCN"), fcc = file("FCC"), pcs = file("PCS"), ace = file("ACE"),
                      aci = file("ACI"), ssd = file("SSD"), ics = file("ICS"), fcm = file("FCM"),
                      mcc = file("MCC");
    Step(dcn.c_str());
    LoadSceneDialogLines(dcn.c_str());
    Step(fcc.c_str());
    LoadScenePortraits(fcc.c_str());
    Step(pcs.c_str());
    LoadScenePersons(pcs.c_str());
    Step(ace.c_str());
    LoadSceneAreas(ace.c_str());

    // The pointer may move while the animations load.
    loadingCursor = 1;
    sceneBackdropReady = backdropWas;
    Step(aci.c_str());
    LoadSceneAnimas(aci.c_str());
    loadingCursor = 0;
    ParkPointer();
    sceneBackdropReady = 0;

    Step("FREECHANNELS");
    for (int c = 1; c <= 4; ++c) FreeChannel(c);

    Step(ssd.c_str());
    LoadSceneSounds(ssd.c_str());
    Step(ics.c_str());
    LoadSceneInsertions(ics.c_str());
    Step(fcm.c_str());
    LoadSceneFilms(fcm.c_str());

    // Last: the macros resolve names through every table filled above.
    Step("MACROS");
    CompileMacros(mcc.c_str());

    Step("MUSIC");
    ChangeSceneMusic(name);

    // The scroll starts at 0; RefreshScene later sets it to sceneStartScrollX.
    sceneScrollX = 0;
}

// Restores the scene globals to their start values, frees the elements and resets the walk area;
// the hero goes back to 320, 240.
void ResetSceneDescription() {
    FreeElements();
    sceneBackground->width = sceneBackground->height = 0;
    lightCount = 0;
    std::memcpy(captionColourSet, DEFAULT_CAPTION_COLOURS, sizeof captionColourSet);
    filmPlaceholderCount = 0;
    sceneViewLeft = sceneViewTop = 0;
    sceneViewRight = SCENE_VIEW_WIDTH;
    sceneViewBottom = SCENE_HEIGHT;
    wideBackground = 0;
    sceneStartScrollX = 0;
    minScrollX = 0;
    maxScrollX = SCENE_MAX_SCROLL;
    sceneScrollX = 0;
    scrollDirection = 0;
    loadingCursor = 0;
    heroX = 320.0f;
    heroY = 240.0f;
    ResetWalkArea();
}
