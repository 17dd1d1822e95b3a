/*
 * Reads the archive members that a game keeps in memory into fixed slots or heap buffers, and
 * points the cursor, GUI, shadow and portrait tables at them. Every read goes through
 * ReadResourceFile, which reports the name to resourceReadHook, sizes the member in resourcePak
 * and stops on one larger than its buffer; ReadResourcePicture adds a header check on top of it.
 * Numbered families of files are named through MakeNumberedName's one shared buffer, so each name
 * is used before the next is built. Heap buffers are swapped by Reload, which frees the old one
 * first, and the action panel set and the GUN variable are changed together.
 */
#include "game/Resources.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Fatal.h"
#include "engine/Files.h"
#include "engine/Gui.h"
#include "game/WorkPool.h"
#include "scene/GameClock.h"
#include "scene/Portraits.h"
#include "scene/Refresh.h"
#include "script/Variables.h"

CursorSlot pointerPicture;
char elemListText[ELEM_LIST_BYTES];
int32_t elemListLength = 0;
FixedSlot<BELT_BYTES> beltPicture;
FixedSlot<16384> heldItemFramePicture;
FixedSlot<32768> gunIconPicture;
CursorSlot gunCursorFrames[4];
FixedSlot<65536> shadowPicture;
CursorSlot pointerFrames[9];
CursorSlot fistFrames[10];
CursorSlot handFrames[10];
CursorSlot lensFrames[14];
CursorSlot lensMaskFrames[14];
CursorSlot exitCursorFrames[EXIT_SETS][EXIT_CURSOR_FRAMES];
FixedSlot<32768> sliderTrackPicture;
FixedSlot<1024> sliderKnobPicture;
uint16_t filmEdgeTables[FILM_EDGE_TABLES][FILM_EDGE_ROWS];
FixedSlot<10000> filmShadowPictures[FILM_SHADOW_SLOTS];
FixedSlot<131072> actionPanelPictures[ACTION_PICTURES];

void* heroShadowFrames[SHADOW_FACINGS][SHADOW_FRAMES];
uint32_t heroShadowFrameBytes[SHADOW_FACINGS][SHADOW_FRAMES];
void* shadowTurnFrames[4][4];
uint32_t shadowTurnFrameBytes[4][4];
void* shadowTurnMirror[4][3];
void* shadowTurnLast = nullptr;
SampleRecord sfxTestSound;
SampleRecord talkTestSound;


namespace {

// The one buffer behind MakeNumberedName: each returned name holds only until the next call, so
// callers pass it straight to a read.
char numberedName[64];

// Every member name asked for is reported before anything is read; with no hook set nothing
// happens.
void Note(const char* name) {
    if (resourceReadHook) resourceReadHook(name);
}

// A heap picture slot reloaded: the old buffer goes first.
void Reload(const char* name, void*& slot, uint32_t& bytes) {
    // With the pointer cleared first, LoadResourceFile always starts from an empty slot, and bytes
    // stays 0 for any size of zero or less.
    std::free(slot);
    slot = nullptr;
    const int32_t n = LoadResourceFile(name, slot);
    bytes = n > 0 ? uint32_t(n) : 0;
}

// Numbers run from first upward: prefix KOLT, first 1, count 4 and mode 2 read KOLT01.BM to
// KOLT04.BM into slots[0] to slots[3].
template <size_t N>
void ReadNumbered(FixedSlot<N>* slots, const char* prefix, int first, int count, int mode, const char* suffix) {
    for (int i = 0; i < count; ++i) ReadResourcePicture(MakeNumberedName(prefix, first + i, suffix, mode), slots[i]);
}

void LoadSound(const char* name, SampleRecord& out) {
    void* data = nullptr;
    const int32_t n = LoadResourceFile(name, data);
    // The record is reset before parsing, so a missing or empty member leaves an empty
    // SampleRecord; the raw file is freed either way.
    out = SampleRecord{};
    if (data && n > 0) ParseSampleRecord(static_cast<const uint8_t*>(data), size_t(n), out);
    std::free(data);
}

}  // namespace

int32_t ReadResourceFile(const char* name, void* buffer, size_t capacity) {
    Note(name);
    // The first four bytes are a picture's width and height, so zeroing them means a missing
    // member reads as a 0 x 0 picture.
    if (capacity >= 4) std::memset(buffer, 0, 4);
    const int32_t size = GetPakFileSize(resourcePak, name);
    if (size < 0) return size;
    // A member too large for its fixed buffer stops the program rather than being cut short.
    if (size_t(size) > capacity)
        FatalError(std::string("Resource file too large: ") + name + " (" + std::to_string(size) + " > " +
                   std::to_string(capacity) + " bytes)");
    const int32_t r = LoadPakFile(resourcePak, name, buffer, uint32_t(size));
    // The header is cleared again, so a failed load leaves the same empty header as a missing
    // member.
    if (r < 0) {
        if (capacity >= 4) std::memset(buffer, 0, 4);
        return r;
    }
    return size;
}


int32_t ReadResourcePicture(const char* name, void* buffer, size_t capacity) {
    const int32_t n = ReadResourceFile(name, buffer, capacity);
    // Negative codes pass through untouched, and a buffer under four bytes has no header to check.
    if (n < 0 || capacity < 4) return n;
    auto* p = static_cast<Picture*>(buffer);
    // A header whose PictureBytes exceeds the bytes read is set to 0 x 0, but n is still returned,
    // so a slot's size keeps the count read.
    if (n < 4 || PictureBytes(p->width, p->height) > size_t(n)) {
        std::fprintf(stderr, "%s: picture header %ux%u does not fit the %d bytes read\n", name, unsigned(p->width),
                     unsigned(p->height), int(n));
        p->width = p->height = 0;
    }
    return n;
}

const char* MakeNumberedName(const char* prefix, int32_t number, const char* suffix, int32_t mode) {
    // Worked: ("CD", 4, ".BM", 2) gives CD04.BM, ("SHROT", 16, ".PBM", 2) gives SHROT16.PBM and
    // ("WSK0", 3, ".BM", 1) gives WSK03.BM; snprintf cuts anything past 63 characters.
    std::snprintf(numberedName, sizeof numberedName, "%s%s%d%s", prefix, mode == 2 && number < 10 ? "0" : "", number,
                  suffix);
    return numberedName;
}

void ReadDiscAndPointerFrames() {
    // Only even numbers are read: frame i uses 2 * i, so i = 1 is CD02.BM and i = 5 is CD10.BM,
    // where the padding stops.
    for (int i = 0; i < DISC_CURSOR_FRAMES; ++i)
        ReadResourcePicture(MakeNumberedName("CD", 2 * i, ".BM", 2), discCursorFrames[i].bytes, DISC_CURSOR_BYTES);
    ReadResourcePicture("WSK.BM", pointerPicture);
    // The cursor gets a pointer into the slot, not a copy, so a later read into pointerPicture
    // shows through it.
    cursorImage.store(pointerPicture.picture());
}

void ReadElementNames() {
    const int32_t n = ReadResourceFile("ELEM.LST", elemListText, ELEM_LIST_BYTES);
    // A missing member gives a negative code, which is kept as length 0.
    elemListLength = n > 0 ? n : 0;
}

void LoadHeroPortraits(bool firstGame) {
    struct Face {
        const char* name;
        const char* face;
        const char* eyes;
        const char* mouths;
        int16_t eyeX, eyeY, mouthX, mouthY;
    };
    static const Face faces[2] = {{"NOLT", "FACEN.PBM", "OCNO", "USNO", 34, 48, 35, 72},
                                  {"NOLTWOJ", "FACENOW.PBM", "ONOW", "UNOW", 37, 45, 35, 71}};
    for (int p = 0; p < 2; ++p) {
        const Face& f = faces[p];
        // The heap pictures are loaded only for the first game; eye and mouth frames count from 1
        // without padding, such as OCNO1.PBM.
        if (firstGame) {
            Reload(f.face, portraitFace[p], portraitFaceBytes[p]);
            for (int i = 0; i < PORTRAIT_EYES; ++i)
                Reload(MakeNumberedName(f.eyes, i + 1, ".PBM", 1), portraitEyes[p][i], portraitEyeBytes[p][i]);
            for (int i = 0; i < PORTRAIT_MOUTHS; ++i)
                Reload(MakeNumberedName(f.mouths, i + 1, ".PBM", 1), portraitMouths[p][i], portraitMouthBytes[p][i]);
        }
        std::snprintf(portraitNames[p], PORTRAIT_NAME_SIZE, "%s", f.name);
        portraitEyeX[p] = f.eyeX;
        portraitEyeY[p] = f.eyeY;
        portraitMouthX[p] = f.mouthX;
        portraitMouthY[p] = f.mouthY;
    }
    // The count is set to FIRST_SCENE_PORTRAIT at each call, after both heroes' entries are
    // filled.
    portraitCount = FIRST_SCENE_PORTRAIT;
}

void DrawInventoryBar() {
    const Picture* belt = beltPicture.picture();
    const uint32_t w = belt->width, h = belt->height;
    // Both sizes are checked before drawing: the tripled bar must fit the pool block, and one belt
    // must fit the bytes actually read into beltPicture; otherwise the bar is left 0 x 0 and
    // nothing is copied.
    if (PictureBytes(3 * w, h) > POOL_INVENTORY_BAR.bytes || PictureBytes(w, h) > beltPicture.size) {
        inventoryBar->width = inventoryBar->height = 0;
        return;
    }
    inventoryBar->width = uint16_t(3 * w);
    inventoryBar->height = uint16_t(h);
    // The three copies start at x 0, 792 and 1584 (one BELKA width each).
    for (uint32_t k = 0; k < 3; ++k)
        CopyRect(0, 0, int16_t(w), int16_t(h), uint16_t(w), belt->pixels, int16_t(k * w), 0, uint16_t(3 * w),
                 inventoryBar->pixels);
}

void ReadInterfacePictures() {
    ReadResourcePicture("BELKA.BM", beltPicture);
    // Must follow the BELKA.BM read, since the bar is copied from beltPicture.
    DrawInventoryBar();
    ReadResourcePicture("RAMKA.BM", heldItemFramePicture);
    ReadResourcePicture("SPLUWA_2.BM", gunIconPicture);
    ReadNumbered(gunCursorFrames, "KOLT", 1, 4, 2, ".BM");
    // A packed palette picture despite its name, as every shadow: the shadow
    // routines unpack it against the bytes read.
    ReadResourceFile("CIEN1.BM", shadowPicture);
}

void LoadHeroShadowFrames() {
    static const char* const prefixes[SHADOW_FACINGS] = {"SH_FR", "SH_PR", "SH_BA", "SHSFR", "SHSBA"};
    // Each facing reads numbers 01 to 12, such as SH_FR01.PBM; Reload frees any frame already in
    // the slot before reading.
    for (int f = 0; f < SHADOW_FACINGS; ++f)
        for (int i = 0; i < SHADOW_FRAMES; ++i)
            Reload(MakeNumberedName(prefixes[f], i + 1, ".PBM", 2), heroShadowFrames[f][i], heroShadowFrameBytes[f][i]);
}

void LoadShadowTurnFramesAndSounds() {
    // Row t reads numbers 16 - 4t down to 13 - 4t: t = 0 gives SHROT16 to SHROT13, and t = 3 gives
    // SHROT04 to SHROT01.
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 4; ++k)
            Reload(MakeNumberedName("SHROT", 16 - 4 * t - k, ".PBM", 2), shadowTurnFrames[t][k],
                   shadowTurnFrameBytes[t][k]);
    // The mirror rows share the same heap buffers in reverse, entry k being frame 3 - k, so k = 0,
    // 1, 2 give frames 3, 2, 1. They are rebuilt after the reloads because Reload replaces the
    // pointers they would otherwise still hold.
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 3; ++k) shadowTurnMirror[t][k] = shadowTurnFrames[t][3 - k];
    // The last frame's byte count is not kept after this call.
    uint32_t lastBytes = 0;
    Reload("SHROT17.PBM", shadowTurnLast, lastBytes);
    LoadSound("SFX.S16", sfxTestSound);
    LoadSound("TALK.S16", talkTestSound);
}

void ReadCursorFrames() {
    // WSK0 with numbers 0 to 8 and no padding gives WSK00.BM to WSK08.BM; FIS and HAN reach two
    // digits through mode 2 padding.
    ReadNumbered(pointerFrames, "WSK0", 0, 9, 1, ".BM");
    ReadNumbered(fistFrames, "FIS", 0, 10, 2, ".BM");
    ReadNumbered(handFrames, "HAN", 1, 10, 2, ".BM");
    ReadNumbered(lensFrames, "LUPA0", 1, 9, 1, ".BM");
    // The lens sets fill slots 0 to 8 from one family and slots 9 to 13 from another.
    ReadNumbered(lensFrames + 9, "BLIR0", 0, 5, 1, ".BM");
    ReadNumbered(lensMaskFrames, "MASKA0", 1, 9, 1, ".BM");
    ReadNumbered(lensMaskFrames + 9, "M0", 0, 5, 1, ".BM");
    static const char* const sets[EXIT_SETS] = {"STDN00", "STUP00", "TOIN00", "TOUT00",
                                                "SCLF00", "SCRG00", "LEFT0",  "RIGHT"};
    // Each set reads numbers 1 to 15, padded under 10, so STDN00 gives STDN0001.BM to STDN0015.BM
    // and RIGHT gives RIGHT01.BM to RIGHT15.BM.
    for (int s = 0; s < EXIT_SETS; ++s) ReadNumbered(exitCursorFrames[s], sets[s], 1, EXIT_CURSOR_FRAMES, 2, ".BM");
}

void ReadSliderAndFilmTables() {
    ReadResourcePicture("RAMA.BM", sliderTrackPicture);
    ReadResourcePicture("SUWAK.BM", sliderKnobPicture);
    // The GUI's sliders draw them; a picture that was not read whole is left out.
    guiSliderTrack = SlotHoldsPicture(sliderTrackPicture) ? sliderTrackPicture.picture() : nullptr;
    guiSliderKnob = SlotHoldsPicture(sliderKnobPicture) ? sliderKnobPicture.picture() : nullptr;
    static const char* const edges[FILM_EDGE_TABLES] = {"CM220.BIN", "CM240.BIN", "CM260.BIN", "CM280.BIN",
                                                        "CM300.BIN", "CM310.BIN", "CM316.BIN"};
    for (int t = 0; t < FILM_EDGE_TABLES; ++t) {
        // raw starts zeroed, so rows that a short or missing table does not reach stay 0; a table
        // over 320 bytes is fatal in ReadResourceFile.
        uint8_t raw[2 * FILM_EDGE_ROWS] = {};
        ReadResourceFile(edges[t], raw, sizeof raw);
        // Each row is two bytes, low first: bytes 0x40 and 0x01 give 320.
        for (int r = 0; r < FILM_EDGE_ROWS; ++r) filmEdgeTables[t][r] = uint16_t(raw[2 * r] | raw[2 * r + 1] << 8);
    }
    static const char* const shadows[FILM_SHADOW_SLOTS - 1] = {"IM240.PBM", "IM260.PBM", "IM280.PBM",
                                                               "IM300.PBM", "IM312.PBM", "IM312.PBM"};
    // Slot 0 is cleared and marked empty at each call; the file list starts at slot 1, and
    // IM312.PBM is read into both slot 5 and slot 6.
    std::memset(filmShadowPictures[0].bytes, 0, sizeof filmShadowPictures[0].bytes);
    filmShadowPictures[0].size = 0;
    for (int s = 1; s < FILM_SHADOW_SLOTS; ++s) ReadResourceFile(shadows[s - 1], filmShadowPictures[s]);
}

namespace {

// Fills the five action panel slots in ActionPicture order from one name table.
void ReadActionSet(const char* const (&names)[ACTION_PICTURES]) {
    for (int i = 0; i < ACTION_PICTURES; ++i) ReadResourcePicture(names[i], actionPanelPictures[i]);
}

}  // namespace

void UseNormalActionSet() {
    static const char* const names[ACTION_PICTURES] = {"POCISK.BM", "STRZA_1.BM", "REKA_1.BM", "PIESC_1.BM",
                                                       "LUPA_1.BM"};
    ReadActionSet(names);
    // The variable is set after the pictures, so GUN names the set now in the slots.
    SetVariable(gunVarIndex, 0);
}

void UseGunActionSet() {
    static const char* const names[ACTION_PICTURES] = {"POCISK2.BM", "STRZA_2.BM", "REKA_2.BM", "PIESC_2.BM",
                                                       "LUPA_2.BM"};
    ReadActionSet(names);
    SetVariable(gunVarIndex, 1);
}

