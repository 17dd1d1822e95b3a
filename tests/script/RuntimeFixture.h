// Macros compiled from small script texts with the real compiler, the run
// state reset, and CURSORAS (which has no effect of its own) turned into a
// trace of the words it names, so that tests see which commands ran in which
// order.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/Input.h"
#include "engine/Shell.h"
#include "script/CompilerFixture.h"
#include "script/Executor.h"
#include "script/Random.h"
#include "script/Runtime.h"

inline std::string macroTrace;

inline void TraceCommand(int16_t, ScriptCommand& c) {
    if (!macroTrace.empty()) macroTrace += ' ';
    macroTrace += c.name1;
}

constexpr int16_t OP_CURSORAS = 83;

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetText();
        ResetVariables();
        FillWorldTables();
        // Variables beyond the compiler fixture's FLAG 0, COUNT 1, FLAG 2, X 3.
        SetName(gameVariableNames[4], "A");
        SetName(gameVariableNames[5], "B");
        gameVariableCount = 6;
        fatalExitHook = ThrowFatalExit;
        ResetRuntime();
        ResetCommandHandlers();
        RegisterCommandHandler(OP_CURSORAS, TraceCommand);
        // The executor alone: a test sets the services the game binds to its
        // own recorders (the game's are seen in the e2e bindings test).
        executorServices = {};
        randomSource = nullptr;
        lastChar.store(0);
        mouseButtons.store(0);
        quitRequested.store(0);
        macroTrace.clear();
    }
    void TearDown() override {
        ResetCommandHandlers();
        executorServices = {};
        randomSource = nullptr;
        fatalExitHook = nullptr;
        ClearWorldTables();
        ResetVariables();
    }

    // Compiles the source and enters the scene (no PRE run).
    void Load(const std::string& source) {
        CompileSource(source);
        ResetMacroRunState();
    }

    static int16_t Index(const char* name) {
        for (int16_t i = 0; i < macroCount; ++i)
            if (std::strcmp(macros[i].name, name) == 0) return i;
        ADD_FAILURE() << "no macro " << name;
        return 0;
    }
    static Macro& M(const char* name) { return macros[Index(name)]; }
    // The position of the macro's pc within its commands.
    static int Pos(const char* name) { return M(name).pc - M(name).firstCommand; }

    // One frame of the scheduler: the steps before and after the clicks.
    static void Frame(bool frozen = false) {
        RunPeriodicMacros();
        StepActiveMacros(frozen);
    }
    // Steps one macro until it ends (at most limit steps); the number taken.
    static int RunToEnd(const char* name, int limit = 200) {
        int16_t i = Index(name);
        int steps = 0;
        while (macros[i].active && steps < limit) {
            ExecuteMacroStep(static_cast<uint16_t>(i));
            ++steps;
        }
        return steps;
    }
};
