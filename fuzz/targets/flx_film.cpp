// The main menu's FLX animation: its header, then every chunk stepped
// through twice (the menu starts again after the last frame).
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "game/MainMenu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MENU_FLX_BYTES) return 0;  // the menu does not load a larger member
    // The work buffers are the menu's sizes, made once; the file is held in
    // a buffer of its own size, so that a read past the member is caught.
    static std::vector<uint8_t> unpack(MENU_FLX_UNPACK_BYTES);
    static std::vector<uint8_t> picture(MENU_ANIM_BYTES);
    std::vector<uint8_t> flx = fuzz::Bytes(data, size);
    ResetMainMenu();
    std::memset(picture.data(), 0, picture.size());
    menuFlx = flx.data();
    menuFlxUnpack = unpack.data();
    menuAnimPicture = reinterpret_cast<Picture*>(picture.data());
    menuFlxSize = uint32_t(size);
    MenuAnimStart();
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t i = 0; i < 300 && animFrame < animFrameCount; ++i) MenuAnimStep();
        animPos = FLX_HEADER_BYTES;
        animFrame = 0;
    }
    // Not the menu's to free.
    menuFlx = menuFlxUnpack = nullptr;
    menuAnimPicture = nullptr;
    ResetMainMenu();
    return 0;
}
