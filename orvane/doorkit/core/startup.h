// The kit's start: environment, node, records, string base, port, screen.
#pragma once

#include <string>

#include "orvane/util/text.h"

namespace orv {

void DoorStartup();
// Reads CONFIG.<node> of the ORVANE directory; all zero when it cannot.
void LoadSystemConfig();
// Clears the local screen, writes the banner, a rule and the message; exit 1.
[[noreturn]] void FatalMessage(const Text& message);
// One line on standard error (and the fatal screen when a console is
// drawn), then exit 1: a start refused before anything reached the caller.
[[noreturn]] void StartupFault(const std::string& line);
// The kit's banner line, "... Version 1.0Beta".
Text KitBanner();

}  // namespace orv
