/*
 * Four script commands of the scene cycle, each registered with the executor by opcode. Each
 * handler only records a request in shared state. GOTOSCENE and RUNAVX store the next script or
 * film names and set sceneChangePending, which ExitScene acts on once the frame loop ends.
 * SAVEABLE sets saveAllowed, and REFRESHSCREEN sets altFadeIn.
 */
#include "game/SceneCommands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Fatal.h"
#include "engine/Sprites.h"
#include "engine/Text.h"
#include "game/GameFlow.h"
#include "scene/Cursor.h"
#include "scene/Refresh.h"
#include "scene/Scene.h"
#include "script/Executor.h"

namespace {

constexpr int16_t OP_GOTOSCENE = 20;
constexpr int16_t OP_REFRESHSCREEN = 129;
constexpr int16_t OP_RUNAVX = 131;
constexpr int16_t OP_SAVEABLE = 161;

template <size_t N>
void Copy(char (&dst)[N], const char* src) {
    std::snprintf(dst, N, "%s", src);
}

}  // namespace

void CmdGotoScene(int16_t, ScriptCommand& c) {
    char name[SCENE_NAME_SIZE];
    // The stem is limited to SCENE_STEM_MAX characters and cut at its dot, and ".CCG" is added
    // afterwards. For example, "sc003.ccg" becomes "sc003.CCG", with the stem's case kept.
    std::snprintf(name, sizeof name, "%.*s", SCENE_STEM_MAX, c.name1);
    CutStringAtChar(name, '.', 1);
    // A save made in that scene could not be loaded again.
    if (!SceneNameFits(name))
        FatalError(std::string("GOTOSCENE: bad scene name (letters, digits, '_' and '-' only): ") + name);
    std::snprintf(sceneScriptName, SCENE_NAME_SIZE, "%.*s.CCG", SCENE_STEM_MAX, name);
    // A scripted scene change never carries a restored hero place into the next scene.
    restoreHeroPosition = 0;
    cursorHidden = 1;
    HideSprite(cursorLayer);
    RemoveElementSprites();
    sceneChangePending = 1;
}

void CmdRunAvx(int16_t, ScriptCommand& c) {
    Copy(filmName, c.name1);
    Copy(filmSecondName, c.name2);
    filmRequested = 1;
    sceneChangePending = 1;
}

void CmdSaveable(int16_t, ScriptCommand& c) { saveAllowed = c.a0 != 0 ? 1 : 0; }

void CmdRefreshScreen(int16_t, ScriptCommand&) { altFadeIn.store(1); }

void RegisterSceneCycleCommands() {
    RegisterCommandHandler(OP_GOTOSCENE, CmdGotoScene);
    RegisterCommandHandler(OP_RUNAVX, CmdRunAvx);
    RegisterCommandHandler(OP_SAVEABLE, CmdSaveable);
    RegisterCommandHandler(OP_REFRESHSCREEN, CmdRefreshScreen);
}
