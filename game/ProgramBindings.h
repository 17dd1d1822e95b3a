// The program's own connections between its layers. Every hook, service and
// interface flag that one module leaves for another to set is set here, or
// stays empty with the reason next to its binding.
#pragma once

// At program start-up, before WinMain (main calls it).
void BindProgram();
// The game's script commands and the executor services they bring (the
// first step of StartGameSession).
void RegisterGameCommands();
// At the game start, once the cursor frames and the texts that the bindings
// point at are read (StartGameSession calls it).
void BindSessionModules();
