// Border colour, keyboard lock states and video refresh, for supervision.
#pragma once

#include <cstdint>

namespace orv {

void SetBorderColor(uint8_t colour);
void SetCapsLockState(bool on);
void SetNumLockState(bool on);
void SetScrollLockState(bool on);
void ScreenOn();
void ScreenOff();

}  // namespace orv
