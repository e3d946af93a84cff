/*
 * Checks clock texts by length, colon places and digit ranges; the longer form reuses the shorter
 * for its first five characters.
 */
#include "orvane/doorkit/supervision/clock_texts.h"

namespace orv {
namespace {

// Two digits at `pos` no greater than `most`.
bool TwoDigitsUpTo(const Text& t, int pos, int most) {
  const char hi = t[pos];
  const char lo = t[pos + 1];
  if (hi < '0' || hi > '9' || lo < '0' || lo > '9') return false;
  return (hi - '0') * 10 + (lo - '0') <= most;
}

}  // namespace

bool IsEventTime(const Text& text) {
  return text.Length() == 5 && text[2] == ':' && TwoDigitsUpTo(text, 0, 23) &&
         TwoDigitsUpTo(text, 3, 59);
}

// 23:59:59 passes; 24:00:00 fails on the hour, 9:05:00 on its length of 7.
bool IsTimeOfDay(const Text& text) {
  return text.Length() == 8 && text[5] == ':' && IsEventTime(text.Sub(0, 5)) &&
         TwoDigitsUpTo(text, 6, 59);
}

}  // namespace orv
