// Who is here and messages between nodes: other nodes are forked processes
// on the same store (a file, or a server); this one is the kit with a caller
// on a socket pair.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "orvane/door/nodes.h"
#include "orvane/door/store_db.h"
#include "tests/api_input/api_input_fixture.h"
#include "tests/support/store_backends.h"

namespace orv::test {
namespace {

// The caller's bytes until `marker` has come after `from` (or the line is
// quiet for 10 s, which fails the test's checks).
std::string ReadUntil(int fd, const std::string& marker, std::string* seen, size_t from = 0) {
  // Searches before it reads, so a marker already in `seen` returns at once. The whole text is
  // searched again each round, which finds a marker split over two reads.
  for (;;) {
    const size_t at = seen->find(marker, from);
    if (at != std::string::npos) return seen->substr(at);
    pollfd p{fd, POLLIN, 0};
    // The 10 s run anew for each wait, not for the whole call; a timeout and a poll error both
    // give the empty string.
    if (poll(&p, 1, 10000) <= 0) return {};
    char buffer[512];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return {};
    seen->append(buffer, static_cast<size_t>(got));
  }
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// On each database: one file, or one server the boards share.
class MessagesTest : public ApiInputTest, public ::testing::WithParamInterface<StoreBackend> {
 protected:
  void SetUp() override {
    ApiInputTest::SetUp();
    std::string why;
    // A skip leaves SetUp here, but TearDown still runs, so Leave is then called without the Join
    // below.
    if (!StoreWhere(GetParam(), dir_, &file_, &why)) GTEST_SKIP() << why;
    nodes::Join(file_, "Board", 1, "JOE CALLER");
  }
  void TearDown() override {
    nodes::Leave();
    for (const pid_t pid : others_) {
      // These children only pause and never end by themselves, so each is killed and then reaped.
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    ApiInputTest::TearDown();
  }

  // Another node running `fn`; its exit code is what fn answers.
  pid_t Other(int node, const std::string& name, const std::function<int()>& fn) {
    const pid_t pid = fork();
    if (pid == 0) {
      // The fork copied this process's place as node 1; the child drops it before it joins under
      // its own number.
      nodes::ForgetForTests();
      // Stays 99 when Join or `fn` throws, so a failed child is not taken for one that answered 0.
      int code = 99;
      try {
        nodes::Join(file_, "Board", node, name);
        code = fn();
      } catch (...) {
      }
      // Ends the child here, without returning into the test runner or running the parent's exit
      // handlers and static destructors.
      _exit(code);
    }
    return pid;
  }
  static int Finish(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 for a child ended by a signal, which no exit code (0 to 255) can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // One that stays here until killed.
  pid_t Staying(int node, const std::string& name) {
    // The pipe holds the parent back until the child has joined: the byte is written from `fn`,
    // which runs after Join.
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t pid = Other(node, name, [&] {
      close(ready[0]);
      if (write(ready[1], "r", 1) != 1) return 1;
      for (;;) pause();
    });
    // With the parent's write end closed, a child that dies before writing gives end of file
    // instead of a read that blocks for good.
    close(ready[1]);
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    others_.push_back(pid);
    return pid;
  }
  int64_t Waiting() {
    // Counts the messages for all nodes, over a connection of its own, so 0 means nothing is left
    // for anyone.
    store_db::Connection db(file_);
    store_db::Statement count(db.Handle(), db.File(), "SELECT count(*) FROM orv_messages");
    return count.Step() ? count.Int(0) : -1;
  }

  std::string file_;
  std::vector<pid_t> others_;
};
INSTANTIATE_TEST_SUITE_P(Backends, MessagesTest, StoreBackends(), StoreBackendName);

TEST_P(MessagesTest, InputLineShowsThemOnceInOrderAndRedrawsTheLine) {
  // Finish waits for the sender's exit, so the messages must outlast the node that sent them.
  ASSERT_EQ(Finish(Other(2, "Ann\x01",
                         [] {
                           return nodes::Send("Board", 1, "one") &&
                                          nodes::Send("Board", 1, "two") &&
                                          nodes::Send("Board", 1, "hello\x01 @X0Cworld")
                                      ? 0
                                      : 1;
                         })),
            0);
  ASSERT_EQ(
      Finish(Other(
          3, "Bob",
          [] { return nodes::Send("Board", 1, "x1") && nodes::Send("Board", 1, "x2") ? 0 : 1; })),
      0);
  // Already in the socket when InputLine starts, so the line has typed text to restore after the
  // messages.
  caller_.Send("ab");
  std::string seen;
  std::thread caller([&] {
    // The first prompt with its echo may already read "Name: ab", so the second search starts at
    // "x2" and only the redrawn line satisfies it. Return is sent after that.
    const size_t last = ReadUntil(caller_.caller, "x2", &seen).empty() ? 0 : seen.find("x2");
    ReadUntil(caller_.caller, "Name: ab", &seen, last);
    caller_.Send("c\r");
  });
  const std::string line = api::InputLine(Text("Name: "), 30);
  // `seen` belongs to the thread until this join; only then is it read and added to here.
  caller.join();
  seen += Received();
  EXPECT_EQ(line, "abc");
  for (const char* text : {"one", "two", "x1", "x2"}) EXPECT_EQ(Count(seen, text), 1u) << text;
  // Caller text: no codes run, controls as "?".
  EXPECT_EQ(Count(seen, "hello? @X0Cworld"), 1u) << seen;
  EXPECT_EQ(Count(seen, "Ann? (node 2): "), 3u) << seen;
  EXPECT_EQ(Count(seen, "Bob (node 3): "), 2u);
  EXPECT_LT(seen.find("one"), seen.find("two"));
  EXPECT_LT(seen.find("two"), seen.find("hello"));
  EXPECT_LT(seen.find("x1"), seen.find("x2"));
  // Typed before them, written again after them with the prompt.
  EXPECT_LT(seen.find("ab"), seen.find("one"));
  EXPECT_NE(seen.find("Name: ab", seen.find("x2")), std::string::npos) << seen;
  EXPECT_EQ(Waiting(), 0);
}

TEST_P(MessagesTest, KeyPromptShowsThemAboveThePrompt) {
  ASSERT_EQ(Finish(Other(2, "Ann", [] { return nodes::Send("Board", 1, "ready?") ? 0 : 1; })), 0);
  std::string seen;
  std::thread caller([&] {
    // The inner call is an argument and so runs first: the answer is sent only once the prompt has
    // come again after the message.
    ReadUntil(caller_.caller, "Again? ", &seen,
              ReadUntil(caller_.caller, "ready?", &seen).empty() ? 0 : seen.find("ready?"));
    caller_.Send("y");
  });
  EXPECT_EQ(api::GetAnswer(Text("Again? "), "YN"), 'Y');
  caller.join();
  EXPECT_EQ(Count(seen, "Ann (node 2): "), 1u) << seen;
  EXPECT_LT(seen.find("Again? "), seen.find("ready?"));
}

TEST_P(MessagesTest, OnMessageTakesThemInsteadAndAFloodIsBounded) {
  std::vector<NodeMessage> taken;
  nodes::OnMessage([&](const NodeMessage& m) { taken.push_back(m); });
  const int sent = Finish(Other(2, "Ann", [] {
    int took = 0;
    // Send's true counts as 1, so `took` is how many of the 30 were accepted; the rest are
    // refused, not swapped for older ones.
    for (int i = 0; i < 30; ++i)
      took += nodes::Send("Board", 1, std::to_string(i) + std::string(1000, '\x82'));
    return took;
  }));
  EXPECT_EQ(sent, nodes::kMostWaiting);
  // Empties what the caller has been sent so far, so the later check covers Deliver alone.
  Received();
  // False even though the handler is given messages by this call.
  EXPECT_FALSE(nodes::Deliver());
  ASSERT_EQ(taken.size(), static_cast<size_t>(nodes::kMostWaiting));
  for (size_t i = 0; i < taken.size(); ++i) {
    // CP437 letters (0x82 is e acute) kept, one a byte.
    EXPECT_EQ(taken[i].text.size(), nodes::kMostBytes);
    EXPECT_EQ(taken[i].text.back(), '\x82');
    EXPECT_EQ(taken[i].text.rfind(std::to_string(i), 0), 0u) << i;
    EXPECT_EQ(taken[i].name, "Ann");
    EXPECT_EQ(taken[i].node, 2);
  }
  EXPECT_EQ(Received(), "");  // nothing went to the caller
  EXPECT_EQ(Waiting(), 0);
}

TEST_P(MessagesTest, NodesHereAndNeverToOneThatHasGone) {
  const pid_t cat = Staying(4, "Cat");
  std::vector<NodeHere> here = nodes::Here();
  ASSERT_EQ(here.size(), 2u);
  EXPECT_TRUE(here[0].self);
  EXPECT_EQ(here[0].node, 1);
  EXPECT_EQ(here[1].node, 4);
  EXPECT_EQ(here[1].name, "Cat");
  EXPECT_FALSE(here[1].self);
  EXPECT_TRUE(nodes::Send("Board", 4, "for the caller now on 4"));
  EXPECT_FALSE(nodes::Send("Board", 5, "nobody on 5"));
  EXPECT_FALSE(nodes::Send("Board", 1, "not to myself"));

  // Killed: not here, and what waited for it is dropped.
  kill(cat, SIGKILL);
  // A killed child keeps its process id until it is reaped, so Here is asked only after this.
  waitpid(cat, nullptr, 0);
  // Keeps TearDown from signalling a process id that is already reaped and may be in use again.
  others_.clear();
  here = nodes::Here();
  ASSERT_EQ(here.size(), 1u);
  EXPECT_TRUE(here[0].self);
  EXPECT_FALSE(nodes::Send("Board", 4, "too late"));
  EXPECT_EQ(Waiting(), 0);

  // A new caller on node 4 gets none of the earlier one's.
  const pid_t dog = Staying(4, "Dog");
  EXPECT_TRUE(nodes::Send("Board", 4, "for dog"));
  // Here is not called between this kill and Eve's Join, so nothing in this test clears Dog's
  // message first.
  kill(dog, SIGKILL);
  waitpid(dog, nullptr, 0);
  others_.clear();
  EXPECT_EQ(Finish(Other(4, "Eve",
                         [] {
                           int got = 0;
                           nodes::OnMessage([&](const NodeMessage&) { ++got; });
                           nodes::Deliver();
                           // The number of messages goes out as the exit code, so the expected 0
                           // means Eve got none.
                           return got;
                         })),
            0);
  // Broadcast reaches the others here, not this node.
  Staying(6, "Fay");
  Staying(7, "Gus");
  EXPECT_EQ(nodes::Broadcast("all"), 2);
  // One stored message for each receiver; Fay and Gus only pause, so neither takes its own.
  EXPECT_EQ(Waiting(), 2);
}

TEST_P(MessagesTest, TwoBoardsOnOneStoreSeeAndReachEachOther) {
  std::vector<NodeMessage> taken;
  nodes::OnMessage([&](const NodeMessage& m) { taken.push_back(m); });
  // Node 1 of the other board: the same number, another node.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // Forked by hand because Other joins every child to "Board".
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    nodes::ForgetForTests();
    close(ready[0]);
    int code = 1;
    try {
      nodes::Join(file_, "Other BBS", 1, "Kim");
      std::vector<NodeHere> here = nodes::Here();
      // Both processes expect "Board" first and "Other BBS" second; only the `self` flags change
      // sides.
      const bool sees = here.size() == 2 && here[0].board == "Board" && !here[0].self &&
                        here[1].board == "Other BBS" && here[1].self;
      if (sees && nodes::Send("Board", 1, "hello across")) code = 0;
    } catch (...) {
    }
    // A byte is written on failure too, so the parent's read ends either way; the child then stays
    // to be listed until it is killed.
    if (write(ready[1], code == 0 ? "y" : "n", 1) != 1) code = 2;
    for (;;) pause();
  }
  others_.push_back(other);
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  EXPECT_EQ(answer, 'y');
  std::vector<NodeHere> here = nodes::Here();
  ASSERT_EQ(here.size(), 2u);
  EXPECT_EQ(here[1].board, "Other BBS");
  EXPECT_EQ(here[1].node, 1);
  EXPECT_EQ(here[1].name, "Kim");
  EXPECT_FALSE(nodes::Send("Board", 2, "not on this board's node 2"));
  // Kim never delivers, so this one waits until her node is gone and is dropped with it, as the
  // last count shows.
  EXPECT_TRUE(nodes::Send(here[1].board, here[1].node, "and back"));
  EXPECT_FALSE(nodes::Deliver());
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].board, "Other BBS");
  EXPECT_EQ(taken[0].text, "hello across");
  // Killed on its board's machine (here the same one): not listed any more.
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  others_.clear();
  here = nodes::Here();
  ASSERT_EQ(here.size(), 1u);
  EXPECT_TRUE(here[0].self);
  EXPECT_EQ(Waiting(), 0);
}

}  // namespace
}  // namespace orv::test
