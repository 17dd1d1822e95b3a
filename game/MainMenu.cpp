#include "game/MainMenu.h"

std::atomic<uint16_t> menuReady{0};
std::atomic<uint16_t> presentSync{0};
std::atomic<uint32_t> menuDrawEnabled{0};
uint16_t menuSoundOn = 0;
std::atomic<uint16_t> animDelay{0};
uint32_t animFrame = 0;
uint16_t animFrameCount = 0;
uint32_t animPos = FLX_HEADER_BYTES;
std::atomic<uint16_t> blinkCount{0};
std::atomic<uint16_t> blinkVisible{0};
std::atomic<uint16_t> tiltCount{0};
std::atomic<uint16_t> tilt{0};
std::atomic<int32_t> lastMouseX{0};
std::atomic<const Picture*> pointerPicture{nullptr};
Picture* menuScreenPicture = nullptr;
Picture* menuLogoPicture = nullptr;
Picture* menuAnimPicture = nullptr;
Picture* menuBlinkPicture = nullptr;
Picture* menuLoadingPicture = nullptr;
Picture* menuPointerPictures[MENU_POINTER_PICTURES] = {};
uint8_t* menuFlx = nullptr;
uint32_t menuFlxSize = 0;
int32_t menuPak = -1;

int32_t MainMenu(int32_t, const void*, PumpCallback) { return MENU_NEW_GAME; }
void MenuLoadAssets() {}
void MenuTimerTick() {}
void MenuFrameHook() {}
void MenuAnimStep() {}
void MusicStartFaded(const char*, const char*, int16_t, int16_t) {}
void MusicFadeOut(int16_t) {}
void ScreenBufferInit() {}
void ScreenDissolveIn() {}
void ScreenWipeOut() {}
void ScreenWipeOutOnQuit() {}
bool FlxHeaderFits(const uint8_t*, size_t) { return false; }
void ResetMainMenu() {}
