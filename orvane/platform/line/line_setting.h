// What an ORVANE_COM<n> value names: a backend and its options.
#pragma once

#include <string>
#include <string_view>

namespace orv {

enum class LineKind { kStdio, kFd, kTty, kTcp };

struct LineSetting {
  LineKind kind = LineKind::kStdio;
  int fd = -1;       // fd:N
  std::string path;  // tty:PATH
  std::string host;  // tcp:HOST:PORT
  std::string port;
  bool telnet = false;
  bool utf8 = false;
};

// "stdio", "fd:N", "tty:PATH", "tcp:HOST:PORT", each optionally followed by
// ",telnet" and ",utf8". False with the reason when the value does not parse.
bool ParseLineSetting(std::string_view value, LineSetting* setting, std::string* why);

}  // namespace orv
