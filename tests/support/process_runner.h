// Running the real binaries in tests: a temporary directory, a child process
// with its own environment, its output and exit code.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace orv::test {

// A fresh directory under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool PathExists(const std::string& path);

struct RunOptions {
  std::vector<std::string> args;             // after the program name
  std::map<std::string, std::string> env;    // added to a clean environment
  std::string cwd;                           // empty: inherit
  std::string stdin_bytes;                   // fed then closed
  // Descriptors to pass to the child as they are (e.g. a socket end), each
  // mapped to the same number in the child.
  std::vector<int> keep_fds;
  int timeout_ms = 20000;
};

struct RunResult {
  int exit_code = -1;   // -1 when killed by a signal or timed out
  bool timed_out = false;
  std::string out;
  std::string err;
};

// The environment starts empty but for PATH, so settings of the developer's
// shell never leak into a test; ORVANE_CONSOLE defaults to "none".
RunResult RunProgram(const std::string& program, const RunOptions& options);

}  // namespace orv::test
