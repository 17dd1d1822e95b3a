// Run state of the current scene's compiled macros and their scheduling:
// starting by name, interruption with destructor macros, the waits for
// asynchronous actions, "PRE" at scene entry, the periodic macros, the delayed
// start, starts triggered by animation frames and the per-frame stepping.
// Everything here runs on the main thread except periodicHookCountdown, which
// the game clock decrements on its timer thread.
#pragma once
#include <atomic>
#include <cstdint>

#include "script/Compiler.h"

constexpr int TRIGGER_ANIMAS = 60;
constexpr int TRIGGER_FRAMES = 300;
constexpr int MAX_ANIM_TRIGGERS = 50;
constexpr int16_t PERIODIC_COUNTDOWN_START = 2999;   // at scene entry
constexpr int16_t PERIODIC_COUNTDOWN_RELOAD = 3000;  // when CO60 starts
// An action owner that no macro waits for (the hero's own turns).
constexpr int16_t NO_OWNER_MACRO = 9999;

// Per macro, indexed like macros.
extern uint8_t macroRunning[MAX_MACROS];         // stepped only while set
extern int16_t macroPendingActions[MAX_MACROS];  // started actions not yet ended
extern int16_t macroWaitFrames[MAX_MACROS];      // DONOTHING counter, -1 idle
extern uint8_t macroBlocked[MAX_MACROS];         // cannot be started by name
extern uint8_t macroHasDestructor[MAX_MACROS];
extern char macroDestructorNames[MAX_MACROS][MACRO_NAME_SIZE];
extern uint8_t macroTookItem[MAX_MACROS];        // a TAKE ran in its last step
extern int16_t macroLastOpcode[MAX_MACROS];      // IF and ENDIF excepted
extern int16_t macroLastPc[MAX_MACROS];

extern int16_t currentMacro;  // last activated by name, -1 after a failed start
extern uint8_t itemTakingActive;
extern int16_t itemTakingMacro;
extern uint8_t inputLockedByMacro;  // some active macro locks player input
extern std::atomic<int16_t> periodicHookCountdown;

extern uint8_t delayedMacroPending;
extern char delayedMacroName[MACRO_NAME_SIZE];
extern int32_t delayedMacroFrames;
extern int32_t delayedMacroCounter;

// Trigger number (-1 none) per animation and frame of its stream, the
// sub-sequence it needs, and the macro name per trigger number.
extern int8_t animFrameTriggerSlot[TRIGGER_ANIMAS][TRIGGER_FRAMES];
extern int16_t animFrameTriggerArg[TRIGGER_ANIMAS][TRIGGER_FRAMES];
extern char animFrameTriggerNames[MAX_ANIM_TRIGGERS][MACRO_NAME_SIZE];
extern int16_t animFrameTriggerCount;

// Starting macros by name (exact, case-sensitive).
bool MacroExists(const char* name);
// The first unblocked macro of that name starts over at its first command;
// its run flag is left as it is. False (currentMacro -1) when there is none.
bool ActivateMacroByName(const char* name);
// ActivateMacroByName, then the run flag of the started macro := 1.
void StartMacroByName(const char* name);
// Stops every active interruptible macro but keep (-1 keeps none) and starts
// its destructor ("~" + its name unless MACRODESTRUCTOR named another).
void InterruptMacros(int16_t keep);
bool AnyMacroTookItem();

// Waiting for asynchronous actions. The command that starts a walk, turn,
// animation or insertion records macro as the action's owner and calls
// CountMacroAction; option '-' stops the macro after this command. The code
// that ends the action calls EndMacroAction with the owner: when no counted
// action is left the macro runs again. Talk lines and dialogue choices count
// nothing and resume their owner with ResumeMacro. Owners outside the macro
// table (-1, NO_OWNER_MACRO) are ignored.
void CountMacroAction(int16_t macro, char option);
void EndMacroAction(int16_t macro);
void ResumeMacro(int16_t macro);

// Scene entry, in this order: ResetMacroRunState, RunPreMacro; after the
// refresh and the hero's placement StartMacroByName("INIT").
void ResetMacroRunState();
// Runs "PRE" to its end, following currentMacro into the macros it starts.
// Leaves the rest to the frame loop when a macro waits for the world (a step
// that does not move it on, DONOTHING excepted), restarts itself, or a quit is
// requested.
void RunPreMacro();

// Per frame, before the click dispatch: the periodic macros CO60, CO30 and
// CO10, the delayed start, and the input lock.
void RunPeriodicMacros();
// Per frame, after the click dispatch: one step of every active, running
// macro in index order unless the world is frozen; then the input lock.
void StepActiveMacros(bool worldFrozen);
void UpdateInputLock();

// ACTIVEMACROANIMA: a trigger for frame `frame` of animation `anima` while it
// plays sub-sequence `sub`. False, with nothing registered, for an animation
// or frame outside the tables or past the 50th trigger of the scene.
bool RegisterAnimFrameTrigger(const char* macroName, int16_t anima, int16_t frame, int16_t sub);
// The element-animation pass shows frame `frame` of a film animation that
// plays sub-sequence `sub`: starts the macro of a matching trigger.
void FireAnimFrameTrigger(int16_t anima, int32_t frame, int16_t sub);

// Everything to its start state, including the kept-over-scenes fields (tests).
void ResetRuntime();
