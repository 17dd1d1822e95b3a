// Talking portraits, lip sync and talk captions: the speaker's face in a
// 132 x 132 panel at the top left or right of the view with its mouth moved
// from a lip-sync sequence, the words as a caption of up to five centred
// lines, and the end of the talk that releases the macro waiting for it.
// Everything here runs on the main thread; the game clock counts talkTicks
// and talkTimer (scene/GameClock.h) on its own.
#pragma once
#include <cstdint>

#include "engine/Pixels.h"
#include "scene/GameClock.h"
#include "scene/Portraits.h"

constexpr int16_t PANEL_SIZE = 132;
constexpr int16_t PORTRAIT_PANEL_DEPTH = 1700;
constexpr int16_t LEFT_PANEL_X = 2;     // plus sceneScrollX
constexpr int16_t RIGHT_PANEL_X = 506;  // plus sceneScrollX
constexpr int16_t PANEL_Y = 2;
constexpr int16_t CAPTION_DEPTH = 990;
constexpr int TALK_TEXT_SIZE = 261;       // 260 characters and the terminator
constexpr int LIP_SYNC_CAPACITY = 2 + 2 * 260 + 10;
constexpr int SPEAKER_COLOURS = 17;
constexpr int CAPTION_MAX_LINES = 5;
constexpr int CAPTION_LINE_SIZE = 80;  // 79 characters and the terminator
// A talk skipped by a click jumps its step past any sequence.
constexpr int16_t TALK_STEP_SKIPPED = 10000;

// ---- Panels ----
extern int16_t leftPortraitPerson;  // -1 none
extern int16_t rightPortraitPerson;
extern uint8_t leftPanelKeepsOrientation;  // the left face is drawn unmirrored
extern uint8_t leftPanelIdle;              // the frame loop's idle animation of a shown panel
extern uint8_t rightPanelIdle;
// The panels' sprites (NO_SPRITE until created) and 132 x 132 pictures.
extern uint16_t leftPanelSprite;
extern uint16_t rightPanelSprite;
extern Picture* leftPanelPicture;
extern Picture* rightPanelPicture;
// The eye picture's place and size in a shown panel (the idle blink draws there).
extern int16_t leftPanelEyeX, leftPanelEyeY, leftPanelEyeW, leftPanelEyeH;
extern int16_t rightPanelEyeX, rightPanelEyeY, rightPanelEyeW, rightPanelEyeH;

// ---- The talk ----
extern char talkingSide;  // 'L' or 'R': the panel whose mouth moves
extern uint8_t leftPanelTalking;
extern uint8_t rightPanelTalking;
extern uint8_t talkWithoutFace;  // caption above a sprite: steps counted, nothing drawn
extern char talkText[TALK_TEXT_SIZE];
extern uint8_t talkActive;  // a talk, a caption or a default remark is on
extern int16_t talkStep;    // index into lipSyncSequence
extern float mouthStepTicks;  // clock passes per lip-sync entry
extern float nextMouthTick;   // clock pass at which the next step is due
extern uint8_t lipSyncSequence[LIP_SYNC_CAPACITY];
extern uint16_t lipSyncLength;
// The talking face's own blink (eye pictures 0, 1, 2, 1, 0), step 0..4.
extern uint8_t talkBlinking;
extern int8_t talkBlinkStep;
extern int16_t talkOwnerMacro;  // -1 none
extern uint8_t talkNoWait;      // the owner goes on while the talk runs
extern uint8_t leftCaption;     // the caption belongs to the speaker on that side
extern uint8_t rightCaption;
extern uint8_t leftHeroFace;  // the hero's own face is the portrait on that side
extern uint8_t rightHeroFace;
extern uint8_t remarkFaceUp;  // the default remark's face is shown
extern uint8_t hideFaceAfterTalk;
extern char hideFaceSide;
// The caption point of SETPOSXY, in view coordinates.
extern int16_t talkCaptionX;
extern int16_t talkCaptionY;
// The current caption (null / NO_SPRITE when none).
extern Picture* captionPicture;
extern uint16_t captionSprite;
extern uint16_t speakerColours[SPEAKER_COLOURS];

// Lip sync (talkDuration of sound/Effects.h holds the seconds).
void BuildLipSyncFromLength(const char* text);
void BuildLipSyncFromText(const char* text);

void ShowFace(int16_t portrait, char side, uint8_t keepOrientation);
void BeginTalk(char side);
void HideFace(char side);
// One lip-sync step (the frame loop calls it when talkTicks >= nextMouthTick
// and then adds mouthStepTicks to nextMouthTick).
void UpdateTalkingFace();
// The frame loop's face pacing (the hero pass calls it): while faceTalking,
// UpdateTalkingFace each time talkTicks reaches nextMouthTick. While
// faceTalking the panel of talkingSide is redrawn here, not by the idle blink.
void TalkingFacePass();

// Caption whose top is at y, centred on x (scene coordinates for x).
void ShowTalkCaption(int16_t x, int16_t y, int16_t width, const char* text);
// Caption whose bottom is at y, centred on x.
void ShowTalkCaptionAt(int16_t x, int16_t y, int16_t width, const char* text);
void HideTalkCaption();
// Cuts text into at most 5 lines that fit width pixels in font; returns the count.
int16_t WrapCaptionText(int16_t width, const char* text, int16_t font);
// The lines of the last wrap.
extern char captionLines[CAPTION_MAX_LINES][CAPTION_LINE_SIZE];
void RenderCaption(int16_t x, int16_t y, int16_t width, uint16_t colour1, uint16_t colour2, const char* text,
                   int16_t font);

// The shared start of every talk: a running caption hidden and the face
// stopped, the words, the caption timer, the speech on channel (1 left, 2
// right) at level (above 100: GLOBAL.PAK too) and the lip sync from it, the
// mouth step from stepFactor (0.013 or 0.014). True when speech plays.
bool PrepareTalk(const char* text, const char* speech, uint8_t channel, uint16_t level, float stepFactor);
// A running talk cut off by another: the macro waiting for it goes on.
void ReleaseCutOffTalk();
// The hero's default remark: the face on side, caption and speech.
void SayRemark(const char* text, int16_t width, char side, const char* speech);


// Either panel shows a portrait.
bool PortraitShown();
// Scene entry: the talk and panel state back to its start values.
void ResetTalkForScene();
// Scene exit: the caption hidden, the panels hidden, the dialogue options removed.
void DropTalkSprites();
// The two panel sprites and pictures (once per game; ShowFace creates them when missing).
void CreatePortraitSprites();
void RemovePortraitSprites();
// Everything to its start state (tests).
void ResetTalk();
