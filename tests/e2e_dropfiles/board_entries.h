// The door entries docs/boards.md gives each board style, read from the doc
// itself so a test runs what a sysop copies; and a door run as a board runs
// it: its whole environment given, the caller on a pseudo-terminal that is
// the door's controlling terminal, on a socket the door inherits, or on a
// port the door connects back to.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process_runner.h"
#include "tests/support/pty.h"

namespace orv::test {

inline std::string BoardsDoc() {
  return ReadFile(std::string(ORV_SOURCE_DIR) + "/docs/boards.md");
}

inline std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") + 1 - a);
}

inline std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = s.find_first_not_of(' ', at)) != std::string::npos) {
    const size_t end = std::min(s.find(' ', at), s.size());
    words.push_back(s.substr(at, end - at));
    at = end;
  }
  return words;
}

// One row of the table of board styles: the door command as words.
struct StyleRow {
  std::string style;
  std::vector<std::string> command;
};

inline std::vector<StyleRow> StyleRows(const std::string& doc) {
  std::vector<StyleRow> rows;
  size_t at = doc.find("| Board style |");
  if (at == std::string::npos) return rows;
  at = doc.find('\n', at) + 1;
  at = doc.find('\n', at) + 1;  // the rule under the heading
  while (at < doc.size() && doc[at] == '|') {
    const size_t end = doc.find('\n', at);
    const std::string line = doc.substr(at, end - at);
    std::vector<std::string> cells;
    for (size_t p = 1, q; (q = line.find('|', p)) != std::string::npos; p = q + 1) {
      cells.push_back(Trimmed(line.substr(p, q - p)));
    }
    if (cells.size() == 3 && cells[2].size() > 2 && cells[2].front() == '`' &&
        cells[2].back() == '`') {
      rows.push_back({cells[0], Words(cells[2].substr(1, cells[2].size() - 2))});
    }
    at = end + 1;
  }
  return rows;
}

// One door entry of a board's menu file, as the doc's hjson blocks write it.
struct MenuEntry {
  std::string name;
  std::map<std::string, std::string> fields;  // cmd, cwd, io, encoding, dropFileType ...
  std::vector<std::string> args;
  std::optional<std::map<std::string, std::string>> env;
};

// The quoted strings of `s`, with \" and \\ taken as the character.
inline std::vector<std::string> QuotedStrings(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '"') continue;
    std::string value;
    for (++i; i < s.size() && s[i] != '"'; ++i) {
      if (s[i] == '\\' && i + 1 < s.size()) ++i;
      value += s[i];
    }
    out.push_back(value);
  }
  return out;
}

// A line without its // comment (one outside quotes).
inline std::string WithoutComment(const std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] == '\\' && quoted) {
      ++i;
    } else if (line[i] == '"') {
      quoted = !quoted;
    } else if (!quoted && line[i] == '/' && line[i + 1] == '/') {
      return line.substr(0, i);
    }
  }
  return line;
}

inline std::vector<MenuEntry> MenuEntries(const std::string& doc) {
  std::vector<MenuEntry> entries;
  for (size_t at = doc.find("```hjson\n"); at != std::string::npos;
       at = doc.find("```hjson\n", at)) {
    at += 9;
    const size_t end = doc.find("```", at);
    std::string block;
    for (size_t p = at; p < end;) {
      const size_t eol = doc.find('\n', p);
      block += WithoutComment(doc.substr(p, eol - p)) + "\n";
      p = eol + 1;
    }
    at = end + 3;
    MenuEntry entry;
    entry.name = Trimmed(block.substr(0, block.find(':')));
    for (size_t p = block.find('\n') + 1; p < block.size();) {
      size_t eol = block.find('\n', p);
      const std::string line = Trimmed(block.substr(p, eol - p));
      const size_t colon = line.find(':');
      if (colon != std::string::npos) {
        const std::string key = Trimmed(line.substr(0, colon));
        std::string value = Trimmed(line.substr(colon + 1));
        // A list or a map may run over several lines.
        const char close = value.empty() ? 0 : value[0] == '[' ? ']' : value[0] == '{' ? '}' : 0;
        if (close != 0 && key != "config") {
          const size_t open = block.find(value[0], p);
          const size_t stop = block.find(close, open);
          value = block.substr(open, stop + 1 - open);
          eol = block.find('\n', stop);
        }
        if (key == "args") {
          entry.args = QuotedStrings(value);
        } else if (key == "env") {
          std::map<std::string, std::string> env;
          const std::string inner = value.substr(1, value.size() - 2);
          for (size_t q = 0; q < inner.size();) {
            const size_t c = inner.find(':', q);
            if (c == std::string::npos) break;
            std::string k = Trimmed(inner.substr(q, c - q));
            if (!k.empty() && k[0] == ',') k = Trimmed(k.substr(1));
            const size_t open = inner.find('"', c);
            size_t close_quote = open + 1;
            while (close_quote < inner.size() && inner[close_quote] != '"') {
              if (inner[close_quote] == '\\') ++close_quote;
              ++close_quote;
            }
            env[k] = QuotedStrings(inner.substr(open, close_quote + 1 - open)).at(0);
            q = close_quote + 1;
          }
          entry.env = env;
        } else if (!value.empty() && value != "{" && value != "}") {
          const std::vector<std::string> quoted = QuotedStrings(value);
          entry.fields[key] = quoted.empty() ? value : quoted[0];
        }
      }
      p = eol == std::string::npos ? block.size() : eol + 1;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// What a test cannot run in an entry, "" when nothing: each starts a door
// by its full path in a directory of its own, on a DOOR32.SYS, on the
// standard streams or on a socket.
inline std::string EntryProblem(const MenuEntry& entry) {
  auto field = [&](const char* key) {
    const auto f = entry.fields.find(key);
    return f == entry.fields.end() ? std::string() : f->second;
  };
  if (field("io") != "stdio" && field("io") != "socket") return entry.name + ": io " + field("io");
  if (field("dropFileType") != "DOOR32")
    return entry.name + ": dropFileType " + field("dropFileType");
  if (field("cmd").rfind('/', 0) != 0) return entry.name + ": cmd not a full path";
  if (field("cwd").rfind('/', 0) != 0) return entry.name + ": cwd not a full path";
  if (entry.args.empty()) return entry.name + ": no args";
  if (entry.env) {
    for (const auto& [k, v] : *entry.env) {
      if (k.empty() ||
          k.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos)
        return entry.name + ": env name " + k;
    }
  }
  return "";
}

// The board's marks in a word filled in.
inline std::string Expanded(std::string word, const std::map<std::string, std::string>& marks) {
  for (const auto& [mark, value] : marks) {
    for (size_t p = word.find(mark); p != std::string::npos; p = word.find(mark, p + value.size()))
      word.replace(p, mark.size(), value);
  }
  return word;
}

// A loopback port the test listens on, as a board's {srvPort}.
struct BoardPort {
  int fd = -1;
  int port = 0;
  BoardPort() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 && listen(fd, 1) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
      port = ntohs(a.sin_port);
    }
  }
  ~BoardPort() {
    if (fd >= 0) close(fd);
  }
  BoardPort(const BoardPort&) = delete;
  BoardPort& operator=(const BoardPort&) = delete;
};

// What the caller waits for, and the keys it then types.
struct Step {
  std::string expect;
  std::string keys;
};

// How the board hands the caller to the door.
enum class HandOver {
  kPty,          // standard streams on a pty, the door's controlling terminal
  kSocket,       // a socket the door inherits (its number in the drop file)
  kConnectBack,  // the door connects to the board's port
};

struct DoorLaunch {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::string> env;  // the door's whole environment, NAME=VALUE
  std::string cwd;
  HandOver hand = HandOver::kPty;
  int door_fd = -1;    // kSocket: the door's end, at this number (the test's copy is closed)
  int caller_fd = -1;  // kSocket: the caller's end
  const BoardPort* port = nullptr;  // kConnectBack
};

struct DoorSeen {
  int exit_code = -1;  // -1: killed or never ended
  bool connected = true;
  std::string caller;  // every byte the caller received
  std::string err;     // the door's standard error where it is not the caller's
};

// Runs the door as `launch` says while the caller plays `steps`; every wait
// is bounded.
inline DoorSeen RunAsBoard(const DoorLaunch& launch, const std::vector<Step>& steps) {
  DoorSeen seen;
  PtyPair pty;
  int caller = -1;
  int err_pipe[2] = {-1, -1};
  if (launch.hand == HandOver::kPty) {
    if (!OpenPtyPair(25, 80, &pty)) return seen;
  } else if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    return seen;
  }
  // Made before the fork: the child only calls what is safe there.
  std::vector<std::string> argv_strings = {launch.program};
  argv_strings.insert(argv_strings.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings = launch.env;
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);

  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (launch.hand == HandOver::kPty) {
      const int tty = open(pty.slave_path.c_str(), O_RDWR);
      if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(126);
      for (int std_fd = 0; std_fd <= 2; ++std_fd) dup2(tty, std_fd);
    } else {
      dup2(null_fd, 0);
      dup2(err_pipe[1], 1);
      dup2(err_pipe[1], 2);
    }
    // Nothing of the test's but the caller's socket reaches the door.
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != launch.door_fd) close(fd);
    }
    if (launch.door_fd >= 0) fcntl(launch.door_fd, F_SETFD, 0);
    if (chdir(launch.cwd.c_str()) != 0) _exit(126);
    execve(launch.program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (null_fd >= 0) close(null_fd);
  if (launch.hand == HandOver::kPty) {
    close(pty.slave);
    caller = pty.master;
  } else {
    close(err_pipe[1]);
  }
  if (launch.door_fd >= 0) close(launch.door_fd);

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  size_t step = 0, looked_from = 0;
  int status = 0;
  bool ended = false;
  char buf[4096];
  auto read_some = [&](int fd, std::string* into, int ms) {
    pollfd p{fd, POLLIN, 0};
    if (fd < 0 || poll(&p, 1, ms) <= 0) return false;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    into->append(buf, static_cast<size_t>(n));
    return true;
  };
  while (!ended) {
    if (caller < 0 && launch.hand == HandOver::kSocket) caller = launch.caller_fd;
    if (caller < 0 && launch.hand == HandOver::kConnectBack) {
      pollfd p{launch.port->fd, POLLIN, 0};
      if (poll(&p, 1, 50) == 1) caller = accept4(launch.port->fd, nullptr, nullptr, SOCK_CLOEXEC);
    }
    read_some(caller, &seen.caller, 50);
    read_some(err_pipe[0], &seen.err, 0);
    if (step < steps.size()) {
      const size_t at = seen.caller.find(steps[step].expect, looked_from);
      if (at != std::string::npos) {
        looked_from = at + steps[step].expect.size();
        const std::string& keys = steps[step++].keys;
        if (write(caller, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) break;
      }
    }
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
    } else if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ended = true;
      status = -1;
    }
  }
  // What the door wrote last, up to its end of the line closing.
  while (read_some(caller, &seen.caller, 200)) {
  }
  while (read_some(err_pipe[0], &seen.err, 0)) {
  }
  seen.connected = caller >= 0;
  if (caller >= 0 && caller != launch.caller_fd) close(caller);
  if (err_pipe[0] >= 0) close(err_pipe[0]);
  if (status != -1 && WIFEXITED(status)) seen.exit_code = WEXITSTATUS(status);
  return seen;
}

// The caller's bytes without the telnet commands in them, as a telnet
// client's screen shows them.
inline std::string WithoutTelnet(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c != 0xFF || i + 1 >= bytes.size()) {
      out += bytes[i];
      continue;
    }
    const auto command = static_cast<unsigned char>(bytes[++i]);
    if (command == 0xFF) {
      out += bytes[i];
    } else if (command >= 0xFB) {
      ++i;  // WILL, WONT, DO, DONT and the option
    } else if (command == 0xFA) {
      while (i + 1 < bytes.size() &&
             !(static_cast<unsigned char>(bytes[i]) == 0xFF && bytes[i + 1] == '\xF0'))
        ++i;
      ++i;
    }
  }
  return out;
}

// The DOOR32.SYS of a board that hands over no socket: -1 on line 2, a
// fixed 546 minutes, written in the node's directory in lower case.
inline std::string NoSocketDoor32(int node) {
  std::string text;
  for (const std::string& line :
       {std::string("2"), std::string("-1"), std::string("115200"), std::string("Node Board 0.5.0"),
        std::string("7"), std::string("Kim Tran"), std::string("kimt"), std::string("30"),
        std::string("546"), std::string("1"), std::to_string(node)}) {
    text += line + "\r\n";
  }
  return text;
}

// The door a menu entry starts, as its board starts it: `program` for its
// cmd, `dir` for its cwd, the board's marks filled in (in args only), the
// entry's env as the whole environment, else the board's own.
inline DoorLaunch EntryLaunch(const MenuEntry& entry, const std::string& program,
                              const std::string& dir, const std::string& drop_path,
                              const BoardPort& port, const std::vector<std::string>& board_env) {
  DoorLaunch launch;
  launch.program = program;
  const std::string bare = drop_path.substr(drop_path.rfind('/') + 1);
  for (const std::string& arg : entry.args) {
    launch.args.push_back(Expanded(arg, {{"{dropFilePath}", drop_path},
                                         {"{dropFile}", bare},
                                         {"{srvPort}", std::to_string(port.port)}}));
  }
  if (entry.env) {
    for (const auto& [k, v] : *entry.env) launch.env.push_back(k + "=" + v);
  } else {
    launch.env = board_env;
  }
  launch.cwd = dir;
  const auto io = entry.fields.find("io");
  launch.hand =
      io != entry.fields.end() && io->second == "socket" ? HandOver::kConnectBack : HandOver::kPty;
  launch.port = &port;
  return launch;
}

// True when `bytes` is UTF-8 throughout (no CP437 byte left in it).
inline bool IsUtf8(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const int more = c < 0x80             ? 0
                     : (c & 0xE0) == 0xC0 ? 1
                     : (c & 0xF0) == 0xE0 ? 2
                     : (c & 0xF8) == 0xF0 ? 3
                                          : -1;
    if (more < 0 || (c >= 0x80 && c < 0xC2)) return false;
    for (int k = 1; k <= more; ++k) {
      if (i + k >= bytes.size() || (static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
        return false;
    }
    i += static_cast<size_t>(more) + 1;
  }
  return true;
}

}  // namespace orv::test
