// The main menu: the logos, the title picture with its animation, blinking
// picture and tilting pointer, the menu music, and the translucent window
// with Intro, Start, Load and Quit. Also the screen fades it uses, and the
// menu's way of starting and fading music on channel 5.
//
// FLX animation (little-endian): a 20-byte header (u16 frame count at 4,
// width at 6, height at 8), then chunks {u8 type, 1 byte, u32 length from
// the type byte, payload}: 4 palette of 256 RGB565 words at 6, 2 a packed
// frame delta at 6, 1 a frame delta at 2; other types are skipped.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/Pixels.h"
#include "engine/Shell.h"

constexpr int32_t MENU_QUIT = 1;
constexpr int32_t MENU_NEW_GAME = 2;
constexpr int32_t MENU_LOAD_GAME = 3;

constexpr uint32_t MENU_FLX_BYTES = 830000;
constexpr uint32_t MENU_FLX_UNPACK_BYTES = 400000;
constexpr uint32_t MENU_SCREEN_BYTES = 1230000;
constexpr uint32_t MENU_LOGO_BYTES = 614404;
constexpr uint32_t MENU_ANIM_BYTES = 66000;
constexpr uint32_t MENU_POINTER_BYTES = 1000;
constexpr uint32_t MENU_DISC_BYTES = 1800;
constexpr int MENU_POINTER_PICTURES = 9;
constexpr int MENU_DISC_PICTURES = 40;
constexpr uint32_t FLX_HEADER_BYTES = 20;

constexpr int16_t MENU_WINDOW_X = 205, MENU_WINDOW_Y = 190, MENU_WINDOW_W = 230, MENU_WINDOW_H = 235;
constexpr int16_t MENU_ANIM_X = 309, MENU_ANIM_Y = 39;
constexpr int16_t MENU_BLINK_X = 0, MENU_BLINK_Y = 323;
constexpr int16_t MENU_LOADING_X = 215, MENU_LOADING_Y = 200;

extern std::atomic<uint16_t> menuReady;
extern std::atomic<uint16_t> presentSync;
extern std::atomic<uint32_t> menuDrawEnabled;
extern uint16_t menuSoundOn;
extern uint16_t inMainMenu;  // 1 while the main menu runs
extern std::atomic<uint16_t> animDelay;
extern uint32_t animFrame;
extern uint16_t animFrameCount;
extern uint32_t animPos;
extern std::atomic<uint16_t> blinkCount;
extern std::atomic<uint16_t> blinkVisible;
extern std::atomic<uint16_t> tiltCount;
extern std::atomic<uint16_t> tilt;
extern std::atomic<int32_t> menuLastMouseX;
extern std::atomic<const Picture*> menuPointerPicture;

// The menu's pictures (valid while the menu runs).
extern Picture* menuScreenPicture;
extern Picture* menuLogoPicture;
extern Picture* menuAnimPicture;
extern Picture* menuBlinkPicture;
extern Picture* menuLoadingPicture;
extern Picture* menuPointerPictures[MENU_POINTER_PICTURES];
extern uint8_t* menuFlx;
extern uint8_t* menuFlxUnpack;  // MENU_FLX_UNPACK_BYTES, a packed frame unpacked
extern uint32_t menuFlxSize;
extern int32_t menuPak;

// 1 quit, 2 new game, 3 load game. window is not used (the game has one).
int32_t MainMenu(int32_t soundOn, const void* window, PumpCallback idle);
void MenuLoadAssets();
void MenuTimerTick();
void MenuFrameHook();
// The animation from the start of menuFlx (menuFlxSize bytes): its header
// read into menuAnimPicture's size, or the animation left off.
void MenuAnimStart();
void MenuAnimStep();
void MusicStartFaded(const char* path, const char* name, int16_t fadeOutStep, int16_t fadeInStep);
void MusicFadeOut(int16_t step);
void ScreenBufferInit();
void ScreenDissolveIn();
void ScreenWipeOut();
void ScreenWipeOutOnQuit();

// True when the FLX data holds a header that the menu can play (frame count,
// a width and height whose picture fits the animation buffer).
bool FlxHeaderFits(const uint8_t* flx, size_t size);

// Tests: every state value as at program start (buffers freed).
void ResetMainMenu();
