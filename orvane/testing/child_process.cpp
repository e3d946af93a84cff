#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "orvane/testing/child_process_internal.h"

namespace orv::testing::detail {
namespace {

// Only calls safe after fork() in a process with threads below.
void Place(int from, int to) {
  if (from == to) {
    const int flags = fcntl(to, F_GETFD);
    if (flags >= 0) fcntl(to, F_SETFD, flags & ~FD_CLOEXEC);
  } else {
    dup2(from, to);
  }
}

}  // namespace

bool StartChild(const ChildLaunch& launch, Child* child, std::string* error) {
  std::vector<std::string> words = {launch.program};
  words.insert(words.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> pairs;
  for (const auto& [k, v] : launch.env) pairs.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& p : pairs) envp.push_back(p.data());
  envp.push_back(nullptr);

  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) {
    *error = std::string("/dev/null: ") + std::strerror(errno);
    return false;
  }
  // Moved above every descriptor the child is given, so no dup2 overwrites
  // one that is still to be placed.
  const auto high = [](int fd) { return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 10); };
  const int in = high(launch.stdin_fd >= 0 ? launch.stdin_fd : null_fd);
  const int out = high(launch.stdout_fd >= 0 ? launch.stdout_fd : null_fd);
  const int err = high(launch.stderr_fd >= 0 ? launch.stderr_fd : null_fd);
  const int line = high(launch.line_fd);
  // The child says through this why it could not become the door; a
  // successful exec closes it unwritten.
  int report[2] = {-1, -1};
  if (pipe2(report, O_CLOEXEC) == 0) {
    // Above the descriptors the door gets, like the others.
    const int moved = high(report[1]);
    close(report[1]);
    report[1] = moved;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // the test's terminal and its signals stay the test's
    signal(SIGPIPE, SIG_DFL);
    // A board's door starts with no signal blocked, whatever the test's
    // threads block.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    Place(in, 0);
    Place(out, 1);
    Place(err, 2);
    if (line >= 0) Place(line, launch.line_at);
#ifdef SYS_close_range
    // Nothing else of the test's reaches the door (a line kept open by it
    // would never show the door's hang-up); the report pipe stays until the
    // exec closes it.
    const unsigned first = line >= 0 ? static_cast<unsigned>(launch.line_at) + 1 : 3;
    const auto keep = static_cast<unsigned>(report[1]);
    if (report[1] >= 0 && keep >= first) {
      if (keep > first) syscall(SYS_close_range, first, keep - 1, 0);
      syscall(SYS_close_range, keep + 1, ~0U, 0);
    } else {
      syscall(SYS_close_range, first, ~0U, 0);
    }
#endif
    int why[2] = {1, 0};  // what failed, errno
    if (launch.cwd.empty() || chdir(launch.cwd.c_str()) == 0) {
      execve(argv[0], argv.data(), envp.data());
      why[0] = 2;
    }
    why[1] = errno;
    if (report[1] >= 0 && write(report[1], why, sizeof why) < 0) _exit(127);
    _exit(127);
  }
  const int saved = errno;
  for (int fd : {null_fd, in, out, err, line, report[1]}) {
    if (fd >= 0) close(fd);
  }
  if (pid < 0) {
    if (report[0] >= 0) close(report[0]);
    *error = std::string("fork: ") + std::strerror(saved);
    return false;
  }
  int why[2] = {0, 0};
  ssize_t got = -1;
  if (report[0] >= 0) {
    do {
      got = read(report[0], why, sizeof why);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
  }
  if (got == static_cast<ssize_t>(sizeof why)) {
    int status = 0;
    waitpid(pid, &status, 0);
    *error = (why[0] == 1 ? "cannot enter " + launch.cwd : "cannot run " + launch.program) + ": " +
             std::strerror(why[1]);
    return false;
  }
  child->pid = pid;
#ifdef SYS_pidfd_open
  child->pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  child->pidfd = -1;
#endif
  return true;
}

bool ReapChild(Child* child, bool wait, int* exit_code, int* signal_number) {
  if (child->pid < 0) return false;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(child->pid, &status, wait ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got != child->pid) return false;
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  *signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  child->pid = -1;
  if (child->pidfd >= 0) close(child->pidfd);
  child->pidfd = -1;
  return true;
}

}  // namespace orv::testing::detail
