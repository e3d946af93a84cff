// "COM1:", "COM1" or "com1": the port a drop file names, 0 for a local
// session's "COM0".
#pragma once

#include <string_view>

#include "orvane/util/strings.h"

namespace orv {

inline bool ParseComName(std::string_view written, int* port) {
  if (!written.empty() && written.back() == ':') written.remove_suffix(1);
  if (written.size() != 4) return false;
  const auto up = AsciiUpper;
  if (up(written[0]) != 'C' || up(written[1]) != 'O' || up(written[2]) != 'M') return false;
  if (written[3] < '0' || written[3] > '8') return false;
  *port = written[3] - '0';
  return true;
}

}  // namespace orv
