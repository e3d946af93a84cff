/*
 * Ignores requests for border colour, lock keys and screen power, and keeps no state.
 */
#include "doorkit/supervision/hardware.h"

namespace orv {

void SetBorderColor(uint8_t) {}
void SetCapsLockState(bool) {}
void SetNumLockState(bool) {}
void SetScrollLockState(bool) {}
void ScreenOn() {}
void ScreenOff() {}

}  // namespace orv
