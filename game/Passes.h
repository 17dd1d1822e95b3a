// The actor passes of the frame loop after the hero pass: the hero's current
// insertion, the persons' walks and insertions and the element animations.
// Each pass steps its actors by countdowns, tints and scales their frames as
// the hero's are, plays their sound cues, keeps their sprites in depth order
// and releases the macro that waits for an action when the action ends.
#pragma once
#include <cstdint>

#include "scene/Animas.h"

// ---- Element animation state beyond animaRunning / animaFrame
// (script/AnimaState.h) and animaMode (scene/Animas.h) ----
constexpr int MAX_ANIMA_CUES = 30;
struct AnimaSoundCue {
    int16_t frame;
    int16_t recList;
    uint16_t channel;  // 0: both side channels
    int16_t sound;     // scene sound index
    uint16_t volume;
};
extern AnimaSoundCue animaCues[MAX_ANIMAS][MAX_ANIMA_CUES];
extern int16_t animaCueCount[MAX_ANIMAS];
// ANIMAEFFECT: false when the animation already holds MAX_ANIMA_CUES cues.
bool AddAnimaSoundCue(int16_t anima, const AnimaSoundCue& cue);

extern int16_t animaDelay[MAX_ANIMAS];     // start countdown (the clock counts animaCountdown)
extern int16_t animaStep[MAX_ANIMAS];      // +1 or -1
extern int16_t animaRecList[MAX_ANIMAS];   // REC list (modes 3, 4) or stream entry (modes 5, 6)
extern int16_t animaRecPos[MAX_ANIMAS];    // position in the REC list
extern int16_t animaOwner[MAX_ANIMAS];     // the macro waiting for it, -1 none
extern int16_t animaShownFrame[MAX_ANIMAS];  // frame drawn last, -1 at scene entry
extern uint8_t animaStopAtPosition[MAX_ANIMAS];  // STOPANIMAFRAME
extern int16_t animaStopPosition[MAX_ANIMAS];
extern uint8_t animaStopOnNegative[MAX_ANIMAS];  // STOPANIMANEG
// STOPANIMA / CONTINUEANIMA and the stops of the pass keep this for a resume.
struct AnimaSavedState {
    int16_t delay, countdown, mode, step, frame, recList, recPos;
};
extern AnimaSavedState animaSaved[MAX_ANIMAS];
// Saves the animation's state (frame as given) and stops it.
void StopAnimaSaved(int16_t anima, int16_t frame);

// ---- The stream of the film animation that plays (modes 5 and 6) ----
extern int16_t filmAnima;               // the animation, -1 none
extern const uint8_t* filmAnimaStream;  // the stream (frame table entry)
extern uint32_t filmAnimaStreamBytes;
extern uint32_t filmAnimaReadPos;
extern int32_t filmAnimaFrameCounter;
extern int32_t filmAnimaFrameTotal;
extern int16_t filmAnimaWidth, filmAnimaHeight;
extern int16_t filmAnimaRectX, filmAnimaRectY, filmAnimaRectW, filmAnimaRectH;
// MIXING: the mix level 0..32 moves by the step at each film frame.
extern int16_t filmMixLevel;
extern int16_t filmMixStep;
extern uint8_t filmMixFading;      // a fade is under way
extern uint8_t filmMixOutAtEnd;    // fade out over the last frames
// ANIMA modes 5 and 6: selects stream entry recList + 1 of the animation's
// frame table and reads it from its start.
void StartFilmAnima(int16_t anima, int16_t recList);

// ---- Hero shadow redraw after the insertion pass ----
extern uint8_t shadowRedrawRequested;

// ---- The passes ----
void HeroInsertionPass();
void HeroShadowRedraw();
void PersonWalkPass();
void PersonInsertionPass();
void ElementAnimaPass();
// The four passes and the redraw in the frame loop's order.
void ActorPasses();

// The scene entry's hero, person and shadow sprites, and their removal at the
// scene exit without a redraw.
void AddSceneActorSprites();
void DropSceneActorSprites();

// Per-scene values of the passes (scene entry).
void ResetPassesForScene();
// Everything to its start value (tests).
void ResetPasses();
