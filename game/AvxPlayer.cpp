/*
 * Plays AVX films, each a header, a packed sound prefix and a run of blocks. Each block holds
 * records: a 4-byte length, then frame chunks and a 4-byte-sized piece of stereo IMA sound.
 * FilmOpen takes the buffers, loads the optional .DLG overlay and the credits pictures, and opens
 * the file in state 1. Each FilmStep call first runs one header state, then at most one record: it
 * decodes the frame into the screen and the frame copy, draws the overlay, and feeds the sound
 * ring. The next block is read into the start of the work area behind the records already played.
 * Timing compares P.deadline with the ticks since MarkTime.
 */
#include "game/AvxPlayer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Drawing.h"
#include "engine/Files.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Sprites.h"
#include "engine/Timers.h"
#include "sound/Buffering.h"
#include "sound/Device.h"

FilmPlayer filmPlayer;
// Holds the blocks of the film. Before the header is read, the credits background is loaded here
// for a while.
uint8_t* filmWorkArea = nullptr;
uint8_t* filmOverlay = nullptr;
// Scratch space for unpacked deltas, the unpacked credits picture and the rows FilmPresentFrame
// builds.
Picture* filmUnpack = nullptr;
uint8_t* filmRing = nullptr;
uint8_t* filmDecodeBuffer = nullptr;
// The current frame as palette indices, frameWidth bytes a row for FILM_ROWS rows. Repaints and
// presents are drawn from it.
uint8_t* filmFrameCopy = nullptr;
PbmPicture* filmCredits = nullptr;
PbmPicture* filmCycle[3] = {};
uint16_t* filmBackground = nullptr;

namespace {

// Every function below reads and writes this one player state.
FilmPlayer& P = filmPlayer;

// Little-endian and byte by byte, so no alignment is needed: 10 00 00 00 gives 16.
uint32_t Rd32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Rd16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Buffers in 32-bit words so that pictures and sample pairs are aligned.
void* Allocate(size_t bytes) { return std::calloc((bytes + 3) / 4, 4); }
// Nulling the pointer makes the next Take allocate anew, and lets FilmOpen's filmCredits test see
// that nothing is held.
template <class T>
void Release(T*& p) {
    std::free(p);
    p = nullptr;
}

// Only the credits-mode buffers; the player buffers outlive a film and are freed by
// FilmFreeBuffers.
void FreeCreditsBuffers() {
    Release(filmCredits);
    for (PbmPicture*& c : filmCycle) Release(c);
    Release(filmBackground);
}

// A buffer kept from the last film is cleared, else allocated.
template <class T>
bool Take(T*& p, uint32_t bytes) {
    // Each pointer is always taken with the same size constant, so the kept buffer is large enough
    // for the clear.
    if (p) std::memset(static_cast<void*>(p), 0, bytes);
    else p = static_cast<T*>(Allocate(bytes));
    return p != nullptr;
}

// The work area and the five buffers, all clear.
bool TakePlayerBuffers() {
    // The chain stops at the first failed allocation and leaves the earlier buffers held; FilmOpen
    // then frees them all.
    return Take(filmWorkArea, FILM_WORK_AREA_BYTES) && Take(filmOverlay, FILM_OVERLAY_BYTES) &&
           Take(filmUnpack, FILM_UNPACK_BYTES) && Take(filmRing, FILM_RING_BYTES) &&
           Take(filmDecodeBuffer, FILM_DECODE_BYTES) && Take(filmFrameCopy, FILM_FRAME_COPY_BYTES);
}

bool SoundOn() { return config.soundOn != 0; }

// The channel volume is twice the music volume: a MusicVol of 50 gives 100.
uint16_t MusicChannelVolume() { return uint16_t(2 * config.MusicVol); }

// The film's folder: its path up to and including the last '\' (or '/').
std::string FilmFolder(const char* path) {
    const std::string s(path);
    const size_t cut = s.find_last_of("\\/");
    // "C:\F\A.AVX" gives "C:\F\". A bare name gives an empty folder, so the files are looked up as
    // named.
    return cut == std::string::npos ? std::string() : s.substr(0, cut + 1);
}

// A whole file into a buffer of cap bytes; false when it is missing, larger
// than the buffer or cannot be read.
bool LoadInto(const std::string& name, void* dest, uint32_t cap, uint32_t& size) {
    const int64_t n = GetFileSizeByName(name.c_str());
    // A negative size means the file is missing.
    if (n < 0 || n > int64_t(cap)) return false;
    // A short read fails too: the count must equal the file size exactly.
    if (LoadFile(name.c_str(), dest, cap) != n) return false;
    size = uint32_t(n);
    return true;
}

bool PbmFits(const PbmPicture* p, uint32_t size) {
    // The width and height are taken from the loaded header, so the picture they describe must lie
    // inside the bytes read.
    return size >= PBM_HEADER_BYTES && size >= PbmPictureBytes(p->width, p->height);
}

// The credits-mode pictures: the credits picture (packed), the three cycle
// pictures and the film's background.
bool LoadCreditsFiles(const char* path) {
    const std::string folder = FilmFolder(path);
    // All five buffers are taken before any load; on any false return, FilmOpen's fail path frees
    // them.
    filmCredits = static_cast<PbmPicture*>(Allocate(FILM_CREDITS_BYTES));
    for (PbmPicture*& c : filmCycle) c = static_cast<PbmPicture*>(Allocate(FILM_CYCLE_BYTES));
    filmBackground = static_cast<uint16_t*>(Allocate(FILM_BACKGROUND_BYTES));
    uint32_t size = 0;
    // The credits picture stays packed here and is checked only for a header; it is unpacked when
    // the fifth group starts.
    if (!LoadInto(folder + "credits.pbm", filmCredits, FILM_CREDITS_BYTES, size) || size < PBM_HEADER_BYTES)
        return false;
    static const char* const cycles[3] = {"cykl1.bm", "cykl2.bm", "cykl3.bm"};
    for (int i = 0; i < 3; ++i)
        if (!LoadInto(folder + cycles[i], filmCycle[i], FILM_CYCLE_BYTES, size) || !PbmFits(filmCycle[i], size))
            return false;
    std::string bg(path);
    if (bg.size() < 3) return false;
    // The background's name is the film path with its last three characters made "BM": "X.AVX"
    // gives "X.BM".
    bg.replace(bg.size() - 3, 3, "BM");
    if (!LoadInto(bg, filmWorkArea, FILM_WORK_AREA_BYTES, size) || size < 4) return false;
    const Picture* pic = reinterpret_cast<const Picture*>(filmWorkArea);
    const int32_t pitch = drawPitch > 0 ? drawPitch : BACK_BUFFER_WIDTH;
    // The picture must fit the bytes read, the draw pitch and FILM_ROWS before it is copied into
    // filmBackground.
    if (size < PictureBytes(pic->width, pic->height) || pic->width > pitch || pic->height > FILM_ROWS) return false;
    Picture* work = reinterpret_cast<Picture*>(filmWorkArea);
    if (screenIs555)
        for (uint32_t i = 0; i < uint32_t(work->width) * work->height; ++i) work->pixels[i] = ToRgb555(work->pixels[i]);
    CopyRect(0, 0, int16_t(work->width), int16_t(work->height), work->width, work->pixels, 0, 0, uint16_t(pitch),
             filmBackground);
    return true;
}

// Positive while the next frame is still ahead: with a deadline of 40 and 30 ticks since the mark,
// 10 remain.
int32_t TimeToNext() { return P.deadline - int32_t(tickCount.load() - tickMarkA); }

// Only a flag; FilmStep checks it after each decode and returns -1.
void Fail() { P.failed = 1; }

// Bytes of the work area that belong to the block being played: all of it
// once the next block is being read, else what has been read so far.
uint32_t AvailableEnd() {
    // Example: block 0 is being played and block 1 read, so all of block 0 (blockEnd) is in the
    // work area.
    if (P.readBlock != P.playBlock) return P.blockEnd;
    return std::min(P.readPos, P.blockEnd);
}

// FilmStep sets it before each FilmDecodeFrame; every chunk and sound read of the record is
// bounded by it.
uint32_t recordLimit = 0;  // end of the record being decoded (work-area offset)

// A picture chunk's delta applied to the screen and the frame copy.
void ApplyDelta(const uint8_t* delta, size_t size) {
    // The frame copy's size in pixels: the delta may not address beyond it.
    const uint32_t limit = uint32_t(P.frameWidth) * FILM_ROWS;
    // The whole delta is walked before either decoder runs, so neither sees a delta that goes out
    // of bounds.
    if (!FilmDeltaFits(delta, size, limit)) return Fail();
    // The screen is skipped when there is no draw surface or it is narrower than the frame; the
    // frame copy is still updated.
    const bool screen = drawPixels && drawPitch >= P.frameWidth;
    // Frames 1 to 74 of the eighth group show only the background and the cycle pictures.
    const bool hidden = P.mode == FILM_MODE_CREDITS && P.groupsDone == 7 && P.frameInGroup < 74;
    if (screen && !hidden) {
        if (P.mode == FILM_MODE_CREDITS)
            DecodeFilmDeltaWindowedOverBackground(P.frameWidth, FILM_ROWS, delta, size, 0, 0, uint16_t(drawPitch),
                                                  drawPixels, P.palette, filmBackground);
        else
            DecodeFilmDeltaWindowed(P.frameWidth, FILM_ROWS, delta, size, 0, 0, uint16_t(drawPitch), drawPixels,
                                    P.palette);
    }
    // Kept in step with the screen so that presents and overlay repaints can redraw the frame.
    DecodeByteDelta(delta, size, filmFrameCopy, limit);
}

void StartGroupInCredits() {
    const int32_t pitch = drawPitch > 0 ? drawPitch : BACK_BUFFER_WIDTH;
    // groupsDone counts from 0, so this is the fifth group: the credits picture is unpacked and
    // drawn into the background.
    if (P.groupsDone == 4) {
        const uint32_t size = uint32_t(FILM_CREDITS_BYTES);
        // The whole buffer size is passed, since the loaded file's own length is not kept.
        const int32_t n = UnpackRlePbm(reinterpret_cast<const uint8_t*>(filmCredits), size,
                                       reinterpret_cast<uint8_t*>(filmUnpack), FILM_UNPACK_BYTES);
        // A picture that does not unpack leaves the background as it was.
        if (n < 0) return;
        const PbmPicture* pbm = reinterpret_cast<const PbmPicture*>(filmUnpack);
        const int16_t w = int16_t(std::min<int32_t>(pbm->width, pitch));
        const int16_t h = int16_t(std::min<int32_t>(pbm->height, FILM_ROWS));
        DrawPbmScaled(w, h, 0, 1, 0, 0, pbm, uint16_t(pitch), 0, 0, filmBackground);
        // Only what was drawn is new 565; the rest is in the screen's format already.
        if (screenIs555)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    uint16_t& c = filmBackground[size_t(y) * pitch + x];
                    c = ToRgb555(c);
                }
    } else if (P.groupsDone == 7) {
        const PbmPicture* c = filmCycle[0];
        // The cycle picture is drawn at x 35, so its width is clamped to the pitch left after that
        // and never below 0.
        const int16_t w = int16_t(std::clamp<int32_t>(pitch - 35, 0, c->width));
        const int16_t h = int16_t(std::min<int32_t>(c->height, FILM_ROWS));
        DrawPbmScaledKeyed(w, h, 0, 1, 0, 0, c, uint16_t(pitch), 35, 0, filmBackground);
    }
}

void ConvertPalette(const uint8_t* entries) {
    // Form 0 is 256 RGB triplets (768 bytes). Any other form is 256 little-endian 16-bit colours
    // (512 bytes), the sizes FilmDecodeFrame checks.
    if (P.paletteForm == 0) {
        ConvertRgb24ToScreen(entries, P.palette, 256);
        return;
    }
    for (int i = 0; i < 256; ++i) {
        const uint16_t c = Rd16(entries + 2 * i);
        P.palette[i] = screenIs555 ? ToRgb555(c) : c;
    }
}

}  // namespace

// A delta is a 4-byte total size, a 4-byte start pixel, then pairs of skip and count, each count
// followed by that many pixel bytes. The walk only reads. It keeps the position 64-bit so sums
// cannot wrap. Example: total 12, start 0, pair (3, 2) and 2 bytes ends at pixel 5, which must not
// pass the limit.
bool FilmDeltaFits(const uint8_t* delta, size_t size, uint32_t pixelLimit) {
    if (!delta || size < 8) return false;
    const uint32_t total = Rd32(delta);
    if (total < 8 || total > size) return false;
    uint64_t position = Rd32(delta + 4);
    if (position > pixelLimit) return false;
    size_t rp = 8;
    while (rp < total) {
        if (total - rp < 2) return false;
        const uint8_t skip = delta[rp], count = delta[rp + 1];
        rp += 2;
        position += skip;
        // A count of 0 only skips; no pixel bytes follow it.
        if (count == 0) continue;
        // A pair at the very end whose pixels are missing ends the walk and is accepted.
        if (rp >= total) break;
        if (count > total - rp || position + count > pixelLimit) return false;
        rp += count;
        position += count;
    }
    return true;
}

int FilmOpen(const char* path, int mode) {
    // A film still open, or credits buffers still held, are closed first.
    if (P.fileSize != 0 || filmCredits) FilmClose();
    P = FilmPlayer{};
    P.mode = uint8_t(mode);
    recordLimit = 0;
    if (!TakePlayerBuffers()) {
        FilmFreeBuffers();
        return -1;
    }
    // Frees only the credits buffers and resets the state; the player buffers are kept for the
    // next film.
    auto fail = [] {
        FreeCreditsBuffers();
        P = FilmPlayer{};
        return -1;
    };
    if (mode == FILM_MODE_CREDITS && !LoadCreditsFiles(path)) return fail();
    std::string dlg(path);
    if (dlg.size() >= 3) {
        dlg.replace(dlg.size() - 3, 3, "DLG");
        // The .DLG overlay is optional: a missing file is fine, but one that is too large or
        // unreadable fails the open.
        if (FileExists(dlg.c_str()) && !LoadInto(dlg, filmOverlay, FILM_OVERLAY_BYTES, P.overlaySize)) return fail();
    }
    const int64_t size = GetFileSizeByName(path);
    if (size <= 0 || size > int64_t(UINT32_MAX)) return fail();
    P.file = OpenFile(path, "rb");
    if (P.file < 0) return fail();
    P.fileSize = uint32_t(size);
    // State 1: the header is still to be read, one step per FilmStep call.
    P.state = 1;
    return 1;
}

// The block length on file counts its own 4 bytes: 1004 gives a blockLen of 1000. At the file's
// end blockLen is 0 and the result is 0. A short or failed read moves filePos to the end and
// returns -1.
int32_t FilmReadBlockSize() {
    if (P.filePos < P.fileSize) {
        uint8_t b[4];
        if (P.fileSize - P.filePos < 4 || ReadFile(P.file, b, 4) < 0) {
            P.blockLen = 0;
            P.filePos = P.fileSize;
            return -1;
        }
        P.filePos += 4;
        const uint32_t len = Rd32(b);
        // A block must hold at least its length and fit the work area.
        if (len < 4 || len - 4 > FILM_WORK_AREA_BYTES) {
            P.blockLen = 0;
            return -1;
        }
        P.blockLen = len - 4;
    } else {
        P.blockLen = 0;
    }
    return 0;
}

// Reads the block's bytes in order from the file into the work area at offset. The amount is
// clipped to the block and to the file, and taken in FILM_READ_PIECE pieces. The result is the
// number of bytes read, which may be fewer than asked, or -1 on a read error.
int32_t FilmReadData(uint32_t offset, uint32_t length) {
    if (length == 0) return 0;
    if (P.filePos >= P.fileSize) {
        P.blockLen = 0;
        return 0;
    }
    if (offset >= P.blockLen) return 0;
    length = std::min(length, P.blockLen - offset);
    length = std::min(length, P.fileSize - P.filePos);  // a cut file ends the data, not a read error
    int32_t done = 0;
    // Reading stops when a frame is ready and it is due within a tick, so reading never makes a
    // due frame late.
    while (length > 0 && (TimeToNext() > 1 || P.frameReady == 0)) {
        const uint32_t n = std::min(length, FILM_READ_PIECE);
        if (ReadFile(P.file, filmWorkArea + offset, int32_t(n)) < 0) return -1;
        P.filePos += n;
        offset += n;
        length -= n;
        done += int32_t(n);
    }
    return done;
}

int32_t FilmTimeToNextFrame() { return TimeToNext(); }

namespace {

// Reads more of the data: the block being played up to its end, or the next
// block up to the records already played. max limits the bytes (0: none).
int32_t ReadMore(uint32_t max) {
    // For the next block, only the bytes before playPos may be filled, since they are already
    // played. Example: playing at 5000 with a next blockLen of 8000 gives a limit of 5000.
    uint32_t limit = P.readBlock == P.playBlock ? P.blockLen : std::min(P.playPos, P.blockLen);
    if (limit <= P.readPos) return 0;
    uint32_t n = limit - P.readPos;
    if (max) n = std::min(n, max);
    const int32_t r = FilmReadData(P.readPos, n);
    if (r > 0) P.readPos += uint32_t(r);
    return r;
}

// States 2 and 4: a fixed number of bytes into the work area, 32768 a call.
int HeaderRead(uint32_t total) {
    // A file too short to hold the rest of the header fails at once, not at a later read.
    uint32_t n = std::min(total - P.headerRead, FILM_HEADER_READ_PIECE);
    if (P.fileSize - P.filePos < n) return -1;
    if (ReadFile(P.file, filmWorkArea + P.headerRead, int32_t(n)) < 0) return -1;
    P.filePos += n;
    P.headerRead += n;
    return P.headerRead == total ? 1 : 0;
}

// One state a call. The result is 1 while states remain, 2 once playback is ready (state 0), and
// -1 on any error.
int HeaderStep() {
    switch (P.state) {
    case 1: {
        if (P.fileSize < AVX_HEADER_BYTES || ReadFile(P.file, filmWorkArea, 4) < 0) return -1;
        P.filePos = 4;
        // Byte 0 gives the number of groups; FilmStep ends the film once that many are done.
        P.groupCount = filmWorkArea[0];
        if (filmWorkArea[3] != AVX_HEADER_MAGIC) return -1;
        P.state = 2;
        P.headerRead = 0;
        return 1;
    }
    case 2: {
        const int r = HeaderRead(AVX_SOUND_PREFIX_BYTES);
        if (r < 0) return -1;
        if (r > 0) P.state = 3;
        return 1;
    }
    case 3: {
        const PackedSoundHeader h = ReadPackedSoundHeader(filmWorkArea);
        // Only the start values of the stream come from the file; the stream
        // runs on without an end or a loop.
        P.decoder = ImaDecoderState{};
        P.decoder.header.codec = CODEC_IMA_STEREO;
        P.decoder.header.leftPredictor = h.leftPredictor;
        P.decoder.header.rightPredictor = h.rightPredictor;
        // Clamped to 88, the highest index of the IMA step table.
        P.decoder.header.stepIndex = uint8_t(std::min<int>(h.stepIndex, 88));
        P.decoder.header.compressedLength = UINT32_MAX;
        P.decoder.header.loopPoint = UINT32_MAX;
        P.decoder.source = filmWorkArea + PACKED_HEADER_SIZE;
        P.decoder.sourceSize = AVX_SOUND_PREFIX_BYTES - PACKED_HEADER_SIZE;
        P.decoder.sourcePos = 0;
        P.decoder.destination = filmRing;
        P.decoder.outputCount = AVX_PREFIX_DECODED_BYTES;
        // The prefix decodes into the start of the ring; the decoder state carries on into each
        // record's sound.
        ImaDecodeStereo(P.decoder, false);
        P.audioWritePos = FILM_AUDIO_START;
        if (FilmReadBlockSize() < 0) return -1;
        // The first block is read to its end in the next state, so its length becomes the play
        // end.
        P.blockEnd = P.blockLen;
        P.headerRead = 0;
        P.state = 4;
        return 1;
    }
    case 4: {
        const int r = HeaderRead(P.blockLen);
        if (r < 0) return -1;
        if (r > 0) {
            // The whole first block is in, which state 5 and ReadMore rely on.
            P.readPos = P.blockLen;
            P.state = 5;
        }
        return 1;
    }
    case 5:
        // The first block is in: the next one is read into the start of the
        // work area behind the records already played.
        if (FilmReadBlockSize() < 0) return -1;
        P.readPos = 0;
        P.readBlock = 1;
        P.playBlock = 0;
        if (SoundOn()) {
            // The ring starts playing from its start, and the play position is recorded for the
            // stall check.
            PlayChannel(FILM_CHANNEL, filmRing, FILM_RING_BYTES, 0, FILM_RING_BYTES, FILM_SOUND_FLAGS, 44100, 64, 127);
            SetChannelVolume(FILM_CHANNEL, MusicChannelVolume());
            P.lastPlayPos = GetChannelPlayPosition(FILM_CHANNEL);
        }
        // The clock restarts here, so a deadline of 0 makes the first frame due at once.
        MarkTime();
        P.state = 0;
        return 2;
    }
    return -1;
}

}  // namespace

void FilmDecodeFrame() {
    viewX.store(0);
    const uint32_t limit = recordLimit;
    auto room = [&](uint32_t n) { return P.playPos <= limit && limit - P.playPos >= n; };
    // Both counts start at 0, so the first call reads a group header; later calls read one when
    // the group's frames are all shown.
    if (P.frameInGroup == P.groupFrames) {
        if (!room(AVX_GROUP_HEADER_BYTES)) return Fail();
        // Checked before any of it is taken: a repaint before the film is
        // closed still sees the last group's width.
        const uint8_t* header = filmWorkArea + P.playPos;
        const uint16_t frames = Rd16(header + 4), width = Rd16(header + 6), fps = Rd16(header + 10);
        if (frames == 0 || fps == 0 || width == 0 || width > FILM_MAX_WIDTH) return Fail();
        P.frameInGroup = 0;
        std::memcpy(P.groupHeader, header, AVX_GROUP_HEADER_BYTES);
        P.groupFrames = frames;
        P.frameWidth = width;
        P.framesPerSecond = fps;
        P.paletteForm = P.groupHeader[14];
        // Integer division: 15 frames a second gives 13 ticks a frame.
        P.frameTicks = 200 / P.framesPerSecond;
        P.playPos += AVX_GROUP_HEADER_BYTES;
        if (P.mode == FILM_MODE_CREDITS) StartGroupInCredits();
    }
    for (;;) {
        if (!room(AVX_CHUNK_HEADER_BYTES)) return Fail();
        const uint8_t* c = filmWorkArea + P.playPos;
        const uint8_t type = c[0];
        const uint32_t len = Rd32(c + 2);
        // The length counts the chunk header and must stay inside the record.
        if (len < AVX_CHUNK_HEADER_BYTES || !room(len)) return Fail();
        if (type == AVX_CHUNK_PALETTE) {
            if (len - AVX_CHUNK_HEADER_BYTES < (P.paletteForm == 0 ? 768u : 512u)) return Fail();
            ConvertPalette(c + AVX_CHUNK_HEADER_BYTES);
        } else if (type == AVX_CHUNK_PACKED_DELTA) {
            const int32_t n = UnpackRleBlock(c + AVX_CHUNK_HEADER_BYTES, len - AVX_CHUNK_HEADER_BYTES,
                                             reinterpret_cast<uint8_t*>(filmUnpack), FILM_UNPACK_BYTES);
            if (n < 0) return Fail();
            ApplyDelta(reinterpret_cast<const uint8_t*>(filmUnpack), size_t(n));
            if (P.failed) return;
            P.frameInGroup += 1;
        } else if (type == AVX_CHUNK_DELTA) {
            // The delta's size field is the chunk length; it may run past the
            // chunk into the rest of the record, never past the record.
            ApplyDelta(c + 2, limit - P.playPos - 2);
            if (P.failed) return;
            P.frameInGroup += 1;
        } else if (type == AVX_CHUNK_EMPTY) {
            P.frameInGroup += 1;
        }
        P.playPos += len;
        // A frame ends after its first chunk of a type up to AVX_CHUNK_PACKED_DELTA; chunks of
        // higher types are stepped over and the loop goes on.
        if (type <= AVX_CHUNK_PACKED_DELTA) break;
    }
    if (P.mode == FILM_MODE_CREDITS) {
        // Groups 8 to 19 draw the cycle pictures in turn, frame by frame, at x 35.
        if (P.groupsDone >= 7 && P.groupsDone <= 18) {
            const PbmPicture* c = filmCycle[P.frameInGroup % 3];
            DrawPbmScaledToScreen(35, 0, int16_t(c->width), int16_t(c->height), 0, 1, 0, 0, c);
        } else if (P.groupsDone == 19 && SoundOn() && P.groupFrames > 0) {
            const int32_t f = P.groupFrames;
            // The last credits group fades the music linearly: MusicVol 50 over 100 frames gives
            // 75 at frame 25.
            const int32_t v = int32_t(2 * config.MusicVol) * (f - int32_t(P.frameInGroup)) / f;
            SetChannelVolume(FILM_CHANNEL, std::max(v, 0));
        }
    }
}

namespace {

// The film's own pixels back over a rectangle of the screen (where a hidden
// overlay was), from the frame copy.
void RepaintFromFrameCopy(int32_t x0, int32_t y0, int32_t w, int32_t h) {
    if (!drawPixels || P.frameWidth == 0) return;
    // Clipped to the frame width, the pitch and FILM_ROWS; in credits, index 0 shows the
    // background.
    const int32_t right = std::min<int32_t>({x0 + w, P.frameWidth, drawPitch});
    const int32_t bottom = std::min<int32_t>(y0 + h, FILM_ROWS);
    for (int32_t y = y0; y < bottom; ++y)
        for (int32_t x = x0; x < right; ++x) {
            const uint8_t i = filmFrameCopy[size_t(y) * P.frameWidth + x];
            drawPixels[size_t(y) * drawPitch + x] = P.mode == FILM_MODE_CREDITS && i == 0
                                                        ? filmBackground[size_t(y) * drawPitch + x]
                                                        : P.palette[i];
        }
}

}  // namespace

void FilmDrawOverlay() {
    // A record is 14 header bytes: start frame at 0, end frame at 2, x at 4, y at 6, width at 10,
    // height at 12. Width times height 16-bit pixels follow, so a 10 by 4 record is 94 bytes.
    auto recordFits = [](uint32_t pos, uint16_t& w, uint16_t& h) {
        if (pos > P.overlaySize || P.overlaySize - pos < 14) return false;
        w = Rd16(filmOverlay + pos + 10);
        h = Rd16(filmOverlay + pos + 12);
        return uint64_t(P.overlaySize - pos - 14) >= 2ull * w * h;
    };
    uint16_t w = 0, h = 0;
    if (!recordFits(P.overlayPos, w, h)) return;
    const uint8_t* r = filmOverlay + P.overlayPos;
    // Frames are counted within the group. At its end frame the shown record is hidden, its area
    // is repainted from the frame copy, and the next record becomes current.
    if (P.overlayShown && P.frameInGroup == Rd16(r + 2)) {
        P.overlayShown = 0;
        RepaintFromFrameCopy(Rd16(r + 4), Rd16(r + 6), w, h);
        P.overlayPos += 14 + 2u * w * h;
        if (!recordFits(P.overlayPos, w, h)) return;
        r = filmOverlay + P.overlayPos;
    }
    // A record shows from its start frame and is drawn again on every frame until its end frame.
    if (!P.overlayShown && P.frameInGroup == Rd16(r)) P.overlayShown = 1;
    if (P.overlayShown && w > 0 && h > 0) {
        const int32_t x = Rd16(r + 4), y = Rd16(r + 6);
        if (x >= BACK_BUFFER_WIDTH || y >= BACK_BUFFER_HEIGHT) return;
        // Keyed drawing, so colour 0 of the overlay leaves the film visible.
        CopyRectToScreenKeyed(int16_t(x), int16_t(y), int16_t(w), int16_t(h), w, 0, 0,
                              reinterpret_cast<const uint16_t*>(r + 14));
    }
}

void FilmFeedAudio() {
    const uint32_t p = GetChannelPlayPosition(FILM_CHANNEL);
    uint32_t w = P.audioWritePos;
    // A write position behind the play position has wrapped the ring, so a ring length is added.
    if (w < p) w += FILM_RING_BYTES;
    // Example: writing at 100000 while playing at 60000 gives a lead of 20, so the deadline moves
    // 200 ticks earlier.
    const int32_t lead = int32_t((w - p) / 2000);
    P.deadline += lead - 220;  // earlier when the sound is short of 2.5 s ahead, later when further
    if (recordLimit < P.playPos || recordLimit - P.playPos < 4) return Fail();
    const uint32_t s = Rd32(filmWorkArea + P.playPos);
    // The size counts its own 4 bytes. Each compressed byte decodes to two 16-bit samples, which
    // is 4 output bytes, so the output must fit the decode buffer.
    if (s < 4 || s - 4 > recordLimit - P.playPos - 4 || (s - 4) * 4 > FILM_DECODE_BYTES) return Fail();
    const uint32_t out = (s - 4) * 4;
    P.decoder.source = filmWorkArea + P.playPos + 4;
    P.decoder.sourceSize = s - 4;
    P.decoder.sourcePos = 0;
    P.decoder.destination = filmDecodeBuffer;
    P.decoder.outputCount = out;
    ImaDecodeStereo(P.decoder, false);
    // The decoded sound is copied in up to two parts: up to the ring's end, then from its start.
    const uint32_t first = std::min(out, FILM_RING_BYTES - P.audioWritePos);
    std::memcpy(filmRing + P.audioWritePos, filmDecodeBuffer, first);
    std::memcpy(filmRing, filmDecodeBuffer + first, out - first);
    P.audioWritePos = (P.audioWritePos + out) % FILM_RING_BYTES;
}

// Each call does one header step or at most one record. It returns 1 to be called again, 0 when
// the film has ended, and -1 on an error.
int FilmStep() {
    if (P.fileSize == 0 || !filmWorkArea) return -1;
    if (P.state != 0) {
        const int r = HeaderStep();
        if (r < 0) return -1;
        // A result of 2 means the header is done, and playback begins in this same call.
        if (r == 1) return 1;
    }
    const bool sound = SoundOn();
    // After a stall: wait for the sound to come round to where it was.
    if (P.stallCount > 999) {
        if (sound && IsChannelPlaying(FILM_CHANNEL)) {
            const uint32_t p = GetChannelPlayPosition(FILM_CHANNEL);
            const uint32_t d = p > P.lastPlayPos ? p - P.lastPlayPos : P.lastPlayPos - p;
            if (d > 16384) return 1;
        }
        if (sound) SetChannelVolume(FILM_CHANNEL, MusicChannelVolume());
        P.stallCount = 0;
        P.deadline = 0;
        MarkTime();
    }
    // More than 600 ticks late: the sound is muted and up to 8192 bytes are read, without showing
    // a frame.
    if (TimeToNext() < -600) {
        if (sound) SetChannelVolume(FILM_CHANNEL, 0);
        P.deadline = 10;
        MarkTime();
        const int32_t r = ReadMore(8192);
        if (r < 0) return -1;
        P.stallCount += 1;
        if (r == 0) {
            // Nothing more to read and the next record is not whole: a cut
            // film ends here.
            if (P.filePos >= P.fileSize && !P.frameReady) return 0;
            P.stallCount = 1000;
        } else {
            // Something was read: the deadline stays far past, so the next call reads on.
            P.deadline = -9999;
        }
        return 1;
    }
    // More than a tick early: the caller gets control back. The last tick is spent in a loop that
    // a waitPump returning true can leave.
    if (TimeToNext() > 1) return 1;
    while (TimeToNext() > 0 && timersRunning.load()) {
        if (waitPump && waitPump()) return 1;
    }
    // The played block is done: play moves to the next, which was read into the start of the work
    // area, with the length last read.
    if (P.playPos >= P.blockEnd) {
        P.playBlock += 1;
        P.playPos = 0;
        P.blockEnd = P.blockLen;
    }
    P.frameReady = 0;
    // Once the next block is being read, the played block is whole. Otherwise a record is taken
    // once readPos reaches playPos plus its length.
    if (P.readBlock != P.playBlock) {
        P.frameReady = 1;
    } else if (P.readPos >= P.playPos + 4) {
        const uint32_t r = Rd32(filmWorkArea + P.playPos);
        P.frameReady = uint64_t(P.readPos) >= uint64_t(P.playPos) + r ? 1 : 0;
    }
    // A block whose end holds no whole record length is damaged.
    if (P.frameReady && P.playPos + 4 > AvailableEnd()) return -1;
    if (P.frameReady) {
        if (sound) P.lastPlayPos = GetChannelPlayPosition(FILM_CHANNEL);
        const uint32_t r = Rd32(filmWorkArea + P.playPos);
        // The record's end, clipped to what is in: with playPos 100, a length of 500 and 400 bytes
        // in, the limit is 400.
        recordLimit = uint32_t(std::min<uint64_t>(uint64_t(P.playPos) + 4 + r, AvailableEnd()));
        P.playPos += 4;
        FilmDecodeFrame();
        if (P.failed) return -1;
        // The overlay is shown when the dialogue option is 1 or when there is no sound.
        if (config.DialogOnOff == 1 || !sound) FilmDrawOverlay();
        if (sound) {
            FilmFeedAudio();
            if (P.failed) return -1;
        }
        P.deadline += P.frameTicks;
        // The sound piece follows the frame chunks; it is stepped over here whether or not it was
        // fed.
        if (recordLimit < P.playPos || recordLimit - P.playPos < 4) return -1;
        const uint32_t s = Rd32(filmWorkArea + P.playPos);
        if (s < 4 || s > recordLimit - P.playPos) return -1;
        P.playPos += s;
        // The group count from the header's byte 0 ends the film.
        if (P.frameInGroup >= P.groupFrames) {
            P.groupsDone += 1;
            if (P.groupsDone == P.groupCount) return 0;
        }
        if (ReadMore(0) < 0) return -1;
    } else {
        // A far-past deadline sends the next call into the late branch, which reads more.
        if (P.filePos >= P.fileSize) return 0;  // the rest of the film is missing
        P.deadline = -9999;
    }
    // The played block is fully read: the next block's length is read, and its data will fill the
    // work area from its start.
    if (P.readPos >= P.blockLen && P.readBlock == P.playBlock) {
        if (FilmReadBlockSize() < 0) return -1;
        P.readPos = 0;
        P.readBlock += 1;
    }
    return 1;
}

// Stops the film's channel and closes the file; -1 only when the close fails. The player buffers
// stay for the next FilmOpen.
int FilmClose() {
    int result = 1;
    if (P.fileSize != 0 || P.file >= 0) {
        if (config.soundOn) FreeChannel(FILM_CHANNEL);
        SetFileErrorHandler(nullptr);
        if (P.file >= 0 && CloseFile(P.file) < 0) result = -1;
    }
    FreeCreditsBuffers();
    P.file = -1;
    P.fileSize = 0;
    P.state = 0;
    return result;
}

// Redraws the whole current frame from the frame copy. It returns 1 when no film is open and 0
// otherwise.
int32_t FilmPresentFrame() {
    if (P.fileSize == 0 || !filmFrameCopy) return 1;
    if (!drawPixels || P.frameWidth == 0) return 0;
    const uint32_t w = std::min<uint32_t>(P.frameWidth, uint32_t(drawPitch));
    if (P.mode != FILM_MODE_CREDITS) {
        for (uint32_t y = 0; y < FILM_ROWS; ++y)
            ExpandPaletteRun(filmFrameCopy + size_t(y) * P.frameWidth, drawPixels + size_t(y) * drawPitch, P.palette,
                             w);
        return 0;
    }
    // Credits: the frame over the background, index 0 showing it.
    const uint32_t cw = std::min<uint32_t>(w, VIEW_WIDTH);
    filmUnpack->width = VIEW_WIDTH;
    filmUnpack->height = VIEW_HEIGHT;
    uint16_t* rows = filmUnpack->pixels;
    std::memset(rows, 0, size_t(VIEW_WIDTH) * VIEW_HEIGHT * 2);
    for (uint32_t y = 0; y < FILM_ROWS; ++y) {
        const uint8_t* src = filmFrameCopy + size_t(y) * P.frameWidth;
        uint16_t* dst = rows + size_t(y) * VIEW_WIDTH;
        for (uint32_t x = 0; x < cw; ++x) dst[x] = src[x] ? P.palette[src[x]] : 0;
    }
    // Both buffers hold the screen's format already: plain copies.
    CopyRectToScreen565(0, 0, VIEW_WIDTH, VIEW_HEIGHT, uint16_t(drawPitch), 0, 0, filmBackground);
    CopyRectToScreenKeyed565(0, 0, VIEW_WIDTH, VIEW_HEIGHT, VIEW_WIDTH, 0, 0, rows);
    return 0;
}

// Every buffer, so the next FilmOpen allocates them all anew.
void FilmFreeBuffers() {
    Release(filmWorkArea);
    Release(filmOverlay);
    Release(filmUnpack);
    Release(filmRing);
    Release(filmDecodeBuffer);
    Release(filmFrameCopy);
    FreeCreditsBuffers();
}

// Closes the file, frees every buffer and clears the state and the record limit.
void ResetFilmPlayer() {
    if (P.file >= 0) CloseFile(P.file);
    FilmFreeBuffers();
    P = FilmPlayer{};
    recordLimit = 0;
}
