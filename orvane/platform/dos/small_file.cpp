/*
 * Reads a whole file into a string in blocks of up to 4096 bytes, checking type and size on the
 * open descriptor before the first read and the running total before each append, so the limit
 * holds even if the file grows meanwhile.
 */
#include "orvane/platform/dos/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orv {

bool ReadSmallFile(const std::string& path, size_t most, std::string* bytes, std::string* why) {
  // Non-blocking, so a FIFO with no writer is refused instead of waited on.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0;
  if (!ok) {
    *why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    *why = "not a plain file";
    ok = false;
  } else if (static_cast<size_t>(st.st_size) > most) {
    *why = "too large: " + std::to_string(st.st_size) + " bytes, at most " + std::to_string(most);
    ok = false;
  }
  // A failed open returns before this and leaves `bytes` as it was; a read error further on leaves
  // the blocks gathered so far.
  bytes->clear();
  char buffer[4096];
  while (ok) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = std::strerror(errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else if (bytes->size() + static_cast<size_t>(n) > most) {
      *why = "too large: more than " + std::to_string(most) + " bytes";  // grew while read
      ok = false;
    } else {
      bytes->append(buffer, static_cast<size_t>(n));
    }
  }
  close(fd);
  return ok;
}

}  // namespace orv
