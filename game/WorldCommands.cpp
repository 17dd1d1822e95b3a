/*
 * Script command handlers that place, scale, move, turn and walk the hero and the other persons,
 * start their insertions, reorder sprites, and drive element animations. RegisterWorldCommands
 * ties each opcode to its handler in the executor. Each handler receives the running macro and the
 * compiled command and writes into the shared hero, person and anima globals, which the per-step
 * passes then act on. A person, element or anima index out of range, including the -1 of an
 * unresolved name, makes a command do nothing. Commands that start something a macro may wait on
 * record that macro as its owner and call CountMacroAction.
 */
#include "game/WorldCommands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/Geometry.h"
#include "engine/Sprites.h"
#include "game/GameFlow.h"
#include "game/HeroPass.h"
#include "game/Passes.h"
#include "scene/Actors.h"
#include "scene/Animas.h"
#include "scene/Elements.h"
#include "scene/FilmPlayer.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/Insertions.h"
#include "scene/Path.h"
#include "scene/Persons.h"
#include "scene/SceneSounds.h"
#include "scene/WalkArea.h"
#include "script/AnimaState.h"
#include "script/Executor.h"
#include "script/Runtime.h"
#include "script/Variables.h"

namespace {

// The opcode numbers under which RegisterWorldCommands installs each handler.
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

// Handlers test for the hero before ValidPerson, so the hero's number always takes the hero
// branch.
bool IsHero(int16_t person) { return person == HERO_PERSON; }
// Unresolved names compile to -1; such commands are ignored.
bool ValidPerson(int16_t p) { return p >= 0 && p < MAX_PERSONS; }

// The placement guard: in INIT after a loaded save game the restored
// position of the hero stands.
bool HeroPlacementAllowed() { return !(restoreHeroPosition && executingInitMacro); }

// A nonzero flag makes the operand a variable index. For example, a value of 5 with flag 1 reads
// variable 5, and with flag 0 it is the number 5.
int16_t OperandValue(int16_t value, int16_t fromVariable) { return fromVariable != 0 ? GetVariable(value) : value; }
// Only a flag of exactly 1 reads a variable; a flag of 2 keeps the literal value.
int16_t OperandValueIfOne(int16_t value, int16_t flag) { return flag == 1 ? GetVariable(value) : value; }

bool ValidElement(int16_t e) { return e >= 0 && e < MAX_ELEMENTS; }
bool ValidAnima(int16_t a) { return a >= 0 && a < MAX_ANIMAS; }

// Always limited to 0.1..1.0. It keeps heroScale when the reference Y equals the horizon.
float HeroScaleAt(float y) { return PerspectiveScaleOf(y, horizonY, perspectiveK, perspectiveRefY, true, heroScale); }
float PersonScaleAt(int16_t p, bool limit) {
    // Computed from the person's own horizon, factor and reference Y. It falls back to the
    // person's current scale.
    return PerspectiveScaleOf(personY[p], personHorizonY[p], personPerspectiveK[p], personRefY[p], limit,
                              personScale[p]);
}
// The scale of a person placed or posed: 1.0 when it is drawn full size.
float PersonPlacedScale(int16_t p) { return personFullScale[p] ? 1.0f : PersonScaleAt(p, true); }

// The frame of the opposite mirror: the walk frames of a direction and of its
// mirror are six apart.
int16_t MirroredFrame(int16_t frame) { return static_cast<int16_t>(((frame + 6) % 12 + 12) % 12); }

// Direction of an insertion by the command's word: 0 forward, 1 backward, 2
// as the actor's mirror; other words keep `current`.
int16_t InsertionDirection(int16_t word, int16_t mirror, int16_t current) {
    // For example, word 0 gives +1, word 1 gives -1, word 2 copies the mirror, and word 7 keeps
    // the current direction.
    switch (word) {
        case 0: return 1;
        case 1: return -1;
        case 2: return mirror;
        default: return current;
    }
}

// The sprite of a person, the hero's for 102; NO_SPRITE when there is none.
uint16_t PersonSprite(int16_t p) {
    // The hero is checked first because the hero's sprite is kept outside the person arrays.
    if (IsHero(p)) return heroSprite;
    return ValidPerson(p) ? personSprite[p] : NO_SPRITE;
}
uint16_t ElementSpriteOf(int16_t e) {
    return ValidElement(e) ? static_cast<uint16_t>(elementSpriteIdCopy[e]) : NO_SPRITE;
}

// Moves sprite `mover` directly behind (before in the list) `reference` when
// it lies after it; nothing otherwise.
void PlaceBehind(uint16_t mover, uint16_t reference) {
    if (mover == NO_SPRITE || reference == NO_SPRITE) return;
    DisplayLockGuard lock;
    const int16_t m = FindSprite(mover), r = FindSprite(reference);
    // r >= m means the mover already lies behind the reference, or no sprite was found. For m = 7
    // and r = 4, the loop makes three SpriteBackward calls.
    if (m < 0 || r < 0 || r >= m) return;
    for (int i = 0; i < m - r; ++i) SpriteBackward(mover);
}

// Moves sprite `mover` directly in front of (after in the list) `reference`
// when it lies before it.
void PlaceInFront(uint16_t mover, uint16_t reference) {
    if (mover == NO_SPRITE || reference == NO_SPRITE) return;
    // The lock spans both lookups and every move, so the positions found are the ones the loop
    // acts on.
    DisplayLockGuard lock;
    const int16_t m = FindSprite(mover), r = FindSprite(reference);
    if (m < 0 || r < 0 || m >= r) return;
    for (int i = 0; i < r - m; ++i) SpriteForward(mover);
}

// Clamped so that a bad frame count can never index beyond the frame arrays.
int16_t AnimaFrameLimit(int16_t a) { return std::clamp<int16_t>(animaFrameCount[a], 0, MAX_ANIMA_FRAMES); }
// A REC list counts as valid only when it is in range and has at least one position.
bool ValidRecList(int16_t a, int16_t list) {
    return list >= 0 && list < MAX_REC_LISTS && animaPositionCounts[a][list] > 0;
}
// The frame of a REC position (entries count from 1; a negative entry marks a stop).
int16_t RecFrame(int16_t a, int16_t list, int16_t pos) {
    // For example, an entry of 5 or of -5 both give frame 4.
    return static_cast<int16_t>(std::abs(animaPositions[a][list][pos]) - 1);
}

// Kind 8: the frame unpacked into the animation's work buffer; null when it
// cannot be.
const void* UnpackAnimaFrame(int16_t a, int16_t f) {
    if (f < 0 || f >= MAX_ANIMA_FRAMES || !animaFrames[a][f] || !animaWorkBuffer[a]) return nullptr;
    // UnpackRlePbm returns a negative value on failure; the caller then gets null and draws
    // nothing.
    if (UnpackRlePbm(static_cast<const uint8_t*>(animaFrames[a][f]), animaFrameBytes[a][f],
                     static_cast<uint8_t*>(animaWorkBuffer[a]), animaWorkBufferBytes[a]) < 0)
        return nullptr;
    return animaWorkBuffer[a];
}

// The walk of a script over the walk areas: the path from the hero to (x, y),
// retried from the nearest walkable point, straight when there is none.
void StartScriptPathWalk(int16_t x, int16_t y) {
    // Leg state from a previous walk is cleared before planning, so a stale pending leg cannot
    // carry over.
    walkLegActive = 0;
    nextLegPending = 0;
    PathPoint start = MakePoint(int32_t(heroX), int32_t(heroY));
    const PathPoint target = MakePoint(x, y);
    pathFromNearestPoint = 0;
    // The first try runs from the hero's own position. A search that succeeds but yields no points
    // counts as a failure.
    bool found = FindPath(start, target) && pathPointCount > 0;
    if (!found) {
        int16_t nx = 0, ny = 0;
        // Only when that search fails is the nearest walkable point used as the start.
        // pathFromNearestPoint records that fallback for the detour step below.
        if (FindNearestWalkablePoint(start.x, start.y, nx, ny)) {
            start = MakePoint(nx, ny);
            pathFromNearestPoint = 1;
            found = FindPath(start, target) && pathPointCount > 0;
        }
    }
    if (!found) {
        // With no path even from the nearest point, the hero walks straight at the target.
        WalkHeroTo(x, y);
        return;
    }
    PlanPath(0);
    // A path planned from the nearest point gets the hero's actual position handed over as the
    // single detour point.
    if (pathPointCount > 0 && pathFromNearestPoint) {
        detourPoints[0] = MakePoint(int32_t(heroX), int32_t(heroY));
        detourPointCount = 1;
        InsertDetourPoints(-1);
    }
    // Leg 1 is the first target because point 0 is the start.
    pathLegIndex = 1;
    // A path of one point is already at its end.
    if (pathPointCount < 2) return;
    WalkHeroTo(pathPoints[1].x, pathPoints[1].y);
    // When the first WalkHeroTo leaves nextLegPending set and another point remains, the following
    // leg starts at once.
    if (nextLegPending && pathLegIndex + 1 < pathPointCount) {
        ++pathLegIndex;
        WalkHeroTo(pathPoints[pathLegIndex].x, pathPoints[pathLegIndex].y);
    }
    // Cleared so that a pending flag never outlives this call.
    nextLegPending = 0;
}

// Before the hero's first pose in a scene it faces where it is sent.
void PlaceHeroFacing(int16_t x, int16_t y) {
    // Only the first placement in a scene turns the hero. Later walks keep whatever facing the
    // walk itself gives.
    if (heroPlaced != 0) return;
    heroPlaced = 1;
    FaceHeroToPoint(x, y, 1);
}

}  // namespace

// s = (y - horizon) * factor / (refY - horizon). For example, y 300, horizon 100, refY 400 and
// factor 1 give 200 / 300 = 0.67. A y above the horizon gives a negative s, which the limit raises
// to 0.1. Equal refY and horizon return keep, which avoids a division by zero.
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
    // x takes its variable flag from a4 and y takes it from a3.
    const int16_t x = OperandValue(c.a0, c.a4), y = OperandValue(c.a1, c.a3);
    if (IsHero(c.a2)) {
        if (!HeroPlacementAllowed()) return;
        heroX = x;
        heroY = y;
        // The hero's position variables follow the new position at once, so scripts can read it
        // back.
        SetVariable(heroXVarIndex, TruncToI16(heroX));
        SetVariable(heroYVarIndex, TruncToI16(heroY));
        // With the scale frozen, heroScale keeps its value wherever the hero is placed.
        if (!freezeHeroScale) heroScale = HeroScaleAt(heroY);
        return;
    }
    if (!ValidPerson(c.a2)) return;
    personX[c.a2] = x;
    personY[c.a2] = y;
    // A person with a fixed perspective keeps its scale. Otherwise the scale is recomputed for the
    // new Y, or set to 1.0 when the person is drawn at full size.
    if (!personFixedPerspective[c.a2]) personScale[c.a2] = PersonPlacedScale(c.a2);
}

// The value word: 3.0 freezes the scale, 2.0 draws at full size, anything
// else is the perspective factor.
constexpr float FROZEN_SCALE_WORD = 3.0f;
constexpr float FULL_SCALE_WORD = 2.0f;

void CmdSetPersonData(int16_t, ScriptCommand& c) {
    if (IsHero(c.a3)) {
        heroStepDelay = c.a0;
        // Step delay, speed and reference Y are stored before the value word is tested, so they
        // change whatever that word is.
        walkSpeed = static_cast<uint16_t>(c.a2);
        perspectiveRefY = c.a1;
        // Frozen is tested first and returns at once, leaving fullHeroScale, perspectiveK and
        // heroScale as they were. Full scale likewise leaves the factor and the scale untouched.
        if (c.value == FROZEN_SCALE_WORD) {
            freezeHeroScale = 1;
            return;
        }
        freezeHeroScale = 0;
        if (c.value == FULL_SCALE_WORD) {
            fullHeroScale = 1;
            return;
        }
        fullHeroScale = 0;
        // Only an ordinary factor word stores the factor and rescales the hero at the current Y.
        perspectiveK = c.value;
        heroScale = HeroScaleAt(heroY);
        return;
    }
    if (!ValidPerson(c.a3)) return;
    const int16_t p = c.a3;
    personStepDelay[p] = c.a0;
    personRefY[p] = c.a1;
    personSpeed[p] = static_cast<uint16_t>(c.a2);
    if (c.value == FROZEN_SCALE_WORD) {
        personFixedPerspective[p] = 1;
        return;
    }
    personFixedPerspective[p] = 0;
    if (c.value == FULL_SCALE_WORD) {
        personFullScale[p] = 1;
        return;
    }
    personFullScale[p] = 0;
    personPerspectiveK[p] = c.value;
    // Not limited here; the person pass limits it at the next step.
    personScale[p] = PersonScaleAt(p, false);
}

void CmdMoveP(int16_t, ScriptCommand& c) {
    if (IsHero(c.a2)) {
        // Raw offsets with no rescale, unlike MOVEAR.
        heroX += c.a0;
        heroY += c.a1;
    } else if (ValidPerson(c.a2)) {
        personX[c.a2] += c.a0;
        personY[c.a2] += c.a1;
    }
}

void CmdMoveAr(int16_t, ScriptCommand& c) {
    // Only the hero is moved; any other person makes the command do nothing.
    if (!IsHero(c.a2)) return;
    bool positive;
    // a3 chooses the sign of the x offset from the current and previous mirror. The y offset
    // always keeps its sign.
    switch (c.a3) {
        case 1: positive = false; break;
        case 2: positive = heroMirror == 1; break;
        case 3: positive = heroMirror == 1 && heroPrevMirror == 1; break;
        case 4: positive = heroPrevMirror == 1; break;
        case -3: positive = heroMirror == -1 || heroPrevMirror == -1; break;
        default: positive = true; break;  // 0, and the values no script uses
    }
    const float f = positive ? heroScale : -heroScale;
    // Offsets are scaled by heroScale. For example, a0 = 10 with scale 0.5 and a3 = 1 moves x by
    // -5. The scale is then recomputed at the new Y.
    heroX += static_cast<float>(c.a0) * f;
    heroY += static_cast<float>(c.a1) * heroScale;
    heroScale = HeroScaleAt(heroY);
}

void CmdSetFrame(int16_t, ScriptCommand& c) {
    if (IsHero(c.a2)) {
        // a1 chooses how a0 is read: 0 as given, 2 by the current mirror, 4 by the previous
        // mirror. Other values change nothing.
        switch (c.a1) {
            case 0: heroSpriteSet = c.a0; break;
            // MirroredFrame adds six modulo 12: frame 2 becomes 8, frame 9 becomes 3, and -1
            // becomes 5.
            case 2: heroSpriteSet = heroMirror == 1 ? c.a0 : MirroredFrame(c.a0); break;
            case 4:
                // Counted down at every run.
                heroPrevMirror = static_cast<int16_t>(heroPrevMirror - 1);
                // For example, a previous mirror of 1 counts down to 0 and uses a0 as given. Any
                // other result uses the mirrored frame.
                heroSpriteSet = heroPrevMirror == 0 ? c.a0 : MirroredFrame(c.a0);
                break;
            default: break;
        }
        return;
    }
    if (!ValidPerson(c.a2)) return;
    const int16_t p = c.a2;
    switch (c.a1) {
        case 0: personFixedFrame[p] = c.a0; break;
        case 2: personFixedFrame[p] = personMirror[p] == 1 ? c.a0 : MirroredFrame(c.a0); break;
        case 4: personFixedFrame[p] = personPrevMirror[p] == 1 ? c.a0 : MirroredFrame(c.a0); break;
        default: break;
    }
}

void CmdShowFrame(int16_t, ScriptCommand& c) {
    // Persons only. The hero's number fails ValidPerson here unless it lies inside the person
    // range.
    if (!ValidPerson(c.a1)) return;
    personShowsFixedFrame[c.a1] = 1;
    personFixedFrame[c.a1] = c.a0;
}

void CmdHide(int16_t, ScriptCommand& c) {
    if (IsHero(c.a0)) {
        if (heroSprite != NO_SPRITE) HideSprite(heroSprite);
        // Shadows are hidden only while shadows are on and the hero has no special shadow. The
        // same rule holds for persons below.
        if (heroShadowsOn && !heroSpecialShadow)
            for (int s = 0; s < HERO_SHADOW_SLOTS; ++s) HideHeroShadow(static_cast<uint8_t>(s));
        return;
    }
    if (!ValidPerson(c.a0)) return;
    if (personSprite[c.a0] != NO_SPRITE) HideSprite(personSprite[c.a0]);
    if (heroShadowsOn && !personSpecialShadow[c.a0]) HidePersonShadow(c.a0);
}

void CmdSetChkPrior(int16_t, ScriptCommand& c) {
    if (IsHero(c.a1))
        heroCheckPriority = static_cast<uint8_t>(c.a0);
    else if (ValidPerson(c.a1))
        personCheckPriority[c.a1] = static_cast<uint8_t>(c.a0);
}

// Only stores the horizon. Scales change at their next computation, not here.
void CmdSetPerspY(int16_t, ScriptCommand& c) {
    if (IsHero(c.a1))
        horizonY = c.a0;
    else if (ValidPerson(c.a1))
        personHorizonY[c.a1] = c.a0;
}

void CmdRelativeMulP(int16_t, ScriptCommand& c) {
    // For the hero the value becomes the shadow factor; for a person it becomes the person's scale
    // factor.
    if (IsHero(c.a0))
        heroShadowFactor = c.value;
    else if (ValidPerson(c.a0))
        personScaleFactor[c.a0] = c.value;
}

void CmdSetDirWalk(int16_t, ScriptCommand& c) {
    if (ValidPerson(c.a2)) personWalkDirection[c.a2] = c.a0;
}

void CmdChkDistance(int16_t, ScriptCommand& c) {
    // Any nonzero a1 is stored as 1.
    if (ValidPerson(c.a0)) personKeepsDistance[c.a0] = c.a1 != 0 ? 1 : 0;
}

void CmdNoltTempo(int16_t, ScriptCommand& c) { heroTempoFixed = c.a0 != 0 ? 1 : 0; }
void CmdLockWalk(int16_t, ScriptCommand&) { walkAllowed = 0; }
void CmdUnlockWalk(int16_t, ScriptCommand&) { walkAllowed = 1; }

void CmdPointRotate(int16_t, ScriptCommand& c) {
    // The saved copy is set together with the current value, so the two always agree after this
    // command.
    rotateAtPathPoints = savedRotateAtPathPoints = static_cast<uint8_t>(c.a0);
}

// ---- Walking and turning ----

void CmdWalkTo(int16_t macro, ScriptCommand& c) {
    // As in SETPOSITION, the y flag is a3.
    const int16_t x = OperandValue(c.a0, c.a4), y = OperandValue(c.a1, c.a3);
    if (IsHero(c.a2)) {
        if (!HeroPlacementAllowed()) return;
        // The hero faces the target only on its first placement, and then walks the planned path.
        PlaceHeroFacing(x, y);
        StartScriptPathWalk(x, y);
        walkOwnerMacro = macro;
        // The action is counted only when a leg actually started. Otherwise the macro would wait
        // for a walk that never ends.
        if (walkLegActive) {
            walkOwnedByMacro = 1;
            CountMacroAction(macro, c.option);
        }
        // The step timer is zeroed for every hero walk.
        heroStepCountdown.store(0);
        return;
    }
    if (!ValidPerson(c.a2)) return;
    // A person's walk is always counted, with no check that it started.
    WalkPersonTo(c.a2, x, y);
    personWalkOwner[c.a2] = macro;
    CountMacroAction(macro, c.option);
}

void CmdWalkToDir(int16_t macro, ScriptCommand& c) {
    // Here the y flag is a5, the direction code is a2 and the person is a3.
    const int16_t x = OperandValue(c.a0, c.a4), y = OperandValue(c.a1, c.a5);
    // The forced direction holds only while this walk is started, and is cleared at the end of the
    // handler whichever branch ran.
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
    } else if (ValidPerson(c.a3)) {
        WalkPersonTo(c.a3, x, y);
        personWalkOwner[c.a3] = macro;
        CountMacroAction(macro, c.option);
    }
    forcedWalkDirection = 0;
}

void CmdStay(int16_t macro, ScriptCommand& c) {
    // Turns the hero by the name in name1 under the same placement guard.
    if (HeroPlacementAllowed()) TurnHeroByName(c.name1, macro);
}

// No guard: redraws the hero standing in the current facing.
void CmdStayDef(int16_t, ScriptCommand&) { DrawHeroStanding(heroFacing); }

namespace {

// LOOKTO and ROTATETO: the hero faces the point; true when a turn was queued.
bool LookAt(ScriptCommand& c) {
    // Operands read a variable only for a flag of exactly 1.
    const int16_t x = OperandValueIfOne(c.a0, c.a2), y = OperandValueIfOne(c.a1, c.a3);
    const int16_t oldFacing = heroFacing, oldMirror = heroMirror;
    FaceHeroToPoint(x, y, 1);
    const bool changed = heroFacing != oldFacing || heroMirror != oldMirror;
    // A turn is queued when the hero is not walking or the facing actually changed, and the walk
    // pose is cleared. A walking hero whose facing did not change is only redrawn standing.
    if (!heroWalking || changed) {
        TurnHero(heroFacing, heroMirror, oldFacing, oldMirror, 0);
        heroInWalkPose = 0;
        return changed;
    }
    DrawHeroStanding(heroFacing);
    return false;
}

}  // namespace

void CmdLookTo(int16_t, ScriptCommand& c) { LookAt(c); }

void CmdRotateTo(int16_t macro, ScriptCommand& c) {
    // ROTATETO needs a hero already placed in the scene, as well as the placement guard.
    if (!heroPlaced || !HeroPlacementAllowed()) return;
    // The action is counted with option '-', whatever the command's own option. The macro is noted
    // as the turn's owner.
    if (LookAt(c) && heroTurning) {
        CountMacroAction(macro, '-');
        turnOwnerMacro = macro;
        turnOwnedByMacro = 1;
    }
}

void CmdWalkEffect(int16_t, ScriptCommand& c) {
    if (IsHero(c.a3)) {
        // a0 of 0 sets footstep slot 0, and any other value sets slot 1. The sound number comes
        // from a4.
        footstepSounds[c.a0 == 0 ? 0 : 1] = c.a4;
        return;
    }
    if (!ValidPerson(c.a3) || c.a0 < 0 || c.a0 >= MAX_PERSON_FRAMES) return;
    PersonFrameCue& cue = personFrameCues[c.a3][c.a0];
    // An a2 below 1 clears only the sound and keeps the cue's other fields. Otherwise the whole
    // cue becomes {a4, a1, a5}.
    if (c.a2 < 1)
        cue.sound = -1;
    else
        cue = PersonFrameCue{c.a4, c.a1, c.a5};
}

// ---- Insertions ----

void CmdInitFirst(int16_t macro, ScriptCommand& c) {
    if (IsHero(c.a1)) {
        // The hero's range is set with flag 1 and a person's with 0. The placement guard is tested
        // after the range has been set.
        if (!SetInsertionRange(0, c.name2, macro, 1) || !HeroPlacementAllowed()) return;
        heroInsertionMirror = InsertionDirection(c.a0, heroMirror, heroInsertionMirror);
        heroInsertionIsScene = 1;
        heroInsertionRunning = 1;
        heroInsertionStop = 0;
        heroStepCountdown.store(0);
        // The first-only flag is set here and cleared by RUNINSERTION. INITFIRST counts no macro
        // action for either the hero or a person.
        heroInsertionFirstOnly = 1;
        return;
    }
    if (!ValidPerson(c.a1)) return;
    const int16_t p = c.a1;
    if (!SetInsertionRange(p, c.name2, macro, 0)) return;
    personInsertionRunning[p] = 1;
    personInsertionStop[p] = 0;
    personInsertionCountdown[p].store(0);
    personInsertionOwner[p] = macro;
    // A person's scale is refreshed at the start, so the first frame is drawn at the placed scale.
    personScale[p] = PersonPlacedScale(p);
    personInsertionMirror[p] = InsertionDirection(c.a0, personMirror[p], personInsertionMirror[p]);
    personInsertionFirstOnly[p] = 1;
}

void CmdRunInsertion(int16_t macro, ScriptCommand& c) {
    if (IsHero(c.a1)) {
        if (!HeroPlacementAllowed()) return;
        heroInsertionIsScene = 1;
        if (!SetInsertionRange(0, c.name2, macro, 1)) return;
        heroInsertionRunning = 1;
        heroInsertionStop = 0;
        heroInsertionFirstOnly = 0;
        heroInsertionOwner = macro;
        bool forward;
        // The same mirror table as MOVEAR. Any unlisted word keeps the direction of the previous
        // insertion.
        switch (c.a0) {
            case 0: forward = true; break;
            case 1: forward = false; break;
            case 2: forward = heroMirror == 1; break;
            case 3: forward = heroMirror == 1 && heroPrevMirror == 1; break;
            case 4: forward = heroPrevMirror == 1; break;
            case -3: forward = heroMirror == -1 || heroPrevMirror == -1; break;
            default: forward = heroInsertionMirror == 1; break;  // as it was
        }
        heroInsertionMirror = forward ? 1 : -1;
        heroStepCountdown.store(0);
        CountMacroAction(macro, c.option);
        return;
    }
    if (!ValidPerson(c.a1)) return;
    const int16_t p = c.a1;
    if (!SetInsertionRange(p, c.name2, macro, 0)) return;
    personInsertionRunning[p] = 1;
    personInsertionStop[p] = 0;
    personInsertionFirstOnly[p] = 0;
    personInsertionOwner[p] = macro;
    personInsertionMirror[p] = InsertionDirection(c.a0, personMirror[p], personInsertionMirror[p]);
    CountMacroAction(macro, c.option);
}

// ---- Drawing order ----

void CmdPUnderP(int16_t, ScriptCommand& c) {
    // The guard applies only when the hero is the mover; POVERE and EOVERE have none.
    if (IsHero(c.a0) && !HeroPlacementAllowed()) return;
    PlaceBehind(PersonSprite(c.a0), PersonSprite(c.a1));
}

void CmdPUnderE(int16_t, ScriptCommand& c) {
    if (IsHero(c.a0) && !HeroPlacementAllowed()) return;
    PlaceBehind(PersonSprite(c.a0), ElementSpriteOf(c.a1));
}

void CmdPOverE(int16_t, ScriptCommand& c) { PlaceInFront(PersonSprite(c.a0), ElementSpriteOf(c.a1)); }
void CmdEOverE(int16_t, ScriptCommand& c) { PlaceInFront(ElementSpriteOf(c.a0), ElementSpriteOf(c.a1)); }

// ---- Element animations ----

void CmdAnima(int16_t macro, ScriptCommand& c) {
    // Operands: a3 anima, a2 mode, a1 delay, a0 direction (0 forward), a4 REC list or film.
    const int16_t a = c.a3;
    if (!ValidAnima(a)) return;
    const int16_t mode = c.a2;
    const bool rec = mode == 3 || mode == 4;
    const bool film = mode == 5 || mode == 6;
    // A sub-sequence the animation lacks starts nothing.
    if (rec && !ValidRecList(a, c.a4)) return;
    // A film index needs both a4 and a4 + 1 inside the frame range.
    if (film && (c.a4 < 0 || c.a4 + 1 >= MAX_ANIMA_FRAMES)) return;
    animaRunning[a] = 1;
    animaDelay[a] = c.a1;
    // The countdown starts at the full delay, so the first step waits one delay.
    animaCountdown[a].store(c.a1);
    animaOwner[a] = macro;
    animaMode[a] = mode;
    if (c.a0 == 0) {
        animaStep[a] = 1;
        animaFrame[a] = 0;
        if (rec) {
            animaRecList[a] = c.a4;
            animaRecPos[a] = 0;
            // A REC start shows the frame of the list's first position, not frame 0.
            animaFrame[a] = RecFrame(a, c.a4, 0);
        } else if (film) {
            // The stream, its header and the cleared work buffer.
            StartFilmAnima(a, c.a4);
        }
    } else {
        animaStep[a] = -1;
        // Backward starts at the last frame. For example, 10 frames give frame 9, and 0 frames
        // give frame 0 through max(0, 1) - 1.
        animaFrame[a] = static_cast<int16_t>(std::max<int16_t>(AnimaFrameLimit(a), 1) - 1);
        if (rec) {
            // The last REC position is the position count, capped at MAX_ANIMA_FRAMES, minus one.
            const int16_t last = static_cast<int16_t>(
                std::min<int16_t>(animaPositionCounts[a][c.a4], MAX_ANIMA_FRAMES) - 1);
            animaRecList[a] = c.a4;
            animaRecPos[a] = last;
            animaFrame[a] = RecFrame(a, c.a4, last);
        }
    }
    // Only the modes that end by themselves count an action.
    if (mode == 1 || mode == 3 || mode == 5)
        CountMacroAction(macro, c.option);
    else if (c.option == '-' && macro >= 0 && macro < MAX_MACROS)
        macroRunning[macro] = 0;
}

void CmdStopAnima(int16_t, ScriptCommand& c) {
    // Stops the anima and saves its state at the current frame for CONTINUEANIMA.
    if (ValidAnima(c.a3)) StopAnimaSaved(c.a3, animaFrame[c.a3]);
}

void CmdContinueAnima(int16_t, ScriptCommand& c) {
    const int16_t a = c.a3;
    if (!ValidAnima(a)) return;
    // The saved state is restored unless STOPANIMANEG set the flag. The flag is cleared either
    // way, so a second CONTINUEANIMA does resume.
    if (!animaStopOnNegative[a]) {
        const AnimaSavedState& s = animaSaved[a];
        animaRunning[a] = 1;
        animaDelay[a] = s.delay;
        animaCountdown[a].store(s.countdown);
        animaMode[a] = s.mode;
        animaStep[a] = s.step;
        animaFrame[a] = s.frame;
        animaRecList[a] = s.recList;
        animaRecPos[a] = s.recPos;
    }
    animaStopOnNegative[a] = 0;
}

void CmdStopAnimaFrame(int16_t, ScriptCommand& c) {
    if (!ValidAnima(c.a3)) return;
    animaStopAtPosition[c.a3] = 1;
    animaStopPosition[c.a3] = c.a0;
}

void CmdStopAnimaNeg(int16_t, ScriptCommand& c) {
    if (ValidAnima(c.a3)) animaStopOnNegative[c.a3] = 1;
}

void CmdShowAnimaFrame(int16_t, ScriptCommand& c) {
    const int16_t a = c.a3, f = c.a0;
    // The frame must be in range and present, and the anima's element must be valid.
    if (!ValidAnima(a) || f < 0 || f >= MAX_ANIMA_FRAMES || !animaFrames[a][f]) return;
    const int16_t e = animaElement[a];
    if (!ValidElement(e)) return;
    // PBM frames are unpacked into the work buffer first; other kinds are drawn from the stored
    // frame.
    const void* picture = animaKind[a] == ELEMENT_KIND_PBM ? UnpackAnimaFrame(a, f) : animaFrames[a][f];
    if (!picture) return;
    // The sprite goes to the element's position plus that frame's own offset.
    MoveSprite(static_cast<uint16_t>(animaSprite[a]), static_cast<int16_t>(elementX[e] + animaFrameDx[a][f]),
               static_cast<int16_t>(elementY[e] + animaFrameDy[a][f]), picture, 16.0f);
    // The frame is recorded only after the frame has been drawn.
    animaFrame[a] = f;
}

void CmdSetAnimaFrame(int16_t, ScriptCommand& c) {
    const int16_t a = c.a3;
    if (!ValidAnima(a)) return;
    // For other kinds only the frame number is stored, with no check and no unpacking.
    if (animaKind[a] != ELEMENT_KIND_PBM) {
        animaFrame[a] = c.a1;
        return;
    }
    const int16_t mode = animaMode[a];
    // Modes 1 and 2 take a1 directly. REC modes take list a0 and position a1 with bounds checks.
    // Film modes leave the frame as it was but still unpack it.
    if (mode == 1 || mode == 2) {
        animaFrame[a] = c.a1;
    } else if (mode == 3 || mode == 4) {
        if (!ValidRecList(a, c.a0) || c.a1 < 0 || c.a1 >= animaPositionCounts[a][c.a0] ||
            c.a1 >= MAX_ANIMA_FRAMES)
            return;
        animaRecList[a] = c.a0;
        animaRecPos[a] = c.a1;
        animaFrame[a] = RecFrame(a, c.a0, c.a1);
    }
    // The unpack result is not checked here.
    UnpackAnimaFrame(a, animaFrame[a]);
}

void CmdAnimaDelay(int16_t, ScriptCommand& c) {
    // Uses a0 as the anima, unlike the other anima commands. Only the delay changes; the running
    // countdown is left as it is.
    if (ValidAnima(c.a0)) animaDelay[c.a0] = c.a1;
}

void CmdSetDarknessAnima(int16_t, ScriptCommand& c) {
    // The dark colour is BlendColor565 of white and black by c.value.
    if (ValidAnima(c.a3)) animaDarkColour[c.a3] = BlendColor565(0xFFFF, 0x0000, c.value);
}

constexpr uint32_t ANIMA_BUFFER_UNIT_BYTES = 200;

void CmdClearAnimaBuffer(int16_t, ScriptCommand& c) {
    const int16_t a = c.a3;
    if (!ValidAnima(a) || !animaWorkBuffer[a] || animaBufferUnits[a] <= 0) return;
    // Bytes cleared are units times 200, capped at the buffer size. For example, 10 units clear
    // 2000 bytes, fewer when the buffer is smaller.
    const uint32_t bytes = std::min<uint32_t>(uint32_t(animaBufferUnits[a]) * ANIMA_BUFFER_UNIT_BYTES,
                                              animaWorkBufferBytes[a]);
    std::memset(animaWorkBuffer[a], 0, bytes);
}

void CmdAnimaEffect(int16_t, ScriptCommand& c) {
    if (!ValidAnima(c.a3)) return;
    // The cue's fields are filled in the order a0, a5, a1, a4, a6.
    AddAnimaSoundCue(c.a3, AnimaSoundCue{c.a0, c.a5, static_cast<uint16_t>(c.a1), c.a4, static_cast<uint16_t>(c.a6)});
}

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
    // The executor also gets DrawHeroStanding through its services.
    executorServices.drawHeroStanding = DrawHeroStanding;
}
