// The kit's start: environment, node, records, string base, port, screen.
#pragma once

#include <cstdint>
#include <string>

#include "orvane/util/text.h"

namespace orv {

void DoorStartup();
// Reads CONFIG.<node> of the ORVANE directory; all zero when it cannot.
void LoadSystemConfig();
// Clears the local screen, writes the banner, a rule and the message; exit 1
// (or `exit_code`).
[[noreturn]] void FatalMessage(const Text& message, uint8_t exit_code = 1);
// One line on standard error (and the fatal screen when a console is
// drawn), then exit 1 (or `exit_code`): a start refused before anything
// reached the caller.
[[noreturn]] void StartupFault(const std::string& line, uint8_t exit_code = 1);
// The kit's banner line, "... Version 1.0Beta".
Text KitBanner();

}  // namespace orv
