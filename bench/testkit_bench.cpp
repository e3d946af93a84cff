// A scripted session through the door test kit (start, type, read the
// screen, hang up) beside the same session played by hand on a socket pair:
// the one-liners wall both times, on a DOOR.SYS and a line without telnet,
// the kit's cost as the ratio of the two.
//
//   testkit_bench [--rounds N] [--door ONELINERS]
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "orvane/testing.h"

namespace orv::bench {
namespace {

constexpr char kClock[] = "2027-01-04T12:00:00";

// The session through the kit; seconds from the start to the door's end.
double Scripted(const std::string& door) {
  const double start = NowSeconds();
  testing::DoorRun run(
      door, {.caller = {.name = "Ada"}, .format = testing::DropFormat::DoorSys, .clock = kClock});
  run.WaitFor("Your line, Ada:");
  run.Type("hello");
  run.WaitFor("hello");
  if (run.Screen().Text().empty()) std::abort();
  run.Hangup();
  run.WaitForExit();
  return NowSeconds() - start;
}

// The same session by hand: the drop file written once, the door started on
// a socket pair, read until the prompt and the echo, the line closed.
double ByHand(const std::string& door, const std::string& dir) {
  int ends[2];
  // The caller's end stays out of the door, or it never sees the hang-up.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return -1;
  std::ofstream(dir + "/DOOR.SYS", std::ios::binary)
      << testing::DropFileText(testing::DropFormat::DoorSys, {.name = "Ada"}, {});
  SpawnOptions o;
  o.args = {"--dropfile", dir + "/DOOR.SYS", "1"};
  o.env = {{"ORVANE_CONSOLE", "none"},
           {"TZ", "UTC"},
           {"ORVANE_CLOCK", kClock},
           {"ORVANE_COM1", "fd:" + std::to_string(ends[1])}};
  o.cwd = dir;
  o.keep_fds = {ends[1]};
  const Spawned s = Spawn(door, o);
  close(ends[1]);
  bool ok = WaitForText(ends[0], "Your line, Ada:", 10);
  ok = ok && send(ends[0], "hello", 5, MSG_NOSIGNAL) == 5 && WaitForText(ends[0], "hello", 10);
  close(ends[0]);
  const Ended e = Reap(s);
  for (const char* file : {"/ONELINER.TXT", "/ORVSTORE.DB", "/ORVSTORE.DB-wal", "/ORVSTORE.DB-shm"})
    std::filesystem::remove(dir + file);
  return ok ? e.wall : -1;
}

std::string Fmt(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace
}  // namespace orv::bench

int main(int argc, char** argv) {
  using namespace orv::bench;
  int rounds = 5;
  std::string door = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "oneliners";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc) rounds = std::atoi(argv[++i]);
    if (a == "--door" && i + 1 < argc) door = argv[++i];
  }
  char dir[] = "/tmp/testkit-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  std::vector<double> kit, hand;
  for (int i = 0; i < rounds; ++i) {
    kit.push_back(Scripted(door));
    hand.push_back(ByHand(door, dir));
  }
  std::filesystem::remove_all(dir);
  const double k = Median(kit), h = Median(hand);
  std::printf(
      "| a scripted session through the door test kit (start, type, read the screen, hang up), "
      "against the same session by hand on a socket pair | %s | %s | %s |\n",
      Fmt("%.2f ms", k * 1e3).c_str(), Fmt("%.2f ms", h * 1e3).c_str(),
      h > 0 ? Fmt("%.2f x", k / h).c_str() : "-");
  return 0;
}
