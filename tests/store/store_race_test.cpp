// Many doors on many nodes updating one record at once, some of them killed
// with SIGKILL on the way: no update lost, none half-made.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "orvane/door/store.h"
#include "tests/support/process_runner.h"
#include "tests/support/store_backends.h"

namespace orv::test {
namespace {

constexpr int kNodes = 50;
constexpr int kUpdates = 1000;

int64_t Number(const std::optional<std::string>& value) {
  return value ? std::stoll(*value) : 0;
}

// A node: its own connection, `kUpdates` additions to "counter" and, in the
// same transaction, to its own record; a byte down `report` after each
// returned.
[[noreturn]] void Node(const std::string& file, int node, int report) {
  int code = 0;
  try {
    Store store = Store::Open(file, "race");
    for (int i = 0; i < kUpdates; ++i) {
      store.Transaction([&](StoreRecords& r) {
        r.PutText("counter", std::to_string(Number(r.GetText("counter")) + 1));
        const std::string own = "node:" + std::to_string(node);
        r.PutText(own, std::to_string(Number(r.GetText(own)) + 1));
      });
      if (report >= 0 && write(report, "+", 1) != 1) code = 3;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "node %d: %s\n", node, e.what());
    code = 2;
  }
  _exit(code);
}

// On each database: a file, or a server's database.
class StoreRace : public ::testing::TestWithParam<StoreBackend> {
 protected:
  void SetUp() override {
    std::string why;
    if (!StoreWhere(GetParam(), dir_, &file_, &why)) GTEST_SKIP() << why;
  }
  TempDir dir_;
  std::string file_;
};
INSTANTIATE_TEST_SUITE_P(Backends, StoreRace, StoreBackends(), StoreBackendName);

TEST_P(StoreRace, FiftyNodesAddingThroughUpdateLoseNothing) {
  const std::string& file = file_;
  std::vector<pid_t> nodes;
  for (int n = 0; n < kNodes; ++n) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Update itself, as a door writes it.
      try {
        Store store = Store::Open(file, "race");
        for (int i = 0; i < kUpdates; ++i) {
          store.UpdateText("counter", [](std::optional<std::string> v) {
            return std::to_string(Number(v) + 1);
          });
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "node %d: %s\n", n, e.what());
        _exit(2);
      }
      _exit(0);
    }
    nodes.push_back(pid);
  }
  for (const pid_t pid : nodes) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(Store::Open(file, "race").GetText("counter"), std::to_string(kNodes * kUpdates));
}

// An update whose function changes another key as well: that key is not
// left open to the nodes updating it directly meanwhile.
TEST_P(StoreRace, AnUpdateInsideAnUpdateLosesNothing) {
  constexpr int kEach = 200;
  std::vector<pid_t> nodes;
  for (int n = 0; n < 10; ++n) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int code = 0;
      try {
        Store store = Store::Open(file_, "race");
        const auto add = [](std::optional<std::string> v) { return std::to_string(Number(v) + 1); };
        for (int i = 0; i < kEach; ++i) {
          if (n % 2 == 0) {
            store.UpdateText("b", add);
          } else {
            store.UpdateText("a", [&](std::optional<std::string> v) {
              store.UpdateText("b", add);
              return add(v);
            });
          }
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "node %d: %s\n", n, e.what());
        code = 2;
      }
      _exit(code);
    }
    nodes.push_back(pid);
  }
  for (const pid_t pid : nodes) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  Store store = Store::Open(file_, "race");
  EXPECT_EQ(store.GetText("a"), std::to_string(5 * kEach));
  EXPECT_EQ(store.GetText("b"), std::to_string(10 * kEach));
}

TEST_P(StoreRace, KilledNodesLeaveOnlyWholeUpdates) {
  const std::string& file = file_;
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  std::vector<pid_t> nodes;
  for (int n = 0; n < kNodes; ++n) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipe_fds[0]);
      Node(file, n, pipe_fds[1]);
    }
    nodes.push_back(pid);
  }
  // 200 kills: the nodes killed are started again as new doors on their node
  // until the kills are used up, each killed at a point of its own.
  std::mt19937 random(28);
  int64_t returned = 0;
  int kills = 0;
  char buffer[4096];
  std::vector<pid_t> running = nodes;
  while (kills < 200) {
    const ssize_t got = read(pipe_fds[0], buffer, 1 + random() % 600);
    if (got <= 0) break;
    returned += got;
    const size_t victim = random() % running.size();
    if (kill(running[victim], SIGKILL) != 0) continue;
    int status = 0;
    waitpid(running[victim], &status, 0);
    ++kills;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipe_fds[0]);
      Node(file, 1000 + kills, pipe_fds[1]);
    }
    running[victim] = pid;
  }
  EXPECT_EQ(kills, 200);
  close(pipe_fds[1]);
  // The rest finish; what they report after now is counted too.
  for (;;) {
    const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    returned += got;
  }
  // Those never killed finished every update.
  for (const pid_t pid : running) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  Store store = Store::Open(file, "race");
  const int64_t counter = Number(store.GetText("counter"));
  // Every transaction whole: the counter is the sum of the nodes' own records.
  int64_t sum = 0;
  for (const std::string& key : store.Keys("node:")) sum += Number(store.GetText(key));
  EXPECT_EQ(counter, sum);
  // Every update that returned is there; beyond them at most the one each
  // killed node had committed but not yet reported.
  EXPECT_GE(counter, returned);
  EXPECT_LE(counter, returned + kills);
}

}  // namespace
}  // namespace orv::test
