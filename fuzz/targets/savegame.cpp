// A save game file: parsed and checked whole, a record that passes written
// back, and applied to a session as a load does (variables, inventory and its
// bar, auto-increment, hero outfit and action set, the hero's place), then
// the clock's auto-increment run on it. A save that keeps the hero's place
// is entered into a loaded wide scene as the scene entry after a load does
// (the hero drawn standing where the save left him, with his shadow, and the
// start scroll), then two frames of the hero's passes run.
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Sprites.h"
#include "fuzz/FuzzSupport.h"
#include "game/GameFlow.h"
#include "game/HeroPass.h"
#include "game/Inventory.h"
#include "game/Passes.h"
#include "game/Resources.h"
#include "game/SaveGame.h"
#include "game/Texts.h"
#include "game/WorkPool.h"
#include "scene/Actors.h"
#include "scene/Elements.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/Scene.h"
#include "script/Variables.h"
#include "sound/Music.h"
#include "tools/lib/Picture.h"

namespace {

// The variables of the seeds (a VARIABLE.ALL of 12 names).
const char* const NAMES[] = {"GUN", "LAST", "RAND", "MENU", "NOLTISWOJ", "DOORS",
                             "V6",  "V7",   "V8",   "V9",   "V10",       "V11"};

// A hero picture: left half one colour, right half another (a mirror shows).
// Small: every input draws it several times.
constexpr uint16_t HERO_W = 24, HERO_H = 64;
std::vector<uint8_t> HeroPicture() {
    nbtools::PbmImage img;
    img.width = HERO_W;
    img.height = HERO_H;
    img.palette[1] = 0x7BEF;
    img.palette[2] = 0x001F;
    img.indices.resize(size_t(HERO_W) * HERO_H);
    for (size_t i = 0; i < img.indices.size(); ++i) img.indices[i] = uint8_t(i % HERO_W < HERO_W / 2 ? 1 : 2);
    return nbtools::EncodePbm(img, true);
}

// Hot spots at the picture's feet, for the longest table a set reads.
std::vector<uint8_t> HotSpotTable() {
    std::vector<uint8_t> t;
    for (int i = 0; i < HERO_ROTATIONS; ++i)
        for (int v : {HERO_W / 2, HERO_W / 2, HERO_H - 2}) {
            t.push_back(uint8_t(v));
            t.push_back(uint8_t(v >> 8));
        }
    return t;
}

HeroPoseSlot normalPoses[HERO_FACINGS];

bool EndsWith(const std::string& s, const char* end) {
    const std::string e(end);
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// The resource archive with every member that a load reads (both action sets
// and both hero sprite sets) and the hero's walk shadows, opened; the normal
// set and the shadows loaded. A member is looked up from the directory's
// start: what every input may read comes first.
void LoadHeroPictures() {
    const std::vector<std::string> names = fuzz::ResourceNames([] {
        UseNormalActionSet();
        UseGunActionSet();
        LoadHeroSpritesW();
        LoadHeroSprites();
        LoadHeroShadowFrames();
    });
    const std::vector<uint8_t> picture = HeroPicture(), hotSpots = HotSpotTable(),
                               action = nbtools::SolidPicture(8, 8, 0x7FFF);
    std::vector<nbtools::PakMember> members;
    std::set<std::string> seen;
    for (const std::string& n : names)
        if (seen.insert(n).second)
            members.push_back({n, EndsWith(n, ".SFB") ? hotSpots : EndsWith(n, ".PBM") ? picture : action});
    resourcePak = fuzz::OpenArchive("RESOURCE.PAK", members);
    LoadHeroShadowFrames();
    LoadHeroSprites();
    std::memcpy(normalPoses, heroStandingPoses, sizeof normalPoses);
}

// Every input starts with the normal set, as a game does. The two sets' frames
// and hot-spot tables are alike here, so a W set that the last input loaded
// differs from the normal one only in its standing poses (whose hot spots the
// loader gives), its scale table and the flag: those are put back, which
// costs far less than reading the normal set anew.
void UseNormalSet() {
    if (!heroSpritesW) return;
    std::memcpy(heroStandingPoses, normalPoses, sizeof normalPoses);
    heroFrameScales = heroFrameScalesNormal;
    heroSpritesW = 0;
}

// A wide scene (its background as wide as a scene may be) with perspective
// and a light, its elements drawn.
void LoadWideScene() {
    std::vector<nbtools::PakMember> members = fuzz::ScenePictures();
    members.push_back({"WIDE.BM", nbtools::SolidPicture(SCENE_WIDE_WIDTH, SCENE_HEIGHT, 0x2945)});
    nbtools::CcgScene scene = fuzz::SceneDescription();
    scene.background = "WIDE.BM";
    scene.wide = true;
    scene.perspective = nbtools::CcgPerspective{0, 200, 480, 1.0f};
    scene.lights = std::vector<std::pair<int, int>>{{700, 400}};
    members.push_back(nbtools::SceneTextMember("SC001.CCG", nbtools::CcgText(scene)));
    scenePak = fuzz::OpenArchive("SCENE.PHK", members);
    fuzz::Guarded([] {
        LoadSceneDescription("SC001.CCG");
        AddElementSprites();
    });
}

// The scene entry's part that a restored hero takes: the actor sprites anew,
// the hero where a scene starts him and his shadow shown, the view home; then
// the hero restored and two frames of the hero's passes.
void EnterWithRestoredHero() {
    DropSceneActorSprites();
    ResetHero();
    ResetHeroDrawing();
    ResetHeroPassForScene();
    AddSceneActorSprites();
    heroShadowShown[0] = 1;
    sceneScrollX.store(0);
    viewX.store(0);
    mergeMoveRects.store(1);
    RestoreHero();
    for (int frame = 0; frame < 2; ++frame) {
        HeroAndBlinkPass();
        ActorPasses();
    }
}

void StartSession() {
    UseNormalSet();
    ResetVariables();
    for (int i = 0; i < 12; ++i) std::snprintf(gameVariableNames[i], VARIABLE_NAME_SIZE, "%s", NAMES[i]);
    gameVariableCount = 12;
    gunVarIndex = 0;
    menuVarIndex = 3;
    ResetInventory();
    gameJustLoaded = 0;
}

bool Start() {
    InstallIoErrorHandler([](int32_t, const char*) -> uint8_t { return 0; });  // no boxes, no retries
    SetUpWorkPool();
    FillLanguageTexts('E');
    ResetSettings();
    config.soundOn = 0;
    fuzz::UseDrawSurface();
    heroShadowsOn = 1;
    LoadHeroPictures();
    LoadWideScene();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Start();
    if (!ready) return 0;
    // One record for every input: it is larger than a whole save.
    static const auto record = std::make_unique<SaveGameRecord>();
    StartSession();
    std::string why;
    if (ParseSaveGame(data, size, *record, &why)) {
        SaveEditionMatches(record->header);
        SerializeSaveGame(*record);
        fuzz::Guarded([] {
            ApplySaveGame(*record);
            if (restoreHeroPosition) EnterWithRestoredHero();
            for (int i = 0; i < 3 * AUTO_INC_STEPS; ++i) StepAutoIncrement(false);
        });
    }
    return 0;
}
