// Keys from the caller and the local keyboard, the sysop's hot keys and the
// two standard prompts.
#pragma once

#include <cstdint>

#include "orvane/util/text.h"

namespace orv {

struct ArrowFlags {
  bool KeyUp = false;
  bool KeyDown = false;
  bool KeyLeft = false;
  bool KeyRight = false;
};
ArrowFlags& Arrows();

// One pass of waiting: show the sysop the screen, then sleep until a side has input.
void WaitForKeys();
char WaitKey();
// WaitKey's idle count, kept by a caller that comes back between keys.
struct IdleCount {
  int minutes = 0;
  int remembered_minute = 0;
  bool warned = false;
};
// WaitKey counting idle minutes in `count`; -1 (no key) as soon as a warning
// (the low time, or the idle warning) went to the caller: a line editor draws
// its text after it at once.
int WaitKeyOrWarning(IdleCount* count);
// A look the key waits make at least every `every_ms` (messages from other
// nodes): true when it wrote to the caller, and the wait answers -1 as after
// a warning. Null removes it.
void SetKeyWaitLook(bool (*look)(), int every_ms);
// The idle limit of the key waits in minutes, 1 to 1440 (5 unless set); with
// the warning on, the caller is told a minute before it ends the call.
void SetIdleLimit(int minutes, bool warning);
char GetKey();
char GetChatKey();
// The caller's next byte (0..255) if one comes within `timeout_ms` real
// milliseconds, else -1; no supervision runs (the rest of a key sequence).
int WaitCallerByte(int timeout_ms);
Text ReadLine(int16_t max_length);
void EraseLeft(uint8_t n);
void PressKeyPrompt();
void MorePrompt();
void ViewLocalFile();

}  // namespace orv
