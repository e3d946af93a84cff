// The real door started in the background, so a test can act on it while it
// runs: send it a signal, close its terminal, take its line away.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/board.h"

namespace orv::test {

class DoorProcess {
 public:
  DoorProcess() = default;
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  // Runs the door on `board` (its environment, `extra_env` added; kUnset
  // removes) with cwd = the board. Standard output and error go to files of
  // `log_dir`; with `terminal` >= 0 (a pty's slave) the door's standard
  // streams are that terminal and it is the door's controlling terminal.
  bool Start(const TestBoard& board, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& extra_env, const std::vector<int>& keep_fds,
             const std::string& log_dir, int terminal = -1);
  void Signal(int sig) const;
  // Another door program than lastcall, for the doors of other tests.
  void SetProgram(const std::string& program) { program_ = program; }
  // Waits up to `timeout_ms` for the end; false when it is still running.
  bool Wait(int timeout_ms);
  // After the end: the exit code, or -1 when a signal killed it.
  int ExitCode() const { return exit_code_; }
  int KilledBy() const { return killed_by_; }
  std::string Err() const;
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int exit_code_ = -1;
  int killed_by_ = 0;
  std::string err_path_;
  std::string program_ = ORV_LASTCALL_BIN;
};

// Node 1 of a board with a caller on a socket pair: the door's end is handed
// to the door as its line, the caller's end stays with the test.
class SocketNodeTest : public ::testing::Test {
 protected:
  SocketNodeTest();
  ~SocketNodeTest() override;
  // Writes the board and starts the door on the line; the door's end is the
  // door's alone afterwards.
  void StartOnLine(const std::vector<std::string>& args,
                   std::map<std::string, std::string> env = {});
  int NodeFileStatus() const;

  TestBoard board_;
  TempDir logs_;
  DoorProcess door_;
  int door_end_ = -1;
  int caller_ = -1;
};

// The status field of the board's NODE.<node>; -1 when the file is missing
// or not one whole record.
int NodeFileStatusOf(const TestBoard& board, int node);

// Reads and drops what the door draws on a pty's master while it lives.
class Drain {
 public:
  explicit Drain(int fd);
  ~Drain();
  Drain(const Drain&) = delete;
  Drain& operator=(const Drain&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Reads from `fd` until `text` has arrived (true) or `timeout_ms` passed;
// what came is appended to `got`.
bool ReadUntil(int fd, const std::string& text, int timeout_ms, std::string* got);
// True when the far end of `fd` closes within `timeout_ms`; what came before
// is appended to `got`.
bool ReadsEnd(int fd, int timeout_ms, std::string* got);

}  // namespace orv::test
