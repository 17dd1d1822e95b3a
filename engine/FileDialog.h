// The in-game file chooser that stands in for the system's Save As and Open
// dialogs: a GUI window with the files of one folder that carry the
// extension (shown without it), a name field, scroll buttons, OK and Cancel.
// Typed names are Mazovia text; the path handed back names the file in UTF-8.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The chooser's GUI window number while it is open, else 0 (the shell shows
// the arrow pointer meanwhile).
extern std::atomic<uint32_t> fileDialogWindow;
// The shell's hook: nonzero while a chooser is open.
int32_t FileDialogOpen();

struct FileDialogRequest {
    const char* title;       // Mazovia
    const char* folder;      // game path (backslashes allowed), without a trailing separator
    const char* extension;   // "SAV": the filter (any case) and the default extension
    bool mustExist;          // Open: only an existing file is accepted
    const char* okLabel;     // null: "OK"
    const char* cancelLabel; // null: "Cancel"
};

constexpr size_t FILE_DIALOG_NAME_CHARS = 60;  // longest name typed
constexpr int FILE_DIALOG_ROWS = 10;           // rows of the list shown at once

// Runs the chooser until OK with an acceptable name (1: out = folder + "\" +
// name, blanks around it dropped; a listed name is that file, another name
// gets "." + extension when it has none), or Cancel, Esc
// or a quit request (0, out empty). A name with a path separator, a name
// whose path does not fit outSize, or (mustExist) a file that does not exist
// keeps the chooser open.
int RunFileDialog(const FileDialogRequest& request, char* out, size_t outSize);

// The folder's files with the extension (ASCII case ignored), sorted, as
// Mazovia names; the list shows them without the extension.
std::vector<std::string> ListDialogFiles(const char* folder, const char* extension);
