#include "engine/Sprites.h"

std::recursive_mutex displayLock;
