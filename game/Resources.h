// The pictures, tables and sounds of the resource archive that stay in memory
// for a whole game: fixed buffers re-read at every game start, and heap
// pictures read once per program run. The modules that draw them (cursor, hero,
// shadows, action panel, film player, GUI sliders) use these tables.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/Pixels.h"
#include "scene/HeroSprites.h"  // LoadResourceFile, resourceReadHook, the hero sets
#include "sound/Packed.h"

// A fixed buffer for one member of the resource archive.
template <size_t N>
struct FixedSlot {
    static constexpr size_t capacity = N;
    alignas(4) uint8_t bytes[N];
    uint32_t size;  // bytes read
    Picture* picture() { return reinterpret_cast<Picture*>(bytes); }
    const Picture* picture() const { return reinterpret_cast<const Picture*>(bytes); }
};

// Reads the whole member of resourcePak into buffer (capacity bytes). Returns
// its size; a member larger than the buffer is a fatal data error. A member
// the archive layer could not read (its handler declined) gives a negative
// code and leaves the buffer with an empty picture header.
int32_t ReadResourceFile(const char* name, void* buffer, size_t capacity);
template <size_t N>
int32_t ReadResourceFile(const char* name, FixedSlot<N>& slot) {
    const int32_t n = ReadResourceFile(name, slot.bytes, N);
    slot.size = n > 0 ? uint32_t(n) : 0;
    return n;
}
// The same for a 16-bit picture (.BM): one whose width x height needs more
// than the bytes read is left empty (0 x 0), so that nothing draws past
// what the member holds.
int32_t ReadResourcePicture(const char* name, void* buffer, size_t capacity);
template <size_t N>
int32_t ReadResourcePicture(const char* name, FixedSlot<N>& slot) {
    const int32_t n = ReadResourcePicture(name, slot.bytes, N);
    slot.size = n > 0 ? uint32_t(n) : 0;
    return n;
}
// A slot whose picture is whole (at least a header, and every pixel read).
template <size_t N>
bool SlotHoldsPicture(const FixedSlot<N>& slot) {
    return slot.size >= 4 && PictureBytes(slot.picture()->width, slot.picture()->height) <= slot.size;
}
// prefix + ("0" when mode is 2 and number < 10) + number + suffix, in one
// shared buffer that the next call overwrites.
const char* MakeNumberedName(const char* prefix, int32_t number, const char* suffix, int32_t mode);

// ---- Fixed buffers (every game start) ----
constexpr size_t CURSOR_SLOT_BYTES = 8196;  // up to 64 x 64 pixels
using CursorSlot = FixedSlot<CURSOR_SLOT_BYTES>;

extern CursorSlot pointerPicture;  // "WSK.BM"
constexpr size_t ELEM_LIST_BYTES = 200000;
extern char elemListText[ELEM_LIST_BYTES];  // "ELEM.LST", plain text
extern int32_t elemListLength;

constexpr size_t BELT_BYTES = 76048;  // a third of the inventory bar
extern FixedSlot<BELT_BYTES> beltPicture;             // "BELKA.BM"
extern FixedSlot<16384> heldItemFramePicture;         // "RAMKA.BM"
extern FixedSlot<32768> gunIconPicture;               // "SPLUWA_2.BM"
extern CursorSlot gunCursorFrames[4];                 // "KOLT01.BM" .. "KOLT04.BM"
extern FixedSlot<65536> shadowPicture;                // "CIEN1.BM"

// Cursor animation frames.
extern CursorSlot pointerFrames[9];      // WSK00..WSK08
extern CursorSlot fistFrames[10];        // FIS00..FIS09
extern CursorSlot handFrames[10];        // HAN01..HAN10
extern CursorSlot lensFrames[14];        // LUPA01..LUPA09, BLIR00..BLIR04
extern CursorSlot lensMaskFrames[14];    // MASKA01..MASKA09, M00..M04
constexpr int EXIT_CURSOR_FRAMES = 15;
enum ExitCursorSet { EXIT_DOWN, EXIT_UP, EXIT_IN, EXIT_OUT, SCROLL_LEFT, SCROLL_RIGHT, EXIT_LEFT, EXIT_RIGHT, EXIT_SETS };
extern CursorSlot exitCursorFrames[EXIT_SETS][EXIT_CURSOR_FRAMES];

extern FixedSlot<32768> sliderTrackPicture;  // "RAMA.BM"
extern FixedSlot<1024> sliderKnobPicture;    // "SUWAK.BM"

// The film player's soft edges: 7 tables of 160 numbers, 7 shadow slots of
// 10000 bytes (slot 0 stays empty).
constexpr int FILM_EDGE_TABLES = 7;
constexpr int FILM_EDGE_ROWS = 160;
extern uint16_t filmEdgeTables[FILM_EDGE_TABLES][FILM_EDGE_ROWS];
constexpr int FILM_SHADOW_SLOTS = 7;
extern FixedSlot<10000> filmShadowPictures[FILM_SHADOW_SLOTS];

// The action panel's picture set: background and four icons.
enum ActionPicture { ACTION_PANEL, ACTION_WALK, ACTION_TAKE, ACTION_HIT, ACTION_LOOK, ACTION_PICTURES };
extern FixedSlot<131072> actionPanelPictures[ACTION_PICTURES];
void UseNormalActionSet();  // GUN := 0
void UseGunActionSet();     // GUN := 1

// The inventory bar: three copies of BELKA.BM side by side.
void DrawInventoryBar();

// ---- Heap pictures (first game of the run) ----
constexpr int SHADOW_FACINGS = 5;
constexpr int SHADOW_FRAMES = 12;
extern void* heroShadowFrames[SHADOW_FACINGS][SHADOW_FRAMES];  // SH_FR, SH_PR, SH_BA, SHSFR, SHSBA
extern uint32_t heroShadowFrameBytes[SHADOW_FACINGS][SHADOW_FRAMES];
extern void* shadowTurnFrames[4][4];   // SHROT16..13, 12..9, 8..5, 4..1
extern uint32_t shadowTurnFrameBytes[4][4];
extern void* shadowTurnMirror[4][3];   // entries 3, 2, 1 of each table
extern void* shadowTurnLast;           // SHROT17
extern SampleRecord sfxTestSound;      // "SFX.S16"
extern SampleRecord talkTestSound;     // "TALK.S16"

// The loading steps of the game start, in their order ("first game" steps
// read heap pictures once per program run).
void ReadDiscAndPointerFrames();     // CD00..CD38, WSK.BM
void ReadElementNames();             // ELEM.LST
// The pictures only at the first game; names and offsets at every game.
void LoadHeroPortraits(bool firstGame);
void ReadInterfacePictures();        // BELKA (and the bar), RAMKA, SPLUWA_2, KOLT01-04, CIEN1
void LoadHeroShadowFrames();         // first game
void LoadShadowTurnFramesAndSounds();  // first game
void ReadCursorFrames();
void ReadSliderAndFilmTables();      // RAMA, SUWAK, CM*.BIN, IM*.PBM
