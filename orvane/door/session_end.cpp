#include "orvane/door/session_end.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "orvane/doorkit/comm/com.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/shutdown.h"
#include "orvane/doorkit/core/signal_end.h"
#include "orvane/doorkit/files/node_status.h"
#include "orvane/doorkit/supervision/log.h"
#include "orvane/doorkit/supervision/output_wait.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/dos/process.h"
#include "orvane/door/testing.h"
#include "orvane/util/clock.h"
#include "orvane/util/strings.h"

namespace orv {
namespace {

struct EndState {
  bool begun = false;
  bool ended = false;
  int run_depth = 0;
  int output_depth = 0;
  int inputs_past_end = 0;
  int64_t last_look_ms = -1;
  EndReason reason = EndReason::Other;
  std::string reason_text;
  std::vector<std::function<void()>> on_end;
  SessionEnded last;
};

EndState& State() {
  static EndState state;
  return state;
}

struct ReasonWords {
  std::string_view words;
  bool prefix;
  EndReason reason;
};

// A prefix entry allows detail after its words, so "Runtime error 103" still gives RunError; the
// others must equal the whole text. The first match wins.
constexpr ReasonWords kReasonWords[] = {
    {"Lost carrier", false, EndReason::CarrierLost},
    {"Usertime expired", false, EndReason::TimeUp},
    {"User timeout", false, EndReason::Idle},
    {"Sysop hangup.", false, EndReason::SysopHangup},
    {"Sysop exit.", false, EndReason::SysopExit},
    {"User lockout.", false, EndReason::LockedOut},
    {"Forced logoff", false, EndReason::ForcedLogoff},
    {"Ended by signal", true, EndReason::Signal},
    {"Runtime error", true, EndReason::RunError},
    {"Door error", true, EndReason::DoorError},
};

// What a door's exception says may hold anything: a log line is one line,
// and standard error may be the sysop's terminal or the caller.
std::string Cleaned(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) c = ShownControl(c);
  return safe;
}

Text LogSafe(std::string_view text) {
  return Text(Cleaned(text));
}

void RunOnEnd() {
  // Taken out first: a handler that ends the session again must not run them
  // a second time.
  std::vector<std::function<void()>> handlers = std::move(State().on_end);
  State().on_end.clear();
  for (const std::function<void()>& fn : handlers) {
    try {
      fn();
    } catch (const SessionEnded&) {
      throw;  // a second end did all the end's work: on to Run
    } catch (const std::exception& e) {
      if (SessionBuilt()) WriteLog(LogSafe(std::string("OnEnd failed: ") + e.what()));
      std::fprintf(stderr, "door: OnEnd failed: %s\n", Cleaned(e.what()).c_str());
    } catch (...) {
      if (SessionBuilt()) WriteLog("OnEnd failed");
      std::fprintf(stderr, "door: OnEnd failed\n");
    }
  }
}

void Begin(const Text& reason) {
  EndState& s = State();
  if (s.ended) return;
  // The end that does the work names it, also when it came inside another.
  s.reason_text = std::string(reason.View());
  s.reason = TakeEndReason();
  if (s.begun) return;
  s.begun = true;
  RunOnEnd();
}

[[noreturn]] void Unwind(int code) {
  EndState& s = State();
  // Once an end has done its work, every later one is that end again: the
  // log and the exit code keep to one reason.
  if (s.ended) throw s.last;
  if (!s.begun) {
    s.begun = true;
    s.reason = TakeEndReason();
    RunOnEnd();
  }
  s.ended = true;
  s.last.exit_code = code & 0xFF;
  s.last.text = s.reason_text.empty() ? std::string("Terminate") : s.reason_text;
  s.last.reason = s.reason;
  throw s.last;
}

}  // namespace

const char* EndReasonName(EndReason reason) {
  switch (reason) {
    case EndReason::CarrierLost:
      return "Lost carrier";
    case EndReason::TimeUp:
      return "Time up";
    case EndReason::Idle:
      return "Idle";
    case EndReason::SysopHangup:
      return "Sysop hangup";
    case EndReason::SysopExit:
      return "Sysop exit";
    case EndReason::LockedOut:
      return "Locked out";
    case EndReason::ForcedLogoff:
      return "Forced logoff";
    case EndReason::Signal:
      return "Signal";
    case EndReason::RunError:
      return "Runtime error";
    case EndReason::DoorError:
      return "Door error";
    case EndReason::Other:
      return "Other";
  }
  return "?";
}

namespace session_end {

void Arm() {
  SetSessionEndHooks({Begin, Unwind});
}

void Disarm() {
  SetSessionEndHooks({});
}

RunScope::RunScope() {
  if (State().run_depth++ == 0) Arm();
}

RunScope::~RunScope() {
  if (--State().run_depth == 0) Disarm();
}

bool InRun() {
  return State().run_depth > 0;
}

void EndOnReturn() {
  if (!State().begun) EndSessionOnSignal();
}

bool InputAfterEnd() {
  EndState& s = State();
  if (!s.ended) return false;
  if (s.run_depth == 0 || std::uncaught_exceptions() > 0) return true;
  if (++s.inputs_past_end > 1) {
    // The door caught the end and asks again: it would wait on nothing for
    // ever, holding the node. The kit is closed already.
    std::fprintf(stderr, "door: input after the session ended (%s): exit %d\n",
                 Cleaned(s.last.text).c_str(), s.last.exit_code);
    std::fflush(nullptr);
    std::_Exit(s.last.exit_code);
  }
  throw s.last;
}

OutputScope::OutputScope() {
  ++State().output_depth;
}

OutputScope::~OutputScope() {
  --State().output_depth;
}

void OutputScope::Supervise() {
  EndState& s = State();
  if (s.run_depth == 0 || s.begun || s.output_depth != 1 || !SessionBuilt()) return;
  // As often as a wait looks, in the clock's time: a fast clock looks sooner.
  const double speed = ClockSpeed();
  const int64_t every = speed > 1 ? static_cast<int64_t>(100 / speed) : 100;
  const int64_t now = MonotonicMs();
  if (s.last_look_ms >= 0 && now - s.last_look_ms < every) return;
  s.last_look_ms = now;
  SuperviseOutputWait();
}

void AddOnEnd(std::function<void()> fn) {
  // An empty function is dropped, since calling it would throw std::bad_function_call.
  if (fn) State().on_end.push_back(std::move(fn));
}

bool Ended() {
  return State().ended;
}

const SessionEnded& LastEnd() {
  return State().last;
}

EndReason ReasonFromText(const std::string& text) {
  for (const ReasonWords& w : kReasonWords) {
    if (w.prefix ? text.starts_with(w.words) : text == w.words) return w.reason;
  }
  return EndReason::Other;
}

void EndOnDoorError(const std::string& what) {
  const Text reason = "Door error";
  SetEndReason(EndReason::DoorError);
  SessionEndBegins(reason);
  // Without a console the local screen line reaches standard error itself.
  const bool echo_needed = ConsoleDrawn() || !SessionBuilt();
  if (SessionBuilt()) {
    WriteLog(LogSafe("Door error: " + what));
    WriteNodeStatus(0, Text());
    ComPurgeInput();
    DoorClose();
    LocalMessageLine(Text("\xFE ") + LogSafe("Door error: " + what));
  }
  try {
    Terminate(1);
  } catch (const SessionEnded&) {
    if (echo_needed) std::fprintf(stderr, "Door error: %s\n", Cleaned(what).c_str());
    throw;
  }
}

void ThrowEnded() {
  throw State().last;
}

void ResetForTests() {
  Disarm();
  State() = EndState{};
}

}  // namespace session_end
}  // namespace orv
