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
char GetKey();
char GetChatKey();
Text ReadLine(int16_t max_length);
void EraseLeft(uint8_t n);
void PressKeyPrompt();
void MorePrompt();
void ViewLocalFile();

}  // namespace orv
