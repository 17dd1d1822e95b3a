// The per-frame macro pass: 150 active macros of 10 commands each (variable
// arithmetic, blocks taken and skipped, a random draw, non-holding waits and a
// loop back to the start), stepped for 10,000 frames. Records are filled by
// hand because a compiled scene holds at most 149 macros.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "script/Compiler.h"
#include "script/Executor.h"
#include "script/Random.h"
#include "script/Runtime.h"
#include "script/Variables.h"

namespace {

constexpr int MACROS = MAX_MACROS;
constexpr int COMMANDS_PER_MACRO = 10;
constexpr int FRAMES = 10000;

ScriptCommand Cmd(int16_t opcode, int16_t a0 = 0, int16_t a1 = 0, int16_t a2 = 0, int16_t a3 = 0, int16_t a4 = 0) {
    ScriptCommand c{};
    c.opcode = opcode;
    c.a0 = a0, c.a1 = a1, c.a2 = a2, c.a3 = a3, c.a4 = a4;
    return c;
}

void BuildMacros() {
    ResetVariables();
    gameVariableCount = 400;
    ResetRuntime();
    ResetCommandHandlers();
    SeedRandom(1);
    macroCount = MACROS;
    for (int m = 0; m < MACROS; ++m) {
        const int16_t first = static_cast<int16_t>(m * COMMANDS_PER_MACRO);
        const int16_t v = static_cast<int16_t>(m * 2), w = static_cast<int16_t>(m * 2 + 1);
        const ScriptCommand body[COMMANDS_PER_MACRO] = {
            Cmd(72, 0, v),              // INC v
            Cmd(26, v, w, 0, 0, 1),     // LET w := v
            Cmd(91, 0, 0, w, 0),        // IFF w > 0 (taken but for wraps)
            Cmd(100, 3, v),             // INCC v 3
            Cmd(15),                    // ENDIF
            Cmd(27, -1, 0, v),          // IF v = -1 (skipped mostly)
            Cmd(125, w, 1, 6),          // RANDOM w 1 6
            Cmd(15),                    // ENDIF
            Cmd(73, -2, v),             // WAITWHILE v = -2 (holds rarely)
            Cmd(149),                   // REACTIVESELF
        };
        std::memcpy(&commands[first], body, sizeof body);
        Macro& macro = macros[m];
        std::snprintf(macro.name, MACRO_NAME_SIZE, "M%d", m);
        macro.firstCommand = first;
        macro.commandCount = COMMANDS_PER_MACRO;
    }
    ResetMacroRunState();
    for (int m = 0; m < MACROS; ++m) StartMacroByName(macros[m].name);
}

void BM_StepActiveMacros(benchmark::State& state) {
    BuildMacros();
    for (auto _ : state) {
        for (int f = 0; f < FRAMES; ++f) StepActiveMacros(false);
        benchmark::ClobberMemory();
    }
    // Seconds per command (shown with an SI prefix: "18n" is 18 ns).
    state.counters["per_command"] = benchmark::Counter(double{FRAMES} * MACROS,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_StepActiveMacros)->Unit(benchmark::kMillisecond);

// The scheduling steps of a frame around the pass (periodic starts, delayed
// start, input lock) with the same macros.
void BM_FrameScheduling(benchmark::State& state) {
    BuildMacros();
    for (auto _ : state) {
        for (int f = 0; f < FRAMES; ++f) {
            periodicHookCountdown.store(static_cast<int16_t>(f % 3000));
            RunPeriodicMacros();
            StepActiveMacros(false);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
}
BENCHMARK(BM_FrameScheduling)->Unit(benchmark::kMillisecond);

}  // namespace
