// The world tables of a scene as a whole: put back to their start state, and
// everything a loaded scene holds freed. For programs that load scene after
// scene from archives of their own (the loader tests, the fuzz targets).
#pragma once

// Files and archives closed, the text reader, sprites, scene description,
// animations, persons, scene sounds, insertions, films, dialogue lines,
// portraits and areas cleared, no load-step hook.
void ResetSceneTables();

// Frees the element sprites and pictures, animations, persons, scene sounds
// and scene portraits, then closes every archive (scenePak and globalPak -1).
void FreeSceneTables();
