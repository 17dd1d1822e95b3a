// The cursor frames of the resource archive (pointer, busy disc, walk, look
// lens and mask, hit, take, shoot, exits, scroll): read into their slots,
// bound by the game start's own binding, animated in every mode and drawn.
// Every picture the cursor shows must lie within what its slot read.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Files.h"
#include "engine/Pixels.h"
#include "fuzz/FuzzSupport.h"
#include "game/HotSpotBinding.h"
#include "game/Resources.h"
#include "scene/Cursor.h"
#include "scene/GameClock.h"
#include "scene/HotSpots.h"

namespace {

const std::vector<std::string>& MemberNames() {
    static const std::vector<std::string> names = fuzz::ResourceNames([] {
        ReadDiscAndPointerFrames();
        ReadCursorFrames();
    });
    return names;
}

// An archive in which every name is a member holding the whole input. The
// directory entries all point at one copy of the input, so that an input costs
// one write of its own size rather than one per frame.
int32_t OpenSharedArchive(const std::vector<std::string>& all, const uint8_t* data, size_t size) {
    static const std::vector<nbtools::PakMember> members = [&] {
        std::vector<nbtools::PakMember> m;
        for (const std::string& n : all) m.push_back({n, {}});
        return m;
    }();
    static const std::vector<uint8_t> directory = nbtools::BuildPak(members);
    static const std::vector<size_t> entries = [] {
        std::vector<size_t> at;
        for (size_t i = 0; i < members.size(); ++i) at.push_back(nbtools::PakEntryPosition(members, i));
        return at;
    }();
    std::vector<uint8_t> bytes = directory;
    const uint32_t offset = uint32_t(bytes.size());
    bytes.insert(bytes.end(), data, data + size);
    for (size_t at : entries) {
        uint8_t* e = bytes.data() + at;
        for (int k = 0; k < 4; ++k) {
            e[k] = uint8_t(offset >> (8 * k));
            e[4 + k] = uint8_t(size >> (8 * k));
        }
    }
    const std::string path = fuzz::WriteScratch("RES.PAK", bytes);
    return OpenPak(path.c_str(), nullptr);
}

template <size_t N>
bool InSlots(const Picture* p, const FixedSlot<N>* slots, size_t count) {
    const auto* at = reinterpret_cast<const uint8_t*>(p);
    const auto* first = reinterpret_cast<const uint8_t*>(slots);
    if (at < first || at >= first + sizeof(FixedSlot<N>) * count) return false;
    const auto* slot = reinterpret_cast<const FixedSlot<N>*>(p);
    // A picture of no pixels shows nothing; any other must lie within what was read.
    if (p->width && p->height && PictureBytes(p->width, p->height) > slot->size) std::abort();
    return true;
}

// Every frame the binding handed to the cursor.
void CheckBound() {
    const auto* frames = reinterpret_cast<const Picture* const*>(&cursorFrames);
    for (size_t i = 0; i < sizeof cursorFrames / sizeof(const Picture*); ++i) {
        const Picture* p = frames[i];
        if (p && !InSlots(p, pointerFrames, 9) && !InSlots(p, fistFrames, 10) && !InSlots(p, handFrames, 10) &&
            !InSlots(p, lensFrames, 14) && !InSlots(p, lensMaskFrames, 14) && !InSlots(p, gunCursorFrames, 4) &&
            !InSlots(p, &exitCursorFrames[0][0], EXIT_SETS * EXIT_CURSOR_FRAMES))
            std::abort();  // a frame from nowhere
    }
}

// The picture the cursor shows now, checked against its slot and drawn.
void CheckShown() {
    const Picture* p = cursorImage.load();
    if (!p) return;
    const auto* at = reinterpret_cast<const uint8_t*>(p);
    const auto* disc = reinterpret_cast<const uint8_t*>(discCursorFrames);
    if (at >= disc && at < disc + sizeof discCursorFrames) {
        if (PictureBytes(p->width, p->height) > DISC_CURSOR_BYTES) std::abort();
    } else if (!InSlots(p, pointerFrames, 9) && !InSlots(p, fistFrames, 10) && !InSlots(p, handFrames, 10) &&
               !InSlots(p, lensFrames, 14) && !InSlots(p, gunCursorFrames, 4) && !InSlots(p, &pointerPicture, 1) &&
               !InSlots(p, &exitCursorFrames[0][0], EXIT_SETS * EXIT_CURSOR_FRAMES) && p != lookCursorPicture) {
        return;  // not a frame of the archive
    }
    DrawPictureToScreen(100, 100, p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string>& all = MemberNames();
    ResetFiles();
    fuzz::UseDrawSurface();
    resourcePak = OpenSharedArchive(all, data, size);
    if (resourcePak >= 0 && fuzz::Guarded([] {
            ReadDiscAndPointerFrames();
            ReadCursorFrames();
        })) {
        BindHotSpotsToGame();
        CheckBound();
        CheckShown();
        ResetCursorAnimation();
        sceneBackdropReady.store(1);
        for (int i = 0; i < 12; ++i) {
            cursorCountdown.store(0);
            AnimateCursor();
            CheckShown();
        }
        sceneBackdropReady.store(0);
        for (int16_t mode : {MODE_WALK, MODE_LOOK, MODE_HIT, MODE_TAKE, MODE_SHOOT, MODE_EXIT_LEFT, MODE_EXIT_RIGHT,
                             MODE_EXIT_DOWN, MODE_EXIT_IN, MODE_EXIT_UP, MODE_EXIT_OUT, MODE_SCROLL_LEFT,
                             MODE_SCROLL_RIGHT}) {
            currentAction = mode;
            for (int i = 0; i < 16; ++i) {
                cursorInactive = i & 1;
                cursorCountdown.store(0);
                UpdateCursorHotPoint();
                AnimateCursor();
                CheckShown();
            }
        }
        currentAction = MODE_WALK;
        ResetCursorAnimation();
    }
    cursorImage.store(nullptr);
    ResetFiles();
    resourcePak = -1;
    return 0;
}
