// Serial line backends for the ports: what stands behind ORVANE_COM<n>.
#pragma once

#include <memory>
#include <string>

#include "orvane/platform/line/line_backend.h"
#include "orvane/util/text.h"

namespace orv {

constexpr int kLinePorts = 8;

// The environment variable that sets the line of port `port`: ORVANE_COM<port>.
std::string LineSettingName(int port);

// The line of serial port `port` (1..8), opened on first use from
// ORVANE_COM<port>; nullptr when the setting is unset, or does not parse or
// cannot be opened (then one message on standard error says why).
Line* OpenLineForPort(int port);
// Why the last line that failed to open did ("ORVANE_COM1=...: why"), for
// the sysop's log; empty when none failed.
const std::string& LastLineOpenFault();
namespace lines_detail {
// The lines already opened, by port; the door asks for one per character.
extern Line* g_opened[kLinePorts + 1];
}  // namespace lines_detail
inline Line* LineForPort(int port) {
  if (port >= 1 && port <= kLinePorts) {
    if (Line* line = lines_detail::g_opened[port]) return line;
  }
  return OpenLineForPort(port);
}

// Sends every byte still queued on any line; run before the process ends.
void LinesFlushAll();

// One line on standard output, the PC glyphs as UTF-8; left out when the
// sysop's console already draws on that terminal.
void StandardOutputLine(const Text& line);

}  // namespace orv
