// Drop files as the boards of today write them, through the real doors: a
// BBSDEV.DRP named by BBSDEV_DRP (or found beside the door), a CHAIN.TXT of
// thirty lines, DORINFO1.DEF on any node.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e_dropfiles/dropfile_fixture.h"

namespace orv::test {
namespace {

// The board's clock in the door (ORVANE_CLOCK of DoorDir) read in UTC, so the
// deadline half an hour on is 30 minutes whatever the machine's zone.
const std::map<std::string, std::string> kUtc = {{"TZ", "UTC"}};

std::map<int, std::string> BbsDev(int fd) {
  return {{1, "1.0"},
          {2, "socket"},
          {3, std::to_string(fd)},
          {4, "Zo\xC3\xAB Quist"},
          {5, "7c9e6679-7425-40de-944b-e07fc1f90ae7"},
          {6, "80"},
          {7, "25"},
          {8, "Y"},
          {9, "N"},
          {10, "1.332"},
          {11, "2026-12-22T12:30:00Z"},
          {12, "IBM437"},
          {13, "en-US"},
          {14, "Example Software 1.0"},
          {15, "Lakeside BBS"},
          {16, "Marla Keynes"},
          {17, "90"},
          {18, "2"},
          {19, "N"}};
}

std::string Written(const std::map<int, std::string>& fields) {
  std::string text;
  for (const auto& [line, value] : fields) text += value + "\r\n";
  return text;
}

// Tests compare the whole set, which checks both that the expected node's lock is there and that
// no other node's is.
std::set<std::string> NodeLocks(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename();
    if (name.rfind("ORVLOCK.", 0) == 0) names.insert(name);
  }
  return names;
}

// A failed ASSERT here returns from this helper alone; the calling test records the failure but
// goes on.
void MakeSampleBoard(const std::string& dir) {
  RunOptions o;
  o.args = {"build", std::string(ORV_SOURCE_DIR) + "/examples/board/board.txt", dir};
  const RunResult r = RunProgram(ORV_ORVBOARD_BIN, o);
  ASSERT_EQ(r.exit_code, 0) << r.err;
}

TEST(BoardFiles, BbsDevDrpFromTheEnvironmentRunsTheHelloDoor) {
  DoorDir door;
  SocketPair pair;
  // The board's node directory, not the door's.
  const std::string file = door.root / "BBSDEV.DRP";
  WriteFile(file, Written(BbsDev(pair.door)));
  // The key is sent before the door starts and waits in the socket, so the door's wait for a key
  // ends without a second thread.
  pair.Send("x");
  std::map<std::string, std::string> env = kUtc;
  env["BBSDEV_DRP"] = file;
  const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, {}, env, {pair.door});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string got = pair.Receive();
  // The alias in CP437; the socket spoken to with telnet, as DOOR32.SYS's.
  EXPECT_NE(got.find("Hello, \x1b[1;37;40mZo\x89 Quist"), std::string::npos) << got;
  // IAC WILL ECHO must be the very first bytes: rfind from position 0 matches only a prefix.
  EXPECT_EQ(got.rfind("\xFF\xFB\x01", 0), 0u) << got;
  const ScreenDump screen = door.Screen();
  ASSERT_TRUE(screen.valid);
  EXPECT_EQ(ShownMinutes(screen), 30) << "the minutes to the deadline: " << screen.Row(1);
  // No node is given in the arguments, so the lock's number can come only from the file.
  EXPECT_EQ(NodeLocks(door.dir), std::set<std::string>{"ORVLOCK.2"}) << "line 18's node";
}

TEST(BoardFiles, BbsDevDrpRunsTheListingAndFromTheWorkingDirectory) {
  struct Case {
    const char* what;
    bool env;  // named by BBSDEV_DRP, else found beside the door
  };
  for (const Case& c : {Case{"BBSDEV_DRP", true}, Case{"in the working directory", false}}) {
    SCOPED_TRACE(c.what);
    DoorDir door;
    MakeSampleBoard(door.dir);
    SocketPair pair;
    // With the variable, the name is free and the file lies outside the door's directory. Without
    // it, nothing on the command line names a file either, so the door has to find the lower-case
    // name itself.
    const std::string file = c.env ? door.root / "node2.drp" : door.dir + "/bbsdev.drp";
    WriteFile(file, Written(BbsDev(pair.door)));
    pair.Send("x");
    std::map<std::string, std::string> env = kUtc;
    if (c.env) env["BBSDEV_DRP"] = file;
    const RunResult r = door.Run(ORV_LASTCALL_BIN, {}, env, {pair.door});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string got = pair.Receive();
    EXPECT_NE(got.find("Zed Fortescue"), std::string::npos) << got;
    const ScreenDump screen = door.Screen();
    // The screen dump is compared as UTF-8, while the caller's stream in the test above carries
    // the same letter as the CP437 byte 0x89.
    EXPECT_NE(screen.Row(1).find("User:Zo\xC3\xAB Quist"), std::string::npos) << screen.Text();
    EXPECT_EQ(ShownMinutes(screen), 30);
  }
}

// Every refusal must look the same from outside: exit 1, one line on stderr, not a byte to the
// caller and no node lock left behind.
TEST(BoardFiles, ABrokenBbsDevDrpStopsTheDoorWithItsLine) {
  struct Case {
    const char* what;
    // Lines to overwrite in the valid file; empty when the arguments alone cause the conflict.
    std::map<int, std::string> changes;
    std::vector<std::string> args;
    const char* error;  // after "PATH: "
  };
  const Case cases[] = {
      {"a newer major",
       {{1, "2.1"}},
       {},
       "line 1: format version 2.1: this door reads version 1.x"},
      {"a past deadline", {{11, "2026-12-22T11:59:00Z"}}, {}, "line 11: the logoff deadline"},
      {"a hardware line", {{2, "uart"}, {3, "COM1"}}, {}, "line 2: the comm type 'uart'"},
      {"a bare CR", {{4, "Zo\rQuist"}}, {}, "line 4: a CR not followed by LF"},
      {"another node", {}, {"3"}, "line 18: node 2, while the command line names node 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorDir door;
    SocketPair pair;
    std::map<int, std::string> fields = BbsDev(pair.door);
    for (const auto& [line, value] : c.changes) fields[line] = value;
    const std::string file = door.root / "BBSDEV.DRP";
    WriteFile(file, Written(fields));
    std::map<std::string, std::string> env = kUtc;
    env["BBSDEV_DRP"] = file;
    const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, c.args, env, {pair.door});
    EXPECT_EQ(r.exit_code, 1);
    // Only the start of the message is compared, so a case's text may stop before the message
    // ends.
    EXPECT_EQ(r.err.rfind(file + ": " + c.error, 0), 0u) << r.err;
    // The first newline must also be the last character. An empty message would pass here, as both
    // sides become npos, but the prefix check above catches it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(pair.Receive(), "");
    EXPECT_EQ(NodeLocks(door.dir), std::set<std::string>{});
  }
}

TEST(BoardFiles, AThirtyLineChainTxtRunsBothDoors) {
  const std::pair<const char*, const char*> doors[] = {
      {ORV_HELLO_DOOR_BIN, "Hello, \x1b[1;37;40mkimt"}, {ORV_LASTCALL_BIN, "Zed Fortescue"}};
  for (const auto& [program, shown] : doors) {
    SCOPED_TRACE(program);
    DoorDir door;
    MakeSampleBoard(door.dir);
    SocketPair pair;
    // The last argument is the port, and port 2 is why the socket is passed in ORVANE_COM2 below.
    // The node is separate: it comes from the "2" that ends the command line.
    WriteFile(door.dir + "/CHAIN.TXT", ChainTxt("1", "38400", "2"));
    pair.Send("x");
    const RunResult r = door.Run(program, {"-D", "CHAIN.TXT", "2"},
                                 {{"ORVANE_COM2", "fd:" + std::to_string(pair.door)}}, {pair.door});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string got = pair.Receive();
    EXPECT_NE(got.find(shown), std::string::npos) << got;
    const ScreenDump screen = door.Screen();
    EXPECT_NE(screen.Row(1).find("User:kimt"), std::string::npos) << screen.Text();
    EXPECT_EQ(ShownMinutes(screen), 60);
    EXPECT_EQ(NodeLocks(door.dir), std::set<std::string>{"ORVLOCK.2"});
  }
  // Its local session: "KB" for the rate, port 0.
  DoorDir door;
  WriteFile(door.dir + "/CHAIN.TXT", ChainTxt("0", "KB", "0"));
  PtyTerminal terminal;
  ASSERT_TRUE(terminal.Ok());
  RunOptions o = door.Options({"-D", "CHAIN.TXT"});
  // The callback plays the caller while the door runs. It uses EXPECT, so the key is typed even if
  // the prompt never showed and the door can still end.
  const RunResult r = RunAtTerminal(terminal, ORV_HELLO_DOOR_BIN, o, [&] {
    EXPECT_TRUE(terminal.WaitFor("Press any key", 10000)) << terminal.Drawn();
    terminal.Type("x");
  });
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(door.Screen().Text().find("Hello, kimt"), std::string::npos) << door.Screen().Text();
}

TEST(BoardFiles, DorInfo1DefTakesTheNodeOfTheCommandLine) {
  struct Case {
    const char* file;
    std::vector<std::string> args;
    int node;  // 0: refused
  };
  // The 1 in DORINFO1.DEF does not bind the node: "3" gives node 3, and no argument gives node 1.
  // The 2 in DORINFO2.DEF does bind, so "3" is refused.
  const Case cases[] = {
      {"DORINFO1.DEF", {"3"}, 3}, {"dorinfo1.def", {"12"}, 12}, {"DORINFO.DEF", {"3"}, 3},
      {"DORINFO1.DEF", {}, 1},    {"DORINFO2.DEF", {"3"}, 0},  // a node in the name still pins it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    DoorDir door;
    SocketPair pair;
    // The same sample goes under every name, so only the name and the arguments can change the
    // result.
    WriteFile(door.dir + "/" + c.file, ReadFile(kSamples + "DORINFO1.DEF"));
    pair.Send("x");
    std::vector<std::string> args = {"-D", c.file};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = door.Run(ORV_HELLO_DOOR_BIN, args,
                                 {{"ORVANE_COM1", "fd:" + std::to_string(pair.door)}}, {pair.door});
    if (c.node == 0) {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.err, std::string(c.file) +
                           ": the file's name: node 2, while the command line names node 3\n");
      continue;
    }
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(pair.Receive().find("Hello, \x1b[1;37;40mKIM TRAN"), std::string::npos);
    EXPECT_EQ(NodeLocks(door.dir), std::set<std::string>{"ORVLOCK." + std::to_string(c.node)});
  }
}

// Two callers at once from DORINFO1.DEF files of their own nodes: no "busy".
TEST(BoardFiles, DorInfo1DefOnTwoNodesAtOnce) {
  // Both doors share this directory, where the node locks are kept; the drop files have equal
  // names and so need a directory each.
  DoorDir door;
  SocketPair first, second;
  TempDir node1, node3;
  WriteFile(node1 / "DORINFO1.DEF", ReadFile(kSamples + "DORINFO1.DEF"));
  WriteFile(node3 / "DORINFO1.DEF", ReadFile(kSamples + "DORINFO1.DEF"));
  RunOptions o = door.Options({"-D", node1 / "DORINFO1.DEF", "1"},
                              {{"ORVANE_COM1", "fd:" + std::to_string(first.door)}}, {first.door});
  // Written by the thread, so it may be read only after the join.
  RunResult first_run;
  std::thread running([&] { first_run = RunProgram(ORV_HELLO_DOOR_BIN, o); });
  std::string greeting;
  // The prompt may arrive split over several reads, so the pieces are gathered and searched
  // together; the count ends the wait if it never comes.
  for (int i = 0; i < 200 && greeting.find("Press any key") == std::string::npos; ++i) {
    greeting += first.Receive(50);
  }
  ASSERT_NE(greeting.find("Press any key"), std::string::npos) << "the first door waits";
  // The second caller's whole run happens while the first door still waits for its key, which
  // makes the two overlap for certain.
  second.Send("x");
  const RunResult r =
      door.Run(ORV_HELLO_DOOR_BIN, {"-D", node3 / "DORINFO1.DEF", "3"},
               {{"ORVANE_COM1", "fd:" + std::to_string(second.door)}}, {second.door});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(second.Receive().find("Hello, "), std::string::npos);
  // Sent only after the second run is over; it lets the first door finish, without which the join
  // would wait on it.
  first.Send("x");
  running.join();
  EXPECT_EQ(first_run.exit_code, 0) << first_run.err;
}

}  // namespace
}  // namespace orv::test
