// Macro compile of a full scene script (1,499 commands in 100 macros) against
// filled scene tables, next to reading and descrambling the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/Text.h"
#include "scene/Animas.h"
#include "scene/Areas.h"
#include "scene/Dialogue.h"
#include "scene/Elements.h"
#include "scene/Persons.h"
#include "scene/SceneSounds.h"
#include "script/Compiler.h"
#include "script/Variables.h"
#include "tools/lib/MacroDump.h"
#include "tools/lib/Pak.h"
#include "tools/lib/Scramble.h"

namespace {

// The name is copied with at most N - 1 characters and is always terminated, so longer names are
// cut: a char[8] receives "ZMIENNA" from "ZMIENNA12".
template <size_t N>
void SetName(char (&dest)[N], const std::string& name) {
    std::snprintf(dest, N, "%.*s", static_cast<int>(N - 1), name.c_str());
}

// Fills the tables with every name the script uses. The script's numbers run from 0 to 29 and each
// table holds at least 30 entries, so all of them resolve. The animas reuse the ELEM names,
// dialogue ids run from 100 to 399 (TALK asks for 100 to 129), and sceneAreaLastIndex 29 means 30
// areas.
void FillTables() {
    personCount = 10;
    for (int i = 0; i < 10; ++i) SetName(personNames[i], "OSOBA" + std::to_string(i));
    elementCount = 40;
    for (int i = 0; i < 40; ++i) SetName(elementNames[i], "ELEM" + std::to_string(i));
    animaCount = 30;
    for (int i = 0; i < 30; ++i) SetName(animaNames[i], "ELEM" + std::to_string(i));
    sceneSoundCount = 30;
    for (int i = 0; i < 30; ++i) SetName(sceneSoundNames[i], "DZW" + std::to_string(i) + ".SND");
    dialogLineCount = 300;
    for (int i = 0; i < 300; ++i) dialogLines[i].id = static_cast<int16_t>(100 + i);
    sceneAreaLastIndex = 29;
    for (int i = 0; i < 30; ++i) SetName(sceneAreaNames[i], "OBSZAR" + std::to_string(i));
    gameVariableCount = 400;
    for (int i = 0; i < 400; ++i) SetName(gameVariableNames[i], "ZMIENNA" + std::to_string(i));
}

// Builds macros [MAKRO0], [MAKRO1], ... of 15 commands each until 1499 commands exist: 99 full
// macros (1485 commands) and 14 commands in MAKRO99. The twelve forms repeat in turn and each
// takes (form * 7) % 30 as its number, so form 1 becomes "TALK LEFT 107 0 -".
std::string Script() {
    const char* forms[] = {
        "WALKTO NOLT *ZMIENNA%d 300 -", "TALK LEFT 1%02d 0 -", "IF ZMIENNA%d 1", "ENDIF",
        "ANIMA ELEM%d 1 5 4 2 -", "EFFECT DZW%d.SND 1 2 64", "SETAREA OBSZAR%d 0 1", "LET ZMIENNA%d 3",
        "/ a comment with %d words /", "SETPOSITIONE ELEM%d *ZMIENNA3 200", "MUSIC TR%d-A 1 2", "INC ZMIENNA%d",
    };
    std::string s = "/ scene script /\n";
    int commands = 0, form = 0;
    for (int m = 0; commands < 1499; ++m) {
        s += "[MAKRO" + std::to_string(m) + "]\n";
        for (int k = 0; k < 15 && commands < 1499; ++form) {
            char line[96];
            const char* f = forms[form % 12];
            std::snprintf(line, sizeof line, f, (form * 7) % 30);  // names the tables hold
            s += "  ";
            s += line;
            s += "\n";
            // Comment lines are written but count neither toward the macro's 15 nor toward the
            // total, so each cycle of 12 forms adds 11 commands.
            if (f[0] != '/') ++commands, ++k;
        }
    }
    return s;
}

struct ScriptFile {
    std::string path;
    std::vector<uint8_t> scrambled;
    // The scrambled bytes are kept in memory for BM_Compile and for the byte count. The file name
    // carries the process id, so runs side by side write to different files.
    ScriptFile() {
        scrambled = nbtools::Scrambled(Script());
        path = (std::filesystem::temp_directory_path() / ("nolt-bench-" + std::to_string(::getpid()) + ".MCC"))
                   .string();
        nbtools::WriteFileBytes(path, scrambled);
    }
    ~ScriptFile() { std::filesystem::remove(path); }
};

// A function-local static, built on first use and shared by both benchmarks; its destructor
// removes the file at exit.
ScriptFile& File() {
    static ScriptFile f;
    return f;
}

void BM_ReadAndDescramble(benchmark::State& state) {
    ScriptFile& f = File();
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        nbtools::ReadFileBytes(f.path, bytes);
        LoadMacroSource(bytes, "BENCH.MCC", true);
        // Reading the last character of the loaded text keeps the read and the descramble from
        // being optimised away.
        benchmark::DoNotOptimize(textBuffer[textLen - 1]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.scrambled.size()));
}
BENCHMARK(BM_ReadAndDescramble);

void BM_Compile(benchmark::State& state) {
    ScriptFile& f = File();
    FillTables();
    // The file is loaded and descrambled once before the loop, so only the compile is timed.
    LoadMacroSource(f.scrambled, "BENCH.MCC", true);
    for (auto _ : state) {
        CompileLoadedMacros();  // leaves the text as it is, so it compiles again
        benchmark::DoNotOptimize(commands[1498].opcode);
    }
    // The last macro starting at command 1485 with 14 commands gives 1485 + 14 = 1499, which
    // confirms that every command landed.
    if (macros[macroCount - 1].firstCommand + macros[macroCount - 1].commandCount != 1499)
        state.SkipWithError("script is not 1499 commands");
    // Every name resolves; at most the IF cut off by the 1499th command stays open.
    if (compileWarnings.size() > (compileIfDepth > 0 ? 1u : 0u)) state.SkipWithError(compileWarnings[0].c_str());
    state.counters["commands"] = 1499;
}
BENCHMARK(BM_Compile);

}  // namespace
