// Opening a TCP connection for a line, bounded in time so that a far end
// that never answers cannot hold the door.
#pragma once

#include <string>

namespace orv {

// The connected socket (close-on-exec), or -1 with the reason in `why`.
int ConnectTcp(const std::string& host, const std::string& port, std::string* why);

}  // namespace orv
