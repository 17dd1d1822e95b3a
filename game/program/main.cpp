// The NoltBelvari program: binds the layers that exist to the shell and runs it.
#include "engine/Shell.h"
#include "game/GameFlow.h"
#include "sound/Device.h"

int main() {
    shellHooks.initSound = [](PumpCallback pump, uint32_t rate) { return InitSound(nullptr, pump, rate); };
    shellHooks.shutdownSound = ShutdownSound;
    shellHooks.pauseAllChannels = [](int32_t mode) { PauseAllChannels(static_cast<uint16_t>(mode)); };
    shellHooks.startGameSession = StartGameSession;
    // Still to bind as their layers arrive: installCrashHandler, initInput,
    // shutdownInput, acquireInput (input), guiInit (GUI), mainMenu (main
    // menu), drawCursor, filmPresentFrame, fileDialogOpen. Without a main
    // menu the shell starts a new game.
    return WinMain();
}
