// The pieces every test of doors on other boards' drop files shares: the
// sample files edited for a run, a door's directory with no board in sight,
// the caller on a socket pair and the sysop at a pseudo-terminal.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/comm/comm_fixture.h"
#include "tests/e2e_console/pty_terminal.h"
#include "tests/support/process_runner.h"
#include "tests/support/screen_dump.h"

namespace orv::test {

inline const std::string kSamples = std::string(ORV_SOURCE_DIR) + "/examples/dropfiles/";

// The file with line `line` (from 1) replaced, its line end kept.
inline std::string WithLine(std::string text, int line, const std::string& value) {
  size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
  size_t end = text.find('\n', start);
  if (end > start && text[end - 1] == '\r') --end;
  return text.replace(start, end - start, value);
}

struct Edit {
  int line;
  const char* value;  // "{fd}" stands for the door's end of the caller's line
};

struct Format {
  const char* file;
  std::vector<Edit> remote;  // the caller on the socket pair
  bool com1;                 // the file names COM1: the sysop sets ORVANE_COM1
  bool telnet;
  std::vector<Edit> local;  // the same caller in a local session
  const char* name;         // what the greeting calls the caller
  int minutes;
};

inline const std::vector<Format>& Formats() {
  static const std::vector<Format> formats = {
      {"DOOR32.SYS", {{2, "{fd}"}}, false, true, {{1, "0"}}, "kimt", 45},
      {"DOOR.SYS", {}, true, false, {{1, "COM0:"}}, "kimt", 40},
      {"DORINFO1.DEF", {}, true, false, {{4, "COM0"}, {5, "0 BAUD"}}, "KIM TRAN", 35},
      {"CHAIN.TXT", {}, true, false, {{15, "0"}, {20, "KB"}, {21, "0"}}, "kimt", 30},
      // No deadline: the most minutes the kit counts.
      {"BBSDEV.DRP", {{2, "socket"}, {3, "{fd}"}}, false, true, {}, "kimt", 32767},
  };
  return formats;
}

inline std::string Edited(const char* file, const std::vector<Edit>& edits, int fd) {
  std::string text = ReadFile(kSamples + file);
  for (const Edit& e : edits) {
    const std::string value = std::string(e.value) == "{fd}" ? std::to_string(fd) : e.value;
    text = WithLine(text, e.line, value);
  }
  return text;
}

// The minutes the status display shows.
inline int ShownMinutes(const ScreenDump& screen) {
  std::smatch m;
  const std::string row = screen.Row(1);
  if (!std::regex_search(row, m, std::regex("Time: *([0-9]+)"))) return -1;
  return std::stoi(m[1]);
}

// A door's directory, no board in sight: no ORVANE, no console, the final
// screen dumped beside (not into) the directory.
struct DoorDir {
  TempDir root;
  std::string dir = root / "door";
  std::string dump = root / "screen.dump";
  DoorDir() { std::filesystem::create_directory(dir); }

  RunOptions Options(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                     std::vector<int> fds = {}) const {
    RunOptions o;
    o.args = std::move(args);
    o.env = {{"ORVANE_CONSOLE", "none"},
             {"ORVANE_SCREEN_DUMP", dump},
             {"ORVANE_CLOCK", "2026-12-22T12:00:00"}};
    for (auto& [k, v] : env) o.env[k] = v;
    o.cwd = dir;
    o.keep_fds = std::move(fds);
    return o;
  }
  RunResult Run(const std::string& program, std::vector<std::string> args,
                std::map<std::string, std::string> env = {}, std::vector<int> fds = {}) const {
    std::remove(dump.c_str());
    return RunProgram(program, Options(std::move(args), std::move(env), std::move(fds)));
  }
  ScreenDump Screen() const {
    return PathExists(dump) ? ParseScreenDump(ReadFile(dump)) : ScreenDump{};
  }
};

// The line for a caller of `f` on the socket pair: the file's own handle, or
// the port's setting the sysop makes for a COM1 board.
inline std::map<std::string, std::string> LineEnv(const Format& f, const SocketPair& pair) {
  if (!f.com1) return {};
  return {{"ORVANE_COM1", "fd:" + std::to_string(pair.door)}};
}

// Runs `program` in a thread while `script` acts as its caller; `idle` keeps
// whatever the door writes from blocking it until it ends.
template <typename Script, typename Idle>
RunResult RunWhile(const std::string& program, const RunOptions& o, Script script, Idle idle) {
  std::atomic<bool> done{false};
  RunResult result;
  std::thread door([&] {
    result = RunProgram(program, o);
    done = true;
  });
  script();
  while (!done) idle();
  door.join();
  // What the door sent last may still wait to be read once it has ended.
  idle();
  return result;
}

// A door on the sysop's terminal: runs `program` with the terminal as its
// console; `script` types while it runs.
template <typename Script>
RunResult RunAtTerminal(PtyTerminal& terminal, const std::string& program, RunOptions o,
                        Script script) {
  o.env["ORVANE_CONSOLE"] = terminal.SlavePath();
  return RunWhile(program, o, script, [&] { terminal.Drain(20); });
}

// Reads the caller's end of `pair` into `got` until it holds `text` or
// `timeout_ms` has passed; false when it never came.
inline bool ReceiveUntil(const SocketPair& pair, const std::string& text, int timeout_ms,
                         std::string* got) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char buf[4096];
  while (got->find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{pair.caller, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = read(pair.caller, buf, sizeof buf);
    if (n <= 0) return false;
    got->append(buf, static_cast<size_t>(n));
  }
  return true;
}

// CHAIN.TXT as its table gives it, written as a board writes it: CR LF, the
// seconds with decimals and blanks. The sample board lists nodes 1 and 2.
inline std::string ChainTxt(const char* remote, const char* rate, const char* port) {
  const std::string lines[] = {"42",
                               "kimt",
                               "Kim Tran",
                               "",
                               "36",
                               "F",
                               "12.50",
                               "12/21/26",
                               "80",
                               "25",
                               "20",
                               "0",
                               "0",
                               "1",
                               remote,
                               "   3600.00",
                               "C:\\BBS\\GFILES",
                               "C:\\BBS\\DATA",
                               "bbs.log",
                               rate,
                               port,
                               "Lakeside BBS",
                               "Marla Keynes",
                               "43200",
                               "0",
                               "480",
                               "12",
                               "1320",
                               "30",
                               "8N1"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace orv::test
