// The real door, timed from outside as a board runs it, each figure beside a
// reference run in the same rounds: the listing to a socket-pair caller
// against `cat` of the same bytes, the listing on a pipe or a terminal
// against the socket line, start-up against /bin/true, long call logs
// against short ones, and the processor time of doors waiting for a key.
// Prints one table row per figure: figure | door | reference | ratio.
//
//   door_bench [--rounds N] [--door PATH] [--api-door PATH] [--print-lines N] [FIGURE...]
//   (no figure: all of them)
#include <poll.h>
#include <sys/socket.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "bench/bench_support.h"
#include "bench/bench_texts.h"
#include "lastcall/caller_records.h"
#include "orvane/util/time_text.h"
#include "tests/support/board.h"
#include "tests/support/pty.h"

namespace {

using namespace orv::bench;
using orv::LastCallerRecord;
using orv::test::TestBoard;

int g_rounds = 5;
// The door binary measured; --door names another (an older build, say).
std::string g_door = ORV_LASTCALL_BIN;
// A door on the door API built against an install (--api-door): the example.
std::string g_api_door;

// A call log of `records` calls, written in large blocks.
void WriteCallLog(const TestBoard& board, int records) {
  orv::bench::WriteCallLog(board.Path("LASTCALL.DAT"), records, "Somewhere, Someland");
}

// A board of node 1 with a caller on COM1 (driver 1 FOSSIL, 2 UART).
struct Board {
  TestBoard board;
  explicit Board(int comm_type, int records, bool real_clock = false) {
    board.config.SetPortNumber(1);
    board.config.SetBaudRate(38400);
    board.config.SetDataBits(8);
    board.config.SetParity('N');
    board.config.SetStopBits(1);
    board.config.SetCommType(static_cast<uint8_t>(comm_type));
    // The door runs on the real clock when it waits: its time counts from now.
    if (real_clock) board.drop.SetTimeLeftBase(orv::TimeText());
    board.Write();
    board.WriteText("BBS1.DAT", std::string(orv::NodeStatsRecord::kSize, '\0'));
    WriteCallLog(board, records);
  }
  SpawnOptions Options(int line_fd, std::vector<std::string> args, bool real_clock = false) const {
    SpawnOptions o;
    o.env = board.Env();
    if (real_clock) o.env.erase("ORVANE_CLOCK");
    o.env.erase("ORVANE_SCREEN_DUMP");
    o.env["ORVANE_CONSOLE"] = "none";
    o.env["ORVANE_COM1"] = "fd:" + std::to_string(line_fd);
    o.args = std::move(args);
    o.cwd = board.dir.Path();
    o.keep_fds = {line_fd};
    return o;
  }
};

struct LineRun {
  Ended end;
  size_t bytes = 0;
  double first_byte = 0;  // seconds from the start to the first byte
  std::string received;
};

// Runs `program` with a caller on a socket pair whose key is already waiting;
// the caller reads until the line closes.
LineRun RunOnLine(const std::string& program, const std::function<SpawnOptions(int)>& options,
                  bool keep_bytes = false, bool line_is_stdout = false) {
  SocketPair pair;
  (void)!write(pair.peer, "\r", 1);
  SpawnOptions o = options(pair.door);
  if (line_is_stdout) o.stdout_fd = pair.door;
  const Spawned s = Spawn(program, o);
  pair.CloseDoorEnd();
  LineRun run;
  char buf[65536];
  for (ssize_t n; (n = read(pair.peer, buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (run.bytes == 0) {
      run.first_byte = NowSeconds() - s.started;
      // A UART driver empties the receive register as it opens the port, so
      // the key sent before may be gone: one more once the door speaks (a
      // key left over is never read). A short listing may have ended and
      // closed the line already: no SIGPIPE for that key.
      (void)!send(pair.peer, "\r", 1, MSG_NOSIGNAL);
    }
    run.bytes += static_cast<size_t>(n);
    if (keep_bytes) run.received.append(buf, static_cast<size_t>(n));
  }
  run.end = Reap(s);
  return run;
}

void Row(const std::string& figure, const std::string& door, const std::string& reference,
         const std::string& ratio) {
  std::printf("| %s | %s | %s | %s |\n", figure.c_str(), door.c_str(), reference.c_str(),
              ratio.c_str());
  std::fflush(stdout);
}

std::string Fmt(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// Profiling (ORV_BENCH_WRAP set): one run of the door under the given
// command, nothing timed.
bool ProfileRun(const std::function<void()>& run) {
  const char* wrap = std::getenv("ORV_BENCH_WRAP");
  if (wrap == nullptr) return false;
  for (const char* p = wrap; *p;) {
    const char* e = std::strchr(p, ' ');
    const size_t n = e ? static_cast<size_t>(e - p) : std::strlen(p);
    if (n) WrapCommand().emplace_back(p, n);
    p += n + (e ? 1 : 0);
  }
  run();
  WrapCommand().clear();
  return true;
}

bool ProfileOnce(const std::function<SpawnOptions(int)>& door,
                 const std::string& program = g_door) {
  return ProfileRun([&] { RunOnLine(program, door); });
}

// The door's rounds beside `cat` of the bytes it sent (in `bytes_file`) into
// a socket pair, in the same rounds: the medians of both, seconds.
std::pair<double, double> AgainstCat(const std::string& program,
                                     const std::function<SpawnOptions(int)>& door,
                                     const std::string& bytes_file) {
  auto cat = [&](int) {
    SpawnOptions o;
    o.args = {bytes_file};
    return o;
  };
  std::vector<double> door_t, cat_t;
  for (int i = 0; i < g_rounds; ++i) {
    door_t.push_back(RunOnLine(program, door).end.wall);
    cat_t.push_back(RunOnLine("/bin/cat", cat, false, true).end.wall);
  }
  return {Median(door_t), Median(cat_t)};
}

void ListingThroughput(int comm_type, const char* figure) {
  constexpr int kCalls = 30000;
  Board b(comm_type, kCalls + kCalls / 15 + 16);
  auto door = [&](int fd) { return b.Options(fd, {"1", std::to_string(kCalls)}); };
  if (ProfileOnce(door)) return;
  const LineRun sample = RunOnLine(g_door, door, true);
  const std::string bytes_file = b.board.Path("listing.bytes");
  orv::test::WriteFile(bytes_file, sample.received);
  const auto [d, c] = AgainstCat(g_door, door, bytes_file);
  const double mb = static_cast<double>(sample.bytes) / 1e6;
  Row(figure, Fmt("%.1f MB/s", mb / d), Fmt("%.0f MB/s", mb / c), Fmt("%.3f x", c / d));
}

// The benchmark door on the door API (print_door.cpp): the one beside
// door_bench, or with --door the one beside that door.
std::string PrintDoor() {
  std::string path = g_door;
  if (g_door == ORV_LASTCALL_BIN) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string("./");
  }
  return path.substr(0, path.rfind('/') + 1) + "print_door";
}

// 200,000 PrintLn lines with arguments from a door on the API to a
// socket-pair caller, against `cat` of the same bytes; with the heap
// allocations a line the door counted after its first thousand lines.
// Lines of the print figure; --print-lines sets another count (two counts
// under callgrind give the instructions of one line).
int g_print_lines = 200000;

void PrintThroughput() {
  const int kLines = g_print_lines;
  const std::string program = PrintDoor();
  const char* figure =
      "200,000 `PrintLn` lines with arguments from a door on the API to a socket-pair peer, "
      "against `cat` of the same bytes";
  if (access(program.c_str(), X_OK) != 0) {
    // An older build without the benchmark door.
    Row(figure, "did not run: no " + program, "-", "-");
    return;
  }
  Board b(1, 0);
  auto door = [&](int fd) { return b.Options(fd, {"1", std::to_string(kLines)}); };
  const std::string saved_door = g_door;
  g_door = program;
  const bool profiled = ProfileOnce(door);
  g_door = saved_door;
  if (profiled) return;
  const LineRun sample = RunOnLine(program, door, true);
  const std::string bytes_file = b.board.Path("print.bytes");
  orv::test::WriteFile(bytes_file, sample.received);
  std::ifstream counted(b.board.Path("PRINT.ALLOCS"));
  double allocations = -1, lines = 0;
  counted >> allocations >> lines;
  const auto [d, c] = AgainstCat(program, door, bytes_file);
  const double mb = static_cast<double>(sample.bytes) / 1e6;
  const std::string heap = allocations < 0 || lines <= 0
                               ? std::string("allocations not counted")
                               : Fmt("%.2f heap allocations a line", allocations / lines);
  Row(figure, Fmt("%.1f MB/s", mb / d) + ", " + heap, Fmt("%.0f MB/s", mb / c),
      Fmt("%.3f x", c / d));
}

// The door with its line on its standard streams (ORVANE_COM1=stdio): a
// pipe each way, or a pseudo-terminal as both; the caller's key waits before
// it starts and one more goes at its first byte, as on the socket line. The
// caller reads until the door's end closes its side. Seconds from the start
// to the exit, 0 when it could not run.
double RunOnStream(const Board& b, int calls, bool terminal, size_t* bytes = nullptr) {
  SpawnOptions o = b.Options(-1, {"1", std::to_string(calls)});
  o.env["ORVANE_COM1"] = "stdio";
  o.keep_fds.clear();
  int key = -1, out = -1, in_r = -1, out_w = -1;
  orv::test::PtyPair pty;
  if (terminal) {
    if (!orv::test::OpenPtyPair(25, 80, &pty)) return 0;
    key = out = pty.master;
    o.stdin_fd = o.stdout_fd = pty.slave;
  } else {
    int in[2], to[2];
    if (pipe(in) != 0) return 0;
    if (pipe(to) != 0) {
      close(in[0]);
      close(in[1]);
      return 0;
    }
    in_r = in[0];
    key = in[1];
    out = to[0];
    out_w = to[1];
    o.stdin_fd = in_r;
    o.stdout_fd = out_w;
  }
  (void)!write(key, "\r", 1);
  const Spawned s = Spawn(g_door, o);
  // Only the door holds its ends now: the caller's read ends with it.
  if (terminal) {
    close(pty.slave);
  } else {
    close(in_r);
    close(out_w);
  }
  size_t got = 0;
  char buf[65536];
  for (ssize_t n; (n = read(out, buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;  // a terminal whose other side closed reads EIO
    }
    if (got == 0) (void)!write(key, "\r", 1);
    got += static_cast<size_t>(n);
  }
  const Ended end = Reap(s);
  if (terminal) {
    close(pty.master);
  } else {
    close(key);
    close(out);
  }
  if (bytes != nullptr) *bytes = got;
  return end.wall;
}

// The listing on a pipe or a terminal (FOSSIL), against the same door on a
// socket-pair line; the ratio is the socket's time over the stream's.
void StreamListing(bool terminal) {
  constexpr int kCalls = 30000;
  Board b(1, kCalls + kCalls / 15 + 16);
  const char* figure = terminal ? "the listing on a terminal (`stdio`), against the socket line"
                                : "the listing on a pipe (`stdio`), against the socket line";
  auto line = [&](int fd) { return b.Options(fd, {"1", std::to_string(kCalls)}); };
  if (ProfileRun([&] { RunOnStream(b, kCalls, terminal); })) return;
  size_t bytes = 0;
  if (RunOnStream(b, kCalls, terminal, &bytes) == 0 || bytes == 0) {
    Row(figure, "did not run", "-", "-");
    return;
  }
  std::vector<double> stream_t, line_t;
  for (int i = 0; i < g_rounds; ++i) {
    stream_t.push_back(RunOnStream(b, kCalls, terminal));
    line_t.push_back(RunOnLine(g_door, line).end.wall);
  }
  const double mb = static_cast<double>(bytes) / 1e6;
  const double d = Median(stream_t), r = Median(line_t);
  Row(figure, Fmt("%.1f MB/s", mb / d), Fmt("%.1f MB/s", mb / r), Fmt("%.2f x", r / d));
}

void Startup() {
  Board b(1, 10);
  auto door = [&](int fd) { return b.Options(fd, {"1", "10"}); };
  if (ProfileOnce(door)) return;
  auto truth = [&](int) { return SpawnOptions{}; };
  std::vector<double> door_t, true_t;
  // A few milliseconds a run, easily stretched on a busy machine: more rounds.
  for (int i = 0; i < g_rounds * 5; ++i) {
    door_t.push_back(RunOnLine(g_door, door).first_byte);
    true_t.push_back(RunOnLine("/bin/true", truth).end.wall);
  }
  const double d = Median(door_t), t = Median(true_t);
  Row("start-up to the first byte sent, against `/bin/true`", Fmt("%.2f ms", d * 1e3),
      Fmt("%.2f ms", t * 1e3), Fmt("%.1f x", d / t));
}

double FirstByteOf(const std::string& program, const std::function<SpawnOptions(int)>& door) {
  return RunOnLine(program, door).first_byte;
}

// Median time to the first byte of `door` over the start-up rounds.
double FirstByte(const std::function<SpawnOptions(int)>& door, int rounds) {
  std::vector<double> t;
  for (int i = 0; i < rounds; ++i) t.push_back(FirstByteOf(g_door, door));
  return Median(t);
}

// Node 1 of a 225-node board adds up every node's totals file from its own
// on; node 225 reads only its own. Both start to the first byte, alternated.
void ManyNodes() {
  constexpr int kNodes = 225;
  Board b(1, 10);
  b.board.config.SetNodeCount(kNodes);
  for (int n = 1; n <= kNodes; ++n) {
    b.board.node = n;
    b.board.drop.SetDropNodeNumber(static_cast<uint8_t>(n));
    b.board.Write();
    b.board.WriteText("BBS" + std::to_string(n) + ".DAT",
                      std::string(orv::NodeStatsRecord::kSize, '\0'));
  }
  auto node = [&](int n) {
    return [&b, n](int fd) {
      SpawnOptions o = b.Options(fd, {std::to_string(n), "10"});
      return o;
    };
  };
  // Profiled: node 1, then node 225 (a wrap's output file names its pid).
  if (ProfileOnce(node(1)) && ProfileOnce(node(kNodes))) return;
  std::vector<double> first, last;
  for (int i = 0; i < g_rounds * 5; ++i) {
    first.push_back(FirstByte(node(1), 1));
    last.push_back(FirstByte(node(kNodes), 1));
  }
  const double d = Median(first), t = Median(last);
  Row("node 1 of a 225-node board, start-up to the first byte against node 225's",
      Fmt("%.2f ms", d * 1e3), Fmt("%.2f ms", t * 1e3), Fmt("%.2f x", d / t));
}

// A board without ORV-LIST.CFG (the name looked up without regard to case
// finds nothing) against one with it, start-up to the first byte.
void WithoutListConfig() {
  Board without(1, 10), with(1, 10);
  with.board.WriteText("ORV-LIST.CFG", "; the listing's colours\r\nCOLOR1 = @X0A\r\n");
  auto door = [](const Board& b) { return [&b](int fd) { return b.Options(fd, {"1", "10"}); }; };
  // Profiled: without, then with.
  if (ProfileOnce(door(without)) && ProfileOnce(door(with))) return;
  std::vector<double> a, r;
  for (int i = 0; i < g_rounds * 5; ++i) {
    a.push_back(FirstByte(door(without), 1));
    r.push_back(FirstByte(door(with), 1));
  }
  const double d = Median(a), t = Median(r);
  Row("a board without ORV-LIST.CFG, start-up to the first byte against one with it",
      Fmt("%.2f ms", d * 1e3), Fmt("%.2f ms", t * 1e3), Fmt("%.2f x", d / t));
}

void ListingCost(int calls, int small_log, int large_log, const char* figure) {
  Board small(1, small_log), large(1, large_log);
  auto run = [&](const Board& b, int count) {
    return RunOnLine(g_door,
                     [&](int fd) {
                       return b.Options(fd, {"1", std::to_string(count)});
                     })
        .end.wall;
  };
  std::vector<double> a, r;
  for (int i = 0; i < g_rounds; ++i) {
    a.push_back(run(large, calls));
    r.push_back(run(small, 10));
  }
  const double d = Median(a), t = Median(r);
  Row(figure, Fmt("%.2f ms", d * 1e3), Fmt("%.2f ms", t * 1e3), Fmt("%.2f x", d / t));
}

const char kPrompt[] = "Press any key to continue";

// A door's peak resident set (VmHWM) once `prompt` came, -1 when it did not
// or cannot be read; a key then ends the door.
template <typename Options>
long PeakAtPrompt(const std::string& program, const Options& options, const char* prompt,
                  bool* at_prompt) {
  SocketPair pair;
  const Spawned s = Spawn(program, options(pair.door));
  pair.CloseDoorEnd();
  *at_prompt = WaitForText(pair.peer, prompt, 10);
  const long kib = *at_prompt ? PeakResidentKib(s.pid) : -1;
  (void)!send(pair.peer, "\r", 1, MSG_NOSIGNAL);
  DrainToEnd(pair.peer, nullptr);
  Reap(s);
  return kib;
}

// The same of a `sleep` in its sleep: the reference.
long SleepPeakKib() {
  SpawnOptions so;
  so.args = {"3600"};
  const Spawned sleeper = Spawn("/bin/sleep", so);
  const long kib = WaitUntilAsleep(sleeper.pid) ? PeakResidentKib(sleeper.pid) : -1;
  kill(sleeper.pid, SIGKILL);
  Reap(sleeper);
  return kib;
}

// The door's peak resident set at its closing prompt after listing 1,000
// calls (VmHWM: its own image since exec, nothing of the benchmark's), beside
// that of a `sleep` in its sleep; a key then ends the door.
void PeakMemory() {
  Board b(1, 1000);
  std::vector<double> door_m, sleep_m;
  for (int i = 0; i < g_rounds; ++i) {
    bool at_prompt = false;
    const long door_kib = PeakAtPrompt(
        g_door, [&](int fd) { return b.Options(fd, {"1", "1000"}); }, kPrompt, &at_prompt);
    const long sleep_kib = SleepPeakKib();
    if (door_kib < 0 || sleep_kib < 0) {
      Row("one door's peak memory at the closing prompt (listing 1,000 calls)",
          at_prompt ? "not readable" : "no prompt", "-", "-");
      return;
    }
    door_m.push_back(static_cast<double>(door_kib));
    sleep_m.push_back(static_cast<double>(sleep_kib));
  }
  const double d = Median(door_m), t = Median(sleep_m);
  Row("one door's peak memory at the closing prompt (listing 1,000 calls), against `sleep`",
      Fmt("%.2f MiB", d / 1024), Fmt("%.2f MiB", t / 1024), Fmt("%.1f x", d / t));
}

// The API door (the example, built against an install): start-up to its
// first byte against /bin/true, and its peak memory at its key prompt
// against a `sleep`.
void ApiDoor(bool memory) {
  if (g_api_door.empty()) {
    Row(memory ? "an API door's peak memory" : "an API door's start-up", "no --api-door", "-", "-");
    return;
  }
  Board b(1, 10);
  auto door = [&](int fd) { return b.Options(fd, {"1"}); };
  if (ProfileOnce(door, g_api_door)) return;
  std::vector<double> door_v, ref_v;
  for (int i = 0; i < g_rounds * (memory ? 1 : 5); ++i) {
    if (!memory) {
      door_v.push_back(FirstByteOf(g_api_door, door));
      ref_v.push_back(RunOnLine("/bin/true", [](int) { return SpawnOptions{}; }).end.wall);
      continue;
    }
    bool at_prompt = false;
    const long door_kib = PeakAtPrompt(g_api_door, door, "Press any key", &at_prompt);
    const long sleep_kib = SleepPeakKib();
    if (door_kib < 0 || sleep_kib < 0) {
      Row("an API door's peak memory", at_prompt ? "not readable" : "no prompt", "-", "-");
      return;
    }
    door_v.push_back(static_cast<double>(door_kib));
    ref_v.push_back(static_cast<double>(sleep_kib));
  }
  const double d = Median(door_v), t = Median(ref_v);
  if (memory) {
    Row("an API door's peak memory at its key prompt, against `sleep`", Fmt("%.2f MiB", d / 1024),
        Fmt("%.2f MiB", t / 1024), Fmt("%.1f x", d / t));
  } else {
    Row("an API door's start-up to the first byte sent, against `/bin/true`",
        Fmt("%.2f ms", d * 1e3), Fmt("%.2f ms", t * 1e3), Fmt("%.1f x", d / t));
  }
}

void CarrierLoss() {
  Board b(1, 10, true);
  std::vector<double> door_t, true_t;
  for (int i = 0; i < g_rounds; ++i) {
    SocketPair pair;
    const Spawned s = Spawn(g_door, b.Options(pair.door, {"1"}, true));
    pair.CloseDoorEnd();
    if (!WaitForText(pair.peer, kPrompt, 10)) {
      kill(s.pid, SIGKILL);
      Reap(s);
      Row("the door ending after a lost carrier on a socket", "no prompt", "-", "-");
      return;
    }
    const double lost = NowSeconds();
    close(pair.peer);
    pair.peer = -1;
    Reap(s);
    door_t.push_back(NowSeconds() - lost);
    true_t.push_back(RunOnLine("/bin/true", [](int) { return SpawnOptions{}; }).end.wall);
  }
  const double d = Median(door_t), t = Median(true_t);
  Row("the door ending after a lost carrier on a socket, against `/bin/true` start to end",
      Fmt("%.1f ms", d * 1e3), Fmt("%.1f ms", t * 1e3), Fmt("%.1f x", d / t));
}

// Doors at their press-a-key prompt, each with a caller who types nothing;
// their processor time over `wall_s`, beside as many `sleep` processes.
void Waiting(int doors, double wall_s, const char* figure) {
  TestBoard board;
  board.config.SetBaudRate(38400);
  board.config.SetCommType(1);
  board.config.SetPortNumber(1);
  board.config.SetNodeCount(static_cast<uint16_t>(doors));
  board.drop.SetTimeLeftBase(orv::TimeText());
  board.WriteText("LASTCALL.DAT", "");
  for (int n = 1; n <= doors; ++n) {
    board.node = n;
    board.drop.SetDropNodeNumber(static_cast<uint8_t>(n));
    board.Write();
    board.WriteText("BBS" + std::to_string(n) + ".DAT",
                    std::string(orv::NodeStatsRecord::kSize, '\0'));
  }
  std::vector<SocketPair> lines(static_cast<size_t>(doors));
  std::vector<Spawned> procs;
  for (int n = 1; n <= doors; ++n) {
    SocketPair& line = lines[static_cast<size_t>(n - 1)];
    SpawnOptions o;
    o.env = board.Env();
    o.env.erase("ORVANE_CLOCK");
    o.env.erase("ORVANE_SCREEN_DUMP");
    o.env["ORVANE_CONSOLE"] = "none";
    o.env["ORVANE_COM1"] = "fd:" + std::to_string(line.door);
    o.args = {std::to_string(n)};
    o.cwd = board.dir.Path();
    o.keep_fds = {line.door};
    procs.push_back(Spawn(g_door, o));
    line.CloseDoorEnd();
  }
  int ready = 0;
  for (auto& line : lines) ready += WaitForText(line.peer, kPrompt, 30) ? 1 : 0;
  std::vector<Spawned> sleepers;
  for (int n = 0; n < doors; ++n) {
    SpawnOptions o;
    o.args = {"3600"};
    sleepers.push_back(Spawn("/bin/sleep", o));
  }
  // Their start-up is not the sleep being measured.
  for (const Spawned& p : sleepers) WaitUntilAsleep(p.pid);
  auto cpu_of = [](const std::vector<Spawned>& ps) {
    double sum = 0;
    for (const Spawned& p : ps) sum += ProcessCpuSeconds(p.pid);
    return sum;
  };
  const double door_before = cpu_of(procs), sleep_before = cpu_of(sleepers);
  const double start = NowSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(wall_s));
  const double door_cpu = cpu_of(procs) - door_before;
  const double sleep_cpu = cpu_of(sleepers) - sleep_before;
  const double wall = NowSeconds() - start;
  // Every door ends: its caller hangs up, and what is left is stopped.
  for (auto& line : lines) {
    close(line.peer);
    line.peer = -1;
  }
  for (const Spawned& p : sleepers) kill(p.pid, SIGKILL);
  for (const Spawned& p : sleepers) Reap(p);
  const double deadline = NowSeconds() + 10;
  for (const Spawned& p : procs) {
    int status = 0;
    while (waitpid(p.pid, &status, WNOHANG) == 0 && NowSeconds() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waitpid(p.pid, &status, WNOHANG) == 0) {
      kill(p.pid, SIGKILL);
      waitpid(p.pid, &status, 0);
    }
  }
  std::string name = figure;
  if (ready != doors) name += " (" + std::to_string(ready) + " reached the prompt)";
  Row(name, Fmt("%.2f %% of one core", 100 * door_cpu / wall),
      Fmt("%.2f %%", 100 * sleep_cpu / wall), "-");
}

// One door in a line chat the sysop opened with F1, nobody typing on either
// side; its processor time over `wall_s`, beside a `sleep`.
void ChatWaiting(double wall_s) {
  Board b(1, 10, true);
  b.board.WriteText("CHATSTAR.ANS", "Welcome to chat\r\n");
  b.board.WriteText("CHATEND.ANS", "Chat is over\r\n");
  orv::test::PtyPair pty;
  if (!orv::test::OpenPtyPair(25, 80, &pty)) {
    Row("one door in a chat with nobody typing", "no pseudo-terminal", "-", "-");
    return;
  }
  SocketPair line;
  SpawnOptions o = b.Options(line.door, {"1"}, true);
  o.env["ORVANE_CONSOLE"] = pty.slave_path;
  const Spawned door = Spawn(g_door, o);
  line.CloseDoorEnd();
  // The sysop's terminal is read all along, as a terminal would.
  std::atomic<bool> draining{true};
  std::thread drain([&] {
    char buf[8192];
    while (draining) {
      pollfd p{pty.master, POLLIN, 0};
      if (poll(&p, 1, 20) > 0 && read(pty.master, buf, sizeof buf) < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  bool chatting = WaitForText(line.peer, kPrompt, 10);
  if (chatting) {
    (void)!write(pty.master, "\x1bOP", 3);
    chatting = WaitForText(line.peer, "Welcome to chat", 10);
  }
  SpawnOptions so;
  so.args = {"3600"};
  const Spawned sleeper = Spawn("/bin/sleep", so);
  WaitUntilAsleep(sleeper.pid);
  const double door_before = ProcessCpuSeconds(door.pid);
  const double sleep_before = ProcessCpuSeconds(sleeper.pid);
  const double start = NowSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(wall_s));
  const double door_cpu = ProcessCpuSeconds(door.pid) - door_before;
  const double sleep_cpu = ProcessCpuSeconds(sleeper.pid) - sleep_before;
  const double wall = NowSeconds() - start;
  kill(sleeper.pid, SIGKILL);
  Reap(sleeper);
  // The caller hangs up; a door that does not end is stopped.
  close(line.peer);
  line.peer = -1;
  const double deadline = NowSeconds() + 10;
  int status = 0;
  while (waitpid(door.pid, &status, WNOHANG) == 0 && NowSeconds() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (waitpid(door.pid, &status, WNOHANG) == 0) {
    kill(door.pid, SIGKILL);
    waitpid(door.pid, &status, 0);
  }
  draining = false;
  drain.join();
  close(pty.master);
  close(pty.slave);
  Row(chatting ? "one door in a chat with nobody typing, against `sleep`"
               : "one door in a chat with nobody typing (the chat did not start)",
      Fmt("%.2f %% of one core", 100 * door_cpu / wall), Fmt("%.2f %%", 100 * sleep_cpu / wall),
      "-");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> figures;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc) {
      g_rounds = std::atoi(argv[++i]);
    } else if (a == "--print-lines" && i + 1 < argc) {
      g_print_lines = std::atoi(argv[++i]);
    } else if (a == "--door" && i + 1 < argc) {
      g_door = argv[++i];
    } else if (a == "--api-door" && i + 1 < argc) {
      g_api_door = argv[++i];
    } else {
      figures.push_back(a);
    }
  }
  const std::map<std::string, std::function<void()>> all = {
      {"fossil",
       [] {
         ListingThroughput(1,
                           "the door listing 30,000 calls to a socket-pair peer, FOSSIL, "
                           "against `cat` of the same bytes into a socket pair");
       }},
      {"uart", [] { ListingThroughput(2, "the same through the UART driver"); }},
      {"pipe", [] { StreamListing(false); }},
      {"tty", [] { StreamListing(true); }},
      {"startup", Startup},
      {"print", PrintThroughput},
      {"log10",
       [] {
         ListingCost(10, 10, 1000000,
                     "listing 10 calls from 1,000,000 records, against 10 records");
       }},
      {"list1000",
       [] { ListingCost(1000, 1100, 1100, "listing 1,000 calls, against listing 10"); }},
      {"memory", PeakMemory},
      {"nodes225", ManyNodes},
      {"nocfg", WithoutListConfig},
      {"apistart", [] { ApiDoor(false); }},
      {"apimemory", [] { ApiDoor(true); }},
      {"carrier", CarrierLoss},
      {"wait1", [] { Waiting(1, 10, "one door waiting at the prompt, against `sleep`"); }},
      {"chat", [] { ChatWaiting(10); }},
      {"wait225",
       [] {
         Waiting(225, 10, "225 doors waiting at the prompt, all together, against 225 `sleep`");
       }},
  };
  const char* order[] = {"fossil",  "uart",  "pipe",     "tty",     "startup",  "nodes225",
                         "nocfg",   "log10", "list1000", "memory",  "apistart", "apimemory",
                         "carrier", "wait1", "chat",     "wait225", "print"};
  if (figures.empty()) figures.assign(std::begin(order), std::end(order));
  for (const std::string& f : figures) {
    auto it = all.find(f);
    if (it == all.end()) {
      std::fprintf(stderr, "door_bench: no figure %s\n", f.c_str());
      return 2;
    }
    it->second();
  }
  return 0;
}
