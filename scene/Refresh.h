// The scene refresh: a freshly loaded scene put on the screen at scene entry,
// at once or with a 32-step fade from the picture shown before.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/Pixels.h"

// The next refresh fades (REFRESHSCREEN, the quit path to the closing scene);
// the fade clears it.
extern std::atomic<uint8_t> altFadeIn;

// Buffers of the faded refresh, pointed into the work pool by the game start:
// the composed scene picture (composeBuffer while the refresh runs), the fade
// picture (a 640 x 480 picture) and the emblem picture, with their capacities
// in bytes.
extern Picture* refreshComposeArea;
extern uint32_t refreshComposeBytes;
extern Picture* fadePicture;
extern uint32_t fadePictureBytes;
extern Picture* emblemPicture;
extern uint32_t emblemPictureBytes;

// The 32 emblem frame names ("FIR00.bm" .. "FIR31.bm"), filled by the game start.
constexpr int EMBLEM_FRAMES = 32;
constexpr int EMBLEM_NAME_SIZE = 15;
extern char emblemFrameNames[EMBLEM_FRAMES][EMBLEM_NAME_SIZE];
// The scene whose faded refresh shows the emblem.
constexpr int16_t EMBLEM_SCENE = 201;

// Draws the scene: background, the drawn elements and the current frames of
// the animations; faded when altFadeIn is set.
void RefreshScene();

// dst := length characters of src from start, then a terminating zero. The
// copy stops at the end of src.
void CopySubstring(char* dst, const char* src, int32_t start, int32_t length);

// Called before the scene archives are closed; does nothing.
void EmptyGameHook(const char* sceneName);

// Tests: the flag and the buffer pointers back to their start values.
void ResetRefresh();
