// Spots the clear-screen sequence ESC [ 2 J in the bytes going to the caller.
// A modern UTF-8 terminal clears on it but leaves the cursor where it was,
// where the PC's ANSI driver also homed it; the line adds the home after it.
#pragma once

#include <cstdint>

namespace orv {

class ClearScreenWatch {
 public:
  // True when `byte` completes an ESC [ 2 J; state carries across calls, so
  // a sequence split between writes is still seen.
  bool Feed(uint8_t byte) {
    if (byte == kSequence[matched_]) {
      if (++matched_ < kLength) return false;
      matched_ = 0;
      return true;
    }
    matched_ = byte == kSequence[0] ? 1 : 0;
    return false;
  }

 private:
  static constexpr char kSequence[] = "\x1B[2J";
  static constexpr int kLength = sizeof kSequence - 1;
  int matched_ = 0;
};

}  // namespace orv
