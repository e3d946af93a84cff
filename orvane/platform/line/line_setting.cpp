/*
 * Splits a setting at its first comma: the head picks the backend and fills its fields, and the
 * rest is a list of options that set flags. Nothing is opened here, so a value that parses may
 * still name a device or host that cannot be reached. After a false return the setting may be half
 * filled, so only the reason is of use.
 */
#include "orvane/platform/line/line_setting.h"

#include <cstdlib>

namespace orv {
namespace {

// Six digits at most keep the value at 999999 or less, so the int cannot overflow; a sign or a
// space fails.
bool ParseFd(std::string_view digits, int* fd) {
  if (digits.empty() || digits.size() > 6) return false;
  int v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *fd = v;
  return true;
}

}  // namespace

bool ParseLineSetting(std::string_view value, LineSetting* s, std::string* why) {
  *s = LineSetting{};
  std::string_view head = value;
  std::string_view options;
  if (size_t comma = value.find(','); comma != std::string_view::npos) {
    head = value.substr(0, comma);
    options = value.substr(comma + 1);
  }
  if (head == "stdio") {
    s->kind = LineKind::kStdio;
  } else if (head.starts_with("fd:")) {
    s->kind = LineKind::kFd;
    if (!ParseFd(head.substr(3), &s->fd)) {
      *why = "fd: needs a descriptor number";
      return false;
    }
  } else if (head.starts_with("tty:")) {
    s->kind = LineKind::kTty;
    s->path = std::string(head.substr(4));
    if (s->path.empty()) {
      *why = "tty: needs a device path";
      return false;
    }
  } else if (head.starts_with("tcp:")) {
    s->kind = LineKind::kTcp;
    std::string_view rest = head.substr(4);
    // The last colon splits, so an IPv6 host keeps its own: [::1]:23 gives [::1] and 23, and the
    // brackets come off below.
    size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == rest.size()) {
      *why = "tcp: needs HOST:PORT";
      return false;
    }
    s->host = std::string(rest.substr(0, colon));
    s->port = std::string(rest.substr(colon + 1));
    if (s->host.size() > 2 && s->host.front() == '[' && s->host.back() == ']') {
      s->host = s->host.substr(1, s->host.size() - 2);
    }
  } else {
    *why = "expected stdio, fd:N, tty:PATH or tcp:HOST:PORT";
    return false;
  }
  // A trailing comma is accepted, but an empty option between two commas is refused as unknown.
  while (!options.empty()) {
    size_t comma = options.find(',');
    std::string_view opt = options.substr(0, comma);
    options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
    if (opt == "telnet") {
      if (s->kind == LineKind::kTty) {
        *why = "telnet is for fd:, tcp: and stdio lines";
        return false;
      }
      s->telnet = true;
    } else if (opt == "utf8") {
      s->utf8 = true;
    } else {
      *why = "unknown option \"" + std::string(opt) + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace orv
