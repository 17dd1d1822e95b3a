/*
 * Runs the title-screen menu from a wipe to black until the player picks new game, load or quit.
 * MainMenu allocates every buffer, points the compositor at the menu screen picture, and loads the
 * title, blink, pointer, disc and loading pictures plus the FLX animation from MENU.PAK. It then
 * shows the logos, dissolves in the title, starts the music and fades in a GUI window with four
 * buttons. While it polls that window, MenuTimerTick runs from a timer slot and MenuFrameHook runs
 * after each present, and both share the atomic counters below. Teardown must drop the sprites and
 * clear the compositor's pointers before FreeMenuBuffers releases the pictures they read.
 */
#include "game/MainMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Compositor.h"
#include "engine/Display.h"
#include "engine/Drawing.h"
#include "engine/Files.h"
#include "engine/Gui.h"
#include "engine/GuiPoll.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Sprites.h"
#include "engine/Timers.h"
#include "sound/Buffering.h"
#include "sound/Device.h"
#include "sound/Music.h"

// 1 only while the window is up and idle: blink counting and animation stepping wait on it, and it
// is cleared around the intro message box and both window fades.
std::atomic<uint16_t> menuReady{0};
// Handshake with MenuFrameHook: FadeWindow sets it to a nonzero value, and the hook presents the
// window and sets it back to 0.
std::atomic<uint16_t> presentSync{0};
// MenuTimerTick and MenuFrameHook do nothing while this is 0; MainMenu sets it once the buffers
// and assets are ready.
std::atomic<uint32_t> menuDrawEnabled{0};
uint16_t menuSoundOn = 0;
uint16_t inMainMenu = 0;
// Counted down by the timer tick while the menu is ready; the frame hook steps the animation only
// at 0 and then sets it to 3.
std::atomic<uint16_t> animDelay{0};
uint32_t animFrame = 0;
uint16_t animFrameCount = 0;
// Byte offset of the next FLX chunk in menuFlx; a rewind puts it just past the header.
uint32_t animPos = FLX_HEADER_BYTES;
// Timer ticks of the blink cycle: at 6 the blink picture turns visible, and at 12 it is hidden and
// the count starts again, so it shows for 6 of every 12 counted ticks.
std::atomic<uint16_t> blinkCount{0};
std::atomic<uint16_t> blinkVisible{0};
// Ticks since the last tilt check, which happens on every 7th tick.
std::atomic<uint16_t> tiltCount{0};
// Index 0..8 into menuPointerPictures, moved by the mouse's horizontal motion.
std::atomic<uint16_t> tilt{0};
std::atomic<int32_t> menuLastMouseX{0};
std::atomic<const Picture*> menuPointerPicture{nullptr};
Picture* menuScreenPicture = nullptr;
Picture* menuLogoPicture = nullptr;
Picture* menuAnimPicture = nullptr;
Picture* menuBlinkPicture = nullptr;
Picture* menuLoadingPicture = nullptr;
Picture* menuPointerPictures[MENU_POINTER_PICTURES] = {};
uint8_t* menuFlx = nullptr;
uint8_t* menuFlxUnpack = nullptr;
uint32_t menuFlxSize = 0;
// -1 while no archive is open; every loader checks it first.
int32_t menuPak = -1;

namespace {

constexpr uint32_t BLINK_BYTES = 614404;    // at most a full-screen picture
constexpr uint32_t LOADING_BYTES = 614404;
// A 4-byte picture header and 2 bytes per pixel of the window: 4 + 2 x 230 x 235 = 108104 bytes.
constexpr uint32_t SAVED_WINDOW_BYTES = 4 + 2u * MENU_WINDOW_W * MENU_WINDOW_H;
constexpr uint16_t SCREEN_FILL = 51400;     // every byte 200

uint8_t* discPictures = nullptr;  // forty slots, read and kept as the game does
Picture* savedWindow = nullptr;
// Colours set by type-4 chunks and used by every later frame delta; MenuAnimStart does not reset
// it, so a rewind keeps the last palette read.
uint16_t animPalette[256] = {};
// Once set, MenuAnimStep returns at once until MenuAnimStart or ResetMainMenu clears it.
bool animBroken = false;
// The caller's pump; a nonzero result from it ends fades, waits and the menu loop.
PumpCallback menuIdle = nullptr;
// GUI window index, 0 while no window is open.
uint16_t menuWindow = 0;
uint16_t pointerSprite = NO_SPRITE, blinkSprite = NO_SPRITE, animSprite = NO_SPRITE, loadingSprite = NO_SPRITE;
// Makes the windowed-mode pointer test run on every third timer tick.
std::atomic<uint32_t> cursorTestCount{0};

// Little-endian reads, as the FLX format stores its fields.
uint32_t Rd32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Rd16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Zeroed memory in whole 4-byte units, so 1001 bytes gets 251 units (1004 bytes), and a fresh
// picture's header reads 0 x 0.
template <class T>
T* Allocate(size_t bytes) {
    return static_cast<T*>(std::calloc((bytes + 3) / 4, 4));
}
// Frees and nulls, so a second FreeMenuBuffers call only frees null pointers.
template <class T>
void Release(T*& p) {
    std::free(p);
    p = nullptr;
}

// 0, meaning keep going, when no pump was given.
int32_t Idle() { return menuIdle ? menuIdle() : 0; }

// A 16-bit picture member into a buffer of cap bytes. A member that is too
// large or whose header claims more pixels than it holds is not used: the
// picture stays empty (0 x 0).
bool LoadPicture(const char* name, Picture* dest, uint32_t cap) {
    // Empty first, so every early return leaves a 0 x 0 picture.
    dest->width = dest->height = 0;
    if (menuPak < 0) return false;
    const int32_t size = GetPakFileSize(menuPak, name);
    if (size < 4 || uint32_t(size) > cap) return false;
    if (LoadPakFile(menuPak, name, dest, cap) < 0) {
        dest->width = dest->height = 0;
        return false;
    }
    // The width and height in the loaded header must not need more bytes than the member actually
    // held.
    if (PictureBytes(dest->width, dest->height) > uint32_t(size)) {
        dest->width = dest->height = 0;
        return false;
    }
    return true;
}

bool FullScreenPicture(const Picture* p) { return p->width == VIEW_WIDTH && p->height == VIEW_HEIGHT; }

void DrawPicture(const Picture* p) {
    DisplayLockGuard lock;
    DrawPictureToScreen(0, 0, p);
}

// Clears only the pixels of a full view-sized picture and leaves its header as it is.
void ClearToBlack(Picture* p) { std::memset(p->pixels, 0, size_t(VIEW_WIDTH) * VIEW_HEIGHT * 2); }

// One logo: faded in from black, held, faded out to black.
void ShowLogo(const char* name) {
    // A missing logo, or one not the size of the view, is skipped.
    if (!LoadPicture(name, menuLogoPicture, MENU_LOGO_BYTES) || !FullScreenPicture(menuLogoPicture)) return;
    // Fade-in: the screen starts black and each of 32 steps moves it toward the logo.
    // WaitSinceMark paces each step from its MarkTime, and a nonzero Idle ends the loop early.
    ClearToBlack(menuScreenPicture);
    for (int i = 0; i < 32; ++i) {
        MarkTime();
        FadeStepToward(menuLogoPicture, menuScreenPicture);
        DrawPicture(menuScreenPicture);
        if (Idle()) break;
        WaitSinceMark(50);
    }
    WaitMs(500);
    // Fade-out: the logo itself is moved toward the black screen picture and drawn.
    ClearToBlack(menuScreenPicture);
    for (int i = 0; i < 32; ++i) {
        MarkTime();
        FadeStepToward(menuScreenPicture, menuLogoPicture);
        DrawPicture(menuLogoPicture);
        if (Idle()) break;
        WaitSinceMark(30);
    }
}

// The window faded in (t rising) or out over the title picture.
void FadeWindow(bool in) {
    if (!menuWindow) return;
    GuiWindow& w = guiWindows[menuWindow];
    // Eleven steps, with t = 0, 3, ..., 30 on the way in and 30 down to 0 on the way out. Each
    // step repaints the sprites under the window into its pixels and then blends the saved window
    // over them at level t.
    for (int k = 0; k <= 10; ++k) {
        const int t = in ? 3 * k : 30 - 3 * k;
        // Screen updates are held off so no frame shows the half-built window.
        screenUpdateEnabled.store(0);
        RedrawSpritesInRect(MENU_WINDOW_X, MENU_WINDOW_Y, MENU_WINDOW_W, MENU_WINDOW_H, 16, 0, 0, MENU_WINDOW_W,
                            w.pixels, -1);
        DrawPictureTranslucent(int16_t(t), savedWindow, w.pixels);
        screenUpdateEnabled.store(1);
        // Always at least 1 (t + 2 in, t + 1 out), so the frame hook sees a request even at t = 0.
        presentSync.store(uint16_t(t + (in ? 2 : 1)));
        // Until the frame hook has presented it (a display that never
        // presents does not hold the menu up for long).
        for (int polls = 0; presentSync.load() != 0 && polls < 1000; ++polls)
            if (Idle()) return;
        presentSync.store(0);
    }
}

// Keeps the window's fully drawn look, which FadeWindow blends at each level; called again before
// the fade-out so that the fade shows the window's latest state.
void SaveWindowPixels() {
    if (!menuWindow || !savedWindow) return;
    savedWindow->width = MENU_WINDOW_W;
    savedWindow->height = MENU_WINDOW_H;
    std::memcpy(savedWindow->pixels, guiWindows[menuWindow].pixels, size_t(MENU_WINDOW_W) * MENU_WINDOW_H * 2);
}

// The title picture into the screen picture (through the logo buffer, so a
// picture of another size leaves the plain screen as it is).
void LoadTitle() {
    if (LoadPicture("NOLT2.BM", menuLogoPicture, MENU_LOGO_BYTES) && FullScreenPicture(menuLogoPicture))
        std::memcpy(menuScreenPicture, menuLogoPicture, PictureBytes(VIEW_WIDTH, VIEW_HEIGHT));
}

// menuFlxSize back to 0, so the animation loop finds no data to walk.
void FreeMenuBuffers() {
    Release(menuFlx);
    Release(menuFlxUnpack);
    Release(menuScreenPicture);
    Release(menuLogoPicture);
    Release(menuAnimPicture);
    Release(menuBlinkPicture);
    Release(menuLoadingPicture);
    for (Picture*& p : menuPointerPictures) Release(p);
    Release(discPictures);
    Release(savedWindow);
    menuFlxSize = 0;
}

void DropMenuSprites() {
    // The sprites point into the menu's buffers: they go before the buffers do.
    for (uint16_t* id : {&pointerSprite, &blinkSprite, &animSprite, &loadingSprite}) {
        if (*id != NO_SPRITE) DropSprite(*id);
        *id = NO_SPRITE;
    }
}

}  // namespace

// At least the 20-byte header, a nonzero frame count, width and height, and a frame picture that
// fits MENU_ANIM_BYTES.
bool FlxHeaderFits(const uint8_t* flx, size_t size) {
    if (!flx || size < FLX_HEADER_BYTES) return false;
    const uint16_t frames = Rd16(flx + 4), w = Rd16(flx + 6), h = Rd16(flx + 8);
    return frames > 0 && w > 0 && h > 0 && PictureBytes(w, h) <= MENU_ANIM_BYTES;
}

// Every pixel byte set to 200; the menu picture becomes both the screen and the backdrop the
// compositor draws from.
void ScreenBufferInit() {
    menuScreenPicture->width = VIEW_WIDTH;
    menuScreenPicture->height = VIEW_HEIGHT;
    std::memset(menuScreenPicture->pixels, 200, size_t(VIEW_WIDTH) * VIEW_HEIGHT * 2);
    screenPicture = menuScreenPicture;
    backdropPicture = menuScreenPicture;
}

// Each picture loads on its own, so a missing member leaves just that picture 0 x 0.
void MenuLoadAssets() {
    // Without the archive the menu is plain: its window still works.
    const std::string pak = std::string(dataDir) + "MENU.PAK";
    if (!FileExists(pak.c_str())) return;
    menuPak = OpenPak(pak.c_str(), nullptr);
    if (menuPak < 0) return;
    LoadTitle();
    LoadPicture("_SAMOCH1.BM", menuBlinkPicture, BLINK_BYTES);
    menuFlxSize = 0;
    const int32_t flxSize = GetPakFileSize(menuPak, "D1.FLX");
    // The size is kept only when the member fits and loads; otherwise it stays 0, and
    // MenuAnimStart turns the animation off.
    if (flxSize > 0 && uint32_t(flxSize) <= MENU_FLX_BYTES && LoadPakFile(menuPak, "D1.FLX", menuFlx, MENU_FLX_BYTES) >= 0)
        menuFlxSize = uint32_t(flxSize);
    char name[16];
    for (int i = 0; i < MENU_POINTER_PICTURES; ++i) {
        // WSK00.BM to WSK08.BM, one per tilt index.
        std::snprintf(name, sizeof name, "WSK%02d.BM", i);
        LoadPicture(name, menuPointerPictures[i], MENU_POINTER_BYTES);
    }
    for (int i = 0; i < MENU_DISC_PICTURES; ++i) {
        std::snprintf(name, sizeof name, "CD%02d.BM", i);
        // CD00.BM onward, each into its own MENU_DISC_BYTES slot of one block.
        LoadPicture(name, reinterpret_cast<Picture*>(discPictures + size_t(i) * MENU_DISC_BYTES), MENU_DISC_BYTES);
    }
    LoadPicture("LADEN.BM", menuLoadingPicture, LOADING_BYTES);
}

void MenuAnimStart() {
    animFrame = 0;
    animPos = FLX_HEADER_BYTES;
    animBroken = false;
    animFrameCount = 0;
    // Starts at 0 x 0, so with a bad header the animation sprite is never shown.
    menuAnimPicture->width = menuAnimPicture->height = 0;
    if (FlxHeaderFits(menuFlx, menuFlxSize)) {
        animFrameCount = Rd16(menuFlx + 4);
        menuAnimPicture->width = Rd16(menuFlx + 6);
        menuAnimPicture->height = Rd16(menuFlx + 8);
    } else {
        animBroken = true;
    }
}

// Decodes exactly one frame per call. It walks chunks from animPos, and each length counts from
// the type byte, so animPos + len is the next chunk. Palette and unknown chunks are consumed and
// the walk goes on. The first type-1 or type-2 chunk is decoded, counted and shown, and the call
// returns. Example: a type-4 chunk at 20 with length 530 reads the palette from bytes 26..537 and
// moves animPos to 550.
void MenuAnimStep() {
    if (animBroken || !menuAnimPicture) return;
    const Picture* pic = menuAnimPicture;
    while (animPos < menuFlxSize && menuFlxSize - animPos >= 6) {
        const uint8_t* c = menuFlx + animPos;
        const uint8_t type = c[0];
        const uint32_t len = Rd32(c + 2);
        // A length below 6 cannot hold the chunk's own header, and one past the end of the data
        // cannot be trusted.
        if (len < 6 || len > menuFlxSize - animPos) {
            animBroken = true;  // a damaged file: the picture stays as it is
            return;
        }
        animPos += len;
        if (type == 4) {
            // A palette chunk shorter than 6 + 512 bytes is skipped and the previous palette
            // stays.
            if (len >= 6 + 512)
                for (int i = 0; i < 256; ++i) animPalette[i] = Rd16(c + 6 + 2 * i);
            continue;
        }
        if (type != 1 && type != 2) continue;
        const size_t pixels = size_t(pic->width) * pic->height;
        if (type == 2) {
            // Only a positive unpacked size is decoded; a failed unpack still counts as a frame.
            const int32_t n = UnpackRleBlock(c + 6, len - 6, menuFlxUnpack, MENU_FLX_UNPACK_BYTES);
            if (n > 0) DecodeFilmDelta(menuFlxUnpack, size_t(n), menuAnimPicture->pixels, pixels, animPalette);
        } else {
            // The delta's size field is the chunk length: it may run two bytes on.
            DecodeFilmDelta(c + 2, menuFlxSize - (animPos - len) - 2, menuAnimPicture->pixels, pixels, animPalette);
        }
        animFrame += 1;
        // The sprite is refreshed only while the menu is ready and the sprite exists.
        if (menuReady.load() == 1 && animSprite != NO_SPRITE) {
            DisplayLockGuard lock;
            MoveSprite(animSprite, MENU_ANIM_X, MENU_ANIM_Y, menuAnimPicture, 16.0f);
            ShowSprite(animSprite);
        }
        return;
    }
    // Reaching the end without a frame makes MenuFrameHook rewind to the header on its next step.
    animFrame = animFrameCount;  // the data ended early: start again next time
}

void MenuTimerTick() {
    if (!screenUpdateEnabled.load() || !menuDrawEnabled.load()) return;
    if (guiBusy.load() == 0 && menuReady.load() == 1) {
        // Blink and animation delay count only while the GUI is idle and the menu is ready.
        const uint16_t b = uint16_t(blinkCount.load() + 1);
        blinkCount.store(b);
        if (animDelay.load() > 0) animDelay.fetch_sub(1);
        if (b == 6) blinkVisible.store(1);
        if (b >= 12) {
            blinkVisible.store(0);
            blinkCount.store(0);
        }
    }
    const uint16_t tc = uint16_t(tiltCount.load() + 1);
    tiltCount.store(tc);
    // Every 7th tick the tilt moves one step toward the mouse's motion since the last check: right
    // raises it (at most 8), left lowers it (at least 0), and no motion drifts it one step toward
    // 4. Example: tilt 7 with a still mouse goes 6, then 5, then 4 over three checks.
    if (tc >= 7) {
        const int32_t x = mouseX.load(), last = menuLastMouseX.load();
        uint16_t t = tilt.load();
        if (x > last && t < 8) ++t;
        else if (x < last && t > 0) --t;
        else if (x == last && t != 4) t = t < 4 ? uint16_t(t + 1) : uint16_t(t - 1);
        tilt.store(t);
        menuLastMouseX.store(x);
        // A picture pointer that is null keeps the previous one.
        if (menuPointerPictures[t]) menuPointerPicture.store(menuPointerPictures[t]);
        tiltCount.store(0);
    }
    if (videoFlags == VIDEO_WINDOWED) {
        if (cursorTestCount.fetch_add(1) % 3 == 0) TestPointerInWindow();
    } else {
        hideSystemCursor.store(1);
    }
}

// Runs under the display lock after each present. It shows or hides the blink sprite only when the
// sprite's state differs from blinkVisible, and it steps the animation when the delay is used up.
// It answers a FadeWindow present request and keeps the pointer sprite on the mouse.
void MenuFrameHook() {
    if (!screenUpdateEnabled.load() || !menuDrawEnabled.load()) return;
    DisplayLockGuard lock;
    if (blinkSprite != NO_SPRITE && menuBlinkPicture && menuBlinkPicture->width > 0) {
        const int16_t i = FindSprite(blinkSprite);
        const bool want = blinkVisible.load() != 0;
        if (i >= 0 && (sprites[i].visible != 0) != want) want ? ShowSprite(blinkSprite) : HideSprite(blinkSprite);
    }
    if (guiBusy.load() == 0 && animDelay.load() == 0 && menuReady.load() == 1) {
        animDelay.store(3);
        // Past the last frame, or at the end of the data, it rewinds to the first chunk.
        if (animFrame >= animFrameCount) {
            animPos = FLX_HEADER_BYTES;
            animFrame = 0;
        }
        MenuAnimStep();
    }
    if (presentSync.load() != 0) {
        if (menuWindow) GuiPresentWindow(menuWindow);
        presentSync.store(0);
    }
    if (pointerSprite != NO_SPRITE) {
        const Picture* p = menuPointerPicture.load();
        // With the system cursor showing, or no usable pointer picture, the drawn pointer is
        // hidden.
        if (hideSystemCursor.load() == 0 || !p || p->width == 0) {
            const int16_t i = FindSprite(pointerSprite);
            if (i >= 0 && sprites[i].visible) HideSprite(pointerSprite);
        } else {
            MovePointerSprite(pointerSprite, int16_t(mouseX.load()), int16_t(mouseY.load()), p, 16.0f);
        }
    }
}

// Ramps channel 5 down from the music level in steps every 10 ms, at a channel volume twice the
// level, and then frees the channel. Example: level 10 with step 2 sets 20, 16, 12 and 8. A step
// of 0 or less frees the channel at once.
void MusicFadeOut(int16_t step) {
    if (!config.soundOn) return;
    if (step > 0) {
        for (int level = config.MusicVol; level > step; level -= step) {
            SetChannelVolume(5, 2 * level);
            WaitMs(10);
        }
    }
    FreeChannel(5);
}

// Only with menu sound on. The old music fades out first, and a missing file or a failed start
// leaves channel 5 silent.
void MusicStartFaded(const char* path, const char* /*name*/, int16_t fadeOutStep, int16_t fadeInStep) {
    if (!menuSoundOn) return;
    MusicFadeOut(fadeOutStep);
    // A menu without its music file stays silent instead of asking about it.
    if (!FileExists(path) || PlayStreamFile(5, path, 0, 0, MUSIC_STREAM_FLAGS, 44100, 127) != 0) return;
    // Starts silent and rises by fadeInStep every 10 ms; a quit request cuts the ramp short. It
    // always ends at the full 2 x MusicVol. Example: MusicVol 3 with step 1 sets 0, 2 and 4, then
    // 6.
    SetChannelVolume(5, 0);
    if (fadeInStep > 0) {
        for (int level = 0; level < config.MusicVol; level += fadeInStep) {
            SetChannelVolume(5, 2 * level);
            WaitMs(10);
            if (quitRequested.load()) break;
        }
    }
    SetChannelVolume(5, 2 * config.MusicVol);
}

void ScreenDissolveIn() {
    constexpr uint32_t n = uint32_t(VIEW_WIDTH) * VIEW_HEIGHT;
    for (uint32_t i = 0; i < n; ++i) {
        // Pixel order 49 i mod n, with the product taken in 64 bits; when 49 shares no factor with
        // n, each pixel is visited exactly once in a scattered order.
        const uint32_t k = uint32_t((uint64_t(49) * i) % n);
        const int16_t x = int16_t(k % VIEW_WIDTH), y = int16_t(k / VIEW_WIDTH);
        {
            // The lock is taken per pixel, so other drawing can run between pixels; every 6400
            // pixels the loop waits 5 ms.
            DisplayLockGuard lock;
            PutPixel(x, y, menuScreenPicture->pixels[k]);
        }
        if ((i + 1) % 6400 == 0) WaitMs(5);
    }
}

void ScreenWipeOut() {
    // Each round blacks row 2r from the top and its mirror row from the bottom, straight on the
    // draw surface at the view's x offset; nothing is drawn while there is no surface.
    for (int r = 0; r < 240; ++r) {
        {
            DisplayLockGuard lock;
            if (drawPixels)
                for (int row : {2 * r, VIEW_HEIGHT - 1 - 2 * r})
                    std::memset(drawPixels + size_t(row) * drawPitch + viewX.load(), 0, size_t(VIEW_WIDTH) * 2);
        }
        if (r % 6 == 5) WaitMs(5);
    }
    WaitMs(50);
}

void ScreenWipeOutOnQuit() { ScreenWipeOut(); }

int32_t MainMenu(int32_t soundOn, const void* /*window*/, PumpCallback idle) {
    menuIdle = idle;
    // Also sets config.soundOn, which MusicFadeOut checks, from the caller's argument.
    config.soundOn = uint16_t(soundOn);
    menuSoundOn = uint16_t(soundOn);
    inMainMenu = 1;
    MenuLoadTexts();
    ScreenWipeOut();

    menuFlx = Allocate<uint8_t>(MENU_FLX_BYTES);
    menuFlxUnpack = Allocate<uint8_t>(MENU_FLX_UNPACK_BYTES);
    menuScreenPicture = Allocate<Picture>(MENU_SCREEN_BYTES);
    menuLogoPicture = Allocate<Picture>(MENU_LOGO_BYTES);
    menuAnimPicture = Allocate<Picture>(MENU_ANIM_BYTES);
    menuBlinkPicture = Allocate<Picture>(BLINK_BYTES);
    menuLoadingPicture = Allocate<Picture>(LOADING_BYTES);
    for (Picture*& p : menuPointerPictures) p = Allocate<Picture>(MENU_POINTER_BYTES);
    discPictures = Allocate<uint8_t>(size_t(MENU_DISC_PICTURES) * MENU_DISC_BYTES);
    savedWindow = Allocate<Picture>(SAVED_WINDOW_BYTES);
    // If any of these allocations fails, everything that was got is freed and the menu answers
    // quit.
    if (!menuFlx || !menuFlxUnpack || !menuScreenPicture || !menuLogoPicture || !menuAnimPicture || !menuBlinkPicture ||
        !menuLoadingPicture || !discPictures || !savedWindow) {
        std::fprintf(stdout, "Nolt Belvari: out of memory for the main menu\n");
        FreeMenuBuffers();
        inMainMenu = 0;
        return MENU_QUIT;
    }

    // Must come after allocation and before the asset loads, since LoadTitle copies over this
    // picture.
    ScreenBufferInit();
    MenuLoadAssets();

    // A longer first delay before the animation's first step.
    animDelay.store(10);
    blinkCount.store(0);
    blinkVisible.store(0);
    tilt.store(0);
    tiltCount.store(0);
    menuLastMouseX.store(0);
    MenuAnimStart();
    menuPointerPicture.store(menuPointerPictures[0]);
    menuDrawEnabled.store(1);

    {
        DisplayLockGuard lock;
        pointerSprite = AddSprite(menuPointerPictures[4], 1950, 16.0f, 0, 0, 1016, 480, 0);
        blinkSprite = AddSprite(menuBlinkPicture, 1750, 16.0f, 0, 0, 1016, 480, 0);
        animSprite = AddSprite(menuAnimPicture, 1800, 16.0f, 0, 0, 1016, 480, 0);
        loadingSprite = AddSprite(menuLoadingPicture, 18, 16.0f, 0, 0, 1016, 480, 0);
    }
    // The timer starts before the logos, but blink and animation stay paused until menuReady is 1.
    StartTimerSlot(TIMER_SLOT_GAME, 17, MenuTimerTick, TIMER_KIND_MULTIMEDIA);
    config.showLogos = 0;

    ShowLogo("LOGORV.BM");
    if (languageCode != 'P') ShowLogo("LOGO.BM");
    ShowLogo("LOGOQX.BM");

    // The logos cleared the screen picture to black, so the title is copied in again.
    if (menuPak >= 0) LoadTitle();
    // The first frame is decoded before the animation sprite is shown.
    MenuAnimStep();
    char music[MUSIC_PATH_SIZE];
    std::snprintf(music, sizeof music, "%sMUSIC\\TR02-22.PMS", dataDir);
    MusicStartFaded(music, "TRACK-02.PMS", 0, 1);
    ScreenDissolveIn();
    {
        DisplayLockGuard lock;
        MoveSprite(blinkSprite, MENU_BLINK_X, MENU_BLINK_Y, menuBlinkPicture, 16.0f);
        HideSprite(blinkSprite);
        MoveSprite(animSprite, MENU_ANIM_X, MENU_ANIM_Y, menuAnimPicture, 16.0f);
        if (menuAnimPicture->width > 0) ShowSprite(animSprite);
    }
    // The frame hook takes over only after the dissolve, so it draws nothing earlier.
    afterPresentHook = MenuFrameHook;

    // Without a window the loop is skipped and the choice stays quit.
    menuWindow = GuiOpenWindow(MENU_WINDOW_X, MENU_WINDOW_Y, MENU_WINDOW_W, MENU_WINDOW_H, 0);
    if (menuWindow) {
        GuiSetWindowTint(menuWindow, 0x001F, 2);
        GuiPrint(menuWindow, 1, 0, 16, 1, 0xFFE0, 0, "%s", static_cast<const char*>(menuTexts[0]));
        const uint16_t x = uint16_t(GuiCentre(MENU_WINDOW_W, 180) - 1);
        GuiAddButton(menuWindow, x, 60, 180, 34, 1, 0, menuTexts[1], "Intro");
        GuiAddButton(menuWindow, x, 98, 180, 34, 1, 0, menuTexts[3], "Start");
        GuiAddButton(menuWindow, x, 136, 180, 34, 1, 0, menuTexts[2], "Load");
        GuiAddButton(menuWindow, x, 174, 180, 34, 1, 0, menuTexts[4], "Quit");
        SaveWindowPixels();
    }
    // Paused during the fade; the compositor is pointed back at the menu picture.
    menuReady.store(0);
    screenPicture = menuScreenPicture;
    backdropPicture = menuScreenPicture;
    FadeWindow(true);
    menuReady.store(1);

    int32_t choice = MENU_QUIT;
    // Intro shows a message box with the menu paused and keeps looping. Start or Load set the
    // choice and leave. Quit, the poll result "/0", or a nonzero pump leave with quit.
    while (menuWindow) {
        const char* r = GuiPoll(menuWindow);
        if (GuiNameIs(menuWindow, "Intro", r)) {
            menuReady.store(0);
            GuiMessageBox(menuTexts[14], 1, 1, menuTexts[12], 1, 0xFFE0);
            menuReady.store(1);
            if (Idle()) break;
            continue;
        }
        if (GuiNameIs(menuWindow, "Start", r)) choice = MENU_NEW_GAME;
        else if (GuiNameIs(menuWindow, "Load", r)) choice = MENU_LOAD_GAME;
        if (choice != MENU_QUIT || GuiNameIs(menuWindow, "Quit", r) || std::strcmp(r, "/0") == 0 || Idle()) break;
    }
    // A quit request overrides Start or Load.
    if (quitRequested.load()) choice = MENU_QUIT;
    // Saved again, so the fade-out starts from the window's current look.
    SaveWindowPixels();
    menuReady.store(0);
    FadeWindow(false);

    if (menuWindow) GuiCloseWindow(menuWindow);
    menuWindow = 0;
    MusicFadeOut(2);
    if (menuPak >= 0) ClosePak(menuPak);
    menuPak = -1;
    StopTimerSlot(TIMER_SLOT_GAME);
    {
        DisplayLockGuard lock;
        HideSprite(pointerSprite);
        HideSprite(blinkSprite);
        screenUpdateEnabled.store(0);
        const int16_t ai = FindSprite(animSprite);
        if (ai >= 0) sprites[ai].visible = 0;
        if (menuAnimPicture->width > 0)
            CopyRectToScreenKeyed(MENU_ANIM_X, MENU_ANIM_Y, int16_t(menuAnimPicture->width),
                                  int16_t(menuAnimPicture->height), menuAnimPicture->width, 0, 0,
                                  menuAnimPicture->pixels);
        if (choice != MENU_QUIT && menuLoadingPicture->width > 0)
            DrawPictureToScreen(MENU_LOADING_X, MENU_LOADING_Y, menuLoadingPicture);
        screenUpdateEnabled.store(1);
        // The hook is removed before the sprites are dropped and the buffers it reads are freed.
        afterPresentHook = NoAfterPresent;
        DropMenuSprites();
        // The compositor must not read the menu's pictures once they are freed.
        if (screenPicture == menuScreenPicture) screenPicture = nullptr;
        if (backdropPicture == menuScreenPicture) backdropPicture = nullptr;
    }
    FreeMenuBuffers();
    inMainMenu = 0;
    menuIdle = nullptr;
    // Only quitting wipes the screen; a new or loaded game keeps the loading picture.
    if (choice == MENU_QUIT) ScreenWipeOutOnQuit();
    return choice;
}

// Runs the same teardown order as MainMenu (sprites, window, archive, compositor pointers, then
// buffers) and returns every counter to its start value. The window is closed only if its GUI slot
// is still in use.
void ResetMainMenu() {
    DropMenuSprites();
    if (menuWindow && guiWindows[menuWindow].index) GuiCloseWindow(menuWindow);
    menuWindow = 0;
    if (menuPak >= 0) ClosePak(menuPak);
    menuPak = -1;
    if (screenPicture == menuScreenPicture) screenPicture = nullptr;
    if (backdropPicture == menuScreenPicture) backdropPicture = nullptr;
    FreeMenuBuffers();
    menuReady.store(0);
    presentSync.store(0);
    menuDrawEnabled.store(0);
    menuSoundOn = inMainMenu = 0;
    animDelay.store(0);
    animFrame = 0;
    animFrameCount = 0;
    animPos = FLX_HEADER_BYTES;
    animBroken = false;
    blinkCount.store(0);
    blinkVisible.store(0);
    tiltCount.store(0);
    tilt.store(0);
    menuLastMouseX.store(0);
    menuPointerPicture.store(nullptr);
    cursorTestCount.store(0);
    menuIdle = nullptr;
}
