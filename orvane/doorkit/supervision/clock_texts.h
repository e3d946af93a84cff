// Which texts are times a clock shows; the minute counting never reaches others.
#pragma once

#include "orvane/util/text.h"

namespace orv {

// HH:MM with hours 00..23 and minutes 00..59.
bool IsEventTime(const Text& text);
// HH:MM:SS with seconds 00..59 as well.
bool IsTimeOfDay(const Text& text);

}  // namespace orv
