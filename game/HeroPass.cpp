/*
 * Moves and draws the hero each frame and makes the portrait panels blink. HeroPass acts only when
 * the step countdown has run out and no insertion runs: it plays one turn-animation frame or one
 * walk step. A walk step follows path legs at a perspective-scaled length, scrolls the view, draws
 * the walk frame and re-sorts the hero's depth against persons and obstacles. When the last leg or
 * the turn queue ends, it releases a macro waiting on the walk or the turn. IdleStep counts quiet
 * frames and starts idle insertions; BlinkPass draws eye frames into the panel pictures;
 * HeroAndBlinkPass runs blink, talking face and hero, in that order.
 */
#include "game/HeroPass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/Compositor.h"
#include "engine/Pixels.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "game/GameFlow.h"
#include "scene/Actors.h"
#include "scene/FilmPlayer.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/Path.h"
#include "scene/Persons.h"
#include "scene/Portraits.h"
#include "scene/Scene.h"
#include "scene/SceneSounds.h"
#include "scene/Talk.h"
#include "scene/WalkArea.h"
#include "script/Compiler.h"
#include "script/Random.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "sound/Effects.h"

// When set, Countdown ignores config.WalkSpeed.
uint8_t heroTempoFixed = 0;
// Set when the end of a walk drew the standing pose; it stops the walk shadow on that frame.
uint8_t heroStandingDrawn = 0;
// How far from each view edge the hero must be, together with the walk target, before
// ScrollWithHero starts an edge scroll.
int16_t heroScrollMarginLeft = DEFAULT_HERO_SCROLL_MARGIN;
int16_t heroScrollMarginRight = DEFAULT_HERO_SCROLL_MARGIN;
uint8_t idleAnimationRunning = 0;
uint16_t portraitBlinkCounter[2] = {};
uint8_t portraitBlinking[2] = {};
int16_t portraitBlinkFrame[2] = {};

// One entry per walking turn (animations 0 to 10). It gives the unscaled offset added to the hero
// when the turn ends (x times the mirror) and the walk frame to continue with, one for each
// mirror. Example: animation 0 at scale 0.5 with mirror -1 moves x by +20 and y by +1.
const WalkTurnEnd walkTurnEnds[11] = {
    {-40, 2, 3, 3},  {-38, 14, 9, 3}, {12, 25, 9, 9}, {45, 10, 9, 9}, {43, -6, 3, 3},  {28, -23, 9, 3},
    {-26, -18, 9, 9}, {-37, -13, 3, 3}, {85, 0, 6, 6},  {-50, -10, 0, 0}, {50, 5, 0, 0},
};

namespace {

// A turn frame waits 1.3 times as long as a walk step.
constexpr float TURN_DELAY_FACTOR = 1.3f;
constexpr int16_t WALK_CYCLE = HERO_WALK_FRAMES;
// Animations 0 to 10 are turns made while walking and 13 and above are rotations; 11 and 12 get no
// shadow in HeroTurnStep.
constexpr int16_t LAST_WALKING_TURN = 10;
constexpr int16_t FIRST_ROTATION = 13;

int32_t lastIdleMouseX = 0, lastIdleMouseY = 0;

// Room of an unpacked eye picture: the whole panel.
alignas(4) uint8_t eyeScratch[PbmPictureBytes(PANEL_SIZE, PANEL_SIZE)];

float ClampScale(float s) {
    // A y above the horizon gives a negative scale, which also ends up at 0.1.
    if (!(s >= 0.1f)) return 0.1f;  // NaN too
    return s > 1.0f ? 1.0f : s;
}

bool IsActive(int16_t macro) { return macro >= 0 && macro < MAX_MACROS && macros[macro].active; }

int32_t Countdown(float base) {
    // Example: with delay 6 and WalkSpeed 3 the countdown is 3; with WalkSpeed 8 the result is -2
    // and becomes 1.
    int32_t c = heroTempoFixed ? int32_t(base) : int32_t(base - float(config.WalkSpeed));
    return c < 1 ? 1 : c;
}

void RecomputeScale() {
    if (!freezeHeroScale) heroScale = HeroPerspectiveScale(heroY);
}

void SetHeroVariables() {
    // The position is cut toward zero and stored as 16 bits.
    SetVariable(heroXVarIndex, int16_t(int32_t(heroX)));
    SetVariable(heroYVarIndex, int16_t(int32_t(heroY)));
}

// The edge scroll of a walk toward a side the view does not show yet.
void ScrollWithHero() {
    const float scroll = float(sceneScrollX.load());
    const float left = scroll + float(heroScrollMarginLeft);
    const float right = scroll + float(SCENE_VIEW_WIDTH) - float(heroScrollMarginRight);
    // Scrolls only when both the hero and the target are past the same margin, so a target still
    // in view never scrolls. Example: scroll 100 with margin 50 gives a limit of 150, and a hero
    // at 140 walking to 90 sets -1. The direction is never cleared here.
    if (heroX < left && float(heroTargetX) < left) scrollDirection.store(-1);
    else if (heroX > right && float(heroTargetX) > right) scrollDirection.store(1);
}

void DrawWalkFrame() {
    if (heroFacing < 0 || heroFacing >= HERO_FACINGS || heroSpriteSet < 0 || heroSpriteSet >= WALK_CYCLE) return;
    const void* frame = heroWalkFrames[heroFacing][heroSpriteSet];
    // The footsteps on walk frames 0 and 6 play before the null-frame check, so they sound even
    // when the picture is missing.
    if (heroSpriteSet == 0 && footstepSounds[0] >= 0) PlayFootstep(heroScale);
    if (heroSpriteSet == 6 && footstepSounds[1] >= 0) PlayFootstep(heroScale);
    if (!frame) return;
    lightFactor = brightnessBase;
    ComputeLightFactor();
    const HeroHotSpot& hot = heroWalkHotSpots[heroFacing][heroSpriteSet];
    // The frame is drawn as an animation frame in the walk's own mirror.
    const int16_t animMirror = heroAnimMirror;
    // heroAnimMirror is set to the walk's mirror for this call and restored afterwards, so a
    // queued turn keeps its own mirror.
    heroAnimMirror = heroMirror;
    DrawHeroAnimFrame(frame, heroMirror < 0 ? hot.hotXMirrored : hot.hotX, hot.hotY,
                      heroWalkFrameBytes[heroFacing][heroSpriteSet], heroScale);
    heroAnimMirror = animMirror;
    heroInWalkPose = 1;
}

void MoveBackward(int n) {
    for (int i = 0; i < n; ++i) SpriteBackward(heroSprite);
}
void MoveForward(int n) {
    for (int i = 0; i < n; ++i) SpriteForward(heroSprite);
}

int16_t PersonOfSprite(uint16_t id) {
    // The count is capped at MAX_PERSONS, so a bad personCount cannot read past the arrays.
    const int16_t n = personCount < MAX_PERSONS ? personCount : int16_t(MAX_PERSONS);
    for (int16_t p = 0; p < n; ++p)
        if (personSprite[p] == id) return p;
    return -1;
}

}  // namespace

float HeroPerspectiveScale(float y) {
    const float span = float(perspectiveRefY) - float(horizonY);
    // A reference line on the horizon gives no perspective.
    if (span == 0.0f) return 1.0f;
    // The scale is 0 on the horizon and perspectiveK on the reference line, in a straight line
    // between. Example: horizon 100, reference 400, K 1: y 250 gives 0.5, and y 500 gives 1.33,
    // clamped to 1.
    return ClampScale((y - float(horizonY)) * perspectiveK / span);
}

void ResortHeroSprite() {
    if (!heroCheckPriority || overlappedCount <= 0 || heroSprite == NO_SPRITE) return;
    // The list is capped at 100 to fit the local copy.
    const int16_t count = overlappedCount < 100 ? overlappedCount : int16_t(100);
    // The list changes as the hero moves; work on a copy.
    int16_t ids[100];
    for (int16_t i = 0; i < count; ++i) ids[i] = overlappedSprites[i];
    const int32_t hx = int32_t(heroX), hy = int32_t(heroY);
    for (int16_t i = 0; i < count; ++i) {
        const uint16_t id = uint16_t(ids[i]);
        if (id == heroSprite) continue;
        // Both places are looked up again for every sprite, because each earlier move shifts the
        // hero in the list.
        const int16_t h = FindSprite(heroSprite), e = FindSprite(id);
        if (h < 0 || e < 0) continue;
        const int16_t p = PersonOfSprite(id);
        if (p >= 0) {
            // A person lower on screen than the hero goes in front of it; the hero moves h - e
            // places toward that person's slot.
            if (heroY < personY[p] && h > e) MoveBackward(h - e);
            else if (personY[p] < heroY && h < e) MoveForward(e - h);
            continue;
        }
        const int16_t el = FindElementById(int16_t(id));
        if (el < 0 || el >= MAX_ELEMENTS || !obstacleActive[el]) continue;
        // For an obstacle, the all-corners tests decide first. After that the top and bottom lines
        // decide only when exactly one of them holds; otherwise the order stays.
        if (IsAboveAllObstacleCorners(hy, el)) {
            if (h > e) MoveBackward(h - e);
        } else if (IsBelowAllObstacleCorners(hy, el)) {
            if (h < e) MoveForward(e - h);
        } else if (IsAboveObstacleTop(hx, hy, el) && !IsBelowObstacleBottom(hx, hy, el)) {
            if (h > e) MoveBackward(h - e);
        } else if (IsBelowObstacleBottom(hx, hy, el) && !IsAboveObstacleTop(hx, hy, el)) {
            if (h < e) MoveForward(e - h);
        }
    }
}

bool HeroWalkStep() {
    // The countdown is set first: 2 while stepping aside, else the tempo-adjusted delay.
    heroStepCountdown.store(steppingAside ? 2 : Countdown(float(heroStepDelay)));
    idleFrames = 0;
    heroStandingDrawn = 0;
    const float sx = heroStepX * heroScale, sy = heroStepY * heroScale;
    const int32_t d0x = std::abs(int32_t(float(heroTargetX) - heroX));
    const int32_t d0y = std::abs(int32_t(float(heroTargetY) - heroY));
    const int32_t d1x = std::abs(int32_t(float(heroTargetX) - (heroX + 4.0f * sx)));
    const int32_t d1y = std::abs(int32_t(float(heroTargetY) - (heroY + 4.0f * sy)));
    // Arrival is judged by looking four steps ahead. Once the distance there exceeds last frame's
    // distance, the target is within reach. Example with target x 200 and 3 px steps: at 195,
    // ahead 207 gives 7, which is not above 8, so 5 is kept; at 198, ahead 210 gives 10, which is
    // above 5, so the hero snaps to 200.
    if (d1x > walkPrevDistX || d1y > walkPrevDistY) {
        if (pathLegIndex >= pathPointCount - 1) {
            // Cleared so that the next walk's first step cannot look like an arrival.
            walkPrevDistX = walkPrevDistY = NO_PREV_DISTANCE;
            // Only a macro that started this walk waits for it; a player's
            // walk leaves walkOwnerMacro as it was.
            const bool owned = walkOwnedByMacro != 0;
            if (walkLegActive && owned) {
                walkOwnedByMacro = 0;
                ReleaseWaitingMacro(walkOwnerMacro);
            }
            heroX = heroTargetX;
            heroY = heroTargetY;
            // NOLTX and NOLTY tell the scripts where the walk ended.
            SetHeroVariables();
            // A macro that goes on after its walk poses the hero itself.
            if (!inputLockedByMacro && !(owned && IsActive(walkOwnerMacro))) {
                heroStandingDrawn = 1;
                DrawHeroStanding(heroFacing);
            }
            steppingAside = 0;
            heroWalking = 0;
            rotateAtPathPoints = savedRotateAtPathPoints;
        } else {
            ++pathLegIndex;
            WalkHeroTo(pathPoints[pathLegIndex].x, pathPoints[pathLegIndex].y);
            // A zero countdown lets the next leg's first step run on the next pass, with no delay.
            heroStepCountdown.store(0);
            return true;
        }
    } else {
        walkPrevDistX = int16_t(d0x);
        walkPrevDistY = int16_t(d0y);
    }
    // Recomputed before the step, so the step length fits the hero's current depth.
    RecomputeScale();
    if (heroWalking) {
        heroX += heroStepX * heroScale;
        heroY += heroStepY * heroScale;
        SetHeroVariables();
        ScrollWithHero();
        DrawWalkFrame();
        ResortHeroSprite();
        heroSpriteSet = (heroSpriteSet + 1) % WALK_CYCLE;
    }
    // A shadow is also drawn on frames where the walk ended without a standing pose, such as under
    // a macro lock.
    if (heroShadowsOn && !heroStandingDrawn) {
        DrawHeroShadow(heroFacing, heroMirror, int16_t(int32_t(heroX)), int16_t(int32_t(heroY)), 0, -1, -1, -1);
        if (heroShadowShown[1]) {
            HideHeroShadow(1);
            heroShadowShown[1] = 0;
        }
    }
    return false;
}

void HeroTurnStep() {
    // Set before the frame is drawn; turns wait 1.3 times the walk delay.
    heroStepCountdown.store(Countdown(float(heroStepDelay) * TURN_DELAY_FACTOR));
    const bool validAnim = heroAnim >= 0 && heroAnim < HERO_ANIMS;
    if (validAnim && heroAnimFrame >= 0 && heroAnimFrame < HERO_ANIM_FRAMES) {
        const void* frame = heroAnimFrames[heroAnim][heroAnimFrame];
        const HeroHotSpot& hot = heroAnimHotSpots[heroAnim][heroAnimFrame];
        if (frame) {
            const float factor = heroFrameScales ? heroFrameScales[heroAnim][heroAnimFrame] : 1.0f;
            DrawHeroAnimFrame(frame, heroAnimMirror < 0 ? hot.hotXMirrored : hot.hotX,
                              hot.hotY, heroAnimFrameBytes[heroAnim][heroAnimFrame], heroScale * factor);
            ResortHeroSprite();
        }
        heroInWalkPose = 1;
        if (heroShadowsOn) {
            const int16_t x = int16_t(int32_t(heroX)), y = int16_t(int32_t(heroY));
            if (heroAnim <= LAST_WALKING_TURN)
                DrawHeroShadow(heroFacing, heroMirror, x, y, 0, heroAnim == 8 ? 6 : 3, -1, -1);
            else if (heroAnim >= FIRST_ROTATION)
                DrawHeroShadow(0, heroAnimMirror, x, y, 0, 0, heroAnim, heroAnimFrame);
        }
    }
    // The turn's footstep plays once, on frame 2, at half the hero scale.
    if (heroAnimFrame == 2 && turnFootstepDue) {
        PlayFootstep(heroScale / 2.0f);
        turnFootstepDue = 0;
    }
    ++heroAnimFrame;
    // The walking or standing length table is chosen by heroWalking. An invalid animation has
    // length 0, so the turn ends at once.
    const int16_t length = validAnim ? (heroWalking ? heroAnimLengthsWalking : heroAnimLengths)[heroAnim] : 0;
    if (heroAnimFrame < length) return;

    if (heroAnim >= 0 && heroAnim <= LAST_WALKING_TURN) {
        const WalkTurnEnd& end = walkTurnEnds[heroAnim];
        heroX += float(end.x) * heroScale * float(heroAnimMirror);
        heroY += float(end.y) * heroScale;
        heroSpriteSet = heroAnimMirror < 0 ? end.walkFrameMirrored : end.walkFrame;
    }
    RecomputeScale();
    ++turnQueueIndex;
    // The next queued turn starts on the next pass; the bound also keeps the index inside
    // turnQueue.
    if (turnQueueIndex < turnQueueCount && turnQueueIndex < TURN_QUEUE_SIZE) {
        const TurnEntry& next = turnQueue[turnQueueIndex];
        heroAnim = next.animation;
        heroAnimFrame = next.startFrame;
        heroAnimMirror = next.mirror;
        return;
    }
    if (heroWalking) {
        WalkHeroTo(heroTargetX, heroTargetY);
        // If WalkHeroTo starts no leg, the walk is over, and the macro waiting on it is released
        // here.
        if (!walkLegActive && walkOwnedByMacro) {
            walkOwnedByMacro = 0;
            ReleaseWaitingMacro(walkOwnerMacro);
        }
    }
    heroTurning = 0;
    if (turnOwnedByMacro) {
        turnOwnedByMacro = 0;
        ReleaseWaitingMacro(turnOwnerMacro);
    }
}

bool HeroPass() {
    // Returns true only when a walk step has just started the next path leg.
    if (heroStepCountdown.load() > 0 || heroInsertionRunning) return false;
    if (heroTurning) {
        HeroTurnStep();
        return false;
    }
    if (heroWalking) return HeroWalkStep();
    return false;
}

void IdleStep() {
    // The idle insertion has ended (or never found its section).
    if (idleAnimationRunning && !heroInsertionRunning) idleAnimationRunning = 0;
    const int32_t mx = mouseX.load(), my = mouseY.load();
    // The count rises only while the world is not frozen. Any button, mouse movement or macro lock
    // sets it back to 0.
    if (!worldFrozen.load()) ++idleFrames;
    if (mouseLeft.load() || mouseRight.load() || mouseMiddle.load() || mx != lastIdleMouseX || my != lastIdleMouseY ||
        inputLockedByMacro)
        idleFrames = 0;
    lastIdleMouseX = mx;
    lastIdleMouseY = my;
    if (idleFrames <= IDLE_FRAMES_LIMIT || noControlScene || heroTurning) return;
    // The W set has idle insertions for the diagonal front only: from any
    // other facing the hero first turns to the nearer diagonal front. The
    // normal set plays an insertion in every facing.
    const int16_t pose = int16_t(heroFacing * heroMirror);
    // A W-set turn leaves idleFrames unchanged, so once the turn ends and the hero faces diagonal
    // front, the insertion starts on the next frame.
    if (heroSpritesW && (heroFacing == FACING_FRONT || pose == 1 || pose == 2 || pose == -4)) {
        TurnHeroByName("LD", NO_OWNER_MACRO);
        return;
    }
    if (heroSpritesW && (pose == 4 || pose == -1)) {
        TurnHeroByName("RD", NO_OWNER_MACRO);
        return;
    }
    idleAnimationRunning = 1;
    // The counter restarts from IDLE_FRAMES_AFTER_START, not 0, which sets the gap to the next
    // insertion.
    idleFrames = IDLE_FRAMES_AFTER_START;
    if (heroSpritesW) {
        if (heroFacing == FACING_DIAG_FRONT) RunGlobalInsertion("MOW34", heroMirror, 1.0f);
        return;
    }
    switch (heroFacing) {
    case FACING_FRONT:
        // Front: an even random number plays KOLT, but only when the variable GUN is nonzero;
        // otherwise KLFR plays.
        if (RandomNumber() % 2 == 0 && GetVariableByName("GUN") != 0) RunGlobalInsertion("KOLT", 1, 0.985f);
        else RunGlobalInsertion("KLFR", 1, 0.97f);
        break;
    case FACING_PROFILE: RunGlobalInsertion("KLPRO", heroMirror, 1.0f); break;
    case FACING_BACK: RunGlobalInsertion("KLTYL", 1, 0.975f); break;
    case FACING_DIAG_FRONT:
        if (RandomNumber() % 2 == 0) RunGlobalInsertion("MONETA", heroMirror, 0.98f);
        else RunGlobalInsertion("34PKL", heroMirror, 0.98f);
        break;
    case FACING_DIAG_BACK: RunGlobalInsertion("34TKL", heroMirror, 1.0f); break;
    default: break;
    }
}

namespace {

// One blink frame drawn into a shown panel's picture.
void DrawBlinkFrame(int side) {
    // frame / 5 picks the eye picture: frames 0-4 use eye 0, 5-9 eye 1, 10-14 eye 2, and so on.
    static constexpr int16_t eyeSequence[5] = {0, 1, 2, 1, 0};
    const bool left = side == BLINK_LEFT;
    const int16_t portrait = left ? leftPortraitPerson : rightPortraitPerson;
    Picture* panel = left ? leftPanelPicture : rightPanelPicture;
    const uint16_t sprite = left ? leftPanelSprite : rightPanelSprite;
    const int16_t frame = portraitBlinkFrame[side];
    if (portrait >= 0 && portrait < MAX_PORTRAITS && panel && frame >= 0 && frame < BLINK_FRAMES) {
        const int16_t eye = eyeSequence[frame / 5];
        const void* packed = portraitEyes[portrait][eye];
        // A missing picture or a failed unpack (n not above 0) draws nothing, but the frame still
        // advances.
        const int32_t n = packed ? UnpackRlePbm(static_cast<const uint8_t*>(packed), portraitEyeBytes[portrait][eye],
                                                eyeScratch, sizeof eyeScratch)
                                 : -1;
        if (n > 0) {
            const PbmPicture* pbm = reinterpret_cast<const PbmPicture*>(eyeScratch);
            const int16_t ex = left ? leftPanelEyeX : rightPanelEyeX;
            const int16_t ey = left ? leftPanelEyeY : rightPanelEyeY;
            // A left panel shows the face mirrored unless it keeps its orientation.
            const int16_t step = left && !leftPanelKeepsOrientation ? -1 : 1;
            // Clipped to the panel's right and bottom edges. A mirrored draw skips the columns
            // that were cut off, so the kept part is the one nearer the panel's origin.
            const int32_t w = std::min<int32_t>(pbm->width, int32_t(panel->width) - ex);
            const int32_t h = std::min<int32_t>(pbm->height, int32_t(panel->height) - ey);
            if (ex >= 0 && ey >= 0 && w > 0 && h > 0) {
                const int16_t skipX = step < 0 ? int16_t(pbm->width - w) : 0;
                DrawPbmScaledKeyed(int16_t(w), int16_t(h), 0, step, skipX, 0, pbm, panel->width, ex, ey,
                                   panel->pixels);
            }
        }
    }
    // The frame advances on every call, so a blink always ends after BLINK_FRAMES calls.
    portraitBlinkFrame[side] = int16_t(frame + 1);
    if (portraitBlinkFrame[side] >= BLINK_FRAMES) portraitBlinking[side] = 0;
    const int16_t i = FindSprite(sprite);
    // The sprite is moved to its own place so that the changed panel picture is shown.
    if (i >= 0) MoveSprite(sprite, sprites[i].x, sprites[i].y, panel, 16.0f);
}

}  // namespace

void BlinkPass() {
    for (int side = 0; side < 2; ++side) {
        // The counter runs even while the side has no portrait.
        ++portraitBlinkCounter[side];
        const bool shown = (side == BLINK_LEFT ? leftPortraitPerson : rightPortraitPerson) >= 0;
        if (shown && portraitBlinkCounter[side] % BLINK_PERIOD[side] == 0) {
            portraitBlinking[side] = 1;
            portraitBlinkFrame[side] = 0;
        }
        // Hiding a portrait stops its blink at once.
        if (!shown) portraitBlinking[side] = 0;
        if (!portraitBlinking[side]) continue;
        // The talk code redraws a talking face with its own blink.
        const bool talking = faceTalking.load() && (side == BLINK_LEFT ? leftPanelTalking : rightPanelTalking);
        // A talking side does not advance its blink frame, so the blink goes on after the talk.
        if (!talking) DrawBlinkFrame(side);
    }
}

void HeroAndBlinkPass() {
    BlinkPass();
    TalkingFacePass();
    HeroPass();
}

void ResetHeroPassForScene() {
    // The per-scene reset; ResetHeroPass adds the tempo flag, the blink state and the idle mouse
    // position.
    heroScrollMarginLeft = heroScrollMarginRight = DEFAULT_HERO_SCROLL_MARGIN;
    heroStandingDrawn = 0;
    idleAnimationRunning = 0;
}

void ResetHeroPass() {
    ResetHeroPassForScene();
    heroTempoFixed = 0;
    for (int s = 0; s < 2; ++s) {
        portraitBlinkCounter[s] = 0;
        portraitBlinking[s] = 0;
        portraitBlinkFrame[s] = 0;
    }
    lastIdleMouseX = lastIdleMouseY = 0;
}
