#include "orvane/platform/dos/inherited_fds.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <set>

namespace orv {
namespace {

struct Inherited {
  bool taken = false;
  std::set<int> fds;
};

Inherited& State() {
  static Inherited state;
  return state;
}

bool HandedOn(int fd) {
  const int flags = fcntl(fd, F_GETFD);
  return flags != -1 && (flags & FD_CLOEXEC) == 0;
}

// Before any static of the kit can open a descriptor of its own.
__attribute__((constructor(101))) void TakeAtEntry() {
  TakeInheritedDescriptors();
}

std::string KindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return "a plain file";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a pipe";
  if (S_ISCHR(st.st_mode)) return "a device that is no terminal";
  return "no socket";
}

}  // namespace

void TakeInheritedDescriptors() {
  Inherited& s = State();
  if (s.taken) return;
  s.taken = true;
  // The directory's own descriptor is close-on-exec, so it never counts. Read
  // with a buffer on the stack: a directory stream's heap buffer would be
  // the first pages this process touches.
  const int dir = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    alignas(8) char buf[2048];
    for (long n; (n = syscall(SYS_getdents64, dir, buf, sizeof buf)) > 0;) {
      for (long at = 0; at < n;) {
        // struct linux_dirent64: inode, offset, record length, type, name.
        unsigned short length = 0;
        __builtin_memcpy(&length, buf + at + 16, sizeof length);
        const char* name = buf + at + 19;
        int fd = 0;
        bool number = *name != '\0';
        for (const char* c = name; *c != '\0' && number; ++c) {
          number = *c >= '0' && *c <= '9' && fd < 100000000;
          fd = fd * 10 + (*c - '0');
        }
        if (number && HandedOn(fd)) s.fds.insert(fd);
        at += length;
      }
    }
    close(dir);
    return;
  }
  for (int fd = 0; fd < 1024; ++fd) {
    if (HandedOn(fd)) s.fds.insert(fd);
  }
}

std::string InheritedLineFault(int fd) {
  const std::string handle = "handle " + std::to_string(fd);
  if (State().fds.count(fd) == 0) {
    if (fcntl(fd, F_GETFD) == -1) {
      return handle + " is not open in this door (the board must leave it open for the door)";
    }
    return handle +
           " was not handed to this door: the board left it close-on-exec (it must stay open "
           "across exec), and the number is one the door opened itself";
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) return handle + " is not open in this door";
  if (S_ISSOCK(st.st_mode) || isatty(fd)) return {};
  return handle + " is " + KindOf(st) + ", not a socket or a terminal";
}

}  // namespace orv
