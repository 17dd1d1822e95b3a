// Pictures whose header claims more pixels than the member holds, fed to the
// loaders that unpack or copy into a buffer of their own: each refuses the
// picture or draws no more of it than was read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/Files.h"
#include "engine/Pixels.h"
#include "game/Inventory.h"
#include "game/WorkPool.h"
#include "scene/HeroSprites.h"
#include "scene/Portraits.h"
#include "scene/Talk.h"
#include "support/IoRecorder.h"
#include "tools/lib/Pak.h"
#include "tools/lib/SceneFiles.h"

namespace {

constexpr uint16_t COLOUR = 0x1234;
constexpr size_t READ_PIXELS = 4;  // what the 2 x 2 stream holds

// A 2 x 2 picture of the writers whose header then claims w x h.
std::vector<uint8_t> Lying(std::vector<uint8_t> b, uint16_t w, uint16_t h) {
    b[0] = uint8_t(w), b[1] = uint8_t(w >> 8), b[2] = uint8_t(h), b[3] = uint8_t(h >> 8);
    return b;
}
std::vector<uint8_t> LyingPbm(uint16_t w, uint16_t h) { return Lying(nbtools::SolidPbm(2, 2, 1, COLOUR), w, h); }
std::vector<uint8_t> LyingBm(uint16_t w, uint16_t h) { return Lying(nbtools::SolidPicture(2, 2, COLOUR), w, h); }

size_t Count(const Picture* p, bool (*drawn)(uint16_t)) {
    if (!p) return 0;
    size_t n = 0;
    for (size_t k = 0; k < size_t(p->width) * p->height; ++k) n += drawn(p->pixels[k]) ? 1 : 0;
    return n;
}

// The standing pose SSPR2.PBM of the normal hero set, drawn at scale 1.
size_t DrawnPose(const std::vector<uint8_t>& pose, bool& accepted) {
    TestDir dir("lying-pose");
    IoRecorder io;  // the rest of the set is missing: declined
    EXPECT_TRUE(nbtools::WritePak(dir / "R.PAK", {{"SSPR2.PBM", pose}}));
    resourcePak = OpenPak((dir / "R.PAK").c_str(), nullptr);
    EXPECT_GE(resourcePak, 0);
    LoadHeroSprites();
    CloseAllPaks();
    resourcePak = -1;
    accepted = heroStandingPoses[1].size == pose.size();
    ResetHeroDrawing();
    heroFrameBuffer->width = heroFrameBuffer->height = 0;
    fullHeroScale = 1;
    DrawHeroStanding(1);
    fullHeroScale = 0;
    const size_t n = Count(heroFrameBuffer, [](uint16_t c) { return c != 0; });
    FreeHeroSprites();
    return n;
}

// A scene portrait's face, shown on the right panel.
size_t DrawnFace(const std::vector<uint8_t>& face, bool& accepted) {
    ResetTalk();
    portraitCount = FIRST_SCENE_PORTRAIT + 1;
    // A heap block of exactly the member's size, as the scene loader keeps it.
    portraitFace[FIRST_SCENE_PORTRAIT] = std::malloc(face.size());
    std::memcpy(portraitFace[FIRST_SCENE_PORTRAIT], face.data(), face.size());
    portraitFaceBytes[FIRST_SCENE_PORTRAIT] = uint32_t(face.size());
    ShowFace(FIRST_SCENE_PORTRAIT, 'R', 0);
    accepted = rightPortraitPerson == FIRST_SCENE_PORTRAIT;
    const size_t n = Count(rightPanelPicture, [](uint16_t c) { return c == COLOUR; });
    ResetTalk();
    std::free(std::exchange(portraitFace[FIRST_SCENE_PORTRAIT], nullptr));
    portraitFaceBytes[FIRST_SCENE_PORTRAIT] = 0;
    portraitCount = FIRST_SCENE_PORTRAIT;
    return n;
}

// An inventory record of a save game: the icon's 3540 bytes as stored.
size_t RestoredIcon(const std::vector<uint8_t>& icon, bool& accepted) {
    ResetInventory();
    uint8_t stored[INVENTORY_ICON_BYTES] = {};
    std::memcpy(stored, icon.data(), std::min(icon.size(), sizeof stored));
    const char name[INVENTORY_NAME_SIZE] = "KLUCZ.BM";
    accepted = RestoreInventorySlot(3, name, stored);
    EXPECT_EQ(inventoryUsed[3], accepted ? 1 : 0);
    const size_t n = Count(inventoryIcons[3].picture(), [](uint16_t c) { return c == COLOUR; });
    ResetInventory();
    return n;
}

TEST(LyingPictureHeaders, LoadersDrawNothingPastWhatWasRead) {
    SetUpWorkPool();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t (*load)(const std::vector<uint8_t>&, bool& accepted);
        bool accepted;  // the loader keeps the member (and clears what the stream lacks)
    };
    const Case cases[] = {
        {"pose 100 x 100", LyingPbm(100, 100), DrawnPose, true},
        {"pose 65535 x 65535", LyingPbm(65535, 65535), DrawnPose, true},
        {"face 120 x 120", LyingPbm(120, 120), DrawnFace, true},
        {"face 65535 x 65535", LyingPbm(65535, 65535), DrawnFace, true},
        {"icon 40 x 40", LyingBm(40, 40), RestoredIcon, true},
        {"icon 60 x 60", LyingBm(60, 60), RestoredIcon, false},
        {"icon 65535 x 65535", LyingBm(65535, 65535), RestoredIcon, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool accepted = !c.accepted;
        EXPECT_LE(c.load(c.bytes, accepted), READ_PIXELS);
        EXPECT_EQ(accepted, c.accepted);
    }
}

}  // namespace
