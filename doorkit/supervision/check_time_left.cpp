#include <cstdint>

#include "doorkit/core/kit.h"
#include "doorkit/core/shutdown.h"
#include "doorkit/core/string_base.h"
#include "doorkit/files/display_file.h"
#include "doorkit/output/pipeline.h"
#include "doorkit/supervision/clock_texts.h"
#include "doorkit/supervision/supervision.h"
#include "util/time_text.h"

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

}  // namespace

void CheckTimeLeft() {
  DoorSession& session = Session();
  DropFileRecord& drop = Drop();
  // A drop file without a usable base time would count the longest time as
  // used and end every session at once; the count starts now instead. Only
  // the record in memory changes.
  if (!IsTimeOfDay(drop.TimeLeftBase())) drop.SetTimeLeftBase(TimeText());
  const int32_t elapsed = SecondsBetween(drop.TimeLeftBase(), TimeText());
  const int32_t left = SecondsLeftAfter(session.SecondsAllowed, elapsed);
  drop.SetSecondsLeft(left);

  if (left < 1 && session.TimeLimitOn) {
    DisplayFileRaw(LanguageDirectory() + "\\NOTIME");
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
}

}  // namespace orv
