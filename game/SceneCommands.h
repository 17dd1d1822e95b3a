// The script commands that drive the scene cycle: GOTOSCENE, RUNAVX,
// SAVEABLE and REFRESHSCREEN, registered with the executor.
#pragma once
#include "script/Compiler.h"

void RegisterSceneCycleCommands();

// The handlers (tests call them directly).
void CmdGotoScene(int16_t macro, ScriptCommand& cmd);
void CmdRunAvx(int16_t macro, ScriptCommand& cmd);
void CmdSaveable(int16_t macro, ScriptCommand& cmd);
void CmdRefreshScreen(int16_t macro, ScriptCommand& cmd);
