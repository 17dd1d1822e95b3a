/*
 * Runs a modal file chooser in a toolkit window. It lists one folder's files that have a given
 * extension, lets the user click one or type a name, and returns the resulting path. RunFileDialog
 * polls typed characters and mouse presses in a loop and feeds them to a Chooser, which holds the
 * file list, the typed name, the scroll position and the selection. The list and the field are
 * redrawn after each change. fileDialogWindow is non-zero only while the window is open, and names
 * are held as converted by Utf8ToMazovia until MazoviaToUtf8 builds the path.
 */
#include "engine/FileDialog.h"

#include <algorithm>
#include <cstring>

#include "engine/Compositor.h"
#include "engine/Files.h"
#include "engine/Gui.h"
#include "engine/GuiPoll.h"
#include "engine/Input.h"
#include "engine/Sprites.h"
#include "platform/Directory.h"
#include "platform/Mazovia.h"
#include "platform/Path.h"

std::atomic<uint32_t> fileDialogWindow{0};

int32_t FileDialogOpen() { return fileDialogWindow.load() != 0 ? 1 : 0; }

namespace {

constexpr uint8_t CHAR_BACKSPACE = 8;
constexpr uint8_t CHAR_ENTER = 13;
constexpr uint8_t CHAR_ESC = 27;
constexpr uint8_t SCAN_ESC = 1;
constexpr int SMALL = 1;

// Layout of the chooser, relative to its window.
constexpr uint16_t WIN_W = 460, WIN_H = 340;
constexpr int LIST_X = 20, LIST_Y = 46, LIST_W = 380, ROW_H = 18;
constexpr int LIST_H = FILE_DIALOG_ROWS * ROW_H + 8;
constexpr int FIELD_X = 20, FIELD_Y = LIST_Y + LIST_H + 16, FIELD_W = 420, FIELD_H = 26;
constexpr int BUTTON_W = 120, BUTTON_H = 32, BUTTON_Y = WIN_H - 13 - BUTTON_H;
constexpr int SCROLL_X = LIST_X + LIST_W + 8, SCROLL_W = 32, SCROLL_H = 30;
constexpr uint16_t SELECTED_COLOUR = 0xFFE0;

// Only ASCII a-z are folded, so letters above 127 compare case-sensitively.
uint8_t AsciiUpper(char c) { return uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c); }

bool IEndsWith(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (AsciiUpper(s[s.size() - tail.size() + i]) != AsciiUpper(tail[i])) return false;
    return true;
}

// Equal lengths plus a case-blind suffix match amount to a case-blind equality.
bool IEquals(const std::string& a, const std::string& b) { return a.size() == b.size() && IEndsWith(a, b); }

// Characters a file name may not hold here: separators and what the system
// dialogs refuse.
bool AllowedInName(uint8_t c) { return c >= 32 && c != 127 && !std::strchr("/\\:*?\"<>|", c); }

struct Chooser {
    explicit Chooser(const FileDialogRequest& r) : request(r) {}
    const FileDialogRequest& request;
    uint16_t window = 0;
    std::vector<std::string> files;  // Mazovia
    std::string name;                // Mazovia
    int top = 0;                     // first row shown
    int selected = -1;

    void DrawSunken(int x, int y, int w, int h) {
        GuiWindow& win = guiWindows[window];
        RedrawSpritesInRect(int16_t(win.x + x), int16_t(win.y + y), int16_t(w), int16_t(h), 1000, int16_t(x),
                            int16_t(y), win.w, win.pixels, -1);
        GuiDrawSunkenBevel(uint16_t(w), uint16_t(h), 1, win.w, win.pixels + size_t(y) * win.w + x);
    }

    // Every listed file ends in the extension, in one case or another; the
    // list shows the names without it.
    std::string Shown(size_t i) const {
        return files[i].substr(0, files[i].size() - std::strlen(request.extension ? request.extension : "") - 1);
    }

    void DrawList() {
        DrawSunken(LIST_X, LIST_Y, LIST_W, LIST_H);
        // Shows at most FILE_DIALOG_ROWS names, starting from top; the selected row is drawn in
        // the highlight colours.
        for (int r = 0; r < FILE_DIALOG_ROWS; ++r) {
            const int i = top + r;
            if (i >= int(files.size())) break;
            const bool sel = i == selected;
            GuiDrawTextAt(window, int16_t(LIST_X + 6), int16_t(LIST_Y + 4 + r * ROW_H), SMALL,
                          sel ? guiColours[2] : guiColours[0], sel ? SELECTED_COLOUR : guiColours[1],
                          Shown(size_t(i)).c_str());
        }
    }

    void DrawField() {
        DrawSunken(FIELD_X, FIELD_Y, FIELD_W, FIELD_H);
        // The trailing underscore marks where typing goes. Leading characters are dropped one at a
        // time until the rest fits within the field less its margins.
        const std::string shown = name + "_";
        // The end of a long name stays in view.
        size_t from = 0;
        while (from < shown.size() && TextWidth(SMALL, shown.c_str() + from) > FIELD_W - 12) ++from;
        GuiDrawTextAt(window, int16_t(FIELD_X + 6), int16_t(FIELD_Y + 5), SMALL, guiColours[0], guiColours[1],
                      shown.c_str() + from);
    }

    void Redraw() {
        DrawList();
        DrawField();
        GuiPresentWindow(window);
    }

    void Open() {
        // If the toolkit returns window 0, nothing further is set up and RunFileDialog treats the
        // chooser as failed.
        window = GuiOpenWindow(0, 0, WIN_W, WIN_H, 1);
        if (!window) return;
        GuiPrint(window, 1, 0, 12, 1, 0xFFE0, 0, "%s", request.title ? request.title : "");
        const uint16_t okX = uint16_t(GuiCentre(WIN_W, 2) - 14 - BUTTON_W), cancelX = uint16_t(GuiCentre(WIN_W, 2) + 15);
        // OK first: item 1 is what Enter means to the toolkit.
        GuiAddButton(window, okX, BUTTON_Y, BUTTON_W, BUTTON_H, 1, 0, request.okLabel ? request.okLabel : "OK",
                     "BtOk");
        GuiAddButton(window, cancelX, BUTTON_Y, BUTTON_W, BUTTON_H, 1, 0,
                     request.cancelLabel ? request.cancelLabel : "Cancel", "BtCl");
        GuiAddButton(window, SCROLL_X, LIST_Y, SCROLL_W, SCROLL_H, 1, SMALL, "-", "BtUp");
        GuiAddButton(window, SCROLL_X, uint16_t(LIST_Y + LIST_H - SCROLL_H), SCROLL_W, SCROLL_H, 1, SMALL, "+",
                     "BtDn");
        // Set only once the buttons exist; RunFileDialog clears it after closing the window.
        fileDialogWindow = window;
        Redraw();
    }

    void Scroll(int rows) {
        // The scroll range is 0..files - rows. For example, 20 files with a page of 12 rows allow
        // top to range over 0..8, and when there are fewer files than rows, top stays 0.
        const int last = std::max(int(files.size()) - FILE_DIALOG_ROWS, 0);
        top = std::clamp(top + rows, 0, last);
    }

    // The path for the name, or empty when the name cannot be taken.
    std::string Accept(size_t outSize) const {
        // Blanks around a name are not part of it.
        const size_t first = name.find_first_not_of(' ');
        // For example, "  a b  " becomes "a b".
        std::string n = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
        if (n.empty() || n == "." || n == "..") return {};
        for (char c : n)
            if (!AllowedInName(uint8_t(c))) return {};
        // A listed name means that file, whatever the case of its extension.
        int listed = -1;
        for (size_t i = 0; i < files.size() && listed < 0; ++i)
            if (IEquals(Shown(i), n)) listed = int(i);
        // The selected row takes precedence over an earlier row that matches the same name
        // case-blindly.
        if (selected >= 0 && IEquals(Shown(size_t(selected)), n)) listed = selected;
        // A listed name becomes the file's real name with its extension. An unlisted name with no
        // dot gets the extension appended, and one with a dot is kept as typed.
        if (listed >= 0) n = files[size_t(listed)];
        else if (n.find('.') == std::string::npos && request.extension && *request.extension)
            n += std::string(".") + request.extension;
        const std::string folder = request.folder ? request.folder : "";
        std::string path = folder + "\\" + platform::MazoviaToUtf8(n.c_str());
        if (request.mustExist) {
            if (!FileExists(path.c_str())) return {};
            // The name may differ in letter case from the file it matched:
            // the caller gets the file's own name, which it can open.
            const std::string host = platform::MapPath(path);
            path = folder + "\\" + host.substr(host.find_last_of('/') + 1);
        }
        // The path must fit in outSize with its terminator; otherwise the name is refused and the
        // dialog stays open.
        if (path.size() + 1 > outSize) return {};
        return path;
    }

    // A click in the list picks the file under the pointer.
    bool ClickList(int mx, int my) {
        const GuiWindow& win = guiWindows[window];
        // Coordinates are made relative to the window and to the first text row. With ROW_H 18,
        // for example, y = 40 is the third row shown, top + 2.
        const int x = mx - int16_t(win.x), y = my - int16_t(win.y) - (LIST_Y + 4);
        if (x < LIST_X || x >= LIST_X + LIST_W || y < 0 || y >= FILE_DIALOG_ROWS * ROW_H) return false;
        const int i = top + y / ROW_H;
        if (i >= int(files.size())) return false;
        selected = i;
        name = Shown(size_t(i));
        return true;
    }
};

// A non-zero result from guiIdleCallback asks the dialog to close. Without a callback, Idle
// returns true, so the loop makes one pass and cancels.
bool Idle() { return guiIdleCallback ? guiIdleCallback() != 0 : true; }

}  // namespace

std::vector<std::string> ListDialogFiles(const char* folder, const char* extension) {
    std::vector<std::string> out;
    const std::string tail = std::string(".") + (extension ? extension : "");
    for (const std::string& n : platform::ListDirectory(platform::MapPath(folder ? folder : ""), ""))
        if (IEndsWith(n, tail)) out.push_back(platform::Utf8ToMazovia(n.c_str()));
    std::sort(out.begin(), out.end());
    return out;
}

int RunFileDialog(const FileDialogRequest& request, char* out, size_t outSize) {
    // With no room even for a terminator, nothing is done. Otherwise out is emptied first, so a
    // cancelled dialog leaves an empty string.
    if (!out || outSize == 0) return 0;
    out[0] = 0;
    // The shell shows the system's arrow while the chooser is open.
    guiSystemPointer = 1;
    Chooser ch(request);
    ch.files = ListDialogFiles(request.folder, request.extension);
    ch.Open();
    // If the window could not be opened, the system pointer is handed back and 0 returned.
    if (!ch.window) {
        guiSystemPointer = 0;
        return 0;
    }
    int result = -1;  // -1 open, 0 cancelled, 1 chosen
    std::string path;
    // A refused name leaves result at -1, so the dialog stays open for another try.
    auto tryAccept = [&] {
        path = ch.Accept(outSize);
        if (!path.empty()) result = 1;
    };
    while (result < 0) {
        bool changed = false;
        const uint8_t c = TakeLastChar();
        // Esc cancels at once, whether typed as a character or held down.
        if (c == CHAR_ESC || IsKeyDown(SCAN_ESC)) {
            result = 0;
            break;
        }
        if (c == CHAR_ENTER) {
            tryAccept();
        } else if (c == CHAR_BACKSPACE) {
            if (!ch.name.empty()) ch.name.pop_back();
            // Any edit clears the list selection, so Accept then matches by name alone.
            ch.selected = -1;
            changed = true;
        } else if (c && AllowedInName(c) && ch.name.size() < FILE_DIALOG_NAME_CHARS) {
            ch.name += char(c);
            ch.selected = -1;
            changed = true;
        }
        if (result < 0 && mouseLeft.load()) {
            if (GuiHitTest(ch.window)) {
                // The toolkit runs the press; a press slid off waits for the next one.
                const char* r = GuiPoll(ch.window);
                if (GuiNameIs(ch.window, "BtOk", r)) tryAccept();
                else if (GuiNameIs(ch.window, "BtCl", r) || std::strcmp(r, "/0") == 0) result = 0;
                else if (GuiNameIs(ch.window, "BtUp", r)) ch.Scroll(-FILE_DIALOG_ROWS + 1);
                else if (GuiNameIs(ch.window, "BtDn", r)) ch.Scroll(FILE_DIALOG_ROWS - 1);
                // Any press inside the toolkit's area triggers a redraw, even one that hit no
                // button.
                changed = true;
            } else if (ch.ClickList(mouseX.load(), mouseY.load())) {
                changed = true;
                // After a list click, the loop waits for the button's release so that one press
                // selects only once; it stops waiting early when Idle asks to close.
                while (mouseLeft.load() && !Idle()) {
                }
            }
        }
        if (changed && result < 0) ch.Redraw();
        // Idle is called on every pass, and a true result ends the dialog as cancelled.
        if (result < 0 && Idle()) result = 0;
    }
    GuiCloseWindow(ch.window);
    fileDialogWindow = 0;
    guiSystemPointer = 0;
    // Whatever the outcome, the toolkit is left active and the pointer handed back; only a chosen
    // path is copied to out, and Accept has already checked that it fits.
    guiActive = 1;
    if (result != 1) return 0;
    std::snprintf(out, outSize, "%s", path.c_str());
    return 1;
}
