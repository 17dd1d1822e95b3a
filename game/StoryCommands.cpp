/*
 * Implements the script commands for talk lines and dialog choices, talking faces, sound effects
 * and music, films, held items and the inventory, the hero's action insertions, game over and
 * exit. RegisterStoryCommands binds each opcode to a handler that takes the running macro's index
 * and the decoded command. A command that must last over several frames either calls
 * WaitInPlace(m) and decides again on its next run, or clears macroRunning[m]. heroActionState
 * carries a waiting hero action from one run of its command to the next. storyServices can replace
 * the global insertion, the game-over menu and the curtain, and ResetStoryCommands restores both
 * of these.
 */
#include "game/StoryCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Shell.h"
#include "engine/Sprites.h"
#include "engine/Timers.h"
#include "game/GameFlow.h"
#include "game/Interface.h"
#include "game/Inventory.h"
#include "game/Resources.h"
#include "scene/Actors.h"
#include "scene/Cursor.h"
#include "scene/DialogChoice.h"
#include "scene/Elements.h"
#include "scene/FilmPlayer.h"
#include "scene/GameClock.h"
#include "scene/Hero.h"
#include "scene/HeroSprites.h"
#include "scene/HotSpots.h"
#include "scene/Persons.h"
#include "scene/Scene.h"
#include "scene/Talk.h"
#include "script/Executor.h"
#include "script/Random.h"
#include "script/Runtime.h"
#include "script/Variables.h"
#include "sound/Device.h"
#include "sound/Effects.h"
#include "sound/Music.h"

// WaitingAction sets this to RUNNING and only HERO_ACTION_ENDED returns it to idle there; nothing
// in this file sets ENDED.
uint8_t heroActionState = HERO_ACTION_IDLE;
// Each null member falls back to the built-in function (RunGlobalInsertion, GameOverMenu,
// CloseCurtain).
StoryServices storyServices{};

namespace {

// Opcodes of the group.
enum : int16_t {
    OP_RUNFILM = 9,
    OP_TALK = 11,
    OP_DIALOG = 12,
    OP_HIDETALK = 17,
    OP_SHOWFACE = 24,
    OP_HIDEFACE = 25,
    OP_EFFECT = 30,
    OP_EFFECTVOLUME = 32,
    OP_TALKRANDOM = 33,
    OP_TAKE = 34,
    OP_RUNFILMP = 35,
    OP_EXTRA = 37,
    OP_NOHAVE = 40,
    OP_SETPOSXY = 51,
    OP_SETDIALOG = 58,
    OP_MUSIC = 63,
    OP_HAVEGUN = 67,
    OP_NOHAVEGUN = 68,
    OP_HAVETOOL = 70,
    OP_NOHAVETOOL = 71,
    OP_GAMEOVER = 75,
    OP_CURSORAS = 83,
    OP_HIDEFACEAT = 95,
    OP_RUNGLOBALFILMP = 110,
    OP_SLAP = 113,
    OP_SHOOT = 114,
    OP_EXITGAME = 117,
    OP_UNLOCKCANAL = 134,
    OP_TALKRANDOMINDEX = 136,
    OP_MOUSETOTOOL = 137,
    OP_PICKUP = 144,
    OP_MUSICVOLUME = 145,
    OP_GIVE = 146,
    OP_SHOOTF = 147,
    OP_SLAPF = 148,
    OP_EXITTODOS = 162,
};

// Speaker codes in a2 of talk commands: the left or right screen edge, or the point set by
// SETPOSXY. Any other value is HERO_PERSON or a person index.
constexpr int16_t SPEAKER_LEFT = -10;
constexpr int16_t SPEAKER_RIGHT = -11;
constexpr int16_t SPEAKER_POS = -12;
constexpr int16_t TALK_CAPTION_Y = 140;
// The options' x; their y comes from the number of unsaid lines in CmdDialog.
constexpr int16_t DIALOG_X = 6;

void RunInsertion(const char* name, int16_t mirror, float scale) {
    if (storyServices.runGlobalInsertion) storyServices.runGlobalInsertion(name, mirror, scale);
    else RunGlobalInsertion(name, mirror, scale);
}

// Copies at most N-1 characters and always ends with a terminator, so a null src gives an empty
// string; with N = 4, "ABCDE" becomes "ABC".
template <size_t N>
void CopyCut(char (&dst)[N], const char* src) {
    size_t n = 0;
    while (src && src[n] && n + 1 < N) {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = 0;
}

// Both checks bound the index by the loaded count and by the array size, whichever is smaller.
bool ValidLine(int32_t line) { return line >= 0 && line < dialogLineCount && line < MAX_DIALOG_LINES; }
bool ValidDialog(int32_t d) { return d >= 0 && d < dialogGroupCount && d < MAX_DIALOG_GROUPS; }

void CloseActionPanel() {
    if (actionPanelOpen) HideInterfaceSprites();
}

// ---- Talk lines ----

// The caption and the talking face of a talk line by its speaker code.
void CaptionBySpeaker(int16_t speaker, const char* text, int16_t width) {
    // Captions are placed in scene coordinates, so the current scroll is added: the left caption
    // sits at the scroll, the right one a view's width further.
    const int32_t scroll = sceneScrollX.load();
    if (speaker == SPEAKER_LEFT) {
        leftCaption = 1;
        ShowTalkCaption(int16_t(scroll), TALK_CAPTION_Y, width, text);
        BeginTalk('L');
        return;
    }
    if (speaker == SPEAKER_RIGHT) {
        rightCaption = 1;
        ShowTalkCaption(int16_t(scroll + VIEW_WIDTH), TALK_CAPTION_Y, width, text);
        BeginTalk('R');
        return;
    }
    // talkCaptionX is kept relative to the view, so this re-anchors it to the current scroll:
    // SETPOSXY 500 at scroll 200 stores 300, and at a later scroll of 100 the caption is drawn at
    // 400.
    if (speaker == SPEAKER_POS) {
        ShowTalkCaptionAt(int16_t(talkCaptionX + scroll), talkCaptionY, width, text);
    } else {
        uint16_t id = NO_SPRITE;
        if (speaker == HERO_PERSON) id = heroSprite;
        else if (speaker >= 0 && speaker < personCount && speaker < MAX_PERSONS) id = personSprite[speaker];
        DisplayLockGuard lock;
        const int16_t i = id == NO_SPRITE ? int16_t(-1) : FindSprite(id);
        // An unknown speaker or one without a sprite gets no caption; the line still plays.
        if (i >= 0) {
            const Sprite& s = sprites[i];
            // The caption is centred over the sprite and 10 pixels above its top: x = 100, w = 40
            // and y = 60 give (120, 50).
            ShowTalkCaptionAt(int16_t(s.x + s.w / 2), int16_t(s.y - 10), width, text);
        }
    }
    // Positional, hero and person captions all start the talk on 'L' and mark it as having no
    // face.
    BeginTalk('L');
    talkWithoutFace = 1;
}

// Option '-' clears the macro's running flag and leaves talkNoWait at 0; any other option sets
// talkNoWait to 1. The low byte of a1 goes to PrepareTalk, and the caption shows talkText rather
// than the line's own text.
void SpeakLine(int16_t macro, const ScriptCommand& c, int32_t line, float stepFactor) {
    if (!ValidLine(line)) return;
    const DialogLine& l = dialogLines[line];
    clickArmed = 0;
    PrepareTalk(l.text, l.speech, uint8_t(c.a1 & 0xFF), 64, stepFactor);
    CaptionBySpeaker(c.a2, talkText, l.captionWidth);
    if (c.option == '-' && macro >= 0 && macro < MAX_MACROS) macroRunning[macro] = 0;
    talkNoWait = c.option != '-';
    talkOwnerMacro = macro;
}

// TALK uses a step factor of 0.014, the random talk commands 0.013.
void CmdTalk(int16_t m, ScriptCommand& c) { SpeakLine(m, c, c.a0, 0.014f); }

void CmdTalkRandom(int16_t m, ScriptCommand& c) {
    if (!ValidDialog(c.a0)) return;
    const int16_t n = dialogGroupSize[c.a0];
    if (n <= 0) return;  // nothing to say
    // The chosen index goes into the random variable so the script can branch on which line was
    // said.
    const int16_t i = RandomLineIndex(RandomNumber(), n);
    SetVariable(randVarIndex, i);
    SpeakLine(m, c, dialogGroupFirstLine[c.a0] + i, 0.013f);
}

void CmdTalkRandomIndex(int16_t m, ScriptCommand& c) {
    if (!ValidDialog(c.a0)) return;
    // The given index is stored in the same variable TALKRANDOM uses, so scripts read both
    // commands alike.
    SetVariable(randVarIndex, c.a3);
    SpeakLine(m, c, dialogGroupFirstLine[c.a0] + c.a3, 0.013f);
}

void CmdHideTalk(int16_t, ScriptCommand&) { HideTalkCaption(); }

void CmdSetPosXY(int16_t, ScriptCommand& c) {
    // Stored relative to the view; CaptionBySpeaker adds the scroll back when drawing.
    talkCaptionX = int16_t(c.a0 - int32_t(sceneScrollX.load()));
    talkCaptionY = c.a1;
}

void CmdDialog(int16_t m, ScriptCommand& c) {
    if (!ValidDialog(c.a0)) return;
    const int16_t first = dialogGroupFirstLine[c.a0], size = dialogGroupSize[c.a0];
    int n = 0;
    // Only the first min(size, MAX_DIALOG_OPTIONS) lines of the group are counted.
    for (int i = 0; i < std::min<int>(size, MAX_DIALOG_OPTIONS); ++i)
        if (ValidLine(first + i) && !dialogLines[first + i].said) ++n;
    // With every line said no choice could ever be made: the macro goes on.
    if (n == 0) return;
    ReleaseCutOffTalk();
    HideTalkCaption();
    faceTalking.store(0);
    // The list grows upward with its size: three unsaid lines start at 467 - 75 = 392.
    ShowDialogOptions(DIALOG_X, int16_t(467 - 25 * n), first, size, captionColourSet[0], 0xFFE0);
    ResetActionCursor();
    currentDialog = c.a0;
    std::snprintf(currentDialogSide, sizeof currentDialogSide, "%s", c.name1);
    dialogActive = 1;
    talkActive = 1;
    talkOwnerMacro = m;
    // The macro stops while the choice is shown and talkNoWait is 0, unlike a plain talk line.
    if (m >= 0 && m < MAX_MACROS) macroRunning[m] = 0;
    talkNoWait = 0;
}

void CmdSetDialog(int16_t, ScriptCommand& c) {
    if (!ValidDialog(c.a0)) return;
    const int32_t line = dialogGroupFirstLine[c.a0] + c.a1;
    if (ValidLine(line)) dialogLines[line].said = c.a2 == 0 ? 1 : 0;
}

void CmdShowFace(int16_t m, ScriptCommand& c) {
    leftHeroFace = rightHeroFace = 0;
    // While edge scrolling runs the command waits and is tried again, after the face flags are
    // already cleared.
    if (edgeScrolling.load()) {
        WaitInPlace(m);
        return;
    }
    const char side = c.option == 'R' ? 'R' : 'L';
    // A portrait must lie below MAX_PORTRAITS and below the larger of portraitCount and
    // FIRST_SCENE_PORTRAIT.
    if (c.a0 < 0 || c.a0 >= MAX_PORTRAITS || c.a0 >= std::max<int16_t>(portraitCount, FIRST_SCENE_PORTRAIT)) return;
    if (c.a0 == 0 || c.a0 == 1) (side == 'L' ? leftHeroFace : rightHeroFace) = 1;
    // With the W sprite set loaded, portrait 0 is shown as portrait 1 with a third argument of 1.
    if (c.a0 == 0 && heroSpritesW) ShowFace(1, side, 1);
    else ShowFace(c.a0, side, uint8_t(c.a1 != 0));
}

void CmdHideFace(int16_t, ScriptCommand& c) {
    // An option other than 'L' or 'R' leaves both flags set but is still passed to HideFace.
    if (c.option == 'L') leftHeroFace = 0;
    else if (c.option == 'R') rightHeroFace = 0;
    HideFace(c.option);
}

void CmdHideFaceAt(int16_t, ScriptCommand& c) {
    // The face is not hidden here; these only record which side to hide after the talk.
    hideFaceAfterTalk = 1;
    hideFaceSide = c.option;
}

// ---- Sound and music ----

void CmdEffect(int16_t, ScriptCommand& c) {
    // A negative sound number does nothing; the level is clamped to 0..64, and channel 0 plays the
    // sound on channels 1 and 2.
    if (c.a1 < 0) return;
    const uint16_t level = uint16_t(std::clamp<int>(c.a2, 0, 64));
    if (c.a0 == 0) {
        PlaySoundEffect(1, c.a1, level, 0);
        PlaySoundEffect(2, c.a1, level, 0);
    } else {
        PlaySoundEffect(uint8_t(c.a0), c.a1, level, 0);
    }
}

void CmdEffectVolume(int16_t, ScriptCommand& c) {
    // a1 indexes soundChannelOf; a mapped channel of 0 or below is ignored, a volume of 0 frees
    // the channel and others set its level clamped to 0..64.
    if (c.a1 < 0 || c.a1 >= int16_t(sizeof soundChannelOf)) return;
    const int channel = MapStereoChannel(soundChannelOf[c.a1]);
    if (channel <= 0) return;
    if (c.a0 == 0) FreeChannel(channel);
    else SetChannelLevel(channel, std::clamp<int>(c.a0, 0, 64));
}

void CmdUnlockCanal(int16_t, ScriptCommand& c) {
    if (c.a0 >= 0 && c.a0 < EFFECT_MARKS) channelLocked[c.a0] = 0;
}

void CmdMusic(int16_t m, ScriptCommand& c) {
    // With sound off only the name is kept, so the later comparison treats this track as current.
    if (!config.soundOn) {
        CopyCut(musicTrackName, c.name1);
        return;
    }
    if (std::strcmp(c.name1, musicTrackName) == 0 || !musicEnabled) return;
    // A non-zero a0 starts a fade from the configured volume times musicFactor (MusicVol 100,
    // factor 0.5 gives 50) with step a0; while the fade state is 1 the command waits.
    if (c.a0 != 0 && musicFadeOut.load() == 0) {
        musicVolume.store(int16_t(std::trunc(float(config.MusicVol) * musicFactor.load())));
        musicFadeStep.store(c.a0);
        musicFadeOut.store(1);
    }
    const uint16_t fade = musicFadeOut.load();
    // Only state 1 waits; any other state plays the new track, and state 2 is put back to 0
    // afterwards.
    if (fade == 1) {
        WaitInPlace(m);
        return;
    }
    MakeMusicPath(musicPath, c.name1);
    PlayMusic(musicPath, c.name1, c.a0, c.a1);
    if (fade == 2) musicFadeOut.store(0);
}

void CmdMusicVolume(int16_t, ScriptCommand& c) {
    // Above 1 the music would pass the channel's full level.
    const float f = std::clamp(c.value, 0.0f, 1.0f);
    musicFactor.store(f);
    // Channel 5 carries the music here and in CmdExitToDos: MusicVol 80 with f = 0.25 gives level
    // 20.
    SetChannelLevel(5, int(std::trunc(float(config.MusicVol) * f)));
}

// ---- Films ----

void CmdRunFilm(int16_t, ScriptCommand& c) {
    // The action panel is hidden before a film starts.
    CloseActionPanel();
    PlayFilm(c.name1, c.a0, c.a1, c.a2);
}

void CmdRunFilmP(int16_t, ScriptCommand& c) {
    CloseActionPanel();
    PlayFilmEx(c.name1, c.a0, c.a1, c.a2, 0);
}

void CmdRunGlobalFilmP(int16_t, ScriptCommand& c) {
    int16_t x = c.a0, y = c.a1;
    // The pair (-100, -100) places the film at the hero, 100 pixels above heroY.
    if (x == -100 && y == -100) {
        x = int16_t(std::trunc(heroX));
        y = int16_t(std::trunc(heroY - 100.0f));
    }
    PlayFilmEx(c.name1, x, y, c.a2, 1);
}

// ---- Inventory and cursor ----

void CmdTake(int16_t m, ScriptCommand& c) {
    CloseActionPanel();
    // An item already on the cursor goes back into the inventory before the new one is taken.
    if (itemInUse) AddCursorItemToInventory();
    const Picture* picture = nullptr;
    {
        DisplayLockGuard lock;
        // The picture is read and the sprite hidden under the display lock; the cursor is changed
        // after it is released.
        const int16_t i = FindSprite(uint16_t(c.a0));
        if (i >= 0) {
            // Only a 16-bit picture can be the pointer and the held item.
            if (sprites[i].kind == SPRITE_KIND_PICTURE) picture = static_cast<const Picture*>(sprites[i].picture);
            HideSprite(uint16_t(c.a0));
        }
    }
    // A sprite that is not a picture leaves the cursor image unchanged, but item mode is still
    // set.
    if (picture) {
        cursorImage.store(picture);
        heldItemPicture = picture;
    }
    currentAction = MODE_ITEM;
    itemInUse = 1;
    if (c.a1 >= 0 && c.a1 < elementCount && c.a1 < MAX_ELEMENTS)
        std::snprintf(itemInUseName, ITEM_NAME_SIZE, "%s", elementNames[c.a1]);
    clickArmed = 0;
    previousCursorAction = MODE_ITEM;
    // The cursor zooms in from 0.2 in steps of 0.1.
    cursorZooming = 1;
    cursorZoom = 0.2f;
    cursorZoomStep = 0.1f;
    ResetActionCursor();
    itemTakingActive = 1;
    itemTakingMacro = m;
    if (m >= 0 && m < MAX_MACROS) macroTookItem[m] = 1;
}

void CmdNoHave(int16_t, ScriptCommand&) { ResetAction(); }

void CmdHaveTool(int16_t, ScriptCommand& c) { AddElementToInventory(c.a0); }

void DropToWalk() {
    savedAction = 0;
    currentAction = 0;
    SetActionVerb(0);
}

void CmdNoHaveTool(int16_t, ScriptCommand& c) {
    // The held item is dropped by going back to walk mode rather than by removal from the
    // inventory.
    if (itemInUse && std::strcmp(itemInUseName, c.name1) == 0) {
        DropToWalk();
        itemInUse = 0;
        return;
    }
    RemoveInventoryItem(c.name1);
}

void CmdMouseToTool(int16_t, ScriptCommand&) {
    if (itemInUse) AddCursorItemToInventory();
}

void CmdHaveGun(int16_t, ScriptCommand&) { UseGunActionSet(); }

void CmdNoHaveGun(int16_t, ScriptCommand&) {
    UseNormalActionSet();
    // Walk mode is restored only if the shooting cursor is active.
    if (currentAction == MODE_SHOOT) DropToWalk();
}

void CmdCursorAs(int16_t, ScriptCommand&) {
    currentAction = MODE_SHOOT;
    savedAction = MODE_SHOOT;
    // The verb is set directly rather than through SetActionVerb, which DropToWalk uses.
    actionVerb = "STRZELANIE";
}

// ---- Hero actions ----

// One run of a waiting action command: state 1 waits, 0 starts and waits,
// 2 ends the wait.
void WaitingAction(int16_t m, const char* name, int16_t mirror) {
    // The first run starts the insertion and waits, later runs wait while it runs, and the ENDED
    // state lets the macro go on and returns to idle.
    switch (heroActionState) {
        case HERO_ACTION_RUNNING:
            WaitInPlace(m);
            break;
        case HERO_ACTION_ENDED:
            heroActionState = HERO_ACTION_IDLE;
            break;
        default:
            RunInsertion(name, mirror, 1.0f);
            heroActionState = HERO_ACTION_RUNNING;
            WaitInPlace(m);
            break;
    }
}

void CmdSlap(int16_t, ScriptCommand&) {
    const char* name = SlapInsertionName(heroFacing, heroSpritesW != 0);
    // Facings without a slap insertion (0, 2 and others) do nothing and leave the variable unset.
    if (!*name) return;
    RunInsertion(name, heroMirror, 1.0f);
    SetVariable(slapVarIndex, 1);
}

void CmdShoot(int16_t, ScriptCommand&) {
    const char* name = ShootInsertionName(heroFacing, heroSpritesW != 0, heroMirror);
    if (!*name) return;
    // Shooting always passes mirror 1; the direction is already in the name ShootInsertionName
    // picks.
    RunInsertion(name, 1, 1.0f);
    SetVariable(shootVarIndex, 1);
}

void CmdSlapF(int16_t m, ScriptCommand& c) {
    const char* base = SlapInsertionName(heroFacing, heroSpritesW != 0);
    // A slap number without an insertion would wait for ever.
    if (!*base || c.a0 < 0 || c.a0 > 2) return;
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", base, int(c.a0));
    // SLAPF 1 starts its slap and leaves REPEAT_SLAP without waiting, so the next SLAPF starts at
    // once: SLAPF 1 then SLAPF 2 plays "BOPRO1", then "BOPRO2", and waits in RUNNING.
    if (heroActionState == HERO_ACTION_IDLE || heroActionState == HERO_ACTION_REPEAT_SLAP) {
        RunInsertion(name, heroMirror, 1.0f);
        SetVariable(slapVarIndex, 1);
        if (c.a0 == 1) {
            heroActionState = HERO_ACTION_REPEAT_SLAP;
            return;
        }
        heroActionState = HERO_ACTION_RUNNING;
        WaitInPlace(m);
        return;
    }
    WaitingAction(m, name, heroMirror);
}

void CmdShootF(int16_t m, ScriptCommand& c) {
    const char* base = ShootInsertionName(heroFacing, heroSpritesW != 0, heroMirror);
    // Shooting takes only 0 or 1 and always goes through WaitingAction.
    if (!*base || c.a0 < 0 || c.a0 > 1) return;
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", base, int(c.a0));
    WaitingAction(m, name, 1);
}

void CmdPickup(int16_t m, ScriptCommand& c) {
    char name[32];
    if (PickupInsertionName(heroFacing, heroSpritesW != 0, c.a0, name, sizeof name)) WaitingAction(m, name, heroMirror);
}

void CmdGive(int16_t m, ScriptCommand& c) {
    char name[40];
    if (GiveInsertionName(heroFacing, heroSpritesW != 0, c.a0, name, sizeof name)) WaitingAction(m, name, heroMirror);
}

// EXTRA 7 and 9: a gesture by facing.
void HeroGesture(bool coin) {
    const bool w = heroSpritesW != 0;
    switch (heroFacing) {
        case 0:
            if (w) return;
            // Facing 0 with the coin always plays KOLT; otherwise KOLT needs an even random number
            // and a non-zero GUN variable, else KLFR plays.
            if (coin || ((RandomNumber() & 1) == 0 && GetVariableByName("GUN") != 0)) RunInsertion("KOLT", 1, 0.985f);
            else RunInsertion("KLFR", 1, 0.97f);
            break;
        case 1:
            if (!w) RunInsertion("KLPRO", heroMirror, 1.0f);
            break;
        case 2:
            if (!w) RunInsertion("KLTYL", 1, 0.975f);
            break;
        case 3:
            if (w) RunInsertion("MOW34", heroMirror, 1.0f);
            else RunInsertion(coin ? "MONETA" : "34PKL", heroMirror, 0.98f);
            break;
        case 4:
            if (!w) RunInsertion("34TKL", heroMirror, 1.0f);
            break;
        default:
            break;
    }
}

// EXTRA 11: the items of the upper slots move down into the first free ones.
void CompactInventory() {
    // Each used upper slot moves into the first free lower slot; with no lower slot free it stays
    // where it is.
    for (int s = INVENTORY_SPLIT; s < INVENTORY_SLOTS; ++s) {
        if (!inventoryUsed[s]) continue;
        for (int t = 0; t < INVENTORY_SPLIT; ++t) {
            if (inventoryUsed[t]) continue;
            std::memcpy(inventoryIcons[t].bytes, inventoryIcons[s].bytes, INVENTORY_ICON_BYTES);
            std::memcpy(inventoryNames[t], inventoryNames[s], INVENTORY_NAME_SIZE);
            inventoryUsed[t] = 1;
            inventoryUsed[s] = 0;
            break;
        }
    }
    RebuildInventoryBar();
}

// Codes other than 1 and 6 to 11 are ignored.
void CmdExtra(int16_t, ScriptCommand& c) {
    switch (c.a0) {
        case 1:
            UseGunActionSet();
            break;
        case 6:
            // 6 loads the W sprite set only if it is not loaded, and 8 goes back to the normal set
            // only if W is loaded.
            if (!heroSpritesW) LoadHeroSpritesW();
            break;
        case 7:
            HeroGesture(false);
            break;
        case 8:
            if (heroSpritesW) LoadHeroSprites();
            break;
        case 9:
            HeroGesture(true);
            break;
        case 10:
            StopMusic();
            // Clearing the name lets a later MUSIC with the same track play again.
            musicTrackName[0] = 0;
            break;
        case 11:
            CompactInventory();
            break;
        default:
            break;
    }
}

// ---- Scene change and the ends ----

void CmdGameOver(int16_t, ScriptCommand&) {
    // Result 1 restarts the current scene, 2 to 5 choose fixed scenes and 3 to 5 also set the last
    // variable; any other result returns with nothing changed.
    const int r = storyServices.gameOverMenu ? storyServices.gameOverMenu() : GameOverMenu();
    const char* scene = nullptr;
    int16_t last = -1;
    switch (r) {
        case 1:
            scene = sceneScriptName;
            break;
        case 2:
            scene = "SC001.CCG";
            break;
        case 3:
            scene = "SC032.CCG";
            last = 6;
            break;
        case 4:
            scene = "SC075.CCG";
            last = 71;
            break;
        case 5:
            scene = "SC100.CCG";
            last = 87;
            break;
        default:
            return;
    }
    // The pointer check avoids copying the scene name onto itself for result 1.
    if (scene != sceneScriptName) std::snprintf(sceneScriptName, SCENE_NAME_SIZE, "%s", scene);
    if (last >= 0) SetVariable(lastVarIndex, last);
    cursorHidden = 1;
    HideSprite(cursorLayer);
    RemoveElementSprites();
    // The scene does not change here; the pending flag is acted on later.
    sceneChangePending = 1;
}

void CmdExitGame(int16_t, ScriptCommand&) { ExitProgram("Bye!"); }

void CmdExitToDos(int16_t, ScriptCommand&) {
    // The music fades one step every 10 ms, so a volume of 50 takes about half a second.
    while (musicVolume.load() > 0) {
        const int16_t v = int16_t(musicVolume.load() - 1);
        musicVolume.store(v);
        SetChannelLevel(5, v);
        WaitMs(10);
    }
    if (storyServices.closeCurtain) storyServices.closeCurtain();
    else CloseCurtain();
    StopMusic();
    ExitProgram("Bye!");
}

}  // namespace

// ---- Insertion names ----

const char* SlapInsertionName(int16_t facing, bool w) {
    // Only facings 1, 3 and 4 have slaps; the others give an empty name.
    switch (facing) {
        case 1:
            return w ? "BWPRO" : "BOPRO";
        case 3:
            return w ? "BW34P" : "BO34P";
        case 4:
            return w ? "BW34T" : "BO34T";
        default:
            return "";
    }
}

const char* ShootInsertionName(int16_t facing, bool w, int16_t mirror) {
    // Mirror 1 picks the first name of each pair; facing 4 takes its letters in the other order
    // from facings 1 and 3.
    const bool m = mirror == 1;
    switch (facing) {
        case 1:
            return m ? (w ? "SWPRL" : "SPPRL") : (w ? "SWPRP" : "SPPRP");
        case 3:
            return m ? (w ? "SWSPL" : "SPSPL") : (w ? "SWSPP" : "SPSPP");
        case 4:
            return m ? (w ? "SWSTP" : "SPSTP") : (w ? "SWSTL" : "SPSTL");
        default:
            return "";
    }
}

bool PickupInsertionName(int16_t facing, bool w, int16_t a0, char* out, size_t size) {
    // Facing picks the base and a0 adds "0" for 0, else "1": facing 2, normal set, a0 3 gives
    // "PP_U1".
    static const char* const normal[5] = {"PP_D", "PP_L", "PP_U", "SC34P", "PP_RU"};
    static const char* const wSet[5] = {"PM_D", "PM_L", "PM_U", "PM_LD", "PM_RU"};
    // The output is emptied first, so a false return leaves an empty string when size is non-zero.
    if (size) out[0] = 0;
    if (facing < 0 || facing > 4) return false;
    std::snprintf(out, size, "%s%s", (w ? wSet : normal)[facing], a0 == 0 ? "0" : "1");
    return true;
}

bool GiveInsertionName(int16_t facing, bool w, int16_t a0, char* out, size_t size) {
    static const char* const suffix[5] = {"D", "L", "U", "LD", "RU"};
    if (size) out[0] = 0;
    if (facing < 0 || facing > 4) return false;
    // a0 of 0, 1 or 2 picks its base, and any other value the fourth: facing 3, W set, a0 1 gives
    // "CHOWA_WYC_DM_LD".
    const char* base = a0 == 0 ? "DAJE_DO_WYC_D" : a0 == 1 ? "CHOWA_WYC_D" : a0 == 2 ? "STAY_DO_WYC_D" : "OPUSZCZA_WYC_D";
    std::snprintf(out, size, "%s%s_%s", base, w ? "M" : "P", suffix[facing]);
    return true;
}

// The range is cut into n steps of RANDOM_MAX / n; r / step is capped at n - 1, so r = RANDOM_MAX
// with n = 3 gives 2, and n above RANDOM_MAX gives the last index.
int16_t RandomLineIndex(int32_t r, int16_t n) {
    if (n <= 0) return 0;
    const int32_t step = RANDOM_MAX / n;
    if (step <= 0) return int16_t(n - 1);
    return int16_t(std::min<int32_t>(r / step, n - 1));
}

void BindTalkToGame() {
    // The interface reads the talk and dialog flags through these pointers and calls SayRemark for
    // remarks.
    interfaceFlags.sayRemark = SayRemark;
    interfaceFlags.remarkFaceUp = &remarkFaceUp;
    interfaceFlags.talkActive = &talkActive;
    interfaceFlags.dialogActive = &dialogActive;
    elementListText = elemListText;
    elementListLength = elemListLength;
}

void RegisterStoryCommands() {
    static const std::pair<int16_t, CommandHandler> handlers[] = {
        {OP_RUNFILM, CmdRunFilm},
        {OP_TALK, CmdTalk},
        {OP_DIALOG, CmdDialog},
        {OP_HIDETALK, CmdHideTalk},
        {OP_SHOWFACE, CmdShowFace},
        {OP_HIDEFACE, CmdHideFace},
        {OP_EFFECT, CmdEffect},
        {OP_EFFECTVOLUME, CmdEffectVolume},
        {OP_TALKRANDOM, CmdTalkRandom},
        {OP_TAKE, CmdTake},
        {OP_RUNFILMP, CmdRunFilmP},
        {OP_EXTRA, CmdExtra},
        {OP_NOHAVE, CmdNoHave},
        {OP_SETPOSXY, CmdSetPosXY},
        {OP_SETDIALOG, CmdSetDialog},
        {OP_MUSIC, CmdMusic},
        {OP_HAVEGUN, CmdHaveGun},
        {OP_NOHAVEGUN, CmdNoHaveGun},
        {OP_HAVETOOL, CmdHaveTool},
        {OP_NOHAVETOOL, CmdNoHaveTool},
        {OP_GAMEOVER, CmdGameOver},
        {OP_CURSORAS, CmdCursorAs},
        {OP_HIDEFACEAT, CmdHideFaceAt},
        {OP_RUNGLOBALFILMP, CmdRunGlobalFilmP},
        {OP_SLAP, CmdSlap},
        {OP_SHOOT, CmdShoot},
        {OP_EXITGAME, CmdExitGame},
        {OP_UNLOCKCANAL, CmdUnlockCanal},
        {OP_TALKRANDOMINDEX, CmdTalkRandomIndex},
        {OP_MOUSETOTOOL, CmdMouseToTool},
        {OP_PICKUP, CmdPickup},
        {OP_MUSICVOLUME, CmdMusicVolume},
        {OP_GIVE, CmdGive},
        {OP_SHOOTF, CmdShootF},
        {OP_SLAPF, CmdSlapF},
        {OP_EXITTODOS, CmdExitToDos},
    };
    // Each opcode in the table is bound to its handler in table order.
    for (const auto& [op, h] : handlers) RegisterCommandHandler(op, h);
}

void ResetStoryCommands() {
    // Clears a waiting action and every service hook, so the built-in functions are used again.
    heroActionState = HERO_ACTION_IDLE;
    storyServices = StoryServices{};
}
