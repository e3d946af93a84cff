/*
 * Formats clock times as fixed-width texts and counts the minutes between two such texts. The
 * forms without an argument read the clock once and pass that reading on, so all parts of one text
 * belong to the same moment.
 */
#include "orvane/util/time_text.h"

#include "orvane/util/numbers.h"

namespace orv {

Text TimeText(const ClockTime& t) {
  return TwoDigits(static_cast<uint16_t>(t.hour)) + ":" + TwoDigits(static_cast<uint16_t>(t.minute)) +
         ":" + TwoDigits(static_cast<uint16_t>(t.second));
}

Text ShortTimeText(const ClockTime& t) {
  return TwoDigits(static_cast<uint16_t>(t.hour)) + ":" + TwoDigits(static_cast<uint16_t>(t.minute));
}

Text DateText(const ClockTime& t) {
  // 1999 gives 99 and 2005 gives 5, which TwoDigits turns into 05.
  int year = t.year < 2000 ? t.year - 1900 : t.year - 2000;
  return TwoDigits(static_cast<uint16_t>(t.month)) + "-" + TwoDigits(static_cast<uint16_t>(t.day)) +
         "-" + TwoDigits(static_cast<uint16_t>(year));
}

Text TimeText() { return TimeText(ClockNow()); }
Text ShortTimeText() { return ShortTimeText(ClockNow()); }
Text DateText() { return DateText(ClockNow()); }

int32_t SecondsBetween(const Text& a, const Text& b) {
  constexpr int32_t kNever = 2147483647;
  if (a.Length() != 8 || b.Length() != 8) return kNever;
  // The seconds come from B, so only minutes are stepped: 10:00:50 to 10:01:10 starts at 10:00:10
  // and answers 60.
  Text c = a.Sub(0, 6) + b.Sub(6, 2);
  int32_t count = 0;
  // A day has 1440 minutes: a text not reached by then is never reached.
  while (!(c == b)) {
    if (count >= 1440) return kNever;
    int h = TextToInt(c.Sub(0, 2));
    int m = TextToInt(c.Sub(3, 2)) + 1;
    ++count;
    // Midnight has to be tested before the plain hour carry, which would turn 23 into 24.
    if (h == 23 && m > 59) {
      h = 0;
      m = 0;
    }
    if (m > 59) {
      m = 0;
      h = h + 1;
    }
    c = TwoDigits(static_cast<uint16_t>(h)) + b[2] + TwoDigits(static_cast<uint16_t>(m)) + b.Sub(5, 3);
  }
  return count * 60;
}

}  // namespace orv
