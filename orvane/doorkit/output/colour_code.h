// A colour code "@X" background foreground as the parameters of the one
// colour sequence it becomes for an ANSI caller. The expansion writes them
// out; the local screen takes them as they are, without reading the
// sequence back.
#pragma once

#include <cstdint>

#include "orvane/util/strings.h"

namespace orv {

struct ColourCode {
  uint8_t params[4];
  uint8_t count;
};

namespace colour_code_internal {

inline int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace colour_code_internal

// Bold or not, foreground, background, and blink for a bright background. A
// foreground that is no upper-case hex digit is bold black; a background
// that is no hex digit in either case is white.
inline ColourCode ColourCodeOf(char foreground, char background) {
  // The ANSI colour digit of each PC colour 0..7.
  static constexpr uint8_t kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  using colour_code_internal::HexValue;
  const int fg = HexValue(foreground);
  const int bg = HexValue(AsciiUpper(background));
  ColourCode code{};
  code.params[0] = fg < 0 || fg >= 8 ? 1 : 0;
  code.params[1] = static_cast<uint8_t>(30 + (fg < 0 ? 0 : kAnsiColour[fg & 7]));
  code.params[2] = static_cast<uint8_t>(40 + (bg < 0 ? 7 : kAnsiColour[bg & 7]));
  code.count = 3;
  if (bg >= 8) code.params[code.count++] = 5;
  return code;
}

// ESC "[" the parameters joined by ";" "m"; `out` has room for 16 bytes.
inline int ColourCodeBytes(const ColourCode& code, char* out) {
  int n = 0;
  out[n++] = '\x1B';
  out[n++] = '[';
  for (int i = 0; i < code.count; ++i) {
    if (i > 0) out[n++] = ';';
    const uint8_t p = code.params[i];
    if (p >= 10) out[n++] = static_cast<char>('0' + p / 10);
    out[n++] = static_cast<char>('0' + p % 10);
  }
  out[n++] = 'm';
  return n;
}

}  // namespace orv
