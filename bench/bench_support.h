// What the process benchmarks share: starting a program with its own
// environment and descriptors, its wall time and processor time from wait4,
// a live process's processor time and peak memory from /proc, and medians of
// several rounds. No benchmark library: the timing
// is ours, so its build type cannot touch the figures.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace orv::bench {

inline double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Reads `fd` until `marker` came or `timeout_s` passed; false at its end or
// the timeout.
inline bool WaitForText(int fd, const std::string& marker, double timeout_s) {
  std::string got;
  const double until = NowSeconds() + timeout_s;
  while (NowSeconds() < until) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<size_t>(n));
    if (got.find(marker) != std::string::npos) return true;
    if (got.size() > marker.size() * 4) got.erase(0, got.size() - marker.size() * 2);
  }
  return false;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Spawned {
  pid_t pid = -1;
  double started = 0;
};

struct Ended {
  double wall = 0;  // seconds from the start to the reaped exit
  double cpu = 0;   // user + system seconds of the child
  int status = 0;
};

struct SpawnOptions {
  std::vector<std::string> args;           // after the program name
  std::map<std::string, std::string> env;  // the whole environment but PATH
  std::string cwd;
  int stdin_fd = -1;          // -1: /dev/null
  int stdout_fd = -1;         // -1: /dev/null
  std::vector<int> keep_fds;  // passed to the child under the same numbers
};

// Set while profiling: a command put before the program (e.g. a profiler and
// its options, words split at blanks).
inline std::vector<std::string>& WrapCommand() {
  static std::vector<std::string> wrap;
  return wrap;
}

inline Spawned Spawn(const std::string& program_in, const SpawnOptions& o) {
  std::vector<std::string> words = WrapCommand();
  words.push_back(program_in);
  const std::string program = words[0];
  std::vector<std::string> env_strings;
  bool has_path = false;
  for (const auto& [k, v] : o.env) {
    env_strings.push_back(k + "=" + v);
    has_path = has_path || k == "PATH";
  }
  if (!has_path) env_strings.push_back("PATH=/usr/bin:/bin");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  for (const auto& a : o.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  Spawned s;
  s.started = NowSeconds();
  s.pid = fork();
  if (s.pid == 0) {
    setsid();
    dup2(o.stdin_fd >= 0 ? o.stdin_fd : null_fd, 0);
    dup2(o.stdout_fd >= 0 ? o.stdout_fd : null_fd, 1);
    dup2(null_fd, 2);
    for (int fd : o.keep_fds) {
      const int flags = fcntl(fd, F_GETFD);
      if (flags >= 0) fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
    }
    if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(null_fd);
  return s;
}

inline Ended Reap(const Spawned& s) {
  Ended e;
  rusage u{};
  if (wait4(s.pid, &e.status, 0, &u) < 0) return e;
  e.wall = NowSeconds() - s.started;
  e.cpu = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
          static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  return e;
}

// Nanoseconds of processor time one schedstat file gives, or -1.
inline long long SchedstatNs(const char* path) {
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return -1;
  unsigned long long ns = 0;
  const int got = std::fscanf(f, "%llu", &ns);
  std::fclose(f);
  return got == 1 ? static_cast<long long>(ns) : -1;
}

// Processor seconds a live process has used so far, all its threads: from
// /proc/<pid>/task/*/schedstat in nanoseconds where the kernel keeps it, else
// from the clock ticks of /proc/<pid>/stat (too coarse for a door that sleeps).
inline double ProcessCpuSeconds(pid_t pid) {
  char path[320];
  std::snprintf(path, sizeof path, "/proc/%d/task", static_cast<int>(pid));
  if (DIR* d = opendir(path)) {
    long long sum = 0;
    bool any = false;
    while (const dirent* t = readdir(d)) {
      if (t->d_name[0] == '.') continue;
      std::snprintf(path, sizeof path, "/proc/%d/task/%s/schedstat", static_cast<int>(pid),
                    t->d_name);
      const long long ns = SchedstatNs(path);
      if (ns >= 0) {
        sum += ns;
        any = true;
      }
    }
    closedir(d);
    if (any) return static_cast<double>(sum) / 1e9;
  }
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return 0;
  char buf[1024];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  // Fields after the command name, which may hold blanks, start past its ')'.
  const char* p = std::strrchr(buf, ')');
  if (p == nullptr) return 0;
  unsigned long utime = 0, stime = 0;
  // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
  if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) !=
      2)
    return 0;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The peak resident set of a live process's own image, in KiB: VmHWM of
// /proc/<pid>/status, or -1. wait4's ru_maxrss is no use for that: the kernel
// folds the image the child had before exec (a copy of the benchmark's own
// after fork, the benchmark itself after vfork or posix_spawn) into it.
inline long PeakResidentKib(pid_t pid) {
  char path[64];
  // ORV_BENCH_SMAPS=PREFIX: where the pages are, kept for a look (mapping by
  // mapping) in PREFIX.<pid>, copied at the moment the peak is read.
  if (const char* keep = std::getenv("ORV_BENCH_SMAPS")) {
    std::snprintf(path, sizeof path, "/proc/%d/smaps", static_cast<int>(pid));
    FILE* in = std::fopen(path, "r");
    FILE* out = std::fopen((keep + std::string(".") + std::to_string(pid)).c_str(), "w");
    char block[4096];
    for (size_t n; in && out && (n = std::fread(block, 1, sizeof block, in)) > 0;) {
      std::fwrite(block, 1, n, out);
    }
    if (in) std::fclose(in);
    if (out) std::fclose(out);
  }
  std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  std::fclose(f);
  return kib;
}

// Waits until a `sleep` just started is in its sleep, past exec and its own
// start-up, so that its processor time from then on is the sleep's alone.
// The system call it blocks in, from /proc/<pid>/syscall; where the kernel
// does not show it, until it is asleep and its time stood still for 50 ms.
inline bool WaitUntilAsleep(pid_t pid, double timeout_s = 5) {
  char path[64];
  const double until = NowSeconds() + timeout_s;
  double last = -1;
  while (NowSeconds() < until) {
    std::snprintf(path, sizeof path, "/proc/%d/syscall", static_cast<int>(pid));
    if (FILE* f = std::fopen(path, "r")) {
      long nr = -1;
      const int got = std::fscanf(f, "%ld", &nr);
      std::fclose(f);
      if (got == 1) {
#ifdef SYS_clock_nanosleep
        if (nr == SYS_clock_nanosleep) return true;
#endif
#ifdef SYS_nanosleep
        if (nr == SYS_nanosleep) return true;
#endif
        usleep(2000);
        continue;
      }
    }
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    char state = '?';
    if (FILE* f = std::fopen(path, "r")) {
      char buf[512];
      const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
      std::fclose(f);
      buf[n] = '\0';
      if (const char* p = std::strrchr(buf, ')')) state = p[2];
    }
    const double now = ProcessCpuSeconds(pid);
    if (state == 'S' && now == last) return true;
    last = state == 'S' ? now : -1;
    usleep(50000);
  }
  return false;
}

// A socket pair standing for the caller's line: `door` goes to the child.
struct SocketPair {
  int door = -1, peer = -1;
  SocketPair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
      door = fds[0];
      peer = fds[1];
    }
  }
  void CloseDoorEnd() {
    if (door >= 0) close(door);
    door = -1;
  }
  ~SocketPair() {
    CloseDoorEnd();
    if (peer >= 0) close(peer);
  }
};

// Reads the peer end until end of file; the bytes, or only their count.
inline size_t DrainToEnd(int fd, std::string* keep) {
  char buf[65536];
  size_t total = 0;
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    total += static_cast<size_t>(n);
    if (keep) keep->append(buf, static_cast<size_t>(n));
  }
  return total;
}

}  // namespace orv::bench
