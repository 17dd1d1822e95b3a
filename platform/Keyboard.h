// The keyboard as the input layer sees it: the backend's key codes turned
// into PC scan codes (set 1, the extended keys with 0x80 added), the letters
// of the keyboard layout and the lock toggles.
#pragma once
#include <cstdint>

namespace platform {

// The PC scan code of a backend key code (KeyEvent::scancode); 0 for keys
// that have none.
uint8_t PcScanCode(int32_t scancode);

// The lower-case letter 'a'..'z' that the keyboard layout puts on the key,
// 0 for other keys. The headless backend uses the US layout.
char LayoutLetter(int32_t scancode);

// The Num Lock and Caps Lock toggles as the system holds them now (both off
// on the headless backend).
void LockKeyStates(bool& numLock, bool& capsLock);

}  // namespace platform
