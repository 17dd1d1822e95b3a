// Save games: one file per save in SAVEGAME below the data directory,
// holding what a scene load does not rebuild (music, scene, variables,
// inventory, auto-increment, the hero's place). The scene-entry snapshot
// "tempqv", full saves, copied saves (the snapshot under another name and
// header), the quick-save name, the load, and the Save and Load entries with
// the in-game file chooser.
//
// A file is parsed into a SaveGameRecord and checked whole before anything
// changes; a file is written to a temporary file renamed over the target.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "game/Inventory.h"
#include "script/Variables.h"

constexpr size_t SAVE_HEADER_SIZE = 80;
constexpr size_t SAVE_MUSIC_SIZE = 13;
constexpr size_t SAVE_SCENE_SIZE = 15;
constexpr size_t SAVE_ITEM_BYTES = 2 + INVENTORY_NAME_SIZE + INVENTORY_ICON_BYTES;  // 3556
constexpr size_t SAVE_FIXED_BYTES = 1135;
constexpr size_t SaveGameFileSize(size_t items) { return SAVE_FIXED_BYTES + SAVE_ITEM_BYTES * items; }
constexpr size_t SAVE_EDITION_BYTE = 15;  // 'l': the easy edition

extern const char SAVE_HEADER_NORMAL[];  // "Nolt Belvari - normal ver"
extern const char SAVE_HEADER_EASY[];    // "Nolt Belvari - light ver"
extern const char SAVE_SNAPSHOT_NAME[];  // "tempqv"

struct SaveGameItem {
    uint16_t slot;
    char name[INVENTORY_NAME_SIZE];
    uint8_t icon[INVENTORY_ICON_BYTES];
};

// The file's fields in order.
struct SaveGameRecord {
    uint8_t header[SAVE_HEADER_SIZE];
    char music[SAVE_MUSIC_SIZE];
    char scene[SAVE_SCENE_SIZE];
    uint16_t variableCount;
    int16_t variables[GAME_VARIABLES];
    uint16_t itemCount;
    SaveGameItem items[INVENTORY_SLOTS];
    uint16_t autoIncMin;
    uint16_t autoIncMax;
    int16_t autoIncVar;
    uint8_t heroPositionValid;
    float heroX, heroY, heroScale;
    uint16_t heroFacing;
    int16_t heroMirror;
};

// The state now as a save holds it (heroPositionValid: 0 for the snapshot,
// else saveAllowed).
void CaptureSaveGame(SaveGameRecord& record, int isSnapshot);
std::vector<uint8_t> SerializeSaveGame(const SaveGameRecord& record);
// Reads and checks a whole file's bytes: the exact length for its item
// count, terminated bare names, slots below 84 in increasing order, icons of
// at most 1768 pixels, a variable count up to 500, an auto-increment variable
// of -1 to 499, finite hero values, facing 0 to 4 and mirror +1 or -1. The
// edition is not checked here. False with a reason when the file is refused.
bool ParseSaveGame(const uint8_t* data, size_t size, SaveGameRecord& record, std::string* error = nullptr);
// 1 when the header's edition is the running one (easyVersion).
bool SaveEditionMatches(const uint8_t header[SAVE_HEADER_SIZE]);
// Puts a parsed record into the game (the load's steps 3 to 10).
void ApplySaveGame(const SaveGameRecord& record);

// Writes a full save or the snapshot (isSnapshot 1). A failed full save
// shows "WRITE ERROR=!"; the snapshot fails silently.
void WriteSaveGame(const char* path, int isSnapshot);
// Loads a save of the running edition; nothing changes for a missing,
// refused or other-edition file. A refused (damaged) file shows "READ
// ERROR=!"; the other edition's is ignored silently. The caller tests
// gameJustLoaded.
void LoadSaveGame(const char* path);
// Writes the snapshot under path with the copied-save header. A failure
// (no snapshot, no file written) shows "WRITE ERROR=!", except for the
// autosave.
void CopyTempSave(const char* path);
// The quick save's file name (no folder) from the local time: prefix, a blank,
// YYYY-MM-DD, a blank, hh-mm, ".sav" (".svl" in the easy edition).
void MakeSaveFileName(char* out, size_t size, const char* prefix);
void MakeSaveFileNameAt(char* out, size_t size, const char* prefix, const std::tm& when);

// The chooser for saving and for loading (the file must exist): nonzero with
// out = the full path (at most 250 characters).
int AskSaveFileName(const char* title, const char* folder, char* out, size_t size);
int AskLoadFileName(const char* title, const char* folder, char* out, size_t size);
// The Save and Load entries of the in-game menu (and F2, F3).
void SaveGameAction();
void LoadGameAction();

// The path of a file in SAVEGAME.
std::string SaveGamePathOf(const char* name);
