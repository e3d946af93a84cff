// The teleconference door on two nodes sharing the door's store: join lines,
// a message above the other caller's half-typed line (drawn again), who is
// here, the room's lines kept for the next caller; a damaged store refused.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e_dropfiles/dropfile_fixture.h"
#include "tests/support/pg_server.h"

namespace orv::test {
namespace {

// A caller on `node` with `handle`, its door run in a thread.
struct Node {
  SocketPair pair;
  RunResult result;
  std::atomic<bool> ended{false};
  std::thread door;
  std::string got;

  Node(const DoorDir& dir, int node, const std::string& handle,
       const std::vector<std::string>& more = {},
       const std::map<std::string, std::string>& env = {}) {
    const std::string drop = dir.root / ("node" + std::to_string(node));
    std::filesystem::create_directories(drop);
    std::string text = Edited("DOOR32.SYS", Formats()[0].remote, pair.door);
    text = WithLine(WithLine(text, 7, handle), 11, std::to_string(node));
    WriteFile(drop + "/DOOR32.SYS", text);
    std::vector<std::string> args = {"--dropfile", drop + "/DOOR32.SYS"};
    args.insert(args.end(), more.begin(), more.end());
    RunOptions o = dir.Options(args, env, {pair.door});
    o.env.erase("ORVANE_SCREEN_DUMP");
    door = std::thread([this, o] {
      result = RunProgram(ORV_TELECONF_BIN, o);
      ended = true;
    });
  }
  ~Node() { Finish(); }
  // What came after everything already looked at, up to the end of `text`.
  std::string Next(const std::string& text) {
    const bool came = ReceiveUntil(pair, text, 10000, &pending);
    EXPECT_TRUE(came) << "never came: " << text << "\n" << got << pending;
    const size_t end = came ? pending.find(text) + text.size() : pending.size();
    const std::string fresh = pending.substr(0, end);
    pending.erase(0, end);
    got += fresh;
    return fresh;
  }
  // A message: the sender in one colour, the text in another.
  std::string Said(const std::string& from, const std::string& text) {
    Next(from + ": ");
    return Next(text);
  }
  std::string pending;
  int Finish() {
    while (!ended) pair.Receive(10);
    if (door.joinable()) door.join();
    return result.exit_code;
  }
};

TEST(TeleconfDoor, TwoNodesTalkAboveEachOthersPrompt) {
  DoorDir dir;
  {
    Node kim(dir, 1, "kimt");
    kim.Next("> ");
    Node lee(dir, 2, "lee");
    lee.Next("kimt is here (node 1)");
    lee.Next("> ");
    kim.Said("lee (node 2)", "* joins the room *");
    kim.Next("> ");

    // Kim has typed half a line when Lee's comes.
    kim.pair.Send("hel");
    kim.Next("hel");
    lee.pair.Send("hi \x01kim @X0C\r");
    // Caller text: no code run (the control was dropped as typed); then the
    // line again.
    kim.Said("lee (node 2)", "hi kim @X0C");
    kim.Next("> hel");
    kim.pair.Send("lo\r");
    lee.Said("kimt (node 1)", "hello");

    kim.pair.Send("/w\r");
    const std::string who = kim.Next("node 2: lee");
    EXPECT_NE(kim.got.find("node 1: kimt (you)"), std::string::npos) << who;

    lee.pair.Send("/q\r");
    kim.Said("lee (node 2)", "* has left the room *");
    EXPECT_EQ(lee.Finish(), 0) << lee.result.err;
    kim.pair.Send("/w\r");
    kim.Next("node 1: kimt (you)");
    kim.pair.Send("/q\r");
    EXPECT_EQ(kim.Finish(), 0) << kim.result.err;
    EXPECT_EQ(kim.got.find("node 2: lee", kim.got.find("left the room")), std::string::npos);
  }
  // The next caller sees the room's last lines, and nobody else here.
  Node max(dir, 3, "max");
  const std::string start = max.Next("> ");
  EXPECT_NE(start.find("lee: hi kim @X0C"), std::string::npos) << start;
  EXPECT_NE(start.find("kimt: hello"), std::string::npos) << start;
  EXPECT_EQ(start.find("is here (node"), std::string::npos) << start;
  max.pair.Send("/q\r");
  EXPECT_EQ(max.Finish(), 0);
}

// Two boards whose drop files name no board share one store file: the
// sysop's ORVANE_BOARD_NAME tells their node 1s apart, so each caller is
// here for the other and their lines cross.
TEST(TeleconfDoor, TwoBoardsNamedBySettingShareOneRoom) {
  DoorDir alpha, beta;
  const std::string store = alpha.root / "shared.db";
  Node kim(alpha, 1, "kimt", {}, {{"ORVANE_STORE", store}, {"ORVANE_BOARD_NAME", "Alpha BBS"}});
  kim.Next("> ");
  Node lee(beta, 1, "lee", {}, {{"ORVANE_STORE", store}, {"ORVANE_BOARD_NAME", "Beta BBS"}});
  lee.Next("kimt is here (node 1)");
  lee.Next("> ");
  kim.Said("lee (node 1)", "* joins the room *");
  kim.Next("> ");
  lee.pair.Send("/w\r");
  const std::string who = lee.Next("> ");
  EXPECT_NE(who.find("node 1: kimt on Alpha BBS\r\n"), std::string::npos) << who;
  EXPECT_NE(who.find("node 1: lee (you)\r\n"), std::string::npos) << who;
  lee.pair.Send("hello across\r");
  kim.Said("lee (node 1)", "hello across");
  kim.pair.Send("/q\r");
  lee.Said("kimt (node 1)", "* has left the room *");
  lee.pair.Send("/q\r");
  EXPECT_EQ(kim.Finish(), 0) << kim.result.err;
  EXPECT_EQ(lee.Finish(), 0) << lee.result.err;
}

TEST(TeleconfDoor, ADamagedStoreStartsNoSession) {
  DoorDir dir;
  WriteFile(dir.dir + "/ORVSTORE.DB", std::string(4096, '\x13'));
  Node one(dir, 1, "kimt");
  EXPECT_EQ(one.Finish(), 1);
  const std::string seen = one.pending + one.pair.Receive(50);
  EXPECT_EQ(seen.find("Teleconference"), std::string::npos) << seen;
  EXPECT_NE(one.result.err.find("ORVSTORE.DB: file is not a database"), std::string::npos)
      << one.result.err;
  EXPECT_EQ(ReadFile(dir.dir + "/ORVSTORE.DB"), std::string(4096, '\x13'));
}

// Every file the doors wrote, one after another.
std::string AllFiles(const std::string& root) {
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) all += ReadFile(entry.path()) + "\n";
  }
  return all;
}

TEST(TeleconfDoor, AServerDownAtStartOrAPasswordInItsUrlStartsNoSession) {
  PgServer server(PgServer::Auth::kPassword);
  if (!server.Installed()) GTEST_SKIP() << "no PostgreSQL server installed (initdb not found)";
  ASSERT_TRUE(server.Start()) << server.Why();
  server.Stop();
  DoorDir dir;
  {
    // Named by the setting; the server is not there.
    Node one(dir, 1, "kimt", {}, {{"ORVANE_STORE", server.Url()}});
    EXPECT_EQ(one.Finish(), 1);
    const std::string seen = one.pending + one.pair.Receive(50);
    EXPECT_EQ(seen.find("Teleconference"), std::string::npos) << seen;
    const size_t at = one.result.err.find("store " + server.Url() + ": ");
    ASSERT_NE(at, std::string::npos) << one.result.err;
    EXPECT_NE(one.result.err.find(server.SocketDir(), at + 7 + server.Url().size()),
              std::string::npos)
        << one.result.err;
  }
  ASSERT_TRUE(server.Start()) << server.Why();
  {
    // On the command line, which wins over the setting, with a password.
    const std::string url = "postgresql://" + server.User() + ":" + server.Password() +
                            "@/postgres?host=" + server.SocketDir();
    Node one(dir, 1, "kimt", {"--store", url}, {{"ORVANE_STORE", dir.root / "unused.db"}});
    EXPECT_EQ(one.Finish(), 1);
    EXPECT_NE(one.result.err.find("store postgresql://" + server.User() +
                                  "@/postgres?host=" + server.SocketDir() +
                                  ": a password in the URL is refused; give it in ~/.pgpass, "
                                  "PGPASSFILE or PGPASSWORD"),
              std::string::npos)
        << one.result.err;
    EXPECT_FALSE(PathExists(dir.root / "unused.db"));
    EXPECT_EQ(one.result.err.find(server.Password()), std::string::npos) << one.result.err;
    EXPECT_EQ(one.result.out.find(server.Password()), std::string::npos);
    EXPECT_EQ(one.got.find(server.Password()), std::string::npos);
    EXPECT_EQ(AllFiles(dir.root.Path()).find(server.Password()), std::string::npos);
    EXPECT_EQ(server.Log().find(server.Password()), std::string::npos);
  }
}

TEST(TeleconfDoor, TheServerGoingAwayMidSessionEndsTheCallInOneLine) {
  PgServer server;
  if (!server.Installed()) GTEST_SKIP() << "no PostgreSQL server installed (initdb not found)";
  ASSERT_TRUE(server.Start()) << server.Why();
  DoorDir dir;
  Node kim(dir, 1, "kimt", {"--store", server.Url()});
  kim.Next("> ");
  kim.pair.Send("before\r");
  kim.Next("> ");
  // Gone as a crash or a lost network would leave it.
  server.Stop();
  kim.pair.Send("after\r");
  EXPECT_EQ(kim.Finish(), 1);
  const std::string line = "Door error: store " + server.Url() + ": ";
  EXPECT_NE(kim.result.err.find(line), std::string::npos) << kim.result.err;
  EXPECT_NE(AllFiles(dir.dir).find(line), std::string::npos) << "not in the node log";
  // Back: the room kept its whole lines only, and the next caller sees them.
  ASSERT_TRUE(server.Start()) << server.Why();
  Node max(dir, 2, "max", {"--store", server.Url()});
  const std::string start = max.Next("> ");
  EXPECT_NE(start.find("kimt: before"), std::string::npos) << start;
  EXPECT_EQ(start.find("kimt: after"), std::string::npos) << start;
  EXPECT_EQ(start.find("is here (node"), std::string::npos) << start;
  max.pair.Send("/q\r");
  EXPECT_EQ(max.Finish(), 0);
}

}  // namespace
}  // namespace orv::test
