#include "doorkit/supervision/events_file.h"

#include "doorkit/core/kit.h"
#include "util/numbers.h"

namespace orv {
namespace {
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
int TwoDigitValue(const Text& t, int pos) {
  return (t[pos] - '0') * 10 + (t[pos + 1] - '0');
}
}  // namespace

Text EventsFileName() {
  return Config().HomePath() + "\\EVENTS." +
         IntToText(static_cast<int16_t>(Drop().DropNodeNumber()), 0);
}

bool IsEventTime(const Text& word) {
  if (word.Length() != 5 || word[2] != ':') return false;
  if (!IsDigit(word[0]) || !IsDigit(word[1]) || !IsDigit(word[3]) || !IsDigit(word[4]))
    return false;
  return TwoDigitValue(word, 0) <= 23 && TwoDigitValue(word, 3) <= 59;
}

}  // namespace orv
