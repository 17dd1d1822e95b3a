// The script commands that control the shadows of the hero and the persons,
// the horizontal scrolling of wide scenes, the scene's elements (position,
// visibility, clip window, brightness) and the flags of its areas.
#pragma once
#include <cstdint>

#include "script/Compiler.h"

void RegisterSceneStateCommands();

// Scroll positions are multiples of 4 from 0 to SCENE_MAX_SCROLL.
int16_t ClampScrollStart(int16_t x);  // SETSHIFTX
int16_t ClampScrollMin(int16_t x);    // SETSCROLLX1
int16_t ClampScrollMax(int16_t x);    // SETSCROLLX2

// The 128 palette words after a palette picture's width and height, each
// non-zero RGB565 colour's fields multiplied by factor (truncated, at least 1,
// at most the field's maximum).
void ScalePaletteBrightness(uint16_t* palette, int count, float factor);

// Shadows.
void CmdSetShadow(int16_t macro, ScriptCommand& cmd);
void CmdShadowBy(int16_t macro, ScriptCommand& cmd);
void CmdMinShadow(int16_t macro, ScriptCommand& cmd);
void CmdMaxShadow(int16_t macro, ScriptCommand& cmd);
void CmdPutShadow(int16_t macro, ScriptCommand& cmd);
void CmdAnimaShadow(int16_t macro, ScriptCommand& cmd);
void CmdShiftShadowP(int16_t macro, ScriptCommand& cmd);
void CmdSetSpecShadow(int16_t macro, ScriptCommand& cmd);
void CmdShowShadow(int16_t macro, ScriptCommand& cmd);
void CmdShadowStatus(int16_t macro, ScriptCommand& cmd);
void CmdHideShadow(int16_t macro, ScriptCommand& cmd);
void CmdShadowOne(int16_t macro, ScriptCommand& cmd);

// Scrolling.
void CmdSetShiftX(int16_t macro, ScriptCommand& cmd);
void CmdScrollLeft(int16_t macro, ScriptCommand& cmd);
void CmdScrollRight(int16_t macro, ScriptCommand& cmd);
void CmdSetScrollX1(int16_t macro, ScriptCommand& cmd);
void CmdSetScrollX2(int16_t macro, ScriptCommand& cmd);
void CmdScrollMarginL(int16_t macro, ScriptCommand& cmd);
void CmdScrollMarginR(int16_t macro, ScriptCommand& cmd);
void CmdSetPosScroll(int16_t macro, ScriptCommand& cmd);
void CmdSetScroll(int16_t macro, ScriptCommand& cmd);

// Elements and the screen (REFRESHSCREEN is a scene-cycle command).
void CmdChWindow(int16_t macro, ScriptCommand& cmd);
void CmdHideE(int16_t macro, ScriptCommand& cmd);
void CmdShowE(int16_t macro, ScriptCommand& cmd);
void CmdSetPositionE(int16_t macro, ScriptCommand& cmd);
void CmdSetPositionEV(int16_t macro, ScriptCommand& cmd);
void CmdSetPositionEMix(int16_t macro, ScriptCommand& cmd);
void CmdMoveE(int16_t macro, ScriptCommand& cmd);
void CmdMoveEP(int16_t macro, ScriptCommand& cmd);
void CmdBrightnessE(int16_t macro, ScriptCommand& cmd);
void CmdBrightness(int16_t macro, ScriptCommand& cmd);
void CmdMixing(int16_t macro, ScriptCommand& cmd);

// Areas.
void CmdSetArea(int16_t macro, ScriptCommand& cmd);
void CmdSetSpecArea(int16_t macro, ScriptCommand& cmd);
void CmdIgnoreArea(int16_t macro, ScriptCommand& cmd);
