#pragma once

#include "orvane/util/text.h"

namespace orv {

// One supervision step; true when a local key is waiting (not taken).
bool CheckSession();
void CheckTimeLeft();
// Real milliseconds a key wait may sleep before the next supervision step
// can find anything changed: to the next minute of the clock, at most 1 s.
int SupervisionWaitMs();
// The text-file directory of the caller's language (outside 1..5 counts as 1).
Text LanguageDirectory();

}  // namespace orv
