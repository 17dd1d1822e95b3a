/*
 * Runs the game as a chain of scenes. GameMainLoop sets up once, then repeats three steps for each
 * scene: EnterScene resets per-scene state, writes the entry snapshot and runs the scene's macros;
 * RunFrameLoop plays the scene; ExitScene tears it down, plays any requested film and loads the
 * next scene. Script commands and the save load steer the next pass through the globals defined
 * here: sceneChangePending, filmRequested, restoreHeroPosition with the restoreHero* values,
 * saveAllowed and menuAfterFilm. EndGame closes out after the last scene.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Compositor.h"
#include "engine/Files.h"
#include "engine/Input.h"
#include "engine/Pixels.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "engine/Timers.h"
#include "game/AvxPlayer.h"
#include "game/GameFlow.h"
#include "game/HeroPass.h"
#include "game/Interface.h"
#include "game/Inventory.h"
#include "game/Menus.h"
#include "game/Passes.h"
#include "game/Resources.h"
#include "game/SaveGame.h"
#include "game/WorkPool.h"
#include "platform/Clock.h"
#include "scene/Actors.h"
#include "scene/Animas.h"
#include "scene/Cursor.h"
#include "scene/DialogChoice.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/HotSpots.h"
#include "scene/Persons.h"
#include "scene/Refresh.h"
#include "scene/Scene.h"
#include "scene/SceneSounds.h"
#include "scene/Talk.h"
#include "script/AnimaState.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "sound/Device.h"
#include "sound/Effects.h"
#include "sound/Music.h"

uint8_t sceneChangePending = 0;
uint8_t gameOver = 0;
uint8_t filmRequested = 0;
char filmName[FILM_NAME_SIZE];
char filmSecondName[FILM_NAME_SIZE];
uint8_t restoreHeroPosition = 0;
float restoreHeroX = 0, restoreHeroY = 0, restoreHeroScale = 1.0f;
uint16_t restoreHeroFacing = 0;
int16_t restoreHeroMirror = 1;
uint8_t noControlScene = 0;
uint8_t saveAllowed = 1;
uint8_t quitToClosingScene = 0;
uint8_t quitConfirmed = 0;
uint8_t menuAfterFilm = 0;

namespace {

constexpr const char* TITLE_MUSIC = "TR02-22.PMS";
constexpr int16_t RESTORE_SCROLL_X = 650;

bool SceneIs(const char* name) { return std::strcmp(sceneScriptName, name) == 0; }

// The pointer sprite out of sight, without the cursor hook drawing it.
void ParkCursor() {
    DisplayLockGuard lock;
    const int16_t i = FindSprite(cursorLayer);
    // Moves the sprite only if it exists, keeping its picture and scale. (0, 500) is the same
    // off-scene spot used for parked elements and hidden shadows.
    if (i >= 0) MovePointerSprite(cursorLayer, 0, 500, sprites[i].picture, sprites[i].scale);
}

// dataDir is joined as it stands, so it must already end with a separator.
std::string SaveGamePath(const char* name) { return std::string(dataDir) + "SAVEGAME\\" + name; }

// ---- Once per game ----
void SetUpGame() {
    gameOver = 0;
    ComposeAtPoolStart();
    // Effects are enabled only when a sound device was opened.
    effectsEnabled = soundDevice.load() ? 1 : 0;
    std::snprintf(musicTrackName, MUSIC_NAME_SIZE, "%s", "TR202-22.PMS");
    ResetCursorAnimation();
    CreateInterfaceSprites();
    CreatePortraitSprites();
    currentAction = 0;
    savedAction = 0;
    ClearInventory();
    clickArmed = 1;
    SetAutoIncRange(-1, 0, 0);
    itemInUse = 0;
    cursorImage.store(pointerPicture.picture());
    menuAfterFilm = 0;
    // LANVER is 1 only for language code 'P'.
    SetVariableByName("LANVER", languageCode == 'P' ? 1 : 0);
    SetVariableByName("ISSOUND", config.soundOn ? 1 : 0);
    restoreHeroPosition = 0;
    quitToClosingScene = 0;
    quitConfirmed = 0;
    if (easyVersion) {
        UseGunActionSet();
        SetVariableByName("GUN", 1);
    }
    // By name: with LAST twice in VARIABLE.ALL the first one gets it.
    SetVariableByName("LAST", 33);
}

// The per-scene values of the flow and of its modules.
void ResetForScene() {
    ResetHeroForScene();
    ResetHeroPassForScene();
    ResetTalkForScene();
    ResetDialogChoiceForScene();
    ResetHotSpotsForScene();
    itemTakingActive = 0;
    musicFactor.store(1.0f);
    lightFactor = 1.0f;
    musicDuckDown.store(0);
    musicDuckUp.store(0);
    pointerActive = 0;
    cursorHidden = 1;
    saveAllowed = 1;
    gameJustLoaded = 0;
    newGameRequested = optionsMenuRequested = 0;
    filmRequested = 0;
    sceneChangePending = 0;
    delayedMacroPending = 0;
    // A nonzero savedAction keeps the current action across the scene change.
    if (savedAction == 0) currentAction = 0;
    faceTalking.store(0);
    talkTimer.store(0);
    talkActive = dialogActive = 0;
    captionState = captionStripUp = 0;
    // Channels 1 to 4 are the ones PlayRequestedFilm frees; channel 5 is the one the music fade
    // drives.
    for (int c = 1; c <= 4; ++c) channelLocked[c] = channelSpeech[c] = 0;
    for (auto& c : personInsertionCountdown) c.store(0);
    SetVariable(menuVarIndex, 1);
    // The first step of a scene plays KROK2.
    footstepToggle = 0;
    ParkInterfaceSprites();
}

void PlayRequestedFilm() {
    for (int c = 1; c <= 4; ++c) FreeChannel(c);
    screenUpdateEnabled.store(0);
    cursorHidden = 1;
    // The background's size is taken here and written back after the screen grab at the end.
    const uint16_t bgW = sceneBackground->width, bgH = sceneBackground->height;
    gameOver = IsGameOverFilm(filmName) ? 1 : 0;
    char path[SCENE_PATH_SIZE];
    // The film comes from the data directory or the disc directory, depending on moviesInDataDir.
    MakeFilmPath(path, sizeof path, moviesInDataDir ? dataDir : config.discDir, filmName);

    // The music fades out first.
    while (musicVolume.load() > 0) {
        // The music drops one level every 10 ms, so a volume of 100 takes about a second. A quit
        // request ends the fade early, and the music is stopped anyway.
        const int16_t v = int16_t(musicVolume.load() - 1);
        musicVolume.store(v);
        SetChannelLevel(5, v);
        WaitMs(10);
        if (quitRequested.load()) break;
    }
    StopMusic();

    screenUpdateEnabled.store(0);
    pointerActive = 0;
    cursorHidden = 1;
    HideSprite(cursorLayer);
    clockAnimaCount.store(0);
    FreeSceneSounds();
    FreeAnimas();
    FreePersons();

    // A film that cannot be played is skipped; the game goes on as after it.
    const int32_t opened = FilmOpen(path, gameOver ? 2 : 0);
    int32_t step = 1;
    if (opened == 1) {
        // FilmStep returns a value above 0 to go on, 0 at the end, and below 0 for a damaged film.
        // Escape, or a nonzero PumpMessages, stops playback without an error message.
        while ((step = FilmStep()) > 0) {
            if (PumpMessages() || lastChar.load() == 27) break;
        }
    }
    if (opened != 1) std::fprintf(stderr, "%s: film skipped: it cannot be opened\n", path);
    else if (step < 0) std::fprintf(stderr, "%s: film skipped: it is damaged\n", path);
    FilmClose();
    WaitMs(50);
    FilmFreeBuffers();

    // Every film restarts the game at the first scene with an empty inventory.
    {
        DisplayLockGuard lock;
        // The view at the current scroll is copied into the background pixels, so the background
        // holds what the screen showed last.
        GrabScreenRect(int16_t(sceneScrollX.load()), 0, VIEW_WIDTH, VIEW_HEIGHT, VIEW_WIDTH, 0, 0,
                       sceneBackground->pixels);
    }
    sceneBackground->width = bgW;
    sceneBackground->height = bgH;
    UseNormalActionSet();
    ClearInventory();
    ResetAction();
    RemoveElementSprites();
    // The next scene is SC001. ChangeScene loads it only if sceneChangePending is set, which
    // RUNAVX does.
    std::snprintf(sceneScriptName, SCENE_NAME_SIZE, "%s", "SC001.CCG");
    GrabBackdrop();
    restoreHeroPosition = 0;
    // menuAfterFilm makes ChangeScene start the title music.
    menuAfterFilm = 1;
}

void ChangeScene() {
    EmptyGameHook(sceneScriptName);
    // The old archives are closed and their handles set to -1 before the new names are built. A
    // failed open therefore leaves a negative handle rather than a stale one.
    if (scenePak >= 0) ClosePak(scenePak);
    scenePak = -1;
    if (sceneDataPakOpen && sceneDataPak >= 0) ClosePak(sceneDataPak);
    sceneDataPak = -1;
    BuildSceneNames(sceneScriptName);
    scenePak = OpenPak(sceneArchivePath, nullptr);
    // sceneBackdropReady is 1 only while the scene loads; the end of this function clears it.
    sceneBackdropReady.store(1);
    loadingCursor.store(1);
    sceneDataPakOpen = 0;
    // The scene data archive is optional. sceneDataPakOpen records whether it is open, and the
    // next ChangeScene checks that flag before closing it.
    if (FileExists(sceneDataPath)) {
        sceneDataPak = OpenPak(sceneDataPath, nullptr);
        sceneDataPakOpen = sceneDataPak >= 0 ? 1 : 0;
    }
    clockAnimaCount.store(0);
    LoadScene(sceneScriptName);
    pointerActive = 0;
    screenUpdateEnabled.store(0);
    cursorHidden = 1;
    // The world stays frozen until EnterScene clears worldFrozen after the pre-macro and the
    // refresh.
    worldFrozen.store(1);
    if (menuAfterFilm) {
        MakeMusicPath(musicPath, TITLE_MUSIC);
        PlayMusic(musicPath, TITLE_MUSIC, 0, 1);
    }
    ParkCursor();
    ComposeAtPoolStart();
    sceneBackdropReady.store(0);
}

void EndGame() {
    minScrollX.store(0);
    maxScrollX.store(SCENE_MAX_SCROLL);
    sceneBackdropReady.store(0);
    RemoveInterfaceSprites();
    RemovePortraitSprites();
    // After the game-over film, every archive is closed and every handle reset to -1.
    if (gameOver) {
        StopMusic();
        CloseAllPaks();
        resourcePak = globalPak = scenePak = sceneDataPak = -1;
        sceneDataPakOpen = 0;
        return;
    }
    // The program is quitting.
    if (effectsEnabled) {
        StopMusic();
        ShutdownSound();
    }
    ScrollHomeAndWait();
    pointerActive = 1;
    while (lastChar.load() == 27 && !quitRequested.load()) PumpMessages();
}

}  // namespace

// Puts the hero back at the stored place, then picks a scroll end. If heroX is above 650 and the
// view is at the left, the view goes to the right end. If heroX is below 650 and the view is
// scrolled, it returns to 0. A heroX of exactly 650 leaves the scroll as it is.
void RestoreHero() {
    heroX = restoreHeroX;
    heroY = restoreHeroY;
    heroFacing = int16_t(restoreHeroFacing);
    heroScale = restoreHeroScale;
    heroMirror = restoreHeroMirror;
    DrawHeroStandingSorted(heroFacing);
    DrawHeroStandingSorted(heroFacing);
    if (heroX > RESTORE_SCROLL_X && sceneScrollX.load() == 0) {
        // The right end is the background width minus VIEW_WIDTH, clamped to 0..SCENE_MAX_SCROLL
        // and rounded down to a multiple of 4. For example, a difference of 642 gives 640.
        int32_t start = int32_t(sceneBackground->width) - VIEW_WIDTH;
        if (start > SCENE_MAX_SCROLL) start = SCENE_MAX_SCROLL;
        if (start < 0) start = 0;
        start &= ~3;
        sceneScrollX.store(uint16_t(start));
        viewX.store(start);
    } else if (heroX < RESTORE_SCROLL_X && sceneScrollX.load() > 0) {
        sceneScrollX.store(0);
        viewX.store(0);
    }
}

// Drops everything from the first dot after the first character and adds "16.AVX" under MOVIES.
// For example, dir "D:\" with "INTRO.AVX" gives "D:\MOVIES\INTRO16.AVX". A name without a dot is
// used whole, and a leading dot is kept.
void MakeFilmPath(char* out, size_t size, const char* dir, const char* name) {
    std::string film(name);
    const size_t dot = film.size() > 1 ? film.find('.', 1) : std::string::npos;
    if (dot != std::string::npos) film.resize(dot);
    std::snprintf(out, size, "%sMOVIES\\%s16.AVX", dir, film.c_str());
}

// Compares the name with OUTRO.AVX, uppercasing only the name's letters. "outro.avx" matches, but
// "OUTRO" does not, since it ends where '.' is expected. The loop stops at the first difference or
// at the shared terminator.
bool IsGameOverFilm(const char* name) {
    static const char outro[] = "OUTRO.AVX";
    for (size_t i = 0;; ++i) {
        char a = name[i], b = outro[i];
        if (a >= 'a' && a <= 'z') a = char(a - 'a' + 'A');
        if (a != b) return false;
        if (a == 0) return true;
    }
}

// Asks the frame loop to change scene. A null script keeps sceneScriptName and restoreHeroPosition
// as they stand, which is the load's case. A script name replaces sceneScriptName and clears
// restoreHeroPosition.
void LeaveScene(const char* script) {
    ResetAction();
    cursorHidden = 1;
    HideSprite(cursorLayer);
    RemoveElementSprites();
    if (script) {
        std::snprintf(sceneScriptName, SCENE_NAME_SIZE, "%s", script);
        restoreHeroPosition = 0;
    }
    sceneChangePending = 1;
}

// Returns true when a load or a new game was requested and the scene is being left. The load wins
// when both flags are set.
bool LeaveForLoadOrNewGame() {
    if (gameJustLoaded) LeaveScene(nullptr);
    else if (newGameRequested) LeaveScene("SC001.CCG");
    else return false;
    return true;
}

// The scroll reaches 0 before SC008B is named, and altFadeIn is set for the next scene's entry.
void LeaveForClosingScene() {
    ScrollHomeAndWait();
    LeaveScene("SC008B.CCG");
    altFadeIn.store(1);
}

void ScrollHomeAndWait() {
    minScrollX.store(0);
    scrollDirection.store(-1);
    // The scroll tick moves a wide scene; nothing else would.
    const bool timerRuns = timerSlotFunction[TIMER_SLOT_SCROLL].load() != nullptr && timersRunning.load();
    // Without a wide background or a running scroll timer, the scroll jumps to 0 at once.
    // Otherwise the loop below waits for the timer to bring it there, ending early if PumpMessages
    // returns nonzero.
    if (!wideBackground.load() || !timerRuns) {
        sceneScrollX.store(0);
        viewX.store(0);
    }
    while (sceneScrollX.load() != 0) {
        if (PumpMessages()) break;
        platform::SpinPause();
    }
}

void EnterScene() {
    // 1, 2.
    SetVariableByName("LIGHTVER", easyVersion ? 1 : 0);
    heroMenuFlag = GetVariableByName("NOLTISMENU") == 1 ? 1 : 0;
    // With music class 3, the auto-increment is set up on OCHR's index, or on 0 when OCHR is
    // missing.
    if (musicClass == 3) {
        const int16_t ochr = FindVariableIndex("OCHR");
        SetAutoIncRange(ochr < 0 ? 0 : ochr, 0, 60);
    }
    // 3. The scene-entry snapshot (the autosave copies it on the first frame).
    WriteSaveGame(SaveGamePath("tempqv").c_str(), 1);
    autosaveDone = 0;
    // 4.
    ResetForScene();
    AddSceneActorSprites();
    ResetMacroRunState();
    // 5.
    actionPanelOpen = 0;
    SetActionVerb(0);
    // animaCount is clamped to 0..MAX_ANIMAS before the per-anima arrays are indexed. Each anima
    // restarts at frame 0 with its own delay.
    const int16_t animas = animaCount < 0 ? 0 : (animaCount > MAX_ANIMAS ? MAX_ANIMAS : animaCount);
    for (int a = 0; a < animas; ++a) {
        animaFrame[a] = 0;
        animaCountdown[a].store(animaDelay[a]);
    }
    clockAnimaCount.store(animas);
    heroStepCountdown.store(heroStepDelay);
    cursorCountdown.store(CURSOR_FRAME_DELAY);
    periodicHookCountdown.store(PERIODIC_COUNTDOWN_START);
    inputLockedByMacro = 0;
    // This is the default hero place for the pre-macro. RestoreHero overrides it when
    // restoreHeroPosition is set.
    heroX = 320.0f;
    heroY = 240.0f;
    sceneBackdropReady.store(0);
    // Move rectangles are not merged while the pre-macro runs; merging is turned on again before
    // the first refresh.
    mergeMoveRects.store(0);
    // 6.
    RunPreMacro();
    // 7.
    mergeMoveRects.store(1);
    RefreshScene();
    cursorHidden = 0;
    worldFrozen.store(0);
    SetActionVerb(currentAction);
    // 8, 9.
    noControlScene = SceneIs("SC000D.CCG") || SceneIs("SC008B.CCG");
    if (noControlScene) {
        savedAction = currentAction = 0;
        SetActionVerb(0);
    }
    // Saving is refused in SC000C and SC002, and in SC005B while the variable at lastVarIndex is
    // 0.
    if (SceneIs("SC000C.CCG") || SceneIs("SC002.CCG") || (SceneIs("SC005B.CCG") && GetVariable(lastVarIndex) == 0))
        saveAllowed = 0;
    // 10.
    const bool restored = restoreHeroPosition && !noControlScene;
    if (restored) RestoreHero();
    // 11, 12. A hero put back from a save has been drawn where the player
    // sees him: a save before he moves again keeps that place.
    StartMacroByName("INIT");
    heroShownInScene = restored ? 1 : 0;
    // The pointer's client position plus the view offset gives its scene position. For example,
    // client x 100 with viewX 640 gives scene x 740.
    mouseX.store(int32_t(mouseClientX.load()) + viewX.load());
    mouseY.store(int32_t(mouseClientY.load()) + viewY.load());
}

void ExitScene() {
    pointerActive = 0;
    ParkCursor();
    GrabBackdrop();
    // An item held on the cursor is put back into the inventory before the scene's sprites go.
    if (itemInUse) AddCursorItemToInventory();
    optionsMenuRequested = 0;
    DropSceneActorSprites();
    DropTalkSprites();
    DropDialogChoiceSprites();
    // The film plays before ChangeScene because it sets sceneScriptName to SC001. A quit request
    // skips the scene load.
    if (filmRequested) PlayRequestedFilm();
    if (sceneChangePending && !quitRequested.load()) ChangeScene();
}

void GameMainLoop() {
    SetUpGame();
    for (;;) {
        EnterScene();
        RunFrameLoop();
        ExitScene();
        // The loop ends when a scene exits without a pending change, after the game-over film, or
        // on quit. EndGame runs in each of these cases.
        if (!sceneChangePending || gameOver || quitRequested.load()) break;
    }
    EndGame();
}
