/*
 * Answers key requests at once with CR (13) and line requests with an empty text; the erase and
 * prompt calls do nothing.
 */
#include "doorkit/console/input.h"

namespace orv {

ArrowFlags& Arrows() {
  static ArrowFlags flags;
  return flags;
}
char WaitKey() { return 13; }
char GetKey() { return 13; }
char GetChatKey() { return 13; }
Text ReadLine(int16_t) { return {}; }
void EraseLeft(uint8_t) {}
void PressKeyPrompt() {}
void MorePrompt() {}
void ViewLocalFile() {}

}  // namespace orv
