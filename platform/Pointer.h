// Whether the system pointer lies over the main window's client area, for the
// game's pointer test on its timer thread. The SDL backend records the window's
// mouse focus as events arrive; headless reports the pointer inside
// unless a test says otherwise.
#pragma once

namespace platform {

bool PointerInsideClientArea();
// Called by the backend's event poll (and by tests).
void SetPointerInsideClientArea(bool inside);

}  // namespace platform
