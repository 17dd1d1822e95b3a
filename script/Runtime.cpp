/*
 * Keeps the per-macro run state in arrays indexed like macros[] and drives the macros through it.
 * It starts macros by name, interrupts them with destructor macros, and pauses and resumes them
 * through pending-action counts. It also handles the clock-driven CO60/CO30/CO10 starts, delayed
 * starts, animation frame triggers and the input lock. StepActiveMacros steps each active, running
 * macro once, while RunPreMacro runs PRE on its own within one call. Both step through
 * ExecuteMacroStep, and currentMacro tells callers which macro the last start by name began.
 */
#include "script/Runtime.h"

#include <cstdio>
#include <cstring>

#include "engine/Shell.h"
#include "scene/Hero.h"
#include "script/Commands.h"
#include "script/Executor.h"

// A macro is stepped only while active and running. CountMacroAction with option '-' clears this
// flag; EndMacroAction and ResumeMacro set it.
uint8_t macroRunning[MAX_MACROS];
int16_t macroPendingActions[MAX_MACROS];
// -1 while no DONOTHING delay is counting down.
int16_t macroWaitFrames[MAX_MACROS];
uint8_t macroBlocked[MAX_MACROS];
uint8_t macroHasDestructor[MAX_MACROS];
char macroDestructorNames[MAX_MACROS][MACRO_NAME_SIZE];
uint8_t macroTookItem[MAX_MACROS];
int16_t macroLastOpcode[MAX_MACROS];
int16_t macroLastPc[MAX_MACROS];

int16_t currentMacro = -1;
uint8_t itemTakingActive = 0;
int16_t itemTakingMacro = -1;
uint8_t inputLockedByMacro = 0;
std::atomic<int16_t> periodicHookCountdown{PERIODIC_COUNTDOWN_START};

uint8_t delayedMacroPending = 0;
char delayedMacroName[MACRO_NAME_SIZE];
int32_t delayedMacroFrames = 0;
int32_t delayedMacroCounter = 0;

// Per anima and frame: an index into animFrameTriggerNames, or -1 for none.
int8_t animFrameTriggerSlot[TRIGGER_ANIMAS][TRIGGER_FRAMES];
int16_t animFrameTriggerArg[TRIGGER_ANIMAS][TRIGGER_FRAMES];
char animFrameTriggerNames[MAX_ANIM_TRIGGERS][MACRO_NAME_SIZE];
int16_t animFrameTriggerCount = 0;

namespace {

int16_t MacroLimit() { return macroCount < 0 ? 0 : (macroCount > MAX_MACROS ? MAX_MACROS : macroCount); }

bool IsMacroIndex(int16_t m) { return m >= 0 && m < MAX_MACROS; }

bool SameName(const char* macroName, const char* name) {
    return std::strncmp(macroName, name, MACRO_NAME_SIZE) == 0;
}

}  // namespace

bool MacroExists(const char* name) {
    for (int16_t i = 0; i < MacroLimit(); ++i)
        if (SameName(macros[i].name, name)) return true;
    return false;
}

bool ActivateMacroByName(const char* name) {
    for (int16_t i = 0; i < MacroLimit(); ++i) {
        // A blocked macro is passed over, so a later unblocked macro of the same name can start
        // instead.
        if (macroBlocked[i] || !SameName(macros[i].name, name)) continue;
        macros[i].active = 1;
        macros[i].pc = macros[i].firstCommand;
        currentMacro = i;
        macroPendingActions[i] = 0;
        macroTookItem[i] = 0;
        return true;
    }
    // A failed start resets currentMacro, so CmdActiveMacro's comparison with the calling macro
    // does not match.
    currentMacro = -1;
    return false;
}

void StartMacroByName(const char* name) {
    // The name may live in a table that the start changes. A longer name
    // than any macro's stays longer, so that it matches none.
    char copy[MACRO_NAME_SIZE + 2];
    size_t n = strnlen(name, sizeof copy - 1);
    std::memcpy(copy, name, n);
    copy[n] = '\0';
    // A start by name also clears any pause left by CountMacroAction.
    if (ActivateMacroByName(copy)) macroRunning[currentMacro] = 1;
}

void InterruptMacros(int16_t keep) {
    // The path rotation setting is restored first, even when no macro gets interrupted.
    rotateAtPathPoints = savedRotateAtPathPoints;
    for (int16_t i = 0; i < MacroLimit(); ++i) {
        Macro& m = macros[i];
        // The macro named by keep survives, and so does any macro not flagged interruptible.
        if (!m.active || !m.interruptible || i == keep) continue;
        heroStepDelay = 5;
        m.active = 0;
        m.interruptible = 0;
        if (macroHasDestructor[i]) {
            StartMacroByName(macroDestructorNames[i]);
        } else {
            // One byte more than a name: room for "~" plus the longest terminated macro name.
            char destructor[MACRO_NAME_SIZE + 1];
            std::snprintf(destructor, sizeof destructor, "~%s", m.name);
            StartMacroByName(destructor);
        }
    }
}

bool AnyMacroTookItem() {
    for (uint8_t f : macroTookItem)
        if (f) return true;
    return false;
}

void CountMacroAction(int16_t macro, char option) {
    if (!IsMacroIndex(macro)) return;
    macroPendingActions[macro] = static_cast<int16_t>(macroPendingActions[macro] + 1);
    if (option == '-') macroRunning[macro] = 0;
}

void EndMacroAction(int16_t macro) {
    if (!IsMacroIndex(macro)) return;
    macroPendingActions[macro] = static_cast<int16_t>(macroPendingActions[macro] - 1);
    // The macro resumes only when the last outstanding action ends. With two actions counted, the
    // first end leaves 1 and the macro stays paused; the second leaves 0 and it resumes.
    if (macroPendingActions[macro] <= 0) macroRunning[macro] = 1;
}

void ResumeMacro(int16_t macro) {
    if (IsMacroIndex(macro)) macroRunning[macro] = 1;
}

void ResetMacroRunState() {
    delayedMacroPending = 0;
    // memset with -1 sets every int8_t slot to -1, meaning no trigger.
    std::memset(animFrameTriggerSlot, -1, sizeof animFrameTriggerSlot);
    animFrameTriggerCount = 0;
    for (int i = 0; i < MAX_MACROS; ++i) {
        macros[i].active = 0;
        // Destructor names and last-command records survive here; ResetRuntime clears those as
        // well.
        macroRunning[i] = 1;
        macroPendingActions[i] = 0;
        macroWaitFrames[i] = -1;
        macroHasDestructor[i] = 0;
        macroBlocked[i] = 0;
        macroTookItem[i] = 0;
    }
    periodicHookCountdown.store(PERIODIC_COUNTDOWN_START);
    inputLockedByMacro = 0;
}

void RunPreMacro() {
    StartMacroByName("PRE");
    // If a command starts another macro, currentMacro moves and the loop steps that macro instead.
    while (currentMacro >= 0 && currentMacro < MacroLimit() && macros[currentMacro].active) {
        if (quitRequested.load()) return;
        int16_t m = currentMacro;
        int16_t pcBefore = macros[m].pc;
        // The opcode is read before the step, because the step moves pc.
        int16_t opcode = pcBefore >= 0 && pcBefore < MAX_COMMANDS ? commands[pcBefore].opcode : 0;
        ExecuteMacroStep(static_cast<uint16_t>(m));
        // Nothing changes the world while no frame runs: a command that waits
        // in place (or a macro that starts itself over) would never end here.
        // The frame loop goes on with it. DONOTHING counts down by itself.
        if (currentMacro == m && macros[m].active && macros[m].pc <= pcBefore && opcode != OPCODE_DONOTHING)
            return;
    }
}

void RunPeriodicMacros() {
    int16_t countdown = periodicHookCountdown.load();
    if (countdown < 0) {
        StartMacroByName("CO60");
        countdown = PERIODIC_COUNTDOWN_RELOAD;
        periodicHookCountdown.store(countdown);
    }
    // One value can start several macros: a countdown of 3000 is a multiple of both 1000 and 300,
    // so CO30 and CO10 start on the same call.
    if (countdown % 1000 == 0) StartMacroByName("CO30");
    if (countdown % 300 == 0) StartMacroByName("CO10");
    if (delayedMacroPending) {
        // Incremented through uint32_t so that it wraps instead of overflowing a signed value. The
        // first call brings the counter to 1, so a delayedMacroFrames of 3 starts the macro on the
        // third call.
        delayedMacroCounter = static_cast<int32_t>(static_cast<uint32_t>(delayedMacroCounter) + 1u);
        if (delayedMacroCounter == delayedMacroFrames) {
            StartMacroByName(delayedMacroName);
            delayedMacroPending = 0;
        }
    }
    UpdateInputLock();
}

void StepActiveMacros(bool worldFrozen) {
    for (int16_t i = 0; i < MacroLimit(); ++i)
        if (macros[i].active && macroRunning[i] && !worldFrozen) ExecuteMacroStep(static_cast<uint16_t>(i));
    UpdateInputLock();
}

void UpdateInputLock() {
    uint8_t locked = 0;
    // Any active macro not marked unlocked locks input.
    for (int16_t i = 0; i < MacroLimit(); ++i)
        if (macros[i].active && !macros[i].unlocked) locked = 1;
    inputLockedByMacro = locked;
}

bool RegisterAnimFrameTrigger(const char* macroName, int16_t anima, int16_t frame, int16_t sub) {
    // An anima or frame outside the table, or no free name entry, is refused and reported on
    // standard error.
    if (anima < 0 || anima >= TRIGGER_ANIMAS || frame < 0 || frame >= TRIGGER_FRAMES ||
        animFrameTriggerCount < 0 || animFrameTriggerCount >= MAX_ANIM_TRIGGERS) {
        std::fprintf(stderr, "ACTIVEMACROANIMA %s: animation %d frame %d refused (%d triggers)\n", macroName,
                     anima, frame, animFrameTriggerCount);
        return false;
    }
    // A second trigger on the same anima frame replaces the slot but takes a new name entry.
    animFrameTriggerSlot[anima][frame] = static_cast<int8_t>(animFrameTriggerCount);
    animFrameTriggerArg[anima][frame] = sub;
    std::snprintf(animFrameTriggerNames[animFrameTriggerCount], MACRO_NAME_SIZE, "%s", macroName);
    animFrameTriggerCount = static_cast<int16_t>(animFrameTriggerCount + 1);
    return true;
}

void FireAnimFrameTrigger(int16_t anima, int32_t frame, int16_t sub) {
    if (anima < 0 || anima >= TRIGGER_ANIMAS || frame < 0 || frame >= TRIGGER_FRAMES) return;
    int8_t trigger = animFrameTriggerSlot[anima][frame];
    // The slot must be in use, and sub must equal the value registered with it.
    if (trigger < 0 || trigger >= animFrameTriggerCount || animFrameTriggerArg[anima][frame] != sub) return;
    StartMacroByName(animFrameTriggerNames[trigger]);
}

void ResetRuntime() {
    for (int i = 0; i < MAX_MACROS; ++i) {
        // Clears what ResetMacroRunState keeps.
        macroDestructorNames[i][0] = '\0';
        macroLastOpcode[i] = 0;
        macroLastPc[i] = 0;
    }
    ResetMacroRunState();
    currentMacro = -1;
    itemTakingActive = 0;
    itemTakingMacro = -1;
    delayedMacroName[0] = '\0';
    delayedMacroFrames = 0;
    delayedMacroCounter = 0;
    std::memset(animFrameTriggerArg, 0, sizeof animFrameTriggerArg);
    std::memset(animFrameTriggerNames, 0, sizeof animFrameTriggerNames);
}
