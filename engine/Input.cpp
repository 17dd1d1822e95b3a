#include "engine/Input.h"

std::atomic<uint8_t> lastChar{0};
