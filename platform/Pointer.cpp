/*
 * The flag is atomic, so the timer thread reads what the event poll writes.
 */
#include "platform/Pointer.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> pointerInside{true};

}  // namespace

bool PointerInsideClientArea() { return pointerInside.load(); }

void SetPointerInsideClientArea(bool inside) { pointerInside.store(inside); }

}  // namespace platform
