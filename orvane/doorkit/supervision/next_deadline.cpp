// SupervisionWaitMs: how long a key wait may sleep before supervision has
// something to do again.
#include <algorithm>

#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/util/clock.h"

namespace orv {
namespace {

// Lines without a descriptor to wake on (a tty's modem lines, a UART's
// carrier) are still looked at this often.
constexpr int kLongestWaitMs = 1000;
// A wait that wakes at a hang-up sleeps to the next turn; one a very slow
// clock would make longer than this still looks again.
constexpr int kLongestDeadlineMs = 3600 * 1000;
// A clock that only moves when a test moves it (or a step file can move it
// on): look again soon.
constexpr int kManualClockWaitMs = 50;

}  // namespace

int SupervisionWaitMs(bool hangup_wakes) {
  if (ClockManual() || ClockStepped()) return kManualClockWaitMs;
  // The time left, the events, the idle limit and the blanker all count in
  // whole minutes of the clock: nothing changes before the next one.
  const ClockTime now = ClockNow();
  const int into_minute = now.second * 1000 + now.millisecond;
  const double real_ms = (60000 - into_minute) / ClockSpeed();
  const int most = hangup_wakes ? kLongestDeadlineMs : kLongestWaitMs;
  if (!(real_ms < most)) return most;
  const int ms = static_cast<int>(real_ms) + 1;  // just past the turn
  return std::clamp(ms, 1, most);
}

}  // namespace orv
