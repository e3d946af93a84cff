// The TCP kind of line: connecting to host:port within a time limit.
#include "orvane/platform/line/tcp_connect_internal.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "orvane/platform/dos/name_services.h"
#include "orvane/util/clock.h"

namespace orv {
namespace {

// A far end that never answers would hold the door (and the caller) for
// minutes of the system's retries; the door gives up after this long.
constexpr int kConnectLimitMs = 10000;

// connect() bounded by `limit_ms`; false with errno set when it failed or
// ETIMEDOUT when no answer came in time.
bool ConnectWithin(int fd, const sockaddr* addr, socklen_t len, int limit_ms) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  bool done = connect(fd, addr, len) == 0;
  if (!done && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int rc;
    do {
      rc = poll(&p, 1, limit_ms);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) {
      errno = ETIMEDOUT;
    } else if (rc > 0) {
      int error = 0;
      socklen_t size = sizeof error;
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
      done = error == 0;
      errno = error;
    }
  }
  const int saved = errno;
  fcntl(fd, F_SETFL, flags);
  errno = saved;
  return done;
}

}  // namespace

int ConnectTcp(const std::string& host, const std::string& port, std::string* why) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  KeepNameServicesBuiltIn();
  int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (rc != 0) {
    *why = std::string("cannot resolve ") + host + ": " + gai_strerror(rc);
    return -1;
  }
  int fd = -1;
  int last_errno = 0;
  // One limit for all the addresses the name has.
  const int64_t end = MonotonicMs() + kConnectLimitMs;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    const int64_t left = end - MonotonicMs();
    if (left <= 0) {
      last_errno = ETIMEDOUT;
      break;
    }
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (!ConnectWithin(fd, a->ai_addr, a->ai_addrlen, static_cast<int>(left))) {
      last_errno = errno;
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) {
    *why = "cannot connect to " + host + ":" + port + ": " +
           (last_errno == ETIMEDOUT
                ? "no answer within " + std::to_string(kConnectLimitMs / 1000) + " s"
                : std::string(std::strerror(last_errno)));
  }
  return fd;
}

}  // namespace orv
