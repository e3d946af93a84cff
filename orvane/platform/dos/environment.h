// The DOS environment: variables of the process, as texts.
#pragma once

#include "orvane/util/text.h"

namespace orv {

// The value of `name`, empty when it is not set.
Text GetEnvironment(const char* name);
// Sets `name` for the rest of the run (the line settings read it later).
void SetEnvironment(const char* name, const Text& value);
// The name the sysop logged in with: the account's, else LOGNAME, else "Sysop".
Text LoginName();

}  // namespace orv
