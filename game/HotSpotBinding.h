// Connects the hot spots and the cursor (scene/HotSpots.h, scene/Cursor.h)
// with the game: its interface flags, the default remarks of its language
// and the cursor frames read at the game start.
#pragma once

// Called by the game start once the cursor frames and the texts are read.
void BindHotSpotsToGame();
