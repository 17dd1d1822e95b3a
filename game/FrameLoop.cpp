/*
 * Runs one frame of play as a fixed order of numbered steps: cursor and time mark, hero snapshot,
 * caption fades, the hot keys (Ctrl+Y, F5, F6, F10, F2/F3), the interface panel, macros, the
 * scroll cursor and click dispatch, then the hero, actor, load, menu, inventory and autosave
 * passes, and a wait. The steps share the file-level flags pointerActive, clickArmed and
 * lastScrolling. A pending scene change ends the frame after step 21, so steps 22 to 28, the frame
 * count and the wait are skipped. QuickLoadKey and PickQuickLoad pick the newest quick save by the
 * time in its name, and ResetGameFlow puts every flag back to its start value.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Files.h"
#include "engine/Input.h"
#include "engine/Pixels.h"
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
#include "game/SaveGame.h"
#include "game/Texts.h"
#include "platform/Directory.h"
#include "platform/Path.h"
#include "scene/Actors.h"
#include "scene/Cursor.h"
#include "scene/DialogChoice.h"
#include "scene/FilmPlayer.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/HotSpots.h"
#include "scene/Path.h"
#include "scene/Refresh.h"
#include "scene/Scene.h"
#include "scene/Talk.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "sound/Effects.h"
#include "sound/Music.h"

// Cleared by InterfaceLockStep while a macro locks input; clicks and the scroll cursor's exit walk
// act only while it is set. QuitStep sets it for its dialog and restores it afterwards.
uint8_t pointerActive = 0;
// A click that starts a walk or puts a held item back clears this flag. RunFrame sets it again
// only on a frame where the left button is up, so a held press acts once.
uint8_t clickArmed = 1;
uint32_t idleFrames = 0;
// Set only when the quick save showed its caption. QuickCaptionStep clears it once captionState is
// neither 1 nor 2.
uint32_t quickCaptionShown = 0;
// While 0, AutosaveStep copies the temp save once and sets it. PendingLoadStep sets it when the
// load dialog is cancelled.
uint8_t autosaveDone = 0;
uint32_t frameCounter = 0;
// Copied from the hero each frame, except while a macro locks input, so it keeps the place the
// hero had before the lock.
float heroSnapshotX = 0, heroSnapshotY = 0, heroSnapshotScale = 1.0f;
uint16_t heroSnapshotFacing = 0;
int16_t heroSnapshotMirror = 1;
int16_t frameWaitMs = FRAME_WAIT_MS;
// Its entries start null. Pressed and Held read a null entry as no key, so without bindings no key
// ever counts.
FrameKeyboard frameKeyboard{};

namespace {

constexpr uint8_t CHAR_CTRL_Y = 25;
constexpr int16_t ACTION_ITEM = 5;
constexpr int16_t ACTION_SCROLL_LEFT = 20;
constexpr int16_t ACTION_SCROLL_RIGHT = 21;

bool Pressed(uint8_t scan) { return frameKeyboard.keyPressedOnce && frameKeyboard.keyPressedOnce(scan); }
bool Held(uint8_t scan) { return frameKeyboard.isKeyDown && frameKeyboard.isKeyDown(scan); }

std::string SaveGameDir() { return std::string(dataDir) + "SAVEGAME\\"; }

// ScrollCursorStep compares this with the current flag: a change from on to off means the edge
// scroll has stopped.
uint8_t lastScrolling = 0;   // the scrolling flag of the previous frame
// The action that the scroll cursor replaced. It comes back when the pointer leaves the edge or
// the scroll stops, unless the action panel is open.
int16_t scrollSavedAction = 0;

// After a load or a new game: the scene cycle loads the scene.
// ---- Step 3 ----
void KeepHeroCopy() {
    // While a macro locks input, the snapshot is left as it was.
    if (inputLockedByMacro) return;
    heroSnapshotX = heroX;
    heroSnapshotY = heroY;
    heroSnapshotScale = heroScale;
    heroSnapshotFacing = uint16_t(heroFacing);
    heroSnapshotMirror = heroMirror;
}

// ---- Step 4 ----
void CaptionFadeStep() {
    if (captionState == 1) FadeInCaption();
    else if (captionState == 2) FadeOutCaption();
}

// ---- Step 7 ----
void CtrlYStep() {
    // lastChar is the last typed character; 25 is Ctrl+Y.
    if (lastChar.load() != CHAR_CTRL_Y) return;
    worldFrozen.store(1);
    ToggleEffectChannelsPause();
    ToggleEffectChannelsPause();
}

// ---- Step 8 ----
void QuickSaveStep() {
    if (!Pressed(SCAN_F5)) return;
    // Every press saves; the caption only where no other caption is up (a
    // name in the strip, a talk caption, or its own still fading).
    if (!captionStripUp && !captionPicture) {
        quickCaptionShown = 1;
        ShowQuickCaption(quickSavePrefix, 460);
    }
    // MakeSaveFileName puts the time into the name, and QuickLoadKey later reads it back to find
    // the newest save.
    char name[260];
    MakeSaveFileName(name, sizeof name, quickSavePrefix);
    const std::string path = SaveGameDir() + name;
    // The current state is written only when saving is allowed and the hero is shown; otherwise
    // the existing temp save is copied under the quick-save name.
    if (saveAllowed && heroShownInScene)
        WriteSaveGame(path.c_str(), 0);
    else
        CopyTempSave(path.c_str());
}

// ---- Step 9 ----
void QuickCaptionStep() {
    // CaptionFadeStep has already stepped the fade this frame, so the quick caption fades two
    // steps per frame.
    if (!quickCaptionShown) return;
    if (captionState == 1) FadeInCaption();
    else if (captionState == 2) FadeOutCaption();
    else quickCaptionShown = 0;
}

// ---- Step 10 ----
void QuickLoadStep() {
    if (!Pressed(SCAN_F6)) return;
    // The save folder listed, names starting with the quick-save prefix.
    const std::string dir = platform::MapPath(SaveGameDir().c_str());
    std::vector<std::string> names = platform::ListDirectory(dir, quickSavePrefix);
    // list holds pointers into names, which outlives the PickQuickLoad call, and the two vectors
    // share indices.
    std::vector<const char*> list;
    for (const std::string& n : names) list.push_back(n.c_str());
    const int chosen = PickQuickLoad(list.data(), int(list.size()));
    if (chosen < 0) return;
    const std::string path = SaveGameDir() + names[size_t(chosen)];
    if (!FileExists(path.c_str())) return;
    LoadSaveGame(path.c_str());
    // Only a load that went through leaves the scene; LeaveScene(nullptr) enters the loaded game's
    // scene.
    if (gameJustLoaded) LeaveScene(nullptr);
}

// ---- Step 11 ----
void QuitStep() {
    // F10 is ignored while the item action (5) is current. Every piece of state the dialog changes
    // is saved first and restored afterwards.
    if (!Pressed(SCAN_F10) || currentAction == ACTION_ITEM) return;
    const int16_t action = currentAction;
    const uint8_t updates = screenUpdateEnabled.load();
    const uint8_t pointer = pointerActive;
    const int16_t direction = scrollDirection.load();
    const uint8_t scrolling = edgeScrolling.load();
    // The scroll is stopped for the dialog; the direction and the edge-scroll flag are put back
    // after it.
    scrollDirection.store(0);
    ToggleEffectChannelsPause();
    menuCursorMode = 1;
    currentAction = 0;
    worldFrozen.store(1);
    screenUpdateEnabled.store(1);
    pointerActive = 1;
    // Cleared first, so only this dialog's answer can trigger the closing scene below.
    quitConfirmed = 0;
    QuitConfirm();
    pointerActive = 0;
    worldFrozen.store(0);
    currentAction = action;
    screenUpdateEnabled.store(updates);
    pointerActive = pointer;
    scrollDirection.store(direction);
    edgeScrolling.store(scrolling);
    HideSprite(cursorLayer);
    // savedAction is also set to the restored action, not just currentAction.
    savedAction = action;
    SetActionVerb(action);
    menuCursorMode = 0;
    ToggleEffectChannelsPause();
    if (quitToClosingScene && quitConfirmed) LeaveForClosingScene();
}

bool DialogKeysAllowed(bool checkMenuAfterFilm) {
    // checkMenuAfterFilm makes F2/F3 wait while menuAfterFilm is set. InGameMenuStep passes false,
    // because menuAfterFilm itself opens that menu.
    return !actionPanelOpen && !PortraitShown() && (!checkMenuAfterFilm || !menuAfterFilm) &&
           GetVariable(menuVarIndex) != 0 && !edgeScrolling.load() && !captionStripUp && !AnyMacroTookItem();
}

// ---- Step 12 ----
void SaveLoadKeysStep() {
    const bool save = Pressed(SCAN_F2);
    // F3 is not read on a frame where F2 was pressed, so a save wins over a load.
    const bool load = !save && Pressed(SCAN_F3);
    if (!(save || load) || !DialogKeysAllowed(true)) return;
    WaitMs(200);
    // A held item goes back to the inventory before either dialog.
    if (itemInUse) AddCursorItemToInventory();
    currentAction = 0;
    ResetActionCursor();
    HideSprite(cursorLayer);
    // The effects pause is toggled before the dialog. It is toggled back after a save, and after a
    // load only when the game stays (no load or new game was chosen).
    ToggleEffectChannelsPause();
    if (save) {
        SaveGameAction();
        ToggleEffectChannelsPause();
        return;
    }
    LoadGameAction();
    if (!LeaveForLoadOrNewGame()) ToggleEffectChannelsPause();
}

// ---- Step 16 ----
void ScrollCursorStep() {
    // A reference to currentAction, so every assignment below changes the game's action.
    int16_t& action = currentAction;
    const int32_t mx = mouseX.load(), scroll = sceneScrollX.load();
    const uint8_t scrolling = edgeScrolling.load();
    // The scroll cursor appears within 30 px of the view's left edge or past 610 px, and only if
    // the view can still scroll that way. Example: scroll 200 with the mouse at 215 (under 230)
    // gives the left cursor if 200 is above minScrollX.
    if (action != ACTION_ITEM && !noControlScene && wideBackground.load() && action != ACTION_SCROLL_LEFT &&
        action != ACTION_SCROLL_RIGHT && !dialogActive && !talkActive) {
        if (mx < scroll + 30 && int32_t(scroll) > minScrollX.load()) {
            scrollSavedAction = action;
            action = ACTION_SCROLL_LEFT;
        } else if (mx > scroll + 610 && int32_t(scroll) < maxScrollX.load()) {
            scrollSavedAction = action;
            action = ACTION_SCROLL_RIGHT;
        }
    }
    // The edge scroll was on last frame and is off now: the view has reached its end, so the
    // scroll cursor gives way.
    const bool stopped = lastScrolling && !scrolling;
    // A click walks to the exit only while the world is not frozen, the pointer is active and the
    // click is armed.
    const bool takeClick = mouseLeft.load() && !worldFrozen.load() && pointerActive && clickArmed;
    if (action == ACTION_SCROLL_LEFT) {
        if (mx > scroll + 30 || stopped)
            action = actionPanelOpen ? 0 : scrollSavedAction;
        else if (takeClick)
            WalkToLeftExit();
    } else if (action == ACTION_SCROLL_RIGHT) {
        if (mx < scroll + 610 || stopped)
            action = actionPanelOpen ? 0 : scrollSavedAction;
        else if (takeClick)
            WalkToRightExit();
    }
    lastScrolling = scrolling;
}

// ---- Step 17 ----
void WalkToHotPoint() {
    // Disarming stops a held button from restarting the walk next frame. If a person is near the
    // hero, the macros are still interrupted but no walk starts.
    clickArmed = 0;
    InterruptMacros(-1);
    if (IsPersonNearHero()) return;
    steppingAside = 0;
    StartPathWalk(hotPointX, hotPointY);
}

void ClickDispatchStep(bool panelWasOpen) {
    const int16_t action = currentAction;
    // If the action panel was open before step 14, the click belongs to the panel, and the remark
    // and held-item handling below are skipped as well.
    if (!mouseLeft.load() || panelWasOpen || !clickArmed || !pointerActive || heroTurning ||
        action == ACTION_SCROLL_LEFT || action == ACTION_SCROLL_RIGHT)
        return;
    if (!inputLockedByMacro) {
        // A click on "WALKAREA" belongs to that area: no sprite test, no walk.
        if (!ClickArea(hotPointX, hotPointY) && !walkRequested && !ClickSprite() && walkAllowed &&
            FindWalkTriangle(hotPointX, hotPointY, 0) != 0 && currentAction == 0 && !dialogActive)
            WalkToHotPoint();
    }
    // These run even while a macro locks input. A click with a held item that started no item
    // macro puts the item back.
    if (defaultRemarkPending && !itemMacroStarted) {
        SayDefaultRemark();
    } else {
        defaultRemarkPending = 0;
        if (itemInUse && !itemMacroStarted) {
            AddCursorItemToInventory();
            clickArmed = 0;
        }
    }
}

// ---- Step 20 ----
void InterfaceLockStep() {
    // Hides the pointer once when a macro takes over, outside dialog and item taking. The first
    // frame after the lock ends resets the action cursor.
    if (inputLockedByMacro && pointerActive && !dialogActive && !itemTakingActive) {
        pointerActive = 0;
        HideSprite(cursorLayer);
        HideSprite(heldItemLayer);
        if (actionPanelOpen) HideInterfaceSprites();
        cursorInactive = 1;
    } else if (!inputLockedByMacro && !pointerActive) {
        itemTakingActive = 0;
        ResetActionCursor();
    }
}

// ---- Step 22 ----
void NoControlScrollStep() {
    if (!noControlScene || !pointerActive) return;
    const int32_t mx = mouseX.load(), scroll = sceneScrollX.load();
    // The scroll direction is only set here, never cleared; the trigger bands are 20 px from each
    // edge.
    if (mx < scroll + 20) scrollDirection.store(-1);
    else if (mx > scroll + 620) scrollDirection.store(1);
}

// ---- Step 23 ----
void DialogueChoiceStep() {
    if (dialogActive && clickArmed) SpeakChosenDialogueLine();
}

// ---- Step 25 ----
void PendingLoadStep() {
    if (!loadRequested) return;
    MakeMusicPath(musicPath, "TR02-22.PMS");
    // "%s" copies the name, truncated to MUSIC_NAME_SIZE.
    std::snprintf(musicTrackName, MUSIC_NAME_SIZE, "%s", "TR02-22.PMS");
    currentAction = 0;
    ResetActionCursor();
    HideSprite(heldItemLayer);
    loadRequested = 0;
    LoadGameAction();
    if (!LeaveForLoadOrNewGame()) {
        // Cancelled: the game goes on in the first scene, but that scene was
        // only entered to offer the load; its autosave (step 28, this same
        // frame) would replace the player's game with a fresh start.
        autosaveDone = 1;
    }
}

// ---- Step 26 ----
void InGameMenuStep() {
    // F4 counts while held, and Alt held as well blocks it, so Alt+F4 does not open the menu.
    // menuAfterFilm opens the menu without the key checks.
    const bool key = Held(SCAN_F4) && !Held(SCAN_ALT) && DialogKeysAllowed(false);
    if (!key && !menuAfterFilm) return;
    pointerActive = 1;
    menuAfterFilm = 0;
    ToggleEffectChannelsPause();
    RunInGameMenu();
}

// ---- Step 27 ----
void InventoryStep() {
    if (Pressed(SCAN_F1) || mouseMiddle.load() || (mouseRight.load() && itemInUse) ||
        TakeInventoryRequest() || InventoryScreenRequested())
        RunInventoryScreen();
}

// ---- Step 28 ----
void AutosaveStep() {
    if (autosaveDone) return;
    autosaveDone = 1;
    const std::string path = SaveGameDir() + autosaveName + (easyVersion ? ".svl" : ".sav");
    CopyTempSave(path.c_str());
}

}  // namespace

// Reads fixed digit fields inside the last 20 characters: 4 at 0, then 2 each at 5, 8, 11 and 14.
// The characters between the fields and the last four are not checked. Any non-digit in a field
// gives -1.
int64_t QuickLoadKey(const char* fileName) {
    const size_t len = std::strlen(fileName);
    if (len < 20) return -1;
    const char* t = fileName + len - 20;
    auto num = [&](int at, int n, int64_t& out) {
        out = 0;
        for (int i = 0; i < n; ++i) {
            const char c = t[at + i];
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    int64_t y, mo, d, h, mi;
    if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi)) return -1;
    // Month weight 43200 is 30 days of minutes and year weight 525600 is 365 days, so later times
    // give larger keys.
    return (y - 1900) * 525600 + mo * 43200 + d * 1440 + h * 60 + mi;
}

int PickQuickLoad(const char* const* names, int count) {
    int best = -1;
    int64_t bestKey = -1;
    for (int i = 0; i < count; ++i) {
        const int64_t k = QuickLoadKey(names[i]);
        // The strict comparison keeps the first of equal keys. A name without a date (-1) never
        // beats the start value, so the result stays -1 when no name holds one.
        if (k > bestKey) {
            bestKey = k;
            best = i;
        }
    }
    return best;
}

bool RunFrame() {
    // 1, 2.
    MarkTime();
    UpdateCursorHotPoint();
    AnimateCursor();
    // 3, 4, 5, 6.
    KeepHeroCopy();
    ClearStoppedChannels();
    CaptionFadeStep();
    MoveHeldItemFrame();
    IdleStep();
    // 7 - 12: hot keys.
    CtrlYStep();
    QuickSaveStep();
    QuickCaptionStep();
    QuickLoadStep();
    QuitStep();
    SaveLoadKeysStep();
    // 13.
    if (talkTimer.load() == 0 && talkActive) HideTalkCaption();
    // 14: exit cursors, Esc, the right button and the action panel.
    const bool panelWasOpen = actionPanelOpen != 0;
    InterfacePanelStep();
    // 15 - 20.
    RunPeriodicMacros();
    ScrollCursorStep();
    ClickDispatchStep(panelWasOpen);
    // Released-button frames re-arm the click.
    if (!mouseLeft.load()) clickArmed = 1;
    StepActiveMacros(worldFrozen.load() != 0);
    InterfaceLockStep();
    // 21.
    if (sceneChangePending) return false;
    // 22 - 28.
    NoControlScrollStep();
    DialogueChoiceStep();
    HeroAndBlinkPass();
    ActorPasses();
    PendingLoadStep();
    InGameMenuStep();
    InventoryStep();
    AutosaveStep();
    // 29.
    ++frameCounter;
    if (quitRequested.load() || PumpMessages()) return false;
    // Waits until frameWaitMs have passed since the mark of step 1.
    WaitSinceMark(uint32_t(frameWaitMs));
    return true;
}

void RunFrameLoop() {
    // Cleared so that the first frame cannot read a scroll stop left over from an earlier loop.
    lastScrolling = 0;
    while (RunFrame()) {
    }
}

namespace {

// The modules the frame loop drives, to their start values.
void ResetFlowModules() {
    ResetHotSpots();
    cursorHidden = 0;
    ResetHero();
    ResetHeroPass();
    heroShownInScene = 0;
    ResetActors();
    ResetPasses();
    ResetSceneFilmPlayer();
    talkActive = dialogActive = captionState = 0;
    captionStripUp = 0;
    ResetInterface();
    ResetInventory();
    ResetMenus();
}

}  // namespace

void ResetGameFlow() {
    firstSession = 1;
    sceneDataPakOpen = 0;
    loadRequested = 0;
    heldItemLayer = NO_SPRITE;
    sceneChangePending = gameOver = filmRequested = 0;
    filmName[0] = filmSecondName[0] = 0;
    restoreHeroPosition = 0;
    noControlScene = 0;
    saveAllowed = 1;
    quitToClosingScene = quitConfirmed = menuAfterFilm = 0;
    pointerActive = 0;
    clickArmed = 1;
    idleFrames = quickCaptionShown = 0;
    autosaveDone = 0;
    frameCounter = 0;
    frameWaitMs = FRAME_WAIT_MS;
    // The bindings are dropped; keys read as up until they are set again.
    frameKeyboard = FrameKeyboard{};
    lastScrolling = 0;
    ResetFlowModules();
}
