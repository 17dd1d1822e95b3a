// A small fake world for the macro compiler tests: scene tables and game
// variables filled directly, and a way out of FatalError that tests can catch.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Fatal.h"
#include "engine/Text.h"
#include "scene/Animas.h"
#include "scene/Areas.h"
#include "scene/Dialogue.h"
#include "scene/Elements.h"
#include "scene/Persons.h"
#include "scene/Portraits.h"
#include "scene/SceneSounds.h"
#include "script/Compiler.h"
#include "script/Variables.h"
#include "tools/lib/MacroDump.h"
#include "tools/lib/Pak.h"

struct FatalExit {
    int code;
};

inline void ThrowFatalExit(int code) { throw FatalExit{code}; }

template <size_t N>
inline void SetName(char (&dest)[N], const char* name) {
    std::snprintf(dest, N, "%s", name);
}

// Persons KOWAL 0, BABA 1; elements DRZWI 0 (sprite 7), KLUCZ 1 (sprite 12);
// animations DRZWI 0, OGIEN 1 and the shadow set SHAD0 2; sounds X.SND 0,
// DOOR.SND 1; portraits 2 KOWAL; dialogue lines 10, 11, then a group 500-502
// and a group 700-701; areas DOOR 0, LEWO 1, DOOR (occurrence 1) 2;
// variables FLAG 0, COUNT 1, FLAG 2 (a second FLAG), X 3.
inline void FillWorldTables() {
    personCount = 2;
    SetName(personNames[0], "KOWAL");
    SetName(personNames[1], "BABA");

    elementCount = 2;
    SetName(elementNames[0], "DRZWI");
    SetName(elementNames[1], "KLUCZ");
    elementSpriteIds[0] = elementSpriteIdCopy[0] = 7;
    elementSpriteIds[1] = elementSpriteIdCopy[1] = 12;

    animaCount = 2;
    shadowSetCount = 1;
    SetName(animaNames[0], "DRZWI");
    SetName(animaNames[1], "OGIEN");
    SetName(animaNames[2], "SHAD0");

    sceneSoundCount = 2;
    SetName(sceneSoundNames[0], "X.SND");
    SetName(sceneSoundNames[1], "DOOR.SND");

    portraitCount = 3;
    SetName(portraitNames[0], "NOLT");
    SetName(portraitNames[1], "NOLT2");
    SetName(portraitNames[2], "KOWAL");

    const int16_t ids[] = {10, 11, 500, 501, 502, 700, 701};
    dialogLineCount = 7;
    for (int i = 0; i < 7; ++i) dialogLines[i] = DialogLine{{}, {}, 100, ids[i], 0};
    dialogGroupCount = 2;
    dialogGroupFirstId[0] = 500, dialogGroupSize[0] = 3, dialogGroupFirstLine[0] = 2;
    dialogGroupFirstId[1] = 700, dialogGroupSize[1] = 2, dialogGroupFirstLine[1] = 5;

    sceneAreaLastIndex = 2;
    SetName(sceneAreaNames[0], "DOOR");
    SetName(sceneAreaNames[1], "LEWO");
    SetName(sceneAreaNames[2], "DOOR");
    sceneAreaOccurrence[0] = 0, sceneAreaOccurrence[1] = 0, sceneAreaOccurrence[2] = 1;

    const char* vars[] = {"FLAG", "COUNT", "FLAG", "X"};
    gameVariableCount = 4;
    for (int i = 0; i < 4; ++i) SetName(gameVariableNames[i], vars[i]);
}

inline void ClearWorldTables() {
    personCount = elementCount = animaCount = shadowSetCount = sceneSoundCount = 0;
    portraitCount = dialogLineCount = dialogGroupCount = 0;
    sceneAreaLastIndex = -1;
    gameVariableCount = 0;
}

// Compiles plain source text as if it were the scene's macro file.
inline void CompileSource(const std::string& source, const char* name = "SC001.MCC") {
    ASSERT_TRUE(LoadMacroSource(nbtools::BytesOf(source), name, false));
    CompileLoadedMacros();
}

class CompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetText();
        FillWorldTables();
        fatalExitHook = ThrowFatalExit;
    }
    void TearDown() override {
        fatalExitHook = nullptr;
        ClearWorldTables();
    }
};
