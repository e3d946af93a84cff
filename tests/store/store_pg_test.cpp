// The store on a PostgreSQL server the test starts: a server down at start or
// gone mid-session said in one line with nothing half-written, and a password
// never in a URL, a message or a log (libpq's own files and environment).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "orvane/door/nodes.h"
#include "orvane/door/store.h"
#include "orvane/door/store_url.h"
#include "orvane/door/testing.h"
#include "tests/support/pg_server.h"
#include "tests/support/process_runner.h"

namespace orv::test {
namespace {

class StorePgTest : public ::testing::Test {
 protected:
  // A server asking for the password, given to libpq in PGPASSWORD.
  void SetUp() override {
    if (!server_.Installed()) GTEST_SKIP() << "no PostgreSQL server installed (initdb not found)";
    ASSERT_TRUE(server_.Start()) << server_.Why();
    ASSERT_EQ(setenv("PGPASSWORD", server_.Password().c_str(), 1), 0);
  }
  void TearDown() override {
    unsetenv("PGPASSWORD");
    unsetenv("PGPASSFILE");
  }
  Store Open() { return Store::Open(server_.Url(), "game"); }
  // The line a refused or failed call gives.
  static std::string LineOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const StoreError& error) {
      return error.what();
    }
    ADD_FAILURE() << "no StoreError";
    return {};
  }
  void ExpectOneLineNaming(const std::string& line) {
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_EQ(line.rfind("store " + server_.Url() + ": ", 0), 0u) << line;
    EXPECT_EQ(line.find(server_.Password()), std::string::npos) << line;
  }

  PgServer server_{PgServer::Auth::kPassword};
};

TEST_F(StorePgTest, AServerDownAtStartIsOneLine) {
  server_.Stop();
  const std::string line = LineOf([&] { Open(); });
  ExpectOneLineNaming(line);
  EXPECT_NE(line.find(server_.SocketDir()), std::string::npos) << line;  // the reason: no socket
}

TEST_F(StorePgTest, AServerGoneMidSessionKeepsNothingHalfWritten) {
  Store store = Open();
  store.PutText("a", "old a");
  store.PutText("b", "old b");
  // Stopped as a crash would, between two writes of one transaction.
  const std::string line = LineOf([&] {
    store.Transaction([&](StoreRecords& r) {
      r.PutText("a", "new a");
      server_.Stop();
      r.PutText("b", "new b");
    });
  });
  ExpectOneLineNaming(line);
  // While it is away every call says so; nothing is kept on this side.
  ExpectOneLineNaming(LineOf([&] { store.GetText("a"); }));
  ExpectOneLineNaming(LineOf([&] { store.PutText("c", "c"); }));
  ASSERT_TRUE(server_.Start()) << server_.Why();
  // Back: the same store connects again, and the cut transaction is gone whole.
  EXPECT_EQ(store.GetText("a"), "old a");
  EXPECT_EQ(store.GetText("b"), "old b");
  EXPECT_FALSE(store.Get("c"));
  store.PutText("b", "after");
  EXPECT_EQ(Open().GetText("b"), "after");
}

TEST_F(StorePgTest, APasswordInTheUrlIsRefusedAndNeverShown) {
  const std::string host = "?host=" + server_.SocketDir();
  const std::string pw = server_.Password();
  struct Case {
    std::string url, shown;
  };
  const Case cases[] = {
      {"postgresql://orvane:" + pw + "@/postgres" + host, "postgresql://orvane@/postgres" + host},
      {"postgres://orvane:" + pw + "@localhost:5432/postgres",
       "postgres://orvane@localhost:5432/postgres"},
      {"postgresql://orvane:@/postgres" + host, "postgresql://orvane@/postgres" + host},
      {"postgresql:///postgres" + host + "&password=" + pw, "postgresql:///postgres" + host},
      {"postgresql:///postgres?password=" + pw + "&user=orvane",
       "postgresql:///postgres?user=orvane"},
      {"postgresql:///postgres" + host + "&pass%77ord=" + pw, "postgresql:///postgres" + host},
      // A '/' in the password does not hide it from the check.
      {"postgresql://orvane:a/" + pw + "@/postgres" + host, "postgresql://orvane@/postgres" + host},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(store_db::Shown(c.url), c.shown);
    EXPECT_TRUE(store_db::HasPassword(c.url));
    const std::string line = LineOf([&] { Store::Open(c.url, "game"); });
    EXPECT_EQ(line, "store " + c.shown +
                        ": a password in the URL is refused; give it in ~/.pgpass, PGPASSFILE or "
                        "PGPASSWORD");
  }
  // Nothing reached the server.
  EXPECT_EQ(server_.Log().find(pw), std::string::npos);
  for (const char* url : {"postgresql://orvane@/postgres?host=/tmp", "postgres:///db",
                          "postgresql://orvane@host/db?sslmode=require"}) {
    EXPECT_FALSE(store_db::HasPassword(url)) << url;
    EXPECT_EQ(store_db::Shown(url), url);
  }
  EXPECT_EQ(store_db::Shown("/doors/game/ORVSTORE.DB"), "/doors/game/ORVSTORE.DB");
}

TEST_F(StorePgTest, ThePasswordComesFromLibpqsOwnFilesAndEnvironment) {
  // PGPASSWORD (set by the fixture).
  Open().PutText("k", "v");
  // ~/.pgpass's form in PGPASSFILE: owner-only, as libpq wants it.
  unsetenv("PGPASSWORD");
  TempDir home;
  const std::string pgpass = home / "pgpass";
  WriteFile(pgpass, "*:*:*:" + server_.User() + ":" + server_.Password() + "\n");
  ASSERT_EQ(chmod(pgpass.c_str(), 0600), 0);
  ASSERT_EQ(setenv("PGPASSFILE", pgpass.c_str(), 1), 0);
  EXPECT_EQ(Open().GetText("k"), "v");
  // A wrong one: refused by the server in one line, which shows no password.
  unsetenv("PGPASSFILE");
  ASSERT_EQ(setenv("PGPASSWORD", "wrong-guess", 1), 0);
  const std::string line = LineOf([&] { Open(); });
  ExpectOneLineNaming(line);
  EXPECT_NE(line.find("password authentication failed"), std::string::npos) << line;
  EXPECT_EQ(line.find("wrong-guess"), std::string::npos) << line;
  EXPECT_EQ(server_.Log().find(server_.Password()), std::string::npos);
  EXPECT_EQ(server_.Log().find("wrong-guess"), std::string::npos);
}

TEST_F(StorePgTest, NamesCheckedAsOnAFileAndCutNowhere) {
  const std::string url = server_.Url();
  const std::string bad = LineOf([&] { Store::Open(url, "x\"; DROP TABLE y; --"); });
  EXPECT_NE(bad.find("no store name"), std::string::npos) << bad;
  // The server keeps 63 bytes of a table's name: two long names must not meet.
  const std::string longest(57, 'n');
  Store::Open(url, longest).PutText("k", "57");
  const std::string too_long = LineOf([&] { Store::Open(url, longest + "x"); });
  ExpectOneLineNaming(too_long);
  EXPECT_NE(too_long.find("at most 57 characters"), std::string::npos) << too_long;
  EXPECT_EQ(Store::Open(url, longest).GetText("k"), "57");
}

// A key wait's look at a server gone away fails quietly and is not tried at
// every look (a machine that does not answer would hold each); the next call
// of the door's own brings the messages back.
TEST_F(StorePgTest, MessagesWaitOnTheServerWhileItIsAway) {
  nodes::Join(server_.Url(), "Board", 1, "Joe");
  std::vector<std::string> taken;
  nodes::OnMessage([&](const NodeMessage& m) { taken.push_back(m.text); });
  const auto look = [] {
    // Past the look's own pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return nodes::Deliver();
  };
  server_.Stop();
  EXPECT_FALSE(look());
  ASSERT_TRUE(server_.Start()) << server_.Why();
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    nodes::ForgetForTests();
    bool sent = false;
    try {
      nodes::Join(server_.Url(), "Board", 2, "Ann");
      sent = nodes::Send("Board", 1, "back again");
    } catch (...) {
    }
    _exit(sent ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(look());
  EXPECT_TRUE(taken.empty()) << "the look tried the lost server again at once";
  // The door's own call connects again.
  const std::vector<NodeHere> here = nodes::Here();
  ASSERT_EQ(here.size(), 1u);  // Ann has gone since; her message waits
  EXPECT_TRUE(here[0].self);
  look();
  EXPECT_EQ(taken, std::vector<std::string>{"back again"});
  nodes::Leave();
}

}  // namespace
}  // namespace orv::test
