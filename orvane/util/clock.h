// The one clock of the kit. By default the real local clock; ORVANE_CLOCK
// ("YYYY-MM-DDTHH:MM:SS" with an optional "*N") starts it at a fixed moment and
// lets it run N times faster, delays then N times shorter; a last "@PATH" adds
// the seconds written in that file, so a test can step a running door's clock. Tests may also put it
// in manual mode, where only delays and their own steps move it.
#pragma once

#include <cstdint>
#include <string_view>

namespace orv {

struct ClockTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

ClockTime ClockNow();
// The minute `t` falls in, as a number that grows with time (only compared):
// for the checks that count in whole minutes of the clock.
inline int64_t MinuteStamp(const ClockTime& t) {
  return ((static_cast<int64_t>(t.year) * 13 + t.month) * 32 + t.day) * 1440 + t.hour * 60 +
         t.minute;
}
// Waits `ms` milliseconds of clock time.
void ClockDelay(int ms);
// Real milliseconds from an arbitrary start, for timeouts that must not scale.
int64_t MonotonicMs();
// How many clock milliseconds pass per real millisecond (1 unless sped up).
double ClockSpeed();
// True in the tests' manual mode, where time moves only when told to.
bool ClockManual();
// True when a step file ("@PATH") can move the clock on at any moment.
bool ClockStepped();

// The clock's moment as seconds of the Unix epoch: the clock runs in local
// time, times other boards write in UTC are compared with this.
int64_t ClockUtcSeconds();

// Reads a setting in the ORVANE_CLOCK format; false when it does not parse.
bool ClockConfigure(std::string_view setting);

}  // namespace orv
