// The script commands that place, pose and walk the hero and the scene's
// persons, start their insertions, change the drawing order of their sprites
// and drive the element animations. They write the actors' state; the hero,
// insertion, person and element-animation passes of the frame loop animate
// it and release the macros that wait for it.
#pragma once
#include <cstdint>

#include "script/Compiler.h"

void RegisterWorldCommands();

// The perspective scale of y: (y - horizon) x factor / (refY - horizon),
// limited to 0.1 .. 1.0 when `limit` is set; `keep` when refY equals the
// horizon (no scale can be computed there).
float PerspectiveScaleOf(float y, int16_t horizon, float factor, int16_t refY, bool limit, float keep);

// Placement and person data.
void CmdSetPosition(int16_t macro, ScriptCommand& cmd);
void CmdSetPersonData(int16_t macro, ScriptCommand& cmd);
void CmdMoveP(int16_t macro, ScriptCommand& cmd);
void CmdMoveAr(int16_t macro, ScriptCommand& cmd);
void CmdSetFrame(int16_t macro, ScriptCommand& cmd);
void CmdShowFrame(int16_t macro, ScriptCommand& cmd);
void CmdHide(int16_t macro, ScriptCommand& cmd);
void CmdSetChkPrior(int16_t macro, ScriptCommand& cmd);
void CmdSetPerspY(int16_t macro, ScriptCommand& cmd);
void CmdRelativeMulP(int16_t macro, ScriptCommand& cmd);
void CmdSetDirWalk(int16_t macro, ScriptCommand& cmd);
void CmdChkDistance(int16_t macro, ScriptCommand& cmd);
void CmdNoltTempo(int16_t macro, ScriptCommand& cmd);
void CmdLockWalk(int16_t macro, ScriptCommand& cmd);
void CmdUnlockWalk(int16_t macro, ScriptCommand& cmd);
void CmdPointRotate(int16_t macro, ScriptCommand& cmd);

// Walking and turning.
void CmdWalkTo(int16_t macro, ScriptCommand& cmd);
void CmdWalkToDir(int16_t macro, ScriptCommand& cmd);
void CmdStay(int16_t macro, ScriptCommand& cmd);
void CmdStayDef(int16_t macro, ScriptCommand& cmd);
void CmdLookTo(int16_t macro, ScriptCommand& cmd);
void CmdRotateTo(int16_t macro, ScriptCommand& cmd);
void CmdWalkEffect(int16_t macro, ScriptCommand& cmd);

// Insertions.
void CmdInitFirst(int16_t macro, ScriptCommand& cmd);
void CmdRunInsertion(int16_t macro, ScriptCommand& cmd);

// Drawing order.
void CmdPUnderP(int16_t macro, ScriptCommand& cmd);
void CmdPUnderE(int16_t macro, ScriptCommand& cmd);
void CmdPOverE(int16_t macro, ScriptCommand& cmd);
void CmdEOverE(int16_t macro, ScriptCommand& cmd);

// Element animations.
void CmdAnima(int16_t macro, ScriptCommand& cmd);
void CmdStopAnima(int16_t macro, ScriptCommand& cmd);
void CmdContinueAnima(int16_t macro, ScriptCommand& cmd);
void CmdStopAnimaFrame(int16_t macro, ScriptCommand& cmd);
void CmdStopAnimaNeg(int16_t macro, ScriptCommand& cmd);
void CmdShowAnimaFrame(int16_t macro, ScriptCommand& cmd);
void CmdSetAnimaFrame(int16_t macro, ScriptCommand& cmd);
void CmdAnimaDelay(int16_t macro, ScriptCommand& cmd);
void CmdSetDarknessAnima(int16_t macro, ScriptCommand& cmd);
void CmdClearAnimaBuffer(int16_t macro, ScriptCommand& cmd);
void CmdAnimaEffect(int16_t macro, ScriptCommand& cmd);
