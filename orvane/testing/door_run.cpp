/*
 * Runs a door program as a child process and plays its caller and its sysop from the test. Start
 * lays out a temporary directory, the drop file, the environment and the line, and then launches
 * the door. After that no background thread runs: Pump does one round of reading the line, sending
 * what is queued in out_ and checking for the child's end, and the waits call it until they are
 * satisfied or out of time. Take splits what arrived into the raw bytes, the bytes without telnet,
 * the drawn screen and the plain text that text waits search from matched_ on. Once the door has
 * ended, WaitForExit collects its reason, standard error and log; Stop kills a door still running
 * and removes the temporary directory.
 */
#include "orvane/testing/door_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "orvane/testing/child_process_internal.h"
#include "orvane/util/cp437.h"

extern char** environ;

namespace orv::testing {
namespace {

namespace fs = std::filesystem;

// Far beyond any screenful: a door that floods is still read (and drawn),
// but only this much of it is kept as bytes.
constexpr size_t kMostKept = 16u << 20;

// The steady clock does not jump when the system's time is set, so deadlines counted in it hold.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A file that cannot be opened reads as an empty string, so callers cannot tell a missing file
// from an empty one.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The flush comes before the verdict, so a failed open, a short write and a full disk all come
// back as false.
bool WriteWhole(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out.flush());
}

// Bytes as a reader can see them: controls and 8-bit bytes as \xNN.
std::string Shown(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    // Without the unsigned byte, a signed char of 0xE0 would widen to a negative int and print as
    // \xFFFFFFE0 instead of \xE0.
    const auto b = static_cast<uint8_t>(c);
    if (c == '\n') {
      out += "\\n\n";
    } else if (b < 0x20 || b >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// Cuts from the front and marks the cut: the result can be three characters longer than `most`.
std::string Tail(const std::string& text, size_t most) {
  return text.size() <= most ? text : "..." + text.substr(text.size() - most);
}

// Unix seconds of a "YYYY-MM-DDTHH:MM:SS" read as UTC (the door runs in UTC).
int64_t UtcSeconds(const std::string& clock) {
  std::tm tm{};
  // All six numbers must be read; a clock in another form gives 0, the start of Unix time.
  if (std::sscanf(clock.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6) {
    return 0;
  }
  // A tm counts years from 1900 and months from 0, so the year 2000 is stored as 100 and March as
  // 2.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // timegm reads the fields as UTC; mktime would shift them by the time zone of the test's own
  // process.
  return static_cast<int64_t>(timegm(&tm));
}

// The kit's words for the end on its closing screen: what follows the
// square after "Closing Comport.", or where no closing screen came (an end
// by signal) the last words after a square.
std::string ReasonFromDump(const std::string& dump) {
  static const std::string kSquare = "\xE2\x96\xA0 ";
  std::istringstream rows(dump);
  std::string last;
  bool after_closing = false;
  for (std::string row; std::getline(rows, row);) {
    if (row.empty()) break;  // the attributes follow
    const size_t at = row.rfind(kSquare);
    if (at == std::string::npos) continue;
    std::string words = row.substr(at + kSquare.size());
    while (!words.empty() && words.back() == ' ') words.pop_back();
    if (after_closing) return words;
    // Rows with the words "A", "Closing Comport." and "B" after their squares run so: "A" goes to
    // last, the second row sets after_closing, and the third returns "B". With no "Closing
    // Comport." the loop runs out and last is the answer.
    after_closing = words == "Closing Comport.";
    if (!after_closing) last = words;
  }
  // A closing line with nothing after it gives an empty reason, not the older words in last, which
  // belong to an earlier message.
  return after_closing ? std::string() : last;
}

// A name with a slash is taken from the test's working directory. A bare name found nowhere on
// PATH comes back as it was, and execve then looks for it in the door's working directory.
std::string ProgramPath(const std::string& program) {
  std::error_code ec;
  if (program.find('/') != std::string::npos) return fs::absolute(program, ec).string();
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty entry in PATH, as between two colons, stands for the current directory.
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / program;
    if (access(candidate.c_str(), X_OK) == 0) return fs::absolute(candidate, ec).string();
  }
  return program;
}

// Bytes below 0x80 pass through unchanged, so escape sequences and control keys survive the
// conversion.
std::string Utf8FromCp437(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      AppendCp437AsUtf8(b, &out);
    }
  }
  return out;
}

}  // namespace

// System-side state of the run. A descriptor or pid of -1 means there is none, and the code tests
// for that before using one.
struct DoorRun::Process {
  detail::Child child;
  int caller = -1;         // the caller's end of the line
  int console = -1;        // the sysop's terminal (pty master)
  int console_slave = -1;  // held so the terminal lives before the door opens it
  // Set when a read or send finds the line gone, or by Hangup. The descriptor itself can still be
  // open then; Stop closes it.
  bool line_closed = false;
  // Tells a line the test closed from one that ended on the door's side, for the failure messages.
  bool hung_up = false;
  // The character being put together and the continuation bytes it still lacks. They are kept here
  // because one read can end in the middle of a character.
  uint32_t utf8_code = 0;
  int utf8_left = 0;
};

// Members are initialized in the order the class declares them, and screen_ is sized from
// options_, so options_ must stay declared ahead of it.
DoorRun::DoorRun(std::string program, DoorOptions options)
    : program_(std::move(program)),
      options_(std::move(options)),
      process_(std::make_unique<Process>()),
      screen_(options_.caller.columns, options_.caller.rows) {
  screen_.SetUtf8(options_.caller.utf8);
  try {
    Start();
  } catch (...) {
    Stop();  // no destructor runs for a constructor that throws
    throw;
  }
}

DoorRun::~DoorRun() {
  Stop();
}

// Can run more than once: the reaped pid, the closed descriptors and the removed directory are
// each reset, so a second call finds nothing to do.
void DoorRun::Stop() {
  Process& p = *process_;
  // The test matters: kill() with a pid of -1 would signal every process the user is allowed to
  // signal.
  if (p.child.pid > 0) {
    kill(p.child.pid, SIGKILL);
    int code = 0, sig = 0;
    // Waits without a time limit, which is why SIGKILL goes first: a door cannot catch or ignore
    // it.
    detail::ReapChild(&p.child, true, &code, &sig);
  }
  for (int* fd : {&p.caller, &p.console, &p.console_slave}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  std::error_code ignored;
  // Removes the run's own directory. A directory the test named in its options is left in place
  // with what the door wrote there.
  if (!run_dir_.empty()) fs::remove_all(run_dir_, ignored);
  run_dir_.clear();
}

// The order counts: directories and files first, then the console and the line, then the clock and
// drop files the door reads at its start, and the launch last. A Failure thrown on the way leaves
// the clearing up to the constructor, which calls Stop.
void DoorRun::Start() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/orvane-door-XXXXXX";
  // mkdtemp replaces the X's within pattern itself, so afterwards pattern holds the path that was
  // made.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw Failure("DoorRun: no temporary directory: " + std::string(std::strerror(errno)));
  }
  run_dir_ = pattern;
  directory_ = options_.directory;
  // A fresh directory goes with the run's own files.
  if (directory_.empty()) directory_ = run_dir_ + "/door";
  std::error_code made;
  fs::create_directories(directory_, made);
  for (const auto& [name, text] : options_.files) {
    const fs::path relative = fs::path(name).lexically_normal();
    // The check comes after normalizing, so "a/../b" is accepted as "b", while "a/../../b" becomes
    // "../b" and is refused.
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") {
      throw Failure("DoorRun: the file \"" + name + "\" is not inside the door's directory");
    }
    const fs::path path = fs::path(directory_) / relative;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), made);
    if (!WriteWhole(path, text)) throw Failure("DoorRun: cannot write " + path.string());
  }

  const Caller& caller = options_.caller;
  const bool socket = options_.line == LineKind::Socket;
  // For the other formats, and for standard streams, the door learns of its line through
  // ORVANE_COM1 below.
  const bool handle_in_file = socket && (options_.format == DropFormat::Door32Sys ||
                                         options_.format == DropFormat::BbsDevDrp);
  // A socket a drop file hands over is a telnet line; the kit offers its
  // options first thing.
  telnet_line_ = handle_in_file;

  std::string console_name = "none";
  if (options_.sysop_console) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char path[128];
    // Each step needs the one before it; if one fails, name stays null and the open below is
    // skipped. ptsname_r fills the buffer given here instead of one shared between threads.
    const char* name = master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0 &&
                               ptsname_r(master, path, sizeof path) == 0
                           ? path
                           : nullptr;
    const int slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (slave < 0) {
      if (master >= 0) close(master);
      throw Failure("DoorRun: no pseudo-terminal for the sysop's console");
    }
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
    // Pump reads the console until read() fails; on a blocking descriptor that loop would hang
    // once the terminal is empty.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    process_->console = master;
    process_->console_slave = slave;
    console_name = name;
  }

  int ends[2];
  // ends[0] stays with the test as the caller's side and ends[1] goes to the door. Each end has
  // its own flags, so the non-blocking mode set below does not reach the door's side.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    throw Failure("DoorRun: socketpair: " + std::string(std::strerror(errno)));
  }
  Process& p = *process_;
  p.caller = ends[0];
  fcntl(p.caller, F_SETFL, fcntl(p.caller, F_GETFL) | O_NONBLOCK);

  const std::string clock_file = run_dir_ + "/clock";
  // The file holds the seconds to add to the starting clock. It must exist before the door starts,
  // since the environment names it.
  WriteWhole(clock_file, "0\n");
  DropLine line;
  line.socket = socket;
  // This number must agree with ChildLaunch::line_at, which is left at its default of 3, and with
  // the "fd:3" given in ORVANE_COM1.
  line.handle = 3;
  line.start_utc = UtcSeconds(options_.clock);
  // The drop file lies in the run's directory, beside the door's default directory and not in it,
  // so it does not turn up among the door's own files there.
  const std::string drop = run_dir_ + "/" + DropFileName(options_.format, caller.node);
  WriteWhole(drop, DropFileText(options_.format, caller, line));

  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string pair = *e;
    const size_t eq = pair.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = pair.substr(0, eq);
    // The test's own settings of the kit are no board's.
    if (key.rfind("ORVANE", 0) == 0 || key == "BBSDEV_DRP") continue;
    env[key] = pair.substr(eq + 1);
  }
  // Set after the copy, so these values replace what the test's environment had. TZ keeps the
  // door's local time equal to the UTC that UtcSeconds assumed.
  env["TZ"] = "UTC";
  env["ORVANE_CLOCK"] = options_.clock + "@" + clock_file;
  env["ORVANE_SCREEN_DUMP"] = run_dir_ + "/screen.dump";
  env["ORVANE_CONSOLE"] = console_name;
  if (!handle_in_file) {
    // For a UTF-8 caller on a socket this gives "fd:3,utf8"; for standard streams without UTF-8 it
    // gives "stdio".
    env["ORVANE_COM1"] = std::string(socket ? "fd:3" : "stdio") + (caller.utf8 ? ",utf8" : "");
  }
  // Applied last, so a test can override any variable set above.
  for (const auto& [key, value] : options_.env) env[key] = value;

  detail::ChildLaunch launch;
  // The door starts in its own directory: a path from the test's is made
  // whole first, a bare name is looked up on PATH as a shell would.
  launch.program = ProgramPath(program_);
  launch.args = {"--dropfile", drop};
  if (caller.utf8) launch.args.push_back("--utf8");
  launch.args.push_back(std::to_string(caller.node));
  launch.args.insert(launch.args.end(), options_.args.begin(), options_.args.end());
  launch.env = std::move(env);
  launch.cwd = directory_;
  const int out =
      open((run_dir_ + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err =
      open((run_dir_ + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // On a socket the door's standard output is free and goes to a file. On standard streams the one
  // socket end serves as both input and output.
  if (socket) {
    launch.stdout_fd = out;
    launch.line_fd = ends[1];
  } else {
    launch.stdin_fd = ends[1];
    launch.stdout_fd = ends[1];
  }
  launch.stderr_fd = err;
  std::string why;
  const bool started = detail::StartChild(launch, &p.child, &why);
  // The test must drop its copy of the door's end. While that stayed open, the caller's side would
  // not see the line close when the door exits.
  for (int fd : {ends[1], out, err}) {
    if (fd >= 0) close(fd);
  }
  if (!started) throw Failure("DoorRun: " + program_ + " did not start: " + why);
}

// Gives -1 once the door's end has been collected, since ReapChild clears the pid.
pid_t DoorRun::Pid() const {
  return process_->child.pid;
}

void DoorRun::Reaped(int code, int signal_number) {
  Exit e;
  e.code = code;
  e.signal = signal_number;
  exit_ = e;
}

// The zero-wait round collects a door that has just ended; without it the answer would be as old
// as the last Pump.
bool DoorRun::Running() {
  Pump(0);
  return !exit_.has_value();
}

void DoorRun::Take(std::string_view wire) {
  // The size is checked before the append, so the kept text can pass the limit by up to one read.
  if (raw_.size() < kMostKept) raw_.append(wire);
  std::string data;
  if (telnet_line_) {
    // Answers to the door's telnet options land in out_, and Pump sends them later in the same
    // round.
    telnet_.Feed(wire, &data, &out_);
  } else {
    data.assign(wire);
  }
  if (received_.size() < kMostKept) received_ += data;
  screen_.Feed(data);
  // What a wait matches: the text without its sequences, in CP437.
  Process& p = *process_;
  for (char c : data) {
    const auto b = static_cast<uint8_t>(c);
    // plain_state_ is 0 in text, 1 after ESC and 2 inside a CSI sequence. It outlives the call, so
    // a sequence split between two reads is still dropped whole: ESC [ 1 m H i leaves "Hi". After
    // ESC, a byte other than '[' is dropped as the end of a two-byte sequence.
    if (plain_state_ == 1) {  // after ESC
      plain_state_ = b == '[' ? 2 : 0;
      continue;
    }
    if (plain_state_ == 2) {  // in a CSI sequence, up to its final byte
      if (b >= 0x40 && b <= 0x7E) plain_state_ = 0;
      continue;
    }
    if (b == 0x1B) {
      plain_state_ = 1;
      continue;
    }
    // A lead byte sets how many bytes follow and the top bits of the code. For C3 A9, C3 leaves 3
    // with one byte to come, and A9 makes (3 << 6) | 0x29 = 0xE9, which is then stored as its
    // CP437 byte.
    if (options_.caller.utf8 && b >= 0x80) {
      if ((b & 0xC0) == 0x80 && p.utf8_left > 0) {
        p.utf8_code = (p.utf8_code << 6) | (b & 0x3F);
        if (--p.utf8_left == 0) plain_.push_back(static_cast<char>(UnicodeToCp437(p.utf8_code)));
      } else {
        p.utf8_left = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        p.utf8_code = b & (b >= 0xF0 ? 0x07 : b >= 0xE0 ? 0x0F : 0x1F);
      }
      continue;
    }
    if (b == '\b') {
      // Text already matched is not taken back. This also keeps matched_ from passing the end of
      // plain_, on which the unsigned subtraction below depends.
      if (plain_.size() > matched_ && plain_.back() != '\n') plain_.pop_back();
      continue;
    }
    // Line ends are kept, so a waited text that spans two lines must contain the door's own CR and
    // LF.
    if (b < 0x20 && b != '\r' && b != '\n') continue;
    plain_.push_back(c);
  }
  // A flood keeps only what a wait may still match: what came since the
  // last match, its last megabyte.
  constexpr size_t kMostUnmatched = 1u << 20;
  // Trimming starts at two megabytes and leaves one, so a steady flood does not trigger it at
  // every read.
  if (plain_.size() - matched_ > 2 * kMostUnmatched) {
    matched_ = plain_.size() - kMostUnmatched;
  }
  // The matched part is erased once it passes a megabyte, not after each match, to save moving the
  // rest. Offsets shift with the erase, hence the reset to 0.
  if (matched_ > kMostUnmatched) {
    plain_.erase(0, matched_);
    matched_ = 0;
  }
}

// One round, waiting at most ms for something to happen. True means that bytes moved, the line
// closed on a read or the door's end was collected, so the caller of Pump has a reason to look
// again.
bool DoorRun::Pump(int ms) {
  Process& p = *process_;
  bool acted = false;
  pollfd fds[3];
  int n = 0;
  int caller_at = -1, console_at = -1, end_at = -1;
  // A closed line is left out: poll would report its hang-up at once each time, and the waits
  // would spin instead of sleeping.
  if (p.caller >= 0 && !p.line_closed) {
    caller_at = n;
    // POLLOUT is asked for while bytes are queued; an idle socket is nearly always writable and
    // would end the wait at once.
    fds[n++] = {p.caller, static_cast<short>(POLLIN | (out_.empty() ? 0 : POLLOUT)), 0};
  }
  if (p.console >= 0) {
    console_at = n;
    fds[n++] = {p.console, POLLIN, 0};
  }
  if (p.child.pidfd >= 0) {
    end_at = n;
    fds[n++] = {p.child.pidfd, POLLIN, 0};
  } else if (p.child.pid > 0 && ms > 10) {
    ms = 10;  // no descriptor shows the end: look again soon
  }
  if (poll(fds, static_cast<nfds_t>(n), ms) < 0 && errno != EINTR) return false;

  if (caller_at >= 0 && (fds[caller_at].revents & (POLLIN | POLLHUP | POLLERR))) {
    char buf[65536];
    // A flood must not keep one look from ending: at most a few reads.
    for (int reads = 0; reads < 16; ++reads) {
      const ssize_t got = read(p.caller, buf, sizeof buf);
      if (got > 0) {
        Take(std::string_view(buf, static_cast<size_t>(got)));
        acted = true;
        continue;
      }
      // A read of 0 is the door's side closing. EAGAIN says that the line is empty for now, and
      // EINTR leaves the rest for the next round.
      if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        p.line_closed = true;
        acted = true;
      }
      break;
    }
  }
  if (p.caller >= 0 && !p.line_closed && !out_.empty()) {
    // MSG_NOSIGNAL turns a write to a closed line into an error; otherwise SIGPIPE could kill the
    // test. A partial send leaves its rest in out_.
    const ssize_t put = send(p.caller, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put > 0) {
      out_.erase(0, static_cast<size_t>(put));
      acted = true;
    } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
      p.line_closed = true;
    }
  }
  if (console_at >= 0 && (fds[console_at].revents & POLLIN)) {
    char buf[65536];
    while (read(p.console, buf, sizeof buf) > 0) acted = true;  // the sysop's view is not checked
  }
  // Without a pidfd this asks at every round. The line is read earlier in the round, so output
  // that was waiting is taken in before the end is recorded.
  if (p.child.pid > 0 && (end_at < 0 || (fds[end_at].revents & POLLIN))) {
    int code = 0, sig = 0;
    if (detail::ReapChild(&p.child, false, &code, &sig)) {
      Reaped(code, sig);
      acted = true;
    }
  }
  return acted;
}

std::string DoorRun::Story(std::string_view what) {
  // A line that closed is most often a door that ended: say how.
  const int64_t until = NowMs() + 200;
  while (!exit_ && process_->line_closed && process_->child.pid > 0 && NowMs() < until) Pump(20);
  std::string story(what);
  if (exit_) {
    story += exit_->signal != 0
                 ? " (the door was killed by signal " + std::to_string(exit_->signal) + ")"
                 : " (the door ended with exit code " + std::to_string(exit_->code) + ")";
  }
  story += "\nThe caller's screen:\n" + Screen().Picture();
  story += "The last bytes received: " + Shown(Tail(received_, 400)) + "\n";
  const std::string err = ReadWhole(run_dir_ + "/stderr");
  if (!err.empty()) story += "The door's standard error:\n" + Tail(err, 2000) + "\n";
  return story;
}

testing::Screen DoorRun::Screen() {
  // Takes in what already waits on the line, without blocking, so the picture is current.
  Pump(0);
  return testing::Screen(screen_);
}

std::string DoorRun::Raw() {
  Pump(0);
  return raw_;
}

std::string DoorRun::Received() {
  Pump(0);
  return received_;
}

Result DoorRun::Await(std::string_view text, int timeout_ms) {
  size_t which = 0;
  return AwaitAny({std::string(text)}, timeout_ms, &which);
}

size_t DoorRun::WaitForAny(const std::vector<std::string>& texts, int timeout_ms) {
  size_t which = 0;
  Result r = AwaitAny(texts, timeout_ms, &which);
  if (!r) throw Failure(r.message);
  return which;
}

// Searches from matched_ on, and the text that comes earliest in the output wins, not the one
// listed first. With "Menu Quit" unmatched, a wait for {"Quit", "Menu"} sets which to 1 and moves
// matched_ past "Menu", so the next wait can still find "Quit". At least one search is made, even
// with no time left.
Result DoorRun::AwaitAny(const std::vector<std::string>& texts, int timeout_ms, size_t* which) {
  const int ms = Timeout(timeout_ms);
  const int64_t deadline = NowMs() + ms;
  std::string names;
  for (const std::string& text : texts) {
    names += (names.empty() ? "\"" : " or \"") + Shown(text) + "\"";
  }
  for (;;) {
    size_t first = std::string::npos, length = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
      const size_t at = plain_.find(texts[i], matched_);
      // npos is the largest size_t, so a text not found never counts as earlier. At equal
      // positions the one listed first stays.
      if (at < first) first = at, length = texts[i].size(), *which = i;
    }
    if (first != std::string::npos) {
      matched_ = first + length;
      return {};
    }
    const std::string awaited = "WaitFor " + names + ": ";
    // On a closed line the wait gives up at the first round in which nothing happened.
    if (process_->line_closed && !Pump(0)) {
      return {false, Story(awaited + (process_->hung_up ? "the caller has hung up"
                                                        : "the line closed before it came"))};
    }
    const int64_t left = deadline - NowMs();
    if (left <= 0) return {false, Story(awaited + "not within " + std::to_string(ms) + " ms")};
    Pump(static_cast<int>(left));
  }
}

Result DoorRun::Await(const std::function<bool(const testing::Screen&)>& ready,
                      std::string_view what, int timeout_ms) {
  const int ms = Timeout(timeout_ms);
  const int64_t deadline = NowMs() + ms;
  for (;;) {
    // Asks about the screen as it stands and uses nothing up: matched_ does not move, and the same
    // condition can hold again at the next call.
    if (ready(testing::Screen(screen_))) return {};
    const std::string awaited = "WaitFor " + std::string(what) + ": ";
    if (process_->line_closed && !Pump(0)) {
      return {false, Story(awaited + "the line closed first")};
    }
    const int64_t left = deadline - NowMs();
    if (left <= 0) return {false, Story(awaited + "not within " + std::to_string(ms) + " ms")};
    Pump(static_cast<int>(left));
  }
}

// The throwing form of Await, whose Result carries the message.
void DoorRun::WaitFor(std::string_view text, int timeout_ms) {
  Result r = Await(text, timeout_ms);
  if (!r) throw Failure(r.message);
}

void DoorRun::WaitFor(const std::function<bool(const testing::Screen&)>& ready,
                      std::string_view what, int timeout_ms) {
  Result r = Await(ready, what, timeout_ms);
  if (!r) throw Failure(r.message);
}

void DoorRun::Send(std::string_view data, int chars_per_second) {
  Process& p = *process_;
  const auto encode = [&](std::string_view text) {
    // The character set comes first and telnet second, since telnet's escaping must apply to the
    // very bytes that go on the line.
    const std::string terminal = options_.caller.utf8 ? Utf8FromCp437(text) : std::string(text);
    return telnet_line_ ? TelnetClient::Encode(terminal) : terminal;
  };
  const int ms = options_.timeout_ms;
  const int64_t start = NowMs();
  for (size_t i = 0; i < data.size();) {
    if (p.hung_up) throw Failure(Story("Type: the caller has hung up"));
    size_t count = data.size() - i;
    // Due times count from the start, not from the character before, so delays do not add up: at
    // 10 a second, the character at i = 5 is due after 5 * 1000 / 10 = 500 ms.
    if (chars_per_second > 0) {
      // Each character at its time on the line.
      const int64_t due = start + static_cast<int64_t>(i) * 1000 / chars_per_second;
      while (NowMs() < due) Pump(static_cast<int>(due - NowMs()));
      count = 1;
    }
    out_ += encode(data.substr(i, count));
    i += count;
    const int64_t deadline = NowMs() + ms;
    // An empty out_ means the system has accepted the bytes, not that the door has read them. The
    // deadline starts anew for each piece, so a slow paste may take longer than timeout_ms in all.
    while (!out_.empty()) {
      if (p.line_closed) throw Failure(Story("Type: the line closed before the door took it"));
      const int64_t left = deadline - NowMs();
      if (left <= 0) {
        throw Failure(Story("Type: " + std::to_string(out_.size()) + " bytes of " +
                            std::to_string(data.size()) + " not taken within " +
                            std::to_string(ms) + " ms: the door reads nothing"));
      }
      Pump(static_cast<int>(left));
    }
  }
  Pump(0);
}

void DoorRun::Type(std::string_view text) {
  Send(text, 0);
}

void DoorRun::Press(Key key) {
  const std::string bytes = CallerKeyBytes(key);
  if (bytes.empty()) throw Failure("Press: Key::Char is no key of its own; Type the character");
  Send(bytes, 0);
}

void DoorRun::Paste(std::string_view text, int chars_per_second) {
  Send(text, chars_per_second);
}

void DoorRun::Hangup() {
  Process& p = *process_;
  // What the door sent before the hang-up is taken in first; after the close it would be lost.
  Pump(0);
  if (p.caller >= 0) {
    shutdown(p.caller, SHUT_RDWR);
    close(p.caller);
  }
  p.caller = -1;
  p.line_closed = true;
  p.hung_up = true;
  // Bytes still queued have nowhere to go once the line is closed.
  out_.clear();
}

void DoorRun::AdvanceClock(int minutes) {
  // The file holds the total, not the step: advancing by 5 and then by 10 minutes writes 300 and
  // then 900. The call returns without waiting for the door to read it.
  clock_seconds_ += static_cast<int64_t>(minutes) * 60;
  // Renamed into place: the door never reads half a number.
  const std::string file = run_dir_ + "/clock";
  if (!WriteWhole(file + ".new", std::to_string(clock_seconds_) + "\n") ||
      std::rename((file + ".new").c_str(), file.c_str()) != 0) {
    throw Failure("AdvanceClock: the clock file cannot be written in " + run_dir_);
  }
  Pump(0);
}

void DoorRun::Console(std::string_view bytes) {
  Process& p = *process_;
  if (p.console < 0) throw Failure("SysopKey: the door runs without a console (sysop_console)");
  const int64_t deadline = NowMs() + options_.timeout_ms;
  while (!bytes.empty()) {
    const ssize_t put = write(p.console, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<size_t>(put));
    } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
      throw Failure(Story("SysopKey: the console is gone"));
    } else if (NowMs() > deadline) {
      throw Failure(Story("SysopKey: the console takes no keys"));
    } else {
      // Besides waiting, this empties the console's output, so a door held up on writing there can
      // get back to reading keys.
      Pump(5);
    }
  }
  Pump(0);
}

void DoorRun::SysopKey(Key key) {
  const std::string bytes = ConsoleKeyBytes(key);
  if (bytes.empty()) throw Failure("SysopKey: Key::Char is no key of its own; SysopType it");
  Console(bytes);
}

void DoorRun::SysopAlt(char key) {
  Console(ConsoleAltBytes(key));
}

// The bytes go to the terminal as given, without the UTF-8 or telnet encoding that Type applies
// for the caller.
void DoorRun::SysopType(std::string_view text) {
  Console(text);
}

void DoorRun::Signal(int signal_number) {
  // Collects a door that has already ended, so the pid used next is still this child's and not a
  // number the system has given to another process.
  Pump(0);
  if (process_->child.pid > 0) kill(process_->child.pid, signal_number);
}

Exit DoorRun::WaitForExit(int timeout_ms) {
  const int ms = Timeout(timeout_ms);
  const int64_t deadline = NowMs() + ms;
  while (!exit_) {
    const int64_t left = deadline - NowMs();
    if (left <= 0) {
      // Told before the kill, so it shows the door as it hung and not as ended by this SIGKILL.
      const std::string story = Story("WaitForExit: the door did not end within " +
                                      std::to_string(ms) + " ms; it was killed");
      Process& p = *process_;
      kill(p.child.pid, SIGKILL);
      int code = 0, sig = 0;
      // The forced end is recorded too, so a later call returns it instead of waiting again.
      if (detail::ReapChild(&p.child, true, &code, &sig)) Reaped(code, sig);
      throw Failure(story);
    }
    Pump(static_cast<int>(left));
  }
  // What the door sent last may still wait on the line.
  const int64_t drain_until = NowMs() + 200;
  // Bounded, because a process the door started may still hold the line open; a round in which
  // nothing happened ends it early.
  while (!process_->line_closed && process_->caller >= 0 && NowMs() < drain_until) {
    if (!Pump(static_cast<int>(drain_until - NowMs()))) break;
  }
  Exit& e = *exit_;
  e.reason = ReasonFromDump(ReadWhole(run_dir_ + "/screen.dump"));
  e.end = e.reason.empty() ? std::nullopt
                           : std::optional<EndReason>(session_end::ReasonFromText(e.reason));
  e.err = ReadWhole(run_dir_ + "/stderr");
  // A second call reads the log again; without the clear its lines would be doubled.
  e.log.clear();
  const std::string log_name = "log" + std::to_string(options_.caller.node) + ".txt";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(directory_, ec)) {
    std::string name = entry.path().filename().string();
    // Case is ignored: for node 1 both LOG1.TXT and log1.txt match. The unsigned cast is needed
    // because tolower is undefined for negative values other than EOF.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != log_name) continue;
    std::istringstream lines(ReadWhole(entry.path()));
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      e.log.push_back(line);
    }
  }
  return e;
}

// Keys are paths relative to the door's directory, such as "data/scores.dat". An error ends the
// walk, and what was gathered so far is returned.
std::map<std::string, std::string> DoorRun::Files() const {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(directory_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file()) {
      files[it->path().lexically_relative(directory_).string()] = ReadWhole(it->path());
    }
  }
  return files;
}

std::optional<std::string> DoorRun::File(std::string_view name) const {
  const fs::path path = fs::path(directory_) / std::string(name);
  std::error_code ec;
  // Tells a missing file, or a name that is a directory, from an empty file, which comes back as
  // an empty string.
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  return ReadWhole(path);
}

}  // namespace orv::testing
