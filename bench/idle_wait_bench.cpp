// Processor time of a door waiting at its press-a-key prompt: the real door on
// a board, the sysop's console a pseudo-terminal (or none), no key for ten
// seconds; or the same ten seconds in a line chat the sysop opened with F1 at
// the prompt, nobody typing. Reported as a share of one core; the wait must
// sleep, not spin.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "lastcall/caller_records.h"
#include "tests/support/board.h"
#include "tests/support/pty.h"
#include "orvane/util/time_text.h"

namespace {

using orv::test::OpenPtyPair;
using orv::test::PtyPair;
using orv::test::RunOptions;
using orv::test::TestBoard;

constexpr int kWaitMs = 10000;

double ChildCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void IdleWait(benchmark::State& state) {
  const bool with_terminal = state.range(0) != 0;
  const bool in_chat = with_terminal && state.range(1) != 0;
  TestBoard board;
  // The door runs on the real clock: its time counts from now.
  board.drop.SetTimeLeftBase(orv::TimeText());
  board.Write();
  orv::NodeStatsRecord stats;
  board.AppendRecord("BBS1.DAT", stats);
  board.WriteText("LASTCALL.DAT", "");

  int master = -1;
  int slave = -1;
  RunOptions options;
  options.env = board.Env();
  options.env.erase("ORVANE_CLOCK");  // the real clock: the idle limit is minutes away
  options.args = {"1"};
  options.cwd = board.dir.Path();
  options.timeout_ms = kWaitMs;  // the door is stopped after the wait
  if (with_terminal) {
    PtyPair pty;
    if (!OpenPtyPair(25, 80, &pty)) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    master = pty.master;
    slave = pty.slave;
    const std::string path = pty.slave_path;
    options.env["ORVANE_CONSOLE"] = path;
  }

  for (auto _ : state) {
    const double cpu_before = ChildCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> done{false};
    std::thread door([&] {
      orv::test::RunProgram(ORV_LASTCALL_BIN, options);
      done = true;
    });
    // Keep the terminal drained, as the sysop's terminal would; for the chat,
    // press F1 once the prompt is drawn.
    std::string drawn;
    bool chat_started = !in_chat;
    while (!done) {
      if (master < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        char buf[8192];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!chat_started && n > 0) {
          drawn.append(buf, static_cast<size_t>(n));
          if (drawn.find("continue") != std::string::npos) {
            chat_started = write(master, "\x1bOP", 3) == 3;
          }
        }
      }
    }
    door.join();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ChildCpuSeconds() - cpu_before;
    // A chat writes the node file as it starts; the prompt alone does not.
    if (!chat_started || (in_chat && !orv::test::PathExists(board.Path("NODE.1")))) {
      state.SkipWithError("the chat was never started");
      break;
    }
    if (wall < kWaitMs / 1000.0 * 0.9) {
      state.SkipWithError("the door did not wait at its prompt");
      break;
    }
    state.SetIterationTime(wall);
    state.counters["cpu_share_percent"] = 100.0 * cpu / wall;
    state.counters["cpu_ms"] = cpu * 1000.0;
  }
  if (slave >= 0) close(slave);
  if (master >= 0) close(master);
}

BENCHMARK(IdleWait)
    ->ArgNames({"terminal", "chat"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
