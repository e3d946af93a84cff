// Many nodes of one board at once: 32 doors, each on its own line and
// console, all waiting at their prompt together, then each ended by a key;
// no node's files are touched by another.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "orvane/doorkit/files/node_status.h"
#include "lastcall/caller_records.h"
#include "tests/e2e_faults/door_process.h"
#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/pty.h"

namespace orv::test {
namespace {

constexpr int kNodes = 32;
constexpr int kCalls = 40;
const std::string kPrompt = "Press any key to continue";

struct Node {
  int number = 0;
  int caller = -1;
  int door_end = -1;
  PtyPair console;
  DoorProcess door;
  std::string received;
  bool at_prompt = false;
  bool line_closed = false;
  ~Node() {
    for (int fd : {caller, door_end, console.master, console.slave}) {
      if (fd >= 0) close(fd);
    }
  }
};

// Reads what each caller got and drops what each console drew, until `done`
// holds or `timeout_ms` passed.
template <typename Done>
bool Serve(std::vector<std::unique_ptr<Node>>& nodes, int timeout_ms, Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::vector<pollfd> fds;
    for (const auto& n : nodes) {
      if (!n->line_closed) fds.push_back({n->caller, POLLIN, 0});
      if (n->console.master >= 0) fds.push_back({n->console.master, POLLIN, 0});
    }
    poll(fds.data(), fds.size(), 20);
    char buf[8192];
    for (const pollfd& p : fds) {
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t got = read(p.fd, buf, sizeof buf);
      for (const auto& n : nodes) {
        if (p.fd == n->caller) {
          if (got > 0) {
            n->received.append(buf, static_cast<size_t>(got));
          } else {
            n->line_closed = true;
          }
          n->at_prompt = n->received.find(kPrompt) != std::string::npos;
        } else if (p.fd == n->console.master && got <= 0) {
          close(n->console.master);
          n->console.master = -1;
        }
      }
    }
  }
  return true;
}

// The caller names in a capture copy, in order.
std::vector<std::string> ListedNames(const std::string& capture) {
  std::vector<std::string> names;
  for (size_t at = capture.find("Call "); at != std::string::npos;
       at = capture.find("Call ", at + 1)) {
    size_t stop = capture.find(' ', at + 5);
    names.push_back(capture.substr(at, stop - at));
  }
  return names;
}

class ManyNodes : public ::testing::Test {
 protected:
  // One board of kNodes nodes; with `one_log` every node's drop file names
  // node 1, so all of them write the same node log.
  void StartAll(bool one_log) {
    board_.config.SetNodeCount(kNodes);
    board_.config.SetBaudRate(38400);
    board_.config.SetCommType(1);
    board_.config.SetPortNumber(1);
    board_.drop.SetCaptureOn(true);
    board_.WriteText("CHATSTAR.ANS", "Welcome to chat\r\n");
    board_.WriteText("CHATEND.ANS", "Chat is over\r\n");
    for (int i = 1; i <= kCalls; ++i) {
      LastCallerRecord call;
      call.SetNode(1);
      call.SetUserName(Text("Call " + std::to_string(i)));
      call.SetLocation("Anywhere");
      board_.AppendRecord("LASTCALL.DAT", call);
    }
    for (int n = 1; n <= kNodes; ++n) {
      board_.node = n;
      board_.drop.SetDropNodeNumber(static_cast<uint8_t>(one_log ? 1 : n));
      board_.drop.SetUserName(Text("Caller of node " + std::to_string(n)));
      board_.Write();
      NodeStatsRecord stats;
      stats.SetCalls(static_cast<int16_t>(n));
      board_.AppendRecord("BBS" + std::to_string(n) + ".DAT", stats);
    }
    for (int n = 1; n <= kNodes; ++n) {
      auto node = std::make_unique<Node>();
      node->number = n;
      int line[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
      node->caller = line[0];
      node->door_end = line[1];
      ASSERT_TRUE(OpenPtyPair(25, 80, &node->console));
      const std::string log_dir = logs_ / std::to_string(n);
      ASSERT_EQ(mkdir(log_dir.c_str(), 0755), 0);
      // Node n lists its n newest calls, so each capture tells whose it is.
      ASSERT_TRUE(node->door.Start(board_, {std::to_string(n), std::to_string(n)},
                                   {{"ORVANE_COM1", "fd:" + std::to_string(node->door_end)},
                                    {"ORVANE_CONSOLE", node->console.slave_path},
                                    {"ORVANE_SCREEN_DUMP", log_dir + "/screen.dump"}},
                                   {node->door_end}, log_dir));
      close(node->door_end);
      node->door_end = -1;
      nodes_.push_back(std::move(node));
    }
  }
  bool AllSee(const std::string& text, int timeout_ms) {
    return Serve(nodes_, timeout_ms, [&] {
      for (const auto& n : nodes_) {
        if (n->received.find(text) == std::string::npos) return false;
      }
      return true;
    });
  }
  bool AllEnd(int timeout_ms) {
    return Serve(nodes_, timeout_ms, [&] {
      for (const auto& n : nodes_) {
        if (!n->door.Wait(0)) return false;
      }
      return true;
    });
  }

  TestBoard board_;
  TempDir logs_;
  std::vector<std::unique_ptr<Node>> nodes_;
};

TEST_F(ManyNodes, ThirtyTwoNodesAtOnce) {
  StartAll(false);
  ASSERT_TRUE(AllSee(kPrompt, 30000)) << "not every node reached its prompt";
  for (const auto& n : nodes_) EXPECT_FALSE(n->door.Wait(0)) << "node " << n->number;

  // Even nodes: the caller's key. Odd nodes: the sysop hangs up (Alt-H).
  for (const auto& n : nodes_) {
    if (n->number % 2 == 0) {
      ASSERT_EQ(send(n->caller, "x", 1, MSG_NOSIGNAL), 1);
    } else {
      ASSERT_EQ(write(n->console.master, "\x1bh", 2), 2);
    }
  }
  ASSERT_TRUE(AllEnd(30000)) << "not every node ended";

  for (const auto& n : nodes_) {
    SCOPED_TRACE("node " + std::to_string(n->number));
    EXPECT_EQ(n->door.KilledBy(), 0);
    EXPECT_EQ(n->door.ExitCode(), 0) << n->door.Err();
    std::vector<std::string> want;
    for (int i = kCalls; i > kCalls - n->number; --i) want.push_back("Call " + std::to_string(i));
    EXPECT_EQ(ListedNames(ReadFile(board_.Path("ORVCAP." + std::to_string(n->number)))), want);
    const std::string node_file = board_.Path("NODE." + std::to_string(n->number));
    if (n->number % 2 == 0) {
      // Ended by the caller: the door wrote no node file, and no other door did.
      EXPECT_FALSE(PathExists(node_file));
    } else {
      const std::string bytes = ReadFile(node_file);
      ASSERT_EQ(bytes.size(), static_cast<size_t>(NodeStatusRecord::kSize));
      NodeStatusRecord record;
      std::copy(bytes.begin(), bytes.end(), record.Data());
      EXPECT_EQ(record.Status(), 0);
      EXPECT_EQ(record.UserName().Str(), "Caller of node " + std::to_string(n->number));
    }
  }
}

TEST_F(ManyNodes, ThirtyTwoDoorsAppendingToOneLogLeaveWholeLines) {
  StartAll(true);
  ASSERT_TRUE(AllSee(kPrompt, 30000)) << "not every node reached its prompt";
  // Every sysop starts a line chat (F1) at once, and ends it (F1) at once:
  // each door writes its two log lines while the others write theirs.
  for (const auto& n : nodes_) ASSERT_EQ(write(n->console.master, "\x1bOP", 3), 3);
  ASSERT_TRUE(AllSee("Welcome to chat", 30000));
  for (const auto& n : nodes_) ASSERT_EQ(write(n->console.master, "\x1bOP", 3), 3);
  ASSERT_TRUE(AllEnd(30000)) << "not every node ended";
  for (const auto& n : nodes_) EXPECT_EQ(n->door.ExitCode(), 0) << n->door.Err();

  const std::string log = ReadFile(board_.Path("LOG1.TXT"));
  int started = 0, ended = 0;
  size_t at = 0;
  for (size_t end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2) {
    const std::string line = log.substr(at, end - at);
    // "HH:MM:SS  text", nothing of another line inside it.
    ASSERT_GT(line.size(), 10u) << line;
    EXPECT_EQ(line[2], ':') << line;
    EXPECT_EQ(line.substr(8, 2), "  ") << line;
    const std::string text = line.substr(10);
    if (text == "Sysop started linechat.") {
      ++started;
    } else if (text == "Sysop ended linechat.") {
      ++ended;
    } else {
      ADD_FAILURE() << "a broken line: " << line;
    }
  }
  EXPECT_EQ(at, log.size()) << "the log ends inside a line";
  EXPECT_EQ(started, kNodes);
  EXPECT_EQ(ended, kNodes);
}

}  // namespace
}  // namespace orv::test
