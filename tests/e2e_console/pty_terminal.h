// A pseudo-terminal standing in for the sysop's terminal: the door draws into
// it (ORVANE_CONSOLE = its slave) and the test types keys into it.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/board.h"

namespace orv::test {

class PtyTerminal {
 public:
  explicit PtyTerminal(int rows = 25, int columns = 80);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  bool Ok() const { return master_ >= 0; }
  const std::string& SlavePath() const { return slave_path_; }
  // Bytes as the terminal sends them (e.g. ESC "x" for Alt-X).
  void Type(const std::string& keys);
  // Drains the door's drawing until `needle` has been drawn or the time is up.
  bool WaitFor(const std::string& needle, int timeout_ms);
  // Drains the drawing for `ms` milliseconds (keeps the door from blocking).
  void Drain(int ms);
  const std::string& Drawn() const { return drawn_; }
  // The sysop closes the terminal: both ends go, the door's end hangs up.
  void Close();

 private:
  int master_ = -1;
  int slave_ = -1;  // held so the terminal exists before the door opens it
  std::string slave_path_;
  std::string drawn_;
};

// Runs the door on `board` with `terminal` as its console, in a thread of the
// test: `script` types while the door runs; afterwards the drawing is drained
// until the door ends, so it never blocks on a full terminal.
template <typename Script>
RunResult RunOnTerminal(const TestBoard& board, PtyTerminal& terminal,
                        std::vector<std::string> args, std::map<std::string, std::string> extra_env,
                        Script script) {
  extra_env["ORVANE_CONSOLE"] = terminal.SlavePath();
  std::atomic<bool> done{false};
  RunResult result;
  std::thread door([&] {
    result = board.Run(args, extra_env);
    done = true;
  });
  script();
  while (!done) terminal.Drain(20);
  door.join();
  terminal.Drain(0);
  return result;
}

}  // namespace orv::test
