// The NoltBelvari program: binds its layers to one another and runs the shell.
#include "engine/Shell.h"
#include "game/ProgramBindings.h"

int main() {
    BindProgram();
    return WinMain();
}
