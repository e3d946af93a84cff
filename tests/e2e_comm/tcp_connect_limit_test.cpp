// A tcp: line whose far end never answers: the door gives up after its time
// limit, says why and ends with 1. Only the loopback is used: a listening
// socket whose backlog is full holds every further connect unanswered.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/board.h"

namespace orv::test {
namespace {

class DeafListener {
 public:
  DeafListener() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
    if (listen(listener_, 0) != 0) return;
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Connect until one is left waiting: the backlog is full from then on.
    for (int i = 0; i < 16 && !full_; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      clients_.push_back(fd);
      if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) continue;
      if (errno != EINPROGRESS) break;
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 300) == 0) full_ = true;
    }
  }
  ~DeafListener() {
    for (int fd : clients_) close(fd);
    if (listener_ >= 0) close(listener_);
  }
  bool Full() const { return full_; }
  int Port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  bool full_ = false;
  std::vector<int> clients_;
};

TEST(TcpConnectLimit, UnansweredConnectGivesUpWithAMessage) {
  DeafListener deaf;
  ASSERT_TRUE(deaf.Full()) << "the loopback answered every connect";
  TestBoard board;
  board.config.SetPortNumber(1);
  board.config.SetBaudRate(9600);
  board.config.SetCommType(1);
  board.WriteText("BBS1.DAT", "");
  board.WriteText("LASTCALL.DAT", "");
  board.Write();
  const std::string setting = "tcp:127.0.0.1:" + std::to_string(deaf.Port());
  const RunResult r = board.Run({"1"}, {{"ORVANE_COM1", setting}});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("ORVANE_COM1=" + setting), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("no answer within 10 s"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orv::test
