/*
 * Turns a directory and a node number into a lock file path, asks for the lock, and maps the
 * outcome to going on or ending the process. HoldNode comes back with the lock held or after a
 * note that none could be made; a busy node or a link ends in StartupFault.
 */
#include "orvane/doorkit/core/node_guard.h"

#include <string>

#include "orvane/doorkit/core/shutdown.h"
#include "orvane/doorkit/core/startup.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/dos/node_lock.h"
#include "orvane/util/dos_path.h"
#include "orvane/util/strings.h"

namespace orv {

// The separator goes back only when something is left after stripping: node 3 with an empty dir
// gives ORVLOCK.3 in the working directory, not in the root.
Text NodeLockName(const Text& dir, int node) {
  const Text base = StripTrailingBackslash(dir);
  const Text prefix = base.Empty() ? Text() : base + "\\";
  return prefix + "ORVLOCK." + Text(std::to_string(node));
}

void HoldNode(const Text& dir, int node) {
  const Text name = NodeLockName(dir, node);
  const std::string path = DosPathToLinux(name.Str());
  // While this stays 0 the busy message names the holder as (unknown).
  long holder = 0;
  std::string why;
  switch (LockNodeFile(path, &holder, &why)) {
    case NodeLockResult::kLocked:
      return;
    case NodeLockResult::kBusy:
      StartupFault("Node " + std::to_string(node) + " is busy: process " +
                   (holder > 0 ? std::to_string(holder) : std::string("(unknown)")) +
                   " runs a door on it (lock " + path + ")",
                   kNodeBusyExitCode);
    case NodeLockResult::kFailed:
      // A board whose directory takes no new file still runs its doors, as
      // it did before nodes were locked; the sysop learns the node is open.
      SysopNote("Node " + std::to_string(node) + ": cannot make the lock file " + path + ": " +
                why + "; a second door on this node is not kept out");
      return;
    case NodeLockResult::kLink:
      StartupFault("Node " + std::to_string(node) + ": the lock file " + path +
                   " is a symbolic link; the door does not follow it: remove the link");
  }
}

}  // namespace orv
