/*
 * Formats the compiler's shared macro and command tables as text, and fills the shared text buffer
 * from a macro file's bytes. DumpMacros finds how far the macros reach into the command table,
 * prints each command there through DumpCommand, then lists the compile warnings. LoadMacroSource
 * sets the buffer, its read position, length and file name together.
 */
#include "tools/lib/MacroDump.h"

#include <cstdio>
#include <cstring>

#include "engine/Text.h"

#include "script/Commands.h"
#include "script/Compiler.h"

std::string DumpCommand(int index, const ScriptCommand& c) {
    const CommandSpec* spec = FindCommandByOpcode(c.opcode);
    char line[256];
    // The output is cut at 255 characters. An opcode with no spec prints "?", and an option of 0
    // prints '-'.
    std::snprintf(line, sizeof line, "%d %d %s name1=%s name2=%s a=%d,%d,%d,%d,%d,%d,%d value=%g option=%c", index,
                  c.opcode, spec ? spec->keyword : "?", c.name1, c.name2, c.a0, c.a1, c.a2, c.a3, c.a4, c.a5, c.a6,
                  static_cast<double>(c.value), c.option ? c.option : '-');
    return line;
}

std::string DumpMacros() {
    std::string out;
    char line[64];
    int end = 0;
    // Bounded by both the count and MAX_MACROS, so a count larger than the table is never read
    // past.
    for (int i = 0; i < macroCount && i < MAX_MACROS; ++i) {
        const Macro& m = macros[i];
        std::snprintf(line, sizeof line, " first=%d count=%d\n", m.firstCommand, m.commandCount);
        // strnlen stops at the array's end when a name fills it without a terminator.
        out += "macro " + std::to_string(i) + " " + std::string(m.name, strnlen(m.name, sizeof m.name)) + line;
        // end is the largest first+count. For example, macros (0,3) and (5,2) give 7, so commands
        // 0..6 are printed, including the unused 3 and 4.
        if (m.firstCommand + m.commandCount > end) end = m.firstCommand + m.commandCount;
    }
    for (int i = 0; i < end && i < MAX_COMMANDS; ++i) out += DumpCommand(i, commands[i]) + "\n";
    for (const std::string& w : compileWarnings) out += "warning: " + w + "\n";
    return out;
}

bool LoadMacroSource(const std::vector<uint8_t>& bytes, const char* name, bool scrambled) {
    // A file of exactly TEXT_CAPACITY bytes still fits.
    if (bytes.size() > static_cast<size_t>(TEXT_CAPACITY)) return false;
    // An empty file copies nothing but still sets the length to 0.
    if (!bytes.empty()) std::memcpy(textBuffer, bytes.data(), bytes.size());
    textPos = 0;
    textLen = static_cast<int32_t>(bytes.size());
    std::snprintf(textFileName, sizeof textFileName, "%s", name);
    // Descrambled in place, over the length just set.
    if (scrambled) DescrambleText(textBuffer, textLen);
    return true;
}
