/*
 * Fills the interface flag table and the cursor frame sets that the hot-spot and cursor code read.
 * Each flag points at this game's own variable, and each cursor frame points at the picture read
 * into its slot. A frame whose slot does not hold a whole picture becomes null. The exit and
 * scroll sets are taken from one shared frame table by set index.
 */
#include "game/HotSpotBinding.h"

#include "game/GameFlow.h"
#include "game/Interface.h"
#include "game/Resources.h"
#include "game/Texts.h"
#include "scene/Cursor.h"
#include "scene/DialogChoice.h"
#include "scene/HotSpots.h"
#include "scene/Talk.h"

namespace {

// A frame not read whole is no frame.
template <size_t N>
const Picture* Frame(const FixedSlot<N>& slot) {
    // A half-read slot gives null rather than a broken picture, so the cursor code only has to
    // test the pointer.
    return SlotHoldsPicture(slot) ? slot.picture() : nullptr;
}

// Binds M frames one to one; both arrays carry M in their type, so sets of unequal length do not
// compile.
template <size_t N, int M>
void BindSet(const Picture* (&to)[M], const FixedSlot<N> (&from)[M]) {
    for (int i = 0; i < M; ++i) to[i] = Frame(from[i]);
}

}  // namespace

// Field by field: the other modules bind their own flags in the same table.
void BindHotSpotsToGame() {
    InterfaceFlags& f = interfaceFlags;
    f.clickArmed = &clickArmed;
    f.pointerActive = &pointerActive;
    f.talkActive = &talkActive;
    f.dialogActive = &dialogActive;
    f.actionPanelOpen = &actionPanelOpen;
    f.heldItemSprite = &heldItemLayer;
    // An index outside 0..DEFAULT_REMARKS-1 gives an empty string and width 0 instead of reading
    // past the remark tables.
    f.remark = [](int16_t i) -> const char* { return i >= 0 && i < DEFAULT_REMARKS ? defaultRemarks[i] : ""; };
    f.remarkWidth = [](int16_t i) -> int16_t { return i >= 0 && i < DEFAULT_REMARKS ? defaultRemarkWidth[i] : 0; };

    // Built locally and stored with one assignment at the end; members not bound below keep the
    // value from s{}.
    CursorFrameSets s{};
    BindSet(s.walk, pointerFrames);
    BindSet(s.lens, lensFrames);
    BindSet(s.mask, lensMaskFrames);
    BindSet(s.hit, fistFrames);
    BindSet(s.shoot, gunCursorFrames);
    BindSet(s.take, handFrames);
    // Exit cursors by action - 10: left, right, down, in, up, out.
    const std::pair<int, ExitCursorSet> exits[] = {{0, EXIT_LEFT}, {1, EXIT_RIGHT}, {3, EXIT_DOWN},
                                                    {4, EXIT_IN},   {5, EXIT_UP},    {7, EXIT_OUT}};
    // Exit slots 2 and 6 are not in the list and keep their value-initialised frames.
    for (const auto& [slot, set] : exits) BindSet(s.exits[slot], exitCursorFrames[set]);
    BindSet(s.scroll[0], exitCursorFrames[SCROLL_LEFT]);
    BindSet(s.scroll[1], exitCursorFrames[SCROLL_RIGHT]);
    cursorFrames = s;
}
