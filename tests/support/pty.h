// A pseudo-terminal for the tests and benches that play the sysop's terminal.
#pragma once

#include <string>

namespace orv::test {

struct PtyPair {
  int master = -1;
  int slave = -1;  // held open so the terminal exists before the door opens it by path
  std::string slave_path;
};

// Opens a pty of `rows` x `columns`; false (nothing left open) when the
// machine has none. The caller closes both descriptors.
bool OpenPtyPair(int rows, int columns, PtyPair* pty);

}  // namespace orv::test
