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

bool StartChild(const ChildSpec& spec, Child* child, std::string* error) {
  std::vector<std::string> words = {spec.program};
  words.insert(words.end(), spec.args.begin(), spec.args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> pairs;
  for (const auto& [k, v] : spec.env) pairs.push_back(k + "=" + v);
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
  const int in = high(spec.stdin_fd >= 0 ? spec.stdin_fd : null_fd);
  const int out = high(spec.stdout_fd >= 0 ? spec.stdout_fd : null_fd);
  const int err = high(spec.stderr_fd >= 0 ? spec.stderr_fd : null_fd);
  const int line = high(spec.line_fd);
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
    if (line >= 0) Place(line, spec.line_at);
#ifdef SYS_close_range
    // Nothing else of the test's reaches the door (a line kept open by it
    // would never show the door's hang-up).
    syscall(SYS_close_range, line >= 0 ? spec.line_at + 1 : 3, ~0U, 0);
#endif
    if (!spec.cwd.empty() && chdir(spec.cwd.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  const int saved = errno;
  for (int fd : {null_fd, in, out, err, line}) {
    if (fd >= 0) close(fd);
  }
  if (pid < 0) {
    *error = std::string("fork: ") + std::strerror(saved);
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
