// A line typed on the local keyboard, echoed on the local screen only.
#pragma once

#include "util/text.h"

namespace orv {

// Up to `max_length` characters (at most 255), ended by CR; BS takes back one.
// No supervision runs meanwhile. Without a keyboard that can still deliver
// keys it answers what was typed so far.
Text LocalReadLine(int max_length);

}  // namespace orv
