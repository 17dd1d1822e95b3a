#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Compositor.h"
#include "engine/Display.h"
#include "engine/Files.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "engine/Timers.h"
#include "game/GameFlow.h"
#include "game/HotSpotBinding.h"
#include "game/Interface.h"
#include "game/ProgramBindings.h"
#include "game/Resources.h"
#include "game/SceneCommands.h"
#include "game/SceneStateCommands.h"
#include "game/StoryCommands.h"
#include "game/Texts.h"
#include "game/WorkPool.h"
#include "game/WorldCommands.h"
#include "scene/Actors.h"
#include "scene/Animas.h"
#include "scene/Cursor.h"
#include "scene/GameClock.h"
#include "scene/Persons.h"
#include "scene/Portraits.h"
#include "scene/Refresh.h"
#include "scene/Scene.h"
#include "scene/SceneSounds.h"
#include "script/Random.h"
#include "script/Variables.h"
#include "sound/Music.h"

uint32_t firstSession = 1;
char sceneScriptName[SCENE_NAME_SIZE];
char sceneArchiveName[SCENE_NAME_SIZE];
char sceneDataName[SCENE_NAME_SIZE];
char sceneArchivePath[SCENE_PATH_SIZE];
char sceneDataPath[SCENE_PATH_SIZE];
uint8_t sceneDataPakOpen = 0;
uint8_t loadRequested = 0;
uint16_t heldItemLayer = NO_SPRITE;

namespace {

constexpr const char* FIRST_SCENE = "SC001";
constexpr const char* TITLE_MUSIC = "TR02-22.PMS";

// The scene archives come from the data directory when the films are there,
// else from the second data directory.
const char* SceneArchiveDir() { return moviesInDataDir ? dataDir : config.discDir; }

}  // namespace

void BuildSceneNames(const char* name) {
    // The text up to the last '.' stays, then ".CCG".
    char stem[SCENE_NAME_SIZE];
    std::snprintf(stem, sizeof stem, "%s", name);
    if (char* dot = std::strrchr(stem, '.')) *dot = 0;
    std::snprintf(sceneScriptName, SCENE_NAME_SIZE, "%.*s.CCG", SCENE_STEM_MAX, stem);
    // The last three characters replaced.
    const size_t len = std::strlen(sceneScriptName);
    std::snprintf(sceneArchiveName, SCENE_NAME_SIZE, "%.*sPHK", int(len - 3), sceneScriptName);
    std::snprintf(sceneDataName, SCENE_NAME_SIZE, "%.*sPH2", int(len - 3), sceneScriptName);
    std::snprintf(sceneArchivePath, SCENE_PATH_SIZE, "%sACTION\\%s", SceneArchiveDir(), sceneArchiveName);
    std::snprintf(sceneDataPath, SCENE_PATH_SIZE, "%sDATA\\%s", dataDir, sceneDataName);
}

void StartGameSession() {
    const bool firstGame = firstSession != 0;
    // 1. The pool and its areas.
    SetUpWorkPool();
    RegisterGameCommands();

    // 2. Game flags.
    pointerActive = 1;
    cursorParked = 0;
    musicClass = 0;
    sceneBackdropReady.store(0);
    composeOffscreen.store(0);
    heroShadowsOn = 1;
    ComposeAtPoolStart();

    // 3, 4. Title music path and the first scene's names.
    if (musicEnabled) MakeMusicPath(musicPath, TITLE_MUSIC);
    BuildSceneNames(FIRST_SCENE);

    // 5. The two archives of the whole game.
    resourcePak = OpenPak((std::string(dataDir) + "RESOURCE\\RESOURCE.PAK").c_str(), nullptr);
    globalPak = OpenPak((std::string(dataDir) + "GLOBAL.PAK").c_str(), nullptr);

    // 6 - 13. What stays in memory for the game.
    ReadDiscAndPointerFrames();
    worldFrozen.store(1);
    cursorHidden = 1;
    ReadElementNames();
    LoadHeroPortraits(firstGame);
    ReadInterfacePictures();
    if (firstGame) LoadHeroShadowFrames();
    for (int n = 0; n < EMBLEM_FRAMES; ++n) std::snprintf(emblemFrameNames[n], EMBLEM_NAME_SIZE, "FIR%02d.bm", n);
    if (firstGame) LoadShadowTurnFramesAndSounds();
    ReadCursorFrames();
    ReadSliderAndFilmTables();

    // 14. Texts.
    FillLanguageTexts(languageCode);
    BindSessionModules();

    // 15. An empty sprite list and the hero's pictures.
    {
        DisplayLockGuard lock;
        spriteCount = 0;
    }
    LoadHeroSprites();

    // 16. The two game timers.
    CloseCurtainFast();
    clockVideoFlags.store(videoFlags);
    StartTimerSlot(TIMER_SLOT_GAME, 5, GameClockTick, TIMER_KIND_MULTIMEDIA);
    StartTimerSlot(TIMER_SLOT_SCROLL, 14, GameScrollTick, TIMER_KIND_MULTIMEDIA);
    screenUpdateEnabled.store(0);
    cursorHidden = 1;
    SeedRandomFromClock();

    // 17. Empty world tables. Whatever a last game left loaded is freed first
    // (the tables start empty, so this is safe in the first game too):
    // clearing alone would lose it.
    clockAnimaCount.store(0);
    FreeElements();
    FreeAnimas();
    FreePersons();
    FreeSceneSounds();
    ClearPersons();
    ClearSceneSounds();
    ResetElements();
    ClearAnimas();
    sceneSoundCount = 0;
    portraitCount = FIRST_SCENE_PORTRAIT;
    cursorHidden = 0;

    // 18. The first scene's archives.
    scenePak = OpenPak(sceneArchivePath, nullptr);
    sceneDataPakOpen = 0;
    sceneDataPak = -1;
    if (FileExists(sceneDataPath)) {
        sceneDataPak = OpenPak(sceneDataPath, nullptr);
        sceneDataPakOpen = sceneDataPak >= 0 ? 1 : 0;
    }

    // 19. Variables and the action panel's pictures.
    LoadVariables();
    if (GetVariableByName("GUN") != 0)
        UseGunActionSet();
    else
        UseNormalActionSet();

    // 20. The last picture stays as the backdrop while loading.
    GrabBackdrop();

    // 21. The first scene.
    loadRequested = 0;
    loadingCursor.store(0);
    LoadScene(sceneScriptName);

    // 22. The two top sprites: the held-item frame and the pointer.
    {
        DisplayLockGuard lock;
        heldItemLayer = AddSprite(heldItemFramePicture.bytes, 1999, 16.0f, 0, 0, SCENE_WIDE_WIDTH, SCENE_HEIGHT, 0);
        cursorLayer = AddSprite(cursorImage.load(), 2000, 16.0f, 0, 0, SCENE_WIDE_WIDTH, SCENE_HEIGHT, 0);
    }

    // 23, 24.
    if (mainMenuChoice == 3) loadRequested = 1;
    firstSession = 0;
    GameMainLoop();
    StopTimerSlot(TIMER_SLOT_GAME);
    StopTimerSlot(TIMER_SLOT_SCROLL);
}
