/*
 * Runs a door as a child process on a test board, and gives tests timed ways to wait for its end
 * and to read what it sends. The child gets its own session, environment and streams, and its end
 * is collected by polling, so a test can act on it meanwhile. For a caller on a socket pair, the
 * board is written at the start and the door's end is then given up, so settings must be changed
 * before that and the door started once. The reading helpers share one deadline-bound read, which
 * a background thread also uses to keep a terminal from filling up.
 */
#include "tests/e2e_faults/door_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "orvane/doorkit/files/node_status.h"
#include "lastcall/caller_records.h"
#include "tests/support/process_runner.h"

namespace orv::test {

// Only a child not yet collected is killed: after Wait has reaped it, the system may give its pid
// to another process.
DoorProcess::~DoorProcess() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool DoorProcess::Start(const TestBoard& board, const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& extra_env,
                        const std::vector<int>& keep_fds, const std::string& log_dir,
                        int terminal) {
  std::map<std::string, std::string> env = board.Env();
  env["PATH"] = "/usr/bin:/bin";
  // Applied last, so these values win over the board's and over PATH.
  for (const auto& [key, value] : extra_env) {
    if (value == TestBoard::kUnset) {
      env.erase(key);
    } else {
      env[key] = value;
    }
  }
  std::vector<std::string> env_strings;
  for (const auto& [key, value] : env) env_strings.push_back(key + "=" + value);
  err_path_ = log_dir + "/door.err";
  const std::string out_path = log_dir + "/door.out";
  const std::string program = ORV_LASTCALL_BIN;
  const std::string cwd = board.dir.Path();

  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // A new session has no controlling terminal, which TIOCSCTTY needs before it can make
    // `terminal` the door's own.
    setsid();
    if (terminal >= 0) {
      ioctl(terminal, TIOCSCTTY, 0);
      dup2(terminal, 0);
      dup2(terminal, 1);
      dup2(terminal, 2);
    } else {
      const int in = open("/dev/null", O_RDONLY);
      const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
    }
    // Cleared in the child only, so the test's own copies stay close-on-exec. A descriptor that is
    // not open is skipped.
    for (int fd : keep_fds) {
      const int flags = fcntl(fd, F_GETFD);
      if (flags >= 0) fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
    }
    // _exit leaves without running the exit handlers or flushing the buffers copied from the test
    // program.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // True means only that the fork worked; a program that could not be executed shows up later as
  // exit code 127.
  return true;
}

void DoorProcess::Signal(int sig) const {
  if (pid_ > 0 && !ended_) kill(pid_, sig);
}

// The child is checked before the clock, so Wait(0) asks whether the door still runs. The result
// is kept because a child can be reaped only once.
bool DoorProcess::Wait(int timeout_ms) {
  if (ended_) return true;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      if (WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) killed_by_ = WTERMSIG(status);
      return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string DoorProcess::Err() const {
  return err_path_.empty() ? std::string() : ReadFile(err_path_);
}

SocketNodeTest::SocketNodeTest() {
  board_.config.SetBaudRate(38400);
  board_.config.SetCommType(1);
  board_.config.SetPortNumber(1);
  board_.drop.SetCaptureOn(true);
  NodeStatsRecord stats;
  stats.SetCalls(5);
  board_.AppendRecord("BBS1.DAT", stats);
  // Both ends are close-on-exec: the door keeps only the end named in `keep_fds`, and no copy of
  // the caller's end hides a hang-up from it.
  int line[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
  door_end_ = line[1];
  caller_ = line[0];
}

SocketNodeTest::~SocketNodeTest() {
  if (caller_ >= 0) close(caller_);
  if (door_end_ >= 0) close(door_end_);
}

void SocketNodeTest::StartOnLine(const std::vector<std::string>& args,
                                 std::map<std::string, std::string> env) {
  board_.Write();
  env["ORVANE_COM1"] = "fd:" + std::to_string(door_end_);
  ASSERT_TRUE(door_.Start(board_, args, env, {door_end_}, logs_.Path()));
  // While the test held a copy of this end, the caller's end would not see the line close when the
  // door exits, and ReadsEnd would time out.
  close(door_end_);
  door_end_ = -1;
}

int SocketNodeTest::NodeFileStatus() const {
  return NodeFileStatusOf(board_, 1);
}

int NodeFileStatusOf(const TestBoard& board, int node) {
  const std::string bytes = ReadFile(board.Path("NODE." + std::to_string(node)));
  // The size must match before the copy, which fills the record's fixed buffer.
  if (bytes.size() != static_cast<size_t>(NodeStatusRecord::kSize)) return -1;
  NodeStatusRecord record;
  std::copy(bytes.begin(), bytes.end(), record.Data());
  return record.Status();
}

namespace {
// One read of what is there within `ms`: 1 bytes came, 0 the far end closed,
// -1 nothing came.
int ReadSome(int fd, int ms, std::string* got) {
  pollfd p{fd, POLLIN, 0};
  // A negative timeout would make poll wait forever, so a deadline just passed becomes 0. A
  // hang-up also wakes poll, and the read then reports the end.
  if (poll(&p, 1, ms < 0 ? 0 : ms) <= 0) return -1;
  char buf[4096];
  const ssize_t n = read(fd, buf, sizeof buf);
  if (n <= 0) return 0;
  got->append(buf, static_cast<size_t>(n));
  return 1;
}
int LeftMs(std::chrono::steady_clock::time_point end) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
          .count());
}
}  // namespace

Drain::Drain(int fd)
    : thread_([this, fd] {
        std::string sink;
        // The marker is not expected in the output, so each pass lasts up to 20 ms before `stop_`
        // is looked at again; clearing `sink` keeps it from growing.
        while (!stop_) {
          sink.clear();
          ReadUntil(fd, "\x01never", 20, &sink);
        }
      }) {}

Drain::~Drain() {
  stop_ = true;
  thread_.join();
}

// All of `got` is searched, so a text split over two reads is found, and one left from an earlier
// call succeeds without reading.
bool ReadUntil(int fd, const std::string& text, int timeout_ms, std::string* got) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (got->find(text) == std::string::npos) {
    if (LeftMs(end) <= 0 || ReadSome(fd, LeftMs(end), got) == 0) {
      return got->find(text) != std::string::npos;
    }
  }
  return true;
}

bool ReadsEnd(int fd, int timeout_ms, std::string* got) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (LeftMs(end) > 0) {
    if (ReadSome(fd, LeftMs(end), got) == 0) return true;
  }
  return false;
}

}  // namespace orv::test
