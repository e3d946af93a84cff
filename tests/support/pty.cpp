/*
 * Opens a pseudo-terminal of a given size for a test that plays the terminal side; on failure the
 * caller's pair stays at its defaults.
 */
#include "tests/support/pty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace orv::test {

bool OpenPtyPair(int rows, int columns, PtyPair* pty) {
  *pty = PtyPair{};
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return false;
  const char* name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
  const int slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (slave < 0) {
    close(master);
    return false;
  }
  // The size is set before the pair is handed out, so a program opening the path finds it in
  // place.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master, TIOCSWINSZ, &size);
  pty->master = master;
  pty->slave = slave;
  pty->slave_path = name;
  return true;
}

}  // namespace orv::test
