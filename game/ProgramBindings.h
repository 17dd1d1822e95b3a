// The program's own connections between its layers. Every hook, service and
// interface flag that one module leaves for another to set is set by these
// functions: in their own bodies, or by the game modules' binding and
// command registration functions that they call (BindMenus, BindHotSpotsToGame,
// BindTalkToGame, BindInterfaceToGame, Register...Commands), which set the
// hooks of their own module. The shell's own hooks are set by its start-up
// (StartProgram); the scene layer's shadow pictures and soft-edge tables are
// handed to it at each scene entry by the actor passes (AddSceneActorSprites).
// A hook that stays empty has its reason next to BindProgram.
#pragma once

// At program start-up, before WinMain (main calls it).
void BindProgram();
// The game's script commands and the executor services they bring (the
// first step of StartGameSession).
void RegisterGameCommands();
// At the game start, once the cursor frames and the texts that the bindings
// point at are read (StartGameSession calls it).
void BindSessionModules();
