#include "game/ProgramBindings.h"

#include "engine/Crash.h"
#include "engine/Display.h"
#include "engine/FileDialog.h"
#include "engine/Fonts.h"
#include "engine/Gui.h"
#include "engine/Input.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "game/AvxPlayer.h"
#include "game/GameFlow.h"
#include "game/HotSpotBinding.h"
#include "game/Interface.h"
#include "game/Inventory.h"
#include "game/MainMenu.h"
#include "game/Menus.h"
#include "game/SceneCommands.h"
#include "game/SceneStateCommands.h"
#include "game/StoryCommands.h"
#include "game/WorldCommands.h"
#include "platform/MessageBox.h"
#include "scene/Cursor.h"
#include "scene/DialogChoice.h"
#include "scene/FilmPlayer.h"
#include "scene/Hero.h"
#include "scene/HotSpots.h"
#include "script/Compiler.h"
#include "script/Executor.h"
#include "sound/Device.h"
#include "sound/Effects.h"

// Left empty on purpose (their null is the game's behaviour):
// - fatalExitHook, pathTickSource, randomSource, resourceReadHook,
//   sceneLoadStepHook and storyServices: seams for tests; null runs the real
//   exit, clock, random numbers and routines, and reports nothing.
// - interfaceFlags.inventoryStripOpen: the play screen has no inventory strip;
//   the inventory is a modal screen of its own (game/Interface).
// afterPresentHook, surfacesRestoredHook and fatalShutdownHook are set by the
// shell's own start-up (StartProgram).
void BindProgram() {
    shellHooks.initSound = [](PumpCallback pump, uint32_t rate) { return InitSound(nullptr, pump, rate); };
    shellHooks.shutdownSound = ShutdownSound;
    shellHooks.pauseAllChannels = [](int32_t mode) { PauseAllChannels(static_cast<uint16_t>(mode)); };
    shellHooks.startGameSession = StartGameSession;
    // The input layer and its keyboard; without a keyboard the game runs on
    // the mouse alone, so both results are ignored.
    shellHooks.initInput = [](PumpCallback pump) {
        InitInput(pump);
        InitKeyboard();
    };
    shellHooks.shutdownInput = ShutdownInput;
    shellHooks.acquireInput = [](int32_t mode) { AcquireInput(static_cast<uint16_t>(mode)); };
    frameKeyboard.keyPressedOnce = [](uint8_t scan) { return KeyPressedOnce(scan) != 0; };
    frameKeyboard.isKeyDown = [](uint8_t scan) { return IsKeyDown(scan) != 0; };
    shellHooks.drawCursor = DrawCursor;
    shellHooks.installCrashHandler = InstallCrashHandler;
    shellHooks.guiInit = GuiInit;
    // Windows take a click where the drawn pointer points: the game's cursor
    // at its mode's hot point; the main menu draws its pointer from the mouse.
    guiPointerHotPoint = [](int32_t& x, int32_t& y) {
        if (inMainMenu) return;
        int32_t dx = 0, dy = 0;
        CursorHotPointOffset(dx, dy);
        x += dx;
        y += dy;
    };
    shellHooks.mainMenu = [](int32_t soundOk, PumpCallback pump) { return MainMenu(soundOk, nullptr, pump); };
    shellHooks.filmPresentFrame = FilmPresentFrame;
    shellHooks.fileDialogOpen = FileDialogOpen;

    // 'M' typed last shows each command as the scene's macros compile.
    macroCompileTraceHook = [](const char* macroName, const char* keyword) {
        if (GetLastChar() == 'M') DrawDebugText(10, 40, "%s ---> %s", macroName, keyword);
    };
    // The report of an unknown command, on screen, then a key.
    executorServices.printAt = [](int16_t x, int16_t y, const char* text) { PrintAt(x, y, "%s", text); };
    executorServices.waitForChar = WaitForChar;
    executorServices.sceneSoundStillPlaying = SceneSoundStillPlaying;
    // The sound layer asks with a channel lock held, also on its refill
    // thread: the box goes to the main thread and nobody waits for it.
    soundMessageBox = [](const char* caption, const char* text) {
        platform::PostMessageBox(text, caption, platform::MB_OK);
    };
    BindMenus();
}

void RegisterGameCommands() {
    RegisterSceneCycleCommands();
    RegisterStoryCommands();
    RegisterWorldCommands();
    RegisterSceneStateCommands();
}

void BindSessionModules() {
    BindHotSpotsToGame();
    BindTalkToGame();
    BindInterfaceToGame();
    interfaceFlags.aboutBoxOpen = &menuPointerOn;
    interfaceFlags.nameCaptionShown = &captionShowsName;
    // The scroll cursors' walks close the action panel.
    heroFlowHooks.hideInterfaceSprites = HideInterfaceSprites;
    // The held item frame is hidden with the cursor while a film plays.
    filmHideHeldItem = [] {
        if (heldItemLayer != NO_SPRITE) HideSprite(heldItemLayer);
    };
}
