// The NoltBelvari program: binds the layers that exist to the shell and runs it.
#include "engine/Crash.h"
#include "engine/Display.h"
#include "engine/FileDialog.h"
#include "engine/Gui.h"
#include "engine/Input.h"
#include "engine/Shell.h"
#include "game/AvxPlayer.h"
#include "game/GameFlow.h"
#include "game/MainMenu.h"
#include "game/Menus.h"
#include "scene/Cursor.h"
#include "script/Compiler.h"
#include "sound/Device.h"

int main() {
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
    shellHooks.drawCursor = DrawCursor;
    // 'M' typed last shows each command as the scene's macros compile.
    macroCompileTraceHook = [](const char* macroName, const char* keyword) {
        if (GetLastChar() == 'M') DrawDebugText(10, 40, "%s ---> %s", macroName, keyword);
    };
    frameKeyboard.isKeyDown = [](uint8_t scan) { return IsKeyDown(scan) != 0; };
    shellHooks.installCrashHandler = InstallCrashHandler;
    BindMenus();
    shellHooks.guiInit = GuiInit;
    shellHooks.mainMenu = [](int32_t soundOk, PumpCallback pump) { return MainMenu(soundOk, nullptr, pump); };
    shellHooks.filmPresentFrame = FilmPresentFrame;
    shellHooks.fileDialogOpen = FileDialogOpen;
    return WinMain();
}
