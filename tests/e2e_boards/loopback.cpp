#include "tests/e2e_boards/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace orv::test {
namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

int64_t NowMs() {
  // The steady clock does not jump when the system time is set, so deadlines keep their length.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One read within what is left of the deadline: >0 bytes, 0 closed, -1 time up.
int ReadSome(int fd, int64_t deadline, std::string* got) {
  for (;;) {
    // Recomputed on each pass, so a wait interrupted by a signal resumes with only the time still
    // left.
    const int64_t left = deadline - NowMs();
    if (left <= 0) return -1;
    pollfd p{fd, POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return -1;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // A read error other than EINTR is reported like a closed connection.
    if (n <= 0) return 0;
    got->append(buf, static_cast<size_t>(n));
    return static_cast<int>(n);
  }
}

}  // namespace

int ListenLoopback(int* port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Port 0 lets bind choose a free port; getsockname then overwrites the address with the real
  // one, so it has to come after bind.
  sockaddr_in a = Loopback(0);
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return fd;
}

int FreeLoopbackPort() {
  int port = 0;
  const int fd = ListenLoopback(&port);
  if (fd < 0) return 0;
  close(fd);
  return port;
}

int ConnectLoopback(int port, int ms) {
  const int64_t deadline = NowMs() + ms;
  for (;;) {
    // Each try takes a new socket, because POSIX leaves the state of a socket unspecified after a
    // failed connect.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const sockaddr_in a = Loopback(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return fd;
    close(fd);
    // The deadline is checked after the attempt, so even a limit of 0 gives one try.
    if (NowMs() >= deadline) return -1;
    usleep(20000);
  }
}

int AcceptWithin(int listener, int ms) {
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return -1;
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

bool ReadUntil(int fd, const std::string& needle, int ms, std::string* got) {
  const int64_t deadline = NowMs() + ms;
  // The search covers all of `got`, so a needle split over two reads is found, and one left from
  // an earlier call returns true without reading.
  while (got->find(needle) == std::string::npos) {
    if (ReadSome(fd, deadline, got) <= 0) return got->find(needle) != std::string::npos;
  }
  return true;
}

bool ReadToEnd(int fd, int ms, std::string* got) {
  const int64_t deadline = NowMs() + ms;
  for (;;) {
    const int r = ReadSome(fd, deadline, got);
    if (r == 0) return true;
    if (r < 0) return false;
  }
}

void SendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // With MSG_NOSIGNAL a closed peer gives an error instead of a SIGPIPE that would end the test
    // program. A partial send continues from `done`; after an error the rest stays unsent and the
    // caller is not told.
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

Background::Background(std::string program, RunOptions options)
    : thread_([this, program = std::move(program), options = std::move(options)] {
        // The thread owns its program name and options, so the constructor's arguments may go
        // away. It writes result_ without a lock, which is why the result may be read only after
        // the join in Wait.
        result_ = RunProgram(program, options);
      }) {}

Background::~Background() {
  // Destroying a std::thread that is still joinable terminates the process, so a test that leaves
  // early must wait here too.
  Wait();
}

const RunResult& Background::Wait() {
  // The flag lets Wait be called again, as the destructor does, since joining a thread twice is an
  // error.
  if (!joined_) {
    thread_.join();
    joined_ = true;
  }
  return result_;
}

}  // namespace orv::test
