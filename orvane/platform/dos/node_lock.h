// The advisory lock that keeps a node to one door: a lock file held with
// fcntl for the life of the process, released by the system when it ends.
#pragma once

#include <string>

namespace orv {

// Non-zero when an inherited descriptor `fd` is open in this process.
bool DescriptorOpen(int fd);

enum class NodeLockResult { kLocked, kBusy, kFailed, kLink };

// Takes the write lock on `path` (created when missing) and keeps it until
// the process ends. kBusy with the holder's process id in `holder`; kFailed
// with the system's reason in `why`. A symbolic link at `path` is never
// followed (it could point the lock, and a line's bytes, at any file): kLink.
NodeLockResult LockNodeFile(const std::string& path, long* holder, std::string* why);

}  // namespace orv
