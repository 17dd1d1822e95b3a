// The AVX film player: full-screen palette films with IMA ADPCM stereo sound,
// streamed from a plain file while they play. The caller opens a film, steps
// it (pumping messages and watching Esc between steps) and closes it; the
// pump repaints the current frame with FilmPresentFrame while a film is open.
//
// AVX file (little-endian): u8 group count, 2 bytes not read, u8 16, then a
// 110272-byte sound prefix (a packed sound header and IMA stereo that decodes
// to the first 440992 bytes of sound), then blocks {u32 length including
// itself, whole frame records}. A frame record: u32 record length, the
// 20-byte group header at a group's first frame, chunks {u8 type, 1 byte,
// u32 length from the type byte, payload} (4 palette, 2 packed delta,
// 1 plain delta, 0 empty frame; others above 2 skipped), then the frame's
// sound {u32 length including itself, IMA stereo}.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/Pixels.h"
#include "sound/SNDLIB/IMAADPCM.h"

constexpr uint8_t AVX_HEADER_MAGIC = 16;
constexpr uint32_t AVX_HEADER_BYTES = 4;
constexpr uint32_t AVX_SOUND_PREFIX_BYTES = 110272;
constexpr uint32_t AVX_PREFIX_DECODED_BYTES = 440992;
constexpr uint32_t AVX_FIRST_BLOCK_POS = AVX_HEADER_BYTES + AVX_SOUND_PREFIX_BYTES;
constexpr uint32_t AVX_GROUP_HEADER_BYTES = 20;
constexpr uint32_t AVX_CHUNK_HEADER_BYTES = 6;
constexpr uint8_t AVX_CHUNK_EMPTY = 0;
constexpr uint8_t AVX_CHUNK_DELTA = 1;
constexpr uint8_t AVX_CHUNK_PACKED_DELTA = 2;
constexpr uint8_t AVX_CHUNK_PALETTE = 4;

constexpr uint32_t FILM_WORK_AREA_BYTES = 1000000;
constexpr uint32_t FILM_OVERLAY_BYTES = 409600;
constexpr uint32_t FILM_UNPACK_BYTES = 614404;  // a 640 x 480 picture with its header
constexpr uint32_t FILM_RING_BYTES = 882000;    // 5 s of 44100 Hz 16-bit stereo
constexpr uint32_t FILM_DECODE_BYTES = 88200;
constexpr uint32_t FILM_FRAME_COPY_BYTES = 1228800;
constexpr uint32_t FILM_CREDITS_BYTES = 320000;
constexpr uint32_t FILM_CYCLE_BYTES = 116000;
constexpr uint32_t FILM_BACKGROUND_BYTES = 990720;
constexpr uint32_t FILM_AUDIO_START = 441000;
constexpr uint32_t FILM_READ_PIECE = 2048;
constexpr uint32_t FILM_HEADER_READ_PIECE = 32768;
constexpr uint16_t FILM_SOUND_FLAGS = 0x1012;  // volume control, 16-bit, stereo
constexpr int FILM_CHANNEL = 1;
constexpr uint16_t FILM_MAX_WIDTH = 1024;
constexpr uint16_t FILM_ROWS = 480;

constexpr uint8_t FILM_MODE_SCENE = 0;
constexpr uint8_t FILM_MODE_CREDITS = 2;

struct FilmPlayer {
    uint8_t state = 0;  // 1..5 while the header, prefix and first block are read; 0 playing
    int32_t file = -1;
    uint32_t fileSize = 0;  // 0: no film open
    uint32_t filePos = 0;
    uint8_t mode = 0;
    uint16_t groupCount = 0, groupsDone = 0, frameInGroup = 0;
    uint8_t groupHeader[AVX_GROUP_HEADER_BYTES] = {};
    uint16_t groupFrames = 0;  // from the group header
    uint16_t frameWidth = 0;
    uint16_t framesPerSecond = 0;
    uint8_t paletteForm = 0;
    int32_t frameTicks = 10;
    int32_t deadline = 0;
    uint32_t blockLen = 0, blockEnd = 0, readPos = 0, playPos = 0;
    uint32_t readBlock = 1, playBlock = 0;
    uint8_t frameReady = 0;
    uint16_t stallCount = 0;
    uint32_t headerRead = 0;  // bytes of the prefix or first block read in states 2 and 4
    uint16_t palette[256] = {};
    ImaDecoderState decoder;
    uint32_t audioWritePos = 0;
    uint32_t lastPlayPos = 0;
    uint32_t overlayPos = 0;
    uint8_t overlayShown = 0;
    uint32_t overlaySize = 0;  // bytes of the overlay list read
    uint8_t failed = 0;        // a record did not check: the film ends
};

extern FilmPlayer filmPlayer;

// The player's buffers (allocated by FilmOpen, freed by FilmClose).
extern uint8_t* filmWorkArea;
extern uint8_t* filmOverlay;
extern Picture* filmUnpack;
extern uint8_t* filmRing;
extern uint8_t* filmDecodeBuffer;
extern uint8_t* filmFrameCopy;
extern PbmPicture* filmCredits;
extern PbmPicture* filmCycle[3];
extern uint16_t* filmBackground;  // draw-pitch x 480 pixels

// 1 opened, -1 failure.
int FilmOpen(const char* path, int mode);
// 1 running, 0 finished, -1 read error, bad header or a record that does not check.
int FilmStep();
// 1, or -1 when closing the file fails. The work area and the five buffers
// stay for the next film until FilmFreeBuffers.
int FilmClose();
void FilmFreeBuffers();
// 1 when no film is open, else 0 after repainting the current frame.
int32_t FilmPresentFrame();

void FilmDecodeFrame();
void FilmDrawOverlay();
void FilmFeedAudio();
int32_t FilmReadData(uint32_t offset, uint32_t length);
int32_t FilmReadBlockSize();
int32_t FilmTimeToNextFrame();

// True when a frame delta of size bytes at delta stays inside its bytes and
// writes only pixels below pixelLimit (frame pixels counted from 0).
bool FilmDeltaFits(const uint8_t* delta, size_t size, uint32_t pixelLimit);

// Tests: close any film and forget the state.
void ResetFilmPlayer();
