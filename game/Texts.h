// The in-game texts by language: the message slots of the menus and boxes,
// the verbs of the action popup, the save names and the hero's default remarks.
#pragma once
#include <cstdint>

constexpr int MESSAGE_TEXT_COUNT = 46;
constexpr int MESSAGE_TEXT_SIZE = 80;
constexpr int SHORT_TEXT_SIZE = 40;
constexpr int DEFAULT_REMARKS = 3;

enum VerbText { VERB_WALK, VERB_TAKE, VERB_HIT, VERB_LOOK, VERB_GUN, VERB_MENU_CAPTION, VERB_TEXT_COUNT };

extern char messageTexts[MESSAGE_TEXT_COUNT][MESSAGE_TEXT_SIZE];
extern char verbTexts[VERB_TEXT_COUNT][SHORT_TEXT_SIZE];
extern char autosaveName[SHORT_TEXT_SIZE];
extern char quickSavePrefix[SHORT_TEXT_SIZE];
extern char defaultRemarks[DEFAULT_REMARKS][MESSAGE_TEXT_SIZE];
extern int16_t defaultRemarkWidth[DEFAULT_REMARKS];  // caption width in pixels

// 'D' German, 'P' Polish, any other code English (the verbs too, so that no
// popup entry is left empty).
void FillLanguageTexts(char code);
