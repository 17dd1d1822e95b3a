/*
 * Puts every scene module back to its start state, or frees what a loaded scene holds and closes
 * its archives. Both do this by calling each module's own reset or free routine in turn.
 */
#include "scene/SceneTables.h"

#include "engine/Files.h"
#include "engine/Sprites.h"
#include "engine/Text.h"
#include "scene/Animas.h"
#include "scene/Areas.h"
#include "scene/Dialogue.h"
#include "scene/Films.h"
#include "scene/Insertions.h"
#include "scene/Persons.h"
#include "scene/Portraits.h"
#include "scene/Scene.h"
#include "scene/SceneSounds.h"

void ResetSceneTables() {
    ResetFiles();
    ResetText();
    ResetSprites();
    ResetSceneDescription();
    ClearAnimas();
    ClearPersons();
    ClearSceneSounds();
    ResetInsertions();
    ResetFilms();
    dialogLineCount = dialogGroupCount = 0;
    portraitCount = FIRST_SCENE_PORTRAIT;
    sceneAreaLastIndex = -1;
    exitAreaCount = 0;
    sceneLoadStepHook = nullptr;
}

void FreeSceneTables() {
    // The element sprites leave the list before their pictures are freed.
    RemoveElementSprites();
    FreeElements();
    FreeAnimas();
    FreePersons();
    FreeSceneSounds();
    // An absent file frees the scene portraits.
    if (scenePak >= 0) LoadScenePortraits("NONE.FCC");
    ResetFiles();
    ResetSprites();
    scenePak = globalPak = -1;
}
