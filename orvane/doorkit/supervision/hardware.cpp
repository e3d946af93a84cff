/*
 * Passes border, lock-light and refresh changes on to the text screen; the three lock setters
 * share one helper that changes a single bit of the keyboard flag byte.
 */
#include "orvane/doorkit/supervision/hardware.h"

#include "orvane/platform/console/screen.h"

namespace orv {
namespace {

constexpr uint8_t kCapsLockBit = 0x40;
constexpr uint8_t kNumLockBit = 0x20;
constexpr uint8_t kScrollLockBit = 0x10;

// One read-modify-write of the flag byte, so the other lock bits stay.
void SetKeyboardFlag(uint8_t bit, bool on) {
  TextScreen& screen = Screen();
  uint8_t flags = screen.KeyboardFlags();
  // With flags 0x60, clearing bit 0x20 leaves 0x40: Num Lock goes off and Caps Lock stays on.
  screen.SetKeyboardFlags(on ? static_cast<uint8_t>(flags | bit)
                             : static_cast<uint8_t>(flags & ~bit));
}

}  // namespace

void SetBorderColor(uint8_t colour) {
  Screen().SetBorderColour(colour);
}
void SetCapsLockState(bool on) {
  SetKeyboardFlag(kCapsLockBit, on);
}
void SetNumLockState(bool on) {
  SetKeyboardFlag(kNumLockBit, on);
}
void SetScrollLockState(bool on) {
  SetKeyboardFlag(kScrollLockBit, on);
}
void ScreenOn() {
  Screen().SetRefresh(true);
}
void ScreenOff() {
  Screen().SetRefresh(false);
}

}  // namespace orv
