// How a door finds its caller's line when the board hands over no socket,
// or a wrong one: DOOR32.SYS with -1, --line, the descriptors a door may take
// as the line, the console off the caller's own terminal, and the log that
// keeps why a start failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "tests/e2e_dropfiles/dropfile_fixture.h"
#include "tests/platform/vterm_view.h"
#include "tests/support/board.h"
#include "tests/support/pty.h"

namespace orv::test {
namespace {

// The sample DOOR32.SYS with its handle line as a board writes it.
std::string Door32WithHandle(const std::string& handle) {
  return WithLine(ReadFile(kSamples + "DOOR32.SYS"), 2, handle);
}

const char* const kNoSocket =
    "DOOR32.SYS: line 2: handle -1: the board handed no socket; name the caller's line with "
    "--line";

TEST(CallerLine, ADoor32WithoutASocketNeedsTheLineNamed) {
  DoorDir door;
  WriteFile(door.dir + "/DOOR32.SYS", Door32WithHandle("-1"));
  const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, {"-D", "DOOR32.SYS"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err.rfind(kNoSocket, 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

// Named by the environment or the command line, line 2 is not the line and
// is not read: -1, or anything else.
TEST(CallerLine, ALineNamedElsewhereLeavesLine2Unread) {
  struct Case {
    const char* what;
    const char* handle;  // line 2 as written
    bool by_env;         // ORVANE_COM1, else --line
  };
  const Case cases[] = {
      {"-1, ORVANE_COM1", "-1", true},
      {"-1, --line", "-1", false},
      {"junk, --line", "none", false},
      {"out of range, ORVANE_COM1", "99999999", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorDir door;
    SocketPair pair;
    WriteFile(door.dir + "/DOOR32.SYS", Door32WithHandle(c.handle));
    const std::string line = "fd:" + std::to_string(pair.door);
    std::vector<std::string> args = {"-D", "DOOR32.SYS"};
    std::map<std::string, std::string> env;
    if (c.by_env) {
      env["ORVANE_COM1"] = line;
    } else {
      args.insert(args.end(), {"--line", line});
    }
    pair.Send("x");
    const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, args, env, {pair.door});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(pair.Receive().find("Hello, \x1b[1;37;40mkimt"), std::string::npos);
  }
}

// The command line is the most specific: it wins over the file's handle and
// over the sysop's ORVANE_COM1.
TEST(CallerLine, TheCommandLinesLineWinsOverTheFileAndTheEnvironment) {
  DoorDir door;
  SocketPair named, file_handle, env_line;
  WriteFile(door.dir + "/DOOR32.SYS", Door32WithHandle(std::to_string(file_handle.door)));
  named.Send("x");
  const RunResult r = door.Run(ORV_HELLO_DOOR_BIN,
                               {"-D", "DOOR32.SYS", "--line", "fd:" + std::to_string(named.door)},
                               {{"ORVANE_COM1", "fd:" + std::to_string(env_line.door)}},
                               {named.door, file_handle.door, env_line.door});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string got = named.Receive();
  EXPECT_NE(got.find("Hello, \x1b[1;37;40mkimt"), std::string::npos) << got;
  EXPECT_EQ(got.rfind("\xFF\xFB\x01", 0), std::string::npos) << "as written: no telnet";
  EXPECT_EQ(file_handle.Receive(0), "");
  EXPECT_EQ(env_line.Receive(0), "");
}

TEST(CallerLine, ABadLineSettingIsAStartError) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--line", "tcp:nowhere"}, "--line tcp:nowhere: tcp: needs HOST:PORT\n"},
      {{"--line=modem"}, "--line modem: expected stdio, fd:N, tty:PATH or tcp:HOST:PORT\n"},
      {{"--line", "stdio,fast"}, "--line stdio,fast: unknown option \"fast\"\n"},
      {{"--line"}, "--line needs the caller's line (stdio, fd:N, tty:PATH or tcp:HOST:PORT)\n"},
      {{"--local", "--line", "stdio"}, "--local has no line: leave out --line\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    DoorDir door;
    WriteFile(door.dir + "/DOOR32.SYS", Door32WithHandle("-1"));
    std::vector<std::string> args = {"-D", "DOOR32.SYS"};
    if (c.args.front() == "--local") args.clear();
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.error);
  }
}

// A loopback port the test listens on, as a board's {srvPort}.
struct Listener {
  int fd = -1;
  int port = 0;
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      return;
    }
    port = ntohs(a.sin_port);
  }
  ~Listener() {
    if (fd >= 0) close(fd);
  }
  // The door's connection, -1 when none came within `ms`.
  int Accept(int ms) const {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) != 1) return -1;
    return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  }
};

// Everything on `fd` until the far end closes it or `ms` pass.
std::string ReadToEnd(int fd, int ms) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  char buf[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

void MakeSampleBoard(const std::string& dir) {
  RunOptions o;
  o.args = {"build", std::string(ORV_SOURCE_DIR) + "/examples/board/board.txt", dir};
  const RunResult r = RunProgram(ORV_ORVBOARD_BIN, o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
}

// The listing that reaches the port named by --line tcp:HOST:PORT.
std::string ListingOverTcp(const std::string& host, RunResult* r) {
  DoorDir door;
  MakeSampleBoard(door.dir);
  WriteFile(door.dir + "/DOOR32.SYS", Door32WithHandle("-1"));
  Listener board;
  EXPECT_GT(board.port, 0);
  std::thread run([&] {
    *r = door.Run(ORV_LASTCALL_BIN, {"--dropfile", "DOOR32.SYS", "--line",
                                     "tcp:" + host + ":" + std::to_string(board.port)});
  });
  const int caller = board.Accept(10000);
  std::string got;
  if (caller >= 0) {
    EXPECT_EQ(write(caller, "x", 1), 1);
    got = ReadToEnd(caller, 15000);
    close(caller);
  }
  run.join();
  EXPECT_GE(caller, 0) << "the door never connected: " << r->err;
  return got;
}

// A host name found in /etc/hosts, as a board on the same machine names it;
// the door linked wholly static finds it too, with no name service module.
TEST(CallerLine, ATcpLineFindsAHostNameOfTheHostsFile) {
  RunResult r;
  const std::string got = ListingOverTcp("localhost", &r);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(got.find("Zed Fortescue"), std::string::npos) << got;
}

// A name no service knows stops the start with the name in the message.
TEST(CallerLine, ATcpLineToAnUnknownHostStopsTheStartNamingIt) {
  DoorDir door;
  MakeSampleBoard(door.dir);
  WriteFile(door.dir + "/DOOR32.SYS", Door32WithHandle("-1"));
  // .invalid is never a host's name; with no name server to ask the lookup
  // fails as well, with another reason.
  const RunResult r = door.Run(
      ORV_LASTCALL_BIN, {"--dropfile", "DOOR32.SYS", "--line", "tcp:no-such-board.invalid:2323"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("cannot resolve no-such-board.invalid"), std::string::npos) << r.err;
}

// The board that has the door connect back to a port it names.
TEST(CallerLine, ATcpLineCarriesTheListingToThePortNamed) {
  DoorDir door;
  MakeSampleBoard(door.dir);
  WriteFile(door.dir + "/DOOR32.SYS", Door32WithHandle("-1"));
  Listener board;
  ASSERT_GT(board.port, 0);
  RunResult r;
  std::thread run([&] {
    r = door.Run(ORV_LASTCALL_BIN, {"--dropfile", "DOOR32.SYS", "--line",
                                    "tcp:127.0.0.1:" + std::to_string(board.port)});
  });
  const int caller = board.Accept(10000);
  std::string got;
  if (caller >= 0) {
    ASSERT_EQ(write(caller, "x", 1), 1);
    got = ReadToEnd(caller, 15000);
    close(caller);
  }
  run.join();
  ASSERT_GE(caller, 0) << "the door never connected: " << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(got.find("Zed Fortescue"), std::string::npos) << got;
  EXPECT_EQ(got.find('\xFF'), std::string::npos) << "no telnet unless the setting asks";
}

// Handles a board may write that are no line it handed over: the kit's own
// descriptors (signal pipe, node lock, console), a socket it left
// close-on-exec, a plain file. Each stops the start; nothing is written
// through it.
TEST(CallerLine, OnlyAnInheritedSocketOrTerminalIsTakenAsTheLine) {
  // Numbers the test process might have open are kept from the door, so each
  // handle below names what the door itself opened.
  for (int fd = 3; fd <= 6; ++fd) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
  for (const char* handle : {"3", "4", "5"}) {
    SCOPED_TRACE(handle);
    DoorDir door;
    WriteFile(door.dir + "/DOOR32.SYS", Door32WithHandle(handle));
    const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, {"-D", "DOOR32.SYS"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.rfind(std::string("DOOR32.SYS: line 2: handle ") + handle + " ", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find("not"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    const std::string lock = door.dir + "/ORVLOCK.1";
    EXPECT_EQ(PathExists(lock) ? ReadFile(lock) : "", "") << "nothing written into the lock";
  }

  {
    SCOPED_TRACE("a socket left close-on-exec");
    DoorDir door;
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    // As the first descriptor a board opened: in the door that number is
    // then one of the door's own.
    if (fcntl(3, F_GETFD) == -1 && dup3(fds[0], 3, O_CLOEXEC) == 3) {
      close(fds[0]);
      fds[0] = 3;
    }
    WriteFile(door.dir + "/DOOR32.SYS", Door32WithHandle(std::to_string(fds[0])));
    const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, {"-D", "DOOR32.SYS"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.rfind("DOOR32.SYS: line 2: handle " + std::to_string(fds[0]) + " ", 0), 0u)
        << r.err;
    pollfd p{fds[1], POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0) << "nothing reached the caller";
    close(fds[0]);
    close(fds[1]);
  }

  {
    SCOPED_TRACE("a plain file");
    DoorDir door;
    const std::string victim = door.root / "plain.txt";
    WriteFile(victim, "keep");
    const int fd = open(victim.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    WriteFile(door.dir + "/DOOR32.SYS", Door32WithHandle(std::to_string(fd)));
    const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, {"-D", "DOOR32.SYS"}, {}, {fd});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "DOOR32.SYS: line 2: handle " + std::to_string(fd) +
                         " is a plain file, not a socket or a terminal\n");
    EXPECT_EQ(ReadFile(victim), "keep");
    close(fd);
  }

  {
    SCOPED_TRACE("--line fd:N of a plain file");
    DoorDir door;
    const std::string victim = door.root / "plain.txt";
    WriteFile(victim, "keep");
    const int fd = open(victim.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    WriteFile(door.dir + "/DOOR32.SYS", Door32WithHandle("-1"));
    const std::string line = "fd:" + std::to_string(fd);
    const RunResult r =
        door.Run(ORV_HELLO_DOOR_BIN, {"-D", "DOOR32.SYS", "--line", line}, {}, {fd});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "--line " + line + ": handle " + std::to_string(fd) +
                         " is a plain file, not a socket or a terminal\n");
    EXPECT_EQ(ReadFile(victim), "keep");
    close(fd);
  }
}

// With a console, the first descriptor the door opens is the sysop's
// terminal: as the caller's handle it is refused, and the listing never
// lands on the sysop's screen as the caller's.
TEST(CallerLine, TheConsolesTerminalIsNeverTheCallersHandle) {
  for (int fd = 3; fd <= 6; ++fd) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
  DoorDir door;
  WriteFile(door.dir + "/DOOR32.SYS", Door32WithHandle("3"));
  PtyTerminal terminal;
  ASSERT_TRUE(terminal.Ok());
  const RunResult r =
      RunAtTerminal(terminal, ORV_HELLO_DOOR_BIN, door.Options({"-D", "DOOR32.SYS"}), [] {});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err.rfind("DOOR32.SYS: line 2: handle 3 ", 0), 0u) << r.err;
  EXPECT_EQ(terminal.Drawn().find("Hello,"), std::string::npos) << terminal.Drawn();
}

TEST(CallerLine, TheNodeLockIsNeverOpenedThroughALink) {
  DoorDir door;
  SocketPair pair;
  const std::string target = door.root / "elsewhere.txt";
  WriteFile(target, "keep");
  ASSERT_EQ(symlink(target.c_str(), (door.dir + "/ORVLOCK.1").c_str()), 0);
  WriteFile(door.dir + "/DOOR32.SYS", Door32WithHandle(std::to_string(pair.door)));
  pair.Send("x");
  const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, {"-D", "DOOR32.SYS"}, {}, {pair.door});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "Node 1: the lock file ./ORVLOCK.1 is a symbolic link; the door does not "
            "follow it: remove the link\n");
  EXPECT_EQ(ReadFile(target), "keep");
  EXPECT_EQ(pair.Receive(), "");
}

// The door run as a board runs it: a new session whose controlling terminal
// is the pseudo-terminal, which is also its standard streams. The caller's
// side of the terminal answers the key prompt; everything it was shown is
// returned.
struct PtyRun {
  int exit_code = -1;
  std::string shown;
};

PtyRun RunOnControllingPty(const DoorDir& door, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env) {
  PtyRun run;
  PtyPair pty;
  if (!OpenPtyPair(25, 80, &pty)) return run;
  std::vector<std::string> env_strings = {"PATH=/usr/bin:/bin", "TERM=xterm"};
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int tty = open(pty.slave_path.c_str(), O_RDWR);
    if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(126);
    for (int std_fd = 0; std_fd <= 2; ++std_fd) dup2(tty, std_fd);
    if (tty > 2) close(tty);
    close(pty.master);
    close(pty.slave);
    if (chdir(door.dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv = {const_cast<char*>(ORV_HELLO_DOOR_BIN)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(ORV_HELLO_DOOR_BIN, argv.data(), envp.data());
    _exit(127);
  }
  close(pty.slave);
  bool answered = false;
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  char buf[4096];
  for (;;) {
    pollfd p{pty.master, POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      const ssize_t n = read(pty.master, buf, sizeof buf);
      if (n > 0) run.shown.append(buf, static_cast<size_t>(n));
    }
    if (!answered && run.shown.find("Press any key") != std::string::npos) {
      answered = write(pty.master, "x", 1) == 1;
    }
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
  }
  // What it wrote last, up to the terminal's hang-up.
  for (;;) {
    pollfd p{pty.master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) break;
    const ssize_t n = read(pty.master, buf, sizeof buf);
    if (n <= 0) break;
    run.shown.append(buf, static_cast<size_t>(n));
  }
  close(pty.master);
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

// True when some row of the caller's picture holds `text`.
bool Shows(const VtermView& view, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (view.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// The caller on the door's controlling terminal as its standard streams:
// the default console would be the caller's screen, so there is none; a
// console the sysop names is drawn there as asked.
TEST(CallerLine, TheDefaultConsoleStaysOffTheCallersTerminal) {
  struct Case {
    const char* console;  // ORVANE_CONSOLE, nullptr: unset
    bool status_rows;     // the caller's picture holds them
  };
  const Case cases[] = {{nullptr, false}, {"tty", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console ? c.console : "default");
    DoorDir door;
    WriteFile(door.dir + "/DOOR32.SYS", Door32WithHandle("-1"));
    std::map<std::string, std::string> env = {{"ORVANE_CLOCK", "2026-12-22T12:00:00"}};
    if (c.console) env["ORVANE_CONSOLE"] = c.console;
    const PtyRun run = RunOnControllingPty(door, {"-D", "DOOR32.SYS", "--line", "stdio"}, env);
    EXPECT_EQ(run.exit_code, 0) << run.shown;
    VtermView view(25, 80);
    view.Feed(run.shown);
    EXPECT_TRUE(Shows(view, "Hello,")) << run.shown;
    std::string rows;
    for (int row = 1; row <= 25; ++row) rows += view.RowText(row) + "\n";
    // The status rows' labels; the caller's own text may overwrite some.
    const bool status =
        Shows(view, "User:") || Shows(view, "Location:") || Shows(view, "Heap memory:");
    EXPECT_EQ(status, c.status_rows) << rows;
  }
}

// A failed start also goes to a file the sysop can read afterwards, and its
// line stays on standard error.
TEST(CallerLine, AFailedStartIsInTheNodeLog) {
  const std::string fault = "DOOR32.SYS: line 9: the minutes";
  const std::string bad = WithLine(Door32WithHandle("-1"), 9, "lots");
  {
    SCOPED_TRACE("the door's directory");
    DoorDir door;
    WriteFile(door.dir + "/DOOR32.SYS", bad);
    const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, {"-D", "DOOR32.SYS"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.rfind(fault, 0), 0u) << r.err;
    const std::string log = ReadFile(door.dir + "/LOG1.TXT");
    EXPECT_EQ(log, "12:00:00  " + r.err.substr(0, r.err.size() - 1) + "\r\n");
  }
  {
    SCOPED_TRACE("--log FILE");
    DoorDir door;
    WriteFile(door.dir + "/DOOR32.SYS", bad);
    const std::string named = door.root / "start.log";
    WriteFile(named, "earlier\r\n");
    const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, {"-D", "DOOR32.SYS", "--log", named});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(ReadFile(named).rfind("earlier\r\n12:00:00  " + fault, 0), 0u) << ReadFile(named);
    EXPECT_FALSE(PathExists(door.dir + "/LOG1.TXT"));
  }
  {
    SCOPED_TRACE("a line that cannot be opened");
    DoorDir door;
    WriteFile(door.dir + "/DOOR32.SYS", Door32WithHandle("-1"));
    int port = 0;
    {
      Listener gone;  // a port nobody listens on once it is closed
      port = gone.port;
    }
    ASSERT_GT(port, 0);
    const std::string line = "tcp:127.0.0.1:" + std::to_string(port);
    const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, {"-D", "DOOR32.SYS", "--line", line});
    EXPECT_EQ(r.exit_code, 1);
    const std::string log = ReadFile(door.dir + "/LOG1.TXT");
    EXPECT_EQ(log.rfind("12:00:00  ORVANE_COM1=" + line + ": cannot connect", 0), 0u) << log;
    EXPECT_NE(log.find("12:00:00  Fossil driver is not loaded"), std::string::npos) << log;
  }
  {
    SCOPED_TRACE("an ORVANE board: its node log, before and after its settings are read");
    TestBoard board;
    std::filesystem::create_directory(board.Path("logs"));
    board.config.SetLogPath(board.Path("logs"));
    board.Write();
    WriteFile(board.Path("DOOR32.SYS"), bad);
    RunResult r = board.Run({"1", "-D", "DOOR32.SYS"});
    EXPECT_EQ(r.exit_code, 1);
    r = board.Run({"0"});
    EXPECT_EQ(r.exit_code, 1);
    const std::string log = ReadFile(board.Path("logs/LOG1.TXT"));
    EXPECT_NE(log.find("12:00:00  " + fault), std::string::npos) << log;
    EXPECT_NE(log.find("12:00:00  Nodenumber expected on Commandline [1-225]"), std::string::npos)
        << log;
    EXPECT_FALSE(PathExists(board.Path("LOG1.TXT")));
  }
}

}  // namespace
}  // namespace orv::test
