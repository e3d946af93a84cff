// What the install tests share: a tool run to its end, and a caller that
// answers the key prompt.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process_runner.h"

namespace orv::test {

// A build tool or program of the install run to its end; installs and builds
// take their time on a loaded machine.
inline RunResult Tool(const std::string& program, std::vector<std::string> args,
                      std::map<std::string, std::string> env = {}) {
  RunOptions o;
  o.args = std::move(args);
  o.env = std::move(env);
  o.timeout_ms = 180000;
  return RunProgram(program, o);
}

// A caller on a socket pair that reads what the door sends and answers the
// first key prompt with a space; every wait is bounded, and the door's end
// closing ends the read.
struct KeyPromptCaller {
  int ends[2] = {-1, -1};
  std::string received;
  std::thread thread;

  KeyPromptCaller() {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) ends[0] = ends[1] = -1;
  }
  KeyPromptCaller(const KeyPromptCaller&) = delete;
  KeyPromptCaller& operator=(const KeyPromptCaller&) = delete;
  ~KeyPromptCaller() {
    Join();
    for (int fd : ends) {
      if (fd >= 0) close(fd);
    }
  }
  void Start() {
    thread = std::thread([this] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      bool keyed = false;
      char buffer[4096];
      while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{ends[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(ends[0], buffer, sizeof buffer);
        if (n <= 0) break;
        received.append(buffer, static_cast<size_t>(n));
        if (!keyed && received.find("Press any key") != std::string::npos) {
          keyed = write(ends[0], " ", 1) == 1;
        }
      }
    });
  }
  // The door's end, once the door has it.
  void DoorHasIt() {
    close(ends[1]);
    ends[1] = -1;
  }
  void Join() {
    if (thread.joinable()) thread.join();
  }
};

}  // namespace orv::test
