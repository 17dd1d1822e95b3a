// The I/O error handler of the tools: prints what the game's box would say as
// one line on standard error and declines, so a tool fails instead of asking.
#pragma once
#include <cstdint>

namespace nbtools {

uint8_t ToolIoErrorHandler(int32_t code, const char* name);
// Installs ToolIoErrorHandler as the file layer's handler.
void InstallToolIoErrorHandler();

}  // namespace nbtools
