// The door as a child process: started with its descriptors in place, its
// end seen through a descriptor (pidfd) where the system has one.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace orv::testing::detail {

struct ChildLaunch {
  std::string program;
  std::vector<std::string> args;           // after argument 0
  std::map<std::string, std::string> env;  // the whole environment
  std::string cwd;
  int stdin_fd = -1;  // each -1: /dev/null
  int stdout_fd = -1;
  int stderr_fd = -1;
  int line_fd = -1;  // put on descriptor `line_at` when >= 0
  int line_at = 3;
};

struct Child {
  pid_t pid = -1;
  int pidfd = -1;  // readable once the child has ended; -1 where there is none
};

// False with the system's reason in `error` when the child cannot start;
// a program that cannot be run ends at once with exit code 127.
bool StartChild(const ChildLaunch& launch, Child* child, std::string* error);

// The child's end when it has come: exit code, or -1 and the signal.
bool ReapChild(Child* child, bool wait, int* exit_code, int* signal);

}  // namespace orv::testing::detail
