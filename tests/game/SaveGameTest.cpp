/*
 * Tests for writing, parsing and loading save files, checked against the exact byte layout: a file
 * with no items is 1135 bytes, each inventory item adds 3556, and the tail fields (auto-increment
 * range, hero flag and position) follow the last item. The fixture fills the game's globals in
 * SetUp so that every test starts from the same scene, music, six variable names and hero
 * snapshot. FillState adds two items and some variables, and ValidFile captures and serializes
 * that state in memory, so each hostile or random case begins from a well-formed buffer. GuiUser
 * queues key presses for any box or chooser that a call opens, and its counters show whether one
 * was opened.
 */
#include "game/SaveGame.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <tuple>

#include "engine/FileDialog.h"
#include "engine/Files.h"
#include "engine/Settings.h"
#include "game/GameFlow.h"
#include "game/Interface.h"
#include "game/Texts.h"
#include "game/WorkPool.h"
#include "platform/File.h"
#include "scene/HeroSprites.h"
#include "sound/Music.h"
#include "support/GuiUser.h"

namespace fs = std::filesystem;
using testsupport::GuiUser;

namespace {

// Reads the whole file as bytes; a missing file gives an empty vector.
std::vector<uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteFile(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
// Little-endian 16-bit read, the byte order the save file uses: bytes 0x06 0x00 read as 6.
uint16_t U16At(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
// Builds the little-endian bit pattern first and copies it into the float with memcpy, so the
// bytes are reinterpreted without breaking aliasing rules.
float F32At(const std::vector<uint8_t>& b, size_t at) {
    const uint32_t v = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

struct SaveGameFixture : ::testing::Test {
    fs::path dir, saves;
    void SetUp() override {
        // The folder name carries the process id and the test name, so separate test processes and
        // separate tests never share a save folder.
        dir = fs::temp_directory_path() /
              ("nolt-savegame-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        saves = dir / "SAVEGAME";
        fs::create_directories(saves);
        // dataDir ends in a slash because save paths are built by appending to it.
        std::snprintf(dataDir, sizeof dataDir, "%s/", dir.string().c_str());
        InstallIoErrorHandler([](int32_t, const char*) -> uint8_t { return 0; });  // no boxes, no retries
        SetUpWorkPool();
        FillLanguageTexts('E');
        easyVersion = 0;
        config.soundOn = 0;
        ResetVariables();
        // Six names, so gameVariableCount is 6; a file must name exactly this many variables to
        // load, as the "5 variables" and "7 variables" cases show.
        const char* names[] = {"GUN", "LAST", "RAND", "MENU", "NOLTISWOJ", "DOORS"};
        for (int i = 0; i < 6; ++i) std::snprintf(gameVariableNames[i], VARIABLE_NAME_SIZE, "%s", names[i]);
        gameVariableCount = 6;
        gunVarIndex = 0;
        ResetInventory();
        heroSpritesW = 0;
        gameJustLoaded = 0;
        std::snprintf(musicTrackName, MUSIC_NAME_SIZE, "%s", "TR05-01.PMS");
        std::snprintf(sceneScriptName, SCENE_NAME_SIZE, "%s", "SC002.CCG");
        // These snapshot values are what a full save writes into the tail and what a load hands
        // back as restoreHero*.
        heroSnapshotX = 321.5f;
        heroSnapshotY = 400.25f;
        heroSnapshotScale = 0.75f;
        heroSnapshotFacing = 3;
        heroSnapshotMirror = -1;
        saveAllowed = 1;
        heroShownInScene = 1;
        restoreHeroPosition = 0;
    }
    void TearDown() override {
        fs::remove_all(dir);
        ResetInventory();
        ResetVariables();
        easyVersion = 0;
    }
    // Resolves a bare file name to its path in the fixture's SAVEGAME folder.
    std::string Path(const char* name) { return SaveGamePathOf(name); }

    // Two items, some variables and the auto-increment.
    void FillState() {
        SetVariable(5, 1234);
        // Slot 499 is the last of the variable slots: slot 5 lands at 110 + 2*5 and slot 499 at
        // 110 + 2*499, just before the item count at 1110.
        SetVariable(499, -7);
        SetAutoIncRange(5, 10, 20);
        // Slots 3 and 70 give two items with increasing slot numbers; the pixel values s*1000+k
        // make each icon's contents checkable after a round trip.
        for (int s : {3, 70}) {
            inventoryUsed[s] = 1;
            std::snprintf(inventoryNames[s], INVENTORY_NAME_SIZE, "ITEM%d", s);
            Picture* p = inventoryIcons[s].picture();
            p->width = 20;
            p->height = 10;
            for (int k = 0; k < 200; ++k) p->pixels[k] = uint16_t(s * 1000 + k);
        }
    }
    std::vector<uint8_t> ValidFile() {
        FillState();
        auto r = std::make_unique<SaveGameRecord>();
        // Second argument 0 makes a full capture, so the hero position is included, as in
        // WriteSaveGame.
        CaptureSaveGame(*r, 0);
        return SerializeSaveGame(*r);
    }
};

// Offsets traced from the expectations: header text from 0 with zeros up to 79, music name at 80,
// scene name at 93, variable count at 108, variables from 110, item count at 1110. With no items
// the tail starts at 1112: auto-increment min, max and variable (-1 as 0xFFFF), hero flag at 1118,
// then x, y and scale floats and facing and mirror words, ending at 1135.
TEST_F(SaveGameFixture, FileLayoutFieldByField) {
    std::snprintf(musicTrackName, MUSIC_NAME_SIZE, "%s", "TR02-22.PMS");
    SetAutoIncRange(-1, 3, 9);
    WriteSaveGame(Path("empty.sav").c_str(), 0);
    const auto b = ReadFile(saves / "empty.sav");
    ASSERT_EQ(b.size(), 1135u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "Nolt Belvari - normal ver");
    for (size_t i = 25; i < 80; ++i) EXPECT_EQ(b[i], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[80]), "TR202-22.PMS");
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[93]), "SC002.CCG");
    EXPECT_EQ(U16At(b, 108), 6);
    EXPECT_EQ(U16At(b, 1110), 0);
    EXPECT_EQ(U16At(b, 1112), 3);
    EXPECT_EQ(U16At(b, 1114), 9);
    EXPECT_EQ(U16At(b, 1116), 0xFFFF);
    EXPECT_EQ(b[1118], 1);
    EXPECT_EQ(F32At(b, 1119), 321.5f);
    EXPECT_EQ(F32At(b, 1123), 400.25f);
    EXPECT_EQ(F32At(b, 1127), 0.75f);
    EXPECT_EQ(U16At(b, 1131), 3);
    EXPECT_EQ(U16At(b, 1133), 0xFFFF);

    FillState();
    // Second argument 1 writes the snapshot form, so the hero flag at 1118 + 2*3556 is 0.
    WriteSaveGame(Path("two.sav").c_str(), 1);
    const auto t = ReadFile(saves / "two.sav");
    ASSERT_EQ(t.size(), 1135u + 2 * 3556);
    EXPECT_EQ(int16_t(U16At(t, 110 + 2 * 5)), 1234);
    EXPECT_EQ(int16_t(U16At(t, 110 + 2 * 499)), -7);
    EXPECT_EQ(U16At(t, 1110), 2);
    EXPECT_EQ(U16At(t, 1112), 3);
    // The first item starts at 1112: slot word, name from 1114, then icon width, height and
    // pixels; the second item's slot word sits exactly 3556 bytes later.
    EXPECT_STREQ(reinterpret_cast<const char*>(&t[1114]), "ITEM3");
    EXPECT_EQ(U16At(t, 1128), 20);  // icon width, height, first pixel
    EXPECT_EQ(U16At(t, 1130), 10);
    EXPECT_EQ(U16At(t, 1132), 3000);
    EXPECT_EQ(U16At(t, 1112 + 3556), 70);
    EXPECT_EQ(t[1118 + 2 * 3556], 0);  // the snapshot: no hero position
    // The file is written under a .tmp name first; none is left once the write is done.
    EXPECT_FALSE(fs::exists(saves / "two.sav.tmp"));
}

TEST_F(SaveGameFixture, SavedAndLoadedAgainRoundTrips) {
    FillState();
    WriteSaveGame(Path("round.sav").c_str(), 0);
    // Everything changes before the load.
    ResetInventory();
    SetVariable(5, 0);
    SetVariable(499, 0);
    SetAutoIncRange(-1, 0, 0);
    std::snprintf(sceneScriptName, SCENE_NAME_SIZE, "%s", "SC009.CCG");
    inventoryFirstRow = 4;
    LoadSaveGame(Path("round.sav").c_str());
    EXPECT_EQ(gameJustLoaded, 1);
    EXPECT_STREQ(sceneScriptName, "SC002.CCG");
    EXPECT_STREQ(sceneMusicName, "TR05-01.PMS");
    EXPECT_EQ(gameVariableCount, 6);
    EXPECT_EQ(GetVariable(5), 1234);
    EXPECT_EQ(GetVariable(499), -7);
    EXPECT_EQ(autoIncVar.load(), 5);
    EXPECT_EQ(autoIncMin.load(), 10);
    EXPECT_EQ(autoIncMax.load(), 20);
    EXPECT_EQ(InventoryUsedCount(), 2);
    for (int s : {3, 70}) {
        ASSERT_EQ(inventoryUsed[s], 1);
        EXPECT_EQ(std::string(inventoryNames[s]), "ITEM" + std::to_string(s));
        const Picture* p = inventoryIcons[s].picture();
        EXPECT_EQ(p->width, 20);
        EXPECT_EQ(p->height, 10);
        EXPECT_EQ(p->pixels[199], uint16_t(s * 1000 + 199));
    }
    EXPECT_EQ(restoreHeroPosition, 1);
    EXPECT_EQ(restoreHeroX, 321.5f);
    EXPECT_EQ(restoreHeroY, 400.25f);
    EXPECT_EQ(restoreHeroScale, 0.75f);
    EXPECT_EQ(restoreHeroFacing, 3);
    EXPECT_EQ(restoreHeroMirror, -1);
    // A load also resets the inventory's first visible row to 0.
    EXPECT_EQ(inventoryFirstRow, 0);
    // Saved again, the file is the same byte for byte.
    WriteSaveGame(Path("again.sav").c_str(), 0);
    EXPECT_EQ(ReadFile(saves / "again.sav"), ReadFile(saves / "round.sav"));
}

TEST_F(SaveGameFixture, CopiedSaveIsTheSnapshotUnderANewHeader) {
    FillState();
    WriteSaveGame(Path(SAVE_SNAPSHOT_NAME).c_str(), 1);
    heroSnapshotX = 5;  // later changes do not reach the copy
    CopyTempSave(Path("copy.sav").c_str());
    // tempqv is the file that SAVE_SNAPSHOT_NAME resolves to in this folder.
    const auto snap = ReadFile(saves / "tempqv"), copy = ReadFile(saves / "copy.sav");
    ASSERT_EQ(copy.size(), snap.size());
    // The copy's header has a zero at byte 12 and the edition letter at byte 15 ('n' for normal,
    // 'l' for light); from byte 80 on, it is the snapshot byte for byte.
    const char want[] = "Nolt Belvari\0- normal ver";
    EXPECT_EQ(std::memcmp(copy.data(), want, sizeof want), 0);
    EXPECT_EQ(copy[15], 'n');
    EXPECT_TRUE(std::equal(copy.begin() + 80, copy.end(), snap.begin() + 80));
    ResetInventory();
    LoadSaveGame(Path("copy.sav").c_str());
    EXPECT_EQ(gameJustLoaded, 1);
    EXPECT_EQ(restoreHeroPosition, 0);  // the hero starts where the scene puts him
    EXPECT_EQ(InventoryUsedCount(), 2);
}

// The edition comes from easyVersion at write time; a load into the other edition is refused and
// leaves variables untouched (5 stays 99), and a missing file is refused too.
TEST_F(SaveGameFixture, EachEditionLoadsOnlyItsOwnSaves) {
    FillState();
    WriteSaveGame(Path("normal.sav").c_str(), 0);
    easyVersion = 1;
    WriteSaveGame(Path("easy.svl").c_str(), 0);
    WriteSaveGame(Path(SAVE_SNAPSHOT_NAME).c_str(), 1);
    CopyTempSave(Path("easycopy.svl").c_str());
    EXPECT_EQ(ReadFile(saves / "easy.svl")[15], 'l');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ReadFile(saves / "easy.svl").data())), "Nolt Belvari - light ver");
    EXPECT_EQ(ReadFile(saves / "easycopy.svl")[15], 'l');
    SetVariable(5, 99);
    LoadSaveGame(Path("normal.sav").c_str());
    EXPECT_EQ(gameJustLoaded, 0);
    EXPECT_EQ(GetVariable(5), 99);
    LoadSaveGame(Path("easycopy.svl").c_str());
    EXPECT_EQ(gameJustLoaded, 1);
    gameJustLoaded = 0;
    easyVersion = 0;
    LoadSaveGame(Path("easy.svl").c_str());
    EXPECT_EQ(gameJustLoaded, 0);
    LoadSaveGame(Path("missing.sav").c_str());
    EXPECT_EQ(gameJustLoaded, 0);
}

// The edges of what the game produces still load.
TEST_F(SaveGameFixture, HeroValuesAtTheEdgesLoad) {
    // Extremes that are still accepted: x and y at the limits of a signed 16-bit range, and scales
    // from 0.1 up to exactly 1.0.
    for (const auto& [x, y, scale] : {std::tuple{-32768.0f, 32767.0f, 0.1f}, std::tuple{1015.5f, 479.0f, 1.0f}}) {
        heroSnapshotX = x;
        heroSnapshotY = y;
        heroSnapshotScale = scale;
        const std::vector<uint8_t> b = ValidFile();
        auto r = std::make_unique<SaveGameRecord>();
        std::string why;
        EXPECT_TRUE(ParseSaveGame(b.data(), b.size(), *r, &why)) << why;
        EXPECT_EQ(r->heroScale, scale);
    }
}

// Global so the hook's lambda needs no capture.
std::vector<std::string> syncedPaths;

// The new save is on the disk before it replaces the old one, and so is the
// rename: a crash just after saving keeps one whole version.
TEST_F(SaveGameFixture, SavesAreSyncedBeforeAndAfterTheRename) {
    WriteFile(saves / "slot.sav", {1, 2, 3});
    syncedPaths.clear();
    platform::fileSyncedHook = [](const std::string& p) { syncedPaths.push_back(p); };
    WriteSaveGame(Path("slot.sav").c_str(), 0);
    platform::fileSyncedHook = nullptr;
    // Two syncs in this order: the temporary file before the rename, then the folder after it.
    ASSERT_EQ(syncedPaths.size(), 2u);
    EXPECT_EQ(syncedPaths[0].rfind((saves / "slot.sav").string() + ".tmp", 0), 0u) << syncedPaths[0];
    EXPECT_EQ(fs::path(syncedPaths[1]), saves);
    EXPECT_EQ(ReadFile(saves / "slot.sav").size(), 1135u);
    // Only slot.sav remains, so the .tmp file was renamed over the old save.
    EXPECT_EQ(std::distance(fs::directory_iterator(saves), fs::directory_iterator{}), 1);  // no temporary left
}

// A save folder that cannot be opened to be synced after the rename (one the
// player may write but not list): the new save is in place, and the player
// is told nothing went wrong. Run in a child without the superuser's rights
// over files, so that the folder's mode holds.
TEST_F(SaveGameFixture, ASaveInPlaceIsNoWriteErrorWhenItsFolderCannotBeSynced) {
    WriteFile(saves / "slot.sav", {1, 2, 3});
    ASSERT_EQ(::chmod((saves / "slot.sav").c_str(), 0644), 0);
    // Mode 0333 lets the folder be written and entered but not read, so the save can be made while
    // the folder itself cannot be opened for the sync.
    ASSERT_EQ(::chmod(saves.c_str(), 0333), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The superuser ignores file modes, so the child drops to user and group 65534; exit code
        // 100 reports that this failed.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        GuiUser user;
        WriteSaveGame(Path("slot.sav").c_str(), 0);
        ::_exit(user.idleCalls == 0 ? 0 : 1);  // a box polls
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::chmod(saves.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "no user to drop to";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write error box was shown";
    EXPECT_EQ(ReadFile(saves / "slot.sav").size(), 1135u);
}

// Every case starts from the same valid buffer and spoils one thing. ParseSaveGame must refuse it
// and give a reason, and LoadSaveGame must leave the variable, the empty inventory and the scene
// name as they were. tail is the offset just past the two items, where the auto-increment fields
// begin.
TEST_F(SaveGameFixture, HostileFilesAreRefusedWithNothingChanged) {
    const std::vector<uint8_t> good = ValidFile();
    ASSERT_EQ(good.size(), 1135u + 2 * 3556);
    const size_t tail = 1112 + 2 * 3556;
    auto put16 = [](std::vector<uint8_t>& b, size_t at, uint16_t v) {
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    };
    auto putF = [](std::vector<uint8_t>& b, size_t at, float v) { std::memcpy(&b[at], &v, 4); };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Offsets follow the layout: 1110 item count, 1112 + 3556 the second item's slot, 1114 the
    // first name, tail + 4 the auto-increment variable, tail + 7/11/15 hero x/y/scale, tail + 19
    // facing, tail + 21 mirror.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"header only", [](auto& b) { b.resize(80); }},
        {"one byte short", [](auto& b) { b.pop_back(); }},
        {"one byte long", [](auto& b) { b.push_back(0); }},
        {"cut inside an item", [](auto& b) { b.resize(1112 + 3556 + 100); }},
        {"85 items", [&](auto& b) { put16(b, 1110, 85); }},
        {"more items than bytes", [&](auto& b) { put16(b, 1110, 3); }},
        {"slot 84", [&](auto& b) { put16(b, 1112 + 3556, 84); }},
        {"slots out of order", [&](auto& b) { put16(b, 1112 + 3556, 3); }},
        {"icon too large",
         [&](auto& b) {
             put16(b, 1128, 50);
             put16(b, 1130, 50);
         }},
        {"name not terminated", [](auto& b) { std::memset(&b[1114], 'A', 14); }},
        {"music not terminated", [](auto& b) { std::memset(&b[80], 'M', 13); }},
        {"music with a folder", [](auto& b) { std::memcpy(&b[80], "..\\X.PMS", 9); }},
        {"scene not terminated", [](auto& b) { std::memset(&b[93], 'S', 15); }},
        {"scene with a folder", [](auto& b) { std::memcpy(&b[93], "..\\..\\A.CCG", 12); }},
        {"empty scene", [](auto& b) { b[93] = 0; }},
        {"501 variables", [&](auto& b) { put16(b, 108, 501); }},
        {"auto-increment variable 500", [&](auto& b) { put16(b, tail + 4, 500); }},
        {"auto-increment variable -2", [&](auto& b) { put16(b, tail + 4, 0xFFFE); }},
        {"hero x not a number",
         [&](auto& b) {
             const float nan = std::numeric_limits<float>::quiet_NaN();
             std::memcpy(&b[tail + 7], &nan, 4);
         }},
        {"hero scale infinite",
         [&](auto& b) {
             const float inf = std::numeric_limits<float>::infinity();
             std::memcpy(&b[tail + 15], &inf, 4);
         }},
        {"hero scale 30000", [&](auto& b) { putF(b, tail + 15, 30000.0f); }},
        {"hero scale 0", [&](auto& b) { putF(b, tail + 15, 0.0f); }},
        {"hero scale -5", [&](auto& b) { putF(b, tail + 15, -5.0f); }},
        {"hero scale just above 1", [&](auto& b) { putF(b, tail + 15, 1.001f); }},
        {"hero x beyond 16 bits", [&](auto& b) { putF(b, tail + 7, 40000.0f); }},
        {"hero y beyond 16 bits", [&](auto& b) { putF(b, tail + 11, -1e9f); }},
        {"5 variables for a VARIABLE.ALL of 6", [&](auto& b) { put16(b, 108, 5); }},
        {"7 variables for a VARIABLE.ALL of 6", [&](auto& b) { put16(b, 108, 7); }},
        {"facing 5", [&](auto& b) { put16(b, tail + 19, 5); }},
        {"mirror 0", [&](auto& b) { put16(b, tail + 21, 0); }},
    };
    // The inventory is emptied and variable 5 set to 77 after ValidFile, so any partial apply from
    // a refused file would be visible.
    ResetInventory();
    SetVariable(5, 77);
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        c.spoil(b);
        auto r = std::make_unique<SaveGameRecord>();
        std::string why;
        EXPECT_FALSE(ParseSaveGame(b.data(), b.size(), *r, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        WriteFile(saves / "bad.sav", b);
        LoadSaveGame(Path("bad.sav").c_str());
        EXPECT_EQ(gameJustLoaded, 0) << c.what;
        EXPECT_EQ(GetVariable(5), 77) << c.what;
        EXPECT_EQ(InventoryUsedCount(), 0) << c.what;
        EXPECT_STREQ(sceneScriptName, "SC002.CCG") << c.what;
    }
    auto r = std::make_unique<SaveGameRecord>();
    // The unspoiled buffer still parses, so each refusal above comes from its own spoiling.
    EXPECT_TRUE(ParseSaveGame(good.data(), good.size(), *r));

    // The player is told: a box with the read error, closed with Enter.
    GuiUser user;
    std::string shown;
    // The probe records the button name of the single open box before Enter (13) closes it; the
    // 2000-byte cut file must bring up that box with "BtOk".
    user.Probe([&] { shown = guiWindowCount == 1 ? guiWindows[1].items[1].name : ""; }).Type(13).Wait();
    std::vector<uint8_t> cut = good;
    cut.resize(2000);
    WriteFile(saves / "bad.sav", cut);
    LoadSaveGame(Path("bad.sav").c_str());
    EXPECT_EQ(shown, "BtOk");
    EXPECT_EQ(gameJustLoaded, 0);
}

// Random cuts and byte changes of a valid file: the parser reads only inside
// the data (the sanitizers watch) and whatever it accepts is applied safely.
TEST_F(SaveGameFixture, DamagedFilesNeverReadOutOfBounds) {
    const std::vector<uint8_t> good = ValidFile();
    // A fixed seed makes the 3000 damaged files the same on every run.
    std::mt19937 rng(1234);
    auto r = std::make_unique<SaveGameRecord>();
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> b = good;
        // Half the rounds cut the file to a random length from 0 up to its full size, then up to
        // five random bytes are overwritten.
        if (rng() % 2) b.resize(rng() % (good.size() + 1));
        const int flips = int(rng() % 6);
        for (int f = 0; f < flips && !b.empty(); ++f) b[rng() % b.size()] = uint8_t(rng());
        // Heap copies so that a read past the end is caught.
        std::unique_ptr<uint8_t[]> heap(new uint8_t[b.size() + (b.empty() ? 1 : 0)]);
        std::memcpy(heap.get(), b.data(), b.size());
        if (ParseSaveGame(heap.get(), b.size(), *r)) {
            // An accepted file must be exactly as long as its item count implies, and applying it
            // must not fail under the sanitizers.
            EXPECT_EQ(b.size(), SaveGameFileSize(r->itemCount));
            EXPECT_LE(r->itemCount, INVENTORY_SLOTS);
            ApplySaveGame(*r);
        }
    }
}

TEST_F(SaveGameFixture, QuickSaveNamesFromTheClock) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so this is March 5th, 2001 at 09:07.
    t.tm_year = 2001 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    char name[100];
    MakeSaveFileNameAt(name, sizeof name, "Quick Save", t);
    EXPECT_STREQ(name, "Quick Save 2001-03-05 09-07.sav");
    // The key is read back from the name as minutes: 101*525600 + 3*43200 + 5*1440 + 9*60 + 7 =
    // 53222947, with years counted from 1900 and the month taken as 3.
    EXPECT_EQ(QuickLoadKey(name), int64_t(101) * 525600 + 3 * 43200 + 5 * 1440 + 9 * 60 + 7);
    easyVersion = 1;
    MakeSaveFileNameAt(name, sizeof name, "Szybki Zapis", t);
    // The light edition gets the .svl extension.
    EXPECT_STREQ(name, "Szybki Zapis 2001-03-05 09-07.svl");
    char small[12];
    // A 12-byte buffer keeps the name truncated to 11 characters plus its terminator.
    MakeSaveFileNameAt(small, sizeof small, "Quick Save", t);
    EXPECT_EQ(std::strlen(small), 11u);
    MakeSaveFileName(name, sizeof name, "Quick Save");
    EXPECT_GT(QuickLoadKey(name), 0);
}

TEST_F(SaveGameFixture, FailedWritesTellThePlayerExceptForTheSnapshotAndAutosave) {
    // The folder does not exist, so every write or copy to this path fails.
    const std::string missing = std::string(dataDir) + "NOFOLDER\\x.sav";
    int boxes = 0;
    auto expectBox = [&](GuiUser& u) {
        u.Probe([&] {
            if (guiWindowCount == 1 && std::string(guiWindows[1].items[1].name) == "BtOk") ++boxes;
        });
        u.Type(13).Wait();
    };
    {
        GuiUser user;
        expectBox(user);
        WriteSaveGame(missing.c_str(), 0);
        EXPECT_EQ(boxes, 1);
    }
    {
        GuiUser user;
        // A failing snapshot write shows no box: the GUI was never polled.
        WriteSaveGame(missing.c_str(), 1);
        EXPECT_EQ(user.idleCalls, 0);
    }
    {
        GuiUser user;  // no snapshot yet: nothing to copy
        expectBox(user);
        CopyTempSave(Path("copy.sav").c_str());
        EXPECT_EQ(boxes, 2);
        EXPECT_FALSE(fs::exists(saves / "copy.sav"));
        expectBox(user);
        const size_t before = user.Pending();
        // A failed copy to the autosave name shows no box; the Enter queued by expectBox stays
        // unused, so the pending count does not change.
        CopyTempSave(Path((std::string(autosaveName) + ".sav").c_str()).c_str());
        EXPECT_EQ(boxes, 2);
        EXPECT_EQ(user.Pending(), before);  // the autosave asked nothing
    }
}

TEST_F(SaveGameFixture, SaveAndLoadEntriesRunTheChooser) {
    FillState();
    WriteSaveGame(Path(SAVE_SNAPSHOT_NAME).c_str(), 1);
    {
        GuiUser user;
        // Each key is typed into the chooser, then Enter confirms; the name is saved with a .SAV
        // extension added.
        for (const char* c = "slot1"; *c; ++c) user.Type(uint8_t(*c)).Wait();
        user.Type(13).Wait();
        SaveGameAction();
    }
    EXPECT_EQ(FileDialogOpen(), 0);
    auto full = ReadFile(saves / "slot1.SAV");
    ASSERT_EQ(full.size(), 1135u + 2 * 3556);
    // With the hero shown, the chooser's save is a full one: the hero flag is 1.
    EXPECT_EQ(full[1118 + 2 * 3556], 1);  // a full save
    heroShownInScene = 0;  // not yet drawn: the snapshot is copied instead
    {
        GuiUser user;
        for (const char* c = "slot2"; *c; ++c) user.Type(uint8_t(*c)).Wait();
        user.Type(13).Wait();
        SaveGameAction();
    }
    auto copy = ReadFile(saves / "slot2.SAV");
    ASSERT_EQ(copy.size(), full.size());
    // The zero at byte 12 marks a copied snapshot header, and its hero flag is 0.
    EXPECT_EQ(copy[12], 0);
    EXPECT_EQ(copy[1118 + 2 * 3556], 0);

    ResetInventory();
    {
        GuiUser user;
        for (const char* c = "slot1.SAV"; *c; ++c) user.Type(uint8_t(*c)).Wait();
        user.Type(13).Wait();
        LoadGameAction();
    }
    EXPECT_EQ(gameJustLoaded, 1);
    EXPECT_EQ(InventoryUsedCount(), 2);
    gameJustLoaded = 0;

    // The chooser takes a name in any letter case: the file it matched loads.
    fs::rename(saves / "slot1.SAV", saves / "AUTOSAVE.sav");
    ResetInventory();
    {
        GuiUser user;
        for (const char* c = "AUTOSAVE"; *c; ++c) user.Type(uint8_t(*c)).Wait();
        user.Type(13).Wait();
        LoadGameAction();
    }
    EXPECT_EQ(gameJustLoaded, 1);
    EXPECT_EQ(InventoryUsedCount(), 2);
    gameJustLoaded = 0;
    {
        GuiUser user;  // cancelled
        // Escape (27) cancels the chooser, so nothing is loaded.
        user.Type(27).Wait();
        LoadGameAction();
    }
    EXPECT_EQ(gameJustLoaded, 0);
}

}  // namespace
