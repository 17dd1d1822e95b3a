#include "game/WorldCommands.h"

#include "script/Executor.h"

void CmdSetPosition(int16_t, ScriptCommand&) {}
void CmdSetPersonData(int16_t, ScriptCommand&) {}
void CmdMoveP(int16_t, ScriptCommand&) {}
void CmdMoveAr(int16_t, ScriptCommand&) {}
void CmdSetFrame(int16_t, ScriptCommand&) {}
void CmdShowFrame(int16_t, ScriptCommand&) {}
void CmdHide(int16_t, ScriptCommand&) {}
void CmdSetChkPrior(int16_t, ScriptCommand&) {}
void CmdSetPerspY(int16_t, ScriptCommand&) {}
void CmdRelativeMulP(int16_t, ScriptCommand&) {}
void CmdSetDirWalk(int16_t, ScriptCommand&) {}
void CmdChkDistance(int16_t, ScriptCommand&) {}
void CmdNoltTempo(int16_t, ScriptCommand&) {}
void CmdLockWalk(int16_t, ScriptCommand&) {}
void CmdUnlockWalk(int16_t, ScriptCommand&) {}
void CmdPointRotate(int16_t, ScriptCommand&) {}
void CmdWalkTo(int16_t, ScriptCommand&) {}
void CmdWalkToDir(int16_t, ScriptCommand&) {}
void CmdStay(int16_t, ScriptCommand&) {}
void CmdStayDef(int16_t, ScriptCommand&) {}
void CmdLookTo(int16_t, ScriptCommand&) {}
void CmdRotateTo(int16_t, ScriptCommand&) {}
void CmdWalkEffect(int16_t, ScriptCommand&) {}
void CmdInitFirst(int16_t, ScriptCommand&) {}
void CmdRunInsertion(int16_t, ScriptCommand&) {}
void CmdPUnderP(int16_t, ScriptCommand&) {}
void CmdPUnderE(int16_t, ScriptCommand&) {}
void CmdPOverE(int16_t, ScriptCommand&) {}
void CmdEOverE(int16_t, ScriptCommand&) {}
void CmdAnima(int16_t, ScriptCommand&) {}
void CmdStopAnima(int16_t, ScriptCommand&) {}
void CmdContinueAnima(int16_t, ScriptCommand&) {}
void CmdStopAnimaFrame(int16_t, ScriptCommand&) {}
void CmdStopAnimaNeg(int16_t, ScriptCommand&) {}
void CmdShowAnimaFrame(int16_t, ScriptCommand&) {}
void CmdSetAnimaFrame(int16_t, ScriptCommand&) {}
void CmdAnimaDelay(int16_t, ScriptCommand&) {}
void CmdSetDarknessAnima(int16_t, ScriptCommand&) {}
void CmdClearAnimaBuffer(int16_t, ScriptCommand&) {}
void CmdAnimaEffect(int16_t, ScriptCommand&) {}

void RegisterWorldCommands() {}
