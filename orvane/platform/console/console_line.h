// The screen's own line input: a line typed at the local keyboard, echoed on
// the local screen only (nothing reaches the caller).
#pragma once

#include <cstdint>

#include "orvane/util/text.h"

namespace orv {

// The line being typed, one key at a time, so the one who waits for it can
// go on supervising between keys. BS takes the last character back, CR ends
// the line, extended keys and other control keys are ignored.
class ConsoleLineEditor {
 public:
  // Up to `max_length` characters (at most 255).
  explicit ConsoleLineEditor(int max_length);
  // One key as the keyboard gives it; an extended key's scan code is taken
  // from the keys waiting. True once CR ended the line.
  bool Take(uint8_t key);
  // The line end on the screen, after the last key.
  void Finish();
  const Text& Line() const { return line_; }

 private:
  int max_length_;
  Text line_;
};

// Reads a whole line, waiting for each key. Without a local terminal it ends
// when no typed keys are left.
Text ConsoleReadLine(int max_length);

}  // namespace orv
