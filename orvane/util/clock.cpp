/*
 * Keeps one clock for the whole process, counting local wall time as if it were UTC. The first
 * look takes its setting from ORVANE_CLOCK or falls back to the system's time, unless a mode was
 * set before. Each reading is then worked out from the mode, and delays and steps act on the same
 * state.
 */
#include "orvane/util/clock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "orvane/util/testing.h"

namespace orv {
namespace {

enum class Mode { kUnset, kReal, kRunning, kManual };

// While running, the time is start_epoch_ms plus the scaled real time since start_real_ms, plus
// the step file's seconds. In manual mode start_epoch_ms alone is the current time.
struct ClockState {
  Mode mode = Mode::kUnset;
  int64_t start_epoch_ms = 0;  // clock time at the start, as naive epoch ms
  int64_t start_real_ms = 0;   // monotonic ms at the start
  double speed = 1.0;
  std::string step_file;  // "@PATH": seconds a test has stepped the clock
};

ClockState& State() {
  static ClockState state;
  return state;
}

std::tm BrokenDown(const ClockTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  return tm;
}

// timegm applies no zone, and FromEpochMs undoes it with gmtime_r, so local fields come back as
// they went in. mktime here would shift them by the zone.
int64_t ToEpochMs(const ClockTime& t) {
  std::tm tm = BrokenDown(t);
  return static_cast<int64_t>(timegm(&tm)) * 1000 + t.millisecond;
}

ClockTime FromEpochMs(int64_t ms) {
  auto secs = static_cast<time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  ClockTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.millisecond = static_cast<int>(ms % 1000);
  return t;
}

// The most a step file may move the clock: a century.
constexpr long long kMostStepSeconds = 100LL * 366 * 24 * 3600;

// The seconds written in the step file; none while it is missing, unread or
// out of range. Read at every look, so a step from outside counts at once;
// anything but a plain file (a FIFO, a device) is never waited on.
int64_t SteppedMs(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  struct stat st {};
  char buf[32];
  // One byte of the buffer is held back for the terminator that strtoll needs.
  const ssize_t n = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? read(fd, buf, sizeof buf - 1) : -1;
  close(fd);
  if (n <= 0) return 0;
  buf[n] = '\0';
  char* end = nullptr;
  const long long seconds = std::strtoll(buf, &end, 10);
  // No digits, zero and negative values all count as no step. Text after the digits, such as a
  // newline, is ignored. The upper bound also keeps the multiplication by 1000 from overflowing.
  if (end == buf || seconds <= 0 || seconds > kMostStepSeconds) return 0;
  return static_cast<int64_t>(seconds) * 1000;
}

void EnsureConfigured() {
  ClockState& s = State();
  if (s.mode != Mode::kUnset) return;
  const char* env = std::getenv("ORVANE_CLOCK");
  // A refused setting leaves the mode unset, so it is settled as real here and the environment is
  // not read again until a reset.
  if (env == nullptr || !ClockConfigure(env)) s.mode = Mode::kReal;
}

int64_t ClockEpochMs() {
  EnsureConfigured();
  ClockState& s = State();
  switch (s.mode) {
    case Mode::kRunning:
      // At speed 60, half a real second moves the clock 30 seconds. The step is added after
      // scaling, so 60 in the file is one clock minute at any speed.
      return s.start_epoch_ms +
             static_cast<int64_t>(static_cast<double>(MonotonicMs() - s.start_real_ms) * s.speed) +
             (s.step_file.empty() ? 0 : SteppedMs(s.step_file));
    case Mode::kManual:
      return s.start_epoch_ms;
    default: {
      auto now = std::chrono::system_clock::now();
      time_t secs = std::chrono::system_clock::to_time_t(now);
      std::tm local{};
      localtime_r(&secs, &local);
      int64_t ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
          1000;
      // The local fields go through timegm to give the same zoneless count as the other modes.
      return static_cast<int64_t>(timegm(&local)) * 1000 + ms;
    }
  }
}

}  // namespace

int64_t MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

ClockTime ClockNow() {
  return FromEpochMs(ClockEpochMs());
}

int64_t ClockUtcSeconds() {
  // The clock's fields are local time, so mktime has to turn them into true UTC seconds;
  // ClockEpochMs would be off by the zone.
  std::tm tm = BrokenDown(ClockNow());
  tm.tm_isdst = -1;  // the zone's own rules decide summer time
  return static_cast<int64_t>(mktime(&tm));
}

bool ClockManual() {
  EnsureConfigured();
  return State().mode == Mode::kManual;
}

bool ClockStepped() {
  EnsureConfigured();
  return State().mode == Mode::kRunning && !State().step_file.empty();
}

double ClockSpeed() {
  EnsureConfigured();
  return State().mode == Mode::kRunning ? State().speed : 1.0;
}

void ClockDelay(int ms) {
  if (ms <= 0) return;
  EnsureConfigured();
  ClockState& s = State();
  if (s.mode == Mode::kManual) {
    s.start_epoch_ms += ms;
    return;
  }
  // At speed 10 a delay of 500 ms sleeps 50 ms. Sleeping in microseconds keeps the fraction of
  // short delays: 1 ms at speed 4 is 250.
  double real = ms / ClockSpeed();
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(real * 1000.0)));
}

bool ClockConfigure(std::string_view setting) {
  std::string text(setting);
  ClockTime t;
  char sep = 0;
  int consumed = 0;
  // %n is not counted among the 7 conversions; it records where the optional suffix starts.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &t.year, &t.month, &t.day, &sep,
                  &t.hour, &t.minute, &t.second, &consumed) != 7 ||
      (sep != 'T' && sep != ' ')) {
    return false;
  }
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
      t.second > 59) {
    return false;
  }
  double speed = 1.0;
  std::string rest = text.substr(static_cast<size_t>(consumed));
  std::string step_file;
  // The path is cut off first, so it may itself hold a '*': "*4@/tmp/s" leaves "*4" as the speed
  // and "/tmp/s" as the file.
  if (const size_t at = rest.find('@'); at != std::string::npos) {
    step_file = rest.substr(at + 1);
    rest.erase(at);
    if (step_file.empty()) return false;
  }
  if (!rest.empty()) {
    char* end = nullptr;
    if (rest[0] != '*') return false;
    speed = std::strtod(rest.c_str() + 1, &end);
    // Written as !(speed > 0) so that NaN is refused too.
    if (end == rest.c_str() + 1 || *end != '\0' || !(speed > 0) || !std::isfinite(speed)) {
      return false;
    }
  }
  // The state is written once all checks have passed, so a refused setting leaves the clock as it
  // was.
  ClockState& s = State();
  s.mode = Mode::kRunning;
  s.start_epoch_ms = ToEpochMs(t);
  s.start_real_ms = MonotonicMs();
  s.speed = speed;
  s.step_file = std::move(step_file);
  return true;
}

void ClockReset() {
  State() = ClockState{};
}

void ClockSetManual(const ClockTime& start) {
  ClockState& s = State();
  s.mode = Mode::kManual;
  s.start_epoch_ms = ToEpochMs(start);
}

void ClockAdvance(int64_t ms) {
  EnsureConfigured();
  ClockState& s = State();
  // The real clock cannot be moved: in that mode the call does nothing.
  if (s.mode == Mode::kManual) {
    s.start_epoch_ms += ms;
  } else if (s.mode == Mode::kRunning) {
    s.start_epoch_ms += ms;
  }
}

}  // namespace orv
