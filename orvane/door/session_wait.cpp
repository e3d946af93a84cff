#include "orvane/door/session_wait.h"

#include <string>

#include "orvane/door/key_reader.h"
#include "orvane/door/session_info.h"
#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/console/hot_keys.h"
#include "orvane/doorkit/console/status_line.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/line/wait_input.h"
#include "orvane/util/clock.h"
#include "orvane/util/strings.h"

namespace orv::api {
namespace {

// A caller's key left in the line's buffer keeps its descriptor readable on
// some lines: the wait then leaves the line out and looks at the carrier on
// this turn instead.
constexpr int kCarrierLookMs = 100;
// The sysop's terminal rings this often (clock time) while a page waits.
constexpr int64_t kRingEveryMs = 5000;
constexpr int64_t kLongestWaitMs = int64_t{1} << 40;

// Real milliseconds for `ms` of the kit's clock, which may run faster.
int64_t RealMs(int64_t ms) {
  if (ms <= 0) return 0;
  const double real = static_cast<double>(ms) / ClockSpeed();
  return real < static_cast<double>(kLongestWaitMs) ? static_cast<int64_t>(real) : kLongestWaitMs;
}

// Supervision as a key wait runs it, until `until` (real milliseconds) or,
// with `chat_ends`, a chat the sysop started; keys wait for the door.
// `message`, when given, goes back on the status row after each hot key.
// True when a chat ended the wait.
bool SuperviseUntil(int64_t until, bool chat_ends, const Text* message) {
  for (;;) {
    CheckTimeLeft();
    if (CheckSession()) {
      if (TakeLocalKeyForLater() && chat_ends) return true;
      if (message != nullptr) ShowStatusMessage(*message);
      continue;
    }
    const int64_t left = until - MonotonicMs();
    if (left <= 0) return false;
    ConsoleFlush();
    const bool key_waiting = ComCharReady();
    const int line = key_waiting ? -1 : ComPollFd();
    int64_t ms = SupervisionWaitMs(line >= 0 && ComHangupWakesPoll());
    const int console = ConsoleWaitMs();
    if (console >= 0 && console < ms) ms = console;
    if (key_waiting && ms > kCarrierLookMs) ms = kCarrierLookMs;
    if (left < ms) ms = left;
    WaitForInput(line, ConsolePollFd(), static_cast<int>(ms));
  }
}

}  // namespace

void Sleep(std::chrono::milliseconds duration) {
  SuperviseUntil(MonotonicMs() + RealMs(duration.count()), false, nullptr);
}

PageAnswer PageSysop(std::string_view reason, const PageOptions& options) {
  std::string shown(reason);
  for (char& c : shown) c = ShownControl(c);
  const Text message = Text(" Page: ") + Text(shown);
  session_info::LogText("Paged the sysop: " + shown);
  Drop().SetChatRequested(true);
  UpdateStatusLine();
  ShowStatusMessage(message);
  const int64_t until = MonotonicMs() + RealMs(options.wait.count());
  for (;;) {
    ConsoleBell();
    const int64_t ring = MonotonicMs() + RealMs(kRingEveryMs);
    if (SuperviseUntil(ring < until ? ring : until, true, &message)) return PageAnswer::Chatted;
    if (MonotonicMs() >= until) return PageAnswer::TimedOut;
  }
}

void AddMinutes(int minutes) {
  ChangeSecondsAllowed(static_cast<int64_t>(minutes) * 60);
}

}  // namespace orv::api
