// The main menu's FLX animation: its header, then every chunk stepped
// through twice (the menu starts again after the last frame).
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "game/MainMenu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MENU_FLX_BYTES) return 0;  // the menu does not load a larger member
    ResetMainMenu();
    menuFlx = static_cast<uint8_t*>(std::calloc(MENU_FLX_BYTES, 1));
    menuFlxUnpack = static_cast<uint8_t*>(std::calloc(MENU_FLX_UNPACK_BYTES, 1));
    menuAnimPicture = static_cast<Picture*>(std::calloc(MENU_ANIM_BYTES, 1));
    if (size) std::memcpy(menuFlx, data, size);
    menuFlxSize = uint32_t(size);
    MenuAnimStart();
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t i = 0; i < 300 && animFrame < animFrameCount; ++i) MenuAnimStep();
        animPos = FLX_HEADER_BYTES;
        animFrame = 0;
    }
    ResetMainMenu();
    return 0;
}
