#include "orvane/platform/dos/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
  // Read straight into the string, grown by hand so no freed copy keeps
  // the bytes.
  WipeBytes(bytes);
  bytes->clear();
  if (ok) bytes->resize(std::min(static_cast<size_t>(st.st_size), most) + 1);
  size_t have = 0;
  while (ok) {
    if (have == bytes->size()) {  // grew while read
      if (have > most) {
        *why = "too large: more than " + std::to_string(most) + " bytes";
        ok = false;
        break;
      }
      std::string bigger(std::min(have * 2, most + 1), '\0');
      std::memcpy(bigger.data(), bytes->data(), have);
      WipeBytes(bytes);
      bytes->swap(bigger);
    }
    const ssize_t n = read(fd, bytes->data() + have, bytes->size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = std::strerror(errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else {
      have += static_cast<size_t>(n);
    }
  }
  if (!ok) have = 0;
  std::memset(bytes->data() + have, 0, bytes->size() - have);
  bytes->resize(have);  // shrinking keeps the buffer
  close(fd);
  return ok;
}

void WipeBytes(std::string* bytes) {
  // Through a volatile pointer: a store the program never reads again must
  // still be made.
  volatile char* p = bytes->data();
  for (size_t i = 0; i < bytes->size(); ++i) p[i] = 0;
}

}  // namespace orv
