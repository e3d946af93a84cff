// The caller's side over the loopback: a TCP connection to a door served by
// socat, or a listener socat connects to, and bounded reads.
#pragma once

#include <string>
#include <thread>

#include "tests/support/process_runner.h"

namespace orv::test {

// A port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();
// A listener on 127.0.0.1 at a port of the system's choice; -1 on failure.
int ListenLoopback(int* port);
// Connects to 127.0.0.1:port, retrying while nothing listens yet, for up to
// `ms`; -1 when it never could.
int ConnectLoopback(int port, int ms);
// Accepts one connection within `ms`; -1 when none came.
int AcceptWithin(int listener, int ms);
// Reads into `got` until it holds `needle`, the peer closes, or `ms` pass.
bool ReadUntil(int fd, const std::string& needle, int ms, std::string* got);
// Reads into `got` until the peer closes; false when `ms` pass first.
bool ReadToEnd(int fd, int ms, std::string* got);
void SendAll(int fd, const std::string& bytes);

// A program run on a thread of its own while the test plays the caller.
class Background {
 public:
  Background(std::string program, RunOptions options);
  ~Background();
  // Waits for the program's end (bounded by its options' timeout).
  const RunResult& Wait();

 private:
  RunResult result_;
  bool joined_ = false;
  std::thread thread_;  // last: it starts once the members it writes exist
};

}  // namespace orv::test
