// The inventory screen opened by the player over a global archive with
// damaged pictures: the demo's GLOBAL.PAK rebuilt with the tools' writers,
// some of the screen's and buttons' members replaced by pictures whose header
// lies or that do not fit the button buffers, or left out. What the screen
// shows is read from the presented frames; a damaged picture shows nothing,
// the good ones show as they are, the screen closes and the game goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Compositor.h"
#include "engine/Files.h"
#include "engine/Sprites.h"
#include "game/Interface.h"
#include "game/Inventory.h"
#include "game/WorkPool.h"
#include "platform/Display.h"
#include "scene/Cursor.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/Scene.h"
#include "support/DemoPlay.h"
#include "support/DemoPlayer.h"
#include "support/IoRecorder.h"
#include "support/SessionDriver.h"
#include "tools/lib/Pak.h"
#include "tools/lib/Picture.h"

namespace {

using namespace session;
using namespace demoplay;

constexpr size_t BUTTON_BYTES = 32768;  // what each button buffer holds
constexpr uint8_t F1 = 59;

enum class Damage { Lies, TooLarge, Missing };

struct Case {
    const char* label;
    std::map<std::string, Damage> damaged;  // by stem ("INV", "A_UP1" ...), in both sets
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

struct ScreenButton {
    const char* released;
    const char* pressed;
    int32_t x, y;            // where its pictures go
    int32_t pressX, pressY;  // a point of its hot rectangle, left of x 241 (which closes the screen)
    int32_t awayX, awayY;    // outside it
};
const ScreenButton BUTTONS[3] = {
    {"A_UP1", "A_UP2", 33, 252, 72, 291, 80, 291},
    {"A_DN1", "A_DN2", 33, 346, 72, 385, 80, 385},
    {"OPT1", "OPT2", 99, 66, 200, 137, 200, 150},
};

std::string MemberName(const std::string& stem, char set) { return stem + "_" + set + ".BM"; }
char CurrentSet() { return heroSpritesW ? 'M' : 'C'; }

// Every member of an archive, read through the game's archive layer.
std::vector<nbtools::PakMember> ReadMembers(const std::string& path) {
    std::vector<nbtools::PakMember> out;
    const int32_t slot = OpenPak(path.c_str(), nullptr);
    if (slot < 0) return out;
    const PakArchive& a = pakTable[slot];
    for (uint32_t i = 0; i < a.count; ++i) {
        nbtools::PakMember m{a.directory[i].name, std::vector<uint8_t>(a.directory[i].size)};
        if (!m.data.empty() && LoadPakFile(slot, m.name.c_str(), m.data.data(), uint32_t(m.data.size())) < 0) {
            out.clear();
            break;
        }
        out.push_back(std::move(m));
    }
    ClosePak(slot);
    return out;
}

// The member's picture spoilt: Lies keeps the bytes and claims twice the rows;
// TooLarge is an honest picture of the same width one row taller than the
// button buffer holds.
std::vector<uint8_t> Spoilt(const nbtools::BmImage& good, Damage d) {
    nbtools::BmImage p = good;
    if (d == Damage::TooLarge) {
        p.height = uint16_t((BUTTON_BYTES - 4) / (2 * size_t(good.width)) + 1);
        p.pixels.resize(size_t(p.width) * p.height);
        for (size_t i = good.pixels.size(); i < p.pixels.size(); ++i) p.pixels[i] = good.pixels[i % good.pixels.size()];
    }
    std::vector<uint8_t> bytes = nbtools::EncodeBm(p);
    if (d == Damage::Lies) {
        const uint16_t rows = uint16_t(2 * good.height);
        bytes[2] = uint8_t(rows);
        bytes[3] = uint8_t(rows >> 8);
    }
    return bytes;
}

// What the view should show: a pixel per position, where known.
struct Expected {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(VIEW_WIDTH) * VIEW_HEIGHT);
    std::vector<bool> known = std::vector<bool>(size_t(VIEW_WIDTH) * VIEW_HEIGHT);

    // A picture at (x, y): all of it, or its opaque pixels as a sprite shows it.
    void Put(const nbtools::BmImage& p, int32_t x, int32_t y, bool opaqueOnly) {
        for (int32_t j = 0; j < p.height; ++j)
            for (int32_t i = 0; i < p.width; ++i) {
                const uint16_t c = p.pixels[size_t(j) * p.width + i];
                if ((opaqueOnly && c == 0) || x + i >= VIEW_WIDTH || y + j >= VIEW_HEIGHT) continue;
                pixels[size_t(y + j) * VIEW_WIDTH + x + i] = c;
                known[size_t(y + j) * VIEW_WIDTH + x + i] = true;
            }
    }
};

// Known pixels of the last presented frame that differ from what is expected,
// leaving out the cursor (with a margin); compared counts the others.
int Mismatches(const Expected& e, int& compared) {
    const uint16_t* view = platform::LastPresentedView();
    compared = 0;
    if (!view) return -1;
    int32_t cl = -1, ct = -1, cr = -1, cb = -1;
    if (const Sprite* c = SpriteById(cursorLayer); c && c->visible)
        cl = c->x - 2, ct = c->y - 2, cr = c->x + c->w + 2, cb = c->y + c->h + 2;
    int bad = 0;
    for (int32_t y = 0; y < VIEW_HEIGHT; ++y)
        for (int32_t x = 0; x < VIEW_WIDTH; ++x) {
            const size_t i = size_t(y) * VIEW_WIDTH + x;
            if (!e.known[i] || (x >= cl && x < cr && y >= ct && y < cb)) continue;
            ++compared;
            bad += view[i] != e.pixels[i];
        }
    return bad;
}

// Waits until n more frames were presented.
Step Presents(uint64_t n) {
    auto start = std::make_shared<int64_t>(-1);
    return [start, n] {
        const int64_t now = int64_t(platform::PresentedFrameCount());
        if (*start < 0) *start = now;
        return now >= *start + int64_t(n);
    };
}

class InventoryPicturesDemoTest : public DemoSessionTest, public testing::WithParamInterface<Case> {
protected:
    // Rebuilds the test's GLOBAL.PAK (a link to the demo's until now) with
    // the case's members spoilt or left out; keeps the good pictures.
    void DamageGlobalArchive() {
        const std::string path = demo_ + "GLOBAL.PAK";
        std::vector<nbtools::PakMember> members = ReadMembers(path);
        ASSERT_FALSE(members.empty()) << path;
        std::vector<nbtools::PakMember> rebuilt;
        for (nbtools::PakMember& m : members) {
            const std::string stem = m.name.size() > 5 ? m.name.substr(0, m.name.size() - 5) : "";
            const char set = m.name.size() > 5 ? m.name[m.name.size() - 4] : 0;
            const bool ours = stem == "INV" || std::any_of(std::begin(BUTTONS), std::end(BUTTONS), [&](const auto& b) {
                                  return stem == b.released || stem == b.pressed;
                              });
            if (ours && m.name.ends_with(".BM")) {
                nbtools::BmImage bm;
                std::string why;
                ASSERT_TRUE(nbtools::DecodeBm(m.data, bm, &why)) << m.name << ": " << why;
                good_[stem + set] = bm;
                const auto d = GetParam().damaged.find(stem);
                if (d != GetParam().damaged.end()) {
                    if (d->second == Damage::Missing) continue;
                    m.data = Spoilt(bm, d->second);
                }
            }
            rebuilt.push_back(std::move(m));
        }
        ASSERT_EQ(good_.size(), 14u) << "the screen and six buttons in two sets";
        ASSERT_TRUE(std::filesystem::is_symlink(path));
        std::filesystem::remove(path);  // the link, not the demo's file
        std::string error;
        ASSERT_TRUE(nbtools::WritePak(path, rebuilt, {}, &error)) << error;
    }
    bool Good(const std::string& stem) const { return !GetParam().damaged.contains(stem); }
    const nbtools::BmImage& GoodPicture(const std::string& stem) const { return good_.at(stem + CurrentSet()); }

    // The screen picture with the released buttons that are good copied in.
    void ExpectScreen(Expected& e) const {
        if (!Good("INV")) return;
        e.Put(GoodPicture("INV"), 0, 0, false);
        for (const ScreenButton& b : BUTTONS)
            if (Good(b.released)) e.Put(GoodPicture(b.released), b.x, b.y, false);
    }

    std::map<std::string, nbtools::BmImage> good_;  // by stem and set letter
};

TEST_P(InventoryPicturesDemoTest, DamagedPicturesShowNothingAndTheScreenStillWorks) {
    ASSERT_NO_FATAL_FAILURE(DamageGlobalArchive());
    Player p;
    auto checkView = [this, &p](int button) {
        p.Add([] { return !cursorZooming; });
        p.Add(Presents(3));
        p.Check([this, button] {
            Expected e;
            ExpectScreen(e);
            if (button >= 0 && Good(BUTTONS[button].pressed))
                e.Put(GoodPicture(BUTTONS[button].pressed), BUTTONS[button].x, BUTTONS[button].y, true);
            int compared = 0;
            EXPECT_EQ(Mismatches(e, compared), 0)
                << (button < 0 ? "the opened screen" : BUTTONS[button].pressed) << ", of " << compared << " pixels";
            if (Good("INV") || (button >= 0 && Good(BUTTONS[button].pressed))) {
                EXPECT_GT(compared, 100);
            }
        });
    };
    p.Add(Frames(10));
    p.Add(MoveTo(300, 300));
    p.Add(Frames(3));
    p.Check([] {
        ASSERT_STREQ(sceneScriptName, "SC001.CCG");
        ASSERT_TRUE(std::none_of(std::begin(inventoryUsed), std::end(inventoryUsed), [](uint8_t u) { return u; }))
            << "an empty grid over the screen picture";
    });
    p.Add(Tap(F1));
    p.Add([] { return inventoryScreenOpen != 0; });
    char set = 0;
    p.Check([this, &set] {
        set = CurrentSet();
        ASSERT_NE(screenPicture, nullptr);
        if (!Good("INV")) {
            EXPECT_EQ(screenPicture->width, 0) << "an empty screen picture";
            EXPECT_EQ(screenPicture->height, 0);
        } else {
            EXPECT_EQ(screenPicture->width, GoodPicture("INV").width);
            EXPECT_EQ(screenPicture->height, GoodPicture("INV").height);
        }
    });
    checkView(-1);
    // Each button held down shows its pressed picture; let go outside it.
    for (int i = 0; i < 3; ++i) {
        p.Add(MoveTo(BUTTONS[i].pressX, BUTTONS[i].pressY));
        p.Add(Polls(5));
        p.Add(Do([] { PressButton(Button::Left); }));
        checkView(i);
        p.Add(MoveTo(BUTTONS[i].awayX, BUTTONS[i].awayY));
        p.Add(Polls(10));
        p.Add(Do([] { ReleaseButton(Button::Left); }));
        p.Add(Polls(40));  // a slide takes 7 steps of 10 ms
        checkView(-1);
    }
    p.Check([] { EXPECT_EQ(inventoryScreenOpen, 1) << "no button closed it"; });
    p.Add(Do([] { PressButton(Button::Right); }));
    p.Add([] { return inventoryScreenOpen == 0; });
    p.Add(Do([] { ReleaseButton(Button::Right); }));
    p.Add(Frames(5));
    p.Check([] { EXPECT_NE(screenPicture, guiBufferArea) << "the scene's picture is back"; });
    p.WalkTo([](int32_t& x, int32_t& y) { return FloorPoint(false, 60, y = 455, x); }, "the floor");
    DemoSessionTest::Play(std::move(p.steps), 60000);

    // A missing member asks the I/O box once (declined here); a spoilt one is
    // refused without a box.
    std::vector<IoCall> asked;
    for (const auto& [stem, d] : GetParam().damaged)
        if (d == Damage::Missing) asked.push_back({IO_OPEN_FILE, MemberName(stem, set)});
    EXPECT_EQ(io_.calls, asked);
}

INSTANTIATE_TEST_SUITE_P(
    Archives, InventoryPicturesDemoTest,
    testing::Values(Case{"ScreenClaimsTwiceItsRows", {{"INV", Damage::Lies}}},
                    Case{"ButtonsLieDoNotFitOrAreMissing",
                         {{"A_UP1", Damage::Lies},
                          {"OPT2", Damage::Lies},
                          {"A_DN2", Damage::TooLarge},
                          {"OPT1", Damage::Missing}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

}  // namespace
