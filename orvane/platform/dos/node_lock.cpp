/*
 * Opens or creates the lock file and asks for a write lock without waiting. On success the
 * descriptor is parked in a process-wide variable, because closing it would give the lock up; a
 * refused or failed lock closes it before returning.
 */
#include "orvane/platform/dos/node_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "orvane/util/dos_path.h"

namespace orv {
namespace {
int g_lock_fd = -1;
}  // namespace

bool DescriptorOpen(int fd) {
  return fd >= 0 && fcntl(fd, F_GETFD) != -1;
}

NodeLockResult LockNodeFile(const std::string& path, long* holder, std::string* why) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0664);
  if (fd < 0) {
    if (errno == ELOOP) return NodeLockResult::kLink;
    *why = std::strerror(errno);
    return NodeLockResult::kFailed;
  }
  NoteDosPathCreated(path);
  // Start and length stay zero, which covers the whole file however long it grows.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  while (fcntl(fd, F_SETLK, &lock) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    if (error == EACCES || error == EAGAIN) {
      // Asks who is in the way; the holder is 0 when the lock was freed meanwhile or the query
      // fails.
      struct flock held {};
      held.l_type = F_WRLCK;
      held.l_whence = SEEK_SET;
      *holder = fcntl(fd, F_GETLK, &held) == 0 && held.l_type != F_UNLCK ? held.l_pid : 0;
      close(fd);
      return NodeLockResult::kBusy;
    }
    *why = std::strerror(error);
    close(fd);
    return NodeLockResult::kFailed;
  }
  if (g_lock_fd >= 0) close(g_lock_fd);
  g_lock_fd = fd;
  return NodeLockResult::kLocked;
}

}  // namespace orv
