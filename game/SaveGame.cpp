/*
 * Turns the running game into a save file and back. CaptureSaveGame copies variables, inventory,
 * music, scene and hero placement into a SaveGameRecord, SerializeSaveGame writes it as
 * little-endian fields, and ParseSaveGame checks every field of a file before ApplySaveGame
 * touches any game state. The menu actions ask for a path through the file dialog, then either
 * write the live record or, when the live state may not be saved, copy the snapshot file with the
 * current edition header. The easy and normal editions each use their own header text and
 * extension, and a save from the other edition is ignored on load.
 */
#include "game/SaveGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/FileDialog.h"
#include "engine/Files.h"
#include "engine/Fonts.h"
#include "engine/GuiPoll.h"
#include "engine/Settings.h"
#include "engine/Timers.h"
#include "game/GameFlow.h"
#include "game/Interface.h"
#include "game/Resources.h"
#include "game/Texts.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "sound/Music.h"

// The easy edition is told apart by an 'l' at SAVE_EDITION_BYTE of the header, as
// SaveEditionMatches checks.
const char SAVE_HEADER_NORMAL[] = "Nolt Belvari - normal ver";
const char SAVE_HEADER_EASY[] = "Nolt Belvari - light ver";
// CopyTempSave reads this file from the save folder when the live state cannot be written.
const char SAVE_SNAPSHOT_NAME[] = "tempqv";

// The names are saved whole: the fields are as large as the game's own.
static_assert(SAVE_MUSIC_SIZE == MUSIC_NAME_SIZE && SAVE_SCENE_SIZE == SCENE_NAME_SIZE);

namespace {

constexpr char COPY_TITLE[] = "Nolt Belvari";  // written with its zero over the header's start
// Indices into messageTexts for the dialogs and message boxes below.
constexpr int WRITE_ERROR_TEXT = 40;
constexpr int READ_ERROR_TEXT = 41;
constexpr int OK_TEXT = 35;
constexpr int CANCEL_TEXT = 19;
constexpr int SAVE_TITLE_TEXT = 2;
constexpr int LOAD_TITLE_TEXT = 1;
// ParseSaveGame accepts hero facings 0 to 4 only.
constexpr int16_t HERO_FACINGS_SAVED = 5;
// The longest path the dialogs may return; path buffers are PATH_LIMIT + 1 bytes.
constexpr size_t PATH_LIMIT = 250;

// ---- Little-endian fields ----
struct Writer {
    std::vector<uint8_t> bytes;
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    // The low half goes first, so 0x12345678 is written as the bytes 78 56 34 12.
    void U32(uint32_t v) {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    // The float's bits are stored unchanged, so the reader gets the same value back, NaN included.
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
};

// Reads fields after the length was checked against the item count, so
// every read stays inside the data.
struct Reader {
    const uint8_t* p;
    uint8_t U8() { return *p++; }
    uint16_t U16() {
        const uint16_t v = uint16_t(p[0] | (p[1] << 8));
        p += 2;
        return v;
    }
    uint32_t U32() {
        const uint32_t lo = U16();
        return lo | (uint32_t(U16()) << 16);
    }
    float F32() {
        const uint32_t v = U32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    void Raw(void* out, size_t n) {
        std::memcpy(out, p, n);
        p += n;
    }
};

// The field is zeroed and gets at most size - 1 characters, so it always ends in a zero; a null
// text leaves it all zeros.
void FillText(char* out, size_t size, const char* text) {
    std::memset(out, 0, size);
    if (text) std::memcpy(out, text, strnlen(text, size - 1));
}

// True when a zero lies within size bytes, so string calls on the field stay inside it.
bool Terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }


// What the game itself can save: a script places the hero on 16-bit
// coordinates and walks stay inside the scene; the perspective scale is kept
// between 0.1 and 1.0.
bool HeroCoordinate(float v) { return v >= -32768.0f && v <= 32767.0f; }  // false for NaN
// As with HeroCoordinate, NaN fails both comparisons and is refused.
bool HeroScale(float v) { return v >= HERO_MIN_SCALE && v <= HERO_MAX_SCALE; }

// The edition text is copied without its zero into a zeroed header, leaving zero bytes after it.
void EditionHeader(uint8_t out[SAVE_HEADER_SIZE]) {
    std::memset(out, 0, SAVE_HEADER_SIZE);
    const char* text = easyVersion ? SAVE_HEADER_EASY : SAVE_HEADER_NORMAL;
    std::memcpy(out, text, std::strlen(text));
}

// Host path of a game path: the folder resolved (any case), the file name kept.
std::string HostPath(const char* path) {
    const std::string p = path ? path : "";
    const size_t cut = p.find_last_of("\\/");
    if (cut == std::string::npos) return platform::MapPath(p);
    return platform::MapPath(p.substr(0, cut)) + "/" + p.substr(cut + 1);
}

// Written whole and synced before it replaces the old save, so neither a
// failed write nor a crash right after saving loses the player's game.
bool WriteWhole(const char* path, const std::vector<uint8_t>& bytes) {
    // A null or empty path fails before any file is touched.
    if (!path || !*path) return false;
    return platform::WriteFileDurably(HostPath(path), bytes.data(), bytes.size());
}

// The whole file, at most limit bytes (one more tells a longer file).
bool ReadWhole(const char* path, size_t limit, std::vector<uint8_t>& out) {
    if (!path || !*path) return false;
    const int fd = platform::FdOpenRead(HostPath(path));
    if (fd < 0) return false;
    // A buffer of limit + 1 bytes lets a longer file show up as limit + 1 bytes read, which
    // ParseSaveGame then refuses for its length.
    out.assign(limit + 1, 0);
    const int64_t n = platform::FdRead(fd, out.data(), out.size());
    platform::FdClose(fd);
    // A read error fails; otherwise out is cut to the bytes actually read.
    if (n < 0) return false;
    out.resize(size_t(n));
    return true;
}

void ShowWriteError() {
    GuiMessageBox(messageTexts[WRITE_ERROR_TEXT], FONT_LARGE, 1, messageTexts[OK_TEXT], guiColours[0], guiColours[1]);
}

// Only the file name after the last separator is compared, with either edition's extension, so the
// autosave is recognised in any folder.
bool IsAutosavePath(const char* path) {
    const std::string p = path ? path : "";
    const size_t cut = p.find_last_of("\\/");
    const std::string file = cut == std::string::npos ? p : p.substr(cut + 1);
    return file == std::string(autosaveName) + ".sav" || file == std::string(autosaveName) + ".svl";
}

// No trailing separator here, unlike SaveGamePathOf, which adds a backslash before the file name.
std::string SaveFolder() { return std::string(dataDir) + "SAVEGAME"; }

}  // namespace

std::string SaveGamePathOf(const char* name) { return std::string(dataDir) + "SAVEGAME\\" + (name ? name : ""); }

bool SaveEditionMatches(const uint8_t header[SAVE_HEADER_SIZE]) {
    // The byte must be 'l' exactly when easyVersion is set: an easy save needs the easy edition
    // and any other byte needs the normal one.
    return (header[SAVE_EDITION_BYTE] == 'l') == (easyVersion != 0);
}

void CaptureSaveGame(SaveGameRecord& r, int isSnapshot) {
    EditionHeader(r.header);
    // A track whose name starts with "TR02" is saved under the one name the
    // loader knows it by.
    FillText(r.music, sizeof r.music, std::strncmp(musicTrackName, "TR02", 4) == 0 ? "TR202-22.PMS" : musicTrackName);
    FillText(r.scene, sizeof r.scene, sceneScriptName);
    // The count comes from the loaded variable table, but all GAME_VARIABLES values are stored.
    r.variableCount = uint16_t(gameVariableCount);
    for (int i = 0; i < GAME_VARIABLES; ++i) r.variables[i] = int16_t(gameVariables[i].load());
    r.itemCount = 0;
    // Items are packed in rising slot order, which ParseSaveGame requires; itemCount ends as the
    // number of used slots.
    for (int s = 0; s < INVENTORY_SLOTS; ++s) {
        if (!inventoryUsed[s]) continue;
        SaveGameItem& it = r.items[r.itemCount++];
        it.slot = uint16_t(s);
        std::memcpy(it.name, inventoryNames[s], INVENTORY_NAME_SIZE);
        // The last name byte is forced to zero so the saved name is always terminated.
        it.name[INVENTORY_NAME_SIZE - 1] = 0;
        // Width, height and pixels little-endian; the bytes after the pixels as the slot holds them.
        const Picture* p = inventoryIcons[s].picture();
        // The raw slot is copied first, then the header and pixels are rewritten over it; a 20 x
        // 20 icon rewrites bytes 0 to 803, with the pixel count capped at INVENTORY_ICON_PIXELS.
        std::memcpy(it.icon, inventoryIcons[s].bytes, INVENTORY_ICON_BYTES);
        const size_t pixels = std::min<size_t>(size_t(p->width) * p->height, INVENTORY_ICON_PIXELS);
        const uint16_t head[2] = {p->width, p->height};
        for (int k = 0; k < 2; ++k) {
            it.icon[2 * k] = uint8_t(head[k]);
            it.icon[2 * k + 1] = uint8_t(head[k] >> 8);
        }
        for (size_t k = 0; k < pixels; ++k) {
            it.icon[4 + 2 * k] = uint8_t(p->pixels[k]);
            it.icon[5 + 2 * k] = uint8_t(p->pixels[k] >> 8);
        }
    }
    r.autoIncMin = uint16_t(autoIncMin.load());
    r.autoIncMax = uint16_t(autoIncMax.load());
    r.autoIncVar = autoIncVar.load();
    // A snapshot never marks the hero position valid; otherwise saveAllowed decides.
    r.heroPositionValid = isSnapshot ? 0 : saveAllowed;
    r.heroX = heroSnapshotX;
    r.heroY = heroSnapshotY;
    r.heroScale = heroSnapshotScale;
    r.heroFacing = heroSnapshotFacing;
    r.heroMirror = heroSnapshotMirror;
}

std::vector<uint8_t> SerializeSaveGame(const SaveGameRecord& r) {
    Writer w;
    // The size is reserved from SaveGameFileSize; the field order here must match ParseSaveGame
    // field for field.
    w.bytes.reserve(SaveGameFileSize(r.itemCount));
    w.Raw(r.header, SAVE_HEADER_SIZE);
    w.Raw(r.music, SAVE_MUSIC_SIZE);
    w.Raw(r.scene, SAVE_SCENE_SIZE);
    w.U16(r.variableCount);
    for (int16_t v : r.variables) w.U16(uint16_t(v));
    // The count written equals the items written, even when itemCount is above INVENTORY_SLOTS, so
    // the length matches SaveGameFileSize(n).
    const uint16_t n = std::min<uint16_t>(r.itemCount, INVENTORY_SLOTS);
    w.U16(n);
    for (uint16_t i = 0; i < n; ++i) {
        w.U16(r.items[i].slot);
        w.Raw(r.items[i].name, INVENTORY_NAME_SIZE);
        w.Raw(r.items[i].icon, INVENTORY_ICON_BYTES);
    }
    w.U16(r.autoIncMin);
    w.U16(r.autoIncMax);
    // A negative index such as -1 is written as 0xFFFF and read back as -1 through the int16_t
    // cast.
    w.U16(uint16_t(r.autoIncVar));
    w.U8(r.heroPositionValid);
    w.F32(r.heroX);
    w.F32(r.heroY);
    w.F32(r.heroScale);
    w.U16(r.heroFacing);
    w.U16(uint16_t(r.heroMirror));
    return w.bytes;
}

bool ParseSaveGame(const uint8_t* data, size_t size, SaveGameRecord& r, std::string* error) {
    auto refuse = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    // The fixed part must be present before the item count can be read out of it.
    if (!data || size < SAVE_FIXED_BYTES) return refuse("shorter than a save game");
    // The item count follows the header, music and scene names, the 2-byte variable count and
    // GAME_VARIABLES 16-bit values.
    const size_t itemsAt = SAVE_HEADER_SIZE + SAVE_MUSIC_SIZE + SAVE_SCENE_SIZE + 2 + 2 * GAME_VARIABLES;
    const uint16_t n = uint16_t(data[itemsAt] | (data[itemsAt + 1] << 8));
    if (n > INVENTORY_SLOTS) return refuse("more items than inventory slots");
    // This exact length test, made before any Reader call, is what keeps every later read inside
    // the data.
    if (size != SaveGameFileSize(n)) return refuse("length does not match the item count");
    Reader in{data};
    in.Raw(r.header, SAVE_HEADER_SIZE);
    in.Raw(r.music, SAVE_MUSIC_SIZE);
    in.Raw(r.scene, SAVE_SCENE_SIZE);
    // An empty music name is accepted, but a non-empty one must pass MusicNameFits; the scene has
    // no such exception, since SceneNameFits refuses an empty name.
    if (!Terminated(r.music, SAVE_MUSIC_SIZE) || (r.music[0] && !MusicNameFits(r.music)))
        return refuse("bad music name");
    if (!Terminated(r.scene, SAVE_SCENE_SIZE) || !SceneNameFits(r.scene)) return refuse("bad scene name");
    r.variableCount = in.U16();
    if (r.variableCount > GAME_VARIABLES) return refuse("more than 500 variables");
    // The names come from VARIABLE.ALL: another count would leave them unmatched.
    if (r.variableCount != uint16_t(gameVariableCount)) return refuse("variable count differs from VARIABLE.ALL");
    // All GAME_VARIABLES values are read, whatever the count.
    for (int16_t& v : r.variables) v = int16_t(in.U16());
    r.itemCount = in.U16();
    int previous = -1;
    for (uint16_t i = 0; i < r.itemCount; ++i) {
        SaveGameItem& it = r.items[i];
        it.slot = in.U16();
        in.Raw(it.name, INVENTORY_NAME_SIZE);
        in.Raw(it.icon, INVENTORY_ICON_BYTES);
        // Slots must rise strictly, which also refuses a duplicate; previous starts at -1 so that
        // slot 0 may come first.
        if (int(it.slot) <= previous) return refuse("item slots out of order");
        if (!IsValidInventoryRecord(it.slot, it.name, it.icon)) return refuse("bad item record");
        previous = it.slot;
    }
    r.autoIncMin = in.U16();
    r.autoIncMax = in.U16();
    r.autoIncVar = int16_t(in.U16());
    // -1 is accepted along with any index below GAME_VARIABLES.
    if (r.autoIncVar < -1 || r.autoIncVar >= GAME_VARIABLES) return refuse("bad auto-increment variable");
    r.heroPositionValid = in.U8();
    r.heroX = in.F32();
    r.heroY = in.F32();
    r.heroScale = in.F32();
    r.heroFacing = in.U16();
    r.heroMirror = int16_t(in.U16());
    // The fields are read before these checks, so on refusal r keeps what was read so far;
    // LoadSaveGame then drops the record.
    if (!HeroCoordinate(r.heroX) || !HeroCoordinate(r.heroY)) return refuse("bad hero position");
    if (!HeroScale(r.heroScale)) return refuse("bad hero scale");
    if (r.heroFacing >= HERO_FACINGS_SAVED || (r.heroMirror != 1 && r.heroMirror != -1))
        return refuse("bad hero facing");
    return true;
}

void ApplySaveGame(const SaveGameRecord& r) {
    FillText(sceneMusicName, MUSIC_NAME_SIZE, r.music);
    // Music is stopped only when the saved track differs from the one playing and sound and music
    // are both on.
    if (std::strcmp(sceneMusicName, musicTrackName) != 0 && config.soundOn && musicEnabled) StopMusic(2);
    FillText(sceneScriptName, SCENE_NAME_SIZE, r.scene);
    gameVariableCount = int16_t(r.variableCount);
    for (int i = 0; i < GAME_VARIABLES; ++i) gameVariables[i].store(uint16_t(r.variables[i]));

    // The inventory is emptied first so slots absent from the save end empty, and
    // RebuildInventoryBar runs once after all slots are restored.
    ClearInventory();
    for (uint16_t i = 0; i < r.itemCount; ++i)
        RestoreInventorySlot(int16_t(r.items[i].slot), r.items[i].name, r.items[i].icon);
    RebuildInventoryBar();

    SetAutoIncRange(r.autoIncVar, int16_t(r.autoIncMin), int16_t(r.autoIncMax));
    // The hero fields are only stored here; restoreHeroPosition tells whether the saved
    // coordinates are to be used.
    restoreHeroPosition = r.heroPositionValid ? 1 : 0;
    restoreHeroX = r.heroX;
    restoreHeroY = r.heroY;
    restoreHeroScale = r.heroScale;
    restoreHeroFacing = r.heroFacing;
    restoreHeroMirror = r.heroMirror;

    // These reads must follow the variable restore above. Sprites change only when NOLTISWOJ
    // disagrees with the loaded set: 1 with the plain set loads the W set, 0 with the W set loads
    // the plain one, and any other value changes nothing.
    const int16_t outfit = GetVariableByName("NOLTISWOJ");
    if (!heroSpritesW && outfit == 1) LoadHeroSpritesW();
    else if (heroSpritesW && outfit == 0) LoadHeroSprites();
    // Any GUN value other than 0 picks the gun set.
    if (GetVariableByName("GUN") == 0) UseNormalActionSet();
    else UseGunActionSet();

    inventoryFirstRow = 0;
    gameJustLoaded = 1;
}

void WriteSaveGame(const char* path, int isSnapshot) {
    auto record = std::make_unique<SaveGameRecord>();
    CaptureSaveGame(*record, isSnapshot);
    // A failed snapshot write is silent; only a player's save shows the error box.
    if (!WriteWhole(path, SerializeSaveGame(*record)) && !isSnapshot) ShowWriteError();
}

void LoadSaveGame(const char* path) {
    std::vector<uint8_t> bytes;
    // A missing or unreadable file returns without a message; the limit is the size of a save with
    // every inventory slot used.
    if (!ReadWhole(path, SaveGameFileSize(INVENTORY_SLOTS), bytes)) return;
    auto record = std::make_unique<SaveGameRecord>();
    std::string why;
    if (!ParseSaveGame(bytes.data(), bytes.size(), *record, &why)) {
        // A damaged file changes nothing; the player is told it cannot be read.
        std::fprintf(stderr, "%s: save game refused: %s\n", path, why.c_str());
        GuiMessageBox(messageTexts[READ_ERROR_TEXT], FONT_LARGE, 1, messageTexts[OK_TEXT], guiColours[0],
                      guiColours[1]);
        return;
    }
    if (!SaveEditionMatches(record->header)) return;  // the other edition's save: ignored silently
    ApplySaveGame(*record);
}

void CopyTempSave(const char* path) {
    std::vector<uint8_t> snapshot;
    // The snapshot must at least hold the fixed part before its header is rewritten.
    bool ok = ReadWhole(SaveGamePathOf(SAVE_SNAPSHOT_NAME).c_str(), SaveGameFileSize(INVENTORY_SLOTS), snapshot) &&
              snapshot.size() >= SAVE_FIXED_BYTES;
    if (ok) {
        // The header gets the current edition text, then COPY_TITLE's 13 bytes, its zero included,
        // over its start; the rest of the snapshot is copied as it was.
        EditionHeader(snapshot.data());
        std::memcpy(snapshot.data(), COPY_TITLE, sizeof COPY_TITLE);
        ok = WriteWhole(path, snapshot);
    }
    // Failures are reported unless the target is the autosave file.
    if (!ok && !IsAutosavePath(path)) ShowWriteError();
}

void MakeSaveFileNameAt(char* out, size_t size, const char* prefix, const std::tm& t) {
    if (!out || size == 0) return;
    // tm_year counts from 1900 and tm_mon from 0, hence the additions; the extension follows the
    // edition, and snprintf cuts the name to size.
    std::snprintf(out, size, "%s %04d-%02d-%02d %02d-%02d%s", prefix ? prefix : "", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, easyVersion ? ".svl" : ".sav");
}

void MakeSaveFileName(char* out, size_t size, const char* prefix) {
    const std::time_t now = std::time(nullptr);
    const std::tm* t = std::localtime(&now);
    // Without a local time the output becomes an empty string rather than keeping its old
    // contents.
    if (!t) {
        if (out && size) out[0] = 0;
        return;
    }
    MakeSaveFileNameAt(out, size, prefix, *t);
}

int AskSaveFileName(const char* title, const char* folder, char* out, size_t size) {
    const FileDialogRequest request{title, folder, easyVersion ? "SVL" : "SAV", false, messageTexts[OK_TEXT],
                                    messageTexts[CANCEL_TEXT]};
    // The dialog's buffer is capped at PATH_LIMIT + 1 bytes whatever size the caller passes; the
    // save and load requests differ only in their fourth field.
    return RunFileDialog(request, out, std::min(size, PATH_LIMIT + 1));
}

int AskLoadFileName(const char* title, const char* folder, char* out, size_t size) {
    const FileDialogRequest request{title, folder, easyVersion ? "SVL" : "SAV", true, messageTexts[OK_TEXT],
                                    messageTexts[CANCEL_TEXT]};
    return RunFileDialog(request, out, std::min(size, PATH_LIMIT + 1));
}

void SaveGameAction() {
    WaitMs(200);
    const std::string folder = SaveFolder();
    char path[PATH_LIMIT + 1];
    const int chosen = AskSaveFileName(messageTexts[SAVE_TITLE_TEXT], folder.c_str(), path, sizeof path);
    // fileDialogWindow is reset after the dialog closes, whether or not a file was chosen.
    fileDialogWindow = 0;
    if (!chosen) return;
    // The live state is written only when saving is allowed and the hero is shown; otherwise the
    // last snapshot file is copied to the chosen path.
    if (saveAllowed && heroShownInScene) WriteSaveGame(path, 0);
    else CopyTempSave(path);
}

void LoadGameAction() {
    WaitMs(200);
    const std::string folder = SaveFolder();
    char path[PATH_LIMIT + 1];
    const int chosen = AskLoadFileName(messageTexts[LOAD_TITLE_TEXT], folder.c_str(), path, sizeof path);
    fileDialogWindow = 0;
    // The chosen file must exist before LoadSaveGame is called.
    if (chosen && FileExists(path)) LoadSaveGame(path);
}

bool SceneNameFits(const char* name) {
    size_t base = 0, ext = 0;
    bool dot = false;
    for (const char* c = name; *c; ++c) {
        const char ch = *c;
        const bool plain = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                           ch == '_' || ch == '-';
        // Only the first dot starts the extension; a second dot is not a plain character and
        // refuses the name.
        if (*c == '.' && !dot) dot = true;
        else if (!plain) return false;
        else if (dot) ++ext;
        else ++base;
    }
    // ROOM.SCR gives base 4 and ext 3 and passes when SCENE_STEM_MAX is at least 4; ROOM. fails
    // for its empty extension, .SCR for its empty base, and A.B.C at its second dot.
    return base >= 1 && base <= size_t(SCENE_STEM_MAX) && ext <= 3 && (!dot || ext >= 1);
}
