// Hooks for the tests of the utilities: the clock under a test's control.
// Not installed; a door never needs them.
#pragma once

#include <cstdint>

#include "orvane/util/clock.h"

namespace orv {

// Back to the real clock, or the ORVANE_CLOCK of the environment.
void ClockReset();
// Manual mode: time stands still at `start` until advanced.
void ClockSetManual(const ClockTime& start);
void ClockAdvance(int64_t ms);

}  // namespace orv
