#include <cstdint>

#include "orvane/doorkit/console/status_line.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/supervision/hardware.h"
#include "orvane/doorkit/supervision/supervision_steps.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/console/screen.h"
#include "orvane/util/clock.h"
#include "orvane/util/time_text.h"

namespace orv {
namespace {

constexpr uint8_t kIncomingCallPage = 16;
constexpr int kAlertPasses = 10;
constexpr int kAlertToneHz = 100;
// The supervision loop runs the alert over and over while the line rings; the
// terminal bell would ring thousands of times a second without a limit.
constexpr int64_t kBellIntervalMs = 1000;

void RingBellNowAndThen() {
  static int64_t last_bell = INT64_MIN;
  const int64_t now = MonotonicMs();
  if (last_bell != INT64_MIN && now - last_bell < kBellIntervalMs) return;
  last_bell = now;
  ConsoleBell();
}

void SetLockLights(int pass) {
  switch (pass % 3) {
    case 0:
      SetNumLockState(true);
      SetScrollLockState(false);
      break;
    case 1:
      SetCapsLockState(true);
      SetNumLockState(false);
      break;
    default:
      SetScrollLockState(true);
      SetCapsLockState(false);
      break;
  }
}

}  // namespace

void CheckScreenBlanker() {
  const SystemConfigRecord& cfg = Config();
  if (!cfg.BlankerOn()) return;
  DoorSession& session = Session();
  // The idle time counts in whole minutes: within one, and with no new local
  // key, the answer is the last one.
  static int64_t last_minute = -1;
  static Text last_key;
  static int32_t last_idle = 0;
  const ClockTime now = ClockNow();
  const int64_t minute = MinuteStamp(now);
  if (minute != last_minute || !(session.LastLocalKey == last_key)) {
    last_idle = SecondsBetween(session.LastLocalKey, TimeText(now));
    last_minute = minute;
    last_key = session.LastLocalKey;
  }
  const int32_t idle = last_idle;
  if (static_cast<int32_t>(cfg.BlankerDelay()) < idle) {
    session.ScreenBlanked = true;
    ScreenOff();
  }
}

void IncomingCallAlert() {
  const SystemConfigRecord& cfg = Config();
  Session().StatusLineMode = kIncomingCallPage;
  UpdateStatusLine();

  if (cfg.AlertFlash()) {
    for (int pass = 1; pass <= kAlertPasses; ++pass) {
      SetBorderColor(pass % 2 == 0 ? 255 : 0);
      if (cfg.AlertSound()) {
        Screen().Sound(kAlertToneHz);
        RingBellNowAndThen();
      }
      SetLockLights(pass);
      const bool last = ConsoleKeyPressed();
      Screen().Sound(0);
      if (last) break;
    }
  }

  SetBorderColor(0);
  SetCapsLockState(false);
  SetScrollLockState(false);
  SetNumLockState(false);
}

}  // namespace orv
