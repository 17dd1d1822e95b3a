#include "game/SceneStateCommands.h"

#include "script/Executor.h"

void CmdSetShadow(int16_t, ScriptCommand&) {}
void CmdShadowBy(int16_t, ScriptCommand&) {}
void CmdMinShadow(int16_t, ScriptCommand&) {}
void CmdMaxShadow(int16_t, ScriptCommand&) {}
void CmdPutShadow(int16_t, ScriptCommand&) {}
void CmdAnimaShadow(int16_t, ScriptCommand&) {}
void CmdShiftShadowP(int16_t, ScriptCommand&) {}
void CmdSetSpecShadow(int16_t, ScriptCommand&) {}
void CmdShowShadow(int16_t, ScriptCommand&) {}
void CmdShadowStatus(int16_t, ScriptCommand&) {}
void CmdHideShadow(int16_t, ScriptCommand&) {}
void CmdShadowOne(int16_t, ScriptCommand&) {}
void CmdSetShiftX(int16_t, ScriptCommand&) {}
void CmdScrollLeft(int16_t, ScriptCommand&) {}
void CmdScrollRight(int16_t, ScriptCommand&) {}
void CmdSetScrollX1(int16_t, ScriptCommand&) {}
void CmdSetScrollX2(int16_t, ScriptCommand&) {}
void CmdScrollMarginL(int16_t, ScriptCommand&) {}
void CmdScrollMarginR(int16_t, ScriptCommand&) {}
void CmdSetPosScroll(int16_t, ScriptCommand&) {}
void CmdSetScroll(int16_t, ScriptCommand&) {}
void CmdChWindow(int16_t, ScriptCommand&) {}
void CmdHideE(int16_t, ScriptCommand&) {}
void CmdShowE(int16_t, ScriptCommand&) {}
void CmdSetPositionE(int16_t, ScriptCommand&) {}
void CmdSetPositionEV(int16_t, ScriptCommand&) {}
void CmdSetPositionEMix(int16_t, ScriptCommand&) {}
void CmdMoveE(int16_t, ScriptCommand&) {}
void CmdMoveEP(int16_t, ScriptCommand&) {}
void CmdBrightnessE(int16_t, ScriptCommand&) {}
void CmdBrightness(int16_t, ScriptCommand&) {}
void CmdMixing(int16_t, ScriptCommand&) {}
void CmdSetArea(int16_t, ScriptCommand&) {}
void CmdSetSpecArea(int16_t, ScriptCommand&) {}
void CmdIgnoreArea(int16_t, ScriptCommand&) {}

void RegisterSceneStateCommands() {}
