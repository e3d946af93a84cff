#pragma once

#include "orvane/util/text.h"

namespace orv {

// Appends an entry line (or a separator for an empty text) to LOG<node>.TXT.
void WriteLog(const Text& text);
// Appends the caller's name to BLACKLIS.TXT and marks the caller locked out.
void LockOutCaller();

}  // namespace orv
