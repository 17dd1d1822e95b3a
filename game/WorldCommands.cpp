#include "game/WorldCommands.h"

#include "engine/Geometry.h"
#include "game/GameFlow.h"
#include "game/HeroPass.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/Path.h"
#include "scene/Persons.h"
#include "scene/SceneSounds.h"
#include "scene/WalkArea.h"
#include "script/Executor.h"
#include "script/Runtime.h"
#include "script/Variables.h"

namespace {

constexpr int16_t OP_SETPOSITION = 2;
constexpr int16_t OP_INITFIRST = 3;
constexpr int16_t OP_SETPERSONDATA = 4;
constexpr int16_t OP_ANIMA = 5;
constexpr int16_t OP_STOPANIMA = 6;
constexpr int16_t OP_WALKTO = 7;
constexpr int16_t OP_RUNINSERTION = 8;
constexpr int16_t OP_HIDE = 10;
constexpr int16_t OP_SHOWFRAME = 16;
constexpr int16_t OP_PUNDERP = 21;
constexpr int16_t OP_PUNDERE = 22;
constexpr int16_t OP_WALKTODIR = 23;
constexpr int16_t OP_SHOWANIMAFRAME = 28;
constexpr int16_t OP_POVERE = 29;
constexpr int16_t OP_MOVEAR = 38;
constexpr int16_t OP_SETFRAME = 39;
constexpr int16_t OP_SETCHKPRIOR = 52;
constexpr int16_t OP_SETPERSPY = 55;
constexpr int16_t OP_MOVEP = 56;
constexpr int16_t OP_STOPANIMAFRAME = 57;
constexpr int16_t OP_STOPANIMANEG = 59;
constexpr int16_t OP_SETANIMAFRAME = 60;
constexpr int16_t OP_EOVERE = 62;
constexpr int16_t OP_WALKEFFECT = 66;
constexpr int16_t OP_STAY = 74;
constexpr int16_t OP_STAYDEF = 81;
constexpr int16_t OP_ANIMAEFFECT = 84;
constexpr int16_t OP_CONTINUEANIMA = 93;
constexpr int16_t OP_LOOKTO = 97;
constexpr int16_t OP_LOCKWALK = 101;
constexpr int16_t OP_UNLOCKWALK = 102;
constexpr int16_t OP_SETDARKNESSANIMA = 104;
constexpr int16_t OP_SETDIRWALK = 106;
constexpr int16_t OP_POINTROTATE = 109;
constexpr int16_t OP_ROTATETO = 119;
constexpr int16_t OP_ANIMADELAY = 124;
constexpr int16_t OP_CLEARANIMABUFFER = 130;
constexpr int16_t OP_NOLTTEMPO = 132;
constexpr int16_t OP_RELATIVEMULP = 138;
constexpr int16_t OP_CHKDISTANCE = 151;

bool IsHero(int16_t person) { return person == HERO_PERSON; }
// Unresolved names compile to -1; such commands are ignored.
bool ValidPerson(int16_t p) { return p >= 0 && p < MAX_PERSONS; }

// The placement guard: in INIT after a loaded save game the restored
// position of the hero stands.
bool HeroPlacementAllowed() { return !(restoreHeroPosition && executingInitMacro); }

int16_t OperandValue(int16_t value, int16_t fromVariable) { return fromVariable != 0 ? GetVariable(value) : value; }
int16_t OperandValueIfOne(int16_t value, int16_t flag) { return flag == 1 ? GetVariable(value) : value; }

float HeroScaleAt(float y) { return PerspectiveScaleOf(y, horizonY, perspectiveK, perspectiveRefY, true, heroScale); }

// The walk of a script over the walk areas: the path from the hero to (x, y),
// retried from the nearest walkable point, straight when there is none.
void StartScriptPathWalk(int16_t x, int16_t y) {
    walkLegActive = 0;
    nextLegPending = 0;
    PathPoint start = MakePoint(int32_t(heroX), int32_t(heroY));
    const PathPoint target = MakePoint(x, y);
    pathFromNearestPoint = 0;
    bool found = FindPath(start, target) && pathPointCount > 0;
    if (!found) {
        int16_t nx = 0, ny = 0;
        if (FindNearestWalkablePoint(start.x, start.y, nx, ny)) {
            start = MakePoint(nx, ny);
            pathFromNearestPoint = 1;
            found = FindPath(start, target) && pathPointCount > 0;
        }
    }
    if (!found) {
        WalkHeroTo(x, y);
        return;
    }
    PlanPath(0);
    if (pathPointCount > 0 && pathFromNearestPoint) {
        detourPoints[0] = MakePoint(int32_t(heroX), int32_t(heroY));
        detourPointCount = 1;
        InsertDetourPoints(-1);
    }
    pathLegIndex = 1;
    // A path of one point is already at its end.
    if (pathPointCount < 2) return;
    WalkHeroTo(pathPoints[1].x, pathPoints[1].y);
    if (nextLegPending && pathLegIndex + 1 < pathPointCount) {
        ++pathLegIndex;
        WalkHeroTo(pathPoints[pathLegIndex].x, pathPoints[pathLegIndex].y);
    }
    nextLegPending = 0;
}

// Before the hero's first pose in a scene it faces where it is sent.
void PlaceHeroFacing(int16_t x, int16_t y) {
    if (heroPlaced != 0) return;
    heroPlaced = 1;
    FaceHeroToPoint(x, y, 1);
}

}  // namespace

float PerspectiveScaleOf(float y, int16_t horizon, float factor, int16_t refY, bool limit, float keep) {
    if (refY == horizon) return keep;
    float s = (y - static_cast<float>(horizon)) * factor / static_cast<float>(refY - horizon);
    if (limit) {
        if (s < 0.1f) s = 0.1f;
        if (s > 1.0f) s = 1.0f;
    }
    return s;
}

// ---- Placement and person data ----

void CmdSetPosition(int16_t, ScriptCommand& c) {
    const int16_t x = OperandValue(c.a0, c.a4), y = OperandValue(c.a1, c.a3);
    if (IsHero(c.a2)) {
        if (!HeroPlacementAllowed()) return;
        heroX = x;
        heroY = y;
        SetVariable(heroXVarIndex, TruncToI16(heroX));
        SetVariable(heroYVarIndex, TruncToI16(heroY));
        // if (!freezeHeroScale) heroScale = HeroScaleAt(heroY);
        heroScale = HeroScaleAt(heroY);
        return;
    }
    if (!ValidPerson(c.a2)) return;
    personX[c.a2] = x;
    personY[c.a2] = y;
}

void CmdSetPersonData(int16_t, ScriptCommand&) {}

void CmdMoveP(int16_t, ScriptCommand& c) {
    if (IsHero(c.a2)) {
        heroX += c.a0;
        heroY += c.a1;
    } else if (ValidPerson(c.a2)) {
        personX[c.a2] += c.a0;
        personY[c.a2] += c.a1;
    }
}

void CmdMoveAr(int16_t, ScriptCommand& c) {
    if (!IsHero(c.a2)) return;
    bool positive;
    switch (c.a3) {
        case 1: positive = false; break;
        case 2: positive = heroMirror == 1; break;
        case 3: positive = heroMirror == 1 && heroPrevMirror == 1; break;
        case 4: positive = heroPrevMirror == 1; break;
        case -3: positive = heroMirror == -1 || heroPrevMirror == -1; break;
        default: positive = true; break;  // 0, and the values no script uses
    }
    const float f = positive ? heroScale : -heroScale;
    heroX += static_cast<float>(c.a0) * f;
    heroY += static_cast<float>(c.a1) * heroScale;
    heroScale = HeroScaleAt(heroY);
}

void CmdSetFrame(int16_t, ScriptCommand&) {}
void CmdShowFrame(int16_t, ScriptCommand&) {}
void CmdHide(int16_t, ScriptCommand&) {}
void CmdSetChkPrior(int16_t, ScriptCommand&) {}

void CmdSetPerspY(int16_t, ScriptCommand& c) {
    if (IsHero(c.a1))
        horizonY = c.a0;
    else if (ValidPerson(c.a1))
        personHorizonY[c.a1] = c.a0;
}

void CmdRelativeMulP(int16_t, ScriptCommand& c) {
    if (ValidPerson(c.a0)) personScaleFactor[c.a0] = c.value;
}

void CmdSetDirWalk(int16_t, ScriptCommand&) {}
void CmdChkDistance(int16_t, ScriptCommand&) {}

void CmdNoltTempo(int16_t, ScriptCommand& c) { heroTempoFixed = c.a0 != 0 ? 1 : 0; }
void CmdLockWalk(int16_t, ScriptCommand&) { walkAllowed = 0; }
void CmdUnlockWalk(int16_t, ScriptCommand&) { walkAllowed = 1; }

void CmdPointRotate(int16_t, ScriptCommand& c) {
    rotateAtPathPoints = savedRotateAtPathPoints = static_cast<uint8_t>(c.a0);
}

// ---- Walking and turning ----

void CmdWalkTo(int16_t macro, ScriptCommand& c) {
    const int16_t x = OperandValue(c.a0, c.a4), y = OperandValue(c.a1, c.a3);
    if (IsHero(c.a2)) {
        if (!HeroPlacementAllowed()) return;
        PlaceHeroFacing(x, y);
        StartScriptPathWalk(x, y);
        walkOwnerMacro = macro;
        if (walkLegActive) {
            walkOwnedByMacro = 1;
            CountMacroAction(macro, c.option);
        }
        heroStepCountdown.store(0);
        return;
    }
    if (!ValidPerson(c.a2)) return;
}

void CmdWalkToDir(int16_t macro, ScriptCommand& c) {
    const int16_t x = OperandValue(c.a0, c.a4), y = OperandValue(c.a1, c.a5);
    forcedWalkDirection = 1;
    forcedWalkDirectionCode = c.a2;
    if (IsHero(c.a3)) {
        if (HeroPlacementAllowed()) {
            PlaceHeroFacing(x, y);
            WalkHeroTo(x, y);
            walkOwnerMacro = macro;
            // A target where the hero stands starts no leg, and nothing would
            // end the action the macro waited for.
            if (walkLegActive) {
                walkOwnedByMacro = 1;
                CountMacroAction(macro, c.option);
            }
            heroStepCountdown.store(0);
        }
    }
    forcedWalkDirection = 0;
}

void CmdStay(int16_t macro, ScriptCommand& c) {
    if (HeroPlacementAllowed()) TurnHeroByName(c.name1, macro);
}

void CmdStayDef(int16_t, ScriptCommand&) {}

namespace {

// LOOKTO and ROTATETO: the hero faces the point; true when a turn was queued.
bool LookAt(ScriptCommand& c) {
    const int16_t x = OperandValueIfOne(c.a0, c.a2), y = OperandValueIfOne(c.a1, c.a3);
    const int16_t oldFacing = heroFacing, oldMirror = heroMirror;
    FaceHeroToPoint(x, y, 1);
    const bool changed = heroFacing != oldFacing || heroMirror != oldMirror;
    if (!heroWalking || changed) {
        TurnHero(heroFacing, heroMirror, oldFacing, oldMirror, 0);
        heroInWalkPose = 0;
        return changed;
    }
    // DrawHeroStanding(heroFacing);
    return false;
}

}  // namespace

void CmdLookTo(int16_t, ScriptCommand& c) { LookAt(c); }

void CmdRotateTo(int16_t macro, ScriptCommand& c) {
    if (!heroPlaced || !HeroPlacementAllowed()) return;
    if (LookAt(c) && heroTurning) {
        CountMacroAction(macro, '-');
        turnOwnerMacro = macro;
        turnOwnedByMacro = 1;
    }
}

void CmdWalkEffect(int16_t, ScriptCommand& c) {
    if (IsHero(c.a3)) {
        footstepSounds[c.a0 == 0 ? 0 : 1] = c.a4;
        return;
    }
}

// ---- Insertions ----

void CmdInitFirst(int16_t, ScriptCommand&) {}
void CmdRunInsertion(int16_t, ScriptCommand&) {}

// ---- Drawing order ----

void CmdPUnderP(int16_t, ScriptCommand&) {}
void CmdPUnderE(int16_t, ScriptCommand&) {}
void CmdPOverE(int16_t, ScriptCommand&) {}
void CmdEOverE(int16_t, ScriptCommand&) {}

// ---- Element animations ----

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

void RegisterWorldCommands() {
    const struct {
        int16_t opcode;
        CommandHandler handler;
    } table[] = {
        {OP_SETPOSITION, CmdSetPosition},
        {OP_INITFIRST, CmdInitFirst},
        {OP_SETPERSONDATA, CmdSetPersonData},
        {OP_ANIMA, CmdAnima},
        {OP_STOPANIMA, CmdStopAnima},
        {OP_WALKTO, CmdWalkTo},
        {OP_RUNINSERTION, CmdRunInsertion},
        {OP_HIDE, CmdHide},
        {OP_SHOWFRAME, CmdShowFrame},
        {OP_PUNDERP, CmdPUnderP},
        {OP_PUNDERE, CmdPUnderE},
        {OP_WALKTODIR, CmdWalkToDir},
        {OP_SHOWANIMAFRAME, CmdShowAnimaFrame},
        {OP_POVERE, CmdPOverE},
        {OP_MOVEAR, CmdMoveAr},
        {OP_SETFRAME, CmdSetFrame},
        {OP_SETCHKPRIOR, CmdSetChkPrior},
        {OP_SETPERSPY, CmdSetPerspY},
        {OP_MOVEP, CmdMoveP},
        {OP_STOPANIMAFRAME, CmdStopAnimaFrame},
        {OP_STOPANIMANEG, CmdStopAnimaNeg},
        {OP_SETANIMAFRAME, CmdSetAnimaFrame},
        {OP_EOVERE, CmdEOverE},
        {OP_WALKEFFECT, CmdWalkEffect},
        {OP_STAY, CmdStay},
        {OP_STAYDEF, CmdStayDef},
        {OP_ANIMAEFFECT, CmdAnimaEffect},
        {OP_CONTINUEANIMA, CmdContinueAnima},
        {OP_LOOKTO, CmdLookTo},
        {OP_LOCKWALK, CmdLockWalk},
        {OP_UNLOCKWALK, CmdUnlockWalk},
        {OP_SETDARKNESSANIMA, CmdSetDarknessAnima},
        {OP_SETDIRWALK, CmdSetDirWalk},
        {OP_POINTROTATE, CmdPointRotate},
        {OP_ROTATETO, CmdRotateTo},
        {OP_ANIMADELAY, CmdAnimaDelay},
        {OP_CLEARANIMABUFFER, CmdClearAnimaBuffer},
        {OP_NOLTTEMPO, CmdNoltTempo},
        {OP_RELATIVEMULP, CmdRelativeMulP},
        {OP_CHKDISTANCE, CmdChkDistance},
    };
    for (const auto& entry : table) RegisterCommandHandler(entry.opcode, entry.handler);
}
