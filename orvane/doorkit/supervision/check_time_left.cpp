#include <cstdint>

#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/shutdown.h"
#include "orvane/doorkit/core/string_base.h"
#include "orvane/doorkit/files/display_file.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/doorkit/supervision/clock_texts.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/platform/dos/end_reason.h"
#include "orvane/util/clock.h"
#include "orvane/util/time_text.h"

namespace orv {
namespace {

constexpr int32_t kWarnBelowSeconds = 180;
constexpr int16_t kLowTimeWarningEntry = 200;

// 32-bit result without overflow: a base time the minute steps never reach
// counts as the longest time, and must not wrap into a large positive rest.
int32_t SecondsLeftAfter(int32_t allowed, int32_t elapsed) {
  int64_t left = static_cast<int64_t>(allowed) - elapsed;
  if (left < INT32_MIN) return INT32_MIN;
  if (left > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(left);
}

// What the last full check saw. Times count in whole minutes, so while none
// of it changed the check would find what it found then.
struct LastCheck {
  int64_t minute = -1;  // MinuteStamp
  Text base;
  int32_t allowed = 0;
  int32_t left = 0;
  bool limit_on = false;
  bool warned = false;
};

}  // namespace

void CheckTimeLeft() {
  DoorSession& session = Session();
  DropFileRecord& drop = Drop();
  static LastCheck last;
  const int64_t minute = MinuteStamp(ClockNow());
  if (minute == last.minute && session.SecondsAllowed == last.allowed &&
      session.TimeLimitOn == last.limit_on && session.TimeWarned == last.warned &&
      drop.SecondsLeft() == last.left && drop.TimeLeftBase() == last.base) {
    return;
  }
  // A drop file without a usable base time would count the longest time as
  // used and end every session at once; the count starts now instead. Only
  // the record in memory changes.
  if (!IsTimeOfDay(drop.TimeLeftBase())) drop.SetTimeLeftBase(TimeText());
  const int32_t elapsed = SecondsBetween(drop.TimeLeftBase(), TimeText());
  const int32_t left = SecondsLeftAfter(session.SecondsAllowed, elapsed);
  drop.SetSecondsLeft(left);

  if (left < 1 && session.TimeLimitOn) {
    DisplayFileRaw(LanguageDirectory() + "\\NOTIME");
    SetEndReason(EndReason::TimeUp);
    DoorShutdown(0, "Usertime expired", true);
  }

  if (left < kWarnBelowSeconds && !session.TimeWarned) {
    // Set first: the lines below may reach the page prompt, whose key wait
    // runs this check again, and the warning is meant to come once.
    session.TimeWarned = true;
    DoorWriteLn(Text());
    DoorWriteLn(StringBaseEntry(kLowTimeWarningEntry));
    DoorWrite(session.PromptText + " ");
  }
  last = {minute,
          drop.TimeLeftBase(),
          session.SecondsAllowed,
          drop.SecondsLeft(),
          session.TimeLimitOn,
          session.TimeWarned};
}

}  // namespace orv
